#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/split_support.h"

using namespace x12::testing;

namespace {

// The text of the "ack" member of the validation JSON at the end of an output, or "<none>".
std::string AckOf(const std::string& output) {
    const size_t at = output.rfind("\"ack\":\"");
    if (at == std::string::npos) return "<none>";
    return output.substr(at + 7, output.rfind('"') - at - 7);
}

std::string Parse(const std::string& input, int32_t mode, const std::string& config) {
    std::vector<uint8_t> buffer(1 << 20);
    int32_t total = 0;
    int32_t json = 0;
    const int32_t code = parse(Bytes(input), Size(input), mode, Bytes(config), Size(config),
                               buffer.data(), static_cast<int32_t>(buffer.size()), &total, &json);
    if (code != X12B_OK) return "<code " + std::to_string(code) + ">";
    return std::string(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(total));
}

}  // namespace

TEST(AckExports, ParseTakesItsOptionsFromTheAckSection) {
    SplitState state;
    const std::string order = FixtureX12("850_purchase_order.x12");
    struct Case {
        int32_t mode;
        std::string config;
        std::string functional;
    };
    const std::vector<Case> cases = {
        {3, "", "ST*999*0001"},
        {3, R"({"ack":{"gen997":true}})", "ST*997*0001"},
        {3, R"({"validate":{},"ack":{"GEN997":true}})", "ST*997*0001"},
        {2, R"({"ack":{"gen997":true}})", "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        const std::string ack = AckOf(Parse(order, c.mode, c.config));
        if (c.functional == "<none>") {
            EXPECT_EQ(ack, "<none>");
        } else {
            EXPECT_EQ(ack.substr(0, 4), "ISA*");
            EXPECT_NE(ack.find(c.functional), std::string::npos) << ack;
        }
    }
}

TEST(AckExports, SplitUsesTheAckSectionOnlyBesideAValidateSection) {
    SplitState state;
    const std::string order = FixtureX12("850_purchase_order.x12");
    struct Case {
        std::string config;
        std::string functional;
    };
    const std::vector<Case> cases = {
        {R"({"split":{"segment_id":"ST"},"ack":{"gen997":true}})", "ST*999*0001"},
        {R"({"split":{"segment_id":"ST"},"validate":{},"ack":{"gen997":true}})", "ST*997*0001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        ASSERT_EQ(StartSplit(order, 3, c.config), X12B_OK);
        const SplitRun run = RunSplit();
        ASSERT_EQ(run.Code, X12B_OK);
        EXPECT_NE(AckOf(run.Final).find(c.functional), std::string::npos) << run.Final;
    }
}
