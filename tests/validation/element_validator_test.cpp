#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "config/parse_config.h"
#include "model/exceptions.h"
#include "validation/element_validator.h"

using namespace x12;

namespace {

Element Def(std::string_view type, int32_t min = 0, int32_t max = 0) {
    // The type names outlive every element made here, as a map's texts outlive its records.
    static TextArena names;
    Element element;
    element.Tag = "1";
    element.T = names.Copy(type);
    element.Min = min;
    element.Max = max;
    return element;
}

ValidateOptions WithPattern(const std::string& pattern) {
    ValidateOptions options;
    options.Regex = std::make_shared<RegexSyntax>(pattern);
    return options;
}

struct TypeCase {
    const char* type;
    std::string value;
    int32_t code;
};

}  // namespace

TEST(ElementChecks, TypeChecksByTypeName) {
    const TypeCase cases[] = {
        // Numeric: one leading minus, digits of any script, no decimal mark.
        {"X12_N0", "0123", 0},
        {"X12_N2", "-15", 0},
        {"X12_N", "", 0},
        {"X12_N0", "-", 0},
        {"X12_N0", "\xd9\xa3\xd9\xa4", 0},  // Arabic-Indic digits
        {"X12_N0", "1-2", 29},
        {"X12_N0", "--1", 29},
        {"X12_N2", "1.5", 29},
        {"X12_N0", "+1", 29},
        {"X12_N0", " 1", 29},
        {"X12_NX", "12a", 29},
        // Decimal: digits, one mark anywhere, minus only first.
        {"X12_R", "12.50", 0},
        {"X12_R", ".5", 0},
        {"X12_R", "5.", 0},
        {"X12_R", "-", 0},
        {"X12_R", ".", 0},
        {"X12_R", "-.", 0},
        {"X12_R", "-.5", 0},
        {"X12_R", "+5", 30},
        {"X12_R", "5-", 30},
        {"X12_R", "1.2.3", 30},
        {"X12_R", "5.00^", 30},
        {"X12_R", "", 30},
        {"X12_R", "1E3", 30},
        {"X12_R", "1,5", 30},
        // Dates: 6 or 8 characters, exact calendar.
        {"X12_DT", "200229", 0},
        {"X12_DT", "210229", 26},
        {"X12_DT", "000229", 0},
        {"X12_DT", "20240229", 0},
        {"X12_DT", "19000229", 26},
        {"X12_DT", "20000229", 0},
        {"X12_DT", "20240230", 26},
        {"X12_DT", "20241301", 26},
        {"X12_DT", "20240001", 26},
        {"X12_DT", "00000101", 26},
        {"X12_DT", "99991231", 0},
        {"X12_DT", "2024011", 18},
        {"X12_DT", "20240101 ", 18},
        {"X12_DT", "2024 101", 26},
        {"X12_DT", "24010a", 26},
        // Bytes next to the digits, which an eight-byte read must not take for digits.
        {"X12_DT", "2024/101", 26},
        {"X12_DT", "202401:1", 26},
        {"X12_DT", "20240?01", 26},
        {"X12_DT", "2401@1", 26},
        // Times: 4, 6, 7 or 8 characters.
        {"X12_TM", "2359", 0},
        {"X12_TM", "0000", 0},
        {"X12_TM", "2400", 27},
        {"X12_TM", "1260", 27},
        {"X12_TM", "235959", 0},
        {"X12_TM", "235960", 27},
        {"X12_TM", "2359591", 0},
        {"X12_TM", "23595999", 0},
        {"X12_TM", "23595", 19},
        {"X12_TM", "235959999", 19},
        {"X12_TM", "12:0", 27},
        // Other names are not checked, nor are names that only begin like a known one.
        {"X12_ANX", "\xc3\xa9", 0},
        {"X12_DTM", "x", 0},
        {"x12_N0", "x", 0},
        {"X12_B", "x", 0},
        {"X12_", "x", 0},
    };
    const ValidateOptions options;
    for (const TypeCase& c : cases) {
        EXPECT_EQ(ElementValidator::ValidateX12Type(c.value, Def(c.type), options, ""), c.code)
            << c.type << " '" << c.value << "'";
    }
}

