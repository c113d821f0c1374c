#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/fset.h"
#include "model/map_reader.h"
#include "model/segment_masks.h"
#include "support/parse_harness.h"
#include "support/tree_map.h"
#include "support/validation_harness.h"
#include "validation/x12_validator.h"

namespace x12::test {
namespace {

// ST, AAA (One mandatory, Two once, Many unbounded, Twice up to two), loop LC of CCC (a
// mandatory composite Comp of up to two repetitions with C1 mandatory and C2, then Tail), DDD (a
// composite Pair of P1 mandatory and P2), SE.
std::string DriverMap() {
    TreeMap map;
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
    const ElementCase cases[] = {
        {"all present", {"AAA*x*y*a^b^c*a^b", "CCC*a:b^c*t"}, {}},
        {"mandatory absent", {"AAA"}, {"11@4 e1 c1 r0 tag=AAA etag=One"}},
        {"mandatory written empty", {"AAA**y"}, {"11@4 e1 c1 r0 tag=AAA etag=One"}},
        {"optional empty elements", {"AAA*x****"}, {"13@4 e5 c0 r0 tag=AAA"}},
        {"surplus elements give one finding", {"AAA*x*y*z*w*v*u"}, {"13@4 e5 c0 r0 tag=AAA"}},
        {"repetition over the maximum",
         {"AAA*x***a^b^c"},
         {"21@4 e4 c1 r3 tag=AAA etag=Twice data=a^b^c"}},
        {"a separator in an element that does not repeat is part of its value", {"AAA*x*a^b"}, {}},
        {"empty repetitions are skipped", {"AAA*x***a^^b"}, {}},
        {"empty repetitions are not counted",
         {"AAA*x***^a^^b^c^"},
         {"21@4 e4 c1 r3 tag=AAA etag=Twice data=^a^^b^c^"}},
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
         {"AAA*x***a^b^c**", "CCC*a:b:c*t*u"},
         {"21@4 e4 c1 r3 tag=AAA etag=Twice data=a^b^c", "13@4 e5 c0 r0 tag=AAA",
          "22@5 e1 c3 r1 tag=CCC loop=LC", "13@5 e3 c0 r0 tag=CCC loop=LC"}},
    };
    const auto maps = OneMap(DriverMap());
    for (const ElementCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string text =
            Transaction(c.Body, c.Repetitions ? "00501" : "00401", c.Repetitions ? "^" : "U");
        ValidationRun run(text, maps);
        EXPECT_EQ(run.Findings(), c.Expected);
        // Trailing line breaks leave room for every segment to be read in blocks and its
        // values cut by the reader's masks, the way of all but the last bytes of an input.
        ValidationRun blocks(text + std::string(SegmentScanner::kReach, '\n'), maps);
        EXPECT_EQ(blocks.Findings(), c.Expected);
    }
}

ValidateOptions WithLimits(int32_t snipLevel, int32_t maxErrors) {
    ValidateOptions options;
    options.SnipLevel = snipLevel;
    options.MaxErrors = maxErrors;
    return options;
}

// AAA is mapped once, so its second and third occurrences are over the maximum.
const std::vector<std::string> kThreeAaa = {"AAA", "AAA*x***a^b^c**", "AAA"};

TEST(ValidationDriver, MaxErrorsStopsTheSegmentsAndTheEndChecks) {
    const auto maps = OneMap(DriverMap());
    const std::string text = Transaction(kThreeAaa, "00501", "^");
    ValidationRun full(text, maps);
    EXPECT_EQ(full.Findings(), (std::vector<std::string>{
                                   "11@4 e1 c1 r0 tag=AAA etag=One",
                                   "105@5 e0 c0 r0 tag=AAA",
                                   "21@5 e4 c1 r3 tag=AAA etag=Twice data=a^b^c",
                                   "13@5 e5 c0 r0 tag=AAA",
                                   "11@6 e1 c1 r0 tag=AAA etag=One",
                               }));
    // The second segment crosses the limit of 2 and keeps both its findings; the third is not
    // looked at, nor is the structure of the transaction set, which stays unchecked.
    ValidationRun limited(text, maps, WithLimits(2, 2));
    EXPECT_EQ(limited.Findings(), (std::vector<std::string>{
                                      "11@4 e1 c1 r0 tag=AAA etag=One",
                                      "21@5 e4 c1 r3 tag=AAA etag=Twice data=a^b^c",
                                      "13@5 e5 c0 r0 tag=AAA",
                                  }));
    EXPECT_EQ(limited.Set().DataCount, 9);
    // The envelope bookkeeping goes on past the limit: every trailer is captured where it is.
    const EnvelopeErrorContext& envelope = limited.Set().Envelopes().front();
    const MessageErrorContext& message = envelope.Groups.front().Messages.front();
    ASSERT_TRUE(message.Trailer && envelope.Groups.front().Trailer && envelope.Trailer);
    EXPECT_EQ(message.Trailer->Index, 6);
    EXPECT_EQ(envelope.Trailer->Index, 8);
    EXPECT_FALSE(message.Checked);
    EXPECT_TRUE(full.Set().Envelopes().front().Groups.front().Messages.front().Checked);
}

TEST(ValidationDriver, LevelOneKeepsOnlyParseErrorsAndTheCount) {
    ValidationRun run(Transaction({"AAA", "ZZZ*1"}, "00501", "^"), OneMap(DriverMap()),
                      WithLimits(1, 100));
    EXPECT_EQ(run.Findings(), (std::vector<std::string>{"102@5 e0 c0 r0 tag=ZZZ"}));
    EXPECT_EQ(run.Set().DataCount, 7);
    EXPECT_TRUE(run.Set().Envelopes().empty());
}

TEST(ValidationDriver, ParseErrorInsideATransactionSetSkipsItsChecks) {
    // SE01 is wrong and AAA repeats, but the unrecognised segment keeps both from being judged.
    const std::string text = Interchange({"ST*850*0001", "AAA*x", "AAA*x", "ZZZ*1", "SE*9*0001"});
    ValidationRun run(text, OneMap(DriverMap()));
    EXPECT_EQ(run.Findings(), (std::vector<std::string>{"102@6 e0 c0 r0 tag=ZZZ"}));
    EXPECT_TRUE(run.Set().Envelopes().front().Groups.front().Messages.front().HasParseErrors);
}

TEST(ValidationDriver, CriticalParseErrorsAbortValidation) {
    struct Case {
        const char* Name;
        std::string Text;
        std::string Cause;
    };
    std::string text = Interchange({"ST*850*0001*004010", "AAA*x", "SE*3*0001"});
    const std::string noVersion = text.replace(text.find("*X*004010"), 9, "*X*");
    const Case cases[] = {
        {"group without version", noVersion, "No version found in GS."},
        {"transaction set without control number",
         Interchange({"ST*850**004010", "AAA*x", "SE*3*0001"}), "No control number found in ST."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            ValidationRun run(c.Text, OneMap(DriverMap()));
            FAIL() << "validated";
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            EXPECT_EQ(message.rfind("Validation was aborted due to critical parsing errors.", 0),
                      0u)
                << message;
            EXPECT_NE(message.find("501@"), std::string::npos) << message;
            EXPECT_NE(message.find(c.Cause), std::string::npos) << message;
        }
    }
}

TEST(ValidationDriver, TrailerWithoutOpenTransactionSetKeepsCounting) {
    const std::unique_ptr<FSet> map = MapReader::Read(DriverMap());
    Separators separators;
    separators.DataElement = U'*';
    separators.ComponentDataElement = U':';
    X12Validator validator(separators, std::nullopt);
    const int32_t se = map->GetMessage("850").S->back();
    EXPECT_FALSE(validator.ValidateSegments("\r\nSE*2*0001\n", se, *map, std::nullopt));
    EXPECT_EQ(validator.Position(), 1);
    EXPECT_EQ(Describe(validator.Result().Errors().front()), "206@1 e0 c0 r0");
    EXPECT_FALSE(validator.ValidateSegments("SE*2*0001", se, *map, std::nullopt));
    EXPECT_EQ(Describe(validator.Result().Errors().back()), "206@2 e0 c0 r0");
}

}  // namespace
}  // namespace x12::test
