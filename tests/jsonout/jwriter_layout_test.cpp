#include <gtest/gtest.h>

#include "base/result_code.h"
#include "support/map_builder.h"
#include "support/parse_harness.h"
#include "support/tree_map.h"

namespace x12::test {
namespace {

std::shared_ptr<MemoryMaps> Serve(const std::string& json) {
    auto maps = std::make_shared<MemoryMaps>();
    maps->Add("850", json);
    return maps;
}

const std::string kSt = R"("ST":{"Id_1":"850","Control_2":"1"})";
const std::string kSe = R"("SE":{"Count_1":"9","Control_2":"1"})";

// The transaction object of a one-transaction interchange, as the JSON must hold it.
std::string Transaction(const std::string& members, const std::string& model = "Model850") {
    return R"("Transactions":[{)" + kSt + "," + members + "," + kSe + R"(,"Model":")" + model +
           R"("}],"GE")";
}

struct LayoutCase {
    std::vector<std::string> body;  // between ST and SE
    std::string members;            // what the transaction object holds between them
};

void ExpectLayout(const std::string& json, const std::vector<LayoutCase>& cases,
                  const std::string& isaVersion = "00501") {
    for (const LayoutCase& c : cases) {
        std::vector<std::string> body = {"ST*850*1"};
        body.insert(body.end(), c.body.begin(), c.body.end());
        body.push_back("SE*9*1");
        SCOPED_TRACE(c.body.front());
        const ParseRun run = ParseX12(Interchange(body, "004010", isaVersion), Serve(json));
        EXPECT_TRUE(run.Errors.empty()) << run.Errors.front().Index;
        EXPECT_TRUE(IsWellFormedJson(run.Json));
        EXPECT_NE(run.Json.find(Transaction(c.members)), std::string::npos) << run.Json;
    }
}

TreeMap ElementsMap() {
    TreeMap map;
    map.Segment(0, "ST", "ST", "1", {{"Id"}, {"Control"}});
    map.Segment(0, "A", "A", "1", {{"E1"}, {"E2"}, {"E3"}, {"E4"}});
    map.Segment(0, "B", "B", ">1",
                {{"Rep", ">1"}, {"Comp", "1", {{"P1"}, {"P2"}}}, {"Reps", "3", {{"P1"}, {"P2"}}}});
    const int32_t loop = map.Loop(0, "L1", "LoopL1", ">1");
    map.Segment(loop, "C", "C", "1", {{"X"}});
    map.Segment(loop, "D", "D", "1", {{"X"}});
    const int32_t single = map.Loop(0, "L2", "LoopL2", "1");
    map.Segment(single, "G", "G", "1", {{"X"}});
    map.Segment(0, "SE", "SE", "1", {{"Count"}, {"Control"}});
    return map;
}

TEST(JWriterLayout, ElementsRepetitionsAndComposites) {
    ExpectLayout(
        ElementsMap().Json(),
        {
            // Empty elements and elements past the map's list are not written.
            {{"A*1*2**4*5"}, R"("A":{"E1_1":"1","E2_2":"2","E4_4":"4"})"},
            // Text stays as it is, other separators included.
            {{"A* a:b ^c"}, R"("A":{"E1_1":" a:b ^c"})"},
            {{"B*A^^B"}, R"("B":[{"Rep_1":["A","B"]}])"},
            {{"B*^^"}, R"("B":[{"Rep_1":[]}])"},
            {{"B**X:Y"}, R"("B":[{"Comp_2":{"P1_1":"X","P2_2":"Y"}}])"},
            {{"B**X"}, R"("B":[{"Comp_2":{"P1_1":"X"}}])"},
            {{"B**::"}, R"("B":[{"Comp_2":{}}])"},
            {{"B**:Y:Z"}, R"("B":[{"Comp_2":{"P2_2":"Y"}}])"},
            // A composite ends at the element separator, components past the map's list too.
            {{"B*R*X:Y:Z*Q"},
             R"("B":[{"Rep_1":["R"],"Comp_2":{"P1_1":"X","P2_2":"Y"},"Reps_3":[{"P1_1":"Q"}]}])"},
            {{"B***X:Y^^:Z"}, R"("B":[{"Reps_3":[{"P1_1":"X","P2_2":"Y"},{"P2_2":"Z"}]}])"},
        });
}

