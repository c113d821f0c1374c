#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/ordinal_cache.h"
#include "model/records.h"

namespace x12 {

class FSet;
class ValidationSet;

// What walking the transaction sets of one call asks of the map, worked out once per term or
// list of terms rather than at every occurrence. The map must not change while it is in use.
class StructurePlan {
  public:
    explicit StructurePlan(const FSet& map) : _map(map) {}

    // The usual small ordinals are kept in flat tables; a hostile map may use any 32-bit value.
    static constexpr int32_t kDenseLimit = 1 << 16;

    struct TermFacts {
        const Term* Definition = nullptr;
        TermKind Kind = TermKind::Segment;
        // The maximum use as the structure counts it.
        int32_t Max = 1;
        // The children of a loop or All group.
        const Group* Children = nullptr;
        // The segment a segment or loop term starts with.
        int32_t Start = 0;
        bool Mandatory = false;
    };
    // A copy: the table grows as terms are met.
    TermFacts Facts(int32_t ordinal) {
        const auto slot = static_cast<size_t>(ordinal);
        if (ordinal >= 0 && slot < _dense.size() && _dense[slot].Definition != nullptr) {
            return _dense[slot];
        }
        return AddFacts(ordinal);
    }
    // A set of start segments, asked once for every segment of a term's extent: the usual
    // small ordinals are bits, others a sorted list.
    class StartSet {
      public:
        explicit StartSet(std::vector<int32_t> starts);
        bool Contains(int32_t ordinal) const {
            const auto bit = static_cast<uint32_t>(ordinal);
            if (bit < static_cast<uint32_t>(kDenseLimit)) {
                return bit < _limit && ((_bits[bit >> 6] >> (bit & 63)) & 1) != 0;
            }
            return std::binary_search(_others.begin(), _others.end(), ordinal);
        }

      private:
        std::vector<uint64_t> _bits;
        uint32_t _limit = 0;
        std::vector<int32_t> _others;
    };
    // The start segments of the terms after position in one of the map's own lists.
    const StartSet& LaterStarts(std::span<const int32_t> terms, size_t position);
    // One of the map's own lists with, per term, its facts and whether it is walked whatever
    // the input (a mandatory segment or loop, an All group); the others are walked only where
    // their start segment stands. Null when a term of the list cannot be looked up, so that
    // the walk fails at that term as it reaches it.
    struct TermEntry {
        TermFacts Facts;
        bool Walked = false;
        // The start segments of the later terms, for a loop or All group that is not last.
        const StartSet* Later = nullptr;
    };
    class TermList {
      public:
        explicit TermList(std::vector<TermEntry> entries);
        size_t size() const { return _entries.size(); }
        const TermEntry& operator[](size_t j) const { return _entries[j]; }
        // The first term at or after j that is walked anyway or, when start is given, starts
        // with that segment; size() for none.
        size_t Next(size_t j, const int32_t* start) const {
            size_t next = _nextWalked[j];
            if (start == nullptr) return next;
            if (_first.empty()) {
                for (; j < next; ++j) {
                    if (_entries[j].Facts.Start == *start) return j;
                }
                return next;
            }
            const int64_t slot = int64_t{*start} - _low;
            if (slot < 0 || slot >= static_cast<int64_t>(_first.size())) return next;
            // Terms that share a start segment are chained in list order.
            int32_t at = _first[static_cast<size_t>(slot)];
            while (at >= 0 && static_cast<size_t>(at) < j) at = _nextSame[static_cast<size_t>(at)];
            return at >= 0 ? std::min(next, static_cast<size_t>(at)) : next;
        }

      private:
        std::vector<TermEntry> _entries;
        // Per position, the first walked term at or after it.
        std::vector<size_t> _nextWalked;
        // Per start segment from _low, the first term with it, -1 for none; empty where the
        // starts are too far apart for a table, and the terms are then searched in turn.
        int32_t _low = 0;
        std::vector<int32_t> _first;
        std::vector<int32_t> _nextSame;
    };
    const TermList* List(std::span<const int32_t> terms);
    // The list of a loop's or All group's children, by the group term's ordinal.
    const TermList* ChildList(int32_t ordinal, std::span<const int32_t> children) {
        const auto slot = static_cast<size_t>(ordinal);
        if (ordinal >= 0 && slot < _childLists.size() && _childLists[slot].Known) {
            return _childLists[slot].List;
        }
        return AddChildList(ordinal, children);
    }
    // The start segments of an All group's children, in order, and one per child.
    const std::vector<int32_t>& Starts(int32_t ordinal, std::span<const int32_t> children);
    const std::vector<int32_t>& ChildStarts(int32_t ordinal, std::span<const int32_t> children);

    const FSet& Map() const { return _map; }

  private:
    TermFacts AddFacts(int32_t ordinal);
    const TermList* AddChildList(int32_t ordinal, std::span<const int32_t> children);

