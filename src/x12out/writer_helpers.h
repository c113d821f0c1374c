#pragma once

#include <cstdint>
#include <string_view>

namespace x12 {

// Nonzero when one of the eight bytes of word equals the byte repeated in pattern; its lowest
// set bit marks the first such byte (little-endian).
inline uint64_t MatchingBytes(uint64_t word, uint64_t pattern) {
    constexpr uint64_t ones = 0x0101010101010101ull;
    uint64_t x = word ^ pattern;
    return (x - ones) & ~x & (ones << 7);
}

// The byte repeated eight times, to look for with MatchingBytes.
constexpr uint64_t BytePattern(uint8_t byte) { return 0x0101010101010101ull * byte; }

// Reads the two things the X12 writer takes from parsed-data JSON keys.
class WriterHelpers {
  public:
    // The position number after the first '_' of an element or component key.
    static int32_t GetElementPosition(std::string_view name);
    // The part of a key that names a segment: the text before its first '_'.
    static std::string_view GetSegmentTag(std::string_view name);
};

}  // namespace x12
