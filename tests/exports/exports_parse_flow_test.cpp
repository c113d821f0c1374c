#include <gtest/gtest.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/result_code.h"
#include "exports/library_state.h"
#include "model/exceptions.h"
#include "support/parse_harness.h"
#include "support/scratch_dir.h"
#include "x12bridge.h"

using namespace x12;

namespace {

struct Answer {
    int32_t code = -1;
    int32_t total = -1;
    int32_t json = -1;
    std::string output;
};

Answer Parse(const std::string& input, int32_t mode, std::optional<int32_t> capacity,
             bool withBuffer = true) {
    Answer answer;
    std::vector<uint8_t> buffer(static_cast<size_t>(capacity.value_or(0)) + 1);
    answer.code =
        parse(reinterpret_cast<const uint8_t*>(input.data()), static_cast<int32_t>(input.size()),
              mode, nullptr, 0, withBuffer ? buffer.data() : nullptr, capacity.value_or(0),
              &answer.total, &answer.json);
    if (answer.code == X12B_OK) {
        answer.output.assign(reinterpret_cast<char*>(buffer.data()),
                             static_cast<size_t>(answer.total));
    }
    return answer;
}

// A model client that fails the way a map source can.
template <class Failure>
class FailingMaps : public IModelClient {
  public:
    std::optional<std::string> GetFormat(std::string_view, std::string_view, std::string_view,
                                         std::string_view, std::string_view) const override {
        throw Failure("map source failed");
    }
};

class ParseFlow : public ::testing::Test {
  protected:
    void SetUp() override {
        State().modelsMap.store(test::FixtureMaps());
        _po = test::ReadFile(X12B_TEST_DATA "/x12/850_purchase_order.x12");
    }
    void TearDown() override { State().modelsMap.store(nullptr); }

    std::string _po;
};

}  // namespace

TEST_F(ParseFlow, SizingProtocol) {
    const Answer sized = Parse(_po, 1, std::nullopt, false);
    ASSERT_EQ(sized.code, X12B_BUFFER_TOO_SMALL);
    ASSERT_GT(sized.total, 0);
    EXPECT_EQ(sized.json, 0);

    EXPECT_EQ(Parse(_po, 1, sized.total, false).code, X12B_NULL_OUTPUT);
    EXPECT_EQ(Parse(_po, 1, sized.total - 1).code, X12B_BUFFER_TOO_SMALL);
    const Answer exact = Parse(_po, 1, sized.total);
    ASSERT_EQ(exact.code, X12B_OK);
    EXPECT_EQ(exact.total, sized.total);
    EXPECT_EQ(exact.json, 0);
    EXPECT_TRUE(test::IsWellFormedJson(exact.output));
    EXPECT_EQ(exact.output.front(), '[');
}

// The JSON is written into the caller's memory while it fits; the answer is the same whether it
// fits, fills it exactly, or overflows it on the way.
TEST_F(ParseFlow, OutputMemoryIsTheSameAnswerAtEveryCapacity) {
    for (int32_t mode : {1, 2}) {
        const Answer reference = Parse(_po, mode, 1 << 20);
        ASSERT_EQ(reference.code, X12B_OK);
        const int32_t json = mode == 1 ? reference.total : reference.json;
        for (int32_t capacity : {json / 2, json, reference.total - 1}) {
            if (capacity >= reference.total) continue;
            const Answer small = Parse(_po, mode, capacity);
            EXPECT_EQ(small.code, X12B_BUFFER_TOO_SMALL) << mode << " " << capacity;
            EXPECT_EQ(small.total, reference.total);
        }
        EXPECT_EQ(Parse(_po, mode, reference.total).output, reference.output);

        // Output memory that holds the input itself: the input is read before it is overwritten.
        std::vector<uint8_t> shared(static_cast<size_t>(reference.total) + _po.size());
        std::copy(_po.begin(), _po.end(), shared.begin());
        int32_t total = 0;
        int32_t jsonSize = 0;
        ASSERT_EQ(parse(shared.data(), static_cast<int32_t>(_po.size()), mode, nullptr, 0,
                        shared.data(), static_cast<int32_t>(shared.size()), &total, &jsonSize),
                  X12B_OK);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(shared.data()), static_cast<size_t>(total)),
                  reference.output);
    }
}

