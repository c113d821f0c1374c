#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/exceptions.h"
#include "x12out/writer_helpers.h"
#include "x12out/x12_writer.h"

using namespace x12;

namespace {

Separators Standard() {
    Separators s;
    s.DataElement = U'*';
    s.Segment = U'~';
    s.ComponentDataElement = U':';
    s.RepetitionDataElement = U'^';
    return s;
}

std::string Build(std::string_view json, const Separators& separators = Standard()) {
    X12Writer writer(json, separators);
    return writer.WriteToEnd("");
}

// The same text made one segment per Write, which feeds the parser in short slices.
std::string Merge(std::string_view json, const Separators& separators = Standard()) {
    X12Writer writer(json, separators);
    std::string text;
    while (writer.Write()) text += TrimStart(writer.SegmentText());
    return text;
}

std::string FailureOf(std::string_view json, const Separators& separators = Standard()) {
    try {
        Build(json, separators);
    } catch (const JsonException& e) {
        return e.what();
    }
    return "no failure";
}

struct WriteCase {
    const char* name;
    const char* json;
    const char* x12;
};

}  // namespace

TEST(WriterSegments, ElementsCompositesAndRepetitions) {
    const WriteCase cases[] = {
        {"gap between positions", R"({"AB":{"E_01":"x","E_02":"y","E_05":"z"}})", "AB*x*y***z~"},
        {"position not above the previous", R"({"AB":{"E_02":"x","E_01":"y"}})", "AB**x*y~"},
        {"numbers, null and booleans are empty",
         R"({"AB":{"E_01":5,"E_02":null,"E_03":true,"E_04":"x","E_05":1.5}})", "AB****x*~"},
        {"segment without keys", R"({"AB":{}})", "AB~"},
        {"composite", R"({"AB":{"E_01":{"C_01":"a","C_02":"b"},"E_02":"c"}})", "AB*a:b*c~"},
        {"composite starting at 3", R"({"AB":{"E_01":{"C_03":"a"}}})", "AB*::a~"},
        {"composite with a gap", R"({"AB":{"E_01":{"C_01":"a","C_04":"b"}}})", "AB*a:::b~"},
        {"empty composite", R"({"AB":{"E_01":{},"E_02":"x"}})", "AB**x~"},
        {"repeated element", R"({"AB":{"E_01":["a","b","c"],"E_02":"d"}})", "AB*a^b^c*d~"},
        {"repeated composite", R"({"AB":{"E_01":[{"C_01":"a","C_02":"b"},{"C_02":"c"}]}})",
         "AB*a:b^:c~"},
        {"array of segments", R"({"AB":[{"E_01":"1"},{"E_01":"2"}]})", "AB*1~AB*2~"},
        {"loops and groups pass through",
         R"({"Loop_2000":{"NM1_Name":{"E_01":"x"},"Loop_2100":[{"REF_A":{"E_01":"y"}},)"
         R"({"REF_A":{"E_01":"z"}}]},"Transactions":[{"SE":{"E_01":"3"}}]})",
         "NM1*x~REF*y~REF*z~SE*3~"},
        {"free names ignored", R"({"ST_Head":{"E_01":"1"},"Model":"m","SegmentDelimiter":"!"})",
         "ST*1~"},
        {"unescaped values", R"({"AB":{"E_01":"\u00e9\"\\A"}})", "AB*\xC3\xA9\"\\A~"},
        {"braces inside keys and values", R"({"A}_x":{"E_01":"}}x}","E_02":"{"}})", "A}*}}x}*{~"},
        {"leading white space removed", R"({" AB":{"E_01":"x"}})", "AB*x~"},
        {"signs and blanks in positions", R"({"AB":{"E_ +3 ":"x","E_-1":"y"}})", "AB***x*y~"},
        {"segment given as null", R"({"AB":null,"CD":{}})", "CD~"},
    };
    for (const WriteCase& c : cases) {
        EXPECT_EQ(Build(c.json), c.x12) << c.name;
        EXPECT_EQ(Merge(c.json), c.x12) << c.name;
    }
}

