#include "validation/balancing_rules.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/result_code.h"
#include "model/exceptions.h"
#include "model/rule.h"
#include "support/parse_harness.h"
#include "support/scratch_dir.h"
#include "validation/decimal.h"

using namespace x12;

namespace {

NumberFormat Points() { return {".", ",", "+", "-"}; }
NumberFormat Commas() { return {",", ".", "+", "-"}; }

std::optional<std::string> Read(const std::string& text, const NumberFormat& format) {
    const std::optional<Decimal> value = Decimal::Parse(text, format);
    if (!value) return std::nullopt;
    return value->ToString(Points());
}

Decimal D(const std::string& text) { return *Decimal::Parse(text, Points()); }

Rule MakeRule(int32_t id, std::vector<std::vector<int32_t>> parts) {
    Rule rule;
    rule.Id = id;
    rule.SubRules.emplace();
    for (auto& elements : parts) rule.SubRules->push_back(SubRule{std::move(elements)});
    return rule;
}

// One element fed to a rule: segment ordinal, driver position, element position, text.
struct Feed {
    int32_t segment;
    int32_t index;
    int32_t position;
    std::string text;
};

// The feeds, then the check at an SE at driver position endIndex.
std::vector<ElementFinding> Feeding(BalancingRule& rule, const std::vector<Feed>& feeds,
                                    int32_t endIndex = 9) {
    std::vector<ElementFinding> findings;
    for (const Feed& f : feeds) {
        rule.Add(f.segment, f.index, 500 + f.position, f.position, f.text, findings);
    }
    rule.Validate(findings, endIndex);
    return findings;
}

// A rule over one group: s0 is segment 10 element 1 and the others segment 20's elements.
std::vector<ElementFinding> RunKind(int32_t id, const std::vector<std::string>& sums) {
    std::vector<int32_t> others = {20};
    for (size_t i = 1; i < sums.size(); ++i) others.push_back(static_cast<int32_t>(i));
    BalancingRule rule(MakeRule(id, {{10, 1}, others}));
    std::vector<Feed> feeds = {{10, 3, 1, sums[0]}};
    for (size_t i = 1; i < sums.size(); ++i) {
        feeds.push_back({20, 4, static_cast<int32_t>(i), sums[i]});
    }
    return Feeding(rule, feeds);
}

}  // namespace

