#include "model/fset.h"

#include <gtest/gtest.h>

#include <functional>

#include "model/exceptions.h"
#include "support/map_builder.h"

namespace x12 {
namespace {

using test::MapBuilder;

std::string FailureOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const X12Exception& e) {
        return e.what();
    }
    return "no failure";
}

// A tree of two nested HL loops beside a plain segment and an All group:
//   1 BHT segment
//   2 loop 2000A: 3 HL, 4 NM1, 5 loop 2000B: 6 HL, 7 loop 2010: 8 NM1
//   9 All group: 10 REF, 11 loop 2300: 12 CLM, 13 element
MapBuilder Tree() {
    MapBuilder map;
    map.Segment({.Id = 1, .Tag = "BHT"})
        .Segment({.Id = 2, .Tag = "HL"})
        .Segment({.Id = 3, .Tag = "NM1", .S = {13}})
        .Segment({.Id = 4, .Tag = "REF"})
        .Segment({.Id = 5, .Tag = "CLM"})
        .Group({.Id = 20, .Tag = "2000A", .S = {3, 4, 5}})
        .Group({.Id = 21, .Tag = "2000B", .S = {6, 7}})
        .Group({.Id = 22, .Tag = "2010", .S = {8}})
        .Group({.Id = 23, .Tag = "ALL", .S = {10, 11}})
        .Group({.Id = 24, .Tag = "2300", .S = {12}})
        .Group({.Id = 25, .Tag = "EMPTY", .S = {}})
        .Term({.O = 1, .Id = 1})
        .Term({.O = 2, .T = 6, .Id = 20})
        .Term({.O = 3, .Id = 2, .PId = 2})
        .Term({.O = 4, .Id = 3, .PId = 2})
        .Term({.O = 5, .T = 6, .Id = 21, .PId = 2})
        .Term({.O = 6, .Id = 2, .PId = 5})
        .Term({.O = 7, .T = 6, .Id = 22, .PId = 5})
        .Term({.O = 8, .Id = 3, .PId = 7})
        .Term({.O = 9, .T = 7, .Id = 23})
        .Term({.O = 10, .Id = 4, .PId = 9})
        .Term({.O = 11, .T = 6, .Id = 24, .PId = 9})
        .Term({.O = 12, .Id = 5, .PId = 11})
        .Term({.O = 13, .T = 2, .Id = 30, .PId = 8, .L = 1})
        .Term({.O = 14, .T = 7, .Id = 25})
        .Message("837_005010X222A1HIPAAX12", {1, 2, 9})
        .Code(40, ",A,")
        .Raw("Codes", "{\"40\":{\"C\":null},\"41\":{\"C\":\",A,\"}}")
        .OrdinalIndex(15);
    return map;
}

TEST(FSetLookup, MissingEntriesFailWithTheirMessage) {
    auto set = Tree().Read();
    FSet bare;
    struct Case {
        std::function<void()> Call;
        const char* Message;
    };
    const Case cases[] = {
        {[&] { set->GetTerm(0); }, "No term defined for id = 0"},
        {[&] { set->GetTerm(-7); }, "No term defined for id = -7"},
        {[&] { set->GetElement(-5); }, "No element defined for id = -5"},
        {[&] { set->GetComposite(9); }, "No composite defined for id = 9"},
        {[&] { set->GetSegment(99); }, "No segment defined for id = 99"},
        {[&] { set->GetLoop(98); }, "No group defined for id = 98"},
        {[&] { set->GetLoop(25); }, "Group is empty for id = 25"},
        {[&] { set->GetMessage("850_004010ASCX12"); },
         "No message defined for id = 850_004010ASCX12"},
        {[&] { bare.GetTerm(1); }, "No term defined for id = 1"},
        {[&] { bare.GetMessage("x"); }, "No message defined for id = x"},
        {[&] {
             set->GetSearchOrdinals(std::vector<int32_t>{1, 13});
         },
         "Invalid term in All with id = 13"},
    };
    for (const Case& c : cases) EXPECT_EQ(FailureOf(c.Call), c.Message);
}