TEST(WriterSegments, TagsOfSegmentKeys) {
    const std::string notExpected = "Invalid JSON - property name E_1 was not expected";
    const std::pair<std::string, std::string> cases[] = {
        {"N", "N"},
        {"NM1", "NM1"},
        {"AB_", "AB"},
        {"DTP_ServiceDate", "DTP"},
        {"A_B_C", "A"},
        {"_X", "_X"},
        {"\xC3\xA9_x", "\xC3\xA9"},
        {"\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9\xC3\xA9"},
        {"\xF0\x9D\x84\x9E"
         "A",
         "\xF0\x9D\x84\x9E"
         "A"},
        {"ABCD", ""},
        {"Loop2000A", ""},
        {"ABCD_1", ""},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", ""},
    };
    for (const auto& [key, tag] : cases) {
        const std::string json = R"({")" + key + R"(":{"E_1":"a"}})";
        if (tag.empty()) {
            EXPECT_EQ(FailureOf(json), notExpected) << key;
        } else {
            EXPECT_EQ(Build(json), tag + "*a~") << key;
            EXPECT_EQ(Merge(json), tag + "*a~") << key;
        }
    }
}

TEST(WriterSegments, Failures) {
    Separators noRepetition = Standard();
    noRepetition.RepetitionDataElement.reset();
    EXPECT_EQ(FailureOf(R"({"AB":{"NoPosition":"x"}})"), "Invalid element NoPosition");
    EXPECT_EQ(FailureOf(R"({"AB":{"E_x":"x"}})"), "Invalid element E_x");
    EXPECT_EQ(FailureOf(R"({"Version":"1"})"),
              "Invalid JSON - property name Version was not expected");
    EXPECT_EQ(FailureOf(R"({"Groups":["x"]})"),
              "Invalid JSON - property name Groups was not expected");
    EXPECT_EQ(FailureOf(R"({"AB":{"E_01":["a","b"]}})", noRepetition),
              "Invalid repetition separator");
    EXPECT_EQ(FailureOf(R"({"AB":{"E_01":[{"C_01":"a"},{"C_01":"b"}]}})", noRepetition),
              "Invalid repetition separator");
    // One repeated value needs no separator.
    EXPECT_EQ(Build(R"({"AB":{"E_01":["a"]}})", noRepetition), "AB*a~");
}

TEST(WriterSegments, ElementPositionsAndTags) {
    const std::pair<const char*, int32_t> positions[] = {
        {"A_1", 1},
        {"A_01", 1},
        {"A_ 7 ", 7},
        {"A_+7", 7},
        {"A_-7", -7},
        {"Ab_\t12\n", 12},
        {"A_2147483647", 2147483647},
        {"A_-2147483648", INT32_MIN},
        {"LongElementName_3", 3},
        {"ElementNam_12", 12},
    };
    for (const auto& [key, position] : positions) {
        EXPECT_EQ(WriterHelpers::GetElementPosition(key), position) << key;
    }
    for (const char* key : {"A", "_1", "A_", "A_x", "A_1.0", "A_2147483648", "A_+", "A_- 1",
                            "A_1_2", "A_1 2", "A_\xD9\xA1", "Element_Name_", "NoUnderscoreAtAll"}) {
        EXPECT_THROW(WriterHelpers::GetElementPosition(key), JsonException) << key;
    }
    const std::pair<const char*, const char*> tags[] = {
        {"NM1_Name", "NM1"}, {"ISA", "ISA"}, {"_X", "_X"}, {"Loop_1000", "Loop"}, {"A_B_C", "A"},
    };
    for (const auto& [key, tag] : tags) EXPECT_EQ(WriterHelpers::GetSegmentTag(key), tag) << key;
}