    const FSet& _map;
    // The usual small ordinals in one flat table, read at every term of every occurrence.
    std::vector<TermFacts> _dense;
    OrdinalCache<TermFacts> _facts;
    std::unordered_map<const int32_t*, StartSet> _later;
    std::unordered_map<const int32_t*, std::optional<TermList>> _lists;
    struct KnownList {
        const TermList* List = nullptr;
        bool Known = false;
    };
    std::vector<KnownList> _childLists;
    OrdinalCache<std::vector<int32_t>> _starts;
    OrdinalCache<std::vector<int32_t>> _childStarts;
};

// Values read in place, one int32 every stride bytes: one side of a list of pairs without a
// copy of it, or a plain list.
class IntColumn {
  public:
    IntColumn(std::span<const int32_t> values)
        : _data(reinterpret_cast<const std::byte*>(values.data())),
          _size(values.size()),
          _stride(sizeof(int32_t)) {}
    IntColumn(const std::vector<int32_t>& values) : IntColumn(std::span<const int32_t>(values)) {}
    IntColumn(std::span<const std::pair<int32_t, int32_t>> pairs, bool second)
        : _data(reinterpret_cast<const std::byte*>(pairs.data()) +
                (second ? offsetof(Pair, second) : offsetof(Pair, first))),
          _size(pairs.size()),
          _stride(sizeof(Pair)) {}
    int32_t operator[](size_t i) const {
        int32_t value;
        std::memcpy(&value, _data + i * _stride, sizeof value);
        return value;
    }
    int32_t front() const { return (*this)[0]; }
    size_t size() const { return _size; }
    bool empty() const { return _size == 0; }

  private:
    using Pair = std::pair<int32_t, int32_t>;
    const std::byte* _data;
    size_t _size;
    size_t _stride;
};

// Walks one transaction set's segments, ST through SE, against the tree of its map and records
// missing mandatory segments, loops and groups (103), loops and groups over their maximum use
// (104) and segments repeated over their maximum use (105). It reads term ordinals only.
class StructureWalk {
  public:
    // ordinals and positions are the term ordinals and input positions of the segments, from
    // the ST to the SE; both must outlive the walk.
    // plan, when given, is shared by the walks of one call over the same map and must outlive
    // the walk.
    StructureWalk(IntColumn ordinals, IntColumn positions, const FSet& map,
                  ValidationSet& validationSet, int32_t maxErrors, StructurePlan* plan = nullptr);

    // Walks from the transaction set's top-level terms. Stops quietly once the error list
    // reaches the maximum; otherwise fails with "Validation failed!" when some segment was
    // not accounted for.
    void Run(std::span<const int32_t> terms);

  private:
    // Sibling terms and the part of the run [Begin, End) they account for. Plain values, so
    // that a frame is pushed and popped as a copy.
    struct Frame {
        std::span<const int32_t> Terms;
        // The pool entry that holds Terms when they were reordered for an occurrence of an All
        // group, kNone for one of the map's own lists.
        size_t Reordered = kNone;
        // The plan's facts of Terms when they are one of the map's own lists.
        const StructurePlan::TermList* List = nullptr;
        size_t Begin = 0;
        size_t End = 0;
        size_t Depth = 0;
    };

    void Walk(const Frame& frame);
    // Each returns the new head of the frame's remaining run.
    using TermFacts = StructurePlan::TermFacts;
    size_t WalkSegment(int32_t ordinal, const TermFacts& facts, size_t head, const Frame& frame);
    size_t WalkLoop(int32_t ordinal, const TermFacts& facts, size_t position, size_t head,
                    const Frame& frame);
    size_t WalkAll(int32_t ordinal, const TermFacts& facts, size_t position, size_t head,
                   const Frame& frame);
    // The start segments of the later siblings of the term at position, null for the last
    // term; own holds them for a reordered list.
    const StructurePlan::StartSet* Later(size_t position, const Frame& frame,
                                         std::optional<StructurePlan::StartSet>& own) const;
    // End of the extent of the term at position j, and whether a later sibling starts there.
    size_t ExtentEnd(size_t position, size_t head, const Frame& frame, bool& found) const;
    // copy: the terms live in scratch space, so the frame keeps its own list. list: the plan's
    // facts of terms when they are one of the map's own lists.
    void Push(std::span<const int32_t> terms, bool copy, const StructurePlan::TermList* list,
              size_t begin, size_t end, const Frame& parent);
    // 103 named by ordinal when the term is mandatory.
    void Missing(const Term& term, int32_t ordinal, size_t head, const Frame& frame);
    void Mark(size_t at);

    std::optional<StructurePlan> _ownPlan;
    StructurePlan* _plan;
    IntColumn _ordinals;
    IntColumn _positions;
    const FSet& _map;
    ValidationSet& _validationSet;
    int32_t _maxErrors;
    static constexpr size_t kNone = ~size_t{0};
    std::vector<Frame> _stack;
    // Reordered lists, reused once the frame that held one is walked.
    std::vector<std::vector<int32_t>> _reordered;
    std::vector<size_t> _freeReordered;
    std::vector<int32_t> _visited;
    // The last position accounted for.
    int32_t _last = 0;
    // Deeper nesting than the map has groups can only come from a map that nests a group
    // within itself.
    size_t _maxDepth = 0;
};

}  // namespace x12
