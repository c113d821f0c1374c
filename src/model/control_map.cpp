/*
 * Builds the JSON map of the segments ISA, TA1, GS, GE and IEA from constant tables and hands it
 * out as text. The tables are tied together by numbers: a segment names a range of element
 * ordinals, each element term names its segment's ordinal and an element id, and code lists use
 * the same element ids. Build walks the tables and appends the sections one after another, and
 * Text runs it once on first use. Strings are written without escaping, so table texts must hold
 * no quotes, backslashes or control characters.
 */
#include "model/control_map.h"

#include <cstdint>
#include <string>
#include <vector>

namespace x12 {

namespace {

// Ordinal is the segment's own number among the terms. FirstElement to LastElement is the
// inclusive range of its elements' ordinals, so ISA with 2 to 17 has 16 elements.
struct SegmentRow {
    int32_t Id;
    const char* Tag;
    int32_t Ordinal;
    char Usage;
    int32_t FirstElement;
    int32_t LastElement;
};

// Parent is the Ordinal of the segment, not its Id, and Position counts from 1 inside it. In every
// row Ordinal equals Parent plus Position: 19 and 5 give 24.
struct ElementTermRow {
    int32_t Ordinal;
    int32_t Parent;
    int32_t Position;
    int32_t Id;
    const char* Name;
};

// One row can serve several terms: I12 with id -499957424 is used at ordinals 14, 20 and 42. A
// change to its limits therefore reaches ISA, TA1 and IEA alike.
struct ElementRow {
    int32_t Id;
    const char* Tag;
    int32_t Min;
    int32_t Max;
    const char* Type;
};

struct CodeRow {
    int32_t Id;
    const char* Codes;  // space-separated; empty allows any value; null: "000" to "031"
};

// Ordinals share one number range with the element terms and must be unique, as they become keys
// in "Terms". One number is left out between segments, such as 18 between ISA and TA1.
constexpr SegmentRow kSegments[] = {
    {1, "ISA", 1, 'M', 2, 17},  {2, "TA1", 19, 'O', 20, 24}, {3, "GS", 26, 'O', 27, 34},
    {4, "GE", 36, 'O', 37, 38}, {5, "IEA", 40, 'M', 41, 42},
};

// A new row also needs its ordinal inside the parent's range in kSegments and its id in kElements;
// nothing here checks that the tables agree.
constexpr ElementTermRow kElementTerms[] = {
    {2, 1, 1, -1093379074, "AuthorizationInformationQualifier_1"},
    {3, 1, 2, -1110156693, "AuthorizationInformation_2"},
    {4, 1, 3, -1126934312, "SecurityInformationQualifier_3"},
    {5, 1, 4, -1009490979, "SecurityInformation_4"},
    {6, 1, 5, -1026268598, "SenderIDQualifier_5"},
    {7, 1, 6, -1043046217, "InterchangeSenderID_6"},
    {8, 1, 7, -1026268598, "ReceiverIDQualifier_7"},
    {9, 1, 8, -1059823836, "InterchangeReceiverID_8"},
    {10, 1, 9, 1753407739, "InterchangeDate_9"},
    {11, 1, 10, 522849631, "InterchangeTime_10"},
    {12, 1, 11, -1092393336, "InterchangeControlStandardsIdentifier_11"},
    {13, 1, 12, -1160636645, "InterchangeControlVersionNumber_12"},
    {14, 1, 13, -499957424, "InterchangeControlNumber_13"},
    {15, 1, 14, -1996226593, "AcknowledgementRequested_14"},
    {16, 1, 15, -1110303788, "UsageIndicator_15"},
    {17, 1, 16, -1093526169, "ComponentElementSeparator_16"},
    {20, 19, 1, -499957424, "InterchangeControlNumber_1"},
    {21, 19, 2, 1753407739, "InterchangeDate_2"},
    {22, 19, 3, 522849631, "InterchangeTime_3"},
    {23, 19, 4, -1059970931, "InterchangeAcknowledgmentCode_4"},
    {24, 19, 5, -1311635216, "InterchangeNoteCode_5"},
    {27, 26, 1, 993089498, "CodeIdentifyingInformationType_1"},
    {28, 26, 2, 1993852517, "SenderIDCode_2"},
    {29, 26, 3, 1977074898, "ReceiverIDCode_3"},
    {30, 26, 4, 203532949, "Date_4"},
    {31, 26, 5, 537267956, "Time_5"},
    {32, 26, 6, 1175659098, "GroupControlNumber_6"},
    {33, 26, 7, 1909964422, "TransactionTypeCode_7"},
    {34, 26, 8, 2094518231, "VersionAndRelease_8"},
    {37, 36, 1, 1372454373, "NumberOfIncludedSets_1"},
    {38, 36, 2, 1175659098, "GroupControlNumber_2"},
    {41, 40, 1, 1112857904, "NumberOfIncludedGroups_1"},
    {42, 40, 2, -499957424, "InterchangeControlNumber_2"},
};

// Each id may appear once, since it becomes a key of "Elements".
constexpr ElementRow kElements[] = {
    {-1093379074, "I01", 0, 0, "X12_ID_I01"},   {-1110156693, "I02", 10, 10, "X12_ID_I02"},
    {-1126934312, "I03", 0, 0, "X12_ID_I03"},   {-1009490979, "I04", 10, 10, "X12_ID_I04"},
    {-1026268598, "I05", 0, 0, "X12_ID_I05"},   {-1043046217, "I06", 15, 15, "X12_ID_I06"},
    {-1059823836, "I07", 15, 15, "X12_ID_I07"}, {1753407739, "I08", 6, 6, "X12_DT"},
    {522849631, "I09", 4, 4, "X12_TM"},         {-1092393336, "I65", 1, 1, "X12_ID_I65"},
    {-1160636645, "I11", 5, 5, "X12_ID_I11"},   {-499957424, "I12", 9, 9, "X12_N0"},
    {-1996226593, "I13", 1, 1, "X12_N0"},       {-1110303788, "I14", 0, 0, "X12_ID_I14"},
    {-1093526169, "I15", 0, 0, "X12_ID_I15"},   {-1059970931, "I17", 0, 0, "X12_ID_I17"},
    {-1311635216, "I18", 0, 0, "X12_ID_I18"},   {993089498, "479", 2, 2, "X12_ID_479"},
    {1993852517, "142", 2, 15, "X12_ID_G02"},   {1977074898, "124", 2, 15, "X12_ID_G03"},
    {203532949, "373", 6, 8, "X12_DT"},         {537267956, "337", 4, 8, "X12_TM"},
    {1175659098, "28", 1, 9, "X12_N0"},         {1909964422, "455", 1, 2, "X12_ID_G07"},
    {2094518231, "480", 1, 12, "X12_ID_G08"},   {1372454373, "97", 1, 6, "X12_N0"},
    {1112857904, "I16", 1, 5, "X12_N0"},
};

// The space before each closing quote matters: adjacent literals are joined, so without it BE and
// BF would become the single code BEBF.
constexpr const char* kInformationTypeCodes =
    "AA AB AC AD AE AF AG AH AI AK AL AM AN AO AP AQ AR AS AT AU AV AW AX AY AZ BA BB BC BD BE "
    "BF BG BL BS CA CB CC CD CE CF CH CI CJ CK CL CM CN CO CP CQ CR CS CT CU CV CW D3 D4 D5 DA "
    "DD DF DI DM DS DX EC ED EI EN EO EP ER ES EV EX FA FB FC FG FR FT GC GE GF GL GP GR GT HB "
    "HC HI HN HP HR HS HU HV IA IB IC ID IE IF IG IH IJ IM IN IO IR IS JB KM LA LB LI LN LR LS "
    "LT MA MC MD ME MF MG MH MI MJ MK MM MN MO MP MQ MR MS MT MV MW MX MY MZ NC NL NP NR NT OC "
    "OG OR OW PA PB PC PD PE PF PG PH PI PJ PK PL PN PO PQ PR PS PT PU PV PW PY QG QM QO RA RB "
    "RC RD RE RF RG RH RI RJ RK RL RM RN RO RP RQ RR RS RT RU RV RW RX RY RZ SA SB SC SD SE SF "
    "SH SI SJ SL SM SN SO SP SQ SR SS ST SU SV SW TA TB TD TE TF TI TJ TM TN TO TP TR TT TU TX "
    "UA UB UC UD UI UP UW VA VB VC VD VE VH VI VS WA WB WG WI WL WR WT";

// The elements whose type starts with X12_ID have a row here; those typed X12_N0, X12_DT or X12_TM
// have none.
constexpr CodeRow kCodes[] = {
    {-1093379074, "00 01 02 03 04 05 06"},
    {-1110156693, ""},
    {-1126934312, "00 01"},
    {-1009490979, ""},
    {-1026268598,
     "01 02 03 04 07 08 09 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32 "
     "33 34 35 36 37 38 AM NR SA SN ZZ"},
    {-1043046217, ""},
    {-1059823836, ""},
    {-1092393336, ""},
    {-1160636645, ""},
    {-1110303788, "I P T"},
    {-1093526169, ""},
    {-1059970931, "A E R"},
    {-1311635216, nullptr},
    {993089498, kInformationTypeCodes},
    {1993852517, ""},
    {1977074898, ""},
    {1909964422, ""},
    {2094518231, ""},
};

// ",a,b," from "a b"; the empty list stays empty.
std::string CommaForm(std::string_view spaced) {
    // Without this an empty text would turn into ",,", which no longer reads as "any value".
    if (spaced.empty()) return {};
    std::string list = ",";
    // "00 01" becomes ",00,01,". With a comma on both sides of every code, a search for ",0,"
    // cannot hit part of a longer code.
    for (char c : spaced) list += c == ' ' ? ',' : c;
    return list + ",";
}

std::string NoteCodes() {
    std::string list = ",";
    // Gives ",000,001," and so on up to "031,", in the same form as CommaForm.
    for (int code = 0; code <= 31; ++code) {
        list += '0';
        // The leading zero is fixed and the other two digits are computed: 27 gives '0', then 27 /
        // 10 = 2 and 27 % 10 = 7. This holds only below 100.
        list += static_cast<char>('0' + code / 10);
        list += static_cast<char>('0' + code % 10);
        list += ',';
    }
    return list;
}

// Numeric ids arrive as text because JSON keys must be strings; id 1 is written as "1": with its
// quotes.
void Key(std::string& out, const std::string& key) { out += '"' + key + "\":"; }

void Text(std::string& out, const std::string& key, const std::string& value) {
    Key(out, key);
    out += '"' + value + '"';
}

void Number(std::string& out, const std::string& key, int32_t value) {
    Key(out, key);
    out += std::to_string(value);
}

void Null(std::string& out, const std::string& key) {
    Key(out, key);
    out += "null";
}

// Each row is written with a comma after it, and the last comma of a section is then overwritten
// by the closing bracket. This relies on every table having at least one row: with none, the
// opening bracket would be overwritten instead.
std::string Build() {
    std::string out = "{\"Codes\":{";
    for (const CodeRow& row : kCodes) {
        Key(out, std::to_string(row.Id));
        out += '{';
        // A null pointer and an empty text are different cases: null, used only for id
        // -1311635216, selects the generated note codes, while empty stays an empty list.
        Text(out, "C", row.Codes ? CommaForm(row.Codes) : NoteCodes());
        out += ',';
        Null(out, "P");
        out += "},";
    }
    out.back() = '}';
    out += ",\"Elements\":{";
    for (const ElementRow& row : kElements) {
        Key(out, std::to_string(row.Id));
        out += '{';
        Text(out, "Tag", row.Tag);
        out += ',';
        Number(out, "Min", row.Min);
        out += ',';
        Number(out, "Max", row.Max);
        out += ',';
        Text(out, "T", row.Type);
        out += "},";
    }
    out.back() = '}';
    out += ",\"Composites\":{},\"Segments\":{";
    for (const SegmentRow& row : kSegments) {
        Key(out, std::to_string(row.Id));
        out += '{';
        Text(out, "Tag", row.Tag);
        out += ",\"FC\":0,\"SC\":0,\"Rules\":null,\"SeqC\":null,\"S\":[";
        // The end is inclusive: TA1 with 20 to 24 gives [20,21,22,23,24]. An empty range would
        // lose its opening bracket when the last character is replaced.
        for (int32_t o = row.FirstElement; o <= row.LastElement; ++o) {
            out += std::to_string(o) + ',';
        }
        out.back() = ']';
        out += "},";
    }
    out.back() = '}';
    out += ",\"Groups\":{},\"Messages\":{},\"Terms\":{";
    // Writes one entry of "Terms" for a segment or an element. The ordinal appears twice, as the
    // key and as "O", and "R" is "1" for both kinds. A null name is written as JSON null, without
    // quotes.
    auto term = [&out](int32_t ordinal, int32_t id, int32_t level, int32_t kind, int32_t position,
                       char usage, const char* name, int32_t parent) {
        Key(out, std::to_string(ordinal));
        out += '{';
        Number(out, "Id", id);
        out += ',';
        Number(out, "L", level);
        out += ',';
        Number(out, "T", kind);
        out += ',';
        Number(out, "O", ordinal);
        out += ',';
        Number(out, "P", position);
        out += ',';
        Text(out, "U", std::string(1, usage));
        out += ',';
        Text(out, "R", "1");
        out += ',';
        if (name) {
            Text(out, "D", name);
        } else {
            Null(out, "D");
        }
        out += ',';
        Number(out, "PId", parent);
        out += "},";
    };
    for (const SegmentRow& segment : kSegments) {
        // Segments sit at level 0 with kind 5, position -1, no name and parent 0. No row uses
        // ordinal 0, so that parent points to no term.
        term(segment.Ordinal, segment.Id, 0, 5, -1, segment.Usage, nullptr, 0);
        for (const ElementTermRow& element : kElementTerms) {
            // The whole element table is scanned for each segment, so the entries come out as a
            // segment followed by its own elements: 1, 2 to 17, then 19, 20 to 24.
            if (element.Parent != segment.Ordinal) continue;
            // Elements sit at level 1 with kind 2 and always get usage 'M', even under segments
            // whose own usage is 'O'.
            term(element.Ordinal, element.Id, 1, 2, element.Position, 'M', element.Name,
                 element.Parent);
        }
    }
    out.back() = '}';
    // 44 is a fixed number above 42, the highest ordinal in the tables. It is not computed, so
    // adding rows does not move it.
    out += ",\"Rules\":null,\"OrdinalIndex\":44}";
    return out;
}

}  // namespace

// The function-local static is built once, even if several threads make the first call together.
// The view points into that string and stays valid until the program ends.
std::string_view ControlMap::Text() {
    static const std::string text = Build();
    return text;
}

}  // namespace x12
