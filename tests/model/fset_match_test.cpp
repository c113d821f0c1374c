#include <gtest/gtest.h>

#include "model/exceptions.h"
#include "model/fset.h"
#include "support/map_builder.h"

namespace x12 {
namespace {

using test::MapBuilder;

const Separators kSeparators{'+', U'~', U':', std::nullopt};

TEST(FSetIsMatch, QualifierCodeLists) {
    auto set = MapBuilder()
                   .Code(1, ",85,87,")
                   .Code(2, ",IL,")
                   .Code(3, ",PE,")
                   .Code(4, "")
                   .Code(5, ",20,")
                   .Code(6, ",É,")
                   .Segment({.Id = 10, .Tag = "NM1", .FC = 1})
                   .Segment({.Id = 11, .Tag = "NM1", .FC = 2})
                   .Segment({.Id = 12, .Tag = "N1", .SC = 3})
                   .Segment({.Id = 13, .Tag = "N1", .SC = 4})
                   .Segment({.Id = 14, .Tag = "N1", .SC = 99})
                   .Segment({.Id = 15, .Tag = "HL", .FC = 5})
                   .Segment({.Id = 16, .Tag = "NM1"})
                   .Segment({.Id = 17, .Tag = "NM1", .FC = 1, .SC = 3})
                   .Segment({.Id = 18, .Tag = "N1", .FC = 6})
                   .Read();
    struct Case {
        int32_t Definition;
        const char* Segment;
        bool Match;
    };
    const Case cases[] = {
        {16, "NM1+ZZ+9", true},   {10, "NM1+85+2", true},     {10, "NM1+IL+1", false},
        {10, "NM1+il", false},    {10, "NM1+87:X", true},     {10, "NM1++2", true},
        {10, "NM1", true},        {10, "NM1+8", false},       {10, "NM1+85,87", true},
        {11, "NM1+il+1", true},   {12, "N1+ST+PE", true},     {12, "N1+ST+XX", false},
        {12, "N1+ST+pe:1", true}, {13, "N1+ST+XX", true},     {14, "N1+ST+XX", true},
        {15, "HL+1++20+1", true}, {15, "HL+2+1+22+0", false}, {15, "HL+1", false},
        {15, "HL+20", true},      {17, "NM1+85+XX", false},   {17, "NM1+85+PE", true},
        {18, "N1+é", true},       {18, "N1+E", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(set->IsMatch(c.Segment, set->GetSegment(c.Definition), &kSeparators, 0), c.Match)
            << c.Definition << " " << c.Segment;
    }
}

TEST(FSetIsMatch, NeedsAComponentSeparatorOnlyForQualifiedSegmentsWithElements) {
    auto set = MapBuilder()
                   .Code(1, ",85,")
                   .Segment({.Id = 10, .Tag = "NM1", .FC = 1})
                   .Segment({.Id = 11, .Tag = "NM1"})
                   .Read();
    Separators noComponent{'+', U'~', std::nullopt, std::nullopt};
    EXPECT_TRUE(set->IsMatch("NM1+85", set->GetSegment(11), &noComponent, 0));
    EXPECT_TRUE(set->IsMatch("NM1", set->GetSegment(10), &noComponent, 0));
    EXPECT_THROW(set->IsMatch("NM1+85", set->GetSegment(10), &noComponent, 0),
                 ArgumentNullException);
    EXPECT_THROW(set->IsMatch("NM1+85", set->GetSegment(10), nullptr, 0), ArgumentNullException);
}

TEST(FSetIsMatch, SplitsAtMultiByteSeparators) {
    auto set = MapBuilder().Code(1, ",85,").Segment({.Id = 10, .Tag = "NM1", .FC = 1}).Read();
    Separators wide{U'§', U'¶', U'→', std::nullopt};
    EXPECT_TRUE(set->IsMatch("NM1§85→X§2", set->GetSegment(10), &wide, 0));
    EXPECT_FALSE(set->IsMatch("NM1§86→85", set->GetSegment(10), &wide, 0));
}

// Top level: 1 BEG segment, 2 loop N1 (40 N1 trigger, 41 N3, 42 N4), 3 loop with only its
// trigger (45 PO1), 4 All group (50 REF segment, 60 loop: 61 DTM trigger, 62 MSG; 70 loop with
// only its trigger 71 TD5), 5 lower-case-tagged segment.
MapBuilder LoopMap() {
    MapBuilder map;
    map.Code(1, ",ST,")
        .Segment({.Id = 1, .Tag = "BEG"})
        .Segment({.Id = 2, .Tag = "N1", .FC = 1})
        .Segment({.Id = 3, .Tag = "N3"})
        .Segment({.Id = 4, .Tag = "N4"})
        .Segment({.Id = 5, .Tag = "PO1"})
        .Segment({.Id = 6, .Tag = "REF"})
        .Segment({.Id = 7, .Tag = "DTM"})
        .Segment({.Id = 8, .Tag = "MSG"})
        .Segment({.Id = 9, .Tag = "TD5"})
        .Segment({.Id = 10, .Tag = "nm1"})
        .Group({.Id = 20, .Tag = "N1", .S = {40, 41, 42}})
        .Group({.Id = 21, .Tag = "PO1", .S = {45}})
        .Group({.Id = 22, .Tag = "ALL", .S = {50, 60, 70}})
        .Group({.Id = 23, .Tag = "DTM", .S = {61, 62}})
        .Group({.Id = 24, .Tag = "TD5", .S = {71}})
        .Term({.O = 1, .Id = 1})
        .Term({.O = 2, .T = 6, .Id = 20})
        .Term({.O = 3, .T = 6, .Id = 21})
        .Term({.O = 4, .T = 7, .Id = 22})
        .Term({.O = 5, .Id = 10})
        .Term({.O = 40, .Id = 2, .PId = 2})
        .Term({.O = 41, .Id = 3, .PId = 2})
        .Term({.O = 42, .Id = 4, .PId = 2})
        .Term({.O = 45, .Id = 5, .PId = 3})
        .Term({.O = 50, .Id = 6, .PId = 4})
        .Term({.O = 60, .T = 6, .Id = 23, .PId = 4})
        .Term({.O = 61, .Id = 7, .PId = 60})
        .Term({.O = 62, .Id = 8, .PId = 60})
        .Term({.O = 70, .T = 6, .Id = 24, .PId = 4})
        .Term({.O = 71, .Id = 9, .PId = 70})
        .Term({.O = 80, .T = 2, .Id = 1});
    return map;
}

TEST(FSetTryMatch, SegmentsLoopsAndAllGroups) {
    auto set = LoopMap().Read();
    struct Case {
        const char* Segment;
        int32_t Expected;
        bool Matched;
        int32_t Ordinal;
        std::vector<int32_t> Next;
    };
    const Case cases[] = {
        {"BEG+00", 1, true, 1, {}},
        {"BEG", 2, false, 2, {}},
        {"N1+ST+X", 2, true, 40, {41, 42}},
        {"N1+BT+X", 2, false, 2, {}},
        {"PO1+1", 3, true, 45, {}},
        {"REF+DP", 4, true, 50, {50, 60, 70}},
        {"DTM+002", 4, true, 61, {62, 50, 60, 70}},
        {"TD5+1", 4, true, 71, {50, 60, 70}},
        {"MSG+x", 4, false, 4, {}},
        {"NM1+85", 5, false, 5, {}},
        {"nm1+85", 5, true, 5, {}},
        {"BEG", 80, false, 80, {}},
    };
    for (const Case& c : cases) {
        std::string_view segment = c.Segment;
        std::string_view tag = segment.substr(0, segment.find('+'));
        MatchResult result = set->TryMatch(segment, tag, c.Expected, &kSeparators, 3);
        EXPECT_EQ(result.Matched, c.Matched) << c.Segment;
        EXPECT_EQ(result.Ordinal, c.Ordinal) << c.Segment;
        EXPECT_EQ(result.NextExpected(), c.Next) << c.Segment;
    }
}

TEST(FSetTryMatch, NextExpectedViewsTheMapArrays) {
    auto set = LoopMap().Read();
    MatchResult result = set->TryMatch("REF+DP", "REF", 4, &kSeparators, 0);
    EXPECT_EQ(result.Next.data(), set->GetLoop(22).S->data());
}

TEST(FSetTryMatch, MissingDefinitionsFail) {
    auto set = MapBuilder()
                   .Group({.Id = 20, .Tag = "L", .S = {}})
                   .Term({.O = 1, .Id = 77})
                   .Term({.O = 2, .T = 6, .Id = 20})
                   .Term({.O = 3, .T = 6, .Id = 21})
                   .Read();
    struct Case {
        int32_t Expected;
        const char* Message;
    };
    for (Case c :
         {Case{1, "No segment defined for id = 77"}, Case{2, "Group is empty for id = 20"},
          Case{3, "No group defined for id = 21"}, Case{9, "No term defined for id = 9"}}) {
        try {
            set->TryMatch("N1+X", "N1", c.Expected, &kSeparators, 0);
            ADD_FAILURE() << c.Expected;
        } catch (const X12Exception& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
    }
}

}  // namespace
}  // namespace x12
