#include "support/ack_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

#include "support/split_support.h"
#include "validation/x12_ack.h"
#include "x12bridge.h"

namespace x12::test {

std::vector<ErrorSet> InRange(ValidationSet& set, int32_t first, int32_t last) {
    std::vector<ErrorSet> found;
    for (const ErrorSet& error : set.Errors()) {
        if (error.Code >= first && error.Code <= last) found.push_back(error);
    }
    return found;
}

std::string FixedAck(ValidationRun& run, std::optional<AckOptions> options) {
    X12Ack ack([] {
        std::tm moment{};
        moment.tm_year = 2026 - 1900;
        moment.tm_mon = 11;
        moment.tm_mday = 21;
        moment.tm_hour = 9;
        moment.tm_min = 5;
        return moment;
    });
    std::string text = ack.Generate(run.Set(), &run.Separators(), options);
    if (!text.empty()) {
        EXPECT_EQ(ReadBack(text), "[]") << text;
    }
    return text;
}

std::string ValidationOf(const std::string& input, int32_t mode, const std::string& config) {
    using namespace x12::testing;
    int32_t total = 0;
    int32_t jsonSize = 0;
    // Asked once for the size, then into a buffer of that size.
    int32_t code = parse(Bytes(input), Size(input), mode, Bytes(config), Size(config), nullptr, 0,
                         &total, &jsonSize);
    std::vector<uint8_t> buffer(static_cast<size_t>(std::max(total, 0)));
    if (code == X12B_BUFFER_TOO_SMALL) {
        code = parse(Bytes(input), Size(input), mode, Bytes(config), Size(config), buffer.data(),
                     total, &total, &jsonSize);
    }
    if (code != X12B_OK) return "<code " + std::to_string(code) + ">";
    return std::string(reinterpret_cast<const char*>(buffer.data()) + jsonSize,
                       static_cast<size_t>(total - jsonSize));
}

std::string ReadBack(const std::string& ack) {
    // The caller's maps come back afterwards, so this also serves inside export tests.
    const std::shared_ptr<const IModelClient> previous = State().modelsMap.load();
    State().modelsMap.store(std::make_shared<x12::testing::FixtureMaps>());
    const std::string result = ValidationOf(ack, 2, "");
    State().modelsMap.store(previous);
    const size_t from = result.find('[');
    const size_t to = result.find("],\"errors_count\"");
    if (from == std::string::npos || to == std::string::npos) return result;
    return result.substr(from, to + 1 - from);
}

}  // namespace x12::test