TEST(WriterSegments, SeparatorInjectionIsRefused) {
    const std::pair<const char*, const char*> refused[] = {
        {"element separator", R"({"AB":{"E_01":"a*b"}})"},
        {"terminator", R"({"AB":{"E_01":"a~NM1"}})"},
        {"escaped terminator", R"({"AB":{"E_01":"a\u007eb"}})"},
        {"component separator in a component", R"({"AB":{"E_01":{"C_01":"a:b"}}})"},
        {"repetition separator in a repeated value", R"({"AB":{"E_01":["a^b"]}})"},
        {"repetition separator in a repeated composite", R"({"AB":{"E_01":[{"C_01":"a^b"}]}})"},
        {"separator in the tag", R"({"A*B":{"E_01":"x"}})"},
        {"separator at the end of a long value", R"({"AB":{"E_01":"abcdefghijklmnopqrs*"}})"},
        {"separator inside a long value", R"({"AB":{"E_01":"abcdefgh~ijklmnopqrst"}})"},
        {"component separator in a long component",
         R"({"AB":{"E_01":{"C_01":"abcdefghijklmnopq:r"}}})"},
        {"position above the limit", R"({"AB":{"E_1000":"x"}})"},
        {"huge gap after a negative position", R"({"AB":{"E_-2147483648":"x","E_5":"y"}})"},
    };
    for (const auto& [name, json] : refused) {
        EXPECT_THROW(Build(json), JsonException) << name;
    }
    // Separators of other kinds are ordinary text where the reader keeps them too.
    EXPECT_EQ(Build(R"({"AB":{"E_01":"a:b","E_02":"c^d","E_03":{"C_01":"e^f"}}})"),
              "AB*a:b*c^d*e^f~");
    EXPECT_EQ(Build(R"({"AB":{"E_01":"abcdefghijklmnopq:r^s"}})"), "AB*abcdefghijklmnopq:r^s~");
    EXPECT_EQ(Build(R"({"AB":{"E_999":"x"}})"), "AB" + std::string(999, '*') + "x~");
    EXPECT_EQ(FailureOf(R"({"AB":{"E_01":"a*b"}})"),
              "Invalid JSON - the value of E_01 holds a separator, which X12 cannot escape");

    Separators wide = Standard();
    wide.DataElement = U'\u00A7';
    EXPECT_THROW(Build("{\"AB\":{\"E_01\":\"a\xC2\xA7\"}}", wide), JsonException);
    EXPECT_EQ(Build("{\"AB\":{\"E_01\":\"a\xC2\xA8\"}}", wide),
              "AB\xC2\xA7"
              "a\xC2\xA8~");
}

TEST(WriterSegments, WriteHandsOutOneSegmentAtATime) {
    X12Writer writer(R"([{"AB":{"E_01":"1"},"Loop_1":{"CD":[{"E_01":{"C_02":"x"}},{}]}}])",
                     Standard());
    std::vector<std::string> segments;
    while (writer.Write()) segments.emplace_back(writer.SegmentText());
    EXPECT_EQ(segments, (std::vector<std::string>{"AB*1~", "CD*:x~", "CD~"}));
    EXPECT_FALSE(writer.Write());
}

TEST(WriterSegments, FailureIsRaisedAgain) {
    X12Writer writer(R"({"AB":{"E_01":"1"},"CD":{"Bad":"x"},"EF":{}})", Standard());
    ASSERT_TRUE(writer.Write());
    for (int i = 0; i < 2; ++i) {
        try {
            writer.Write();
            FAIL() << "no failure";
        } catch (const JsonException& e) {
            EXPECT_STREQ(e.what(), "Invalid element Bad");
        }
    }
}

TEST(WriterSegments, ReaderFailures) {
    std::string deep64 = R"({"Model":)" + std::string(63, '[') + std::string(63, ']') + "}";
    std::string deep65 = R"({"Model":)" + std::string(64, '[') + std::string(64, ']') + "}";
    EXPECT_EQ(Build(deep64), "");
    const std::pair<const char*, std::string> failing[] = {
        {"text after the value", R"({"AB":{}} x)"}, {"second value", R"({"AB":{}}{})"},
        {"cut off", R"({"AB":{"E_01":"x")"},        {"trailing comma", R"({"AB":{"E_01":"x",}})"},
        {"comment", R"({"AB":{}/* c */})"},         {"more than 64 levels", deep65},
    };
    for (const auto& [name, json] : failing) {
        std::string failure = FailureOf(json);
        EXPECT_EQ(failure.rfind("Invalid JSON - ", 0), 0u) << name << ": " << failure;
        EXPECT_THROW(Merge(json), JsonException) << name;
    }
    EXPECT_EQ(Build("{\"AB\":{}} \r\n\t "), "AB~");
}

TEST(WriterSegments, LongValues) {
    // Far longer than any slice or buffer, with braces that cut the slices mid-string.
    std::string value;
    for (int i = 0; i < 20000; ++i) value += "abc}{\\u00e9";
    std::string json = R"({"AB":{"E_01":")" + value + R"(","E_02":"z"}})";
    std::string expected;
    for (int i = 0; i < 20000; ++i) expected += "abc}{\xC3\xA9";
    EXPECT_EQ(Build(json), "AB*" + expected + "*z~");
    EXPECT_EQ(Merge(json), "AB*" + expected + "*z~");
}
