#include <gtest/gtest.h>

#include <string>

#include "model/exceptions.h"
#include "x12out/x12_writer.h"

using namespace x12;

namespace {

// Sixteen ISA values; value 11 is the repetition separator and value 16 the component one.
std::string IsaValues(const std::string& isa11 = "\"^\"", const std::string& isa16 = "\":\"") {
    std::string isa;
    for (int i = 1; i <= 16; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "\"I_%02d\":", i);
        isa += (i > 1 ? "," : "") + std::string(key);
        isa += i == 11 ? isa11 : i == 16 ? isa16 : "\"v" + std::to_string(i) + "\"";
    }
    return isa;
}

std::string Head(const std::string& terminator = "\"~\"", const std::string& element = "\"*\"",
                 const std::string& isa = IsaValues()) {
    return R"([{"SegmentDelimiter":)" + terminator + R"(,"DataElementDelimiter":)" + element +
           R"(,"ISA":{)" + isa + "}}]";
}

struct HeadCase {
    const char* name;
    std::string json;
    const char* failure;
};

}  // namespace

TEST(WriterSeparators, FailuresOfTheHead) {
    const HeadCase cases[] = {
        {"empty input", "", "Invalid JSON"},
        {"white space only", "  \n", "Invalid JSON"},
        {"a text", R"("abc")", "Invalid JSON"},
        {"an empty array", "[]", "Invalid JSON"},
        {"an array of numbers", "[1]", "Invalid JSON"},
        {"an array of arrays", "[[{}]]", "Invalid JSON"},
        {"an empty object", "{}", "Missing SegmentDelimiter"},
        {"delimiters swapped", R"({"DataElementDelimiter":"*","SegmentDelimiter":"~"})",
         "Missing SegmentDelimiter"},
        {"key differs in case", R"({"segmentDelimiter":"~"})", "Missing SegmentDelimiter"},
        {"terminator and line feed", Head(R"("~\n")"), "Invalid SegmentDelimiter"},
        {"empty terminator", Head(R"("")"), "Invalid SegmentDelimiter"},
        {"terminator as number", Head("5"), "Invalid SegmentDelimiter"},
        {"terminator outside the BMP", Head("\"\xF0\x9F\x98\x80\""), "Invalid SegmentDelimiter"},
        {"second key missing", R"({"SegmentDelimiter":"~"})", "Missing DataElementDelimiter"},
        {"second key other", R"({"SegmentDelimiter":"~","ISA":{}})",
         "Missing DataElementDelimiter"},
        {"empty element separator", Head("\"~\"", R"("")"), "Invalid DataElementDelimiter"},
        {"element separator null", Head("\"~\"", "null"), "Invalid DataElementDelimiter"},
        {"element separator NUL", Head("\"~\"", R"("\u0000")"), "Invalid element separator"},
        {"repetition of two characters", Head("\"~\"", "\"*\"", IsaValues(R"("^^")")),
         "Invalid repetition separator"},
        {"empty component", Head("\"~\"", "\"*\"", IsaValues("\"^\"", R"("")")),
         "Invalid component separator"},
        {"ends before the 16th value",
         R"([{"SegmentDelimiter":"~","DataElementDelimiter":"*","ISA":{"I_01":"a")",
         "Invalid component separator"},
        {"NUL checked before the missing component",
         R"({"SegmentDelimiter":"~","DataElementDelimiter":"\u0000","ISA":{}})",
         "Invalid element separator"},
    };
    for (const HeadCase& c : cases) {
        try {
            X12Writer writer(c.json);
            ADD_FAILURE() << c.name << ": no failure";
        } catch (const JsonException& e) {
            EXPECT_STREQ(e.what(), c.failure) << c.name;
        }
    }
}

TEST(WriterSeparators, SyntaxErrorInTheHeadIsTheReadersError) {
    try {
        X12Writer writer(R"({"SegmentDelimiter":"~",,)");
        FAIL() << "no failure";
    } catch (const JsonException& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Invalid JSON - ", 0), 0u) << e.what();
    }
}

TEST(WriterSeparators, ReadFromTheHead) {
    struct Case {
        const char* name;
        std::string json;
        char32_t terminator, element, repetition, component;
    } cases[] = {
        {"array of interchanges", Head(), U'~', U'*', U'^', U':'},
        {"single interchange object", Head().substr(1, Head().size() - 2), U'~', U'*', U'^', U':'},
        {"byte-order mark", "\xEF\xBB\xBF" + Head(), U'~', U'*', U'^', U':'},
        {"escaped and non-ASCII", Head(R"("\u007E")", "\"\xC2\xA7\"", IsaValues("\"U\"")), U'~',
         U'\u00A7', U'U', U':'},
        {"letters, digits and white space", Head(R"("\n")", "\"A\"", IsaValues("\"1\"", "\" \"")),
         U'\n', U'A', U'1', U' '},
        // Numbers are not counted, so the 11th and 16th text values come one later.
        {"a number shifts the count",
         R"({"SegmentDelimiter":"~","DataElementDelimiter":"*","ISA":{"I_01":7,)" + IsaValues() +
             R"(,"I_17":"!"}})",
         U'~', U'*', U'^', U':'},
    };
    for (const Case& c : cases) {
        X12Writer writer(c.json);
        const Separators& s = writer.GetSeparators();
        EXPECT_EQ(s.Segment, c.terminator) << c.name;
        EXPECT_EQ(s.DataElement, c.element) << c.name;
        EXPECT_EQ(s.RepetitionDataElement, c.repetition) << c.name;
        EXPECT_EQ(s.ComponentDataElement, c.component) << c.name;
    }
}

TEST(WriterSeparators, GivenSeparatorsNeedATerminator) {
    Separators separators;
    separators.DataElement = U'*';
    X12Writer writer(R"({"AB":{"E_01":"x"}})", separators);
    EXPECT_THROW(writer.Write(), ArgumentNullException);
    EXPECT_THROW(X12Writer{std::string_view{}}, ArgumentNullException);
}