TEST(ElementChecks, IdentifierCodeLists) {
    const struct {
        std::string codes;
        std::string value;
        int32_t code;
    } cases[] = {
        {",AB,CD,", "AB", 0}, {",AB,CD,", "cd", 0},    {",AB,CD,", "A", 17}, {",AB,CD,", "ABC", 17},
        {",AB,CD,", "", 17},  {",AB,CD,", "AB,CD", 0},  // the raw search spans neighbouring codes
        {"", "anything", 0},  {",,,", "anything", 0},   // commas only: the alphanumeric check
                                                        // decides
    };
    const ValidateOptions options;
    for (const auto& c : cases) {
        for (const char* type : {"X12_ID", "X12_ID_I01"}) {
            EXPECT_EQ(ElementValidator::ValidateX12Type(c.value, Def(type), options, c.codes),
                      c.code)
                << type << " '" << c.value << "' in '" << c.codes << "'";
        }
    }
    // With a pattern, a list of commas only hands the value to it.
    const ValidateOptions digits = WithPattern("^[0-9]+$");
    EXPECT_EQ(ElementValidator::ValidateX12Type("12", Def("X12_ID"), digits, ",,"), 0);
    EXPECT_EQ(ElementValidator::ValidateX12Type("1A", Def("X12_ID"), digits, ",,"), 16);
}

TEST(ElementChecks, AlphanumericPattern) {
    const ValidateOptions none;
    EXPECT_EQ(ElementValidator::ValidateAN("\xc3\xa9", none), 0);

    const ValidateOptions upper = WithPattern("^[A-Z ]*$");
    const struct {
        std::string value;
        int32_t code;
    } cases[] = {
        {"ABC DEF", 0},
        {"", 0},
        {"abc", 16},
        {"CAF\xc3\x89", 16},  // an accented letter fails whatever the pattern says
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ElementValidator::ValidateAN(c.value, upper), c.code) << c.value;
    }
    // The pattern is searched, so without anchors a match anywhere is enough.
    const ValidateOptions loose = WithPattern("[0-9]");
    EXPECT_EQ(ElementValidator::ValidateAN("ab1", loose), 0);
    EXPECT_EQ(ElementValidator::ValidateAN("abc", loose), 16);
    EXPECT_EQ(ElementValidator::ValidateAN("\xc3\xa9"
                                           "1",
                                           loose),
              16);
}

TEST(ElementChecks, PatternSearchStopsAfterItsTimeLimit) {
    const ValidateOptions options = WithPattern("^(a+)+$");
    const std::string value = std::string(40, 'a') + "!";
    EXPECT_THROW(ElementValidator::ValidateAN(value, options), X12Exception);
    // The matcher stays usable after a stopped search.
    EXPECT_EQ(ElementValidator::ValidateAN("aaa", options), 0);
}

TEST(ElementChecks, ConfiguredDateAndTimePatterns) {
    ValidateOptions options;
    options.DateFormat = "ddMMyy";
    options.TimeFormat = "mmhh";
    EXPECT_EQ(ElementValidator::ValidateDate("290220", options), 0);
    EXPECT_EQ(ElementValidator::ValidateDate("300220", options), 26);
    EXPECT_EQ(ElementValidator::ValidateDate("2902201", options), 18);  // length still first
    EXPECT_EQ(ElementValidator::ValidateTime("5923", options), 0);
    EXPECT_EQ(ElementValidator::ValidateTime("2359", options), 27);

    options.DateFormat = "yyyy-MM";  // the length test still comes first
    EXPECT_EQ(ElementValidator::ValidateDate("2024-02", options), 18);
    options.DateFormat = "yyyy'-'M-d";
    EXPECT_EQ(ElementValidator::ValidateDate("2024-2-9", options), 0);
    options.DateFormat = "yyyyMM'01'";
    EXPECT_EQ(ElementValidator::ValidateDate("20240201", options), 0);
    EXPECT_EQ(ElementValidator::ValidateDate("20240202", options), 26);
    options.DateFormat = "yyyyMMQQ";  // a letter of no field: the parse fails
    EXPECT_EQ(ElementValidator::ValidateDate("20240101", options), 26);
    options.DateFormat = "'yyyyMMdd";  // unclosed quote
    EXPECT_EQ(ElementValidator::ValidateDate("20240101", options), 26);
    options.TimeFormat = "hh\\:mm";
    EXPECT_EQ(ElementValidator::ValidateTime("12:30", options), 19);
    EXPECT_EQ(ElementValidator::ValidateTime("1230", options), 27);
    options.TimeFormat = "hhmmsszz";
    EXPECT_EQ(ElementValidator::ValidateTime("12300000", options), 27);
}

