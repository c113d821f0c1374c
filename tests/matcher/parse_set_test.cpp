#include <gtest/gtest.h>

#include "base/result_code.h"
#include "model/fset.h"
#include "reader/x12_reader.h"
#include "support/parse_harness.h"
#include "support/tree_map.h"

namespace x12::test {
namespace {

// ST, BEG, REF (repeats), loop N1 (repeats; N1 with BY or ST), loop N1X (N1 with VN), SE.
struct OrderMap {
    TreeMap map;
    int32_t st, beg, ref, n1Loop, n1, n3, vnLoop, vn, se;
    explicit OrderMap(int32_t firstOrdinal = 100, int32_t firstId = 1000,
                      std::string model = "Model850")
        : map(firstOrdinal, firstId, model) {
        st = map.Segment(0, "ST", "ST", "1", {{"Id"}, {"Control"}});
        beg = map.Segment(0, "BEG", "BEG", "1", {{"Purpose"}});
        ref = map.Segment(0, "REF", "REF", ">1", {{"Qualifier"}});
        n1Loop = map.Loop(0, "N1", "LoopN1", ">1");
        n1 = map.Segment(n1Loop, "N1", "N1", "1", {{"Code"}}, ",BY,ST,");
        n3 = map.Segment(n1Loop, "N3", "N3", "1", {{"Address"}});
        vnLoop = map.Loop(0, "N1X", "LoopVendor", "1");
        vn = map.Segment(vnLoop, "N1", "N1", "1", {{"Code"}}, ",VN,");
        se = map.Segment(0, "SE", "SE", "1", {{"Count"}, {"Control"}});
    }
};

std::shared_ptr<MemoryMaps> Maps(const std::string& json850, const std::string& json810 = "") {
    auto maps = std::make_shared<MemoryMaps>();
    maps->Add("850", json850);
    if (!json810.empty()) maps->Add("810", json810);
    return maps;
}

std::vector<int32_t> Ordinals(const ParseRun& run) {
    std::vector<int32_t> ordinals;
    for (const auto& [position, ordinal] : run.Data) ordinals.push_back(ordinal);
    return ordinals;
}

// Envelope ordinals of the control map.
constexpr int32_t kIsa = 1, kGs = 26, kGe = 36, kIea = 40;

TEST(MatcherParse, ExpectedListOrderAndRepeats) {
    const OrderMap m;
    struct Case {
        std::vector<std::string> body;
        std::vector<int32_t> ordinals;                            // of the body, envelope excluded
        std::vector<std::pair<int32_t, std::string>> unexpected;  // 102: index and tag
    };
    const Case cases[] = {
        // Repeats of a segment and of a loop; the qualifier tells the two N1 loops apart.
        {{"ST*850*1", "BEG*00", "REF*A", "REF*B", "N1*BY", "N3*X", "N1*ST", "N1*VN", "SE*8*1"},
         {m.st, m.beg, m.ref, m.ref, m.n1, m.n3, m.n1, m.vn, m.se},
         {}},
        // A segment passed over is no longer expected; the ones after it still match.
        {{"ST*850*1", "REF*A", "BEG*00", "SE*4*1"}, {m.st, m.ref, m.se}, {{5, "BEG"}}},
        // No code list fits; a loop that may not repeat is not entered again.
        {{"ST*850*1", "N1*ZZ", "N1*VN", "N1*BY", "SE*5*1"},
         {m.st, m.vn, m.se},
         {{4, "N1"}, {6, "N1"}}},
        // Tags are exact; a one-character tag is padded.
        {{"ST*850*1", "beg*00", "Z*1", "SE*4*1"}, {m.st, m.se}, {{4, "beg"}, {5, "Z "}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body[1]);
        const ParseRun run = ParseX12(Interchange(c.body), Maps(m.map.Json()));
        std::vector<int32_t> expected = {kIsa, kGs};
        expected.insert(expected.end(), c.ordinals.begin(), c.ordinals.end());
        expected.insert(expected.end(), {kGe, kIea});
        EXPECT_EQ(Ordinals(run), expected);
        std::vector<std::pair<int32_t, std::string>> unexpected;
        for (const ErrorSet& error : run.Errors) {
            EXPECT_EQ(error.Code, ResultCode::SegmentNotExpected);
            EXPECT_EQ(error.Message, "Segment not expected at this position");
            unexpected.emplace_back(error.Index, error.Tag.value_or(""));
        }
        EXPECT_EQ(unexpected, c.unexpected);
        EXPECT_TRUE(IsWellFormedJson(run.Json));
    }
}

TEST(MatcherParse, OutsideTransactionSetsOnlyEnvelopeSegmentsMatch) {
    const OrderMap m;
    const std::string text = Interchange({"BEG*00", "ST*850*1", "SE*2*1", "TA1*1"});
    const ParseRun run = ParseX12(text, Maps(m.map.Json()));
    EXPECT_EQ(Ordinals(run), (std::vector<int32_t>{kIsa, kGs, m.st, m.se, 19, kGe, kIea}));
    ASSERT_EQ(run.Errors.size(), 1u);
    EXPECT_EQ(run.Errors[0].Code, ResultCode::SegmentNotExpected);
    EXPECT_EQ(run.Errors[0].Index, 3);
}

TEST(MatcherParse, EnvelopeSegmentInsideTransactionSetIsMissingTrailer) {
    const OrderMap m;
    const std::string text = Interchange({"ST*850*1", "BEG*00"});  // GE comes before any SE
    const ParseRun run = ParseX12(text, Maps(m.map.Json()));
    EXPECT_EQ(Ordinals(run), (std::vector<int32_t>{kIsa, kGs, m.st, m.beg, kGe, kIea}));
    ASSERT_EQ(run.Errors.size(), 1u);
    EXPECT_EQ(run.Errors[0].Code, ResultCode::TransactionSetTrailerMissing);
    EXPECT_EQ(run.Errors[0].Index, 4);  // BEG, the last segment of the open transaction set
    EXPECT_EQ(run.Errors[0].Message, "Transaction set trailer missing");
}

TEST(MatcherParse, LaterMapsAreShiftedPastTheRunningMap) {
    const OrderMap first;
    const OrderMap second(100, 5000, "Model810");
    const int32_t shift = first.map.NextOrdinal();
    auto maps = Maps(first.map.Json(), second.map.Json("810"));
    const std::string text = Interchange(
        {"ST*850*1", "SE*2*1", "ST*810*2", "REF*A", "SE*3*2", "ST*850*3", "N1*VN", "SE*3*3"});
    const ParseRun run = ParseX12(text, maps);
    EXPECT_TRUE(run.Errors.empty());
    EXPECT_EQ(Ordinals(run), (std::vector<int32_t>{kIsa, kGs, first.st, first.se, second.st + shift,
                                                   second.ref + shift, second.se + shift, first.st,
                                                   first.vn, first.se, kGe, kIea}));
    EXPECT_EQ(maps->Fetches(), 2);  // each type once per read
    EXPECT_NE(run.Json.find(R"("SE":{"Count_1":"3","Control_2":"2"},"Model":"Model810"})"),
              std::string::npos);
}

TEST(MatcherParse, MergeShiftsEveryOrdinalOfTheSecondMap) {
    OrderMap first;
    OrderMap second(100, 5000, "Model810");
    second.map.Rule(1, {{second.ref, 1}, {second.n3, 1}});
    const std::string text = Interchange({"ST*850*1", "SE*2*1", "ST*810*2", "SE*2*2"});
    auto maps = Maps(first.map.Json(), second.map.Json("810"));
    X12Reader reader(text.data(), text.size(), maps, OperationMode::Json, std::nullopt);
    while (reader.Read()) {
    }
    const FSet& running = *reader.Payload().Format;
    const int32_t shift = first.map.NextOrdinal();
    EXPECT_EQ(running.OrdinalIndex, shift * 2);
    const Term& n3 = running.GetTerm(second.n3 + shift);
    EXPECT_EQ(n3.O, second.n3 + shift);
    EXPECT_EQ(n3.PId, second.n1Loop + shift);
    EXPECT_EQ(running.GetLoop(running.GetTerm(second.n1Loop + shift).Id).S,
              (std::vector<int32_t>{second.n1 + shift, second.n3 + shift}));
    EXPECT_EQ(running.GetMessage("810_004010ASCX12").S->front(), second.st + shift);
    // The rule names the shifted segments; its element positions stay.
    ASSERT_TRUE(running.Rules && running.Rules->size() == 1);
    const auto& parts = *running.Rules->front().SubRules;
    EXPECT_EQ(*parts[0].Elements, (std::vector<int32_t>{second.ref + shift, 1}));
    EXPECT_EQ(*parts[1].Elements, (std::vector<int32_t>{second.n3 + shift, 1}));
}

// A map that reuses ids and ordinals of the control map does not replace its records, in the
// first map merged or a later one: ISA keeps its own definitions, names and code lists.
TEST(MatcherParse, ControlRecordsWinOverAMapsOwn) {
    // ISA01 and ISA02: their element ids, which are also their code list ids, and segments.
    struct Reuse {
        int32_t Element;
        int32_t Segment;
    };
    const Reuse firstReuses{-1093379074, 1};
    const Reuse secondReuses{-1110156693, 2};
    auto reuse = [](std::string json, Reuse reused, bool term) {
        const std::string id = std::to_string(reused.Element);
        const std::pair<std::string, std::string> records[] = {
            {R"("Elements":{)", "\"" + id + R"(":{"Tag":"ZZZ","Min":5,"Max":6,"T":"X12_N0"},)"},
            {R"("Codes":{)", "\"" + id + R"(":{"C":",99,"},)"},
            {R"("Segments":{)",
             "\"" + std::to_string(reused.Segment) + R"(":{"Tag":"ISX","S":[2]},)"},
            {R"("Terms":{)",
             term ? R"("2":{"Id":)" + id + R"(,"L":1,"T":2,"O":2,"R":">1","D":"Taken_1","PId":1},)"
                  : ""}};
        for (const auto& [table, record] : records) {
            json.insert(json.find(table) + table.size(), record);
        }
        return json;
    };
    const OrderMap first;
    const OrderMap second(100, 5000, "Model810");
    const std::string text = Interchange({"ST*850*1", "SE*2*1", "ST*810*2", "SE*2*2"});
    auto maps = Maps(reuse(first.map.Json(), firstReuses, true),
                     reuse(second.map.Json("810"), secondReuses, false));
    X12Reader reader(text.data(), text.size(), maps, OperationMode::Json, std::nullopt);
    reader.WriteJsonInto(nullptr, 0);
    while (reader.Read()) {
    }
    reader.Flush();
    ASSERT_TRUE(reader.Payload().Errors.empty());
    const FSet& running = *reader.Payload().Format;
    const auto controls = FSet::CreateInstance("X12");
    for (Reuse reused : {firstReuses, secondReuses}) {
        EXPECT_EQ(running.GetElement(reused.Element).Tag, controls->GetElement(reused.Element).Tag);
        EXPECT_EQ(running.GetCodeSet(reused.Element), controls->GetCodeSet(reused.Element));
        EXPECT_EQ(running.GetSegment(reused.Segment).Tag, controls->GetSegment(reused.Segment).Tag);
    }
    EXPECT_EQ(running.GetTerm(2).D, controls->GetTerm(2).D);
    EXPECT_EQ(running.GetTerm(2).R, "1");
    EXPECT_EQ(*running.GetTerm(first.st).D, "ST");
    EXPECT_EQ(running.GetMessage("810_004010ASCX12").S->front(),
              second.st + first.map.NextOrdinal());
}

TEST(MatcherParse, OnlyTheFirstMessageOfAMapIsUsed) {
    const OrderMap m;
    std::string json = m.map.Json("Anything");
    const std::string one = R"("Messages":{"Anything":{)";
    json.replace(json.find(one), one.size(),
                 R"("Messages":{"Other":{"Format":"X12","Model":"Wrong","S":[999]},"Anything":{)");
    // The map's first message is "Other": its tree has nothing but the unknown term 999.
    const ParseRun run = ParseX12(Interchange({"ST*850*1", "SE*2*1"}), Maps(json));
    ASSERT_FALSE(run.Errors.empty());
    EXPECT_EQ(run.Errors.back().Code, ResultCode::UnexpectedError);
    EXPECT_EQ(run.Errors.back().Message, "No term defined for id = 999");
}

TEST(MatcherParse, MissingMapsAreRecordedWithTheirCodes) {
    const std::string notFound =
        "Format not found in Quillmere for format=X12 agency=ASC version=004010 message=850.";
    const OrderMap m;
    std::string withoutMessages = m.map.Json();
    const size_t at = withoutMessages.find(R"(,"Messages":)");
    withoutMessages.erase(at, withoutMessages.find(R"(,"OrdinalIndex")") - at);
    struct Case {
        std::optional<std::string> bytes;
        int32_t code;
        std::string message;
    };
    const Case cases[] = {
        {std::nullopt, 201, notFound},
        {"", 201, notFound},
        {"null", 201, notFound},
        {R"({"Messages":{}})", 201, notFound},
        {withoutMessages, 501, "The map has no Messages."},
        {"{", 501, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.value_or("(none)").substr(0, 20));
        auto maps = std::make_shared<MemoryMaps>();
        maps->Add("850", c.bytes);
        const ParseRun run = ParseX12(Interchange({"ST*850*1", "SE*2*1"}), maps);
        ASSERT_EQ(run.Errors.size(), 1u);
        EXPECT_EQ(run.Errors[0].Code, c.code);
        EXPECT_EQ(run.Errors[0].Index, 3);
        if (!c.message.empty()) {
            EXPECT_EQ(run.Errors[0].Message, c.message);
        }
        EXPECT_EQ(run.Data.size(), 2u);  // reading stopped at the ST
    }
}

TEST(MatcherParse, ErrorsStopAtTheCap) {
    const OrderMap m;
    std::vector<std::string> body = {"ST*850*1"};
    body.insert(body.end(), 10005, "ZZ*1");
    body.push_back("SE*2*1");
    const ParseRun run = ParseX12(Interchange(body), Maps(m.map.Json()));
    EXPECT_EQ(run.Errors.size(), 10001u);
    EXPECT_EQ(run.Errors.back().Index, 10004);
    EXPECT_EQ(Ordinals(run).size(), 6u);
}

}  // namespace
}  // namespace x12::test
