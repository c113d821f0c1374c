#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace x12 {

class FSet;
class ValidationSet;
struct Term;

// Walks one transaction set's segments, ST through SE, against the tree of its map and records
// missing mandatory segments, loops and groups (103), loops and groups over their maximum use
// (104) and segments repeated over their maximum use (105). It reads term ordinals only.
class StructureWalk {
  public:
    // ordinals and positions are the term ordinals and input positions of the segments, from
    // the ST to the SE; both must outlive the walk.
    StructureWalk(std::span<const int32_t> ordinals, std::span<const int32_t> positions,
                  const FSet& map, ValidationSet& validationSet, int32_t maxErrors);

    // Walks from the transaction set's top-level terms. Stops quietly once the error list
    // reaches the maximum; otherwise fails with "Validation failed!" when some segment was
    // not accounted for.
    void Run(std::span<const int32_t> terms);

  private:
    // Sibling terms and the part of the run [Begin, End) they account for.
    struct Frame {
        std::span<const int32_t> Terms;
        // Holds Terms when they were reordered for an occurrence of an All group.
        std::vector<int32_t> Reordered;
        size_t Begin = 0;
        size_t End = 0;
        size_t Depth = 0;
    };

    void Walk(const Frame& frame);
    // Each returns the new head of the frame's remaining run.
    size_t WalkSegment(int32_t ordinal, size_t head, const Frame& frame);
    size_t WalkLoop(int32_t ordinal, size_t position, size_t head, const Frame& frame);
    size_t WalkAll(int32_t ordinal, size_t position, size_t head, const Frame& frame);
    // End of the extent of the term at position j, and whether a later sibling starts there.
    size_t ExtentEnd(size_t position, size_t head, const Frame& frame, bool& found) const;
    // copy: the terms live in scratch space, so the frame keeps its own list.
    void Push(std::span<const int32_t> terms, bool copy, size_t begin, size_t end,
              const Frame& parent);
    // 103 named by ordinal when the term is mandatory.
    void Missing(const Term& term, int32_t ordinal, size_t head, const Frame& frame);
    void Mark(size_t at);

    std::span<const int32_t> _ordinals;
    std::span<const int32_t> _positions;
    const FSet& _map;
    ValidationSet& _validationSet;
    int32_t _maxErrors;
    std::vector<Frame> _stack;
    std::vector<int32_t> _visited;
    // The last position accounted for.
    int32_t _last = 0;
    // Deeper nesting than the map has groups can only come from a map that nests a group
    // within itself.
    size_t _maxDepth = 0;
};

}  // namespace x12
