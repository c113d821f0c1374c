#pragma once

#include <cstddef>
#include <cstdint>

namespace x12 {

// Where the separators and the bytes that need escaping stand in a short segment, one bit per
// byte. Values are then cut by counting bits instead of testing every byte, and a value with no
// escape bit is copied as a block. The element and component masks also hold a bit at the
// segment's end, so that the next cut is always the lowest bit.
struct SegmentMasks {
    uint64_t Elements = 0;
    uint64_t Components = 0;
    uint64_t Escapes = 0;
    // Where the segment terminator stands in a block read at a segment's start: the first one
    // ends the segment.
    uint64_t Terminators = 0;

    // The position of the lowest bit; bits must not be 0.
    static unsigned Lowest(uint64_t bits) { return static_cast<unsigned>(__builtin_ctzll(bits)); }
    // bits without those below position (position < 64).
    static uint64_t From(uint64_t bits, unsigned position) {
        return bits & (~uint64_t{0} << position);
    }
};

// Classifies a segment of fewer than kWidth bytes. The escape bits are those of the JSON writer:
// control characters, DEL, every byte of a multi-byte character and " & ' + < > backslash and the
// grave accent. A processor with AVX2 takes two 32-byte blocks; any other four 16-byte blocks.
class SegmentScanner {
  public:
    static constexpr size_t kWidth = 64;
    // The bytes from a segment's start that a scan and the block copies of its values may read.
    static constexpr size_t kReach = kWidth + 16;

    SegmentScanner(char element, char component, char terminator);

    // Reads kWidth bytes at p, which must all be readable.
    SegmentMasks ScanBlock(const char* p) const { return _wide ? ScanWide(p) : ScanNarrow(p); }
    // The masks of a block kept to a segment of its first n bytes (n < kWidth).
    static SegmentMasks Keep(SegmentMasks masks, size_t n) {
        const uint64_t end = uint64_t{1} << n;
        const uint64_t kept = end - 1;
        // An element separator is never part of a value, even where it is a byte to escape.
        masks.Escapes &= kept & ~masks.Elements;
        masks.Elements = (masks.Elements & kept) | end;
        masks.Components = (masks.Components & kept) | end;
        return masks;
    }
    // Both ways, for tests; the second only where the processor has AVX2.
    SegmentMasks ScanNarrow(const char* p) const;
    SegmentMasks ScanWide(const char* p) const;
    bool Wide() const { return _wide; }

  private:
    char _element;
    char _component;
    char _terminator;
    bool _wide;
};

}  // namespace x12
