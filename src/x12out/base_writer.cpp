#include "x12out/base_writer.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <bit>
#include <boost/json/basic_parser_impl.hpp>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/json_event_handler.h"
#include "model/exceptions.h"
#include "x12out/writer_helpers.h"

namespace x12 {

namespace {

// Kinds of value that must not hold a separator, since X12 has no way to escape one.
constexpr uint8_t AnyValue = 1;        // segment terminator, element separator
constexpr uint8_t ComponentValue = 2;  // component separator
constexpr uint8_t RepeatedValue = 4;   // repetition separator

bool IsFreeName(std::string_view key) {
    return key == "Model" || key == "SegmentDelimiter" || key == "DataElementDelimiter";
}

// Counts UTF-16 code units, as tag lengths are measured.
size_t Utf16Length(std::string_view text) {
    size_t length = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) length += c >= 0xF0 ? 2 : 1;
    }
    return length;
}

}  // namespace

// Forwards the parser's events to the writer; failures are raised as exceptions, which the
// parser turns into its sticky failed state.
struct BaseWriter::Handler : JsonEventHandler {
    explicit Handler(BaseWriter* writer) : w(writer) {}
    BaseWriter* w;

    bool on_object_begin(ec_t&) {
        w->OnObjectBegin();
        return true;
    }
    bool on_object_end(std::size_t, ec_t&) {
        w->OnObjectEnd();
        return true;
    }
    bool on_array_begin(ec_t&) {
        w->OnArrayBegin();
        return true;
    }
    bool on_array_end(std::size_t, ec_t&) {
        w->OnArrayEnd();
        return true;
    }
    bool on_key_part(sv_t s, std::size_t, ec_t&) {
        w->_keyPart.append(s.data(), s.size());
        return true;
    }
    bool on_key(sv_t s, std::size_t, ec_t&) {
        if (w->_keyPart.empty()) {
            w->OnKey({s.data(), s.size()});
        } else {
            w->OnJoinedKey({s.data(), s.size()});
        }
        return true;
    }
    bool on_string_part(sv_t s, std::size_t, ec_t&) {
        w->OnStringPart({s.data(), s.size()});
        return true;
    }
    bool on_string(sv_t s, std::size_t, ec_t&) {
        if (w->_value == ValueKind::None) {
            w->OnString({s.data(), s.size()});
        } else {
            w->OnStringPart({s.data(), s.size()});
            w->OnStringEnd();
        }
        return true;
    }
};

struct BaseWriter::Reader {
    Reader(const boost::json::parse_options& options, BaseWriter* writer)
        : parser(options, writer) {}
    boost::json::basic_parser<Handler> parser;
};