TEST(Decimal, ReadsInTheHostNumberFormat) {
    const struct {
        std::string text;
        NumberFormat format;
        std::optional<std::string> expected;
    } cases[] = {
        {"5.00", Points(), "5.00"},
        {"1,000.50", Points(), "1000.50"},
        {"1,0,00.5", Points(), "1000.5"},
        {"1.000,50", Commas(), "1000.50"},
        {"1,000.50", Commas(), std::nullopt},
        {" -5 ", Points(), "-5"},
        {"5-", Points(), "-5"},
        {"5 -", Points(), "-5"},
        {"+5", Points(), "5"},
        {".5", Points(), "0.5"},
        {"5.", Points(), "5"},
        {"-0.00", Points(), "0.00"},
        {"0012", Points(), "12"},
        {"(5)", Points(), std::nullopt},
        {"1E3", Points(), std::nullopt},
        {"ABC", Points(), std::nullopt},
        {"", Points(), std::nullopt},
        {"-", Points(), std::nullopt},
        {".", Points(), std::nullopt},
        {",5", Points(), std::nullopt},
        {"- 5", Points(), std::nullopt},
        {"-5-", Points(), std::nullopt},
        {"1.2.3", Points(), std::nullopt},
        {"$5", Points(), std::nullopt},
        {"\xd9\xa3", Points(), std::nullopt},
        // The edges of the range: 2^96 - 1 reads, one more does not.
        {"79228162514264337593543950335", Points(), "79228162514264337593543950335"},
        {"-79228162514264337593543950335", Points(), "-79228162514264337593543950335"},
        {"79228162514264337593543950336", Points(), std::nullopt},
        {"79228162514264337593543950335.5", Points(), std::nullopt},
        {"79228162514264337593543950335.4", Points(), "79228162514264337593543950335"},
        {"100000000000000000000000000000000000", Points(), std::nullopt},
        // Scale stops at 28; beyond it the value is rounded half to even.
        {"0.1234567890123456789012345678", Points(), "0.1234567890123456789012345678"},
        {"0.00000000000000000000000000005", Points(), "0.0000000000000000000000000000"},
        {"0.00000000000000000000000000015", Points(), "0.0000000000000000000000000002"},
        {"0.000000000000000000000000000051", Points(), "0.0000000000000000000000000001"},
        {"9.9999999999999999999999999999", Points(), "10.000000000000000000000000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Read(c.text, c.format), c.expected) << "'" << c.text << "'";
    }
    // Longer symbols, as some locales have them.
    const NumberFormat wide = {"\xd9\xab", "\xe2\x80\xaf", "+", "\xe2\x88\x92"};
    EXPECT_EQ(Read("1\xe2\x80\xaf"
                   "000\xd9\xab"
                   "5",
                   wide),
              "1000.5");
    EXPECT_EQ(Read("\xe2\x88\x92"
                   "2",
                   wide),
              "-2");
    EXPECT_EQ(D("-1.5").ToString(wide),
              "\xe2\x88\x92"
              "1\xd9\xab"
              "5");
}

TEST(Decimal, ArithmeticAndComparison) {
    EXPECT_EQ((D("100.00") + D("50")).ToString(Points()), "150.00");
    EXPECT_EQ((D("1") - D("1.000")).ToString(Points()), "0.000");
    EXPECT_EQ((D("2.5") - D("7")).ToString(Points()), "-4.5");
    EXPECT_EQ((D("-2.5") + D("-0.25")).ToString(Points()), "-2.75");
    EXPECT_EQ(D("1.5"), D("1.50"));
    EXPECT_EQ(D("0"), D("-0.0"));
    EXPECT_LT(D("-2"), D("-1.5"));
    EXPECT_LT(D("-0.1"), D("0"));
    EXPECT_GT(D("10"), D("9.99999"));
    // A sum that needs more than 96 bits gives up scale before it overflows.
    EXPECT_EQ((D("7.9228162514264337593543950335") + D("1")).ToString(Points()),
              "8.922816251426433759354395034");
    const Decimal max = D("79228162514264337593543950335");
    EXPECT_THROW(max + D("1"), DecimalOverflow);
    EXPECT_THROW(-max - D("1"), DecimalOverflow);
    EXPECT_EQ((max - max).ToString(Points()), "0");
}

TEST(Decimal, CurrentFormatComesFromTheThreadLocale) {
    std::setlocale(LC_ALL, "C");
    const NumberFormat format = NumberFormat::Current();
    EXPECT_EQ(format.DecimalSeparator, ".");
    EXPECT_EQ(format.GroupSeparator, "");
    EXPECT_EQ(format.PositiveSign, "+");
    EXPECT_EQ(format.NegativeSign, "-");
    EXPECT_EQ(ParseInt32(" -12 ", format), -12);
    EXPECT_EQ(ParseInt32("+7", format), 7);
    EXPECT_EQ(ParseInt32("2147483648", format), std::nullopt);
    EXPECT_EQ(ParseInt32("-2147483648", format), INT32_MIN);
    EXPECT_EQ(ParseInt32("- 1", format), std::nullopt);
}

TEST(BalancingRules, GroupTotalAgainstItsItems) {
    const Rule definition = MakeRule(1, {{10, 3}, {20, 2}});
    BalancingRule passing(definition);
    EXPECT_TRUE(
        Feeding(passing, {{10, 4, 3, "5.00"}, {20, 5, 2, "2.50"}, {20, 6, 2, "2.5"}}).empty());

    BalancingRule failing(definition);
    const auto findings = Feeding(failing, {{10, 4, 1, "ignored"},
                                            {10, 4, 3, "5.00"},
                                            {20, 5, 2, "2.50"},
                                            {20, 6, 2, "2.4"},
                                            {20, 6, 3, "99"}});
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].Code, ResultCode::BalancingFailed);
    EXPECT_EQ(findings[0].Index, 5);
    EXPECT_EQ(findings[0].SegmentOrdinal, 10);
    EXPECT_EQ(findings[0].ElementIndex, 3);
    EXPECT_EQ(findings[0].ElementOrdinal, 503);
    EXPECT_EQ(findings[0].CompositeIndex, 1);
    EXPECT_EQ(findings[0].RepetitionIndex, 0);
    EXPECT_EQ(findings[0].Data, "5.00");
    // Checking resets the sums and the anchor.
    EXPECT_EQ(failing.AnchorIndex(), 0);
    for (const auto& [key, sum] : failing.Sums()) EXPECT_TRUE(sum.IsZero());
}

TEST(BalancingRules, EachAnchorOccurrenceClosesThePreviousGroup) {
    BalancingRule rule(MakeRule(1, {{10, 3}, {20, 2}}));
    const auto findings = Feeding(rule, {{10, 1, 3, "5"},
                                         {20, 2, 2, "4"},  // fails
                                         {10, 3, 3, "7"},
                                         {20, 4, 2, "7"},  // passes
                                         {10, 5, 3, "1"},
                                         {20, 6, 2, "2"}});  // fails at the end
    ASSERT_EQ(findings.size(), 2u);
    EXPECT_EQ(findings[0].Index, 2);
    EXPECT_EQ(findings[0].Data, "5");
    EXPECT_EQ(findings[1].Index, 6);
    EXPECT_EQ(findings[1].Data, "1");
}

