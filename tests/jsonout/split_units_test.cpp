#include <gtest/gtest.h>
#include <unicode/unistr.h>

#include <boost/json.hpp>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/corpus.h"
#include "support/split_support.h"
#include "x12bridge.h"

using namespace x12::testing;

namespace {

// The parsed-data JSON that parse gives in mode 1, or "" when it fails.
std::string ParseJson(std::string_view input) {
    int32_t total = 0;
    int32_t json = 0;
    if (parse(Bytes(input), Size(input), 1, nullptr, 0, nullptr, 0, &total, &json) !=
        X12B_BUFFER_TOO_SMALL) {
        return "";
    }
    std::string out(static_cast<size_t>(total), '\0');
    uint8_t* buffer = reinterpret_cast<uint8_t*>(out.data());
    return parse(Bytes(input), Size(input), 1, nullptr, 0, buffer, total, &total, &json) == X12B_OK
               ? out
               : "";
}

// The end of the JSON value that starts at `at`: strings are skipped, brackets counted.
size_t ValueEnd(std::string_view json, size_t at) {
    int depth = 0;
    for (size_t i = at; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '"') {
            for (++i; json[i] != '"'; ++i) {
                if (json[i] == '\\') ++i;
            }
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (--depth == 0) return i + 1;
        }
    }
    return json.size();
}

// What a split must give for the parsed-data JSON: every array under the member name emptied,
// and the elements taken out, in order, as the units.
struct Cut {
    std::string Final;
    std::vector<std::string> Units;
};

Cut CutArrays(std::string_view json, std::string_view member) {
    Cut cut;
    const std::string key = "\"" + std::string(member) + "\":[";
    size_t from = 0;
    for (size_t at; !member.empty() && (at = json.find(key, from)) != std::string_view::npos;) {
        const size_t open = at + key.size() - 1;
        cut.Final.append(json.substr(from, open + 1 - from));
        const size_t close = ValueEnd(json, open) - 1;
        for (size_t element = open + 1; element < close;) {
            const size_t end = ValueEnd(json, element);
            cut.Units.emplace_back(json.substr(element, end - element));
            element = end + 1;
        }
        from = close;
    }
    cut.Final.append(json.substr(from));
    return cut;
}

bool IsOneObject(const std::string& text) {
    boost::system::error_code error;
    const boost::json::value value = boost::json::parse(text, error);
    return !error && value.is_object() && text.back() == '}';
}

// Where the first segment with the tag starts, line breaks after terminators allowed.
size_t SegmentStart(const std::string& input, std::string_view tag, size_t from = 0) {
    const std::string key = std::string(tag) + "*";
    for (size_t at = input.find(key, from); at != std::string::npos; at = input.find(key, at + 1)) {
        size_t before = at;
        while (before > 0 && (input[before - 1] == '\r' || input[before - 1] == '\n')) --before;
        if (before > 0 && input[before - 1] == '~') return at;
    }
    return std::string::npos;
}

std::string WithoutSegments(std::string input, std::string_view tag) {
    for (size_t at; (at = SegmentStart(input, tag)) != std::string::npos;) {
        input.erase(at, input.find('~', at) + 1 - at);
    }
    return input;
}

// The input up to (not including) the first segment with the tag.
std::string CutBefore(const std::string& input, std::string_view tag) {
    return input.substr(0, SegmentStart(input, tag));
}

std::string InsertBefore(std::string input, std::string_view tag, std::string_view segment) {
    input.insert(SegmentStart(input, tag), segment);
    return input;
}

struct UnitCase {
    const char* Name;
    const char* File;
    // Applied to the fixture before it is read.
    std::string (*Input)(const std::string&);
    std::string_view Config;
    // The member whose arrays the units are cut from ("" for none), and how many units.
    std::string_view Member;
    size_t Units;
};

