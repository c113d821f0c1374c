#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/separators.h"
#include "model/message_context.h"
#include "model/segment_masks.h"

namespace x12 {

// One separator as the UTF-8 bytes it has in the text; searching it needs no allocation.
class SeparatorText {
  public:
    explicit SeparatorText(char32_t c);
    std::string_view View() const { return {_bytes, _size}; }
    // Position of the next separator at or after from, or npos.
    size_t Find(std::string_view text, size_t from = 0) const;

  private:
    char _bytes[4] = {};
    size_t _size = 0;
};

// Cuts text at a separator, one piece per call, without copying.
class PieceCursor {
  public:
    PieceCursor(std::string_view text, const SeparatorText& separator)
        : _text(text), _separator(separator) {}
    bool Next(std::string_view& piece) {
        if (_done) return false;
        const std::string_view separator = _separator.View();
        size_t end = std::string_view::npos;
        if (separator.size() == 1) {
            // Pieces are a few bytes long: a plain scan beats a library call per piece.
            size_t at = _start;
            while (at < _text.size() && _text[at] != separator[0]) ++at;
            if (at < _text.size()) end = at;
        } else {
            end = _separator.Find(_text, _start);
        }
        if (end == std::string_view::npos) {
            piece = _text.substr(_start);
            _done = true;
        } else {
            piece = _text.substr(_start, end - _start);
            _start = end + separator.size();
        }
        return true;
    }

  private:
    std::string_view _text;
    const SeparatorText& _separator;
    size_t _start = 0;
    bool _done = false;
};

// A comma-form code list made ready for many lookups: its short ASCII codes are packed into
// numbers once. Contains answers exactly as SegmentHelper::ContainsCode; the values that do not
// pack, and lists that are not ASCII, are searched by ContainsCode itself.
class CodeList {
  public:
    CodeList() = default;
    // Packed: ready for many lookups; otherwise a plain view for a single one.
    CodeList(std::string_view codes, bool packed);
    bool Empty() const { return _codes.empty(); }
    // packed is Pack(value), worked out once by a caller that checks the value many times.
    bool Contains(std::string_view value, uint64_t packed) const {
        if (!_packed || packed == 0) return Search(value);
        for (uint64_t code : _keys) {
            if (code == packed) return true;
        }
        return false;
    }
    // Up to seven ASCII bytes without a comma, upper-cased, with the length in the top byte; 0
    // when the value does not fit.
    static uint64_t Pack(std::string_view value);

  private:
    bool Search(std::string_view value) const;

    std::string_view _codes;
    bool _packed = false;
    std::vector<uint64_t> _keys;
};

// The values a segment's qualifier code lists are checked against: the first components of its
// first and second elements, the first taken from the third element in an HL segment (whose
// first elements are ids). Cut as far as a check needs, once, and used for any number of
// definitions.
class SegmentQualifiers {
  public:
    // tag: the definition's; the values of an HL are taken as said above. masks, when given,
    // classify the segment with the separators' element and component separators.
    SegmentQualifiers(std::string_view segment, const Separators* separators, std::string_view tag,
                      const SegmentMasks* masks = nullptr)
        : _segment(segment), _separators(separators), _tag(tag), _masks(masks) {}
    // Whether each value that is not empty is in its code list (an empty list admits anything).
    // Raises ArgumentNullException without separators or a component separator.
    bool Fit(const CodeList& first, const CodeList& second) {
        if (!_separators || !_separators->ComponentDataElement) MissingSeparators();
        if (!first.Empty()) {
            const bool hierarchy = _tag.size() == 2 && _tag[0] == 'H' && _tag[1] == 'L';
            CutTo(hierarchy ? 4 : 2);
            if (!_first.empty() && !first.Contains(_first, _firstKey)) return false;
        }
        if (second.Empty()) return true;
        CutTo(3);
        return _second.empty() || second.Contains(_second, _secondKey);
    }

  private:
    [[noreturn]] static void MissingSeparators();
    // Cuts the tag and the elements up to wanted - 1, unless done already.
    void CutTo(size_t wanted) {
        if (_cut < wanted) Cut(wanted);
    }
    void Cut(size_t wanted);

    std::string_view _segment;
    const Separators* _separators;
    std::string_view _tag;
    const SegmentMasks* _masks;
    size_t _cut = 0;
    std::string_view _first;
    std::string_view _second;
    uint64_t _firstKey = 0;
    uint64_t _secondKey = 0;
};

// Small operations on segment text and map values shared by reader, writer and validator.
class SegmentHelper {
  public:
    // The tag: the text before the first data element separator. Raises 431 when there is none.
    static std::string_view GetTag(std::string_view segment, const Separators* separators,
                                   int32_t index);
    // A maximum-use text as a count: ">1" is unbounded, "1..99" counts its last number.
    static int32_t GetMax(std::optional<std::string_view> max);
    // A 32-bit whole number with white space around it and one leading sign; nullopt otherwise.
    static std::optional<int32_t> ParseInteger(std::string_view text);
    // ",value," for a search in a code list.
    static std::string GetSearchCode(std::string_view value);
    // Whether value is in the first code list, or else in the second (ignoring case).
    static bool IsCodeMatch(std::string_view value, std::string_view codes,
                            std::string_view moreCodes);
    // Whether a comma-form code list holds value, ignoring case; allocates nothing.
    static bool ContainsCode(std::string_view codes, std::string_view value);
    // The identity of a transaction set from its ST segment and the last GS segment read.
    static MessageContext BuildContext(std::string_view st, std::optional<std::string_view> gs,
                                       const Separators* separators, int32_t index,
                                       const std::optional<std::string>& model);
    static std::string GetAgency(std::optional<std::string_view> version);
    // The children of an All group with those seen in this occurrence first, in the order their
    // start segments came. Answers children itself when the order already holds, else a view
    // of scratch.
    static std::span<const int32_t> SortAllSequence(std::span<const int32_t> startSegments,
                                                    std::span<const int32_t> children,
                                                    std::span<const int32_t> seen,
                                                    std::vector<int32_t>& scratch);
};

}  // namespace x12