std::string_view TrimStart(std::string_view text) {
    // Segments begin with their tag, so the first byte nearly always settles it.
    if (!text.empty() && static_cast<unsigned char>(text[0]) > ' ' &&
        static_cast<unsigned char>(text[0]) < 0x80) {
        return text;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    int32_t length = static_cast<int32_t>(std::min(text.size(), size_t{INT32_MAX}));
    int32_t at = 0;
    while (at < length) {
        int32_t next = at;
        UChar32 c = bytes[next];
        if (c < 0x80) {
            if (c != ' ' && (c < '\t' || c > '\r')) break;
            ++next;
        } else {
            U8_NEXT(bytes, next, length, c);
            if (c < 0 || !u_isUWhiteSpace(c)) break;
        }
        at = next;
    }
    return text.substr(static_cast<size_t>(at));
}

BaseWriter::BaseWriter(std::string_view ediStream, std::optional<Separators> separators)
    : _json(ediStream) {
    if (ediStream.data() == nullptr) throw ArgumentNullException("ediStream");
    ReadStreamWithBomCheck();
    boost::json::parse_options options;
    options.max_depth = 64;
    _reader = std::make_unique<Reader>(options, this);
    UseText(&_segment);
    if (separators) UseSeparators(*separators);
}

BaseWriter::~BaseWriter() = default;

void BaseWriter::UseSeparators(const Separators& separators) {
    _separators = separators;
    _elementSeparator = ToUtf8(separators.DataElement);
    _terminator = separators.Segment ? ToUtf8(*separators.Segment) : std::string();
    _componentSeparator =
        separators.ComponentDataElement ? ToUtf8(*separators.ComponentDataElement) : std::string();
    _repetitionSeparator = separators.RepetitionDataElement
                               ? ToUtf8(*separators.RepetitionDataElement)
                               : std::string();
    _forbiddenBytes.fill(0);
    _wideSeparators = false;
    _patterns.clear();
    auto mark = [this](const std::string& separator, uint8_t kind) {
        if (separator.size() == 1) {
            auto byte = static_cast<uint8_t>(separator[0]);
            _forbiddenBytes[byte] |= kind;
            _patterns.push_back({BytePattern(byte), kind});
        } else if (!separator.empty()) {
            _wideSeparators = true;
        }
    };
    mark(_elementSeparator, AnyValue);
    mark(_terminator, AnyValue);
    mark(_componentSeparator, ComponentValue);
    mark(_repetitionSeparator, RepeatedValue);
    // Blocks of each separator byte for the vector search of short values: element separator,
    // terminator, component and repetition separators, an absent one standing in for the
    // element separator, which values never hold anyway.
    _vectorSearch = false;
    _blockBase = UINTPTR_MAX;
    _blockLimit = 0;
    const std::string* order[] = {&_elementSeparator, &_terminator, &_componentSeparator,
                                  &_repetitionSeparator};
    if (_elementSeparator.size() != 1 || _terminator.size() != 1 || _wideSeparators) return;
    _vectorSearch = true;
    if (_json.size() >= CopyBlock) {
        _blockBase = reinterpret_cast<uintptr_t>(_json.data());
        _blockLimit = _json.size() - CopyBlock;
    }
    _elementByte = _elementSeparator[0];
    _inlineComponents = _componentSeparator.size() == 1;
    if (_inlineComponents) _componentByte = _componentSeparator[0];
    for (size_t i = 0; i < 4; ++i) {
        const std::string& separator = order[i]->empty() ? _elementSeparator : *order[i];
        std::memset(_separatorBlocks.data() + i * CopyBlock, separator[0], CopyBlock);
    }
}

JsonException BaseWriter::ReaderError(std::string_view message, size_t offset) const {
    return JsonException("Invalid JSON - " + std::string(message) + " at offset " +
                         std::to_string(_bomLength + offset));
}

void BaseWriter::ReadStreamWithBomCheck() {
    if (_json.starts_with("\xEF\xBB\xBF")) {
        _json.remove_prefix(3);
        _bomLength = 3;
    }
}

void BaseWriter::UseText(std::string* text) {
    _text = text;
    _out = text->data();
    _capacity = std::min(text->size(), MaxTextLength + CopyBlock);
}

bool BaseWriter::Write() {
    if (!_separators.Segment) throw ArgumentNullException("Separators.Segment");
    UseText(&_segment);
    _length = 0;
    _toEnd = false;
    _segmentStart = 0;
    return ReadStream(true);
}

std::string BaseWriter::WriteToEnd(std::string_view suffix) {
    if (!_separators.Segment) throw ArgumentNullException("Separators.Segment");
    std::string text;
    // X12 is far shorter than the JSON that names its every element.
    text.resize(_json.size() / 6);
    struct Restore {
        BaseWriter* w;
        ~Restore() {
            w->UseText(&w->_segment);
            w->_length = 0;
            w->_toEnd = false;
        }
    } restore{this};
    UseText(&text);
    _length = 0;
    _toEnd = true;
    _suffix = suffix;
    _segmentStart = 0;
    ReadStream(false);
    text.resize(_length);
    return text;
}

// Feeds the parser the caller's bytes in place. A Write feeds slices that end at the next '}',
// so that the parser pauses right after the brace that may close a segment.
bool BaseWriter::ReadStream(bool untilSegment) {
    if (_failure) std::rethrow_exception(_failure);
    if (_ended) return false;
    try {
        auto& parser = _reader->parser;
        boost::json::error_code ec;
        while (true) {
            if (parser.done()) {
                CheckTrailingText();
                _ended = true;
                return false;
            }
            const char* data = _json.data() + _consumed;
            size_t available = _json.size() - _consumed;
            if (available == 0) {
                parser.write_some(false, data, 0, ec);
                if (ec) throw ReaderError(ec.message(), _consumed);
                continue;
            }
            size_t slice = available;
            if (untilSegment) {
                const void* brace = std::memchr(data, '}', available);
                if (brace != nullptr) slice = static_cast<const char*>(brace) - data + 1;
            }
            size_t read = parser.write_some(true, data, slice, ec);
            if (ec) throw ReaderError(ec.message(), _consumed + read);
            _consumed += read;
            if (_segmentReady) {
                _segmentReady = false;
                return true;
            }
        }
    } catch (...) {
        _failure = std::current_exception();
        throw;
    }
}

void BaseWriter::CheckTrailingText() const {
    for (size_t i = _consumed; i < _json.size(); ++i) {
        char c = _json[i];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            throw ReaderError("text after the end of the JSON value", i);
        }
    }
}

