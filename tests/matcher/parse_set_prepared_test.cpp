#include <gtest/gtest.h>

#include <random>

#include "matcher/parse_set.h"
#include "model/exceptions.h"
#include "model/fset.h"
#include "model/message_context.h"
#include "model/segment_helper.h"
#include "support/map_builder.h"
#include "support/parse_harness.h"

namespace x12 {
namespace {

using test::MapBuilder;

std::string Replace(std::string text, char from, std::string_view to) {
    std::string out;
    for (char c : text) {
        if (c == from) {
            out += to;
        } else {
            out += c;
        }
    }
    return out;
}

TEST(CodeList, AnswersAsContainsCode) {
    const char* lists[] = {",85,87,",     ",IL,",    ",pe,Él,", "",
                           ",,",          ",X,Y",    "A,B,",    ",1,2,3,4,5,6,7,8,9,",
                           ",LONGCODE1,", ",A,B,C,", ",ÉTÉ,"};
    const char* values[] = {"85",  "87",  "8", "il",  "IL",   "Pe",        "él",        "ÉL",
                            "Y",   "A",   "B", "X",   "",     "LONGCODE1", "longcode1", "LONGCODE",
                            "A,B", "B,C", "9", "été", "\x01", "1234567",   "12345678"};
    for (const char* codes : lists) {
        for (bool packed : {true, false}) {
            const CodeList list(codes, packed);
            EXPECT_EQ(list.Empty(), std::string_view(codes).empty());
            for (const char* value : values) {
                EXPECT_EQ(list.Contains(value, CodeList::Pack(value)),
                          SegmentHelper::ContainsCode(codes, value))
                    << codes << " " << value << " " << packed;
            }
        }
    }
}

// The qualifier values as a plain split of the whole segment would give them.
bool PlainFit(std::string_view segment, std::string_view element, std::string_view component,
              bool hierarchy, std::string_view firstCodes, std::string_view secondCodes) {
    std::vector<std::string_view> pieces;
    for (size_t start = 0; pieces.size() < 4;) {
        const size_t end = segment.find(element, start);
        pieces.push_back(segment.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) break;
        start = end + element.size();
    }
    auto firstComponent = [&](std::string_view piece) {
        return piece.substr(0, piece.find(component));
    };
    std::string_view first = pieces.size() > 1 ? firstComponent(pieces[1]) : "";
    const std::string_view second = pieces.size() > 2 ? firstComponent(pieces[2]) : "";
    if (pieces.size() > 3 && hierarchy) first = firstComponent(pieces[3]);
    if (!first.empty() && !firstCodes.empty() && !SegmentHelper::ContainsCode(firstCodes, first)) {
        return false;
    }
    return second.empty() || secondCodes.empty() ||
           SegmentHelper::ContainsCode(secondCodes, second);
}

// Random segments checked one after another against several pairs of lists on one cut.
TEST(SegmentQualifiers, AgreeWithAPlainSplit) {
    struct Variant {
        Separators separators;
        std::string element, component;
    };
    const Variant variants[] = {{{'*', U'~', U':', std::nullopt}, "*", ":"},
                                {{U'§', U'~', U'→', std::nullopt}, "§", "→"},
                                {{'*', U'~', U'→', std::nullopt}, "*", "→"},
                                {{'*', U'~', U'*', std::nullopt}, "*", "*"}};
    const char* tokens[] = {"A", "b", "AB", "É", "zz", "", "*", "*", ":", "1234567890"};
    const char* lists[] = {"", ",A,", ",ab,B,", ",é,ZZ,", ",A,AB,ZZ,B,1234567890,"};
    std::mt19937 random(7);
    for (const Variant& variant : variants) {
        for (int run = 0; run < 400; ++run) {
            const std::string tag = run % 2 == 0 ? "HL" : "NM1";
            std::string segment = tag + "*";
            for (size_t n = random() % 9; n > 0; --n)
                segment += tokens[random() % std::size(tokens)];
            segment = Replace(Replace(segment, '*', variant.element), ':', variant.component);
            SegmentQualifiers values(segment, &variant.separators, tag);
            for (int check = 0; check < 4; ++check) {
                const char* first = lists[random() % std::size(lists)];
                const char* second = lists[random() % std::size(lists)];
                EXPECT_EQ(values.Fit(CodeList(first, true), CodeList(second, true)),
                          PlainFit(segment, variant.element, variant.component, tag == "HL", first,
                                   second))
                    << segment << " " << first << " " << second;
            }
        }
    }
}

// Two maps whose terms cover what the matcher prepares: plain and qualified segments (first and
// second element lists, an empty list, a list only the second map defines), an HL segment,
// loops in loops, an All group with a segment and loops, a start tag too long to pack, and a term
// whose definition is missing.
std::string OrderMap() {
    return MapBuilder()
        .Code(1001, ",BY,ST,")
        .Code(1002, ",VN,")
        .Code(1003, ",20,22,")
        .Code(1004, ",pe,Él,")
        .Code(1005, "")
        .Code(1006, ",X,Y")
        .Segment({.Id = 1100, .Tag = "BEG"})
        .Segment({.Id = 1101, .Tag = "N1", .FC = 1001})
        .Segment({.Id = 1102, .Tag = "N1", .FC = 1002})
        .Segment({.Id = 1103, .Tag = "N3"})
        .Segment({.Id = 1104, .Tag = "HL", .FC = 1003})
        .Segment({.Id = 1105, .Tag = "NM1", .FC = 1004, .SC = 1006})
        .Segment({.Id = 1106, .Tag = "REF", .SC = 1004})
        .Segment({.Id = 1107, .Tag = "DTM", .FC = 1005})
        .Segment({.Id = 1108, .Tag = "LONG"})
        .Segment({.Id = 1109, .Tag = "MSG", .FC = 1077})
        .Segment({.Id = 1110, .Tag = "SE"})
        .Segment({.Id = 1111, .Tag = "PO1"})
        .Group({.Id = 1200, .Tag = "N1", .S = {110, 111}})
        .Group({.Id = 1201, .Tag = "N1X", .S = {112, 113}})
        .Group({.Id = 1202, .Tag = "HL", .S = {114, 115, 116}})
        .Group({.Id = 1203, .Tag = "PO1", .S = {117, 118}})
        .Group({.Id = 1204, .Tag = "ALL", .S = {119, 120, 121}})
        .Group({.Id = 1205, .Tag = "LONG", .S = {122}})
        .Group({.Id = 1206, .Tag = "MSG", .S = {123, 124}})
        .Term({.O = 101, .Id = 1100})
        .Term({.O = 102, .T = 6, .Id = 1200})
        .Term({.O = 103, .T = 6, .Id = 1201})
        .Term({.O = 104, .T = 6, .Id = 1202})
        .Term({.O = 105, .T = 7, .Id = 1204})
        .Term({.O = 106, .Id = 1109})
        .Term({.O = 107, .Id = 1110})
        .Term({.O = 110, .Id = 1101, .PId = 102})
        .Term({.O = 111, .Id = 1103, .PId = 102})
        .Term({.O = 112, .Id = 1102, .PId = 103})
        .Term({.O = 113, .Id = 1103, .PId = 103})
        .Term({.O = 114, .Id = 1104, .PId = 104})
        .Term({.O = 115, .Id = 1105, .PId = 104})
        .Term({.O = 116, .T = 6, .Id = 1203, .PId = 104})
        .Term({.O = 117, .Id = 1111, .PId = 116})
        .Term({.O = 118, .Id = 1106, .PId = 116})
        .Term({.O = 119, .Id = 1107, .PId = 105})
        .Term({.O = 120, .T = 6, .Id = 1205, .PId = 105})
        .Term({.O = 121, .T = 6, .Id = 1206, .PId = 105})
        .Term({.O = 122, .Id = 1108, .PId = 120})
        .Term({.O = 123, .Id = 1109, .PId = 121})
        .Term({.O = 124, .Id = 1106, .PId = 121})
        .Message("850_004010ASCX12", {101, 102, 103, 104, 105, 106, 107})
        .OrdinalIndex(200)
        .Json();
}

std::string InvoiceMap() {
    return MapBuilder()
        .Code(1077, ",ZZ,")
        .Segment({.Id = 1300, .Tag = "IT1"})
        .Segment({.Id = 1301, .Tag = "MSG", .FC = 1077})
        .Term({.O = 101, .Id = 1300})
        .Term({.O = 102, .Id = 1301})
        .Term({.O = 103, .Id = 1999})
        .Message("810_004010ASCX12", {101, 102, 103})
        .OrdinalIndex(200)
        .Json();
}

MessageContext Context(const std::string& message) {
    MessageContext context;
    context.Format = "X12";
    context.Agency = "ASC";
    context.Version = "004010";
    context.Message = message;
    return context;
}

// The expected list as a plain list of ordinals, matched entry by entry with FSet::TryMatch.
class ReferenceMatcher {
  public:
    explicit ReferenceMatcher(const FSet& format) : _format(format) {}
    void Start(const std::string& identifier) {
        const Message& message = _format.GetMessage(identifier);
        _expected.assign(message.S->begin(), message.S->end());
    }
    ParseMatch Parse(std::string_view segment, std::string_view tag, const Separators& separators,
                     int32_t position) {
        int32_t control = -1;
        if (_expected.empty() && _format.TryGetFromControls(tag, control)) return {true, control};
        for (size_t i = 0; i < _expected.size(); ++i) {
            const MatchResult match =
                _format.TryMatch(segment, tag, _expected[i], &separators, position);
            if (!match.Matched) continue;
            _expected.erase(_expected.begin(), _expected.begin() + static_cast<ptrdiff_t>(i));
            _expected.insert(_expected.begin(), match.Then.begin(), match.Then.end());
            _expected.insert(_expected.begin(), match.Next.begin(), match.Next.end());
            return {true, match.Ordinal};
        }
        if (_format.TryGetFromControls(tag, control)) {
            _expected.clear();
            return {true, control};
        }
        return {};
    }