TEST(BalancingRules, WithoutAnchorTheTotalIsZeroAndTheFindingLiesAtTheSe) {
    BalancingRule rule(MakeRule(1, {{10, 3}, {20, 2}}));
    const auto findings = Feeding(rule, {{20, 2, 2, "4"}, {30, 3, 2, "4"}, {0, 4, 2, "4"}}, 5);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].Index, 6);
    EXPECT_EQ(findings[0].SegmentOrdinal, 10);
    EXPECT_EQ(findings[0].ElementIndex, 3);
    EXPECT_EQ(findings[0].ElementOrdinal, 0);
    EXPECT_EQ(findings[0].Data, "0");
    // A group whose summed texts do not read compares zeros and passes.
    EXPECT_TRUE(Feeding(rule, {{10, 1, 3, "(5)"}, {20, 2, 2, "1E3"}, {20, 3, 2, ""}}).empty());
}

TEST(BalancingRules, KindFormulas) {
    const std::string z = "0";
    const struct {
        int32_t id;
        std::vector<std::string> sums;
        std::optional<std::string> data;
    } cases[] = {
        {1, {"3", "3.00"}, std::nullopt},
        {5, {"3", "2"}, "3"},
        {6, {"-3", "-3"}, std::nullopt},
        {10, {"3", "-3"}, "3"},
        {1, {"3", "1", "2"}, std::nullopt},  // wrong number of pairs: never reports
        // s0 - (s2..s7) - (s8..s13) = s1
        {2,
         {"100", "40", "10", "10", "10", "10", "10", "0", "1", "1", "1", "1", "1", "5"},
         std::nullopt},
        {2, {"100", "41", "10", "10", "10", "10", "10", "0", "1", "1", "1", "1", "1", "5"}, "41"},
        // s0 - (s2..s7) = s1
        {3, {"50.5", "20.5", "5", "5", "5", "5", "5", "5"}, std::nullopt},
        {3, {"50.5", "20", "5", "5", "5", "5", "5", "5"}, "20"},
        // s1 negative: s0 must be 0; otherwise s1 - (s2..s7) = s0
        {4, {"0", "-3", "9", z, z, z, z, z}, std::nullopt},
        {4, {"1", "-3", "9", z, z, z, z, z}, "1"},
        {4, {"4", "10", "1", "1", "1", "1", "1", "1"}, std::nullopt},
        {4, {"5", "10", "1", "1", "1", "1", "1", "1"}, "5"},
        // only when s2 is above 0: s0 = s1 + s2
        {7, {"9", "1", "0"}, std::nullopt},
        {8, {"9", "1", "-1"}, std::nullopt},
        {7, {"3", "1", "2"}, std::nullopt},
        {8, {"4", "1", "2"}, "4"},
        {9, {"9", "1", "0"}, "9"},
        {9, {"1", "3", "-2"}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto findings = RunKind(c.id, c.sums);
        std::optional<std::string> data;
        if (!findings.empty()) data = findings[0].Data;
        EXPECT_LE(findings.size(), 1u);
        EXPECT_EQ(data, c.data) << "kind " << c.id << " over " << c.sums.size() << " sums";
    }
}

TEST(BalancingRules, UnusableRules) {
    const auto initFails = [](const Rule& rule) {
        EXPECT_THROW(BalancingRule{rule}, X12Exception);
    };
    Rule missing;
    missing.Id = 1;
    initFails(missing);
    initFails(MakeRule(1, {}));
    initFails(MakeRule(1, {{10}}));
    initFails(MakeRule(1, {{10, 1}, {}}));
    initFails(MakeRule(1, {{10, 1}, {20, 2, 2}}));
    initFails(MakeRule(1, {{10, 1, 2}, {10, 1}}));
    Rule absentPart = MakeRule(1, {{10, 1}});
    absentPart.SubRules->push_back(SubRule{});
    initFails(absentPart);
    // A later part may name no element.
    EXPECT_NO_THROW(BalancingRule(MakeRule(1, {{10, 1}, {20}})));

    BalancingRule unknown(MakeRule(11, {{10, 1}, {20, 2}}));
    std::vector<ElementFinding> findings;
    unknown.Add(10, 1, 0, 1, "5", findings);
    try {
        unknown.Add(10, 2, 0, 1, "5", findings);  // the second anchor checks the first group
        FAIL() << "kind 11 was checked";
    } catch (const X12Exception& e) {
        EXPECT_STREQ(e.what(), "Rule with id = 11 does not exist.");
    }
}

TEST(BalancingRules, SumsBeyondTheRangeEndReading) {
    BalancingRule rule(MakeRule(1, {{10, 1}, {20, 2}}));
    std::vector<ElementFinding> findings;
    rule.Add(20, 2, 0, 2, "79228162514264337593543950335", findings);
    EXPECT_THROW(rule.Add(20, 3, 0, 2, "1", findings), DecimalOverflow);
}

TEST(BalancingRules, AnUnusableRuleEndsTheReadingWhenItsMapIsLoaded) {
    std::string json = test::ReadFile(X12B_TEST_DATA "/maps/850_004010.json");
    const std::string empty = "\"Rules\":[]";
    ASSERT_NE(json.find(empty), std::string::npos);
    json.replace(json.find(empty), empty.size(),
                 R"("Rules":[{"Id":1,"SubRules":[{"Elements":[5]}]}])");
    auto maps = std::make_shared<test::MemoryMaps>();
    maps->Add("850", json);
    const test::ParseRun run =
        test::ParseX12(test::ReadFile(X12B_TEST_DATA "/x12/850_purchase_order.x12"), maps);
    ASSERT_EQ(run.Errors.size(), 1u);
    EXPECT_EQ(run.Errors[0].Code, ResultCode::UnexpectedError);
    EXPECT_EQ(run.Errors[0].Message, "Balancing rule with id = 1 names no anchor element.");
}

namespace {

// Number and money settings of a comma-decimal locale, compiled into a scratch directory.
constexpr const char* kCommaLocale = R"(LC_NUMERIC
decimal_point ","
thousands_sep "."
grouping 3;3
END LC_NUMERIC
LC_MONETARY
int_curr_symbol "EUR "
currency_symbol "EUR"
mon_decimal_point ","
mon_thousands_sep "."
mon_grouping 3;3
positive_sign ""
negative_sign "-"
int_frac_digits 2
frac_digits 2
p_cs_precedes 0
p_sep_by_space 1
n_cs_precedes 0
n_sep_by_space 1
p_sign_posn 1
n_sign_posn 1
END LC_MONETARY
)";

}  // namespace

