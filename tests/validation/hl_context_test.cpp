#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "base/result_code.h"
#include "support/ack_support.h"
#include "support/parse_harness.h"
#include "support/tree_map.h"

using namespace x12;
using test::ElementDef;

namespace {

const std::vector<ElementDef> kHlElements = {{"Id"}, {"Parent"}, {"Level"}, {"Child"}};

// HL loops side by side: the map says nothing about which HL is whose parent.
std::string FlatMap() {
    test::TreeMap map;
    map.Segment(0, "ST", "ST", "1", {{"Id"}, {"Control"}});
    const int32_t loop = map.Loop(0, "HL", "LoopHL", ">1");
    map.Segment(loop, "HL", "HL", "1", kHlElements);
    map.Segment(0, "SE", "SE", "1", {{"Count"}, {"Control"}});
    return map.Json();
}

// Level 22 HL loops nested in level 20 HL loops.
std::string NestedMap() {
    test::TreeMap map;
    map.Segment(0, "ST", "ST", "1", {{"Id"}, {"Control"}});
    const int32_t outer = map.Loop(0, "2000A", "Loop2000A", ">1");
    map.Segment(outer, "HL", "HL20", "1", kHlElements, ",20,");
    const int32_t inner = map.Loop(outer, "2000B", "Loop2000B", ">1");
    map.Segment(inner, "HL", "HL22", "1", kHlElements, ",22,");
    map.Segment(0, "SE", "SE", "1", {{"Count"}, {"Control"}});
    return map.Json();
}

std::shared_ptr<test::MemoryMaps> Serve(const std::string& json) {
    auto maps = std::make_shared<test::MemoryMaps>();
    maps->Add("850", json);
    return maps;
}

// One transaction set around the HL segments.
std::string SetOf(const std::vector<std::string>& hls) {
    std::vector<std::string> segments{"ST*850*0001"};
    segments.insert(segments.end(), hls.begin(), hls.end());
    segments.push_back("SE*" + std::to_string(hls.size() + 2) + "*0001");
    return test::Interchange(segments);
}

// A finding as (code, 1-based HL number, element index, data).
using Hl = std::tuple<int32_t, int32_t, int32_t, std::string>;

// ISA, GS and ST come before the first HL, whose index is therefore 4.
constexpr int32_t kFirstHlIndex = 4;

std::vector<Hl> HlFindings(const std::string& map, const std::vector<std::string>& hls,
                           bool skipHlSeq) {
    ValidateOptions options;
    options.SkipHlSeq = skipHlSeq;
    test::ValidationRun run(SetOf(hls), Serve(map), options);
    std::vector<Hl> found;
    for (const ErrorSet& e : test::InRange(run.Set(), 33, 43)) {
        found.emplace_back(e.Code, e.Index - kFirstHlIndex + 1, e.ElementIndex,
                           e.Data.value_or("<none>"));
    }
    return found;
}

struct HlCase {
    const char* name;
    bool nested;
    std::vector<std::string> hls;
    std::vector<Hl> expected;
    // Expected with the numbering checks switched off.
    std::vector<Hl> skipped;
};

}  // namespace

