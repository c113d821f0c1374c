#include "base/input_text.h"

#include <emmintrin.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <cstring>

namespace x12 {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void Append(std::string& out, char32_t c) {
    char bytes[4];
    int32_t length = 0;
    U8_APPEND_UNSAFE(bytes, length, c);
    out.append(bytes, static_cast<size_t>(length));
}

uint32_t Read16(const unsigned char* p, bool little) {
    return little ? p[0] | (p[1] << 8) : (p[0] << 8) | p[1];
}

uint32_t Read32(const unsigned char* p, bool little) {
    return little ? p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24)
                  : (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

void DecodeUtf16(const unsigned char* p, size_t size, bool little, std::string& out) {
    out.reserve(size + size / 2);
    size_t i = 0;
    while (i + 2 <= size) {
        uint32_t unit = Read16(p + i, little);
        i += 2;
        if (U16_IS_LEAD(unit) && i + 2 <= size && U16_IS_TRAIL(Read16(p + i, little))) {
            Append(out, U16_GET_SUPPLEMENTARY(unit, Read16(p + i, little)));
            i += 2;
        } else {
            Append(out, U16_IS_SURROGATE(unit) ? kReplacement : unit);
        }
    }
    if (i < size) Append(out, kReplacement);
}

void DecodeUtf32(const unsigned char* p, size_t size, bool little, std::string& out) {
    out.reserve(size);
    size_t i = 0;
    for (; i + 4 <= size; i += 4) {
        uint32_t c = Read32(p + i, little);
        Append(out, c > 0x10FFFF || U_IS_SURROGATE(c) ? kReplacement : c);
    }
    if (i < size) Append(out, kReplacement);
}

bool Starts(const unsigned char* p, size_t size, std::initializer_list<unsigned char> mark) {
    return size >= mark.size() && std::memcmp(p, mark.begin(), mark.size()) == 0;
}

}  // namespace

InputText::InputText(const char* data, size_t size, TextEncoding encoding) {
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    // A byte-order mark wins over the declared encoding; UTF-32 LE is tested before UTF-16 LE,
    // whose mark it begins with.
    size_t skip = 0;
    if (Starts(p, size, {0xEF, 0xBB, 0xBF})) {
        encoding = TextEncoding::Utf8;
        skip = 3;
    } else if (Starts(p, size, {0xFF, 0xFE, 0x00, 0x00})) {
        encoding = TextEncoding::Utf32LE;
        skip = 4;
    } else if (Starts(p, size, {0x00, 0x00, 0xFE, 0xFF})) {
        encoding = TextEncoding::Utf32BE;
        skip = 4;
    } else if (Starts(p, size, {0xFF, 0xFE})) {
        encoding = TextEncoding::Utf16LE;
        skip = 2;
    } else if (Starts(p, size, {0xFE, 0xFF})) {
        encoding = TextEncoding::Utf16BE;
        skip = 2;
    }
    p += skip;
    size -= skip;
    switch (encoding) {
        case TextEncoding::Utf8:
            _text = std::string_view(reinterpret_cast<const char*>(p), size);
            if (IsValidUtf8(_text)) return;
            Repair(_text, _decoded);
            break;
        case TextEncoding::Utf16LE:
        case TextEncoding::Utf16BE:
            DecodeUtf16(p, size, encoding == TextEncoding::Utf16LE, _decoded);
            break;
        case TextEncoding::Utf32LE:
        case TextEncoding::Utf32BE:
            DecodeUtf32(p, size, encoding == TextEncoding::Utf32LE, _decoded);
            break;
    }
    _text = _decoded;
}

bool InputText::IsValidUtf8(std::string_view text) {
    const char* s = text.data();
    const int64_t length = static_cast<int64_t>(text.size());
    int64_t i = 0;
    while (i < length) {
        // ASCII runs 64 bytes at a time, then eight.
        if (i + 64 <= length) {
            __m128i high = _mm_setzero_si128();
            for (int64_t block = 0; block < 64; block += 16) {
                high = _mm_or_si128(
                    high, _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + block)));
            }
            if (_mm_movemask_epi8(high) == 0) {
                i += 64;
                continue;
            }
        }
        if (i + 8 <= length) {
            uint64_t word;
            std::memcpy(&word, s + i, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

void InputText::Repair(std::string_view text, std::string& out) {
    out.clear();
    const char* s = text.data();
    const int64_t length = static_cast<int64_t>(text.size());
    int64_t i = 0;
    while (i < length) {
        const int64_t start = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) {
            Append(out, kReplacement);
        } else {
            out.append(s + start, static_cast<size_t>(i - start));
        }
    }
}

}  // namespace x12