TEST(BalancingRules, SumsReadAndWriteWithTheX12DecimalMarkInAnyLocale) {
    const x12test::ScratchDir dir;
    const std::string source = dir.Write("comma", kCommaLocale);
    // The compiler warns about the categories left out, which newlocale below does not need.
    const std::string command =
        "localedef -c -i " + source + " -f UTF-8 " + dir.Path("xx_XX.UTF-8") + " >/dev/null 2>&1";
    [[maybe_unused]] const int compiled = std::system(command.c_str());
    setenv("LOCPATH", dir.Path().c_str(), 1);
    const locale_t comma = newlocale(LC_NUMERIC_MASK | LC_MONETARY_MASK, "xx_XX.UTF-8",
                                     static_cast<locale_t>(nullptr));
    unsetenv("LOCPATH");
    if (comma == static_cast<locale_t>(nullptr)) GTEST_SKIP() << "localedef is not available";

    const locale_t previous = uselocale(comma);
    const NumberFormat format = NumberFormat::Current();
    EXPECT_EQ(format.DecimalSeparator, ",");
    EXPECT_EQ(format.GroupSeparator, ".");
    NumberFormat other;
    std::thread([&] { other = NumberFormat::Current(); }).join();
    EXPECT_EQ(other.DecimalSeparator, ".");

    // The locale's marks mean nothing in X12: the first group balances, the second does not
    // (1.5 is not 15), and the locale's own form of a number does not read.
    BalancingRule rule(MakeRule(1, {{10, 3}, {20, 2}}));
    const auto findings = Feeding(rule, {{10, 1, 3, "5.00"},
                                         {20, 2, 2, "2.50"},
                                         {20, 3, 2, "2.5"},
                                         {10, 4, 3, "1.5"},
                                         {20, 5, 2, "15"},
                                         {20, 6, 2, "1.000,5"},
                                         {20, 7, 2, "0,5"}});
    // A configured decimal mark reads in its place.
    BalancingRule commaMark(MakeRule(1, {{10, 3}, {20, 2}}), U',');
    const auto configured = Feeding(commaMark, {{10, 1, 3, "2,5"}, {20, 2, 2, "2.5"}});
    uselocale(previous);
    freelocale(comma);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].Index, 5);
    EXPECT_EQ(findings[0].Data, "1.5");
    ASSERT_EQ(configured.size(), 1u);
    EXPECT_EQ(configured[0].Data, "2,5");
}
