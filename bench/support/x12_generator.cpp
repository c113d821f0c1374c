/*
 * Builds X12 text of a wanted size from a seed. GenerateX12 nests loops for interchanges, groups
 * and transaction sets, and takes each set's body from PurchaseOrder or from ProfessionalClaim,
 * which calls Claim. They share one Writer, which appends to the output string whose size the
 * loops test, and one Rng. Since the draws come from a single sequence, the same options repeat
 * the same text within one build, and a draw added or removed shifts the values after it.
 */
#include "support/x12_generator.h"

#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace x12::bench {

namespace {

class Rng {
  public:
    // Unsigned arithmetic wraps, so each seed is valid; seed 0 starts from state 1.
    explicit Rng(uint32_t seed) : _state(seed * 2654435761u + 1) {}
    uint32_t Next(uint32_t bound) {
        _state = _state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so they are shifted out.
        // The result lies in 0 to bound - 1, and bound must not be zero.
        return (_state >> 8) % bound;
    }

  private:
    uint32_t _state;
};

// Entries of these lists must hold neither * nor ~: Segment writes values as they are, so either
// character would split an element or end the segment early.
constexpr const char* kLastNames[] = {"SMITH",  "JOHNSON", "O'BRIEN", "GARCIA", "MÜLLER",
                                      "NGUYEN", "BROWN",   "DAVIS",   "LOPEZ",  "WILSON"};
constexpr const char* kFirstNames[] = {"JANE", "TED", "MARIA", "JOSÉ", "ANNA", "LI", "SAM"};
constexpr const char* kStreets[] = {"236 N MAIN ST", "12 OAK AVE APT 3", "900 BAY RD",
                                    "45 ELM & PINE", "7 HARBOR <WEST>"};
constexpr const char* kProcedures[] = {"99213", "99214", "87070", "86663", "93000", "71046"};
constexpr const char* kItems[] = {"BLUE WIDGET, LARGE", "GEARBOX \"HEAVY\"", "BOLT 1/4+20",
                                  "WASHER – STEEL", "CABLE 10'"};

template <size_t N>
const char* Pick(Rng& rng, const char* const (&list)[N]) {
    return list[rng.Next(N)];
}

// Collects the segments of one interchange and counts those of the open transaction set.
class Writer {
  public:
    Writer(std::string& out, bool lineBreak) : _out(out), _lineBreak(lineBreak) {}

    // Writes the parts in order with * between them. An empty part still gets its separator, which
    // keeps later elements in position: "REF", "DP", "050", "", "X" becomes REF*DP*050**X~.
    template <class... Parts>
    void Segment(const Parts&... parts) {
        bool first = true;
        ((Element(parts, first)), ...);
        _out += '~';
        if (_lineBreak) _out += '\n';
        ++_count;
    }
    // Has to run just before ST is written, so that ISA, GS and earlier sets stay out of the count
    // that SE reports.
    void ResetCount() { _count = 0; }
    int Count() const { return _count; }

  private:
    void Element(std::string_view value, bool& first) {
        if (!first) _out += '*';
        first = false;
        _out.append(value);
    }
    void Element(long value, bool& first) {
        // The temporary string lives until the inner call returns, which is long enough for the
        // view of it.
        Element(std::string_view(std::to_string(value)), first);
    }
    void Element(int value, bool& first) { Element(static_cast<long>(value), first); }

    std::string& _out;
    bool _lineBreak;
    int _count = 0;
};

// Joins texts; g++ 12 warns falsely on a literal added to a temporary string.
template <class... Parts>
std::string Cat(const Parts&... parts) {
    std::string out;
    ((out += parts), ...);
    return out;
}

// Fills up with spaces to the fixed width that ISA elements need; longer text is cut to the width.
std::string Pad(std::string text, size_t width) {
    text.resize(width, ' ');
    return text;
}

// Fills with zeros on the left but never shortens a value: Number(7, 3) gives 007 and
// Number(12345, 4) gives 12345. The width must stay below the buffer's 32 bytes.
std::string Number(long value, int width) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*ld", width, value);
    return buffer;
}

// Amounts run from 10.00 to 999.99.
std::string Money(Rng& rng) {
    return Cat(std::to_string(10 + rng.Next(990)), ".", Number(rng.Next(100), 2));
}