TEST(FSetLookup, GroupWithoutChildArrayIsEmpty) {
    auto set = MapBuilder().Raw("Groups", "{\"3\":{\"Tag\":\"L\",\"S\":null}}").Read();
    EXPECT_EQ(FailureOf([&] { set->GetLoop(3); }), "Group is empty for id = 3");
}

TEST(FSetLookup, CodeSetIsEmptyWithoutAList) {
    auto set = Tree().Read();
    EXPECT_EQ(set->GetCodeSet(41), ",A,");
    EXPECT_EQ(set->GetCodeSet(40), "");  // C is null
    EXPECT_EQ(set->GetCodeSet(42), "");
    EXPECT_EQ(FSet().GetCodeSet(41), "");
}

TEST(FSetLookup, ReferencesStayValidWhileTheMapGrows) {
    auto set = Tree().Read();
    const Term& term = set->GetTerm(4);
    const Segment& segment = set->GetSegment(3);
    for (int32_t o = 100; o < 5000; ++o) set->Terms->emplace(o, Term());
    for (int32_t id = 100; id < 5000; ++id) set->Segments->emplace(id, Segment{});
    EXPECT_EQ(&term, &set->GetTerm(4));
    EXPECT_EQ(&segment, &set->GetSegment(3));
    EXPECT_EQ(*segment.Tag, "NM1");
}

// Records point at texts held for the map that read them: a copy of the tables, or a map the
// records move into, keeps them when the map that read them is gone.
TEST(FSetLookup, TextsOutliveTheMapThatReadThem) {
    auto read = [] {
        return Tree().Term({.O = 20, .T = 2, .Id = 30, .D = "AVeryLongTermName_01"}).Read();
    };
    auto source = read();
    std::unique_ptr<FSet> copy = source->CopyTables();
    source = read();
    FSet moved;
    moved.KeepTexts(*source);
    moved.Terms.emplace();
    moved.Terms->try_emplace(20, std::move(source->Terms->find(20)->second));
    source.reset();
    // Fill freed memory, so a text left pointing there would read differently.
    std::vector<std::string> noise(8, std::string(4095, '#'));
    EXPECT_EQ(copy->GetTerm(20).D, "AVeryLongTermName_01");
    EXPECT_EQ(*copy->GetSegment(3).Tag, "NM1");
    EXPECT_EQ(copy->GetTerm(20).R, "1");
    EXPECT_FALSE(copy->GetTerm(1).D);
    EXPECT_EQ(moved.GetTerm(20).D, "AVeryLongTermName_01");
}

TEST(FSetDerived, ParentLoopIdentifier) {
    auto set = Tree().Read();
    struct Case {
        int32_t Ordinal;
        std::optional<std::string_view> Expected;
    };
    for (Case c : {Case{0, std::nullopt}, Case{-3, std::nullopt}, Case{2, "2000A"},
                   Case{3, "2000A"}, Case{6, "2000B"}, Case{1, std::nullopt},
                   Case{10, std::nullopt}, Case{13, std::nullopt}, Case{12, "2300"}}) {
        EXPECT_EQ(set->GetParentLoopId(c.Ordinal), c.Expected) << c.Ordinal;
    }
}

