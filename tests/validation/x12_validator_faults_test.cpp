#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ack_support.h"
#include "support/export_calls.h"
#include "support/parse_harness.h"
#include "support/split_support.h"
#include "support/tree_map.h"
#include "x12bridge.h"

namespace x12::test {
namespace {

// Decimal amounts that repeat or not, a composite, a date period after its format qualifier, and
// a balancing rule: TOT01 is the total of the ITM01 that follow it.
std::string FaultsMap() {
    TreeMap map;
    map.Segment(0, "ST", "ST", "1", {{"Id"}, {"Control"}});
    map.Segment(0, "BEG", "BEG", "1", {{"Purpose"}, {.Name = "Amounts", .R = ">1", .T = "X12_R"}});
    map.Segment(0, "AMT", "AMT", "1", {{"Qualifier"}, {.Name = "Amount", .R = "3", .T = "X12_R"}});
    map.Segment(0, "SV1", "SV1", "1",
                {{.Name = "Procedure", .Components = {{"Qualifier"}, {"Code"}}},
                 {.Name = "Charge", .T = "X12_R"},
                 {"Unit"}});
    map.Segment(0, "DTP", "DTP", "1", {{"374"}, {"1250"}, {"1251"}});
    const int32_t total = map.Segment(0, "TOT", "TOT", "1", {{.Name = "Total", .T = "X12_R"}});
    const int32_t item = map.Segment(0, "ITM", "ITM", ">1", {{.Name = "Amount", .T = "X12_R"}});
    const int32_t loop = map.Loop(0, "LN", "LoopLN", "1");
    map.Segment(loop, "LIN", "LIN", "1", {{"Line"}});
    map.Segment(loop, "QTY", "QTY", "1", {{"Quantity"}});
    map.Segment(0, "SE", "SE", "1", {{"Count"}, {"Control"}});
    map.Rule(1, {{total, 1}, {item, 1}});
    return map.Json();
}

std::shared_ptr<MemoryMaps> Serve850(const std::string& json) {
    auto maps = std::make_shared<MemoryMaps>();
    maps->Add("850", json);
    return maps;
}

// ISA, GS and ST come first, so the first segment of the body is at index 4.
std::string SetOf(const std::vector<std::string>& body, bool repetitions = true,
                  const std::string& type = "850") {
    std::vector<std::string> segments{"ST*" + type + "*0001"};
    segments.insert(segments.end(), body.begin(), body.end());
    segments.push_back("SE*" + std::to_string(body.size() + 2) + "*0001");
    return repetitions ? Interchange(segments) : Interchange(segments, "004010", "00401", "U");
}

ValidateOptions Level(int32_t snipLevel, int32_t maxErrors = 100) {
    ValidateOptions options;
    options.SnipLevel = snipLevel;
    options.MaxErrors = maxErrors;
    return options;
}

// The answer of the parse export, and its output.
int32_t ParseExport(const std::string& x12, int32_t mode, std::string& output) {
    const std::string config = R"({"validate":{"snip_level":3}})";
    std::vector<uint8_t> buffer(1 << 20);
    int32_t total = 0;
    int32_t json = 0;
    const int32_t code =
        parse(reinterpret_cast<const uint8_t*>(x12.data()), static_cast<int32_t>(x12.size()), mode,
              reinterpret_cast<const uint8_t*>(config.data()), static_cast<int32_t>(config.size()),
              buffer.data(), static_cast<int32_t>(buffer.size()), &total, &json);
    output.assign(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(total));
    return code;
}

struct FaultCase {
    const char* Name;
    std::vector<std::string> Body;
    std::vector<std::string> Findings;  // at validation level 3
    std::string Json;                   // a piece of the transaction set's parsed-data JSON
    bool Repetitions = true;
};

// Every input is judged in every mode: the findings come in the validation result, the JSON is
// written in full, and build gives back every segment of the input.
TEST(ValidationFaults, StraySeparatorsAndRepeatsInEveryMode) {
    const FaultCase cases[] = {
        {"empty repetition in a repeating decimal",
         {"BEG*AB*1.5^^2"},
         {},
         R"("BEG":{"Purpose_1":"AB","Amounts_2":["1.5","2"]})"},
        {"repetition separator in a decimal that does not repeat",
         {"TOT*5.00^"},
         {"30@4 e1 c1 r1 tag=TOT etag=Total data=5.00^"},
         R"("TOT":{"Total_1":"5.00^"})"},
        {"leading empty repetition",
         {"AMT*X*^2.5"},
         {},
         R"("AMT":{"Qualifier_1":"X","Amount_2":["2.5"]})"},
        {"empty repetitions are not counted against the maximum use",
         {"AMT*X*1^^2^^3"},
         {},
         R"("Amount_2":["1","2","3"])"},
        {"repetitions over the maximum use",
         {"AMT*X*1^2^3^4"},
         {"21@4 e2 c1 r4 tag=AMT etag=Amount data=1^2^3^4"},
         R"("Amount_2":["1","2","3","4"])"},
        {"only repetition separators",
         {"AMT*X*^^"},
         {},
         R"("AMT":{"Qualifier_1":"X","Amount_2":[]})"},
        {"repetition separator after a composite's decimal",
         {"SV1*HC:99213*40^*UN"},
         {"30@4 e2 c1 r1 tag=SV1 etag=Charge data=40^"},
         R"("Charge_2":"40^","Unit_3":"UN")"},
        {"no repetition separator: one repetition",
         {"BEG*AB*7", "AMT*X*1^2"},
         {"30@5 e2 c1 r0 tag=AMT etag=Amount data=1^2"},
         R"("BEG":{"Purpose_1":"AB","Amounts_2":["7"]},"AMT":{"Qualifier_1":"X","Amount_2":["1^2"]})",
         false},
        // The qualifier of a date period is the element just before it.
        {"date range with its qualifier", {"DTP*472*RD8*20260101-20260131"}, {}, "DTP"},
        {"range where one date is asked",
         {"DTP*472*D8*20260101-20260131"},
         {"32@4 e3 c1 r1 tag=DTP etag=1251 data=20260101-20260131"},
         "DTP"},
        {"the first element is not the qualifier", {"DTP*RD8*D8*20260101"}, {}, "DTP"},
        {"one date where a range is asked",
         {"DTP*D8*RD8*20260101"},
         {"31@4 e3 c1 r1 tag=DTP etag=1251 data=20260101"},
         "DTP"},
        {"balanced total",
         {"TOT*5.00", "ITM*2.50", "ITM*2.5"},
         {},
         R"("ITM":[{"Amount_1":"2.50"})"},
        {"total that does not balance",
         {"TOT*5.00", "ITM*2.4"},
         {"51@4 e1 c1 r0 tag=TOT etag=Total data=5.00"},
         "ITM"},
        // The finding lies in its transaction set: at its SE, since the anchor never came.
        {"items without their total", {"ITM*5"}, {"51@5 e1 c1 r0 tag=TOT data=0"}, "ITM"},
        {"segment over its maximum use",
         {"TOT*0", "TOT*0.0", "TOT*0.00"},
         {"105@5 e0 c0 r0 tag=TOT"},
         R"("TOT":[{"Total_1":"0"},{"Total_1":"0.0"},{"Total_1":"0.00"}],"SE")"},
        {"loop over its maximum use",
         {"LIN*1", "QTY*1", "LIN*2", "QTY*2"},
         {"104@6 e0 c0 r0 tag=LN loop=LN"},
         R"("LoopLN":[{"LIN":{"Line_1":"1"},"QTY":{"Quantity_1":"1"}},)"
         R"({"LIN":{"Line_1":"2"},"QTY":{"Quantity_1":"2"}}])"},
    };
    const auto maps = Serve850(FaultsMap());
    const x12::testing::SplitState state(maps);
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string x12 = SetOf(c.Body, c.Repetitions);
        ValidationRun run(x12, maps, Level(3));
        EXPECT_EQ(run.Findings(), c.Findings);

        std::string json;
        ASSERT_EQ(ParseExport(x12, 1, json), X12B_OK);
        EXPECT_NE(json.find(c.Json), std::string::npos) << json;
        // Empty repetitions carry nothing and are not written, but no segment is lost.
        int32_t code = -1;
        const std::string rebuilt = Build(json, "", code);
        EXPECT_EQ(SegmentTags(rebuilt), SegmentTags(x12))
            << "build answered " << code << ": " << rebuilt;
        if (x12.find("^^") == std::string::npos && x12.find("*^") == std::string::npos) {
            EXPECT_EQ(rebuilt, x12);
        }
        for (int32_t mode : {2, 3}) {
            std::string output;
            EXPECT_EQ(ParseExport(x12, mode, output), X12B_OK) << "mode " << mode;
            EXPECT_EQ(output.substr(0, json.size()), json) << "mode " << mode;
        }
    }
}

TEST(ValidationFaults, BalancingFailureWithoutAnchorRejectsItsSetInTheAcknowledgment) {
    const std::string x12 = SetOf({"ITM*5"});
    ValidationRun run(x12, Serve850(FaultsMap()), Level(3));
    const std::string ack = FixedAck(run);
    // At the SE, the third segment of the set, which is rejected.
    EXPECT_NE(ack.find("AK2*850*0001~IK3*TOT*3**8~IK4*1:1**7*0~IK5*R*5~AK9*R*1*1*0~"),
              std::string::npos)
        << ack;
}

TEST(ValidationFaults, MaxErrorsCountsParseErrorsBeforeEachTransactionSet) {
    // The first set has an unknown segment and is not walked; the second repeats TOT.
    std::string x12 = Interchange(
        {"ST*850*0001", "ZZZ*1", "SE*3*0001", "ST*850*0002", "TOT*1", "TOT*1", "SE*4*0002"});
    x12.replace(x12.find("GE*1*"), 5, "GE*2*");
    const auto maps = Serve850(FaultsMap());
    ValidationRun all(x12, maps, Level(2));
    EXPECT_EQ(all.Findings(),
              (std::vector<std::string>{"102@4 e0 c0 r0 tag=ZZZ", "105@8 e0 c0 r0 tag=TOT"}));
    ValidationRun limited(x12, maps, Level(2, 1));
    EXPECT_EQ(limited.Findings(), (std::vector<std::string>{"102@4 e0 c0 r0 tag=ZZZ"}));
}

TEST(ValidationFaults, NoMapForATransactionSetIsAnsweredInEveryMode) {
    const x12::testing::SplitState state(Serve850(FaultsMap()));
    const std::string x12 = SetOf({"BEG*AB"}, true, "810");
    for (int32_t mode : {1, 2, 3}) {
        std::string output;
        EXPECT_EQ(ParseExport(x12, mode, output), 201) << "mode " << mode;
    }
}

}  // namespace
}  // namespace x12::test
