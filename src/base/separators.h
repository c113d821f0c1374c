#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace x12 {

// The separators of one input, taken from its ISA header (or from the head of parsed-data JSON).
// They are Unicode code points: an input may use a non-ASCII separator.
struct Separators {
    char32_t DataElement = 0;
    std::optional<char32_t> Segment;
    std::optional<char32_t> ComponentDataElement;
    std::optional<char32_t> RepetitionDataElement;
};

// Writes the UTF-8 bytes of one code point into out and answers how many there are (1 to 4).
inline size_t EncodeUtf8(char32_t c, char (&out)[4]) {
    auto byte = [](uint32_t value) { return static_cast<char>(value); };
    if (c < 0x80) {
        out[0] = byte(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = byte(0xC0 | (c >> 6));
        out[1] = byte(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = byte(0xE0 | (c >> 12));
        out[1] = byte(0x80 | ((c >> 6) & 0x3F));
        out[2] = byte(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = byte(0xF0 | ((c >> 18) & 0x07));
    out[1] = byte(0x80 | ((c >> 12) & 0x3F));
    out[2] = byte(0x80 | ((c >> 6) & 0x3F));
    out[3] = byte(0x80 | (c & 0x3F));
    return 4;
}

// The UTF-8 bytes of one code point (used to search separators in UTF-8 text).
inline std::string ToUtf8(char32_t c) {
    char bytes[4];
    return std::string(bytes, EncodeUtf8(c, bytes));
}

}  // namespace x12
