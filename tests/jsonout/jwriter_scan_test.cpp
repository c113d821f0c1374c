#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/json_bytes.h"
#include "model/segment_masks.h"
#include "support/parse_harness.h"

namespace x12 {
namespace {

// Whether the JSON writer writes the byte as something else when it stands alone.
bool NeedsEscape(char c) {
    ByteBuffer out;
    JsonWriter::WriteEscaped(out, std::string(1, c));
    return out.View() != std::string(1, c);
}

// Every byte value at every position, against a reading byte by byte; both block widths.
TEST(SegmentScanner, MasksMatchAByteByByteReading) {
    const SegmentScanner scanner('*', ':', '~');
    for (int value = 0; value < 256; ++value) {
        const char c = static_cast<char>(value);
        for (size_t at = 0; at < SegmentScanner::kWidth; ++at) {
            std::string block(SegmentScanner::kWidth, 'A');
            block[at] = c;
            SegmentMasks expected;
            const uint64_t bit = uint64_t{1} << at;
            if (c == '*') expected.Elements = bit;
            if (c == ':') expected.Components = bit;
            if (c == '~') expected.Terminators = bit;
            if (NeedsEscape(c)) expected.Escapes = bit;
            std::vector<SegmentMasks> found = {scanner.ScanNarrow(block.data())};
            if (scanner.Wide()) found.push_back(scanner.ScanWide(block.data()));
            for (const SegmentMasks& masks : found) {
                ASSERT_EQ(masks.Elements, expected.Elements) << value << " at " << at;
                ASSERT_EQ(masks.Components, expected.Components) << value << " at " << at;
                ASSERT_EQ(masks.Escapes, expected.Escapes) << value << " at " << at;
                ASSERT_EQ(masks.Terminators, expected.Terminators) << value << " at " << at;
            }
        }
    }
}

// Only the first n bytes count; the end stands as a cut, and an element separator is never
// a byte to escape, even where it is one.
TEST(SegmentScanner, KeepsTheSegmentAndMarksItsEnd) {
    const SegmentScanner scanner('+', ':', '~');
    std::string block = "AB+C:D+<";
    block.resize(SegmentScanner::kWidth, '*');
    const SegmentMasks masks = SegmentScanner::Keep(scanner.ScanBlock(block.data()), 8);
    EXPECT_EQ(masks.Elements, 0b1'0100'0100u);
    EXPECT_EQ(masks.Components, 0b1'0001'0000u);
    EXPECT_EQ(masks.Escapes, 0b1000'0000u);
}

// Lent memory smaller than a run's room stages the run apart. An exception that leaves the run
// drops what it wrote; once the reader abandons the room, what is written next is not taken
// from the stage.
TEST(MemberRun, AnAbandonedRunLeavesNothingStaged) {
    char lent[64];
    ByteBuffer out;
    out.Borrow(lent, sizeof lent);
    JsonWriter writer(&out);
    const NameBlock name("\"N\":");
    const std::string value = "AB" + std::string(14, '#');
    try {
        MemberRun run(writer, 256);
        run.Plain(name, value.data(), 2);
        throw std::runtime_error("fails inside the run");
    } catch (const std::runtime_error&) {
        out.Abandon();
    }
    writer.StartArray();
    writer.WriteString("C");
    writer.EndArray();
    EXPECT_EQ(out.View(), "[\"C\"]");
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Short segments are cut by bit masks and long ones, or those near the end of the input, byte
// by byte: both must write the same JSON for every kind of value.
TEST(SegmentScanner, BlockReadsWriteWhatTheByteLoopWrites) {
    const auto maps = test::FixtureMaps();
    std::string claim = test::ReadFile(X12B_TEST_DATA "/x12/837_professional_claim.x12");
    const std::pair<std::string, std::string> edits[] = {
        // escapes first, inside and last; multi-byte characters; separators of other levels
        {"N3*236 N MAIN ST~", "N3*'O BRIEN' & <SONS>*\"Q\"~"},
        {"NM1*QC*1*SMITH*TED~", "NM1*QC*1*M\xC3\x9CLLER*JOS\xC3\x89*`X`*+*\\~"},
        {"N3*2345 OCEAN BLVD~", "N3*A:B^C*D~"},
        // composites: an escape, empty and missing components, more components than defined
        {"HI*ABK:J020*ABF:Z1159~", "HI*ABK:J0<2>0*ABF::Z1159*:::*ABF~"},
        {"SV1*HC:99213*40*UN*1***1~", "SV1*HC:99213:A:B:C:D:E:F:G:H*40~"},
        // values at the 16-byte copy, empty trailing elements
        {"REF*D9*17312345600006351~", "REF*D9*1234567890123456~"},
        {"REF*G2*KA6663~", "REF*G2*12345678901234567~"},
        {"DMG*D8*19730501*M~", "DMG*D8*19730501*M**~"},
        // values past the last element the map defines, after empty ones
        {"DMG*D8*19430501*F~", "DMG*D8*19430501*F**X*Y~"},
        // segments of 63 and 64 bytes, around the widest block read
        {"NM1*82*1*KILDARE*BEN****XX*1234567804~",
         "NM1*82*1*KILDARE*BEN****XX*123456789012345678901234567890123456~"},
        {"NM1*85*2*BEN KILDARE SERVICE*****XX*9876543210~",
         "NM1*85*2*BEN KILDARE SERVICE*****XX*98765432109876543210987654~"},
    };
    for (const auto& [from, to] : edits) claim = Replaced(claim, from, to);
    // Line breaks after every terminator; white space that starts a segment; a line break
    // before a terminator, which the segment text loses.
    std::string lines;
    for (char c : claim) lines += c == '~' ? std::string("~\r\n") : std::string(1, c);
    const std::string spaced = Replaced(claim, "~LX*2~", "~ LX*2~");
    const std::string broken = Replaced(claim, "~LX*3~", "~LX*3\r\n~");
    // Short segments one after another, so that most are classified by a block read for an
    // earlier one: a byte to escape first or last in a value, at every distance into the block.
    std::vector<std::string> notes = {"ST*850*0001", "BEG*00*SA*PO-1**20261221", "N9*L1*NOTES"};
    for (size_t k = 0; k < 90; ++k) {
        const std::string text(k % 23, 'A');
        notes.push_back("MSG*" + (k % 2 == 0 ? "&" + text : text + "<"));
    }
    notes.push_back("SE*" + std::to_string(notes.size() + 1) + "*0001");
    const std::string inputs[] = {
        test::Interchange(notes),
        claim,
        lines,
        spaced,
        broken,
        test::ReadFile(X12B_TEST_DATA "/x12/837_professional_claim.x12"),
        test::ReadFile(X12B_TEST_DATA "/x12/850_purchase_order.x12"),
    };
    // Names too long for a name block: an element, a composite and its components.
    auto longNames = std::make_shared<test::MemoryMaps>();
    std::string map = test::ReadFile(X12B_TEST_DATA "/maps/837_005010X222A1.json");
    const std::string longName = "_" + std::string(60, 'L');
    for (const char* name : {"\"DateTimePeriod_2\"", "\"CompositeMedicalProcedureIdentifier_1\"",
                             "\"ProductServiceId_2\"", "\"ProcedureModifier_3\""}) {
        const std::string quoted = name;
        for (size_t at = map.find(quoted); at != std::string::npos; at = map.find(quoted, at)) {
            map.insert(at + quoted.size() - 1, longName);
            at += quoted.size();
        }
    }
    longNames->Add("837", map);
    longNames->Add("850", test::ReadFile(X12B_TEST_DATA "/maps/850_004010.json"));
    for (const std::string& input : inputs) {
        for (const auto& served : {std::shared_ptr<const IModelClient>(maps),
                                   std::shared_ptr<const IModelClient>(longNames)}) {
            const test::ParseRun scanned = test::ParseX12(input, served, true);
            const test::ParseRun looped = test::ParseX12(input, served, false);
            EXPECT_TRUE(scanned.Errors.empty());
            EXPECT_EQ(scanned.Data, looped.Data);
            EXPECT_EQ(scanned.Json, looped.Json);
        }
    }
}

}  // namespace
}  // namespace x12
