#include "validation/structure_walk.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "model/exceptions.h"
#include "model/fset.h"
#include "model/map_reader.h"
#include "support/map_builder.h"
#include "support/tree_map.h"
#include "support/validation_harness.h"
#include "validation/validation_set.h"

namespace x12::test {
namespace {

// ST, A (mandatory), B (up to 2), loop L of at most one (L1, loop Q of Q1, L2 mandatory),
// All group G of at most one (X, Y), SE. Terms named in `mandatory` are made mandatory too.
struct WalkMap {
    std::map<std::string, int32_t> Ordinals;
    std::unique_ptr<FSet> Set;

    explicit WalkMap(const std::vector<std::string>& mandatory = {}) {
        TreeMap map;
        auto& o = Ordinals;
        o["ST"] = map.Segment(0, "ST", "ST");
        o["A"] = map.Segment(0, "A", "A");
        o["B"] = map.Segment(0, "B", "B", "2");
        o["L"] = map.Loop(0, "L", "LoopL");
        o["L1"] = map.Segment(o["L"], "L1", "L1");
        o["Q"] = map.Loop(o["L"], "Q", "LoopQ", ">1");
        o["Q1"] = map.Segment(o["Q"], "Q1", "Q1");
        o["L2"] = map.Segment(o["L"], "L2", "L2");
        o["G"] = map.All(0, "G", "AllG");
        o["X"] = map.Segment(o["G"], "X", "X");
        o["Y"] = map.Segment(o["G"], "Y", "Y");
        o["SE"] = map.Segment(0, "SE", "SE");
        for (const char* name : {"ST", "A", "L1", "L2", "SE"}) map.Mandatory(o[name]);
        for (const std::string& name : mandatory) map.Mandatory(o[name]);
        Set = MapReader::Read(map.Json());
    }

