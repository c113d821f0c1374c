#include "reader/base_reader.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstring>

namespace x12 {

namespace {

bool IsAsciiWhiteSpace(unsigned char byte) { return byte == ' ' || (byte >= 0x09 && byte <= 0x0D); }

// The line breaks that may follow a terminator belong to no segment.
const char* PastLineBreaks(const char* p, const char* end) {
    while (p < end && (*p == '\r' || *p == '\n')) ++p;
    return p;
}

// Length of the leading Unicode white space of a UTF-8 text.
size_t LeadingWhiteSpace(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if (!IsAsciiWhiteSpace(byte)) break;
            ++i;
            continue;
        }
        int64_t next = static_cast<int64_t>(i);
        UChar32 c;
        U8_NEXT(text.data(), next, static_cast<int64_t>(text.size()), c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        i = static_cast<size_t>(next);
    }
    return i;
}

}  // namespace

BaseReader::BaseReader(const char* data, size_t size, TextEncoding encoding)
    : _input(data, size, encoding) {}

void BaseReader::SetSeparators(const x12::Separators& separators) {
    _separators = separators;
    _terminator = separators.Segment ? ToUtf8(*separators.Segment) : std::string();
}

std::optional<std::string_view> BaseReader::ReadSegment() {
    const std::string_view text = _input.Text();
    if (_position >= text.size()) return std::nullopt;
    const char* begin = text.data() + _position;
    const char* end = text.data() + text.size();
    const char* found = nullptr;
    if (_terminator.size() == 1) {
        found = static_cast<const char*>(
            std::memchr(begin, _terminator[0], static_cast<size_t>(end - begin)));
    } else if (!_terminator.empty()) {
        const char first = _terminator[0];
        const size_t length = _terminator.size();
        for (const char* p = begin; p < end;) {
            p = static_cast<const char*>(std::memchr(p, first, static_cast<size_t>(end - p)));
            if (p == nullptr) break;
            if (static_cast<size_t>(end - p) >= length &&
                std::memcmp(p, _terminator.data(), length) == 0) {
                found = p;
                break;
            }
            ++p;
        }
    }
    std::string_view segment;
    if (found != nullptr) {
        segment = std::string_view(begin, static_cast<size_t>(found - begin));
        _position =
            static_cast<size_t>(PastLineBreaks(found + _terminator.size(), end) - text.data());
    } else {
        segment = std::string_view(begin, static_cast<size_t>(end - begin));
        _position = text.size();
    }
    segment.remove_prefix(LeadingWhiteSpace(segment));
    return segment;
}

bool BaseReader::ReadScannedSegment(const SegmentScanner& scanner, std::string_view& segment,
                                    SegmentMasks& masks) {
    const std::string_view text = _input.Text();
    if (text.size() - std::min(_position, text.size()) < SegmentScanner::kReach) return false;
    const char* const begin = text.data() + _position;
    const auto first = static_cast<unsigned char>(*begin);
    if (first >= 0x80 || IsAsciiWhiteSpace(first)) return false;
    const SegmentMasks block = BlockFrom(scanner, _position);
    if (block.Terminators == 0) return false;
    const unsigned size = SegmentMasks::Lowest(block.Terminators);
    // A line break before the terminator is not part of the segment: the byte path cuts it off.
    if (size == 0 || begin[size - 1] == '\r' || begin[size - 1] == '\n') return false;
    segment = std::string_view(begin, size);
    masks = SegmentScanner::Keep(block, size);
    const char* const end = text.data() + text.size();
    _position = static_cast<size_t>(PastLineBreaks(begin + size + 1, end) - text.data());
    return true;
}

// A segment that ends inside the last block read is classified by that block's bits from its
// start on; any other takes a block read of its own.
SegmentMasks BaseReader::BlockFrom(const SegmentScanner& scanner, size_t position) {
    if (&scanner == _blockScanner && position >= _blockStart &&
        position - _blockStart < SegmentScanner::kWidth) {
        const auto shift = static_cast<unsigned>(position - _blockStart);
        SegmentMasks shifted = _block;
        shifted.Elements >>= shift;
        shifted.Components >>= shift;
        shifted.Escapes >>= shift;
        shifted.Terminators >>= shift;
        if (shifted.Terminators != 0) return shifted;
    }
    _block = scanner.ScanBlock(Text().data() + position);
    _blockStart = position;
    _blockScanner = &scanner;
    return _block;
}

}  // namespace x12