[[gnu::always_inline]] inline void BaseWriter::OnObjectBegin() {
    int32_t depth = _depth++;
    if (!_hasTag) return;
    if (_segmentDepth == 0 || _segmentDepth == depth) {
        BeginSegment(depth);
    } else if (_segmentDepth < depth) {
        if (_compositeDepth > 0 && _compositeDepth == depth) {
            AppendRepetition();
            _separatorWritten = true;
        }
        _compositeDepth = depth;
        // A composite right under an element key of the open segment.
        _inlineComponentDepth = depth == _inlineElementDepth && _inlineComponents ? depth + 1 : -1;
    }
}

[[gnu::always_inline]] inline void BaseWriter::OnObjectEnd() {
    int32_t depth = --_depth;
    if (_segmentDepth == 0) return;
    if (depth == _segmentDepth) {
        CompleteSegment();
    } else if (depth == _compositeDepth) {
        _positions[depth + 1] = 0;
        _inlineComponentDepth = -1;
    }
}

void BaseWriter::OnArrayBegin() {
    int32_t depth = _depth++;
    if (_segmentDepth > 0 && depth > _segmentDepth) ++_innerArrays;
}

void BaseWriter::OnArrayEnd() {
    int32_t depth = --_depth;
    if (_segmentDepth > 0 && depth > _segmentDepth) --_innerArrays;
}

// Keys in parse's form inside the open segment: while the segment's object is open, the keys at
// its element depth are its members, so no composite is open there; the keys at the component
// depth are members of a composite that is such a member, so no repetition is open there.
inline void BaseWriter::OnKey(std::string_view key) {
    const int32_t depth = _depth;
    if (depth == _inlineElementDepth || depth == _inlineComponentDepth) {
        // A position read in place also tells that the key lies in the JSON.
        const int32_t position = PlainPosition(key);
        if (position >= 0) {
            _lastKey = key;
            if (depth == _inlineElementDepth) {
                AppendByte(_elementByte);
                _separatorWritten = true;
                _compositeDepth = 0;
            } else if (depth > _positionsDepth) {
                // A segment's end clears its element positions, and deeper ones up to this depth.
                _positionsDepth = depth;
            }
            const int32_t previous = _positions[depth];
            _positions[depth] = position;
            if (position != previous + 1) AppendGap(position, previous);
            return;
        }
    }
    _lastKey = key;
    if (reinterpret_cast<uintptr_t>(key.data()) - reinterpret_cast<uintptr_t>(_json.data()) >=
        _json.size()) {
        KeepLastKey();
    }
    if (_segmentDepth == 0 || depth <= _segmentDepth) {
        OnOuterKey(key);
    } else {
        OnAnyKey(key);
    }
}

void BaseWriter::KeepLastKey() {
    // Text unescaped or joined by the parser does not outlive the event.
    _lastKeyCopy.assign(_lastKey);
    _lastKey = _lastKeyCopy;
}

void BaseWriter::OnAnyKey(std::string_view key) {
    const int32_t depth = _depth;
    if (depth == _segmentDepth + 1) {
        Append(_elementSeparator);
        _separatorWritten = true;
    }
    if (depth <= _compositeDepth) _compositeDepth = 0;
    int32_t position = PlainPosition(key);
    if (position < 0) position = WriterHelpers::GetElementPosition(key);
    const int32_t previous = _positions[depth];
    _positions[depth] = position;
    if (depth > _positionsDepth) _positionsDepth = depth;
    if (position != previous + 1 || position > MaxPosition) AppendGap(position, previous);
}