TEST(ElementChecks, LengthCounts) {
    const struct {
        const char* type;
        int32_t min;
        int32_t max;
        std::string value;
        int32_t code;
    } cases[] = {
        {"X12_N0", 1, 3, "-123", 0},
        {"X12_N0", 1, 3, "-", 14},
        {"X12_N0", 1, 3, "--12", 0},  // every leading minus is left out
        {"X12_N0", 1, 3, "1234", 15},
        {"X12_R", 1, 4, "12.34", 0},
        {"X12_R", 1, 4, "-1234.5", 15},
        {"X12_R", 1, 4, ".", 14},
        {"X12_R", 1, 4, "1234", 0},
        {"X12_R", 1, 4, "12345", 15},
        {"X12_R", 3, 5, "1.5", 14},  // three bytes, two counted
        {"X12_AN", 2, 3, "-1", 0},  // other types count every character
        {"X12_AN", 2, 3, "a", 14},
        {"X12_AN", 2, 3, "abcd", 15},
        {"X12_AN", 1, 2, "\xc3\xa9\xc3\xa9", 0},  // counted in characters, not bytes
        {"X12_AN", 2, 5, "\xe2\x82\xac", 14},     // three bytes are still one character
        {"X12_AN", 1, 1, "\xf0\x9f\x98\x80",
         15},                                  // one character beyond the basic plane counts two
        {"X12_ID", 0, 0, "anything long", 0},  // both 0: no check
        {"X12_DT", 8, 8, "240101", 14},
    };
    const ValidateOptions options;
    for (const auto& c : cases) {
        EXPECT_EQ(ElementValidator::ValidateLength(c.value, Def(c.type, c.min, c.max), options),
                  c.code)
            << c.type << " '" << c.value << "'";
    }
    ValidateOptions comma;
    comma.DecimalMark = U',';
    EXPECT_EQ(ElementValidator::ValidateLength("12,34", Def("X12_R", 1, 4), comma), 0);
    EXPECT_EQ(ElementValidator::ValidateLength("12.34", Def("X12_R", 1, 4), comma), 15);
    EXPECT_EQ(ElementValidator::ValidateR("12,34", comma), 0);
    EXPECT_EQ(ElementValidator::ValidateR("12.34", comma), 30);
}

TEST(ElementChecks, DatePeriods) {
    const struct {
        std::optional<std::string> qualifier;
        std::string value;
        int32_t code;
    } cases[] = {
        {"RD8", "20240101-20240131", 0},
        {"RD8", "20240101 - 20240131", 0},
        {"RD8", "20240131-20240101", 0},  // order is not compared
        {"RD8", "20240101-20240102-20240103", 0},
        {"RD8", "20240101", 31},
        {"RD8", "20240101-", 26},
        {"RD8", "-20240101", 26},
        {"RD8", "20240101--20240102", 26},
        {"RD8", "20240101-20240230", 26},
        {"RD8", "", 26},
        {"D8", "20240101", 0},
        {"D8", "20240101-20240131", 32},
        {"D8", "20241301-20240131", 26},
        {"D8", "240101", 26},
        {"d8", "garbage", 0},
        {"DT", "garbage", 0},
        {std::nullopt, "garbage", 0},
    };
    const ValidateOptions options;
    for (const auto& c : cases) {
        std::optional<std::string_view> qualifier;
        if (c.qualifier) qualifier = *c.qualifier;
        EXPECT_EQ(ElementValidator::ValidateDtp(c.value, qualifier, options), c.code)
            << c.qualifier.value_or("(none)") << " '" << c.value << "'";
    }
}

TEST(ElementChecks, FailuresThatEndReading) {
    const ValidateOptions options;
    Element untyped;
    untyped.Tag = "93";
    EXPECT_THROW(ElementValidator::ValidateX12Type("x", untyped, options, ""), X12Exception);
    // A typeless element still gets its length checked.
    untyped.Min = 2;
    untyped.Max = 3;
    EXPECT_EQ(ElementValidator::ValidateLength("x", untyped, options), 14);
}
