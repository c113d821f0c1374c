#include "pipeline/base_writer.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <boost/json/basic_parser_impl.hpp>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "model/exceptions.h"
#include "pipeline/json_event_handler.h"
#include "pipeline/writer_helpers.h"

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
        if (w->_value == ValueKind::None) w->OnStringBegin();
        w->OnStringPart({s.data(), s.size()});
        return true;
    }
    bool on_string(sv_t s, std::size_t, ec_t&) {
        if (w->_value == ValueKind::None) w->OnStringBegin();
        w->OnStringPart({s.data(), s.size()});
        w->OnStringEnd();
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
    const std::string* order[] = {&_elementSeparator, &_terminator, &_componentSeparator,
                                  &_repetitionSeparator};
    if (_elementSeparator.size() != 1 || _terminator.size() != 1 || _wideSeparators) return;
    _vectorSearch = true;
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

bool BaseWriter::Write() {
    if (!_separators.Segment) throw ArgumentNullException("Separators.Segment");
    _text = &_segment;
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
            w->_text = &w->_segment;
            w->_length = 0;
            w->_toEnd = false;
        }
    } restore{this};
    _text = &text;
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

void BaseWriter::OnObjectBegin() {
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
    }
}

void BaseWriter::OnObjectEnd() {
    int32_t depth = --_depth;
    if (_segmentDepth == 0) return;
    if (depth == _segmentDepth) {
        CompleteSegment();
    } else if (depth == _compositeDepth) {
        _positions[depth + 1] = 0;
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

inline void BaseWriter::OnKey(std::string_view key) {
    const int32_t depth = _depth;
    _lastKey = Keep(key, _lastKeyCopy);
    if (_segmentDepth == 0 || depth <= _segmentDepth) {
        OnOuterKey(key);
        return;
    }
    if (depth == _segmentDepth + 1) {
        Append(_elementSeparator);
        _separatorWritten = true;
    }
    if (depth <= _compositeDepth) _compositeDepth = 0;
    const int32_t position = ElementPosition(key);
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
    std::string_view tag = WriterHelpers::GetSegmentTag(key);
    _hasTag = !tag.empty() && (tag.size() <= 3 || (tag.size() <= 9 && Utf16Length(tag) <= 3));
    if (_hasTag) _pendingTag = Keep(tag, _pendingTagCopy);
    _segmentDepth = 0;
    _compositeDepth = 0;
}

// Keys as parse writes them, "Name_12", are read here in one or two vector steps; anything else
// takes the full reading.
inline int32_t BaseWriter::ElementPosition(std::string_view key) const {
#if defined(__SSE2__)
    const char* p = key.data();
    const size_t size = key.size();
    // One or two digits, as every position of an X12 segment has.
    size_t at = size;
    int32_t position = -1;
    if (size >= 3) {
        const auto last = static_cast<unsigned>(p[size - 1] - '0');
        const auto before = static_cast<unsigned>(p[size - 2] - '0');
        if (last <= 9 && before > 9) {
            position = static_cast<int32_t>(last);
            at = size - 1;
        } else if (last <= 9 && before <= 9 && size >= 4) {
            position = static_cast<int32_t>(before * 10 + last);
            at = size - 2;
        }
    }
    // The digits must follow the key's first '_', which is not its first byte.
    if (position >= 0 && at >= 2 && p[at - 1] == '_') {
        const size_t name = at - 1;
        const __m128i underscore = _mm_set1_epi8('_');
        auto found = [&](size_t from) {
            __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + from));
            return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, underscore)));
        };
        if (name < 16) {
            // The block runs past the name into the key's digits and the JSON after it.
            if ((size >= 16 || InJson(p, 16)) && (found(0) & ((1u << name) - 1)) == 0) {
                return position;
            }
        } else {
            // Blocks within the name, the last one overlapping the one before it.
            unsigned any = found(name - 16);
            for (size_t from = 0; from + 16 < name; from += 16) any |= found(from);
            if (any == 0) return position;
        }
    }
#endif
    return WriterHelpers::GetElementPosition(key);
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

inline void BaseWriter::OnStringPart(std::string_view part) {
    if (_value != ValueKind::Segment) return;
    const size_t size = part.size();
    if (_length + size + CopyBlock > _text->size()) Grow(size + CopyBlock);
    char* out = _text->data() + _length;
    _length += size;
    // Values are mostly a few bytes: one fixed-size copy where the bytes after the value may be
    // read, the room after the text being kept free for it.
#if defined(__SSE2__)
    if (size <= CopyBlock && _vectorSearch && InJson(part.data(), CopyBlock)) {
        // The copy and the separator search share one load.
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(part.data()));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), block);
        auto equals = [&](int which) {
            return _mm_cmpeq_epi8(block, _mm_load_si128(reinterpret_cast<const __m128i*>(
                                             _separatorBlocks.data() + which * CopyBlock)));
        };
        __m128i hit = _mm_or_si128(equals(0), equals(1));
        if (_valueForbidden & ComponentValue) hit = _mm_or_si128(hit, equals(2));
        if (_valueForbidden & RepeatedValue) hit = _mm_or_si128(hit, equals(3));
        const auto found = static_cast<unsigned>(_mm_movemask_epi8(hit)) & ((1u << size) - 1);
        if (found != 0) ThrowSeparatorInValue();
        return;
    }
#endif
    std::memcpy(out, part.data(), size);
    if (SeparatorKinds(part) & _valueForbidden) ThrowSeparatorInValue();
}

inline void BaseWriter::OnStringEnd() {
    if (_value == ValueKind::Segment) {
        if (_wideSeparators) {
            std::string_view value(_text->data() + _valueStart, _length - _valueStart);
            if (HoldsWideSeparator(value, _valueForbidden)) ThrowSeparatorInValue();
        }
        CheckLength();
    }
    _value = ValueKind::None;
}

void BaseWriter::ThrowSeparatorInValue() const {
    throw JsonException("Invalid JSON - the value of " + std::string(_lastKey) +
                        " holds a separator, which X12 cannot escape");
}

void BaseWriter::BeginSegment(int32_t depth) {
    if ((SeparatorKinds(_pendingTag) & AnyValue) ||
        (_wideSeparators && HoldsWideSeparator(_pendingTag, AnyValue))) {
        throw JsonException("Invalid JSON - the segment tag " + std::string(_pendingTag) +
                            " holds a separator, which X12 cannot escape");
    }
    _segmentDepth = depth;
    Append(_pendingTag);
}

void BaseWriter::CompleteSegment() {
    Append(_terminator);
    // Positions are only kept at depths inside the segment.
    for (int32_t depth = _segmentDepth + 1; depth <= _positionsDepth; ++depth)
        _positions[depth] = 0;
    _positionsDepth = 0;
    if (_toEnd) {
        char* segment = _text->data() + _segmentStart;
        size_t length = _length - _segmentStart;
        size_t blank = length - TrimStart({segment, length}).size();
        if (blank > 0) {
            std::memmove(segment, segment + blank, length - blank);
            _length -= blank;
        }
        if (!_suffix.empty()) Append(_suffix);
        CheckLength();
        _segmentStart = _length;
    } else {
        CheckLength();
        _segmentReady = true;
    }
}

void BaseWriter::Grow(size_t size) {
    _text->resize(std::max(_text->size() * 2, _length + size + 256));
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

void BaseWriter::CheckLength() const {
    if (_length > MaxTextLength) ThrowTooLong();
}

void BaseWriter::ThrowTooLong() {
    throw X12Exception("The X12 text is longer than " + std::to_string(MaxTextLength) + " bytes");
}

}  // namespace x12