void BaseWriter::OnJoinedKey(std::string_view last) {
    _keyPart.append(last);
    OnKey(_keyPart);
    _keyPart.clear();
}

void BaseWriter::OnOuterKey(std::string_view key) {
    _segmentDepth = 0;
    _compositeDepth = 0;
    _inlineElementDepth = -1;
    _inlineComponentDepth = -1;
    // The first four bytes mostly settle the tag, read as one word without a branch on where
    // its '_' stands: a '_' after the first byte ends it, and four ASCII bytes without one make
    // it too long to name a segment.
    std::string_view tag;
    if (BlockInJson(key.data())) {
        uint64_t word;
        std::memcpy(&word, key.data(), sizeof word);
        const uint64_t underscores = MatchingBytes(word, BytePattern('_')) | (uint64_t{1} << 39);
        const size_t head =
            std::min(static_cast<size_t>(std::countr_zero(underscores)) / 8, key.size());
        if (head >= 1 && head <= 3) {
            tag = {key.data(), head};
        } else if (head == 4 && (word & 0x80808080u) == 0) {
            _hasTag = false;
            return;
        }
    }
    if (tag.empty()) tag = WriterHelpers::GetSegmentTag(key);
    _hasTag = !tag.empty() && (tag.size() <= 3 || (tag.size() <= 9 && Utf16Length(tag) <= 3));
    if (_hasTag) _pendingTag = Keep(tag, _pendingTagCopy);
}

inline int32_t BaseWriter::PlainPosition(std::string_view key) const {
    const char* p = key.data();
    const size_t size = key.size();
    if (size < 3) return -1;
    const auto last = static_cast<unsigned>(p[size - 1] - '0');
    const auto before = static_cast<unsigned>(p[size - 2] - '0');
    if (last > 9) return -1;
    int32_t position = static_cast<int32_t>(last);
    size_t name = size - 2;
    if (before <= 9) {
        position += static_cast<int32_t>(before * 10);
        name = size - 3;
    }
    if (name == 0 || p[name] != '_') return -1;
#if defined(__SSE2__)
    // The digits must follow the key's first '_'; the blocks that find it run on past the key
    // into the JSON after it. A key that the parser unescaped or joined lies apart from the
    // JSON, so that its '_' lies in the JSON only when the key does.
    if (!BlockInJson(p + name)) return -1;
    const __m128i underscore = _mm_set1_epi8('_');
    auto underscores = [&](size_t from) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + from));
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, underscore)));
    };
    if (name < 2 * CopyBlock) {
        // Names of up to 31 bytes, nearly all, take a block from the start and one that ends at
        // the '_' (the same block for short names), so that their length takes no branch.
        const size_t second = name < CopyBlock ? 0 : name - (CopyBlock - 1);
        const unsigned found = underscores(0) | underscores(second) << second;
        return static_cast<size_t>(std::countr_zero(found)) == name ? position : -1;
    }
    for (size_t from = 0;; from += CopyBlock) {
        const unsigned found = underscores(from);
        if (found != 0) {
            return from + static_cast<size_t>(std::countr_zero(found)) == name ? position : -1;
        }
    }
#else
    return -1;
#endif
}

void BaseWriter::AppendGap(int32_t position, int32_t previous) {
    const int64_t gap = int64_t{position} - previous - 1;
    if (position > MaxPosition || gap >= MaxPosition) {
        throw JsonException("Invalid element " + std::string(_lastKey) + ": positions above " +
                            std::to_string(MaxPosition) + " are not written");
    }
    if (gap <= 0) return;
    if (_compositeDepth == 0) {
        AppendRun(_elementSeparator, gap);
    } else {
        if (!_separators.ComponentDataElement) throw JsonException("Invalid component separator");
        AppendRun(_componentSeparator, gap);
    }
}

std::string_view BaseWriter::Keep(std::string_view text, std::string& copy) const {
    // Text read in place stays valid; text unescaped or joined by the parser is copied.
    if (InJson(text.data(), text.size())) return text;
    copy.assign(text);
    return copy;
}