std::string AsIs(const std::string& input) { return input; }
std::string DoubledTerminators(const std::string& input) {
    std::string doubled;
    for (char c : input) {
        doubled += c;
        if (c == '~') doubled += "~ ";
    }
    return doubled;
}
std::string EndsInsideTransaction(const std::string& input) { return CutBefore(input, "SE"); }
std::string EndsInsideLoop(const std::string& input) { return CutBefore(input, "CTT"); }
std::string EndsInsideServiceLine(const std::string& input) {
    const std::string head = CutBefore(input, "SE");
    return head.substr(0, head.rfind("DTP*472"));
}

void PrintTo(const UnitCase& c, std::ostream* os) { *os << c.Name; }

// The same text as UTF-16 little-endian with its byte-order mark.
std::string Utf16(const std::string& input) {
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(input);
    std::string out = "\xFF\xFE";
    for (int32_t i = 0; i < text.length(); ++i) {
        out += static_cast<char>(text[i] & 0xFF);
        out += static_cast<char>(text[i] >> 8);
    }
    return out;
}

class SplitUnitsCases : public ::testing::TestWithParam<UnitCase> {};

// The units put back into the arrays that the final output writes as "[]" give exactly the JSON
// of parse; each unit is one object, handed out once.
TEST_P(SplitUnitsCases, UnitsAndFinalOutputRebuildParse) {
    const UnitCase& c = GetParam();
    SplitState state;
    const std::string input = c.Input(FixtureX12(c.File));
    const std::string parsed = ParseJson(input);
    ASSERT_FALSE(parsed.empty());

    ASSERT_EQ(StartSplit(input, 1, c.Config), X12B_OK);
    const SplitRun run = RunSplit();
    ASSERT_EQ(run.Code, X12B_OK);
    EXPECT_EQ(run.FinalJsonSize, 0);
    EXPECT_EQ(run.Units.size(), c.Units);
    for (const std::string& unit : run.Units) EXPECT_TRUE(IsOneObject(unit)) << unit;

    const Cut expected = CutArrays(parsed, c.Member);
    EXPECT_EQ(run.Units, expected.Units);
    EXPECT_EQ(run.Final, expected.Final);
}

