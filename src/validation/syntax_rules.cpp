#include "validation/syntax_rules.h"

#include <unicode/utf8.h>

#include <algorithm>

#include "base/result_code.h"
#include "model/exceptions.h"
#include "model/text_units.h"
#include "validation/decimal.h"

namespace x12 {

namespace {

X12Exception InvalidRule(std::string_view text) {
    return X12Exception("Invalid validation rule " + std::string(text));
}

bool IsPresent(const ElementContext& element) { return !element.Value.empty(); }

bool IsPresent(const ElementContext* element) { return IsPresent(*element); }

// Cuts a rule's first part into its kind letter and the pairs of characters after it; rule
// texts count in UTF-16 units. False when the part is too short or a pair is left incomplete.
bool SplitHead(std::string_view head, char32_t& kind, std::vector<std::string_view>& pairs) {
    if (TextUnits::IsAscii(head)) {
        // The shortest head is a letter and one pair. "P0304" gives kind P with the pairs "03" and
        // "04", while "P030" is refused for its half pair.
        if (head.size() < 3 || (head.size() - 1) % 2 != 0) return false;
        kind = static_cast<char32_t>(head[0]);
        for (size_t i = 1; i < head.size(); i += 2) pairs.push_back(head.substr(i, 2));
        return true;
    }
    std::vector<size_t> starts;
    const auto size = static_cast<int32_t>(std::min<size_t>(head.size(), INT32_MAX));
    int32_t at = 0;
    UChar32 first = 0;
    while (at < size) {
        starts.push_back(static_cast<size_t>(at));
        UChar32 c;
        U8_NEXT(head.data(), at, size, c);
        // Beyond the basic plane a character would leave half of itself in a pair, which
        // never reads as a number.
        if (c > 0xFFFF) return false;
        if (starts.size() == 1) first = c;
    }
    if (starts.size() < 3 || (starts.size() - 1) % 2 != 0) return false;
    // U8_NEXT returns a negative value for malformed bytes, which becomes the replacement
    // character here and so matches none of the known kinds.
    kind = first < 0 ? U'\uFFFD' : static_cast<char32_t>(first);
    // The end of the text serves as one more start, so the last pair is cut like the others.
    starts.push_back(head.size());
    for (size_t i = 1; i + 1 < starts.size(); i += 2) {
        pairs.push_back(head.substr(starts[i], starts[i + 2] - starts[i]));
    }
    return true;
}

// Two digits need no number format; anything else reads with the host's sign symbols.
std::optional<int32_t> ReadPosition(std::string_view pair) {
    if (pair.size() == 2 && pair[0] >= '0' && pair[0] <= '9' && pair[1] >= '0' && pair[1] <= '9') {
        return (pair[0] - '0') * 10 + (pair[1] - '0');
    }
    return ParseInt32(pair, NumberFormat::Current());
}

}  // namespace

// Splits a text such as "S0203_A_B" into kind S, positions 2 and 3, and values A and B. Without an
// underscore Values stays unset, and a pair that does not read as a number raises with the whole
// text.
ConditionalRule ConditionalRule::Parse(std::string_view text) {
    const size_t underscore = text.find('_');
    ConditionalRule rule;
    std::vector<std::string_view> pairs;
    if (!SplitHead(text.substr(0, underscore), rule.Kind, pairs)) throw InvalidRule(text);
    rule.Positions.reserve(pairs.size());
    for (std::string_view pair : pairs) {
        const std::optional<int32_t> position = ReadPosition(pair);
        if (!position) throw InvalidRule(text);
        rule.Positions.push_back(*position);
    }
    if (underscore != std::string_view::npos) {
        rule.Values.emplace();
        size_t start = underscore + 1;
        for (;;) {
            const size_t next = text.find('_', start);
            rule.Values->push_back(text.substr(
                start, next == std::string_view::npos ? std::string_view::npos : next - start));
            // The piece after the last underscore is stored before the loop ends, and an empty
            // piece is kept as a value of its own.
            if (next == std::string_view::npos) break;
            start = next + 1;
        }
    }
    // MatchedFirst dereferences Values and indexes two positions without checking, so both are
    // settled here for the kinds that use it.
    if ((rule.Kind == U'F' || rule.Kind == U'S') && (!rule.Values || rule.Positions.size() != 2)) {
        throw InvalidRule(text);
    }
    return rule;
}

// Rebuilds the rule's head for an error message, padding single digits so that position 3 reads
// "03" again. Values are left out.
std::string ConditionalRule::ToError() const {
    std::string text;
    char kind[U8_MAX_LENGTH];
    int32_t length = 0;
    U8_APPEND_UNSAFE(kind, length, static_cast<UChar32>(Kind));
    text.append(kind, static_cast<size_t>(length));
    for (int32_t position : Positions) {
        const std::string digits = std::to_string(position);
        if (digits.size() < 2) text.push_back('0');
        text += digits;
    }
    return text;
}

RuleContext::RuleContext(const TextSet& rules, int32_t ordinal, int32_t index)
    : _index(index), _ordinal(ordinal) {
    _rules.reserve(rules.size());
    _elements.reserve(4);
    for (const std::string& text : rules) {
        ConditionalRule& rule = _rules.emplace_back(ConditionalRule::Parse(text));
        for (int32_t position : rule.Positions) {
            // Slots are shifted by kLowestPosition, so that position itself takes slot 0. Collects
            // must apply the same shift.
            _positions.set(static_cast<size_t>(position - kLowestPosition));
        }
    }
}

bool RuleContext::Collects(int32_t position) const {
    // Computed in 64 bits because the caller's position can be any int32_t and the subtraction
    // must not overflow before the range test.
    const int64_t slot = int64_t{position} - kLowestPosition;
    return slot >= 0 && slot < static_cast<int64_t>(_positions.size()) &&
           _positions.test(static_cast<size_t>(slot));
}

// Keeps the first element recorded for a position and ignores later ones, so a repeated element is
// judged by its first recording.
void RuleContext::Record(const ElementContext& element) {
    for (const ElementContext& recorded : _elements) {
        if (recorded.Position == element.Position) return;
    }
    _elements.push_back(element);
}

const ElementContext& RuleContext::Get(int32_t position) const {
    for (const ElementContext& recorded : _elements) {
        if (recorded.Position == position) return recorded;
    }
    throw X12Exception("The given key '" + std::to_string(position) +
                       "' was not present in the dictionary.");
}

// Collects pointers into _elements, which stay valid because nothing is recorded while the const
// checks run. Passing first as 1 leaves out the element that a conditional rule depends on.
RuleContext::Found RuleContext::GetFrom(const ConditionalRule& rule, size_t first) const {
    Found found;
    for (size_t i = first; i < rule.Positions.size(); ++i) found.push_back(&Get(rule.Positions[i]));
    return found;
}

void RuleContext::AddError(const ElementContext& element, int32_t code,
                           std::vector<ElementFinding>& findings) const {
    // The segment, element and composite indexes go from zero-based to one-based here, while the
    // repetition index is passed on as it is.
    findings.push_back({.Index = _index + 1,
                        .SegmentOrdinal = _ordinal,
                        .ElementOrdinal = element.ElementOrdinal,
                        .ElementIndex = element.ElementIndex + 1,
                        .CompositeIndex = element.CompositeIndex + 1,
                        .RepetitionIndex = element.RepetitionIndex,
                        .Code = code,
                        .Data = std::string(element.Value)});
}

void RuleContext::Validate(std::vector<ElementFinding>& findings) const {
    for (const ConditionalRule& rule : _rules) {
        switch (rule.Kind) {
            case U'P':
            case U'C':
            case U'L':
            case U'E':
            case U'R':
                if (rule.Positions.size() < 2) throw InvalidRule(rule.ToError());
                break;
            default:
                break;
        }
        switch (rule.Kind) {
            case U'P':
                ValidatePaired(rule, findings);
                break;
            case U'C':
                ValidateConditional(rule, findings);
                break;
            case U'L':
                ValidateConditionalAny(rule, findings);
                break;
            case U'E':
                ValidateExclusion(rule, findings);
                break;
            case U'R':
                ValidateRequiredAny(rule, findings);
                break;
            case U'N': {
                const ElementContext& first = Get(rule.Positions.front());
                if (IsPresent(first)) AddError(first, ResultCode::ElementNeverSent, findings);
                break;
            }
            case U'F':
                ValidateExclusionIf(rule, findings);
                break;
            case U'S':
                ValidateRequiredIf(rule, findings);
                break;
            default:
                break;
        }
    }
}

void RuleContext::ValidatePaired(const ConditionalRule& rule,
                                 std::vector<ElementFinding>& findings) const {
    const Found all = GetFrom(rule, 0);
    if (std::none_of(all.begin(), all.end(), [](auto e) { return IsPresent(e); })) return;
    for (const ElementContext* element : all) {
        if (!IsPresent(element)) AddError(*element, ResultCode::PairedElementMissing, findings);
    }
}

void RuleContext::ValidateConditional(const ConditionalRule& rule,
                                      std::vector<ElementFinding>& findings) const {
    const Found others = GetFrom(rule, 1);
    if (!IsPresent(Get(rule.Positions.front()))) return;
    for (const ElementContext* element : others) {
        if (!IsPresent(element))
            AddError(*element, ResultCode::ConditionalElementMissing, findings);
    }
}

void RuleContext::ValidateConditionalAny(const ConditionalRule& rule,
                                         std::vector<ElementFinding>& findings) const {
    const Found others = GetFrom(rule, 1);
    if (!IsPresent(Get(rule.Positions.front()))) return;
    if (std::any_of(others.begin(), others.end(), [](auto e) { return IsPresent(e); })) return;
    for (const ElementContext* element : others)
        AddError(*element, ResultCode::ConditionalAnyElementMissing, findings);
}

void RuleContext::ValidateExclusion(const ConditionalRule& rule,
                                    std::vector<ElementFinding>& findings) const {
    const Found all = GetFrom(rule, 0);
    auto present = std::find_if(all.begin(), all.end(), [](auto e) { return IsPresent(e); });
    if (present == all.end()) return;
    for (auto it = present + 1; it != all.end(); ++it) {
        if (IsPresent(*it)) AddError(**it, ResultCode::SyntaxExclusionViolated, findings);
    }
}

void RuleContext::ValidateRequiredAny(const ConditionalRule& rule,
                                      std::vector<ElementFinding>& findings) const {
    const Found all = GetFrom(rule, 0);
    if (std::any_of(all.begin(), all.end(), [](auto e) { return IsPresent(e); })) return;
    for (const ElementContext* element : all)
        AddError(*element, ResultCode::RequiredAnyElementMissing, findings);
}

// Returns the first element when the second one's value is among the rule's values, otherwise
// null. For "S0203_A_B" with B in position 3 it returns the element at position 2.
const ElementContext* RuleContext::MatchedFirst(const ConditionalRule& rule) const {
    const ElementContext& first = Get(rule.Positions[0]);
    const ElementContext& second = Get(rule.Positions[1]);
    const auto& values = *rule.Values;
    return std::find(values.begin(), values.end(), second.Value) != values.end() ? &first : nullptr;
}

void RuleContext::ValidateExclusionIf(const ConditionalRule& rule,
                                      std::vector<ElementFinding>& findings) const {
    const ElementContext* first = MatchedFirst(rule);
    if (first && IsPresent(first))
        AddError(*first, ResultCode::SituationalExclusionViolated, findings);
}

void RuleContext::ValidateRequiredIf(const ConditionalRule& rule,
                                     std::vector<ElementFinding>& findings) const {
    const ElementContext* first = MatchedFirst(rule);
    if (first && !IsPresent(first))
        AddError(*first, ResultCode::SituationalRequiredElementMissing, findings);
}

}  // namespace x12