TEST(HlChecks, FindingsOfTheHierarchy) {
    const std::string flat = FlatMap();
    const std::string nested = NestedMap();
    const std::vector<HlCase> cases = {
        {"parent and child", false, {"HL*1**20*1", "HL*2*1*20*0"}, {}, {}},
        {"childless parent", false, {"HL*1**20*1"}, {{36, 1, 4, "1"}}, {{36, 1, 4, "1"}}},
        {"parent not marked",
         false,
         {"HL*1**20*0", "HL*2*1*20*0"},
         {{41, 2, 4, "0"}},
         {{41, 2, 4, "0"}}},
        {"first is not 1", false, {"HL*2**20*0"}, {{35, 1, 1, "2"}}, {}},
        {"first is not 1 and childless",
         false,
         {"HL*2**20*1"},
         {{35, 1, 1, "2"}},
         {{36, 1, 4, "1"}}},
        {"first is 01", false, {"HL*01**20*0"}, {{35, 1, 1, "01"}}, {}},
        {"two candidate parents",
         false,
         {"HL*1**20*1", "HL*1**20*1", "HL*3*1*20*0"},
         {{38, 2, 2, ""}, {33, 3, 2, "1"}},
         {{38, 2, 2, ""}, {33, 3, 2, "1"}}},
        {"gap in numbering", false, {"HL*1**20*1", "HL*3*1*20*0"}, {{43, 2, 1, "3"}}, {}},
        {"letter as number", false, {"HL*1**20*1", "HL*A*1*20*0"}, {{42, 2, 1, "A"}}, {}},
        {"orphan in a flat map",
         false,
         {"HL*1**20*0", "HL*2**20*0"},
         {{38, 2, 2, ""}},
         {{38, 2, 2, ""}}},
        {"root naming itself", false, {"HL*1*1*20*0"}, {{37, 1, 2, "1"}}, {{37, 1, 2, "1"}}},
        {"root naming nobody", false, {"HL*1*5*20*0"}, {{34, 1, 2, "5"}}, {{34, 1, 2, "5"}}},
        {"second root in a nested map", true, {"HL*1**20*1", "HL*2*1*22*0", "HL*3**20*0"}, {}, {}},
        {"child naming another HL",
         true,
         {"HL*1**20*1", "HL*2*1*22*0", "HL*3**20*1", "HL*4*1*22*0"},
         {{36, 3, 4, "1"}, {40, 4, 2, "1"}},
         {{36, 3, 4, "1"}, {40, 4, 2, "1"}}},
        {"child without parent id",
         true,
         {"HL*1**20*1", "HL*2**22*0"},
         {{36, 1, 4, "1"}, {39, 2, 2, ""}},
         {{36, 1, 4, "1"}, {39, 2, 2, ""}}},
        {"root with parent id in a nested map",
         true,
         {"HL*1**20*1", "HL*2*1*22*0", "HL*3*9*20*0"},
         {{34, 3, 2, "9"}},
         {{34, 3, 2, "9"}}},
        {"child numbered out of turn", true, {"HL*1**20*1", "HL*5*1*22*0"}, {{43, 2, 1, "5"}}, {}},
        // An identifier used twice is a finding for every HL, numbered in turn or not.
        {"identifiers used again",
         true,
         {"HL*1**20*1", "HL*2*1*22*0", "HL*2*1*22*0", "HL*1**20*1", "HL*2*1*22*0", "HL*2*1*22*0"},
         {{43, 3, 1, "2"}, {43, 4, 1, "1"}, {43, 5, 1, "2"}, {43, 6, 1, "2"}},
         {{43, 3, 1, "2"}, {43, 4, 1, "1"}, {43, 5, 1, "2"}, {43, 6, 1, "2"}}},
    };
    for (const HlCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string& map = c.nested ? nested : flat;
        EXPECT_EQ(HlFindings(map, c.hls, false), c.expected);
        EXPECT_EQ(HlFindings(map, c.hls, true), c.skipped);
    }
}

TEST(HlChecks, FindingCarriesTagLoopAndElementReference) {
    test::ValidationRun run(SetOf({"HL*1**20*1", "HL*2*3*20*0"}), Serve(FlatMap()));
    const std::vector<ErrorSet> found = test::InRange(run.Set(), 33, 43);
    ASSERT_EQ(found.size(), 2u);
    // HL 1 has no child naming it, HL 2 names a parent that does not exist.
    EXPECT_EQ(found[0].Code, ResultCode::ParentHasNoChildren);
    EXPECT_EQ(found[0].ETag, "Child");
    EXPECT_EQ(found[1].Code, ResultCode::NoParentFoundById);
    for (const ErrorSet& e : found) {
        EXPECT_EQ(e.Tag, "HL");
        EXPECT_EQ(e.LoopId, "HL");
        EXPECT_EQ(e.CompositeIndex, 1);
        EXPECT_EQ(e.RepetitionIndex, 1);
    }
    EXPECT_EQ(found[1].ETag, "Parent");
    EXPECT_EQ(found[1].Message, "No parent found by ID");
}

TEST(HlChecks, ShortHlHasEmptyParentWithoutReference) {
    test::ValidationRun run(SetOf({"HL*1", "HL*2"}), Serve(FlatMap()));
    const std::vector<ErrorSet> found = test::InRange(run.Set(), 33, 43);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Code, ResultCode::NoParentFoundById);
    EXPECT_EQ(found[0].Index, kFirstHlIndex + 1);
    EXPECT_EQ(found[0].ElementIndex, 2);
    EXPECT_EQ(found[0].ETag, std::nullopt);
    EXPECT_EQ(found[0].Data, "");
}

TEST(HlChecks, EachTransactionSetStartsItsOwnList) {
    // Without a fresh list the second set's HL 1 would be a second root and a duplicate.
    std::string text = test::Interchange({"ST*850*0001", "HL*1**20*0", "SE*3*0001"});
    text.insert(text.find("GE*"), "ST*850*0002~HL*1**20*0~SE*3*0002~");
    text.replace(text.find("GE*1*"), 5, "GE*2*");
    test::ValidationRun run(text, Serve(FlatMap()));
    EXPECT_TRUE(test::InRange(run.Set(), 33, 43).empty());
    EXPECT_TRUE(test::InRange(run.Set(), 200, 399).empty());
}
