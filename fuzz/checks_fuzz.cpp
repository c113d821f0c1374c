// The element checks, syntax rule texts, exact decimals and balancing sums over fuzzed text. The
// input is cut at '|' into a value, a pattern or rule text, and a second value. Each check
// either answers or raises one of the library's own failures; a decimal that reads must write
// back as text that reads as the same number with the same scale.
#include <string>
#include <string_view>
#include <vector>

#include "model/exceptions.h"
#include "validation/balancing_rules.h"
#include "validation/decimal.h"
#include "validation/element_validator.h"
#include "validation/syntax_rules.h"

namespace {

// Takes the text before the first bar and moves rest past that bar: "a|b|c" gives "a" and leaves
// "b|c". Without a bar the whole text is the piece and rest becomes empty, so later pieces are
// empty too.
std::string_view Piece(std::string_view& rest) {
    const size_t bar = rest.find('|');
    const std::string_view piece = rest.substr(0, bar);
    rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
    return piece;
}

void CheckElement(std::string_view value, std::string_view pattern, std::string_view second) {
    x12::ValidateOptions options;
    options.DateFormat = std::string(pattern);
    options.TimeFormat = std::string(pattern);
    for (const char* type : {"X12_N0", "X12_R", "X12_ID", "X12_AN", "X12_DT", "X12_TM"}) {
        x12::Element element;
        element.T = x12::MapText(type);
        element.Min = static_cast<int32_t>(second.size()) - 3;
        element.Max = static_cast<int32_t>(second.size());
        try {
            x12::ElementValidator::ValidateX12Type(value, element, options, second);
        } catch (const x12::X12Exception&) {
        }
        x12::ElementValidator::ValidateLength(value, element, options);
    }
    x12::ElementValidator::ValidateDtp(value, second, options);
    x12::ElementValidator::ValidateDate(value, x12::ValidateOptions());
    x12::ElementValidator::ValidateTime(value, x12::ValidateOptions());
}

void CheckDecimals(std::string_view value, std::string_view second) {
    const x12::NumberFormat formats[] = {{".", ",", "+", "-"},
                                         {",", ".", "+", "-"},
                                         {"\xd9\xab", "\xe2\x80\xaf", "+", "\xe2\x88\x92"}};
    // The first two formats swap the point and the comma, and the third has marks longer than one
    // byte, so the same text is read under conflicting rules.
    for (const x12::NumberFormat& format : formats) {
        const auto a = x12::Decimal::Parse(value, format);
        const auto b = x12::Decimal::Parse(second, format);
        if (!a) continue;
        const auto again = x12::Decimal::Parse(a->ToString(format), format);
        // The scale is compared on its own, so text that reads back as an equal number with
        // another scale also traps.
        if (!again || !(*again == *a) || again->Scale() != a->Scale()) __builtin_trap();
        if (!b) continue;
        try {
            const x12::Decimal sum = *a + *b;
            // The difference is judged only if the sum and both operands share one scale; at mixed
            // scales a mismatch is let through.
            if (!(sum - *b == *a) && sum.Scale() == a->Scale() && sum.Scale() == b->Scale()) {
                __builtin_trap();  // exact at a common scale, so subtracting must give it back
            }
        } catch (const x12::DecimalOverflow&) {
        }
    }
}

void CheckRules(std::string_view value, std::string_view rule, std::string_view second) {
    try {
        const x12::TextSet rules = {std::string(rule)};
        x12::RuleContext context(rules, 1, 0);
        for (int32_t p = -10; p <= 100; ++p) {
            // Positions divisible by 3 stay unrecorded, so rules meet both present and absent
            // elements. Of the others, even ones carry value and odd ones second: 1 gets second, 2
            // gets value, 3 is left out.
            if (context.Collects(p) && p % 3 != 0) {
                context.Record({p, p - 1, 0, 0, p, p % 2 == 0 ? value : second});
            }
        }
        std::vector<x12::ElementFinding> findings;
        context.Validate(findings);
    } catch (const x12::X12Exception&) {
    }

    // The sums have a try of their own, so a rule text refused above does not keep them from
    // running.
    x12::Rule definition;
    // The length of the rule text picks an id from 0 to 11; a text of 14 bytes gives 2.
    definition.Id = static_cast<int32_t>(rule.size() % 12);
    definition.SubRules = {{std::vector<int32_t>{1, 1}}, {std::vector<int32_t>{2, 1, 2}}};
    x12::BalancingRule balancing(definition);
    std::vector<x12::ElementFinding> findings;
    try {
        for (int32_t index = 0; index < 4; ++index) {
            // The first argument alternates 1, 2, 1, 2 over the four rounds, while the next call
            // always passes 2.
            balancing.Add(index % 2 + 1, index, 0, 1, value, findings);
            balancing.Add(2, index, 0, 2, second, findings);
        }
        balancing.Validate(findings);
    } catch (const x12::X12Exception&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    // Each call to Piece shortens rest, so the order of these three lines decides which part is
    // which; text after a third bar is ignored.
    const std::string_view value = Piece(rest);
    const std::string_view pattern = Piece(rest);
    const std::string_view second = Piece(rest);
    CheckElement(value, pattern, second);
    CheckDecimals(value, second);
    CheckRules(value, pattern, second);
    return 0;
}