// Writes only the body of an 850; the caller adds ST and SE. The > inside elements is the
// component separator that the ISA of an 850 declares.
void PurchaseOrder(Writer& w, Rng& rng, long number) {
    w.Segment("BEG", "00", "SA", Cat("PO-", std::to_string(number)), "", "20261221");
    w.Segment("CUR", "BY", "USD");
    w.Segment("REF", "DP", Number(rng.Next(1000), 3), "",
              Cat("PO>", std::to_string(number), ">VR>X1"));
    w.Segment("PER", "BD", "JANE BUYER", "TE", "5551234567", "EM", "buyer@acme.example");
    w.Segment("N9", "L1", "NOTES");
    w.Segment("MSG", "Deliver to dock 4 between 8am & 4pm");
    w.Segment("DTM", "002", "20270105");
    w.Segment("TD5", "O", "2", "FDEG", "M", "FEDEX GROUND");
    for (const char* code : {"ST", "BT"}) {
        w.Segment("N1", code, Cat("ACME ", code), "92", Cat("DC", Number(rng.Next(100), 2)));
        w.Segment("N3", Pick(rng, kStreets));
        w.Segment("N4", "SPRINGFIELD", "IL", "62701", "US");
    }
    const int lines = 3 + static_cast<int>(rng.Next(8));
    long quantity = 0;
    for (int line = 1; line <= lines; ++line) {
        const long q = 1 + rng.Next(200);
        quantity += q;
        w.Segment("PO1", line, q, "EA", Money(rng), "PE", "VN",
                  Cat("W-", Number(rng.Next(9999), 4)), "UP",
                  Cat("0123456", Number(rng.Next(100000), 5)));
        w.Segment("PID", "F", "", "", "", Pick(rng, kItems));
        if (rng.Next(3) == 0) w.Segment("MEA", "PD", "WT", "1.25", "LB>1>1");
        // Days stop at 28, so the date is valid whatever the month.
        w.Segment("DTM", "002", Cat("202701", Number(1 + rng.Next(28), 2)));
    }
    // The totals must match the loop above: three lines of 5, 7 and 9 give CTT*3*21~.
    w.Segment("CTT", lines, quantity);
}

// The claim number is the caller's counter and runs on through the whole output, so no two claims
// share an identifier.
void Claim(Writer& w, Rng& rng, long& claimNumber) {
    const int lines = 1 + static_cast<int>(rng.Next(6));
    // The claim's charge equals the sum of its service lines at 25 each, so four lines give 100.
    // The 25 here and in SV1 must change together.
    w.Segment("CLM", Cat("C", std::to_string(++claimNumber)), std::to_string(lines * 25), "", "",
              "11:B:1", "Y", "A", "Y", "I");
    w.Segment("DTP", "431", "D8", "20261115");
    w.Segment("REF", "D9", Number(claimNumber * 7919, 12));
    // ^ is the repetition separator declared in the 837's ISA; the doubled one leaves an empty
    // repetition before LAST.
    if (rng.Next(4) == 0) w.Segment("K3", "STATE DATA^ADDITIONAL^^LAST");
    w.Segment("HI", "ABK:J020", "ABF:Z1159", "ABF:E119");
    w.Segment("NM1", "82", "1", "KILDARE", "BEN", "", "", "", "XX", "1234567804");
    w.Segment("PRV", "PE", "PXC", "204C00000X");
    for (int line = 1; line <= lines; ++line) {
        w.Segment("LX", line);
        w.Segment("SV1", Cat("HC:", Pick(rng, kProcedures)), "25", "UN", "1", "", "",
                  std::to_string(1 + rng.Next(3)));
        w.Segment("DTP", "472", "D8", Cat("202612", Number(1 + rng.Next(28), 2)));
    }
}

