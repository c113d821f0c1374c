#include "validation/balancing_rules.h"

#include "base/result_code.h"
#include "model/exceptions.h"
#include "model/fset.h"

namespace x12 {

namespace {

X12Exception Unusable(int32_t id, const std::string& why) {
    return X12Exception("Balancing rule with id = " + std::to_string(id) + " " + why);
}

}  // namespace

BalancingRule::BalancingRule(const Rule& rule, char32_t decimalMark)
    : _id(rule.Id), _format(NumberFormat::X12(decimalMark)) {
    if (!rule.SubRules || rule.SubRules->empty()) throw Unusable(_id, "has no sub-rules.");
    const auto& first = rule.SubRules->front().Elements;
    if (!first || first->size() < 2) throw Unusable(_id, "names no anchor element.");
    _anchorSegment = (*first)[0];
    _anchorElement = (*first)[1];
    for (const SubRule& part : *rule.SubRules) {
        if (!part.Elements || part.Elements->empty()) {
            throw Unusable(_id, "has a sub-rule without a segment.");
        }
        const int32_t segment = part.Elements->front();
        for (size_t i = 1; i < part.Elements->size(); ++i) {
            const int32_t position = (*part.Elements)[i];
            if (!_slots.try_emplace(Key(segment, position), _sums.size()).second) {
                throw Unusable(_id, "names element " + std::to_string(position) + " of segment " +
                                        std::to_string(segment) + " twice.");
            }
            _sums.push_back({{segment, position}, Decimal()});
        }
    }
}

void BalancingRule::Add(int32_t segmentOrdinal, int32_t segmentIndex, int32_t elementOrdinal,
                        int32_t position, std::string_view text,
                        std::vector<ElementFinding>& findings) {
    if (segmentOrdinal == 0 || _anchorSegment == 0) return;
    const auto slot = _slots.find(Key(segmentOrdinal, position));
    if (slot == _slots.end()) return;
    if (segmentOrdinal == _anchorSegment) {
        if (_anchorIndex > 0 && _anchorIndex != segmentIndex) Validate(findings);
        if (position == _anchorElement) {
            _anchorIndex = segmentIndex;
            _anchorElementOrdinal = elementOrdinal;
        }
    }
    if (text.empty()) return;
    if (const std::optional<Decimal> value = Decimal::Parse(text, _format)) {
        Decimal& sum = _sums[slot->second].second;
        sum = sum + *value;
    }
}

Decimal BalancingRule::Total(size_t first, size_t last) const {
    Decimal total = S(first);
    for (size_t i = first + 1; i <= last; ++i) total = total + S(i);
    return total;
}

// Each kind expects a fixed number of sums; with another number the rule does not apply and
// nothing is reported. The value returned is the one that the other sums should have produced.
std::optional<Decimal> BalancingRule::Failure() const {
    const size_t pairs = _sums.size();
    switch (_id) {
        case 1:
        case 5:
        case 6:
        case 10:
            if (pairs != 2) return std::nullopt;
            return S(0) == S(1) ? std::nullopt : std::optional(S(0));
        case 2:
            if (pairs != 14) return std::nullopt;
            // With S(0) = 100, sums 2 to 7 totalling 20 and sums 8 to 13 totalling 5, S(1) must be
            // 75.
            return (S(0) - Total(2, 7)) - Total(8, 13) == S(1) ? std::nullopt : std::optional(S(1));
        case 3:
            if (pairs != 8) return std::nullopt;
            return S(0) - Total(2, 7) == S(1) ? std::nullopt : std::optional(S(1));
        case 4:
            if (pairs != 8) return std::nullopt;
            // A negative S(1) demands a zero S(0). Otherwise S(1) = 100 less a total of 30 demands
            // S(0) = 70.
            if (S(1).IsNegative()) return S(0).IsZero() ? std::nullopt : std::optional(S(0));
            return S(1) - Total(2, 7) == S(0) ? std::nullopt : std::optional(S(0));
        case 7:
        case 8:
            // These two kinds apply only when S(2) is above zero; kind 9 makes the same comparison
            // without that condition.
            if (pairs != 3 || S(2) <= Decimal()) return std::nullopt;
            return S(0) == S(1) + S(2) ? std::nullopt : std::optional(S(0));
        case 9:
            if (pairs != 3) return std::nullopt;
            return S(0) == S(1) + S(2) ? std::nullopt : std::optional(S(0));
        default:
            throw X12Exception("Rule with id = " + std::to_string(_id) + " does not exist.");
    }
}

void BalancingRule::Validate(std::vector<ElementFinding>& findings, int32_t endIndex) {
    if (const std::optional<Decimal> reported = Failure()) {
        findings.push_back({.Index = (_anchorIndex > 0 ? _anchorIndex : endIndex) + 1,
                            .SegmentOrdinal = _anchorSegment,
                            .ElementOrdinal = _anchorElementOrdinal,
                            .ElementIndex = _anchorElement,
                            .CompositeIndex = 1,
                            .RepetitionIndex = 0,
                            .Code = ResultCode::BalancingFailed,
                            .Data = reported->ToString(_format)});
    }
    _anchorIndex = 0;
    _anchorElementOrdinal = 0;
    for (auto& entry : _sums) entry.second = Decimal();
}

void BalancingRules::Sync(const FSet& map) {
    if (!map.Rules) return;
    for (size_t i = _rules.size(); i < map.Rules->size(); ++i) {
        _rules.emplace_back((*map.Rules)[i], _decimalMark);
    }
}

void BalancingRules::Add(int32_t segmentOrdinal, int32_t segmentIndex, int32_t elementOrdinal,
                         int32_t position, std::string_view text,
                         std::vector<ElementFinding>& findings) {
    for (BalancingRule& rule : _rules) {
        rule.Add(segmentOrdinal, segmentIndex, elementOrdinal, position, text, findings);
    }
}

void BalancingRules::Validate(std::vector<ElementFinding>& findings, int32_t endIndex) {
    for (BalancingRule& rule : _rules) rule.Validate(findings, endIndex);
}

}  // namespace x12