  private:
    const FSet& _format;
    std::vector<int32_t> _expected;
};

// Random runs of segments, transaction set starts among them, give the same answers, the same
// matched segments and the same failures as the plain reference.
TEST(MatcherPrepared, AgreesWithTryMatchOverRandomRuns) {
    auto maps = std::make_shared<test::MemoryMaps>();
    maps->Add("850", OrderMap());
    maps->Add("810", InvoiceMap());
    const char* pool[] = {
        "BEG*00",   "N1*BY",    "N1*st",        "N1*VN",     "N1*ZZ",  "N1",      "N1*",
        "N3*A",     "HL*1**20", "HL*2*1*22*1",  "HL*3*1*21", "HL*20",  "HL*1*2*", "NM1*PE*X",
        "NM1*Él*Y", "NM1*pe*Z", "NM1*PE:1*Y:2", "NM1*ÉL*y",  "NM1**Q", "PO1*1",   "REF*PE",
        "REF*x*pe", "REF*x*él", "REF",          "REF*x*QQ",  "DTM*1",  "LONG*1",  "MSG*ZZ",
        "MSG*zz",   "MSG*AA",   "IT1*1",        "SE*1",      "GE*1",   "XYZ*1",   "IEA*1"};
    struct Variant {
        Separators separators;
        std::string element, component;
    };
    const Variant variants[] = {{{'*', U'~', U':', std::nullopt}, "*", ":"},
                                {{U'§', U'¶', U'→', std::nullopt}, "§", "→"},
                                {{'*', U'~', std::nullopt, std::nullopt}, "*", ":"}};
    std::mt19937 random(20261221);
    for (const Variant& variant : variants) {
        for (int run = 0; run < 150; ++run) {
            ParseSet parseSet(10000, maps, FSet::CreateInstance("X12"));
            ReferenceMatcher reference(*parseSet.Format);
            std::vector<std::pair<int32_t, int32_t>> matched;
            for (int32_t position = 0; position < 40; ++position) {
                if (random() % 8 == 0) {
                    const std::string message = random() % 3 == 0 ? "810" : "850";
                    parseSet.StartParsing(Context(message));
                    reference.Start(Context(message).GetId());
                    continue;
                }
                const std::string segment =
                    Replace(Replace(pool[random() % std::size(pool)], '*', variant.element), ':',
                            variant.component);
                const std::string_view tag =
                    std::string_view(segment).substr(0, segment.find(variant.element));
                SCOPED_TRACE(segment);
                std::string failure, expectedFailure;
                ParseMatch got, want;
                try {
                    got = parseSet.Parse(position, segment, tag, variant.separators);
                } catch (const std::exception& e) {
                    failure = e.what();
                }
                try {
                    want = reference.Parse(segment, tag, variant.separators, position);
                } catch (const std::exception& e) {
                    expectedFailure = e.what();
                }
                ASSERT_EQ(failure, expectedFailure);
                if (!failure.empty()) break;
                ASSERT_EQ(got.Matched, want.Matched);
                ASSERT_EQ(got.Ordinal, want.Ordinal);
                if (want.Matched) matched.emplace_back(position, want.Ordinal);
            }
            ASSERT_EQ(parseSet.Data, matched);
        }
    }
}

// A code list that only a later map brings is used by the first map's terms once it is merged.
TEST(MatcherPrepared, CodeListsOfALaterMapApply) {
    auto maps = std::make_shared<test::MemoryMaps>();
    maps->Add("850", OrderMap());
    maps->Add("810", InvoiceMap());
    const Separators separators{'*', U'~', U':', std::nullopt};
    ParseSet parseSet(10000, maps, FSet::CreateInstance("X12"));
    parseSet.StartParsing(Context("850"));
    EXPECT_TRUE(parseSet.Parse(0, "MSG*AA", "MSG", separators).Matched);  // no list: any code
    parseSet.StartParsing(Context("810"));
    parseSet.StartParsing(Context("850"));
    EXPECT_FALSE(parseSet.Parse(1, "MSG*AA", "MSG", separators).Matched);
    EXPECT_TRUE(parseSet.Parse(2, "MSG*ZZ", "MSG", separators).Matched);
}

}  // namespace
}  // namespace x12
