#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/rule.h"
#include "validation/decimal.h"
#include "validation/element_finding.h"

namespace x12 {

class FSet;

// A balancing rule at work: running sums of the named elements over one group of segments
// that begins at an occurrence of the anchor segment, compared by the rule's kind when the
// group ends.
class BalancingRule {
  public:
    // Prepares the sums and the anchor; raises when the rule names no anchor element, has a
    // part without a segment or names one element twice. Values are read, and sums written, with
    // the decimal mark of X12, whatever the host's locale.
    explicit BalancingRule(const Rule& rule, char32_t decimalMark = U'.');

    // One element of a checked segment: segmentIndex is the 0-based driver position, position
    // the 1-based place in the segment's element list, text the element's whole text.
    void Add(int32_t segmentOrdinal, int32_t segmentIndex, int32_t elementOrdinal, int32_t position,
             std::string_view text, std::vector<ElementFinding>& findings);
    // Checks the group by the rule's kind, appends at most one finding and resets the sums.
    // A group whose anchor never came is reported at endIndex, the driver position of the SE
    // that ends it, so that the finding lies in its transaction set. A kind outside 1 to 10
    // raises.
    void Validate(std::vector<ElementFinding>& findings, int32_t endIndex = 0);

    int32_t Id() const { return _id; }
    int32_t AnchorSegment() const { return _anchorSegment; }
    int32_t AnchorElement() const { return _anchorElement; }
    int32_t AnchorIndex() const { return _anchorIndex; }
    // Sums in the order the rule names their elements.
    const std::vector<std::pair<std::pair<int32_t, int32_t>, Decimal>>& Sums() const {
        return _sums;
    }

  private:
    // The value to report when the check fails, nullopt when it holds or does not apply.
    std::optional<Decimal> Failure() const;
    // s[first] + ... + s[last], added left to right.
    Decimal Total(size_t first, size_t last) const;
    const Decimal& S(size_t i) const { return _sums[i].second; }

    static uint64_t Key(int32_t segment, int32_t position) {
        return (uint64_t{static_cast<uint32_t>(segment)} << 32) | static_cast<uint32_t>(position);
    }

    int32_t _id;
    NumberFormat _format;
    std::vector<std::pair<std::pair<int32_t, int32_t>, Decimal>> _sums;
    std::unordered_map<uint64_t, size_t> _slots;
    int32_t _anchorSegment = 0;
    int32_t _anchorElement = 0;
    int32_t _anchorIndex = 0;
    int32_t _anchorElementOrdinal = 0;
};

// The balancing rules of a running map, prepared as the map gains them.
class BalancingRules {
  public:
    explicit BalancingRules(char32_t decimalMark) : _decimalMark(decimalMark) {}
    // Prepares the rules that the map gained since the last call; raises for an unusable one.
    void Sync(const FSet& map);
    bool empty() const { return _rules.empty(); }
    // Feeds one element to every rule in map order.
    void Add(int32_t segmentOrdinal, int32_t segmentIndex, int32_t elementOrdinal, int32_t position,
             std::string_view text, std::vector<ElementFinding>& findings);
    // Checks every rule in map order, at the SE at driver position endIndex.
    void Validate(std::vector<ElementFinding>& findings, int32_t endIndex);

  private:
    char32_t _decimalMark;
    std::vector<BalancingRule> _rules;
};

}  // namespace x12
