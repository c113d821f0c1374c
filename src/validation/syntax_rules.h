#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.h"
#include "validation/element_finding.h"

namespace x12 {

// One syntax rule text read: the kind letter, the positions it names and, after underscores,
// the values that the situational kinds compare with.
struct ConditionalRule {
    char32_t Kind = 0;
    std::vector<int32_t> Positions;
    std::optional<std::vector<std::string_view>> Values;

    // The values are slices of text. A malformed text raises "Invalid validation rule " + text.
    // Positions other than two digits read with the sign symbols of the thread's locale.
    static ConditionalRule Parse(std::string_view text);
    // The kind letter and the positions as two digits each, without the values.
    std::string ToError() const;
};

// The recorded value of one position that a rule names.
struct ElementContext {
    // 1-based element (or component) position.
    int32_t Position = 0;
    // 0-based element position; for a component, that of its composite.
    int32_t ElementIndex = 0;
    // 0-based component position; 0 for a segment's elements.
    int32_t CompositeIndex = 0;
    int32_t RepetitionIndex = 0;
    int32_t ElementOrdinal = 0;
    std::string_view Value;
};

// The syntax rules of one segment occurrence or one composite occurrence.
class RuleContext {
  public:
    // Raises on a malformed rule text. index is the segment's 0-based driver position.
    // The values are views of the rule texts, which must outlive the context.
    RuleContext(const TextSet& rules, int32_t ordinal, int32_t index);
    RuleContext(TextSet&& rules, int32_t ordinal, int32_t index) = delete;

    // Whether some rule names the position, so that the walk must record its value.
    bool Collects(int32_t position) const;
    // The first record of a position stays.
    void Record(const ElementContext& element);
    // Checks every rule in map order and appends one finding per offending element.
    void Validate(std::vector<ElementFinding>& findings) const;

  private:
    using Found = std::vector<const ElementContext*>;

    void ValidatePaired(const ConditionalRule& rule, std::vector<ElementFinding>& findings) const;
    void ValidateConditional(const ConditionalRule& rule,
                             std::vector<ElementFinding>& findings) const;
    void ValidateConditionalAny(const ConditionalRule& rule,
                                std::vector<ElementFinding>& findings) const;
    void ValidateExclusion(const ConditionalRule& rule,
                           std::vector<ElementFinding>& findings) const;
    void ValidateRequiredAny(const ConditionalRule& rule,
                             std::vector<ElementFinding>& findings) const;
    void ValidateExclusionIf(const ConditionalRule& rule,
                             std::vector<ElementFinding>& findings) const;
    void ValidateRequiredIf(const ConditionalRule& rule,
                            std::vector<ElementFinding>& findings) const;

    // The recorded value of a position; a position without one raises a missing-key error.
    const ElementContext& Get(int32_t position) const;
    // The first element of a situational rule when the second holds one of its values.
    const ElementContext* MatchedFirst(const ConditionalRule& rule) const;
    // The positions from the given one on, looked up in order.
    Found GetFrom(const ConditionalRule& rule, size_t first) const;
    void AddError(const ElementContext& element, int32_t code,
                  std::vector<ElementFinding>& findings) const;

    // Positions read from two characters lie between -9 and 99.
    static constexpr int32_t kLowestPosition = -9;
    std::bitset<109> _positions;
    std::vector<ConditionalRule> _rules;
    std::vector<ElementContext> _elements;
    int32_t _index;
    int32_t _ordinal;
};

}  // namespace x12
