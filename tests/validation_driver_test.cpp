#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/parse_harness.h"
#include "support/tree_map.h"
#include "support/validation_harness.h"

namespace x12::test {
namespace {

// ST, AAA (One mandatory, Two once, Many unbounded, Twice up to two), loop LC of CCC (a
// mandatory composite Comp of up to two repetitions with C1 mandatory and C2, then Tail), DDD (a
// composite Pair of P1 mandatory and P2), SE.
std::string DriverMap() {
    TreeMap map;
    // ST is the only term marked mandatory, so a body may leave out AAA, the loop or DDD without a
    // finding for it.
    map.Mandatory(map.Segment(0, "ST", "ST", "1", {{"Id"}, {"Control"}, {"Version"}}));
    map.Segment(0, "AAA", "AAA", "1",
                {{.Name = "One", .U = 'M'}, {"Two"}, {"Many", ">1"}, {"Twice", "2"}});
    const int32_t loop = map.Loop(0, "LC", "LoopLC", ">1");
    map.Segment(
        loop, "CCC", "CCC", "1",
        {{.Name = "Comp", .R = "2", .Components = {{.Name = "C1", .U = 'M'}, {"C2"}}, .U = 'M'},
         {"Tail"}});
    map.Segment(0, "DDD", "DDD", "1",
                {{.Name = "Pair", .Components = {{.Name = "P1", .U = 'M'}, {"P2"}}}});
    map.Segment(0, "SE", "SE", "1", {{"Count"}, {"Control"}});
    return map.Json();
}

// The segments between ST and SE, with SE01 counted; ST is segment 3, the first given is 4.
std::string Transaction(const std::vector<std::string>& body, const std::string& isaVersion,
                        const std::string& repetition) {
    std::vector<std::string> segments{"ST*850*0001"};
    segments.insert(segments.end(), body.begin(), body.end());
    // The count takes in ST and SE themselves: a body of one segment gives SE*3.
    segments.push_back("SE*" + std::to_string(body.size() + 2) + "*0001");
    return Interchange(segments, "004010", isaVersion, repetition);
}

struct ElementCase {
    const char* Name;
    std::vector<std::string> Body;
    std::vector<std::string> Expected;
    bool Repetitions = true;
};

TEST(ValidationDriver, ElementFindings) {
    // Elements, components and repetitions count from 1. AAA*x*y*z*w*v*u has six elements against
    // four in the map and gives one finding, at the first surplus one, e5. A simple element is
    // reported with component 1, a composite as a whole with component 0: CCC*a^a^a has three
    // repetitions where two are allowed, hence e1 c0 r3. An empty repetition counts as well, so
    // a^^b is three.
    const ElementCase cases[] = {
        {"all present", {"AAA*x*y*a^b^c*a^b", "CCC*a:b^c*t"}, {}},
        {"mandatory absent", {"AAA"}, {"11@4 e1 c1 r0 tag=AAA etag=One"}},
        {"mandatory written empty", {"AAA**y"}, {"11@4 e1 c1 r0 tag=AAA etag=One"}},
        {"optional empty elements", {"AAA*x****"}, {"13@4 e5 c0 r0 tag=AAA"}},
        {"surplus elements give one finding", {"AAA*x*y*z*w*v*u"}, {"13@4 e5 c0 r0 tag=AAA"}},
        {"repetition over the maximum", {"AAA*x*a^b"}, {"21@4 e2 c1 r2 tag=AAA etag=Two data=a^b"}},
        {"empty repetition counts",
         {"AAA*x***a^^b"},
         {"21@4 e4 c1 r3 tag=AAA etag=Twice data=a^^b"}},
        {"without a repetition separator it is one value", {"AAA*x*a^b"}, {}, false},
        {"composite absent", {"CCC"}, {"11@4 e1 c0 r0 tag=CCC etag=Comp loop=LC"}},
        {"surplus component", {"CCC*a:b:c"}, {"22@4 e1 c3 r1 tag=CCC loop=LC"}},
        {"component absent in the second repetition",
         {"CCC*a^:b"},
         {"11@4 e1 c1 r2 tag=CCC etag=C1 loop=LC"}},
        {"component absent without repetitions",
         {"DDD*:b"},
         {"11@4 e1 c1 r0 tag=DDD etag=P1"},
         false},
        {"composite repeated over the maximum",
         {"CCC*a^a^a"},
         {"21@4 e1 c0 r3 tag=CCC etag=Comp loop=LC"}},
        {"findings sorted by segment, then element",
         {"AAA*x*a^b*****", "CCC*a:b:c*t*u"},
         {"21@4 e2 c1 r2 tag=AAA etag=Two data=a^b", "13@4 e5 c0 r0 tag=AAA",
          "22@5 e1 c3 r1 tag=CCC loop=LC", "13@5 e3 c0 r0 tag=CCC loop=LC"}},
    };
    const auto maps = OneMap(DriverMap());
    for (const ElementCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Version 00501 with ^ in ISA11 makes ^ the repetition separator; 00401 with U leaves
        // none, so a^b is a single value and the absent P1 is reported with r0.
        ValidationRun run(
            Transaction(c.Body, c.Repetitions ? "00501" : "00401", c.Repetitions ? "^" : "U"),
            maps);
        EXPECT_EQ(run.Findings(), c.Expected);
    }
}

}  // namespace
}  // namespace x12::test
