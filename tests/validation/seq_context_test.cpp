#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "support/ack_support.h"
#include "support/parse_harness.h"
#include "support/tree_map.h"

using namespace x12;

namespace {

// CLM loops, each holding LX loops whose LX segments are counted under the CLM instance.
std::string CountedMap(const std::string& seqC) {
    test::TreeMap map;
    map.Segment(0, "ST", "ST", "1", {{"Id"}, {"Control"}});
    const int32_t claim = map.Loop(0, "2300", "Loop2300", ">1");
    map.Segment(claim, "CLM", "CLM", "1", {{"Claim"}});
    const int32_t line = map.Loop(claim, "2400", "Loop2400", ">1");
    map.Segment(line, "LX", "LX", "1", {{"Number"}, {"Second"}}, "", seqC);
    map.Segment(0, "SE", "SE", "1", {{"Count"}, {"Control"}});
    return map.Json();
}

std::string SetOf(const std::vector<std::string>& body) {
    std::vector<std::string> segments{"ST*850*0001"};
    segments.insert(segments.end(), body.begin(), body.end());
    segments.push_back("SE*" + std::to_string(body.size() + 2) + "*0001");
    return test::Interchange(segments);
}

std::shared_ptr<test::MemoryMaps> Serve(const std::string& json) {
    auto maps = std::make_shared<test::MemoryMaps>();
    maps->Add("850", json);
    return maps;
}

// A finding as (code, 0-based position in the body, element index, data).
using Seq = std::tuple<int32_t, int32_t, int32_t, std::string>;

// ISA, GS and ST come before the body, whose first segment has index 4.
constexpr int32_t kFirstBodyIndex = 4;

std::vector<Seq> SeqFindings(const std::string& seqC, const std::vector<std::string>& body,
                             bool skip = false) {
    ValidateOptions options;
    options.SkipSeqCount = skip;
    test::ValidationRun run(SetOf(body), Serve(CountedMap(seqC)), options);
    std::vector<Seq> found;
    for (const ErrorSet& e : run.Set().Errors()) {
        if (e.Code != 106 && e.Code != 110) continue;
        found.emplace_back(e.Code, e.Index - kFirstBodyIndex, e.ElementIndex,
                           e.Data.value_or("<none>"));
    }
    return found;
}

struct SeqCase {
    const char* name;
    std::string seqC;
    std::vector<std::string> body;
    std::vector<Seq> expected;
};

}  // namespace

TEST(SeqChecks, CountsPerEnclosingLoopInstance) {
    const std::vector<SeqCase> cases = {
        {"in order", "0,0", {"CLM*A", "LX*1", "LX*2", "LX*3"}, {}},
        {"gap", "0,0", {"CLM*A", "LX*1", "LX*3"}, {{106, 2, 1, "3"}}},
        {"wrong number does not shift the count",
         "0,0",
         {"CLM*A", "LX*1", "LX*3", "LX*3"},
         {{106, 2, 1, "3"}}},
        {"next instance starts again",
         "0,0",
         {"CLM*A", "LX*1", "LX*2", "CLM*B", "LX*1", "LX*3"},
         {{106, 5, 1, "3"}}},
        {"count closed by the next instance",
         "0,0",
         {"CLM*A", "LX*2", "CLM*B", "LX*1"},
         {{106, 1, 1, "2"}}},
        {"letter", "0,0", {"CLM*A", "LX*A"}, {{110, 1, 1, "<none>"}}},
        {"empty element", "0,0", {"CLM*A", "LX**X"}, {{110, 1, 1, "<none>"}}},
        {"missing element is not counted", "0,0", {"CLM*A", "LX*1", "LX", "LX*2"}, {}},
        {"negative number", "0,0", {"CLM*A", "LX*-1"}, {{106, 1, 1, "-1"}}},
        {"white space around the number", " 0 , 0 ", {"CLM*A", "LX* 1", "LX*2 "}, {}},
        {"second element from 6",
         "1,5",
         {"CLM*A", "LX*X*6", "LX*X*7", "LX*X*7"},
         {{106, 3, 2, "7"}}},
        {"parts after the second ignored", "0,0,7", {"CLM*A", "LX*1", "LX*3"}, {{106, 2, 1, "3"}}},
    };
    for (const SeqCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SeqFindings(c.seqC, c.body), c.expected);
        EXPECT_TRUE(SeqFindings(c.seqC, c.body, true).empty());
    }
}

TEST(SeqChecks, FindingCarriesTagLoopAndElementReference) {
    test::ValidationRun run(SetOf({"CLM*A", "LX*1", "LX*5"}), Serve(CountedMap("0,0")));
    std::vector<ErrorSet> found = test::InRange(run.Set(), 106, 106);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Tag, "LX");
    EXPECT_EQ(found[0].LoopId, "2400");
    EXPECT_EQ(found[0].ETag, "Number");
    EXPECT_EQ(found[0].CompositeIndex, 0);
    EXPECT_EQ(found[0].RepetitionIndex, 0);
    EXPECT_EQ(found[0].Message, "Segment not in proper sequence");
}

TEST(SeqChecks, MalformedSettingEndsTheReadingEvenWhenSkipped) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"x,0", "SeqCount pos must be numeric."},
        {"0,x", "SeqCount pos must be numeric."},
        {"0", "SeqCount pos and offset must be a positive number."},
        {"-1,0", "SeqCount pos and offset must be a positive number."},
        {"0,-2", "SeqCount pos and offset must be a positive number."},
        {"2,0", "Index was outside the bounds of the array."},
    };
    for (const auto& [seqC, message] : cases) {
        for (bool skip : {false, true}) {
            SCOPED_TRACE(seqC + (skip ? " skipped" : ""));
            ValidateOptions options;
            options.SkipSeqCount = skip;
            // The reader records the failure as a 501 parse error, which aborts validation.
            try {
                test::ValidationRun run(SetOf({"CLM*A", "LX*1"}), Serve(CountedMap(seqC)), options);
                ADD_FAILURE() << "read on";
            } catch (const std::runtime_error& e) {
                EXPECT_NE(std::string(e.what()).find("501@5 e0 c0 r0 " + message),
                          std::string::npos)
                    << e.what();
            }
        }
    }
}

TEST(SeqChecks, SegmentOutsideANestedLoopIsNotCounted) {
    // The counted loop hangs directly under the transaction set: no enclosing loop instance.
    test::TreeMap map;
    map.Segment(0, "ST", "ST", "1", {{"Id"}, {"Control"}});
    const int32_t line = map.Loop(0, "2400", "Loop2400", ">1");
    map.Segment(line, "LX", "LX", "1", {{"Number"}}, "", "0,0");
    map.Segment(0, "SE", "SE", "1", {{"Count"}, {"Control"}});
    test::ValidationRun run(SetOf({"LX*5", "LX*9"}), Serve(map.Json()));
    EXPECT_TRUE(test::InRange(run.Set(), 106, 110).empty());
}
