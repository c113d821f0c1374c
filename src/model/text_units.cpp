#include "model/text_units.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace x12 {

namespace {

// Length of the UTF-8 sequence led by this byte, 1 for a stray byte.
size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    // F0 to F4 are handled above, so only F5 to FF, which lead no valid sequence, get 1 here.
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;
}

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

}  // namespace

size_t TextUnits::Count(std::string_view text) {
    // Most text is ASCII: one unit per byte up to the first byte that is not, eight at a time.
    size_t i = 0;
    for (uint64_t word = 0; i + sizeof word <= text.size(); i += sizeof word) {
        std::memcpy(&word, text.data() + i, sizeof word);
        if ((word & 0x8080808080808080u) != 0) break;
    }
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
    size_t units = i;
    while (i < text.size()) {
        size_t length =
            std::min(SequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
        units += length == 4 ? 2 : 1;
        i += length;
    }
    return units;
}

// When n falls inside a surrogate pair the offset lies after the whole character: an emoji
// followed by b, with n = 1, gives 4.
size_t TextUnits::OffsetAfter(std::string_view text, size_t n) {
    size_t units = 0;
    size_t i = 0;
    while (i < text.size() && units < n) {
        size_t length =
            std::min(SequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
        units += length == 4 ? 2 : 1;
        i += length;
    }
    // Text with n units or fewer gives npos, since nothing follows them.
    return i < text.size() ? i : std::string_view::npos;
}

size_t TextUnits::PrefixWithin(std::string_view text, size_t n) {
    size_t units = 0;
    size_t i = 0;
    while (i < text.size()) {
        const size_t length =
            std::min(SequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
        units += length == 4 ? 2 : 1;
        if (units > n) break;
        i += length;
    }
    return i;
}

std::string TextUnits::ToUpper(std::string_view text) {
    std::string upper;
    upper.reserve(text.size());
    int32_t i = 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    while (i < length) {
        int32_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) {
            // Ill-formed bytes stay as they are, so they only ever equal themselves.
            upper.append(text.substr(start, i - start));
            continue;
        }
        // Simple mapping gives one code point for one, so the German sharp s stays as it is.
        c = u_toupper(c);
        char buffer[4];
        int32_t size = 0;
        U8_APPEND_UNSAFE(buffer, size, c);
        upper.append(buffer, size);
    }
    return upper;
}

// The qualified name is needed: plain IsAscii would find this method and call itself.
bool TextUnits::IsAscii(std::string_view text) { return x12::IsAscii(text); }

bool TextUnits::ContainsIgnoreCase(std::string_view text, std::string_view needle) {
    if (IsAscii(text) && IsAscii(needle)) {
        auto it = std::search(text.begin(), text.end(), needle.begin(), needle.end(),
                              [](char a, char b) { return AsciiUpper(a) == AsciiUpper(b); });
        // An empty needle in an empty text makes the search return end, yet it counts as found.
        return it != text.end() || needle.empty();
    }
    return ToUpper(text).find(ToUpper(needle)) != std::string::npos;
}

}  // namespace x12
