#include "validation/structure_walk.h"

#include <algorithm>

#include "base/result_code.h"
#include "model/exceptions.h"
#include "model/fset.h"
#include "model/segment_helper.h"
#include "validation/validation_set.h"

namespace x12 {

namespace {

bool Contains(const std::vector<int32_t>& values, int32_t value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

[[noreturn]] void Failed() { throw X12Exception("Validation failed!"); }

}  // namespace

StructurePlan::TermFacts StructurePlan::AddFacts(int32_t ordinal) {
    if (const TermFacts* known = _facts.Find(ordinal)) return *known;
    TermFacts facts;
    facts.Definition = &_map.GetTerm(ordinal);
    facts.Kind = facts.Definition->Kind();
    facts.Max = SegmentHelper::GetMax(facts.Definition->R);
    facts.Mandatory = facts.Definition->U == u'M';
    facts.Start = ordinal;
    if (facts.Kind == TermKind::Loop || facts.Kind == TermKind::All) {
        facts.Children = &_map.GetLoop(facts.Definition->Id);
        facts.Start = facts.Kind == TermKind::Loop ? facts.Children->S->front() : 0;
    }
    if (ordinal >= 0 && ordinal < kDenseLimit) {
        const auto slot = static_cast<size_t>(ordinal);
        if (slot >= _dense.size()) _dense.resize(slot + 1);
        _dense[slot] = facts;
        return facts;
    }
    return _facts.Add(ordinal, facts);
}

StructurePlan::StartSet::StartSet(std::vector<int32_t> starts) {
    for (int32_t ordinal : starts) {
        const auto bit = static_cast<uint32_t>(ordinal);
        if (bit < static_cast<uint32_t>(kDenseLimit)) {
            _limit = std::max(_limit, bit + 1);
        } else {
            _others.push_back(ordinal);
        }
    }
    _bits.assign((_limit + 63) / 64, 0);
    for (int32_t ordinal : starts) {
        const auto bit = static_cast<uint32_t>(ordinal);
        if (bit < static_cast<uint32_t>(kDenseLimit)) _bits[bit >> 6] |= uint64_t{1} << (bit & 63);
    }
    std::sort(_others.begin(), _others.end());
}

const StructurePlan::TermList* StructurePlan::AddChildList(int32_t ordinal,
                                                           std::span<const int32_t> children) {
    const TermList* list = List(children);
    if (ordinal >= 0 && ordinal < kDenseLimit) {
        const auto slot = static_cast<size_t>(ordinal);
        if (slot >= _childLists.size()) _childLists.resize(slot + 1);
        _childLists[slot] = {list, true};
    }
    return list;
}

const StructurePlan::StartSet& StructurePlan::LaterStarts(std::span<const int32_t> terms,
                                                          size_t position) {
    const int32_t* key = terms.data() + position;
    auto known = _later.find(key);
    if (known != _later.end()) return known->second;
    StartSet later(_map.GetSearchOrdinals(terms.subspan(position + 1)));
    return _later.emplace(key, std::move(later)).first->second;
}

StructurePlan::TermList::TermList(std::vector<TermEntry> entries)
    : _entries(std::move(entries)), _nextWalked(_entries.size() + 1, _entries.size()) {
    for (size_t j = _entries.size(); j-- > 0;) {
        _nextWalked[j] = _entries[j].Walked ? j : _nextWalked[j + 1];
    }
    if (_entries.empty()) return;
    int64_t low = _entries.front().Facts.Start;
    int64_t high = low;
    for (const TermEntry& entry : _entries) {
        low = std::min<int64_t>(low, entry.Facts.Start);
        high = std::max<int64_t>(high, entry.Facts.Start);
    }
    // A list's start segments are its own terms and their first children: close together.
    constexpr int64_t kSpread = 256;
    if (high - low >= static_cast<int64_t>(_entries.size()) * 8 + kSpread) return;
    _low = static_cast<int32_t>(low);
    _first.assign(static_cast<size_t>(high - low + 1), -1);
    _nextSame.assign(_entries.size(), -1);
    for (size_t j = _entries.size(); j-- > 0;) {
        int32_t& first = _first[static_cast<size_t>(_entries[j].Facts.Start - low)];
        _nextSame[j] = first;
        first = static_cast<int32_t>(j);
    }
}

const StructurePlan::TermList* StructurePlan::List(std::span<const int32_t> terms) {
    auto [it, added] = _lists.try_emplace(terms.data());
    if (!added) return it->second ? &*it->second : nullptr;
    std::vector<TermEntry> entries;
    entries.reserve(terms.size());
    try {
        for (int32_t ordinal : terms) {
            const TermFacts facts = Facts(ordinal);
            const bool placed = facts.Kind == TermKind::Segment || facts.Kind == TermKind::Loop;
            entries.push_back(
                {facts, facts.Kind == TermKind::All || (placed && facts.Mandatory), nullptr});
        }
        // Where a group's extent ends is asked at each of its places in the input.
        for (size_t j = 0; j + 1 < entries.size(); ++j) {
            const TermKind kind = entries[j].Facts.Kind;
            if (kind == TermKind::Loop || kind == TermKind::All) {
                entries[j].Later = &LaterStarts(terms, j);
            }
        }
    } catch (const X12Exception&) {
        return nullptr;
    }
    it->second.emplace(std::move(entries));
    return &*it->second;
}

const std::vector<int32_t>& StructurePlan::Starts(int32_t ordinal,
                                                  std::span<const int32_t> children) {
    if (const std::vector<int32_t>* known = _starts.Find(ordinal)) return *known;
    return _starts.Add(ordinal, _map.GetSearchOrdinals(children));
}

const std::vector<int32_t>& StructurePlan::ChildStarts(int32_t ordinal,
                                                       std::span<const int32_t> children) {
    if (const std::vector<int32_t>* known = _childStarts.Find(ordinal)) return *known;
    std::vector<int32_t> starts;
    starts.reserve(children.size());
    for (const int32_t& child : children) {
        const std::vector<int32_t> own =
            _map.GetSearchOrdinals(std::span<const int32_t>(&child, 1));
        starts.push_back(own.empty() ? 0 : own.front());
    }
    return _childStarts.Add(ordinal, std::move(starts));
}

StructureWalk::StructureWalk(IntColumn ordinals, IntColumn positions, const FSet& map,
                             ValidationSet& validationSet, int32_t maxErrors, StructurePlan* plan)
    : _plan(plan),
      _ordinals(ordinals),
      _positions(positions),
      _map(map),
      _validationSet(validationSet),
      _maxErrors(maxErrors),
      _visited(ordinals.size(), 0),
      _maxDepth(map.Terms ? map.Terms->size() + 1 : 1) {
    if (ordinals.size() != positions.size()) Failed();
    if (_plan == nullptr) _plan = &_ownPlan.emplace(map);
}

void StructureWalk::Run(std::span<const int32_t> terms) {
    if (_ordinals.empty()) return;
    _last = _positions.front();
    _stack.push_back(Frame{terms, kNone, _plan->List(terms), 0, _ordinals.size(), 0});
    while (!_stack.empty()) {
        if (_validationSet.ErrorsCount() >= _maxErrors) return;
        const Frame frame = _stack.back();
        _stack.pop_back();
        Walk(frame);
        if (frame.Reordered != kNone) _freeReordered.push_back(frame.Reordered);
    }
    for (size_t i = 0; i < _visited.size(); ++i) {
        if (_visited[i] != _positions[i]) Failed();
    }
}

void StructureWalk::Walk(const Frame& frame) {
    const StructurePlan::TermList* list = frame.List;
    size_t head = frame.Begin;
    TermFacts own;
    for (size_t j = 0; j < frame.Terms.size(); ++j) {
        const TermFacts* known = &own;
        if (list != nullptr) {
            // Straight to the next term that starts at head or is walked anyway.
            const int32_t at = head < frame.End ? _ordinals[head] : 0;
            j = list->Next(j, head < frame.End ? &at : nullptr);
            if (j == frame.Terms.size()) break;
            known = &(*list)[j].Facts;
        } else {
            own = _plan->Facts(frame.Terms[j]);
        }
        const TermFacts& facts = *known;
        const int32_t ordinal = frame.Terms[j];
        switch (facts.Kind) {
            case TermKind::Segment:
            case TermKind::Loop:
                // Most terms of a loop are optional and absent from an occurrence: nothing to do.
                if (!facts.Mandatory && (head >= frame.End || _ordinals[head] != facts.Start)) {
                    break;
                }
                head = facts.Kind == TermKind::Segment ? WalkSegment(ordinal, facts, head, frame)
                                                       : WalkLoop(ordinal, facts, j, head, frame);
                break;
            case TermKind::All:
                head = WalkAll(ordinal, facts, j, head, frame);
                break;
            default:
                break;
        }
    }
}

size_t StructureWalk::WalkSegment(int32_t ordinal, const TermFacts& facts, size_t head,
                                  const Frame& frame) {
    if (head >= frame.End || _ordinals[head] != ordinal) {
        Missing(*facts.Definition, ordinal, head, frame);
        return head;
    }
    size_t end = head;
    while (end < frame.End && _ordinals[end] == ordinal) Mark(end++);
    const int32_t maximum = facts.Max;
    if (static_cast<int64_t>(end - head) > maximum) {
        const size_t over = head + static_cast<size_t>(std::max(maximum, 0));
        _validationSet.AddError(ordinal, _positions[over], ResultCode::SegmentOverMaximumUse, _map);
    }
    _last = _positions[end - 1];
    return end;
}

size_t StructureWalk::WalkLoop(int32_t ordinal, const TermFacts& facts, size_t position,
                               size_t head, const Frame& frame) {
    const Term& term = *facts.Definition;
    const Group& loop = *facts.Children;
    const int32_t trigger = facts.Start;
    if (head >= frame.End || _ordinals[head] != trigger) {
        Missing(term, trigger, head, frame);
        return head;
    }
    const std::span<const int32_t> children(*loop.S);
    const StructurePlan::TermList* list = _plan->ChildList(ordinal, children);
    std::optional<StructurePlan::StartSet> own;
    const StructurePlan::StartSet* later = Later(position, frame, own);
    // The next place from at on where an occurrence or a later term starts. The scan makes no
    // call and reads a copy of the column, so that its state stays in registers.
    auto nextStop = [ordinals = _ordinals, later, trigger, stop = frame.End](size_t at) {
        for (; at < stop; ++at) {
            const int32_t current = ordinals[at];
            if (current == trigger || (later != nullptr && later->Contains(current))) break;
        }
        return at;
    };
    // One pass finds both where the extent ends and where each occurrence starts.
    bool found = false;
    size_t end = frame.End;
    size_t occurrences = 0;
    size_t start = head;
    for (size_t at = nextStop(head + 1); at < frame.End; at = nextStop(at + 1)) {
        if (later != nullptr && later->Contains(_ordinals[at])) {
            found = true;
            end = at;
            break;
        }
        Push(children, false, list, start, at, frame);
        ++occurrences;
        start = at;
    }
    Push(children, false, list, start, end, frame);
    ++occurrences;
    if (end - head > 1 && static_cast<int64_t>(occurrences) > facts.Max) {
        _validationSet.AddError(ordinal, _positions[start], ResultCode::LoopOverMaximum, _map);
    }
    _last = _positions[start];
    return found ? end : head;
}

size_t StructureWalk::WalkAll(int32_t ordinal, const TermFacts& facts, size_t position, size_t head,
                              const Frame& frame) {
    const Term& term = *facts.Definition;
    const std::span<const int32_t> children(*facts.Children->S);
    const std::vector<int32_t>& starts = _plan->Starts(ordinal, children);
    if (head >= frame.End || !Contains(starts, _ordinals[head])) {
        if (!starts.empty()) Missing(term, starts.front(), head, frame);
        return head;
    }
    bool found = false;
    const size_t end = ExtentEnd(position, head, frame, found);
    if (end - head == 1) {
        Push(children, false, _plan->ChildList(ordinal, children), head, end, frame);
        _last = _positions[head];
        return found ? end : head;
    }

    // One start segment per child, at the child's own position, to reorder the children.
    const std::vector<int32_t>& childStarts = _plan->ChildStarts(ordinal, children);
    std::vector<int32_t> seen;
    std::vector<int32_t> scratch;
    size_t occurrences = 0;
    size_t start = head;
    auto pushOccurrence = [&](size_t stop) {
        const std::span<const int32_t> sorted =
            SegmentHelper::SortAllSequence(childStarts, children, seen, scratch);
        const bool copy = sorted.data() != children.data();
        Push(sorted, copy, copy ? nullptr : _plan->ChildList(ordinal, children), start, stop,
             frame);
        ++occurrences;
    };
    int32_t previous = 0;
    for (size_t at = head; at < end; ++at) {
        const int32_t current = _ordinals[at];
        if (!Contains(starts, current)) continue;
        if (at != head && current != previous && Contains(seen, current)) {
            pushOccurrence(at);
            seen.clear();
            start = at;
        }
        if (!Contains(seen, current)) seen.push_back(current);
        previous = current;
    }
    pushOccurrence(end);
    if (static_cast<int64_t>(occurrences) > facts.Max) {
        _validationSet.AddError(_ordinals[start], _positions[start], ResultCode::LoopOverMaximum,
                                _map);
    }
    _last = _positions[start];
    return found ? end : head;
}

const StructurePlan::StartSet* StructureWalk::Later(
    size_t position, const Frame& frame, std::optional<StructurePlan::StartSet>& own) const {
    if (position + 1 >= frame.Terms.size()) return nullptr;
    if (frame.List != nullptr) return (*frame.List)[position].Later;
    // A reordered list lives only as long as its frame, so only the map's own lists are kept.
    if (frame.Reordered == kNone) return &_plan->LaterStarts(frame.Terms, position);
    return &own.emplace(_map.GetSearchOrdinals(frame.Terms.subspan(position + 1)));
}

size_t StructureWalk::ExtentEnd(size_t position, size_t head, const Frame& frame,
                                bool& found) const {
    found = false;
    std::optional<StructurePlan::StartSet> own;
    const StructurePlan::StartSet* later = Later(position, frame, own);
    if (later == nullptr) return frame.End;
    for (size_t at = head + 1; at < frame.End; ++at) {
        if (later->Contains(_ordinals[at])) {
            found = true;
            return at;
        }
    }
    return frame.End;
}

void StructureWalk::Push(std::span<const int32_t> terms, bool copy,
                         const StructurePlan::TermList* list, size_t begin, size_t end,
                         const Frame& parent) {
    if (parent.Depth + 1 > _maxDepth) Failed();
    Frame& frame = _stack.emplace_back();
    frame.Terms = terms;
    if (copy) {
        if (_freeReordered.empty()) {
            frame.Reordered = _reordered.size();
            _reordered.emplace_back();
        } else {
            frame.Reordered = _freeReordered.back();
            _freeReordered.pop_back();
        }
        std::vector<int32_t>& own = _reordered[frame.Reordered];
        own.assign(terms.begin(), terms.end());
        frame.Terms = own;
    }
    frame.List = list;
    frame.Begin = begin;
    frame.End = end;
    frame.Depth = parent.Depth + 1;
}

void StructureWalk::Missing(const Term& term, int32_t ordinal, size_t head, const Frame& frame) {
    if (term.U != u'M') return;
    const int32_t at = head < frame.End ? _positions[head] : _last + 1;
    _validationSet.AddError(ordinal, at, ResultCode::MandatorySegmentMissing, _map);
}

void StructureWalk::Mark(size_t at) {
    // Positions are taken relative to the first segment: if that is at 40, position 43 fills slot
    // 3.
    const int64_t offset = int64_t{_positions[at]} - _positions.front();
    if (offset < 0 || offset >= static_cast<int64_t>(_visited.size())) {
        throw X12Exception("Index was outside the bounds of the array.");
    }
    _visited[static_cast<size_t>(offset)] = _positions[at];
}

}  // namespace x12
