#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/records.h"
#include "support/parse_harness.h"
#include "support/tree_map.h"
#include "support/validation_harness.h"
#include "validation/envelope_error_context.h"
#include "validation/validation_set.h"

namespace x12::test {
namespace {

std::string SmallMap() {
    TreeMap map;
    map.Segment(0, "ST", "ST", "1", {{"Id"}, {"Control"}, {"Version"}});
    map.Segment(0, "AAA", "AAA", "1", {{"One"}});
    map.Segment(0, "SE", "SE", "1", {{"Count"}, {"Control"}});
    return map.Json();
}

const std::vector<std::string> kIsa = {"00",        "          ",
                                       "00",        "          ",
                                       "ZZ",        "SENDER         ",
                                       "ZZ",        "RECEIVER       ",
                                       "261221",    "1200",
                                       "^",         "00501",
                                       "000000001", "0",
                                       "P",         ":"};

std::string Isa(std::vector<std::string> elements) {
    std::string text = "ISA";
    for (const std::string& element : elements) text += "*" + element;
    return text + "~";
}

const std::string kGroup = "GS*PO*S*R*20261221*1200*1*X*004010~ST*850*0001~AAA*x~SE*3*0001~GE*1*1~";

struct HeaderCase {
    int Position;
    std::string Value;
    std::vector<int32_t> Codes;
};

// Every interchange finding of the header is reported at the ISA, in position order.
TEST(EnvelopeHeader, ElementChecks) {
    const HeaderCase cases[] = {
        {1, "99", {410}},
        {1, "00,01", {}},  // its comma-wrapped text is in the list
        {2, "         ", {411}},
        {3, "02", {412}},
        {4, "", {413}},
        {5, "zz", {}},
        {5, "05", {405}},
        {6, "SENDER", {406}},
        {7, "06", {407}},
        {8, "RECEIVER        ", {408}},
        {9, " 12345", {}},
        {9, "-12345", {}},
        {9, "12-345", {414}},
        {9, "12345", {414}},
        {10, "12a4", {415}},
        {11, "U", {416}},           // a version of 00402 or later needs a repetition separator
        {12, "00399", {403, 416}},  // known to be 00401 or earlier, so no repetition separator
        {12, "ABCDE", {403, 417}},
        {13, "00000001A", {}},
        {13, "-00000001", {418}},
        {14, "2", {}},
        {14, "A", {419}},
        {15, "t", {}},
        {15, "X", {420}},
    };
    const auto maps = OneMap(SmallMap());
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Position) + " '" + c.Value + "'");
        std::vector<std::string> isa = kIsa;
        isa[static_cast<size_t>(c.Position - 1)] = c.Value;
        // The trailer repeats ISA13 so that only the header is judged.
        ValidationRun run(Isa(isa) + kGroup + "IEA*1*" + isa[12] + "~", maps);
        std::vector<std::string> expected;
        for (int32_t code : c.Codes) expected.push_back(std::to_string(code) + "@1 e0 c0 r0");
        std::vector<int32_t> headerCodes;
        for (int32_t code = 400; code < 500; ++code) headerCodes.push_back(code);
        EXPECT_EQ(run.Findings(headerCodes), expected);
    }
}

TEST(EnvelopeHeader, StandardsIdentifierFollowsTheVersion) {
    struct Case {
        std::string Standards;
        std::string Version;
        bool Passes;
    };
    const Case cases[] = {
        {"U", "00401", true}, {"^", "00401", false}, {"U", "00501", false}, {"^", "00501", true}};
    const auto maps = OneMap(SmallMap());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Standards + c.Version);
        std::vector<std::string> isa = kIsa;
        isa[10] = c.Standards;
        isa[11] = c.Version;
        ValidationRun run(Isa(isa) + kGroup + "IEA*1*000000001~", maps);
        EXPECT_EQ(run.Findings({416}).empty(), c.Passes);
    }
}

// An ISA cut short is judged as if its missing elements were empty.
TEST(EnvelopeHeader, MissingElementsAreEmpty) {
    Segment definition;
    definition.S = Ordinals(16, 0);
    const std::string text =
        "ISA*00*          *00*          *ZZ*SENDER         *ZZ*"
        "RECEIVER       *261221*1200*^";
    Separators separators;
    separators.DataElement = U'*';
    EnvelopeErrorContext envelope(0, text, definition, separators);
    ValidationSet result;
    envelope.ValidateHeader(result);
    std::vector<int32_t> codes;
    for (const ErrorSet& error : result.Errors()) codes.push_back(error.Code);
    EXPECT_EQ(codes, (std::vector<int32_t>{403, 417, 418, 419, 420, 427}));
    EXPECT_EQ(envelope.AckRequested, "");
}

struct TrailerCase {
    const char* Name;
    std::string Text;
    std::vector<std::string> Expected;
};