constexpr const char* k850 = "850_purchase_order.x12";
constexpr const char* k837 = "837_professional_claim.x12";

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitUnitsCases,
    ::testing::Values(
        UnitCase{"TransactionSets", k850, AsIs, R"({"split":{"segment_id":"ST"}})", "Transactions",
                 1},
        UnitCase{"TransactionSetsAnyDepth", k837, AsIs,
                 R"({"split":{"segment_id":"ST","segment_depth":3}})", "Transactions", 1},
        UnitCase{"TransactionEndsWithInput", k850, EndsInsideTransaction,
                 R"({"split":{"segment_id":"ST"}})", "Transactions", 1},
        UnitCase{"EmptySegmentsAfterUnits", k850, DoubledTerminators,
                 R"({"split":{"segment_id":"ST"}})", "Transactions", 1},
        UnitCase{"Utf16Input", k850, Utf16, R"({"split":{"segment_id":"PO1","segment_depth":1}})",
                 "LoopPO1", 11},
        // A loop at the top of the transaction set, followed by another loop.
        UnitCase{"TopLevelLoop", k850, AsIs, R"({"split":{"segment_id":"PO1","segment_depth":1}})",
                 "LoopPO1", 11},
        UnitCase{"TopLevelLoopEmptySegments", k850, DoubledTerminators,
                 R"({"split":{"segment_id":"PO1","segment_depth":1}})", "LoopPO1", 11},
        UnitCase{"TopLevelLoopEndsWithInput", k850, EndsInsideLoop,
                 R"({"split":{"segment_id":"PO1","segment_depth":1}})", "LoopPO1", 11},
        UnitCase{"LoopFollowedByAnotherLoop", k850, AsIs,
                 R"({"split":{"segment_id":"N1","segment_depth":1}})", "LoopN1", 3},
        UnitCase{"LoopIdMatches", k850, AsIs,
                 R"({"split":{"segment_id":"PO1","segment_depth":1,"loop_id":"PO1"}})", "LoopPO1",
                 11},
        UnitCase{"EmptyLoopIdIsNone", k850, AsIs,
                 R"({"split":{"segment_id":"PO1","segment_depth":1,"loop_id":""}})", "LoopPO1", 11},
        UnitCase{"LoopInsideUnitsOfAnotherLoop", k850, AsIs,
                 R"({"split":{"segment_id":"N1","segment_depth":2}})", "LoopN1Item", 1},
        UnitCase{"LoopInsideAllGroup", k850, AsIs,
                 R"({"split":{"segment_id":"N9","segment_depth":2}})", "LoopN9", 1},
        UnitCase{"NestedClaims", k837, AsIs, R"({"split":{"segment_id":"CLM","segment_depth":4}})",
                 "Loop2300C", 1},
        UnitCase{"ServiceLines", k837, AsIs, R"({"split":{"segment_id":"LX","segment_depth":5}})",
                 "Loop2400", 4},
        UnitCase{"ServiceLinesEndWithInput", k837, EndsInsideServiceLine,
                 R"({"split":{"segment_id":"LX","segment_depth":5}})", "Loop2400", 4},
        UnitCase{"HierarchyLoopHoldingLoops", k837, AsIs,
                 R"({"split":{"segment_id":"HL","segment_depth":2}})", "Loop2000B", 1},
        // Nothing starts a unit: everything comes with the last call.
        UnitCase{"WrongDepth", k850, AsIs, R"({"split":{"segment_id":"PO1","segment_depth":2}})",
                 "", 0},
        UnitCase{"WrongDepthOfClaim", k837, AsIs,
                 R"({"split":{"segment_id":"CLM","segment_depth":3}})", "", 0},
        UnitCase{"OtherLetterCase", k850, AsIs,
                 R"({"split":{"segment_id":"po1","segment_depth":1}})", "", 0},
        UnitCase{"OtherLoopId", k850, AsIs,
                 R"({"split":{"segment_id":"PO1","segment_depth":1,"loop_id":"N1"}})", "", 0},
        UnitCase{"LoopUsedOnce", k850, AsIs, R"({"split":{"segment_id":"CTT","segment_depth":1}})",
                 "", 0},
        UnitCase{"NotATrigger", k850, AsIs, R"({"split":{"segment_id":"MSG","segment_depth":2}})",
                 "", 0},
        UnitCase{"EnvelopeSegment", k850, AsIs, R"({"split":{"segment_id":"GS"}})", "", 0}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(SplitUnits, TransactionSetsOfSeveralGroups) {
    SplitState state;
    const std::string one = FixtureX12(k850);
    // The interchange twice, the second time with two groups.
    const size_t gs = one.find("GS*");
    const size_t iea = one.find("IEA*");
    const std::string group = one.substr(gs, iea - gs);
    const std::string input = one + one.substr(0, gs) + group + group + one.substr(iea);
    ASSERT_EQ(StartSplit(input, 1, R"({"split":{"segment_id":"ST"}})"), X12B_OK);
    const SplitRun run = RunSplit();
    ASSERT_EQ(run.Code, X12B_OK);
    ASSERT_EQ(run.Units.size(), 3u);
    for (const std::string& unit : run.Units) {
        EXPECT_EQ(unit.rfind(R"({"ST":{)", 0), 0u);
        EXPECT_NE(unit.find(R"("SE":{)"), std::string::npos);
        EXPECT_NE(unit.find(R"("Model":)"), std::string::npos);
    }
    const boost::json::value final = boost::json::parse(run.Final);
    ASSERT_EQ(final.as_array().size(), 2u);
    size_t groups = 0;
    for (const auto& interchange : final.as_array()) {
        EXPECT_TRUE(interchange.as_object().contains("ISA"));
        EXPECT_TRUE(interchange.as_object().contains("IEA"));
        for (const auto& g : interchange.at("Groups").as_array()) {
            ++groups;
            EXPECT_TRUE(g.at("Transactions").as_array().empty());
            EXPECT_TRUE(g.as_object().contains("GE"));
        }
    }
    EXPECT_EQ(groups, 3u);
}

struct ErrorCase {
    const char* Name;
    std::string (*Input)(const std::string&);
    int32_t Code;
    // Units handed out before the error.
    size_t UnitsBefore;
};

std::string UnknownSegment(const std::string& input) {
    return InsertBefore(input, "PO1*3", "ZZZ*1~\r\n");
}
std::string WithoutTrailer(const std::string& input) { return WithoutSegments(input, "SE"); }
std::string SecondHeaderInside(const std::string& input) {
    return InsertBefore(input, "CTT", "ST*850*0002~\r\n");
}

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.Name; }

