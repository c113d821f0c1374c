#include "x12out/writer_helpers.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "model/exceptions.h"

namespace x12 {

namespace {

// The white space that host number parsing allows around an integer.
bool IsNumberSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Keys are short, so a plain loop or eight bytes at a time beats a library search, which pays
// for its setup.
size_t FirstUnderscore(std::string_view name) {
    if (name.size() < 8) {
        for (size_t i = 0; i < name.size(); ++i) {
            if (name[i] == '_') return i;
        }
        return std::string_view::npos;
    }
    // The last word overlaps bytes already found clean, which cannot match.
    for (size_t i = 0;; i += 8) {
        size_t at = std::min(i, name.size() - 8);
        uint64_t word;
        std::memcpy(&word, name.data() + at, 8);
        uint64_t found = MatchingBytes(word, BytePattern('_'));
        if (found != 0) return at + static_cast<size_t>(std::countr_zero(found)) / 8;
        if (at + 8 == name.size()) return std::string_view::npos;
    }
}

bool TryParseInt32(std::string_view text, int32_t& value) {
    // Plain digits, as every key carries them, need none of the checks below.
    if (!text.empty() && text.size() <= 9) {
        int32_t plain = 0;
        size_t i = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            plain = plain * 10 + (text[i++] - '0');
        if (i == text.size()) {
            value = plain;
            return true;
        }
    }
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsNumberSpace(text[begin])) ++begin;
    while (end > begin && IsNumberSpace(text[end - 1])) --end;
    bool negative = false;
    if (begin < end && (text[begin] == '+' || text[begin] == '-')) {
        negative = text[begin] == '-';
        ++begin;
    }
    if (begin == end) return false;
    int64_t magnitude = 0;
    for (size_t i = begin; i < end; ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return false;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > int64_t{INT32_MAX} + 1) return false;
    }
    if (!negative && magnitude > INT32_MAX) return false;
    value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return true;
}

}  // namespace

int32_t WriterHelpers::GetElementPosition(std::string_view name) {
    size_t underscore = FirstUnderscore(name);
    int32_t position = 0;
    if (underscore == std::string_view::npos || underscore == 0 || underscore + 1 == name.size() ||
        !TryParseInt32(name.substr(underscore + 1), position)) {
        throw JsonException("Invalid element " + std::string(name));
    }
    return position;
}

std::string_view WriterHelpers::GetSegmentTag(std::string_view name) {
    size_t underscore = FirstUnderscore(name);
    if (underscore == std::string_view::npos || underscore == 0) return name;
    return name.substr(0, underscore);
}

}  // namespace x12
