#include "validation/hl_context.h"

#include <algorithm>
#include <string>

#include "base/result_code.h"
#include "model/exceptions.h"
#include "model/fset.h"
#include "validation/validation_set.h"

namespace x12 {

namespace {

bool IsOne(std::string_view text) { return text == "1"; }

// The element term at a 0-based position of the segment definition.
int32_t ElementOrdinal(const Segment& definition, size_t position) {
    // A segment can carry more elements than its definition lists; that ends in an exception and
    // not in a read past the end.
    if (!definition.S || position >= definition.S->size()) {
        throw X12Exception("Index was outside the bounds of the array.");
    }
    return (*definition.S)[position];
}

// HL identifiers are a few digits: a byte-wise hash of them costs less than the library's,
// which is a call.
size_t HashId(std::string_view id) {
    uint64_t hash = 14695981039346656037u;
    for (const char c : id) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
    return static_cast<size_t>(hash ^ (hash >> 29));
}

}  // namespace

HlContext::HlContext(std::string_view segment, const Segment& definition, const Term& term,
                     int32_t index, const SeparatorText& separator, std::optional<size_t> mapParent,
                     size_t position)
    : MapParent(mapParent), Index(index), TermOrdinal(term.O), _position(position) {
    PieceCursor pieces(segment, separator);
    std::string_view piece;
    pieces.Next(piece);  // the tag
    if (pieces.Next(piece)) {
        Id = piece;
        IdOrdinal = ElementOrdinal(definition, 0);
        if (pieces.Next(piece)) {
            ParentId = piece;
            ParentIdOrdinal = ElementOrdinal(definition, 1);
            if (pieces.Next(piece) && pieces.Next(piece)) {
                ChildCode = piece;
                ChildCodeOrdinal = ElementOrdinal(definition, 3);
            }
        }
    }
    // Read once: each HL's number is compared with the one before it and the one after.
    if (!Id.empty()) _idNumber = SegmentHelper::ParseInteger(Id);
}

void HlTrail::Add(std::string_view segment, const Segment& definition, const Term& term,
                  int32_t index, const SeparatorText& separator, int32_t mapParent) {
    std::optional<size_t> parent;
    // A set's HLs are of a few terms: a short list is searched faster than a table.
    auto lastOf = [this](int32_t ordinal) {
        return std::find_if(_lastByTerm.begin(), _lastByTerm.end(),
                            [ordinal](const auto& last) { return last.first == ordinal; });
    };
    if (mapParent != -1) {
        const auto found = lastOf(mapParent);
        if (found != _lastByTerm.end()) parent = found->second;
    }
    _items.emplace_back(segment, definition, term, index, separator, parent, _items.size());
    const auto own = lastOf(term.O);
    if (own != _lastByTerm.end()) {
        own->second = _items.size() - 1;
    } else {
        _lastByTerm.emplace_back(term.O, _items.size() - 1);
    }
}

void HlTrail::Validate(bool skipHlSeq, ValidationSet& validationSet, const FSet& map) const {
    const HlList list(_items);
    for (const HlContext& hl : _items) hl.Validate(list, skipHlSeq, validationSet, map);
}

// Both go together, since the map holds indexes into the list.
void HlTrail::Clear() {
    _items.clear();
    _lastByTerm.clear();
}

HlList::HlList(const std::vector<HlContext>& list) : _list(list) {
    // At most two identifiers per HL, in a table at most half full.
    size_t size = 4;
    while (size < list.size() * 4) size *= 2;
    _entries.resize(size);
    _mask = size - 1;
    for (size_t i = 0; i < list.size(); ++i) {
        IdPlaces& places = Add(list[i].Id).Places;
        if (places.Count++ == 0) places.First = i;
        Add(list[i].ParentId).Parent = true;
        if (list[i].MapParent) _hipaa = true;
    }
}

HlList::Entry& HlList::Add(std::string_view id) {
    size_t at = HashId(id) & _mask;
    while (_entries[at].Used && _entries[at].Id != id) at = (at + 1) & _mask;
    Entry& entry = _entries[at];
    entry.Id = id;
    entry.Used = true;
    return entry;
}

const HlList::Entry* HlList::Find(std::string_view id) const {
    size_t at = HashId(id) & _mask;
    while (_entries[at].Used) {
        if (_entries[at].Id == id) return &_entries[at];
        at = (at + 1) & _mask;
    }
    return nullptr;
}

bool HlContext::HasChildHL(const HlList& list) const { return list.NamesAsParent(Id); }

std::optional<int32_t> HlContext::GetIdInt() const { return _idNumber; }

HlContext::Fault HlContext::FirstFault(const HlList& list, bool skipHlSeq) const {
    const std::vector<HlContext>& items = list.Items();
    const HlContext* parent = nullptr;
    if (MapParent) {
        parent = &items.at(*MapParent);
    } else if (const HlList::IdPlaces* parents = list.WithId(ParentId)) {
        // The HLs whose identifier is this HL's parent identifier.
        if (parents->Count > 1) return {ResultCode::ParentMustBeOnlyOne, 2};
        parent = &items[parents->First];
    }
    const HlContext* previous = _position > 0 ? &items.at(_position - 1) : nullptr;
    const bool childless = IsOne(ChildCode) && !HasChildHL(list);
    if (parent != nullptr) {
        if (previous == nullptr) return {ResultCode::RootParentIdNotBlank, 2};
        if (ParentId.empty()) return {ResultCode::NoParentId, 2};
        if (ParentId != parent->Id) return {ResultCode::ParentAndChildIdsMismatch, 2};
        if (!parent->ChildCode.empty() && !IsOne(parent->ChildCode)) {
            return {ResultCode::ParentNotMarkedForChildren, 4};
        }
        if (childless) return {ResultCode::ParentHasNoChildren, 4};
        if (skipHlSeq) return {};
        const std::optional<int32_t> number = GetIdInt();
        const std::optional<int32_t> previousNumber = previous->GetIdInt();
        if (!number || !previousNumber) return {ResultCode::IdNotNumeric, 1};
        if (int64_t{*number} != int64_t{*previousNumber} + 1)
            return {ResultCode::IdNotSequential, 1};
        return {};
    }
    if (previous != nullptr) {
        if (!IsHipaa(list)) return {ResultCode::NoParentFoundById, 2};
        if (!ParentId.empty()) return {ResultCode::ParentIdOnlyInChildren, 2};
        if (childless) return {ResultCode::ParentHasNoChildren, 4};
        return {};
    }
    if (!ParentId.empty()) return {ResultCode::ParentIdOnlyInChildren, 2};
    if (!skipHlSeq && !IsOne(Id)) return {ResultCode::ParentIdMustBeOne, 1};
    if (childless) return {ResultCode::ParentHasNoChildren, 4};
    return {};
}

void HlContext::Validate(const HlList& list, bool skipHlSeq, ValidationSet& validationSet,
                         const FSet& map) const {
    Fault fault = FirstFault(list, skipHlSeq);
    // An identifier that an earlier HL of the set already has makes parent references
    // ambiguous, whether or not the numbers are checked for sequence.
    if (fault.Code == 0 && !Id.empty() && list.WithId(Id)->First != _position)
        fault = {ResultCode::IdNotSequential, 1};
    if (fault.Code != 0) AddError(fault.Code, fault.Position, validationSet, map);
}

void HlContext::AddError(int32_t code, int32_t position, ValidationSet& validationSet,
                         const FSet& map) const {
    // Position 1 keeps these defaults; 2 and 4 switch to the parent id and the child code, so tag
    // and data match the reported position.
    int32_t ordinal = IdOrdinal;
    std::string_view data = Id;
    if (position == 2) {
        ordinal = ParentIdOrdinal;
        data = ParentId;
    } else if (position == 4) {
        ordinal = ChildCodeOrdinal;
        data = ChildCode;
    }
    validationSet.AddError(ErrorSet(Index + 1, ValidationSet::GetSegmentTag(TermOrdinal, map),
                                    ValidationSet::GetLoopId(TermOrdinal, map), code, position,
                                    ValidationSet::GetElementTag(ordinal, map), 1, 1,
                                    std::string(data)));
}

}  // namespace x12