class SplitErrorCases : public ::testing::TestWithParam<ErrorCase> {};

// The first parse error ends the call that reads it, and every later call answers it again.
TEST_P(SplitErrorCases, FirstParseErrorIsAnsweredAgain) {
    const ErrorCase& c = GetParam();
    SplitState state;
    const std::string input = c.Input(FixtureX12(k850));
    ASSERT_EQ(StartSplit(input, 1, R"({"split":{"segment_id":"PO1","segment_depth":1}})"), X12B_OK);
    const SplitRun run = RunSplit();
    EXPECT_EQ(run.Code, c.Code);
    EXPECT_EQ(run.Units.size(), c.UnitsBefore);
    ExpectAnsweredAgain(c.Code);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitErrorCases,
    ::testing::Values(ErrorCase{"UnknownSegment", UnknownSegment, X12B_UNEXPECTED_SEGMENT, 1},
                      ErrorCase{"TrailerMissing", WithoutTrailer, X12B_MISSING_TRAILER, 11},
                      ErrorCase{"HeaderInsideTransaction", SecondHeaderInside,
                                X12B_BAD_INTERCHANGE_END, 10}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace

namespace {

// Every corpus file splits as it parses: the same first error, or units and a final output that
// rebuild parse's JSON.
TEST(SplitUnits, CorpusFilesSplitAsTheyParse) {
    const std::filesystem::path dir(X12B_CORPUS_DIR);
    X12B_SKIP_WITHOUT_CORPUS();
    SplitState state;
    const std::pair<std::string_view, std::string_view> splits[] = {
        {R"({"split":{"segment_id":"ST"}})", "Transactions"},
        {R"({"split":{"segment_id":"CLM","segment_depth":3}})", "Loop2300B"},
        {R"({"split":{"segment_id":"CLM","segment_depth":4}})", "Loop2300C"}};
    size_t rebuilt = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        const std::string input = ReadFile(entry.path().string());
        int32_t total = 0;
        int32_t json = 0;
        const int32_t parsed =
            parse(Bytes(input), Size(input), 1, nullptr, 0, nullptr, 0, &total, &json);
        const std::string parsedJson = ParseJson(input);
        for (const auto& [config, member] : splits) {
            SCOPED_TRACE(entry.path().filename().string() + " " + std::string(config));
            if (StartSplit(input, 1, config) != X12B_OK) {
                EXPECT_EQ(parsed, X12B_UNEXPECTED_ERROR);
                continue;
            }
            const SplitRun run = RunSplit();
            if (parsed != X12B_BUFFER_TOO_SMALL) {
                EXPECT_EQ(run.Code, parsed);
                continue;
            }
            ASSERT_EQ(run.Code, X12B_OK);
            const Cut expected = CutArrays(parsedJson, member);
            // Compared whole, without printing kilobytes of JSON on a mismatch.
            EXPECT_EQ(run.Units.size(), expected.Units.size());
            EXPECT_TRUE(run.Units == expected.Units);
            EXPECT_TRUE(run.Final == expected.Final);
            rebuilt += expected.Units.size();
        }
    }
    EXPECT_GT(rebuilt, 0u);
}

}  // namespace