// Past the caller's memory the JSON is only counted, through a window far smaller than these
// outputs: the sizing call must still answer what the filling call writes, for many segments and
// for one huge segment whose value is escaped slice by slice.
TEST_F(ParseFlow, SizesHoldForOutputsFarLargerThanTheCountingWindow) {
    const size_t st = _po.find("ST*850");
    const size_t afterSe = _po.find("GE*");
    std::string many = _po.substr(0, st);
    for (int i = 0; i < 400; ++i) many += _po.substr(st, afterSe - st);
    many += _po.substr(afterSe);

    // Escapes, two- and four-byte characters in a 9-byte filler, so that slices end anywhere.
    std::string text;
    std::string escaped;
    for (int i = 0; i < 350000; ++i) {
        text += "AB&\xC3\xA9\xF0\x9F\x98\x80";
        escaped += "AB\\u0026\\u00E9\\uD83D\\uDE00";
    }
    std::string huge = _po;
    const std::string message = "Deliver to dock 4 between 8am & 4pm";
    huge.replace(huge.find(message), message.size(), text);

    for (const std::string* input : {&many, &huge}) {
        for (int32_t mode : {1, 2}) {
            const Answer sized = Parse(*input, mode, std::nullopt, false);
            ASSERT_EQ(sized.code, X12B_BUFFER_TOO_SMALL)
                << (input == &huge ? "huge" : "many") << " " << mode;
            ASSERT_GT(sized.total, 1 << 20);
            const Answer small = Parse(*input, mode, sized.total - 1);
            EXPECT_EQ(small.code, X12B_BUFFER_TOO_SMALL);
            EXPECT_EQ(small.total, sized.total);
            const Answer exact = Parse(*input, mode, sized.total);
            ASSERT_EQ(exact.code, X12B_OK);
            EXPECT_EQ(exact.total, sized.total);
            EXPECT_EQ(exact.json, sized.json);
            const size_t json = static_cast<size_t>(mode == 1 ? exact.total : exact.json);
            EXPECT_TRUE(test::IsWellFormedJson(std::string_view(exact.output).substr(0, json)));
            if (input == &huge) {
                EXPECT_NE(exact.output.find('"' + escaped + '"'), std::string::npos) << mode;
            }
        }
    }
}

TEST_F(ParseFlow, EncodingsGiveTheSameJson) {
    const Answer utf8 = Parse(_po, 1, 1 << 20);
    ASSERT_EQ(utf8.code, X12B_OK);
    std::string utf16le = "\xFF\xFE";
    std::string utf32be = std::string("\x00\x00\xFE\xFF", 4);
    for (int32_t i = 0; i < static_cast<int32_t>(_po.size());) {
        UChar32 c;
        U8_NEXT(_po.data(), i, static_cast<int32_t>(_po.size()), c);
        ASSERT_LT(c, 0x10000);  // the fixture stays in the basic plane
        utf16le += static_cast<char>(c & 0xFF);
        utf16le += static_cast<char>(c >> 8);
        for (int shift : {24, 16, 8, 0}) utf32be += static_cast<char>((c >> shift) & 0xFF);
    }
    EXPECT_TRUE(Parse(utf16le, 1, 1 << 20).output == utf8.output);
    EXPECT_TRUE(Parse(utf32be, 1, 1 << 20).output == utf8.output);
    EXPECT_TRUE(Parse("\xEF\xBB\xBF" + _po, 1, 1 << 20).output == utf8.output);
}