// A value of an element or component of the open segment, where, as with their keys, no
// repetition is open: an element value follows its element separator, a component value its
// component separator, save the first of its composite, which follows the element separator.
inline void BaseWriter::OnString(std::string_view value) {
    const int32_t depth = _depth;
    if (depth == _inlineElementDepth) {
        if (AppendValue(value, AnyValue)) ThrowSeparatorInValue();
        _separatorWritten = false;
        return;
    }
    if (depth == _inlineComponentDepth) {
        // The first component follows the element separator; the separator is written either
        // way and kept only where it belongs.
        Reserve(1);
        _out[_length] = _componentByte;
        _length += _separatorWritten ? 0 : 1;
        if (AppendValue(value, AnyValue | ComponentValue)) ThrowSeparatorInValue();
        _separatorWritten = false;
        return;
    }
    OnAnyString(value);
}

void BaseWriter::OnAnyString(std::string_view value) {
    OnStringPart(value);
    OnStringEnd();
}

inline void BaseWriter::OnStringBegin() {
    if (_segmentDepth == 0 || _depth <= _segmentDepth) {
        OnOuterString();
        return;
    }
    if (!_separatorWritten) AppendValueSeparator();
    _separatorWritten = false;
    _valueStart = _length;
    _valueForbidden = AnyValue;
    if (_compositeDepth > 0) _valueForbidden |= ComponentValue;
    if (_innerArrays > 0) _valueForbidden |= RepeatedValue;
    _value = ValueKind::Segment;
}

void BaseWriter::AppendValueSeparator() {
    if (_compositeDepth == 0) {
        AppendRepetition();
    } else {
        AppendComponent();
    }
}

void BaseWriter::OnOuterString() {
    if (!_lastKey.empty() && !IsFreeName(_lastKey)) {
        throw JsonException("Invalid JSON - property name " + std::string(_lastKey) +
                            " was not expected");
    }
    _value = ValueKind::Ignored;
}

void BaseWriter::OnStringPart(std::string_view part) {
    if (_value == ValueKind::None) OnStringBegin();
    if (_value != ValueKind::Segment) return;
    if (AppendValue(part, _valueForbidden)) ThrowSeparatorInValue();
}

[[gnu::always_inline]] inline bool BaseWriter::AppendValue(std::string_view text, uint8_t kinds) {
    // Values are mostly a few bytes: one fixed-size copy where the bytes after the value may be
    // read, the room after the text being kept free for it.
#if defined(__SSE2__)
    const size_t size = text.size();
    if (size <= CopyBlock && BlockInJson(text.data())) {
        Reserve(size);
        // The copy and the separator search share one load.
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data()));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(_out + _length), block);
        _length += size;
        auto equals = [&](int which) {
            return _mm_cmpeq_epi8(block, _mm_load_si128(reinterpret_cast<const __m128i*>(
                                             _separatorBlocks.data() + which * CopyBlock)));
        };
        __m128i hit = _mm_or_si128(equals(0), equals(1));
        if (kinds & ComponentValue) hit = _mm_or_si128(hit, equals(2));
        if (kinds & RepeatedValue) hit = _mm_or_si128(hit, equals(3));
        return (static_cast<unsigned>(_mm_movemask_epi8(hit)) & ((1u << size) - 1)) != 0;
    }
#endif
    return AppendValueCopy(text, kinds);
}

bool BaseWriter::AppendValueCopy(std::string_view text, uint8_t kinds) {
    Reserve(text.size());
    std::memcpy(_out + _length, text.data(), text.size());
    _length += text.size();
    return (SeparatorKinds(text) & kinds) != 0;
}

inline void BaseWriter::OnStringEnd() {
    if (_value == ValueKind::Segment && _wideSeparators) {
        std::string_view value(_out + _valueStart, _length - _valueStart);
        if (HoldsWideSeparator(value, _valueForbidden)) ThrowSeparatorInValue();
    }
    _value = ValueKind::None;
}

void BaseWriter::ThrowSeparatorInValue() const {
    throw JsonException("Invalid JSON - the value of " + std::string(_lastKey) +
                        " holds a separator, which X12 cannot escape");
}

