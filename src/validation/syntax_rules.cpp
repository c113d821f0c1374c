#include "validation/syntax_rules.h"

#include <unicode/utf8.h>

#include <algorithm>

#include "model/exceptions.h"

namespace x12 {

namespace {

constexpr int32_t kNeverSent = 23;
constexpr int32_t kPaired = 44;
constexpr int32_t kConditional = 45;
constexpr int32_t kConditionalAny = 46;
constexpr int32_t kExclusion = 47;
constexpr int32_t kRequiredAny = 48;
constexpr int32_t kExclusionIf = 49;
constexpr int32_t kRequiredIf = 50;

X12Exception InvalidRule(std::string_view text) {
    return X12Exception("Invalid validation rule " + std::string(text));
}

bool IsPresent(const ElementContext& element) { return !element.Value.empty(); }

bool IsPresent(const ElementContext* element) { return IsPresent(*element); }

// The characters of a rule's first part, each as its bytes; rule texts count in UTF-16 units.
struct Character {
    std::string_view Bytes;
    UChar32 Point;
};

std::vector<Character> Characters(std::string_view text) {
    std::vector<Character> characters;
    const auto size = static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX));
    int32_t at = 0;
    while (at < size) {
        const int32_t start = at;
        UChar32 c;
        U8_NEXT(text.data(), at, size, c);
        characters.push_back(
            {text.substr(static_cast<size_t>(start), static_cast<size_t>(at - start)), c});
    }
    return characters;
}

}  // namespace

ConditionalRule ConditionalRule::Parse(std::string_view text, const NumberFormat& format) {
    const size_t underscore = text.find('_');
    const std::string_view head = text.substr(0, underscore);
    const std::vector<Character> characters = Characters(head);
    size_t units = 0;
    for (const Character& c : characters) units += c.Point > 0xFFFF ? 2 : 1;
    if (units < 3 || (units - 1) % 2 != 0) throw InvalidRule(text);
    // A character beyond the basic plane leaves half of itself in a pair, which reads as no
    // number; it makes the whole text unreadable just the same.
    if (std::any_of(characters.begin(), characters.end(),
                    [](const Character& c) { return c.Point > 0xFFFF; })) {
        throw InvalidRule(text);
    }

    ConditionalRule rule;
    rule.Kind =
        characters.front().Point < 0 ? U'\uFFFD' : static_cast<char32_t>(characters[0].Point);
    for (size_t i = 1; i + 1 < characters.size(); i += 2) {
        const std::string_view pair(characters[i].Bytes.data(),
                                    characters[i].Bytes.size() + characters[i + 1].Bytes.size());
        const std::optional<int32_t> position = ParseInt32(pair, format);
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
            if (next == std::string_view::npos) break;
            start = next + 1;
        }
    }
    if ((rule.Kind == U'F' || rule.Kind == U'S') && (!rule.Values || rule.Positions.size() != 2)) {
        throw InvalidRule(text);
    }
    return rule;
}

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

RuleContext::RuleContext(const TextSet& rules, int32_t ordinal, int32_t index,
                         const NumberFormat& format)
    : _index(index), _ordinal(ordinal) {
    _rules.reserve(rules.size());
    for (const std::string& text : rules) {
        ConditionalRule& rule = _rules.emplace_back(ConditionalRule::Parse(text, format));
        for (int32_t position : rule.Positions) {
            _positions.set(static_cast<size_t>(position - kLowestPosition));
        }
    }
}

bool RuleContext::Collects(int32_t position) const {
    const int64_t slot = int64_t{position} - kLowestPosition;
    return slot >= 0 && slot < static_cast<int64_t>(_positions.size()) &&
           _positions.test(static_cast<size_t>(slot));
}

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

RuleContext::Found RuleContext::GetFrom(const ConditionalRule& rule, size_t first) const {
    Found found;
    for (size_t i = first; i < rule.Positions.size(); ++i) found.push_back(&Get(rule.Positions[i]));
    return found;
}

void RuleContext::AddError(const ElementContext& element, int32_t code,
                           std::vector<ElementFinding>& findings) const {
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
                if (IsPresent(first)) AddError(first, kNeverSent, findings);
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
        if (!IsPresent(element)) AddError(*element, kPaired, findings);
    }
}

void RuleContext::ValidateConditional(const ConditionalRule& rule,
                                      std::vector<ElementFinding>& findings) const {
    const Found others = GetFrom(rule, 1);
    if (!IsPresent(Get(rule.Positions.front()))) return;
    for (const ElementContext* element : others) {
        if (!IsPresent(element)) AddError(*element, kConditional, findings);
    }
}

void RuleContext::ValidateConditionalAny(const ConditionalRule& rule,
                                         std::vector<ElementFinding>& findings) const {
    const Found others = GetFrom(rule, 1);
    if (!IsPresent(Get(rule.Positions.front()))) return;
    if (std::any_of(others.begin(), others.end(), [](auto e) { return IsPresent(e); })) return;
    for (const ElementContext* element : others) AddError(*element, kConditionalAny, findings);
}

void RuleContext::ValidateExclusion(const ConditionalRule& rule,
                                    std::vector<ElementFinding>& findings) const {
    const Found all = GetFrom(rule, 0);
    auto present = std::find_if(all.begin(), all.end(), [](auto e) { return IsPresent(e); });
    if (present == all.end()) return;
    for (auto it = present + 1; it != all.end(); ++it) {
        if (IsPresent(*it)) AddError(**it, kExclusion, findings);
    }
}

void RuleContext::ValidateRequiredAny(const ConditionalRule& rule,
                                      std::vector<ElementFinding>& findings) const {
    const Found all = GetFrom(rule, 0);
    if (std::any_of(all.begin(), all.end(), [](auto e) { return IsPresent(e); })) return;
    for (const ElementContext* element : all) AddError(*element, kRequiredAny, findings);
}

const ElementContext* RuleContext::MatchedFirst(const ConditionalRule& rule) const {
    const ElementContext& first = Get(rule.Positions[0]);
    const ElementContext& second = Get(rule.Positions[1]);
    const auto& values = *rule.Values;
    return std::find(values.begin(), values.end(), second.Value) != values.end() ? &first : nullptr;
}

void RuleContext::ValidateExclusionIf(const ConditionalRule& rule,
                                      std::vector<ElementFinding>& findings) const {
    const ElementContext* first = MatchedFirst(rule);
    if (first && IsPresent(first)) AddError(*first, kExclusionIf, findings);
}

void RuleContext::ValidateRequiredIf(const ConditionalRule& rule,
                                     std::vector<ElementFinding>& findings) const {
    const ElementContext* first = MatchedFirst(rule);
    if (first && !IsPresent(first)) AddError(*first, kRequiredIf, findings);
}

}  // namespace x12
