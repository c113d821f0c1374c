#include "support/parsed_json.h"

#include <boost/json/basic_parser_impl.hpp>
#include <stdexcept>

#include "base/json_event_handler.h"
#include "support/x12_generator.h"
#include "x12bridge.h"

namespace x12::bench {

std::string ParsedJson837(size_t targetBytes) {
    const std::string config = R"({"maps":{"837:005010X222A1":{"type":1,)"
                               R"("name":"837_005010X222A1.json","location":")" +
                               std::string(X12B_TEST_DATA) + R"(/maps"}}})";
    if (set_map(reinterpret_cast<const uint8_t*>(config.data()),
                static_cast<int32_t>(config.size())) != X12B_OK) {
        throw std::runtime_error("set_map failed");
    }
    GeneratorOptions options;
    options.Kind = "837";
    options.TargetBytes = targetBytes;
    const std::string input = GenerateX12(options);
    const auto* bytes = reinterpret_cast<const uint8_t*>(input.data());
    const auto length = static_cast<int32_t>(input.size());
    int32_t total = 0;
    int32_t jsonSize = 0;
    // Without an output buffer this call serves to fill total with the size needed, so that the
    // second call gets a buffer of exactly that size.
    parse(bytes, length, 1, nullptr, 0, nullptr, 0, &total, &jsonSize);
    std::string out(static_cast<size_t>(total), '\0');
    if (parse(bytes, length, 1, nullptr, 0, reinterpret_cast<uint8_t*>(out.data()), total, &total,
              &jsonSize) != X12B_OK) {
        throw std::runtime_error("parse failed");
    }
    return out;
}

size_t ParseOnly(std::string_view json) {
    boost::json::parse_options options;
    options.max_depth = 64;
    boost::json::basic_parser<JsonEventHandler> parser(options);
    boost::json::error_code ec;
    // Passing false says that no more text follows, so a document cut short is an error; text
    // after a complete value shows only in the count returned.
    const size_t read = parser.write_some(false, json.data(), json.size(), ec);
    if (ec) throw std::runtime_error(ec.message());
    return read;
}

}  // namespace x12::bench
