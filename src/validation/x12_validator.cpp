#include "validation/x12_validator.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/result_code.h"
#include "model/exceptions.h"
#include "model/fset.h"
#include "validation/element_validator.h"
#include "validation/structure_walk.h"
#include "validation/syntax_rules.h"

namespace x12 {

namespace {

// Line breaks go at both ends only. Spaces stay, since they may belong to an element value.
std::string_view TrimLineBreaks(std::string_view text) {
    while (!text.empty() && (text.front() == '\n' || text.front() == '\r')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// A missing or different tag gives None, which sends the segment through the element checks.
X12Validator::EnvelopeTag EnvelopeOf(const std::optional<std::string>& tag) {
    using Tag = X12Validator::EnvelopeTag;
    if (!tag) return Tag::None;
    if (*tag == "ISA") return Tag::Isa;
    if (*tag == "GS") return Tag::Gs;
    if (*tag == "ST") return Tag::St;
    if (*tag == "SE") return Tag::Se;
    if (*tag == "GE") return Tag::Ge;
    if (*tag == "IEA") return Tag::Iea;
    return Tag::None;
}

// Cuts text at a separator by the reader's mask of it, which covers the segment that text lies
// in and holds a bit at the segment's end, so that a cut is always found. Its state is a few
// scalars, which the loops over values keep in registers.
class MaskCut {
  public:
    MaskCut(std::string_view text, uint64_t bits, const char* segment)
        : _segment(segment),
          _start(static_cast<unsigned>(text.data() - segment)),
          _end(_start + static_cast<unsigned>(text.size())),
          _rest(SegmentMasks::From(bits, _start)) {}
    bool Next(std::string_view& piece) {
        if (_start > _end) return false;
        // The bits not yet used are those from _start on, so each cut takes the lowest.
        const unsigned stop = std::min(SegmentMasks::Lowest(_rest), _end);
        piece = std::string_view(_segment + _start, stop - _start);
        _start = stop + 1;
        _rest &= _rest - 1;
        return true;
    }

  private:
    const char* _segment;
    unsigned _start;
    unsigned _end;
    uint64_t _rest;
};

bool IsCritical(int32_t code) {
    return code == ResultCode::UnexpectedError || code == ResultCode::NoConnection ||
           code == ResultCode::ModelMapConfigurationInvalid;
}

std::optional<SeparatorText> TextOf(std::optional<char32_t> separator) {
    if (!separator) return std::nullopt;
    return SeparatorText(*separator);
}

// The data element position of an envelope segment, checked against the matched segments.
int32_t PositionOf(const ErrorItem& item, std::span<const std::pair<int32_t, int32_t>> data) {
    if (item.Index < 0 || static_cast<size_t>(item.Index) >= data.size()) {
        throw X12Exception("Index was outside the bounds of the array.");
    }
    return data[static_cast<size_t>(item.Index)].first;
}

}  // namespace

X12Validator::ElementSlot::ElementSlot(const Term& term)
    : Definition(&term),
      Ordinal(term.O),
      Kind(term.Kind()),
      Mandatory(term.U == u'M'),
      Repeats(SegmentHelper::GetMax(term.R) > 1),
      MaximumUse(term.R ? SegmentHelper::ParseInteger(*term.R) : std::nullopt) {}

X12Validator::X12Validator(const x12::Separators& separators,
                           std::optional<ValidateOptions> options)
    : Separators(separators),
      Options(options ? std::move(*options) : ValidateOptions()),
      _balancingRules(Options.DecimalMark),
      _elementSeparator(separators.DataElement),
      _componentSeparator(TextOf(separators.ComponentDataElement)),
      _repetitionSeparator(TextOf(separators.RepetitionDataElement)) {
    if (Options.CurrentYear == 0) Options.CurrentYear = ElementValidator::CurrentYear();
}

bool X12Validator::ValidateSegments(std::string_view segment, int32_t ordinal, const FSet& map,
                                    std::optional<std::string_view> messageId,
                                    const SegmentMasks* masks) {
    // Past the cap only the envelope bookkeeping goes on, so that the acknowledgment still
    // sees every trailer, count and control number.
    const bool capped = ValidationSet.ErrorsCount() >= Options.MaxErrors;
    // A segment the reader cut by masks never begins or ends with a line break.
    if (masks == nullptr) segment = TrimLineBreaks(segment);
    if (!segment.empty()) {
        SegmentPlan* known = _segments.Find(ordinal);
        SegmentPlan& plan = known != nullptr ? *known : PlanSegment(ordinal, map);
        if (plan.Envelope != EnvelopeTag::None) {
            ValidateEnvelope(segment, plan, map, messageId, capped);
        } else if (!capped) {
            ValidateSegment(segment, masks, plan, SegmentIndex, map);
        }
    }
    ++SegmentIndex;
    return capped;
}

void X12Validator::ValidateEnvelope(std::string_view segment, const SegmentPlan& plan,
                                    const FSet& map, std::optional<std::string_view> messageId,
                                    bool capped) {
    const Segment& definition = *plan.Definition;
    const int32_t p = SegmentIndex;
    switch (plan.Envelope) {
        case EnvelopeTag::Isa:
            if (ValidationSet.Envelope() != nullptr) {
                ValidationSet.AddError(ErrorSet(p + 1, ResultCode::ControlStructureInvalid));
            } else {
                ValidationSet.AddEnvelope(p, segment, definition, Separators);
            }
            break;
        case EnvelopeTag::Gs:
            ValidationSet.AddGroup(p, segment, definition, Separators);
            break;
        case EnvelopeTag::St:
            // The map gains the rules of a transaction set's map when its ST is read.
            if (Options.SnipLevel >= 3) _balancingRules.Sync(map);
            if (ValidationSet.AddMessage(p, segment, definition, Separators,
                                         std::string(messageId.value_or(std::string_view())))) {
                HlContexts.Clear();
                SeqContexts.clear();
            }
            break;
        case EnvelopeTag::Se:
            // A transaction set left open by a missing GE cannot be closed without its group.
            if (ValidationSet.Message() != nullptr && ValidationSet.Group() == nullptr) {
                ValidationSet.AddError(ErrorSet(p + 1, ResultCode::TransactionSetNotInGroup));
            } else if (CloseContext(ValidationSet.Message(),
                                    ResultCode::TransactionSetIdentifierInvalid, segment,
                                    definition)) {
                ValidationSet.CloseMessage();
                if (capped) break;
                CheckTransactionSet(map);
                if (Options.SnipLevel >= 3 && !_balancingRules.empty()) {
                    _balancingRules.Validate(_findings, p);
                    AddFindings(map);
                }
            }
            break;
        case EnvelopeTag::Ge:
            if (CloseContext(ValidationSet.Group(), ResultCode::InterchangeContentInvalid, segment,
                             definition)) {
                ValidationSet.CloseGroup();
            }
            break;
        case EnvelopeTag::Iea:
            if (CloseContext(ValidationSet.Envelope(), ResultCode::ControlStructureInvalid, segment,
                             definition)) {
                ValidationSet.CloseEnvelope();
            }
            break;
        case EnvelopeTag::None:
            break;
    }
}

void X12Validator::CollectSegment(std::string_view segment, SegmentPlan& plan, const FSet& map) {
    // The segment that opens the enclosing loop again ends the count of its last instance.
    if (!Options.SkipSeqCount) SeqContexts.Close(plan.Ordinal, ValidationSet, map);
    // Counted also when the checks are off, so that a malformed setting still ends the read.
    if (plan.Counted) CountSegment(segment, plan, map);
    if (plan.Hl) AddHl(segment, plan, map);
}

void X12Validator::CountSegment(std::string_view segment, SegmentPlan& plan, const FSet& map) {
    const Term& term = *plan.SegmentTerm;
    if (!plan.SeqOrdinal) plan.SeqOrdinal = map.GetSeqOrdinal(term.PId);
    const int32_t key = *plan.SeqOrdinal;
    if (key >= 0) {
        SeqContext& counter = SeqContexts.Open(key, *plan.Definition);
        counter.Add(segment, _elementSeparator, term.O, SegmentIndex);
    }
}

void X12Validator::AddHl(std::string_view segment, SegmentPlan& plan, const FSet& map) {
    const Term& term = *plan.SegmentTerm;
    if (!plan.HlParent) plan.HlParent = map.GetHLParent(term);
    HlContexts.Add(segment, *plan.Definition, term, SegmentIndex, _elementSeparator,
                   *plan.HlParent);
}

void X12Validator::CheckTransactionSet(const FSet& map) {
    // Checks what was gathered since the ST. Counters found here belong to loop instances that no
    // later segment reopened, so CollectSegment has not checked them yet.
    HlContexts.Validate(Options.SkipHlSeq, ValidationSet, map);
    HlContexts.Clear();
    if (!Options.SkipSeqCount) {
        for (const auto& [key, counter] : SeqContexts) counter.Validate(ValidationSet, map);
    }
    SeqContexts.clear();
}

// Attaches the closing segment to its context, or records the refusal code if none is open. The
// caller ends the context itself, and only on true.
bool X12Validator::CloseContext(ControlContext* context, int32_t refusal, std::string_view segment,
                                const Segment& definition) {
    if (context == nullptr) {
        ValidationSet.AddError(ErrorSet(SegmentIndex + 1, refusal));
        return false;
    }
    context->AddTrailer(SegmentIndex, segment, definition, Separators);
    return true;
}

void X12Validator::CheckValue(std::string_view value, std::string_view previous, ElementSlot& slot,
                              const ValuePlace& place, const FSet& map) {
    if (slot.Kind == TermKind::Element) {
        ValidateElement(value, previous, slot, place, map);
    } else {
        ValidateComposite(value, slot, place, map);
    }
}

void X12Validator::ValidateSegment(std::string_view segment, const SegmentMasks* masks,
                                   SegmentPlan& plan, int32_t index, const FSet& map) {
    CollectSegment(segment, plan, map);
    const bool rules = Options.SnipLevel >= 4 && plan.Definition->Rules;
    const bool balancing = Options.SnipLevel >= 3 && !_balancingRules.empty();
    _masks = masks;
    _segment = segment.data();
    // Most segments are checked without rules or balancing: their loop leaves both out.
    if (rules || balancing) {
        CheckCollecting(segment, plan, index, rules, balancing, map);
    } else if (masks != nullptr) {
        CheckMaskedValues(masks->Elements, plan, index, map);
    } else {
        CheckValues<false>(PieceCursor(segment, _elementSeparator), plan, index, nullptr, false,
                           map);
    }
    if (!_findings.empty()) AddFindings(map);
}

void X12Validator::CheckCollecting(std::string_view segment, SegmentPlan& plan, int32_t index,
                                   bool rules, bool balancing, const FSet& map) {
    std::optional<RuleContext> ruleContext;
    if (rules) ruleContext.emplace(*plan.Definition->Rules, plan.Ordinal, index);
    CheckValues<true>(PieceCursor(segment, _elementSeparator), plan, index,
                      ruleContext ? &*ruleContext : nullptr, balancing, map);
    if (ruleContext) ruleContext->Validate(_findings);
}

template <bool Collecting, class Cut>
void X12Validator::CheckValues(Cut pieces, SegmentPlan& plan, int32_t index, RuleContext* rules,
                               bool balancing, const FSet& map) {
    std::string_view piece;
    pieces.Next(piece);  // the tag
    // The value before, empty for the first.
    std::string_view previous;
    ValuePlace place{plan.Ordinal, index, 0, 0, 0};
    // Without a component separator every value is looked at, to fail at the first composite.
    const bool allChecked = !_componentSeparator;
    bool more = true;
    for (ElementSlot& slot : plan.Elements) {
        more = more && pieces.Next(piece);
        // Past the segment's last value only the terms that need a look remain.
        if (!Collecting && !more && static_cast<size_t>(place.ElementIndex) >= plan.Needed) {
            break;
        }
        const std::string_view value = more ? piece : std::string_view();
        if constexpr (Collecting) {
            if (rules && rules->Collects(place.ElementIndex + 1)) {
                rules->Record(
                    {place.ElementIndex + 1, place.ElementIndex, 0, 0, slot.Ordinal, value});
            }
        }
        // Segments leave most of their optional elements out, and those need no check.
        if (!value.empty() || slot.Mandatory || allChecked)
            CheckValue(value, previous, slot, place, map);
        if constexpr (Collecting) {
            if (balancing) {
                _balancingRules.Add(place.SegmentOrdinal, index, slot.Ordinal,
                                    place.ElementIndex + 1, value, _findings);
            }
        }
        previous = value;
        ++place.ElementIndex;
    }
    // However many pieces are left, and a trailing separator leaves an empty one.
    if (pieces.Next(piece)) {
        AddFinding(place.SegmentOrdinal, index, 13, place.ElementIndex + 1, 0, 0, 0, std::nullopt,
                   map);
    }
}

void X12Validator::CheckMaskedValues(uint64_t separators, SegmentPlan& plan, int32_t index,
                                     const FSet& map) {
    // The lowest bit ends the tag and each later one a value, the last at the segment's end: a
    // bit right after the one before it ends an empty value, which an optional term skips.
    unsigned end = SegmentMasks::Lowest(separators);
    uint64_t rest = separators & (separators - 1);
    std::string_view previous;
    ValuePlace place{plan.Ordinal, index, 0, 0, 0};
    const std::span<ElementSlot> slots(plan.Elements);
    size_t k = 0;
    for (; rest != 0 && k < slots.size(); ++k) {
        const unsigned start = end + 1;
        end = SegmentMasks::Lowest(rest);
        rest &= rest - 1;
        ElementSlot& slot = slots[k];
        const std::string_view value(_segment + start, end - start);
        if (start != end || slot.Mandatory) {
            place.ElementIndex = static_cast<int32_t>(k);
            CheckValue(value, previous, slot, place, map);
        }
        previous = value;
    }
    // Past the segment's last value only the terms that need a look remain.
    for (; k < plan.Needed; ++k) {
        ElementSlot& slot = slots[k];
        if (slot.Mandatory) {
            place.ElementIndex = static_cast<int32_t>(k);
            CheckValue(std::string_view(), previous, slot, place, map);
        }
        previous = std::string_view();
    }
    if (rest != 0) {
        AddFinding(place.SegmentOrdinal, index, 13, static_cast<int32_t>(k) + 1, 0, 0, 0,
                   std::nullopt, map);
    }
}

void X12Validator::ValidateElement(std::string_view value, std::string_view previous,
                                   ElementSlot& slot, const ValuePlace& place, const FSet& map) {
    auto missing = [&] {
        if (slot.Mandatory) {
            RecordValue(slot.Ordinal, place, place.Repetition, 11, std::nullopt, map);
        }
    };
    if (value.empty()) return missing();
    if (CutsIntoRepetitions(value, slot))
        return ValidateRepetitions(value, previous, slot, place, map);
    ValidateSingleElement(value, previous, slot, place, _repetitionSeparator ? 1 : place.Repetition,
                          map);
}

void X12Validator::ValidateRepetitions(std::string_view value, std::string_view previous,
                                       ElementSlot& slot, const ValuePlace& place,
                                       const FSet& map) {
    const int32_t count = ForEachRepetition(value, [&](std::string_view piece, int32_t number) {
        ValidateSingleElement(piece, previous, slot, place, number, map);
    });
    if (count == 0) {
        if (slot.Mandatory)
            RecordValue(slot.Ordinal, place, place.Repetition, 11, std::nullopt, map);
        return;
    }
    if (slot.MaximumUse && *slot.MaximumUse < count) {
        RecordValue(slot.Ordinal, place, count, 21, value, map);
    }
}

void X12Validator::ValidateComposite(std::string_view value, ElementSlot& slot,
                                     const ValuePlace& place, const FSet& map) {
    if (!_componentSeparator) throw ArgumentNullException("ComponentDataElement");
    auto missing = [&] {
        if (slot.Mandatory) {
            AddFinding(place.SegmentOrdinal, place.Index, 11, place.ElementIndex + 1, slot.Ordinal,
                       0, 0, std::nullopt, map);
        }
    };
    auto plan = [&]() -> CompositePlan& {
        if (slot.Composite == nullptr) slot.Composite = &PlanComposite(*slot.Definition, map);
        return *slot.Composite;
    };
    if (value.empty()) return missing();
    if (!CutsIntoRepetitions(value, slot)) {
        ValidateSingleComposite(value, plan(), place, _repetitionSeparator ? 1 : 0, map);
        return;
    }
    const int32_t count = ForEachRepetition(value, [&](std::string_view piece, int32_t number) {
        ValidateSingleComposite(piece, plan(), place, number, map);
    });
    if (count == 0) return missing();
    if (slot.MaximumUse && *slot.MaximumUse < count) {
        AddFinding(place.SegmentOrdinal, place.Index, 21, place.ElementIndex + 1, slot.Ordinal, 0,
                   count, std::nullopt, map);
    }
}

// A value without a repetition separator is one repetition, and in a term that does not repeat
// the separator is part of the value.
bool X12Validator::CutsIntoRepetitions(std::string_view value, const ElementSlot& slot) const {
    // The slot's flag first: it is at hand, and most terms do not repeat.
    return slot.Repeats && _repetitionSeparator &&
           _repetitionSeparator->Find(value) != std::string_view::npos;
}

// Empty repetitions are skipped, as the parsed-data JSON skips them; answers how many were not.
template <class CheckOne>
int32_t X12Validator::ForEachRepetition(std::string_view value, CheckOne checkOne) {
    PieceCursor repetitions(value, *_repetitionSeparator);
    std::string_view piece;
    int32_t count = 0;
    while (repetitions.Next(piece)) {
        if (!piece.empty()) checkOne(piece, ++count);
    }
    return count;
}

void X12Validator::ValidateSingleComposite(std::string_view value, CompositePlan& plan,
                                           const ValuePlace& place, int32_t repetition,
                                           const FSet& map) {
    std::optional<RuleContext> ruleContext;
    if (Options.SnipLevel >= 4 && plan.Definition->Rules) {
        ruleContext.emplace(*plan.Definition->Rules, place.SegmentOrdinal, place.Index);
    }
    RuleContext* const rules = ruleContext ? &*ruleContext : nullptr;
    if (_masks != nullptr) {
        CheckComponents(MaskCut(value, _masks->Components, _segment), plan, place, repetition,
                        rules, map);
    } else {
        CheckComponents(PieceCursor(value, *_componentSeparator), plan, place, repetition, rules,
                        map);
    }
    if (rules) rules->Validate(_findings);
}

template <class Cut>
void X12Validator::CheckComponents(Cut pieces, CompositePlan& plan, const ValuePlace& place,
                                   int32_t repetition, RuleContext* rules, const FSet& map) {
    std::string_view piece;
    std::string_view previous;
    ValuePlace at{place.SegmentOrdinal, place.Index, place.ElementIndex, 0, repetition};
    bool more = true;
    for (ElementSlot& component : plan.Components) {
        more = more && pieces.Next(piece);
        // Past the last component only the mandatory ones need a look.
        if (!more && !rules && static_cast<size_t>(at.ComponentIndex) >= plan.Needed) break;
        const std::string_view text = more ? piece : std::string_view();
        if (rules && rules->Collects(at.ComponentIndex + 1)) {
            rules->Record({at.ComponentIndex + 1, at.ElementIndex, at.ComponentIndex, repetition,
                           component.Ordinal, text});
        }
        if (!text.empty() || component.Mandatory)
            ValidateElement(text, previous, component, at, map);
        previous = text;
        ++at.ComponentIndex;
    }
    if (pieces.Next(piece)) {
        AddFinding(place.SegmentOrdinal, place.Index, 22, place.ElementIndex + 1, 0,
                   at.ComponentIndex + 1, repetition, std::nullopt, map);
    }
}

void X12Validator::ValidateSingleElement(std::string_view value, std::string_view previous,
                                         ElementSlot& slot, const ValuePlace& place,
                                         int32_t repetition, const FSet& map) {
    if (slot.Element == nullptr) {
        slot.Element = &PlanElement(*slot.Definition, map);
        slot.Checks = slot.Element->Checks;
    }
    const ValueChecks& checks = slot.Checks;
    // Only a code check reads the code list, which lives apart from the slot.
    const bool coded = checks.Check == ValueCheck::Code;
    int32_t code = 0;
    if (checks.Listed) {
        code = ElementValidator::ValidateCode(value, slot.Element->Packed);
    } else if (checks.Typed) {
        code = ElementValidator::ValidateX12Type(value, *checks.Definition, checks.Check, Options,
                                                 coded ? slot.Element->Codes : std::string_view(),
                                                 coded ? &slot.Element->Packed : nullptr);
    }
    if (code != 0) RecordValue(slot.Ordinal, place, repetition, code, value, map);
    code = ElementValidator::ValidateLength(value, checks.Length, Options);
    if (code != 0) RecordValue(slot.Ordinal, place, repetition, code, value, map);
    if (checks.DatePeriod) {
        code = ElementValidator::ValidateDtp(value, &previous, Options);
        if (code != 0) RecordValue(slot.Ordinal, place, repetition, code, value, map);
    }
}

void X12Validator::RecordValue(int32_t ordinal, const ValuePlace& place, int32_t repetition,
                               int32_t code, std::optional<std::string_view> data,
                               const FSet& map) {
    ValidationSet.AddError(place.SegmentOrdinal, place.Index, ordinal, place.ElementIndex,
                           place.ComponentIndex, repetition, code, data, map);
}

X12Validator::SegmentPlan& X12Validator::PlanSegment(int32_t ordinal, const FSet& map) {
    if (SegmentPlan* known = _segments.Find(ordinal)) return *known;
    SegmentPlan plan;
    plan.SegmentTerm = &map.GetTerm(ordinal);
    plan.Ordinal = plan.SegmentTerm->O;
    plan.Definition = &map.GetSegment(plan.SegmentTerm->Id);
    plan.Envelope = EnvelopeOf(plan.Definition->Tag);
    plan.Counted = plan.Definition->SeqC && !plan.Definition->SeqC->empty();
    plan.Hl = plan.Definition->Tag == "HL";
    // Envelope segments get no element checks, so their element terms are not needed.
    if (plan.Envelope == EnvelopeTag::None && plan.Definition->S) {
        for (int32_t elementOrdinal : *plan.Definition->S) {
            const Term& term = map.GetTerm(elementOrdinal);
            if (term.Kind() != TermKind::Element && term.Kind() != TermKind::Composite) {
                throw X12Exception("Unexpected term type " + std::to_string(term.T) +
                                   " in segment " + plan.Definition->Tag.value_or(std::string()));
            }
            plan.Elements.emplace_back(term);
            const ElementSlot& slot = plan.Elements.back();
            if (slot.Mandatory || (slot.Kind != TermKind::Element && !_componentSeparator)) {
                plan.Needed = plan.Elements.size();
            }
        }
    }
    return _segments.Add(ordinal, std::move(plan));
}

X12Validator::CompositePlan& X12Validator::PlanComposite(const Term& term, const FSet& map) {
    if (CompositePlan* known = _composites.Find(term.O)) return *known;
    CompositePlan plan;
    plan.Definition = &map.GetComposite(term.Id);
    if (plan.Definition->S) {
        for (int32_t componentOrdinal : *plan.Definition->S) {
            plan.Components.emplace_back(map.GetTerm(componentOrdinal));
            if (plan.Components.back().Mandatory) plan.Needed = plan.Components.size();
        }
    }
    return _composites.Add(term.O, std::move(plan));
}

const X12Validator::ElementPlan& X12Validator::PlanElement(const Term& term, const FSet& map) {
    if (const ElementPlan* known = _elements.Find(term.O)) return *known;
    const Element& definition = map.GetElement(term.Id);
    const std::string_view codes = map.GetCodeSet(term.Id);
    ValueChecks checks;
    checks.Definition = &definition;
    checks.Check = definition.Check;
    checks.Length = LengthRule(definition.Min, definition.Max, definition.Length);
    checks.DatePeriod = definition.Tag && *definition.Tag == "1251";
    checks.Typed = ElementValidator::ChecksValues(checks.Check, Options, codes);
    checks.Listed =
        checks.Check == ValueCheck::Code && codes.find_first_not_of(',') != std::string_view::npos;
    return _elements.Add(term.O, {checks, codes, CodeList(codes, true)});
}

void X12Validator::AddFinding(int32_t segmentOrdinal, int32_t index, int32_t code,
                              int32_t elementIndex, int32_t elementOrdinal, int32_t compositeIndex,
                              int32_t repetitionIndex, std::optional<std::string_view> data,
                              const FSet& map) {
    ValidationSet.AddError(segmentOrdinal, index, elementOrdinal, elementIndex - 1,
                           compositeIndex - 1, repetitionIndex, code, data, map);
}

void X12Validator::AddFindings(const FSet& map) {
    for (const ElementFinding& finding : _findings) {
        std::optional<std::string_view> data;
        // Empty data is stored as absent, not as an empty text.
        if (!finding.Data.empty()) data = finding.Data;
        // The gathered findings already hold a 1-based index. Taking 1 off cancels the 1 that
        // AddFinding adds.
        AddFinding(finding.SegmentOrdinal, finding.Index - 1, finding.Code, finding.ElementIndex,
                   finding.ElementOrdinal, finding.CompositeIndex, finding.RepetitionIndex, data,
                   map);
    }
    _findings.clear();
}

void X12Validator::Validate(const ParsedInput& payload) {
    for (const ErrorSet& error : payload.Errors) {
        if (IsCritical(error.Code)) {
            throw X12Exception("Validation was aborted due to critical parsing errors.");
        }
    }
    for (const ErrorSet& error : payload.Errors) ValidationSet.AddError(error);
    ValidateStructure(payload);
    ValidationSet.DataCount = static_cast<int32_t>(payload.Data.size());
}

void X12Validator::ValidateStructure(const ParsedInput& payload) {
    if (!payload.Format) throw ArgumentNullException("Format");
    const FSet& map = *payload.Format;
    StructurePlan plan(map);
    const Message* definition = nullptr;
    std::string definitionKey;
    const std::span<const std::pair<int32_t, int32_t>> data = payload.Data;
    // 1-based input positions of the parse errors, to find those inside a transaction set.
    std::vector<int32_t> parseErrors;
    parseErrors.reserve(payload.Errors.size());
    for (const ErrorSet& error : payload.Errors) parseErrors.push_back(error.Index);
    std::sort(parseErrors.begin(), parseErrors.end());
    auto hasParseError = [&](int32_t first, int32_t last) {
        auto it = std::lower_bound(parseErrors.begin(), parseErrors.end(), first);
        return it != parseErrors.end() && *it <= last;
    };

    std::unordered_set<std::string_view> interchanges;
    for (EnvelopeErrorContext& envelope : ValidationSet.Envelopes()) {
        envelope.ValidateHeader(ValidationSet);
        envelope.ValidateTrailer(ValidationSet);
        if (!envelope.ControlNumber.empty() &&
            !interchanges.insert(envelope.ControlNumber).second) {
            ValidationSet.AddError(
                ErrorSet(envelope.Header.Index + 1, ResultCode::InterchangeControlNumberDuplicate));
        }
        std::unordered_set<std::string_view> groups;
        for (GroupErrorContext& group : envelope.Groups) {
            for (ErrorSet& error : group.ValidateTrailer())
                ValidationSet.AddError(std::move(error));
            if (!group.ControlNumber.empty() && !groups.insert(group.ControlNumber).second) {
                ValidationSet.AddError(
                    ErrorSet(group.Header.Index + 1, ResultCode::GroupControlNumberInvalid));
            }
            std::unordered_set<std::string_view> messages;
            for (MessageErrorContext& message : group.Messages) {
                // The interchange and group checks go on past the cap; the sets stay unchecked.
                if (ValidationSet.ErrorsCount() >= Options.MaxErrors) break;
                if (message.Trailer && hasParseError(PositionOf(message.Header, data) + 1,
                                                     PositionOf(*message.Trailer, data) + 1)) {
                    message.HasParseErrors = true;
                    continue;
                }
                message.Checked = true;
                message.ValidateTrailer(ValidationSet);
                if (!messages.insert(message.ControlNumber).second) {
                    ValidationSet.AddError(
                        ErrorSet(message.Header.Index + 1,
                                 ResultCode::TransactionSetControlNumberNotUnique));
                }
                if (!message.Trailer || message.Trailer->Index <= 0 ||
                    message.Trailer->Index <= message.Header.Index || Options.SnipLevel <= 1) {
                    continue;
                }
                const size_t first = static_cast<size_t>(message.Header.Index);
                const size_t count = static_cast<size_t>(message.Trailer->Index) - first + 1;
                if (first + count > data.size()) {
                    throw X12Exception("Index was outside the bounds of the array.");
                }
                // Transaction sets in a row are mostly of one kind: one lookup serves them.
                if (definition == nullptr || message.MessageKey != definitionKey) {
                    definition = &map.GetMessage(message.MessageKey);
                    definitionKey = message.MessageKey;
                }
                ValidateMessage(data.subspan(first, count), *definition, payload, plan);
            }
        }
    }
}

void X12Validator::ValidateMessage(std::span<const std::pair<int32_t, int32_t>> segments,
                                   const Message& definition, const ParsedInput& payload,
                                   StructurePlan& plan) {
    if (!payload.Format) throw ArgumentNullException("Format");
    // The walk reads both sides of the pairs in place.
    StructureWalk walk(IntColumn(segments, true), IntColumn(segments, false), *payload.Format,
                       ValidationSet, Options.MaxErrors, &plan);
    walk.Run(definition.S ? std::span<const int32_t>(*definition.S) : std::span<const int32_t>());
}

}  // namespace x12
