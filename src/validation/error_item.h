#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/separators.h"
#include "model/records.h"

namespace x12 {

// The captured elements of one envelope segment, as views into the segment text (which lives as
// long as the reader).
class ErrorItem {
  public:
    explicit ErrorItem(int32_t index) : Index(index) {}
    // Cuts the segment at its data element separators into one view for every element position
    // of the definition; positions the text lacks are empty.
    ErrorItem(int32_t index, std::string_view segment, const Segment& definition,
              const Separators& separators);

    // The element at a 1-based position; empty outside the captured positions.
    std::string_view Element(int32_t position) const {
        if (position < 1 || static_cast<size_t>(position) > Elements.size()) return {};
        return Elements[static_cast<size_t>(position) - 1];
    }
    int32_t Count() const { return static_cast<int32_t>(Elements.size()); }

    // Position p is Elements[p - 1].
    std::vector<std::string_view> Elements;
    // The driver position of the captured segment.
    int32_t Index;
};

}  // namespace x12
