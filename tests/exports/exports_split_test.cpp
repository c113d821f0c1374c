#include <gtest/gtest.h>

#include <string>

#include "exports/library_state.h"
#include "support/split_support.h"
#include "x12bridge.h"

using namespace x12::testing;

namespace {

constexpr std::string_view kSplitOnSt = R"({"split":{"segment_id":"ST"}})";

// Envelopes only: no map is needed to read it.
constexpr std::string_view kEnvelopes =
    "ISA*00*          *00*          *ZZ*ACMEBUYER      *ZZ*WIDGETSUPPLY   *261221*1200*U*00401*"
    "000004711*0*P*>~GS*PO*ACMEBUYER*WIDGETSUPPLY*20261221*1200*4711*X*004010~GE*0*4711~"
    "IEA*1*000004711~";

struct StartCase {
    const char* Name;
    bool NullInput;
    int32_t InputLength;  // -1: the whole input
    bool WithMaps;
    bool NullConfig;
    std::string_view Config;
    int32_t Mode;
    int32_t Expected;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.Name; }

class StartSplitChecks : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartSplitChecks, AnswerInOrder) {
    const StartCase& c = GetParam();
    SplitState state;
    if (!c.WithMaps) x12::State().modelsMap.store(nullptr);
    const std::string input = FixtureX12("850_purchase_order.x12");
    const int32_t length = c.InputLength < 0 ? Size(input) : c.InputLength;
    EXPECT_EQ(start_split(c.NullInput ? nullptr : Bytes(input), length, c.Mode,
                          c.NullConfig ? nullptr : Bytes(c.Config), Size(c.Config)),
              c.Expected);
    EXPECT_EQ(x12::State().x12Reader != nullptr, c.Expected == X12B_OK);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartSplitChecks,
    ::testing::Values(
        StartCase{"NullInput", true, -1, false, true, "", 9, X12B_NULL_INPUT},
        StartCase{"EmptyInput", false, 0, true, false, kSplitOnSt, 1, X12B_NULL_INPUT},
        StartCase{"NoMapsBeforeConfig", false, -1, false, true, "", 9, X12B_NO_MAP_CONFIG},
        StartCase{"NullConfig", false, -1, true, true, "", 1, X12B_NULL_INPUT},
        StartCase{"EmptyConfig", false, -1, true, false, "", 1, X12B_NULL_INPUT},
        StartCase{"ConfigNull", false, -1, true, false, "null", 1, X12B_CONFIG_NULL},
        StartCase{"NoSplitSection", false, -1, true, false,
                  R"({"validate":{"snip_level":2},"ack":{"gen997":true}})", 1, X12B_CONFIG_NULL},
        StartCase{"SplitNull", false, -1, true, false, R"({"split":null})", 1, X12B_CONFIG_NULL},
        StartCase{"NoSegmentId", false, -1, true, false, R"({"split":{"segment_depth":1}})", 1,
                  X12B_BLANK_SPLIT_SEGMENT},
        StartCase{"EmptySegmentIdBeforeMode", false, -1, true, false,
                  R"({"split":{"segment_id":""}})", 4, X12B_BLANK_SPLIT_SEGMENT},
        StartCase{"NotJson", false, -1, true, false, "{split", 4, X12B_UNEXPECTED_ERROR},
        StartCase{"ModeAfterConfig", false, -1, true, false, kSplitOnSt, 4, X12B_BAD_MODE},
        StartCase{"ModeZero", false, -1, true, false, kSplitOnSt, 0, X12B_BAD_MODE},
        StartCase{"BlankSegmentIdPasses", false, -1, true, false,
                  R"({"split":{"segment_id":"  "}})", 1, X12B_OK},
        StartCase{"Valid", false, -1, true, false, kSplitOnSt, 3, X12B_OK}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(StartSplit, FailedStartKeepsTheSplitInProgress) {
    SplitState state;
    const std::string input = FixtureX12("850_purchase_order.x12");
    ASSERT_EQ(StartSplit(input, 1, kSplitOnSt), X12B_OK);
    const auto running = x12::State().x12Reader;
    for (std::string_view bad : {"GS*PO*A*B~", "isa*00~", "ISA*00*"}) {
        EXPECT_EQ(StartSplit(bad, 1, kSplitOnSt), X12B_UNEXPECTED_ERROR) << bad;
        EXPECT_EQ(x12::State().x12Reader, running);
    }
    EXPECT_EQ(StartSplit(input, 2, R"({"split":{}})"), X12B_BLANK_SPLIT_SEGMENT);
    EXPECT_EQ(x12::State().x12Reader, running);
}

TEST(Split, NoSplitAndNullOutParameters) {
    SplitState state;
    int32_t total = 7;
    int32_t json = 7;
    uint8_t done = 7;
    EXPECT_EQ(split(&total, &json, &done), X12B_NO_SPLIT);
    EXPECT_EQ(total, 7);
    ASSERT_EQ(StartSplit(kEnvelopes, 1, kSplitOnSt), X12B_OK);
    EXPECT_EQ(split(nullptr, &json, &done), X12B_NULL_OUTPUT);
    EXPECT_EQ(split(&total, nullptr, &done), X12B_NULL_OUTPUT);
    EXPECT_EQ(split(&total, &json, nullptr), X12B_NULL_OUTPUT);
    EXPECT_EQ(done, 7);

    // Nothing was read by the refused calls: the one call gives the whole output.
    ASSERT_EQ(split(&total, &json, &done), X12B_OK);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(json, 0);
    EXPECT_EQ(FetchResult(total).substr(0, 24), R"([{"SegmentDelimiter":"~")");
    EXPECT_EQ(x12::State().x12Reader, nullptr);
    EXPECT_EQ(split(&total, &json, &done), X12B_NO_SPLIT);
}

TEST(GetResult, LengthMustMatchAndResultGoesOnce) {
    SplitState state;
    const std::string input = FixtureX12("850_purchase_order.x12");
    ASSERT_EQ(StartSplit(input, 1, R"({"split":{"segment_id":"PO1","segment_depth":1}})"), X12B_OK);
    int32_t total = 0;
    int32_t json = 0;
    uint8_t done = 0;
    ASSERT_EQ(split(&total, &json, &done), X12B_OK);
    ASSERT_EQ(done, 0);
    ASSERT_GT(total, 1);
    EXPECT_EQ(json, 0);

    std::string buffer(static_cast<size_t>(total) + 1, '\0');
    uint8_t* out = reinterpret_cast<uint8_t*>(buffer.data());
    EXPECT_EQ(get_result(nullptr, total), X12B_NULL_INPUT);
    EXPECT_EQ(get_result(out, 0), X12B_NULL_INPUT);
    EXPECT_EQ(get_result(out, total - 1), X12B_RESULT_SIZE_MISMATCH);
    EXPECT_EQ(get_result(out, total + 1), X12B_RESULT_SIZE_MISMATCH);
    EXPECT_EQ(get_result(out, total), X12B_OK);
    EXPECT_EQ(buffer.substr(0, 8), R"({"PO1":{)");
    EXPECT_EQ(buffer[static_cast<size_t>(total) - 1], '}');
    EXPECT_EQ(get_result(out, total), X12B_NO_RESULT);
}

// The split reads with the maps it started with, whatever happens to the current ones.
TEST(Split, KeepsTheModelClientItStartedWith) {
    SplitState state;
    const std::string input = FixtureX12("850_purchase_order.x12");
    ASSERT_EQ(StartSplit(input, 1, kSplitOnSt), X12B_OK);
    x12::State().modelsMap.store(nullptr);
    const SplitRun run = RunSplit();
    EXPECT_EQ(run.Code, X12B_OK);
    EXPECT_EQ(run.Units.size(), 1u);
}

// A last step that fails is never followed by a success with part of the result.
TEST(Split, FailedLastStepAnswersAgain) {
    SplitState state;
    const std::string input = FixtureX12("850_purchase_order.x12");
    ASSERT_EQ(StartSplit(input, 2, R"({"split":{"segment_id":"ST"},"validate":{}})"), X12B_OK);
    const SplitRun run = RunSplit();
    ASSERT_EQ(run.Units.size(), 1u);
    if (run.Code == X12B_OK) {
        EXPECT_GT(run.FinalJsonSize, 0);
        EXPECT_GT(run.Final.size(), static_cast<size_t>(run.FinalJsonSize));
        return;
    }
    ExpectAnsweredAgain(run.Code);
}

}  // namespace