TEST(FSetDerived, TriggersSequenceOrdinalsAndHLParents) {
    auto set = Tree().Read();
    struct Case {
        int32_t Ordinal;
        bool Trigger;
        int32_t Seq;
        int32_t HLParent;
    };
    for (Case c : {Case{1, false, -1, -1}, Case{3, true, 3, -1}, Case{4, false, 3, -1},
                   Case{6, true, 6, 3}, Case{8, true, 8, 6}, Case{5, false, 3, -1},
                   Case{10, false, -1, -1}, Case{12, true, 12, -1}, Case{13, false, -1, -1}}) {
        const Term& term = set->GetTerm(c.Ordinal);
        EXPECT_EQ(set->IsTrigger(term), c.Trigger) << c.Ordinal;
        EXPECT_EQ(set->GetSeqOrdinal(c.Ordinal), c.Seq) << c.Ordinal;
        EXPECT_EQ(set->GetHLParent(term), c.HLParent) << c.Ordinal;
    }
    EXPECT_EQ(set->GetSeqOrdinal(0), -1);
    EXPECT_EQ(set->GetSeqOrdinal(-1), -1);
}

TEST(FSetDerived, SearchOrdinalsGiveStartSegments) {
    auto set = Tree().Read();
    EXPECT_EQ(set->GetSearchOrdinals(std::vector<int32_t>{1, 2, 9}),
              (std::vector<int32_t>{1, 3, 10, 12}));
    EXPECT_TRUE(set->GetSearchOrdinals({}).empty());
}

// Maps that break the tree's invariants end a lookup with a general failure, never a crash.
TEST(FSetHostile, BrokenTreesFailCleanly) {
    struct Case {
        const char* Name;
        MapBuilder Map;
        int32_t Ordinal;
    };
    std::vector<Case> cases;
    cases.push_back({"SelfParent",
                     MapBuilder()
                         .Segment({.Id = 1, .Tag = "HL"})
                         .Group({.Id = 2, .Tag = "L", .S = {5}})
                         .Term({.O = 5, .T = 6, .Id = 2, .PId = 5}),
                     5});
    cases.push_back({"ParentCycle",
                     MapBuilder()
                         .Segment({.Id = 1, .Tag = "HL"})
                         .Group({.Id = 2, .Tag = "L", .S = {6}})
                         .Term({.O = 5, .T = 6, .Id = 2, .PId = 6})
                         .Term({.O = 6, .Id = 1, .PId = 5}),
                     6});
    cases.push_back(
        {"TriggerIsLoop",
         MapBuilder().Group({.Id = 2, .Tag = "L", .S = {5}}).Term({.O = 5, .T = 6, .Id = 2}), 5});
    cases.push_back({"MissingTrigger",
                     MapBuilder()
                         .Group({.Id = 2, .Tag = "L", .S = {INT32_MAX}})
                         .Term({.O = INT32_MIN, .T = 7, .Id = 2}),
                     INT32_MIN});
    cases.push_back(
        {"MissingParent",
         MapBuilder().Segment({.Id = 1, .Tag = "HL"}).Term({.O = 3, .Id = 1, .PId = INT32_MAX}),
         3});
    cases.push_back({"AllInsideItself",
                     MapBuilder()
                         .Group({.Id = 2, .Tag = "A", .S = {4}})
                         .Term({.O = 4, .T = 7, .Id = 2, .PId = 4}),
                     4});
    cases.push_back({"OddKind", MapBuilder().Term({.O = 4, .T = -9, .Id = 2, .PId = 4}), 4});
    Separators separators{'*', U'~', U':', std::nullopt};
    for (Case& c : cases) {
        auto set = c.Map.Read();
        auto attempt = [&](const std::function<void()>& call) {
            try {
                call();
            } catch (const X12Exception&) {
            }
        };
        attempt([&] { set->TryMatch("HL*1", "HL", c.Ordinal, &separators, 0); });
        attempt([&] { set->GetParentLoopId(c.Ordinal); });
        attempt([&] { set->IsTrigger(set->GetTerm(c.Ordinal)); });
        attempt([&] { set->GetSeqOrdinal(c.Ordinal); });
        attempt([&] { set->GetHLParent(set->GetTerm(c.Ordinal)); });
        attempt([&] { set->GetSearchOrdinals(std::vector<int32_t>{c.Ordinal}); });
        SUCCEED() << c.Name;
    }
}

}  // namespace
}  // namespace x12