TEST_F(ParseFlow, MapSourceFailuresBecomeTheirCodes) {
    struct Case {
        std::shared_ptr<const IModelClient> maps;
        int32_t code;
    };
    const Case cases[] = {
        {std::make_shared<FailingMaps<ModelException>>(), X12B_MAP_CONFIG_INVALID},
        {std::make_shared<FailingMaps<HttpRequestException>>(), X12B_NO_CONNECTION},
        {std::make_shared<FailingMaps<std::runtime_error>>(), X12B_UNEXPECTED_ERROR},
        {std::make_shared<test::MemoryMaps>(), X12B_NO_MAP},
    };
    for (const Case& c : cases) {
        State().modelsMap.store(c.maps);
        const Answer answer = Parse(_po, 1, 1 << 20);
        EXPECT_EQ(answer.code, c.code);
        EXPECT_EQ(answer.total, 0);
    }
    // With validation a map that cannot be had aborts it: 501 whatever the source's failure.
    State().modelsMap.store(std::make_shared<FailingMaps<ModelException>>());
    EXPECT_EQ(Parse(_po, 2, 1 << 20).code, X12B_UNEXPECTED_ERROR);
    State().modelsMap.store(test::FixtureMaps());
    const Answer validated = Parse(_po, 2, 1 << 20);
    ASSERT_EQ(validated.code, X12B_OK);
    EXPECT_GT(validated.json, 0);
    // Mode 3 carries the acknowledgment in the validation result.
    const Answer acknowledged = Parse(_po, 3, 1 << 20);
    ASSERT_EQ(acknowledged.code, X12B_OK);
    EXPECT_NE(acknowledged.output.find("\"ack\":\"ISA*"), std::string::npos);
}

TEST_F(ParseFlow, StBeforeSeIsRecordedAndTheNewSetStarts) {
    // The body of the transaction set (ST up to SE) twice, the first one without its SE.
    const size_t st = _po.find("ST*");
    const size_t se = _po.find("SE*");
    ASSERT_NE(se, std::string::npos);
    const std::string input = _po.substr(0, se) + _po.substr(st, se - st) + _po.substr(se);
    const test::ParseRun run = test::ParseX12(input, test::FixtureMaps());
    ASSERT_FALSE(run.Errors.empty());
    EXPECT_EQ(run.Errors.size(), 1u);
    EXPECT_EQ(run.Errors.front().Code, ResultCode::StSegmentMisplaced);
    int32_t segmentsBefore = 0;
    for (size_t i = 0; i < se; ++i) segmentsBefore += _po[i] == '~';
    EXPECT_EQ(run.Errors.front().Index, segmentsBefore + 1);
    EXPECT_TRUE(test::IsWellFormedJson(run.Json));
}

TEST_F(ParseFlow, AnswersFromParseErrorsAndFailuresAreLogged) {
    x12test::ScratchDir dir;
    const std::string log = dir.Path("parse.log");
    ASSERT_EQ(init_logger(reinterpret_cast<const uint8_t*>(log.data()),
                          static_cast<int32_t>(log.size()), 4),
              X12B_OK);
    const std::string unknown =
        _po.substr(0, _po.find("ST*")) + "ZZ*1~" + _po.substr(_po.find("ST*"));
    EXPECT_EQ(Parse(unknown, 1, 1 << 20).code, X12B_UNEXPECTED_SEGMENT);
    EXPECT_EQ(Parse("GS*PO~", 1, 1 << 20).code, X12B_UNEXPECTED_ERROR);
    // Check answers are not logged.
    EXPECT_EQ(Parse(_po, 1, 0).code, X12B_BUFFER_TOO_SMALL);
    ASSERT_EQ(shutdown_logger(), X12B_OK);

    const std::string text = x12test::ScratchDir::Read(log);
    EXPECT_NE(text.find("] [4] Segment not expected at this position\n"), std::string::npos);
    // The header failure is logged with its table message.
    EXPECT_NE(text.find("] [4] Can't find ISA segment\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("too small"), std::string::npos);
}
