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

#include "base/separators.h"
#include "model/exceptions.h"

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
    // The common keys and values are handled inline; the rest, out of line, by the full rules.
    void OnKey(std::string_view key);
    [[gnu::noinline]] void OnAnyKey(std::string_view key);
    [[gnu::noinline]] void OnOuterKey(std::string_view key);
    // A key the parser gave in parts, the last one given here.
    [[gnu::noinline]] void OnJoinedKey(std::string_view last);
    [[gnu::noinline]] void KeepLastKey();
    std::string_view Keep(std::string_view text, std::string& copy) const;
    void OnString(std::string_view value);
    [[gnu::noinline]] void OnAnyString(std::string_view value);
    void OnStringBegin();
    [[gnu::noinline]] void OnStringPart(std::string_view part);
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
    // Whether a block of CopyBlock bytes from data lies within the JSON input and may be read,
    // in one compare.
    bool BlockInJson(const char* data) const {
        return reinterpret_cast<uintptr_t>(data) - _blockBase <= _blockLimit;
    }
    // The position of a key read in place of the form "Name_N" or "Name_NN", as parse writes
    // them; -1 for any other key, which takes the full reading.
    int32_t PlainPosition(std::string_view key) const;
    [[gnu::noinline]] void AppendGap(int32_t position, int32_t previous);
    void BeginSegment(int32_t depth);
    [[noreturn, gnu::noinline]] void ThrowSeparatorInTag() const;
    void CompleteSegment();
    [[gnu::noinline]] void ClearPositions();
    [[gnu::noinline]] void AppendSuffix();
    [[gnu::noinline]] void TrimSegment();
    void AppendRepetition();
    void AppendComponent();
    [[gnu::always_inline]] void Reserve(size_t size) {
        if (_length + size + CopyBlock > _capacity) [[unlikely]]
            Grow(size);
    }
    [[gnu::always_inline]] void AppendByte(char c) {
        Reserve(1);
        _out[_length++] = c;
    }
    [[gnu::always_inline]] void Append(std::string_view data) {
        Reserve(data.size());
        if (data.size() == 1) {
            _out[_length] = data[0];
        } else {
            std::memcpy(_out + _length, data.data(), data.size());
        }
        _length += data.size();
    }
    // Appends the text of a value and answers whether it holds a single-byte separator of the
    // given kinds.
    bool AppendValue(std::string_view text, uint8_t kinds);
    [[gnu::noinline]] bool AppendValueCopy(std::string_view text, uint8_t kinds);
    // Makes room for size more bytes and the block after them; text beyond MaxTextLength fails.
    [[gnu::noinline]] void Grow(size_t size);
    void UseText(std::string* text);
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
    [[noreturn]] static void ThrowTooLong();

    // Short values are copied in blocks of this many bytes.
    static constexpr size_t CopyBlock = 16;

    // Where segment text goes: the segment of a Write, or the whole text of WriteToEnd. The
    // string is kept at its full size and _length counts the bytes written, so that appends
    // stay inline; _capacity is what appends may fill before they must grow it.
    char* _out = nullptr;
    size_t _capacity = 0;
    size_t _length = 0;
    // The depth of the element keys of the open segment while its keys and values may take the
    // inline paths (all separators of one byte), -1 otherwise.
    int32_t _inlineElementDepth = -1;
    // Likewise the depth of the component keys of a composite element of the open segment.
    int32_t _inlineComponentDepth = -1;
    int32_t _depth = 0;
    ValueKind _value = ValueKind::None;
    bool _separatorWritten = false;
    bool _hasTag = false;
    int32_t _segmentDepth = 0;
    int32_t _compositeDepth = 0;
    std::string_view _lastKey;
    std::string_view _json;
    // Blocks from addresses up to _blockLimit past _blockBase lie within the JSON; blocks are
    // only read with separators of one byte, and no address passes otherwise.
    uintptr_t _blockBase = UINTPTR_MAX;
    size_t _blockLimit = 0;
    char _elementByte = 0;
    char _componentByte = 0;
    bool _inlineComponents = false;
    std::array<int32_t, 72> _positions{};
    int32_t _positionsDepth = 0;
    int32_t _innerArrays = 0;
    // The kinds of separator the value being written must not hold.
    uint8_t _valueForbidden = 0;
    size_t _valueStart = 0;

    std::string _segment;
    std::string* _text = &_segment;
    size_t _segmentStart = 0;
    std::string_view _suffix;
    bool _toEnd = false;
    bool _segmentReady = false;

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

    std::string_view _pendingTag;
    std::string _pendingTagCopy;
    std::string _lastKeyCopy;
    std::string _keyPart;
};

}  // namespace x12
