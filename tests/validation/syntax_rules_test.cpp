#include "validation/syntax_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/result_code.h"
#include "model/exceptions.h"

using namespace x12;

namespace {

constexpr int32_t kSegmentOrdinal = 40;
constexpr int32_t kIndex = 6;

// Element values at positions 1 and up; nullopt stands for an absent element.
using Values = std::vector<std::optional<std::string>>;

struct Outcome {
    int32_t code;
    int32_t elementIndex;
    std::string data;

    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    return out << "{" << o.code << " at " << o.elementIndex << " '" << o.data << "'}";
}

// Runs the rules over one segment the way the element walk records it.
std::vector<ElementFinding> Check(const TextSet& rules, const Values& values) {
    RuleContext context(rules, kSegmentOrdinal, kIndex);
    for (size_t i = 0; i < values.size(); ++i) {
        const auto position = static_cast<int32_t>(i + 1);
        if (!context.Collects(position)) continue;
        std::string_view value = values[i] ? std::string_view(*values[i]) : std::string_view();
        context.Record({.Position = position,
                        .ElementIndex = position - 1,
                        .ElementOrdinal = 100 + position,
                        .Value = value});
    }
    std::vector<ElementFinding> findings;
    context.Validate(findings);
    return findings;
}

std::vector<Outcome> Outcomes(const std::vector<ElementFinding>& findings) {
    std::vector<Outcome> outcomes;
    for (const ElementFinding& f : findings) outcomes.push_back({f.Code, f.ElementIndex, f.Data});
    return outcomes;
}

std::string InvalidMessage(const TextSet& rules, const Values& values) {
    try {
        Check(rules, values);
    } catch (const X12Exception& e) {
        return e.what();
    }
    return "(nothing raised)";
}

}  // namespace

TEST(SyntaxRules, EachKind) {
    const std::optional<std::string> none;
    const struct {
        std::string rule;
        Values values;
        std::vector<Outcome> expected;
    } cases[] = {
        {"P0102", {none, none}, {}},
        {"P0102", {"A", none}, {{44, 2, ""}}},
        {"P0102", {"A", "B"}, {}},
        {"P010203", {none, "B", none}, {{44, 1, ""}, {44, 3, ""}}},
        {"C010203", {"A", none, "C"}, {{45, 2, ""}}},
        {"C010203", {none, none, none}, {}},
        {"C010203", {none, "B", none}, {}},
        {"L010203", {"A", none, none}, {{46, 2, ""}, {46, 3, ""}}},
        {"L010203", {"A", "B", none}, {}},
        {"L010203", {none, none, none}, {}},
        {"E010203", {"A", "B", "C"}, {{47, 2, "B"}, {47, 3, "C"}}},
        {"E010203", {none, "B", "C"}, {{47, 3, "C"}}},
        {"E010203", {none, "B", none}, {}},
        {"R0102", {none, none}, {{48, 1, ""}, {48, 2, ""}}},
        {"R0102", {none, "B"}, {}},
        {"N02", {"A", "B"}, {{23, 2, "B"}}},
        {"N02", {"A", none}, {}},
        {"N0201", {none, none}, {}},  // only the first position counts
        {"F0102_Y_Z", {"A", "Y"}, {{49, 1, "A"}}},
        {"F0102_Y_Z", {"A", "y"}, {}},  // values compare exactly
        {"F0102_Y_Z", {none, "Z"}, {}},
        {"F0102__X", {"A", none}, {{49, 1, "A"}}},  // an empty value matches an absent element
        {"S0102_Y", {none, "Y"}, {{50, 1, ""}}},
        {"S0102_Y", {"A", "Y"}, {}},
        {"S0102_Y", {none, "N"}, {}},
        {"P0102", {"   ", none}, {{44, 2, ""}}},  // spaces are present
        {"p0102", {"A", none}, {}},               // unknown kinds are never checked
        {"X0102", {"A", none}, {}},
        {"P 1 2", {"A", none}, {{44, 2, ""}}},  // a pair reads with white space
        {"P+1+2", {none, "B"}, {{44, 1, ""}}},  // and with a leading sign
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Outcomes(Check({c.rule}, c.values)), c.expected) << c.rule;
    }
}

TEST(SyntaxRules, FindingsCarryTheContextOfTheElement) {
    const TextSet rules = {"P0102", "E0102"};
    RuleContext context(rules, kSegmentOrdinal, kIndex);
    // A composite's components: component positions, the composite's place, a repetition.
    context.Record({.Position = 1,
                    .ElementIndex = 4,
                    .CompositeIndex = 0,
                    .RepetitionIndex = 2,
                    .ElementOrdinal = 71,
                    .Value = "A"});
    context.Record({.Position = 2,
                    .ElementIndex = 4,
                    .CompositeIndex = 1,
                    .RepetitionIndex = 2,
                    .ElementOrdinal = 72,
                    .Value = ""});
    // A later record of a position does not replace the first one.
    context.Record({.Position = 2,
                    .ElementIndex = 4,
                    .CompositeIndex = 1,
                    .RepetitionIndex = 2,
                    .ElementOrdinal = 72,
                    .Value = "late"});
    std::vector<ElementFinding> findings;
    context.Validate(findings);
    ASSERT_EQ(findings.size(), 1u);
    const ElementFinding& f = findings[0];
    EXPECT_EQ(f.Index, kIndex + 1);
    EXPECT_EQ(f.SegmentOrdinal, kSegmentOrdinal);
    EXPECT_EQ(f.ElementOrdinal, 72);
    EXPECT_EQ(f.ElementIndex, 5);
    EXPECT_EQ(f.CompositeIndex, 2);
    EXPECT_EQ(f.RepetitionIndex, 2);
    EXPECT_EQ(f.Code, ResultCode::PairedElementMissing);
    EXPECT_EQ(f.Data, "");
}

TEST(SyntaxRules, RulesRunInMapOrder) {
    const std::optional<std::string> none;
    EXPECT_EQ(Outcomes(Check({"R0304", "P0102"}, {"A", none, none, none})),
              (std::vector<Outcome>{{48, 3, ""}, {48, 4, ""}, {44, 2, ""}}));
}

TEST(SyntaxRules, MalformedRules) {
    const std::optional<std::string> none;
    const Values four = {"A", "B", "C", "D"};
    const struct {
        std::string rule;
        std::string message;
    } cases[] = {
        // Raised when the context is made, with the whole text.
        {"P0", "Invalid validation rule P0"},
        {"P010", "Invalid validation rule P010"},
        {"P01AB", "Invalid validation rule P01AB"},
        {"P01- ", "Invalid validation rule P01- "},
        {"F01_Y", "Invalid validation rule F01_Y"},
        {"F010203_Y", "Invalid validation rule F010203_Y"},
        {"S0102", "Invalid validation rule S0102"},
        {"P01\xf0\x9f\x98\x80", "Invalid validation rule P01\xf0\x9f\x98\x80"},
        // Raised when checked, with the rule rendered without its values.
        {"P01", "Invalid validation rule P01"},
        {"E 3_X", "Invalid validation rule E03"},
        // A position that the walk never recorded.
        {"P0109", "The given key '9' was not present in the dictionary."},
        {"N00", "The given key '0' was not present in the dictionary."},
        {"C-101", "The given key '-1' was not present in the dictionary."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InvalidMessage({c.rule}, four), c.message) << c.rule;
    }
    EXPECT_EQ(ConditionalRule::Parse("F0102_A_B").ToError(), "F0102");
}