TEST(JWriterLayout, RepeatingSegmentsAndLoops) {
    ExpectLayout(
        ElementsMap().Json(),
        {
            {{"B*1", "B*2"}, R"("B":[{"Rep_1":["1"]},{"Rep_1":["2"]}])"},
            // A term that may not repeat but comes again holds its instances in an
            // array, so that none is lost.
            {{"A*1", "A*2", "A*3"}, R"("A":[{"E1_1":"1"},{"E1_1":"2"},{"E1_1":"3"}])"},
            {{"A*1", "A*2", "G*1"},
             R"("A":[{"E1_1":"1"},{"E1_1":"2"}],"LoopL2":{"G":{"X_1":"1"}})"},
            {{"G*1", "G*2", "G*3"},
             R"("LoopL2":[{"G":{"X_1":"1"}},{"G":{"X_1":"2"}},{"G":{"X_1":"3"}}])"},
            // The first instance's strings hold brackets and quotes.
            {{"G*{\"]", "G*2"}, R"("LoopL2":[{"G":{"X_1":"{\u0022]"}},{"G":{"X_1":"2"}}])"},
            {{"C*1", "D*1", "C*2", "C*3"},
             R"("LoopL1":[{"C":{"X_1":"1"},"D":{"X_1":"1"}},{"C":{"X_1":"2"}},)"
             R"({"C":{"X_1":"3"}}])"},
            {{"G*1"}, R"("LoopL2":{"G":{"X_1":"1"}})"},
            {{"C*1", "G*1"}, R"("LoopL1":[{"C":{"X_1":"1"}}],"LoopL2":{"G":{"X_1":"1"}})"},
        });
}

TEST(JWriterLayout, RepeatingTermsWithoutRepetitionSeparatorHoldOneValue) {
    for (const char* isaVersion : {"00401", "00501"}) {
        SCOPED_TRACE(isaVersion);
        const std::string text =
            Interchange({"ST*850*1", "B*A^B*X:Y*Q^R:S", "SE*3*1"}, "004010", isaVersion,
                        isaVersion == std::string("00401") ? "^" : "U");
        const ParseRun run = ParseX12(text, Serve(ElementsMap().Json()));
        EXPECT_TRUE(run.Errors.empty());
        EXPECT_NE(run.Json.find(R"("B":[{"Rep_1":["A^B"],"Comp_2":{"P1_1":"X","P2_2":"Y"},)"
                                R"("Reps_3":[{"P1_1":"Q^R","P2_2":"S"}]}])"),
                  std::string::npos)
            << run.Json;
    }
}

TreeMap AllMap(const std::string& groupRepeats) {
    TreeMap map;
    map.Segment(0, "ST", "ST", "1", {{"Id"}, {"Control"}});
    const int32_t all = map.All(0, "ALL", "AllInfo", groupRepeats);
    map.Segment(all, "A", "A", "1", {{"X"}});
    map.Segment(all, "B", "B", ">1", {{"X"}});
    const int32_t loop = map.Loop(all, "L", "LoopL", "1");
    map.Segment(loop, "C", "C", "1", {{"X"}});
    map.Segment(loop, "D", "D", "1", {{"X"}});
    map.Segment(0, "SE", "SE", "1", {{"Count"}, {"Control"}});
    return map;
}

