#pragma once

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

// The UTF-8 bytes of one code point (used to search separators in UTF-8 text).
inline std::string ToUtf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

}  // namespace x12