void ProfessionalClaim(Writer& w, Rng& rng, long number, long& claimNumber) {
    w.Segment("BHT", "0019", "00", std::to_string(number), "20261221", "1023", "CH");
    w.Segment("NM1", "41", "2", "PREMIER BILLING SERVICE", "", "", "", "", "46", "TGJ23");
    w.Segment("PER", "IC", "JERRY", "TE", "3055552222", "EX", "231");
    w.Segment("NM1", "40", "2", "KEY INSURANCE COMPANY", "", "", "", "", "46", "66783JJT");
    // Numbers the HL segments through the set, starting with the billing provider as 1, which
    // every subscriber names as its parent.
    int hl = 1;
    w.Segment("HL", hl, "", "20", "1");
    w.Segment("PRV", "BI", "PXC", "203BF0100Y");
    w.Segment("NM1", "85", "2", "BEN KILDARE SERVICE", "", "", "", "", "XX", "9876543210");
    w.Segment("N3", "234 SEAWAY ST");
    w.Segment("N4", "MIAMI", "FL", "33111");
    w.Segment("REF", "EI", "587654321");
    const int subscribers = 5 + static_cast<int>(rng.Next(20));
    for (int s = 0; s < subscribers; ++s) {
        // Decides three things that must agree: the child flag in HL, the 18 in SBR that marks the
        // subscriber as the patient, and whether a dependent's HL follows. A first subscriber with
        // a dependent gives HL*2*1*22*1 and HL*3*2*23*0, and the next subscriber is 4.
        const bool dependent = rng.Next(3) == 0;
        const int subscriber = ++hl;
        w.Segment("HL", subscriber, "1", "22", dependent ? "1" : "0");
        w.Segment("SBR", "P", dependent ? "" : "18", Cat("GRP", Number(s, 4)), "", "", "", "", "",
                  "CI");
        w.Segment("NM1", "IL", "1", Pick(rng, kLastNames), Pick(rng, kFirstNames), "", "", "", "MI",
                  Cat("JS", Number(rng.Next(1000000), 9)));
        w.Segment("N3", Pick(rng, kStreets));
        w.Segment("N4", "MIAMI", "FL", "33413");
        w.Segment("DMG", "D8", Cat("19", Number(30 + rng.Next(70), 2), "0501"),
                  rng.Next(2) ? "F" : "M");
        w.Segment("NM1", "PR", "2", "KEY INSURANCE COMPANY", "", "", "", "", "PI", "999996666");
        if (dependent) {
            w.Segment("HL", ++hl, subscriber, "23", "0");
            w.Segment("PAT", "19");
            w.Segment("NM1", "QC", "1", Pick(rng, kLastNames), Pick(rng, kFirstNames));
            w.Segment("N3", Pick(rng, kStreets));
            w.Segment("N4", "MIAMI", "FL", "33413");
            w.Segment("DMG", "D8", "20100501", "M");
        }
        const int claims = 1 + static_cast<int>(rng.Next(2));
        // Claims come after the dependent's segments, if there are any, so they belong to the
        // patient's HL.
        for (int c = 0; c < claims; ++c) Claim(w, rng, claimNumber);
    }
}

}  // namespace

std::string GenerateX12(const GeneratorOptions& options) {
    const bool order = options.Kind == "850";
    if (!order && options.Kind != "837") throw std::invalid_argument("kind must be 850 or 837");
    std::string out;
    // Size is tested only between sets, so the text can pass the target; the extra 64 KiB leaves
    // room for the last set and the closing segments.
    out.reserve(options.TargetBytes + (64 << 10));
    Writer w(out, options.LineBreak);
    Rng rng(options.Seed);
    long interchange = 0, group = 0, set = 0, claimNumber = 0;
    while (interchange == 0 || out.size() < options.TargetBytes) {
        const std::string control = Number(++interchange, 9);
        // The repetition separator exists from 00501 on; 004010 interchanges carry U.
        w.Segment("ISA", "00", Pad("", 10), "00", Pad("", 10), "ZZ", Pad("ACMESENDER", 15), "ZZ",
                  Pad("ACMERECEIVER", 15), "261221", "1200", order ? "U" : "^",
                  order ? "00401" : "00501", control, "0", "P", order ? ">" : ":");
        int groups = 0;
        for (; groups < options.GroupsPerInterchange &&
               (groups == 0 || out.size() < options.TargetBytes);
             ++groups) {
            const long groupControl = ++group;
            w.Segment("GS", order ? "PO" : "HC", "ACMESENDER", "ACMERECEIVER", "20261221", "1200",
                      groupControl, "X", order ? "004010" : "005010X222A1");
            int sets = 0;
            for (; sets < options.SetsPerGroup && (sets == 0 || out.size() < options.TargetBytes);
                 ++sets) {
                // The remainder keeps the control number within nine digits, while short ones are
                // filled to four: set 7 becomes 0007. ST and SE share this string.
                const std::string setControl = Number(++set % 1000000000, 4);
                w.ResetCount();
                if (order) {
                    w.Segment("ST", "850", setControl);
                    PurchaseOrder(w, rng, set);
                } else {
                    w.Segment("ST", "837", setControl, "005010X222A1");
                    ProfessionalClaim(w, rng, set, claimNumber);
                }
                // SE counts itself, but Count() is read before it is written, hence the added one:
                // ST and ten body segments give 12.
                w.Segment("SE", w.Count() + 1, setControl);
            }
            w.Segment("GE", sets, groupControl);
        }
        w.Segment("IEA", groups, control);
    }
    return out;
}

}  // namespace x12::bench