TEST(JWriterLayout, AllGroupInstances) {
    ExpectLayout(AllMap(">1").Json(),
                 {
                     // Members come in any order; one seen before starts a new instance.
                     {{"B*1", "A*1", "B*2"},
                      R"("AllInfo":[{"B":[{"X_1":"1"}],"A":{"X_1":"1"}},{"B":[{"X_1":"2"}]}])"},
                     // The latest member again stays in the same instance.
                     {{"A*1", "B*1", "B*2"},
                      R"("AllInfo":[{"A":{"X_1":"1"},"B":[{"X_1":"1"},{"X_1":"2"}]}])"},
                     {{"C*1", "D*1", "A*1", "C*2"},
                      R"("AllInfo":[{"LoopL":{"C":{"X_1":"1"},"D":{"X_1":"1"}},"A":{"X_1":"1"}},)"
                      R"({"LoopL":{"C":{"X_1":"2"}}}])"},
                 });
    // A group that may not repeat holds a second instance in an array all the same.
    ExpectLayout(AllMap("1").Json(),
                 {{{"A*1", "C*1", "D*1", "A*2", "C*2"},
                   R"("AllInfo":[{"A":{"X_1":"1"},"LoopL":{"C":{"X_1":"1"},"D":{"X_1":"1"}}},)"
                   R"({"A":{"X_1":"2"},"LoopL":{"C":{"X_1":"2"}}}])"},
                  {{"C*1", "D*1", "C*2", "A*1"},
                   R"("AllInfo":{"LoopL":[{"C":{"X_1":"1"},"D":{"X_1":"1"}},{"C":{"X_1":"2"}}],)"
                   R"("A":{"X_1":"1"}})"}});
}

TEST(JWriterLayout, UnterminatedTransactionSetsAreClosedWithTheirOwnModel) {
    TreeMap first;
    first.Segment(0, "ST", "ST", "1", {{"Id"}, {"Control"}});
    first.Segment(0, "A", "A", "1", {{"X"}});
    first.Segment(0, "SE", "SE", "1", {{"Count"}, {"Control"}});
    TreeMap second(100, 5000, std::nullopt);
    second.Segment(0, "ST", "ST", "1", {{"Id"}, {"Control"}});
    second.Segment(0, "SE", "SE", "1", {{"Count"}, {"Control"}});
    auto maps = std::make_shared<MemoryMaps>();
    maps->Add("850", first.Json());
    maps->Add("810", second.Json("810"));

    const ParseRun run = ParseX12(Interchange({"ST*850*1", "A*1", "ST*810*2", "SE*2*2"}), maps);
    ASSERT_EQ(run.Errors.size(), 1u);
    EXPECT_EQ(run.Errors[0].Code, ResultCode::StSegmentMisplaced);
    EXPECT_NE(run.Json.find(R"("Transactions":[{"ST":{"Id_1":"850","Control_2":"1"},)"
                            R"("A":{"X_1":"1"},"Model":"Model850"},)"
                            R"({"ST":{"Id_1":"810","Control_2":"2"},)"
                            R"("SE":{"Count_1":"2","Control_2":"2"},"Model":null}],"GE")"),
              std::string::npos)
        << run.Json;
}