inline void BaseWriter::BeginSegment(int32_t depth) {
    if (AppendValue(_pendingTag, AnyValue) ||
        (_wideSeparators && HoldsWideSeparator(_pendingTag, AnyValue))) {
        ThrowSeparatorInTag();
    }
    _segmentDepth = depth;
    if (_vectorSearch) _inlineElementDepth = depth + 1;
}

void BaseWriter::ThrowSeparatorInTag() const {
    throw JsonException("Invalid JSON - the segment tag " + std::string(_pendingTag) +
                        " holds a separator, which X12 cannot escape");
}

inline void BaseWriter::CompleteSegment() {
    Append(_terminator);
    _inlineElementDepth = -1;
    _inlineComponentDepth = -1;
    // Positions are only kept at depths inside the segment; element keys taken inline leave
    // _positionsDepth as it was.
    _positions[_segmentDepth + 1] = 0;
    if (_positionsDepth > 0) ClearPositions();
    if (_toEnd) {
        // Segments begin with their tag, so the first byte nearly always settles it.
        const auto first = static_cast<unsigned char>(_out[_segmentStart]);
        if (first <= ' ' || first >= 0x80) TrimSegment();
        if (!_suffix.empty()) AppendSuffix();
        _segmentStart = _length;
    } else {
        _segmentReady = true;
    }
}

void BaseWriter::ClearPositions() {
    for (int32_t depth = _segmentDepth + 2; depth <= _positionsDepth; ++depth)
        _positions[depth] = 0;
    _positionsDepth = 0;
}

void BaseWriter::AppendSuffix() { Append(_suffix); }

void BaseWriter::TrimSegment() {
    char* segment = _out + _segmentStart;
    size_t length = _length - _segmentStart;
    size_t blank = length - TrimStart({segment, length}).size();
    std::memmove(segment, segment + blank, length - blank);
    _length -= blank;
}

void BaseWriter::Grow(size_t size) {
    if (_length + size > MaxTextLength) ThrowTooLong();
    const size_t needed = _length + size + CopyBlock;
    if (needed > _text->size()) _text->resize(std::max(_text->size() * 2, needed + 256));
    UseText(_text);
}

void BaseWriter::AppendRepetition() {
    if (!_separators.RepetitionDataElement) throw JsonException("Invalid repetition separator");
    Append(_repetitionSeparator);
}

void BaseWriter::AppendComponent() {
    if (!_separators.ComponentDataElement) throw JsonException("Invalid component separator");
    Append(_componentSeparator);
}

void BaseWriter::AppendRun(const std::string& separator, int64_t count) {
    if (_length + separator.size() * static_cast<size_t>(count) > MaxTextLength) {
        ThrowTooLong();
    }
    if (separator.size() == 1) {
        Reserve(static_cast<size_t>(count));
        std::memset(_out + _length, separator[0], static_cast<size_t>(count));
        _length += static_cast<size_t>(count);
        return;
    }
    for (int64_t i = 0; i < count; ++i) Append(separator);
}

uint8_t BaseWriter::WordSeparatorKinds(std::string_view text) const {
    uint8_t kinds = 0;
    // Eight bytes at a time; the last word overlaps bytes already looked at, which is harmless.
    for (size_t i = 0;; i += 8) {
        size_t at = std::min(i, text.size() - 8);
        uint64_t word;
        std::memcpy(&word, text.data() + at, 8);
        for (const SeparatorPattern& p : _patterns) {
            if (MatchingBytes(word, p.Pattern) != 0) kinds |= p.Kind;
        }
        if (at + 8 == text.size()) return kinds;
    }
}

bool BaseWriter::HoldsWideSeparator(std::string_view text, uint8_t kinds) const {
    auto holds = [&](const std::string& separator, uint8_t kind) {
        return (kinds & kind) && separator.size() > 1 && text.find(separator) != text.npos;
    };
    return holds(_elementSeparator, AnyValue) || holds(_terminator, AnyValue) ||
           holds(_componentSeparator, ComponentValue) || holds(_repetitionSeparator, RepeatedValue);
}

void BaseWriter::ThrowTooLong() {
    throw X12Exception("The X12 text is longer than " + std::to_string(MaxTextLength) + " bytes");
}

}  // namespace x12
