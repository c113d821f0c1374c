#pragma once

#include <cstdint>
#include <string>

namespace x12 {

// An element-level finding of a segment or balancing rule, with 1-based positions as the
// error record carries them. The driver adds the tags and the loop identifier from the map.
struct ElementFinding {
    // 1-based driver position of the segment.
    int32_t Index = 0;
    // Term ordinal of the segment, for its tag and loop identifier.
    int32_t SegmentOrdinal = 0;
    // Term ordinal of the element, composite or component; 0 when there is none.
    int32_t ElementOrdinal = 0;
    int32_t ElementIndex = 0;
    int32_t CompositeIndex = 0;
    int32_t RepetitionIndex = 0;
    int32_t Code = 0;
    std::string Data;
};

}  // namespace x12
