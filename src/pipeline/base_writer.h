#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/exceptions.h"
#include "pipeline/separators.h"

namespace x12 {

// The text without the Unicode white space at its front.
std::string_view TrimStart(std::string_view text);

// Turns parsed-data JSON into X12 text one segment at a time, in one forward pass over the
// caller's bytes, which are read in place and must outlive the writer. The JSON parser's own
// saved state carries the position from one Write to the next, so memory stays bounded by one
// segment whatever the size of the input.
class BaseWriter {
  public:
    virtual ~BaseWriter();
    BaseWriter(const BaseWriter&) = delete;
    BaseWriter& operator=(const BaseWriter&) = delete;

    // Produces the next segment into SegmentText(); false once the JSON holds no further one.
    bool Write();
    // The whole text of the segment produced by the last Write that returned true.
    std::string_view SegmentText() const { return {_segment.data(), _length}; }
    // The text of all remaining segments, each with leading white space removed and followed
    // by the suffix.
    std::string WriteToEnd(std::string_view suffix);

    const Separators& GetSeparators() const { return _separators; }

    // X12 text beyond this many bytes cannot be handed across the 32-bit interface.
    static constexpr size_t MaxTextLength = INT32_MAX;
    // Element and component positions above this, and runs of this many empty elements, are
    // refused: X12 numbers positions with two digits, and a huge gap would only flood the
    // output with separators.
    static constexpr int32_t MaxPosition = 999;

  protected:
    // Without separators, the derived writer must call UseSeparators(ReadSeparators()).
    BaseWriter(std::string_view ediStream, std::optional<Separators> separators);

    // Reads the separators from the head of the JSON.
    virtual Separators ReadSeparators() const = 0;
    void UseSeparators(const Separators& separators);
    // The JSON input without its byte-order mark.
    std::string_view Json() const { return _json; }
    // A failure of the JSON reader at an offset into Json().
    JsonException ReaderError(std::string_view message, size_t offset) const;

  private:
    struct Handler;
    struct Reader;

    enum class ValueKind : uint8_t { None, Segment, Ignored };

    void ReadStreamWithBomCheck();
    bool ReadStream(bool untilSegment);
    void CheckTrailingText() const;

    void OnObjectBegin();
    void OnObjectEnd();
    void OnArrayBegin();
    void OnArrayEnd();
    void OnKey(std::string_view key);
    std::string_view Keep(std::string_view text, std::string& copy) const;
    void OnStringBegin();
    void OnStringPart(std::string_view part);
    void OnStringEnd();
    [[gnu::noinline]] void OnOuterString();
    [[gnu::noinline]] void AppendValueSeparator();
    [[noreturn]] void ThrowSeparatorInValue() const;
    // Whether size bytes from data lie within the JSON input.
    bool InJson(const char* data, size_t size) const {
        const size_t at =
            reinterpret_cast<uintptr_t>(data) - reinterpret_cast<uintptr_t>(_json.data());
        return at <= _json.size() && _json.size() - at >= size;
    }
    // The rarer paths stay out of line, so that the parser's loop keeps its registers.
    [[gnu::noinline]] void OnOuterKey(std::string_view key);
    // A key the parser gave in parts, the last one given here.
    [[gnu::noinline]] void OnJoinedKey(std::string_view last);
    int32_t ElementPosition(std::string_view key) const;
    [[gnu::noinline]] void AppendGap(int32_t position, int32_t previous);

    void BeginSegment(int32_t depth);
    void CompleteSegment();
    void AppendRepetition();
    void AppendComponent();
    [[gnu::always_inline]] void Append(std::string_view data) {
        if (_length + data.size() > _text->size()) Grow(data.size());
        if (data.size() == 1) {
            (*_text)[_length] = data[0];
        } else {
            std::memcpy(_text->data() + _length, data.data(), data.size());
        }
        _length += data.size();
    }
    [[gnu::noinline]] void Grow(size_t size);
    void AppendRun(const std::string& separator, int64_t count);
    // The kinds of the single-byte separators that the text holds.
    uint8_t SeparatorKinds(std::string_view text) const {
        if (text.size() >= 16) return WordSeparatorKinds(text);
        uint8_t kinds = 0;
        for (char c : text) kinds |= _forbiddenBytes[static_cast<uint8_t>(c)];
        return kinds;
    }
    // SeparatorKinds for text of at least eight bytes, a word at a time.
    uint8_t WordSeparatorKinds(std::string_view text) const;
    bool HoldsWideSeparator(std::string_view text, uint8_t kinds) const;
    void CheckLength() const;
    [[noreturn]] static void ThrowTooLong();

    std::string_view _json;
    size_t _bomLength = 0;
    size_t _consumed = 0;
    std::unique_ptr<Reader> _reader;
    bool _ended = false;
    std::exception_ptr _failure;

    Separators _separators;
    // The separators as UTF-8, and per byte which kinds of value must not hold it.
    std::string _elementSeparator;
    std::string _terminator;
    std::string _componentSeparator;
    std::string _repetitionSeparator;
    std::array<uint8_t, 256> _forbiddenBytes{};
    struct SeparatorPattern {
        uint64_t Pattern;
        uint8_t Kind;
    };
    std::vector<SeparatorPattern> _patterns;
    bool _wideSeparators = false;
    // Sixteen copies of each single-byte separator, for the vector search of short values; not
    // used when a separator takes more than one byte.
    alignas(16) std::array<uint8_t, 64> _separatorBlocks{};
    bool _vectorSearch = false;

    // Where segment text goes: the segment of a Write, or the whole text of WriteToEnd. The
    // string is kept at its full size and _length counts the bytes written, so that appends
    // stay inline.
    std::string _segment;
    std::string* _text = &_segment;
    size_t _length = 0;
    size_t _segmentStart = 0;
    std::string_view _suffix;
    bool _toEnd = false;
    bool _segmentReady = false;

    int32_t _depth = 0;
    std::string_view _pendingTag;
    std::string _pendingTagCopy;
    bool _hasTag = false;
    int32_t _segmentDepth = 0;
    int32_t _compositeDepth = 0;
    bool _separatorWritten = false;
    int32_t _innerArrays = 0;
    std::string_view _lastKey;
    std::string _lastKeyCopy;
    std::string _keyPart;
    ValueKind _value = ValueKind::None;
    size_t _valueStart = 0;
    // The kinds of separator the value being written must not hold.
    uint8_t _valueForbidden = 0;
    // Short values are copied in blocks of this many bytes.
    static constexpr size_t CopyBlock = 16;
    std::array<int32_t, 72> _positions{};
    int32_t _positionsDepth = 0;
};

}  // namespace x12