TEST(JWriterLayout, EnvelopeEdgesStayWellFormed) {
    TreeMap map;
    map.Segment(0, "ST", "ST", "1", {{"Id"}, {"Control"}});
    const int32_t loop = map.Loop(0, "L", "LoopL", ">1");
    map.Segment(loop, "A", "A", "1", {{"X"}});
    map.Segment(0, "SE", "SE", "1", {{"Count"}, {"Control"}});
    const std::string isa =
        "ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       *261221*1200*^*"
        "00501*000000001*0*P*:~";
    const std::string gs = "GS*PO*S*R*20261221*1200*1*X*004010~";
    struct Case {
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        // No SE, GE or IEA: everything is closed at the end of the input.
        {isa + gs + "ST*850*1~A*1~",
         R"("Transactions":[{"ST":{"Id_1":"850","Control_2":"1"},"LoopL":[{"A":{"X_1":"1"}}],)"
         R"("Model":"Model850"}]}]}])"},
        {isa + gs, R"("Transactions":[]}]}])"},
        // A TA1 before the groups is the interchange's "TA1"; after them it stands in the array.
        {isa + "TA1*000000050*200229*1200*A*000~TA1*000000051*200229*1200*R*001~IEA*1*1~",
         R"("TA1":[{"InterchangeControlNumber_1":"000000050",)"},
        {isa + "TA1*1~IEA*1*1~", R"("TA1":[{"InterchangeControlNumber_1":"1"}],"Groups":[],"IEA")"},
        {isa + gs + "GE*0*1~TA1*2~IEA*1*1~",
         R"("GE":{"NumberOfIncludedSets_1":"0","GroupControlNumber_2":"1"}},)"
         R"({"TA1":{"InterchangeControlNumber_1":"2"}}],"IEA")"},
        // Trailers and headers without their container open it without a header segment.
        {isa + "IEA*1*1~GE*1*1~IEA*1*1~",
         R"(,{"Groups":[{"Transactions":[],"GE":{"NumberOfIncludedSets_1":"1",)"},
        {isa + gs + "GE*1*1~IEA*1*1~ST*850*1~SE*2*1~",
         R"(,{"Groups":[{"Transactions":[{"ST":{"Id_1":"850","Control_2":"1"},)"},
        {isa + "IEA*1*1~GS*PO*S*R*20261221*1200*2*X*004010~",
         R"(,{"Groups":[{"GS":{"CodeIdentifyingInformationType_1":"PO")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(isa.size()));
        const ParseRun run = ParseX12(c.text, Serve(map.Json()));
        EXPECT_TRUE(IsWellFormedJson(run.Json)) << run.Json;
        EXPECT_NE(run.Json.find(c.expected), std::string::npos) << run.Json;
    }
}

TEST(JWriterLayout, InterchangeHead) {
    const std::string text =
        "ISA|00|          |00|          |ZZ|SENDER         |ZZ|RECEIVER       |261221|1200|^|"
        "00501|000000001|0|P|>\r\nIEA|0|000000001\r\n";
    const ParseRun run = ParseX12(text, Serve(ElementsMap().Json()));
    EXPECT_EQ(run.Json.rfind(R"([{"SegmentDelimiter":"\r","DataElementDelimiter":"|","ISA":{)", 0),
              0u);
    EXPECT_NE(run.Json.find(R"("ComponentElementSeparator_16":"\u003E"},"Groups":[],"IEA":)"),
              std::string::npos);
}

// Levels that do not follow the tree (a loop deeper than its members, members at odd depths)
// still give balanced brackets.
TEST(JWriterLayout, LevelsOutOfStepWithTheTreeStayWellFormed) {
    MapBuilder map;
    map.Element(1, "E", 0, 9)
        .Segment({.Id = 10, .Tag = "ST", .S = {101}})
        .Segment({.Id = 11, .Tag = "A", .S = {103}})
        .Segment({.Id = 12, .Tag = "B", .S = {105}})
        .Segment({.Id = 13, .Tag = "SE", .S = {107}})
        .Group({.Id = 20, .Tag = "L", .S = {102, 104}})
        .Term({.O = 100, .Id = 10, .L = 0, .D = "ST"})
        .Term({.O = 101, .T = 2, .Id = 1, .PId = 100, .L = 1, .D = "E_1"})
        .Term({.O = 106, .T = 6, .Id = 20, .L = 5, .R = ">1", .D = "LoopL"})
        .Term({.O = 102, .Id = 11, .PId = 106, .L = 1, .D = "A"})
        .Term({.O = 103, .T = 2, .Id = 1, .PId = 102, .L = -3, .D = "E_1"})
        .Term({.O = 104, .Id = 12, .PId = 106, .L = 7, .R = ">1", .D = "B"})
        .Term({.O = 105, .T = 2, .Id = 1, .PId = 104, .L = 2, .D = "E_1"})
        .Term({.O = 107, .T = 2, .Id = 1, .PId = 108, .L = 1, .D = "E_1"})
        .Term({.O = 108, .Id = 13, .L = 0, .D = "SE"})
        .Message("850", {100, 106, 108});
    const std::string text =
        Interchange({"ST*850*1", "A*1", "B*1", "B*2", "A*2", "B*3", "A*3", "SE*8*1"});
    const ParseRun run = ParseX12(text, Serve(map.Json()));
    EXPECT_TRUE(run.Errors.empty());
    EXPECT_TRUE(IsWellFormedJson(run.Json)) << run.Json;
}

}  // namespace
}  // namespace x12::test
