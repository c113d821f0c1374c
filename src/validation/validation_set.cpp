#include "validation/validation_set.h"

#include <algorithm>

#include "base/result_code.h"
#include "model/fset.h"

namespace x12 {

const std::vector<ErrorSet>& ValidationSet::Errors() {
    // AddError clears the flag, so repeated reads with nothing added in between sort once. The
    // caller gets a reference to the live list, and a later AddError can reallocate it.
    if (!_sorted) {
        std::stable_sort(_errors.begin(), _errors.end(), [](const ErrorSet& a, const ErrorSet& b) {
            if (a.Index != b.Index) return a.Index < b.Index;
            return a.ElementIndex < b.ElementIndex;
        });
        _sorted = true;
    }
    return _errors;
}

void ValidationSet::AddError(ErrorSet error) {
    _errors.push_back(std::move(error));
    _sorted = false;
}

void ValidationSet::AddError(int32_t segmentOrdinal, int32_t index, int32_t code, const FSet& map) {
    ErrorSet error(index + 1, GetSegmentTag(segmentOrdinal, map), code,
                   GetLoopId(segmentOrdinal, map));
    error.SegmentId = GetFirstSegmentTag(segmentOrdinal, map);
    AddError(std::move(error));
}

void ValidationSet::AddError(int32_t segmentOrdinal, int32_t index, int32_t elementOrdinal,
                             int32_t elementIndex, int32_t compositeIndex, int32_t repetitionIndex,
                             int32_t code, std::optional<std::string_view> data, const FSet& map) {
    std::optional<std::string> text;
    if (data) text.emplace(*data);
    ErrorSet error(index + 1, GetSegmentTag(segmentOrdinal, map), GetLoopId(segmentOrdinal, map),
                   code, elementIndex + 1, GetElementTag(elementOrdinal, map), repetitionIndex,
                   compositeIndex + 1, std::move(text));
    error.InComposite = IsComposite(elementOrdinal, compositeIndex + 1, map);
    AddError(std::move(error));
}

void ValidationSet::AddEnvelope(int32_t index, std::string_view segment, const Segment& definition,
                                const Separators& separators) {
    // A deque leaves its elements in place when it grows at the end, so this pointer stays valid.
    _envelope = &_envelopes.emplace_back(index, segment, definition, separators);
}

bool ValidationSet::AddGroup(int32_t index, std::string_view segment, const Segment& definition,
                             const Separators& separators) {
    if (_group != nullptr || _envelope == nullptr) {
        AddError(ErrorSet(index + 1, ResultCode::InterchangeContentInvalid));
        return false;
    }
    _group = &_envelope->Groups.emplace_back(index, segment, definition, separators);
    return true;
}

bool ValidationSet::AddMessage(int32_t index, std::string_view segment, const Segment& definition,
                               const Separators& separators, std::string messageId) {
    if (_message != nullptr) {
        AddError(ErrorSet(index + 1, ResultCode::TransactionSetTrailerMissing));
        return false;
    }
    if (_group == nullptr) {
        AddError(ErrorSet(index + 1, ResultCode::TransactionSetNotInGroup));
        return false;
    }
    _message = &_group->Messages.emplace_back(index, segment, definition, separators,
                                              std::move(messageId));
    return true;
}

std::optional<std::string> ValidationSet::GetSegmentTag(int32_t ordinal, const FSet& map) {
    const Term& term = map.GetTerm(ordinal);
    if (term.Kind() == TermKind::Loop) return map.GetLoop(term.Id).Tag;
    return map.GetSegment(term.Id).Tag;
}

std::optional<std::string> ValidationSet::GetLoopId(int32_t ordinal, const FSet& map) {
    const Term& term = map.GetTerm(ordinal);
    if (term.Kind() == TermKind::Loop) return map.GetLoop(term.Id).Tag;
    const std::optional<std::string_view> loopId = map.GetParentLoopId(term.PId);
    if (!loopId) return std::nullopt;
    return std::string(*loopId);
}

std::optional<std::string> ValidationSet::GetElementTag(int32_t ordinal, const FSet& map) {
    // X12Validator passes 0 for surplus elements, which have no term to look up.
    if (ordinal <= 0) return std::nullopt;
    const Term& term = map.GetTerm(ordinal);
    switch (term.Kind()) {
        case TermKind::Composite:
            return map.GetComposite(term.Id).Tag;
        case TermKind::Element:
            return map.GetElement(term.Id).Tag;
        default:
            return std::nullopt;
    }
}

std::optional<std::string> ValidationSet::GetFirstSegmentTag(int32_t ordinal, const FSet& map) {
    const Term* term = &map.GetTerm(ordinal);
    if (term->Kind() != TermKind::Loop) return std::nullopt;
    // A loop's first child is its trigger segment, or a loop or group that starts with one.
    while (term->Kind() == TermKind::Loop || term->Kind() == TermKind::All) {
        const x12::Group& group = map.GetLoop(term->Id);
        if (!group.S || group.S->empty()) return std::nullopt;
        term = &map.GetTerm(group.S->front());
    }
    return map.GetSegment(term->Id).Tag;
}

bool ValidationSet::IsComposite(int32_t elementOrdinal, int32_t compositeIndex, const FSet& map) {
    if (elementOrdinal <= 0) return compositeIndex > 0;
    const Term& term = map.GetTerm(elementOrdinal);
    if (term.Kind() == TermKind::Composite) return true;
    return term.PId > 0 && map.GetTerm(term.PId).Kind() == TermKind::Composite;
}

}  // namespace x12
