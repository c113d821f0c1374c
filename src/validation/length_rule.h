#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "model/records.h"

namespace x12 {

// An element's length bounds, with the byte counts that settle most values worked out once. A
// unit takes one to three bytes and an ASCII byte is one. A number's leading minus, and a
// decimal mark, are left out of the count: the full count takes a leading minus.
struct LengthRule {
    LengthRule() = default;
    LengthRule(int32_t min, int32_t max, LengthCount count)
        : Min(min),
          Max(max),
          Count(count),
          Ceiling(static_cast<size_t>(std::max(max, 0))),
          AsciiFloor(static_cast<size_t>(std::max(min, 0)) + (count == LengthCount::DecimalDigits)),
          UnitFloor(AsciiFloor == 0 ? 0 : AsciiFloor * 3 - 2) {}
    int32_t Min = 0;
    int32_t Max = 0;
    LengthCount Count = LengthCount::Units;
    // Values of at most Ceiling bytes with no leading minus to leave out are long enough when
    // they have UnitFloor bytes, or AsciiFloor bytes of ASCII.
    size_t Ceiling = 0;
    size_t AsciiFloor = 0;
    size_t UnitFloor = 0;
};

}  // namespace x12
