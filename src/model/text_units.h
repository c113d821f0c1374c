#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace x12 {

// Text lengths counted as UTF-16 code units over UTF-8 bytes, the unit that X12 lengths and
// prefixes are stated in. ASCII costs one step per byte.
class TextUnits {
  public:
    static size_t Count(std::string_view text);
    static bool IsAscii(std::string_view text);
    // Byte offset just past the first n units, or npos when the text has n units or fewer.
    static size_t OffsetAfter(std::string_view text, size_t n);
    // Byte length of the longest prefix of at most n units; a character that would cross the
    // limit is left out whole.
    static size_t PrefixWithin(std::string_view text, size_t n);
    // Whether the text holds `needle`, comparing code points by their simple upper case.
    static bool ContainsIgnoreCase(std::string_view text, std::string_view needle);
    static std::string ToUpper(std::string_view text);
};

}  // namespace x12
