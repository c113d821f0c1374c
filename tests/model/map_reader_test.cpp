#include "model/map_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <tuple>

#include "model/exceptions.h"
#include "support/same_map.h"

namespace x12 {
namespace {

std::string Nested(int levels) {
    // The top-level object holds levels - 1 nested arrays under a skipped key.
    return "{\"Skipped\":" + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
}

std::string FixtureMap() {
    std::ifstream file(std::string(X12B_TEST_DATA) + "/maps/837_005010X222A1.json",
                       std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void ExpectSameMap(const FSet& read, const FSet& expected) {
    const char* differs = test::FirstDifference(read, expected);
    EXPECT_EQ(differs, nullptr) << "the table " << (differs ? differs : "") << " differs";
}

struct Rejected {
    const char* Name;
    std::string Json;
};

class MapReaderRejects : public testing::TestWithParam<Rejected> {};

TEST_P(MapReaderRejects, WithAPlacedMessage) {
    try {
        MapReader::Read(GetParam().Json);
        FAIL() << "read without error";
    } catch (const X12Exception& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with("Invalid map JSON at line ")) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Documents, MapReaderRejects,
    testing::Values(
        Rejected{"ByteOrderMark", "\xEF\xBB\xBF{}"}, Rejected{"Empty", ""},
        Rejected{"TrailingText", "{} x"}, Rejected{"SecondValue", "{} {}"},
        Rejected{"TrailingComma", "{\"OrdinalIndex\":1,}"}, Rejected{"LineComment", "{// note\n}"},
        Rejected{"BlockComment", "{/* */}"}, Rejected{"TopArray", "[]"}, Rejected{"TopNumber", "5"},
        Rejected{"TopText", "\"map\""}, Rejected{"TopBool", "true"},
        Rejected{"Depth65", Nested(65)}, Rejected{"SkippedValueMalformed", "{\"X\":[1,]}"},
        Rejected{"MinFraction", "{\"Elements\":{\"1\":{\"Min\":1.0}}}"},
        Rejected{"MinExponent", "{\"Elements\":{\"1\":{\"Min\":1e2}}}"},
        Rejected{"MinQuoted", "{\"Elements\":{\"1\":{\"Min\":\"5\"}}}"},
        Rejected{"MinNull", "{\"Elements\":{\"1\":{\"Min\":null}}}"},
        Rejected{"MinAboveRange", "{\"Elements\":{\"1\":{\"Min\":2147483648}}}"},
        Rejected{"MinBelowRange", "{\"Elements\":{\"1\":{\"Min\":-2147483649}}}"},
        Rejected{"MinHuge", "{\"Elements\":{\"1\":{\"Min\":18446744073709551615}}}"},
        Rejected{"OrdinalIndexBool", "{\"OrdinalIndex\":true}"},
        Rejected{"TagNumber", "{\"Segments\":{\"1\":{\"Tag\":5}}}"},
        Rejected{"TagObject", "{\"Segments\":{\"1\":{\"Tag\":{}}}}"},
        Rejected{"TagArray", "{\"Segments\":{\"1\":{\"Tag\":[]}}}"},
        Rejected{"UsageEmpty", "{\"Terms\":{\"1\":{\"U\":\"\"}}}"},
        Rejected{"UsageTwo", "{\"Terms\":{\"1\":{\"U\":\"MO\"}}}"},
        Rejected{"UsageAstral", "{\"Terms\":{\"1\":{\"U\":\"\\uD83D\\uDE00\"}}}"},
        Rejected{"UsageNull", "{\"Terms\":{\"1\":{\"U\":null}}}"},
        Rejected{"UsageNumber", "{\"Terms\":{\"1\":{\"U\":1}}}"},
        Rejected{"KeyTrailingSpace", "{\"Terms\":{\"1 \":{}}}"},
        Rejected{"KeyLeadingSpace", "{\"Terms\":{\" 1\":{}}}"},
        Rejected{"KeyFraction", "{\"Codes\":{\"1.5\":{}}}"},
        Rejected{"KeyHex", "{\"Codes\":{\"0x1A\":{}}}"},
        Rejected{"KeyEmpty", "{\"Codes\":{\"\":{}}}"},
        Rejected{"KeySignOnly", "{\"Codes\":{\"-\":{}}}"},
        Rejected{"KeyOutOfRange", "{\"Groups\":{\"2147483648\":{}}}"},
        Rejected{"EntryNull", "{\"Terms\":{\"1\":null}}"},
        Rejected{"EntryArray", "{\"Segments\":{\"1\":[]}}"},
        Rejected{"MessageEntryText", "{\"Messages\":{\"850\":\"x\"}}"},
        Rejected{"DictionaryAsArray", "{\"Codes\":[]}"},
        Rejected{"DictionaryNull", "{\"Terms\":null}"},
        Rejected{"ArrayMemberNull", "{\"Groups\":{\"1\":{\"S\":[1,null]}}}"},
        Rejected{"ArrayMemberText", "{\"Groups\":{\"1\":{\"S\":[\"1\"]}}}"},
        Rejected{"ArrayMemberFraction", "{\"Groups\":{\"1\":{\"S\":[1.5]}}}"},
        Rejected{"ArrayAsObject", "{\"Groups\":{\"1\":{\"S\":{}}}}"},
        Rejected{"RuleTextNull", "{\"Segments\":{\"1\":{\"Rules\":[null]}}}"},
        Rejected{"RuleTextNumber", "{\"Segments\":{\"1\":{\"Rules\":[1]}}}"},
        Rejected{"RuleNull", "{\"Rules\":[null]}"},
        Rejected{"SubRuleNull", "{\"Rules\":[{\"SubRules\":[null]}]}"},
        Rejected{"RulesObject", "{\"Rules\":{}}"},
        Rejected{"SubRuleElementsNull", "{\"Rules\":[{\"SubRules\":[{\"Elements\":[null]}]}]}"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(MapReader, FaultNamesLineAndByteWithoutQuotingInput) {
    try {
        MapReader::Read("{\n  \"Elements\": {\"1\": {\"Tag\": \"secret\", \"Min\": \"secret\"}}}");
        FAIL();
    } catch (const X12Exception& e) {
        std::string message = e.what();
        EXPECT_TRUE(message.starts_with("Invalid map JSON at line 2, byte ")) << message;
        EXPECT_EQ(message.find("secret"), std::string::npos) << message;
    }
}

TEST(MapReader, NullDocumentIsNoMap) {
    EXPECT_EQ(MapReader::Read("null"), nullptr);
    EXPECT_EQ(MapReader::Read(" \r\n\tnull \n"), nullptr);
}

TEST(MapReader, SixtyFourLevelsRead) { EXPECT_NE(MapReader::Read(Nested(64)), nullptr); }

TEST(MapReader, EmptyObjectLeavesEverythingAbsent) {
    auto set = MapReader::Read("{}");
    ASSERT_NE(set, nullptr);
    EXPECT_FALSE(set->Codes || set->Elements || set->Composites || set->Segments || set->Groups ||
                 set->Messages || set->Terms || set->Rules);
    EXPECT_EQ(set->OrdinalIndex, 0);
    EXPECT_TRUE(set->ControlHeaders.empty() && set->ControlTrailers.empty());
}

TEST(MapReader, KeysAreExactAndUnknownOnesSkipped) {
    auto set = MapReader::Read(
        "{\"codes\":{\"1\":{\"C\":\",A,\"}},\"Format\":{\"deep\":[1,{\"x\":null}]},"
        "\"Messages\":{\"850\":{\"Format\":\"X12\",\"Extra\":[true],\"Version\":null}},"
        "\"Terms\":{\"1\":{\"Id\":3,\"u\":\"M\",\"Other\":{}}}}");
    EXPECT_FALSE(set->Codes.has_value());
    EXPECT_EQ(*set->GetMessage("850").Format, "X12");
    EXPECT_FALSE(set->GetMessage("850").Version.has_value());
    EXPECT_EQ(set->GetTerm(1).Id, 3);
    EXPECT_EQ(set->GetTerm(1).U, u'\0');
    EXPECT_FALSE(set->GetTerm(1).D.has_value());
}

TEST(MapReader, LaterKeysWin) {
    auto set = MapReader::Read(
        "{\"Codes\":{\"1\":{\"C\":\",A,\"}},\"Codes\":{\"2\":{\"C\":\",B,\"}},"
        "\"Terms\":{\"5\":{\"Id\":1,\"Id\":2},\"5\":{\"L\":7}},"
        "\"Segments\":{\"1\":{\"Tag\":\"N1\",\"Tag\":null}}}");
    EXPECT_EQ(set->Codes->size(), 1u);
    EXPECT_EQ(set->GetCodeSet(2), ",B,");
    EXPECT_EQ(set->GetTerm(5).Id, 0);  // the second entry replaces the first whole
    EXPECT_EQ(set->GetTerm(5).L, 7);
    EXPECT_FALSE(set->GetSegment(1).Tag.has_value());
}

TEST(MapReader, IntegerKeysAcceptSignAndLeadingZeros) {
    auto set = MapReader::Read(
        "{\"Terms\":{\"0026\":{\"O\":26},\"+7\":{},\"-1093379074\":{},\"-2147483648\":{},"
        "\"2147483647\":{}}}");
    for (int32_t key : {26, 7, -1093379074, INT32_MIN, INT32_MAX}) {
        EXPECT_TRUE(set->Terms->contains(key)) << key;
    }
}

TEST(MapReader, ValuesReadIntoRecords) {
    auto set = MapReader::Read(
        "{\"Elements\":{\"-5\":{\"Tag\":\"I01\",\"Min\":-2147483648,\"Max\":2147483647,"
        "\"T\":\"X12_ID\"}},"
        "\"Segments\":{\"1\":{\"Tag\":\"NM1\",\"FC\":10,\"SC\":-3,\"Rules\":[\"P0102\",\"C0304\","
        "\"P0102\"],\"SeqC\":\"1\",\"S\":[3,2,3]}},"
        "\"Composites\":{\"4\":{\"Tag\":\"C040\",\"Rules\":null,\"S\":null}},"
        "\"Terms\":{\"1\":{\"U\":\"\\u004D\",\"R\":\">1\",\"D\":\"Name_1\",\"PId\":-4}},"
        "\"Rules\":[{\"Id\":3,\"SubRules\":[{\"Elements\":[10,2]},{\"Elements\":[]}]}],"
        "\"OrdinalIndex\":-1}");
    const Element& element = set->GetElement(-5);
    EXPECT_EQ(element.Min, INT32_MIN);
    EXPECT_EQ(element.Max, INT32_MAX);
    EXPECT_EQ(*element.T, "X12_ID");
    const Segment& segment = set->GetSegment(1);
    EXPECT_EQ(segment.FC, 10);
    EXPECT_EQ(segment.SC, -3);
    EXPECT_EQ(*segment.Rules, (TextSet{"P0102", "C0304"}));
    EXPECT_EQ(*segment.S, (Ordinals{3, 2, 3}));
    EXPECT_FALSE(set->GetComposite(4).Rules.has_value());
    EXPECT_FALSE(set->GetComposite(4).S.has_value());
    const Term& term = set->GetTerm(1);
    EXPECT_EQ(term.U, u'M');
    EXPECT_EQ(*term.R, ">1");
    EXPECT_EQ(term.PId, -4);
    ASSERT_EQ(set->Rules->size(), 1u);
    const Rule& rule = set->Rules->front();
    EXPECT_EQ(rule.Id, 3);
    ASSERT_EQ(rule.SubRules->size(), 2u);
    EXPECT_EQ(*(*rule.SubRules)[0].Elements, (std::vector<int32_t>{10, 2}));
    EXPECT_TRUE((*rule.SubRules)[1].Elements->empty());
    EXPECT_EQ(set->OrdinalIndex, -1);
}

TEST(MapReader, IntegersOfEveryLengthRead) {
    // Near the end of the text and with more text after them.
    for (const char* tail : {"}", ",\"Pad\":\"................\"}"}) {
        for (int32_t value : {0, 7, -7, 42, 1234567, 12345678, -12345678, 10000000, 99999999,
                              123456789, 1000000000, INT32_MAX, INT32_MIN}) {
            auto set = MapReader::Read("{\"OrdinalIndex\":" + std::to_string(value) + tail);
            EXPECT_EQ(set->OrdinalIndex, value) << tail;
        }
    }
}

TEST(MapReader, UsageIsOneCharacterOfTheBasicPlane) {
    struct Case {
        const char* Json;
        char16_t Usage;
    };
    for (Case c : {Case{"\"M\"", u'M'}, Case{"\"\\u004F\"", u'O'}, Case{"\"\u00e9\"", u'\u00e9'},
                   Case{"\"\u20ac\"", u'\u20ac'}, Case{"\"\\uFFFF\"", u'\uffff'}}) {
        auto set = MapReader::Read(std::string("{\"Terms\":{\"1\":{\"U\":") + c.Json + "}}}");
        EXPECT_EQ(set->GetTerm(1).U, c.Usage) << c.Json;
    }
}

TEST(MapReader, LongRuleSetsKeepFirstAppearanceOrder) {
    std::string rules;
    std::vector<std::string> expected;
    for (int i = 0; i < 40; ++i) {
        rules += "\"R" + std::to_string(i % 25) + "\",";
        if (i < 25) expected.push_back("R" + std::to_string(i));
    }
    rules.pop_back();
    auto set = MapReader::Read("{\"Segments\":{\"1\":{\"Rules\":[" + rules + "]}}}");
    EXPECT_EQ(*set->GetSegment(1).Rules, expected);
}

TEST(MapReader, MessagesKeepDocumentOrder) {
    auto set = MapReader::Read(
        "{\"Messages\":{\"b\":{\"Type\":\"1\"},\"a\":{\"Type\":\"2\"},\"b\":{\"Type\":\"3\"}}}");
    std::vector<std::string> keys;
    for (const auto* entry : *set->Messages) keys.push_back(entry->first + *entry->second.Type);
    EXPECT_EQ(keys, (std::vector<std::string>{"b3", "a2"}));
}

// Maps are read one way when plainly written (printable ASCII strings without escapes, whole
// numbers, shallow nesting) and another way otherwise: both must give the same map.
TEST(MapReader, AnyWritingOfAMapReadsAlike) {
    const std::string plain = FixtureMap();
    if (plain.empty()) GTEST_SKIP() << "no fixture map";
    auto expected = MapReader::Read(plain);
    auto replaced = [&](std::string_view from, std::string_view to) {
        std::string text = plain;
        for (size_t at = text.find(from); at != std::string::npos;
             at = text.find(from, at + to.size())) {
            text.replace(at, from.size(), to);
        }
        return text;
    };
    const std::string deep = std::string(20, '[') + std::string(20, ']');
    const struct {
        const char* Name;
        std::string Json;
    } writings[] = {
        {"EscapedKeys", replaced("\"D\":", "\"\\u0044\":")},
        {"EscapedTexts", replaced("_1\"", "\\u005F1\"")},
        {"SpacedMembers", replaced("},\"", "} ,\r\n\t \"")},
        {"SpacedKeys", replaced("\":", "\" : ")},
        {"SpacedArrays", replaced(":[", ":[\n ")},
        {"DeepSkippedValue", "{\"Deep\":" + deep + "," + plain.substr(1)},
        {"LongSkippedNumber", "{\"Big\":12345678901234567890," + plain.substr(1)},
        {"NonAsciiSkippedText", "{\"Note\":\"caf\u00e9\"," + plain.substr(1)},
    };
    for (const auto& writing : writings) {
        SCOPED_TRACE(writing.Name);
        ASSERT_NE(writing.Json, plain);
        ExpectSameMap(*MapReader::Read(writing.Json), *expected);
    }
}

TEST(MapReader, TextsOutsidePlainAsciiReadAsWritten) {
    struct Case {
        const char* Json;
        const char* Name;
    };
    for (Case c :
         {Case{"\"Caf\u00e9\"", "Caf\u00e9"}, Case{"\"a\\\"b\"", "a\"b"},
          Case{"\"tab\\there\"", "tab\there"}, Case{"\"\x7f\"", "\x7f"}, Case{"\"\"", ""}}) {
        auto set = MapReader::Read(std::string("{\"Terms\":{\"1\":{\"D\":") + c.Json + "}}}");
        EXPECT_EQ(set->GetTerm(1).D, c.Name) << c.Json;
    }
}

TEST(MapReader, ReadsTheFixtureMaps) {
    for (const char* name : {"837_005010X222A1.json", "850_004010.json"}) {
        std::ifstream file(std::string(X12B_TEST_DATA) + "/maps/" + name, std::ios::binary);
        if (!file) GTEST_SKIP() << name;
        std::stringstream bytes;
        bytes << file.rdbuf();
        auto set = MapReader::Read(bytes.str());
        ASSERT_NE(set, nullptr);
        ASSERT_TRUE(set->Messages && !set->Messages->empty()) << name;
        ASSERT_TRUE(set->Terms.has_value());
        for (const auto& [ordinal, term] : *set->Terms) {
            EXPECT_LT(ordinal, set->OrdinalIndex) << name;
            EXPECT_EQ(term.O, ordinal) << name;
        }
    }
}

}  // namespace
}  // namespace x12