// Positions: ISA 1, GS 2, ST 3, AAA 4, SE 5, GE 6, IEA 7.
TEST(EnvelopeTrailers, ControlNumbersAndCounts) {
    const std::string isa = Isa(kIsa);
    const std::string gs = "GS*PO*S*R*20261221*1200*1*X*004010~";
    const std::string st = "ST*850*0001~AAA*x~";
    auto text = [&](const std::string& se, const std::string& ge, const std::string& iea) {
        return isa + gs + st + se + ge + iea;
    };
    const std::string se = "SE*3*0001~";
    const std::string ge = "GE*1*1~";
    const std::string iea = "IEA*1*000000001~";
    const TrailerCase cases[] = {
        {"all agree", text(se, ge, iea), {}},
        {"segment count", text("SE*4*0001~", ge, iea), {"204@5 e0 c0 r0"}},
        {"segment count with white space", text("SE* 3 *0001~", ge, iea), {}},
        // The control numbers are compared first; the count is then not looked at.
        {"transaction set control number", text("SE*9*0002~", ge, iea), {"203@5 e0 c0 r0"}},
        {"transaction set control number empty", text("SE*3~", ge, iea), {"202@3 e0 c0 r0"}},
        {"group control number", text(se, "GE*1*2~", iea), {"304@6 e0 c0 r0"}},
        {"group count", text(se, "GE*2*1~", iea), {"305@6 e0 c0 r0"}},
        {"group count not a number", text(se, "GE*X*1~", iea), {"305@6 e0 c0 r0"}},
        {"group control number and count",
         text(se, "GE*2*2~", iea),
         {"304@6 e0 c0 r0", "305@6 e0 c0 r0"}},
        {"group trailer control number empty", text(se, "GE*1~", iea), {"303@2 e0 c0 r0"}},
        {"interchange control number differs in case",
         text(se, ge, "IEA*1*00000000a~"),
         {"401@7 e0 c0 r0"}},
        {"interchange count", text(se, ge, "IEA*2*000000001~"), {"421@7 e0 c0 r0"}},
        {"interchange count with white space", text(se, ge, "IEA* 1*000000001~"), {}},
        {"interchange without group", isa + "IEA*1*000000001~", {"421@2 e0 c0 r0"}},
        {"interchange trailer missing", text(se, ge, ""), {"423@1 e0 c0 r0"}},
        {"group trailer missing", text(se, "", iea), {"303@2 e0 c0 r0"}},
    };
    const auto maps = OneMap(SmallMap());
    for (const TrailerCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ValidationRun run(c.Text, maps);
        EXPECT_EQ(run.Findings({202, 203, 204, 301, 303, 304, 305, 401, 421, 422, 423}),
                  c.Expected);
    }
}

// Envelope segments out of their place, and control numbers used twice.
TEST(EnvelopeStructure, RefusedSegmentsAndDuplicates) {
    const std::string isa = Isa(kIsa);
    const std::string iea = "IEA*1*000000001~";
    std::vector<std::string> noControl = kIsa;
    noControl[12] = "";
    const TrailerCase cases[] = {
        {"interchange control number empty",
         Isa(noControl) + kGroup + "IEA*1*~",
         {"422@1 e0 c0 r0"}},
        // The second interchange's group belongs to the first, which is still open.
        {"interchange inside an interchange", isa + isa + kGroup + iea, {"422@2 e0 c0 r0"}},
        {"group outside an interchange",
         isa + iea + kGroup,
         {"421@2 e0 c0 r0", "424@3 e0 c0 r0", "213@4 e0 c0 r0", "206@6 e0 c0 r0",
          "424@7 e0 c0 r0"}},
        {"group inside a group",
         isa + "GS*PO*S*R*20261221*1200*1*X*004010~" + kGroup + iea,
         {"424@3 e0 c0 r0"}},
        {"same interchange control number",
         isa + kGroup + iea + isa + kGroup + iea,
         {"425@8 e0 c0 r0"}},
        {"same group control number in an interchange",
         isa + kGroup + kGroup + "IEA*2*000000001~",
         {"306@7 e0 c0 r0"}},
        {"same group control number in two interchanges",
         isa + kGroup + iea + Isa([] {
             std::vector<std::string> other = kIsa;
             other[12] = "000000002";
             return other;
         }()) +
             kGroup + "IEA*1*000000002~",
         {}},
        {"same transaction set control number",
         isa +
             "GS*PO*S*R*20261221*1200*1*X*004010~ST*850*0001~AAA*x~SE*3*0001~ST*850*0001~"
             "AAA*x~SE*3*0001~GE*2*1~" +
             iea,
         {"208@6 e0 c0 r0"}},
    };
    const auto maps = OneMap(SmallMap());
    for (const TrailerCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ValidationRun run(c.Text, maps);
        EXPECT_EQ(run.Findings({206, 208, 213, 303, 306, 421, 422, 423, 424, 425}), c.Expected);
    }
}

}  // namespace
}  // namespace x12::test
