#pragma once

#include <cstdint>
#include <string_view>

namespace x12 {

// Reads the two things the X12 writer takes from parsed-data JSON keys.
class WriterHelpers {
  public:
    // The position number after the first '_' of an element or component key.
    static int32_t GetElementPosition(std::string_view name);
    // The part of a key that names a segment: the text before its first '_'.
    static std::string_view GetSegmentTag(std::string_view name);
};

}  // namespace x12