    // Walks the named segments as input positions 10, 11, ...
    std::vector<std::string> Walk(const std::vector<std::string>& names, int32_t maxErrors = 100) {
        std::vector<int32_t> ordinals;
        std::vector<int32_t> positions;
        for (const std::string& name : names) {
            ordinals.push_back(Ordinals.at(name));
            positions.push_back(10 + static_cast<int32_t>(positions.size()));
        }
        ValidationSet result;
        StructureWalk walk(ordinals, positions, *Set, result, maxErrors);
        walk.Run(*Set->GetMessage("850").S);
        std::vector<std::string> lines;
        for (const ErrorSet& error : result.Errors()) lines.push_back(Describe(error));
        return lines;
    }
};

struct WalkCase {
    const char* Name;
    std::vector<std::string> Data;
    std::vector<std::string> Expected;
    std::vector<std::string> Mandatory{};
    int32_t MaxErrors = 100;
};

TEST(StructureWalk, FindingsAndTheirPositions) {
    const WalkCase cases[] = {
        {"complete", {"ST", "A", "B", "L1", "Q1", "Q1", "L2", "X", "SE"}, {}},
        // Reported at the first segment not yet accounted for (B at position 11).
        {"mandatory segment missing", {"ST", "B", "SE"}, {"103@12 e0 c0 r0 tag=A "}},
        {"segment over its maximum",
         {"ST", "A", "B", "B", "B", "B", "SE"},
         {"105@15 e0 c0 r0 tag=B "}},
        // All three occurrences are walked: the missing L2 of each is found.
        {"loop over its maximum",
         {"ST", "A", "L1", "L2", "L1", "L2", "L1", "L2", "SE"},
         {"104@17 e0 c0 r0 tag=L  loop=L"}},
        // Q takes the rest of the occurrence, so L2 is reported at Q1.
        {"mandatory segment after a loop that takes the rest",
         {"ST", "A", "L1", "Q1", "SE"},
         {"103@14 e0 c0 r0 tag=L2 loop=L"}},
        {"mandatory loop missing", {"ST", "A", "SE"}, {"103@13 e0 c0 r0 tag=L1 loop=L"}, {"L"}},
        {"mandatory group missing", {"ST", "A", "SE"}, {"103@13 e0 c0 r0 tag=X "}, {"G"}},
        {"group children in any order", {"ST", "A", "Y", "X", "SE"}, {}},
        // X again begins a second occurrence of the group.
        {"group over its maximum", {"ST", "A", "X", "Y", "X", "SE"}, {"104@15 e0 c0 r0 tag=X "}},
        // A repeated child stays in its occurrence: its run is too long, the group is not.
        {"repeated child", {"ST", "A", "X", "X", "Y", "SE"}, {"105@14 e0 c0 r0 tag=X "}},
        // The top frame's two findings reach the limit: the loop's frame is not walked.
        {"stops at the maximum number of errors",
         {"ST", "B", "B", "B", "L1", "SE"},
         {"103@12 e0 c0 r0 tag=A ", "105@14 e0 c0 r0 tag=B "},
         {},
         2},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.Name);
        WalkMap map(c.Mandatory);
        EXPECT_EQ(map.Walk(c.Data, c.MaxErrors), c.Expected);
    }
}

// ST, A (mandatory), loop L of L1 (mandatory) and L2, B (up to 2), SE; message 851 lists A
// twice. Each term's ordinal comes from number(n) for n = 1 to 7.
std::unique_ptr<FSet> NumberedMap(int32_t (*number)(int32_t)) {
    MapBuilder builder;
    for (int32_t id = 1; id <= 6; ++id) {
        builder.Segment({.Id = id, .Tag = std::string(1, static_cast<char>('@' + id))});
    }
    builder.Group({.Id = 7, .Tag = "L", .S = {number(4), number(5)}})
        .Term({.O = number(1), .Id = 1, .U = 'M', .D = "ST"})
        .Term({.O = number(2), .Id = 2, .U = 'M', .D = "A"})
        .Term({.O = number(3), .T = 6, .Id = 7, .R = ">1", .D = "L"})
        .Term({.O = number(4), .Id = 3, .PId = number(3), .U = 'M', .D = "L1"})
        .Term({.O = number(5), .Id = 4, .PId = number(3), .D = "L2"})
        .Term({.O = number(6), .Id = 5, .R = "2", .D = "B"})
        .Term({.O = number(7), .Id = 6, .U = 'M', .D = "SE"})
        .Message("850", {number(1), number(2), number(3), number(6), number(7)})
        .Message("851", {number(1), number(2), number(2), number(7)});
    return builder.Read();
}

// Ordinals next to each other, and far apart: beyond the flat tables and below zero.
TEST(StructureWalk, FindingsDoNotDependOnHowTermsAreNumbered) {
    int32_t (*const numberings[])(int32_t) = {
        [](int32_t n) { return n; },
        [](int32_t n) { return n * 70001 - 200000; },
    };
    const struct {
        const char* Message;
        std::vector<int32_t> Data;
        std::vector<std::string> Expected;
    } cases[] = {
        {"850", {1, 2, 4, 5, 4, 6, 7}, {}},
        {"850", {1, 4, 6, 7}, {"103@12 e0 c0 r0 tag=B "}},
        {"850", {1, 2, 4, 6, 6, 6, 7}, {"105@16 e0 c0 r0 tag=E "}},
        {"850", {1, 2, 4, 5, 5, 7}, {"105@15 e0 c0 r0 tag=D  loop=L"}},
        // The first of the two A terms takes the run; the second is walked as missing.
        {"851", {1, 2, 2, 7}, {"105@13 e0 c0 r0 tag=B ", "103@14 e0 c0 r0 tag=B "}},
    };
    for (auto number : numberings) {
        const std::unique_ptr<FSet> set = NumberedMap(number);
        for (const auto& c : cases) {
            std::vector<int32_t> ordinals;
            std::vector<int32_t> positions;
            for (int32_t n : c.Data) {
                ordinals.push_back(number(n));
                positions.push_back(10 + static_cast<int32_t>(positions.size()));
            }
            ValidationSet result;
            StructureWalk walk(ordinals, positions, *set, result, 100);
            walk.Run(*set->GetMessage(c.Message).S);
            std::vector<std::string> lines;
            for (const ErrorSet& error : result.Errors()) lines.push_back(Describe(error));
            EXPECT_EQ(lines, c.Expected) << number(2) << " " << c.Message << " " << c.Data.size();
        }
    }
}

TEST(StructureWalk, SegmentTheMapCannotPlaceFails) {
    WalkMap map;
    // Q1 belongs inside loop Q only.
    try {
        map.Walk({"ST", "A", "Q1", "SE"});
        FAIL() << "no failure";
    } catch (const X12Exception& e) {
        EXPECT_STREQ(e.what(), "Validation failed!");
    }
}

TEST(StructureWalk, GroupNestedInItselfFailsInsteadOfLooping) {
    // Group 2 holds loop 4 (of segment 3) and itself: the loop leaves its segment to the
    // group, which holds the loop again.
    MapBuilder builder;
    builder.Segment({.Id = 1, .Tag = "ST"})
        .Segment({.Id = 2, .Tag = "X"})
        .Group({.Id = 7, .Tag = "G", .S = {4, 2}})
        .Group({.Id = 8, .Tag = "L", .S = {3}})
        .Term({.O = 1, .Id = 1})
        .Term({.O = 2, .T = 7, .Id = 7})
        .Term({.O = 4, .T = 6, .Id = 8, .PId = 2})
        .Term({.O = 3, .Id = 2, .PId = 4})
        .Message("850", {1, 2});
    const std::unique_ptr<FSet> set = builder.Read();
    const std::vector<int32_t> ordinals{1, 3};
    const std::vector<int32_t> positions{0, 1};
    ValidationSet result;
    StructureWalk walk(ordinals, positions, *set, result, 100);
    EXPECT_THROW(walk.Run(*set->GetMessage("850").S), X12Exception);
}

}  // namespace
}  // namespace x12::test
