#pragma once

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace x12 {

// A growing byte buffer. Growth is geometric; a large buffer is mapped memory that grows by
// remapping, so it is never copied while it grows. A released mapping goes straight back to the
// system: a library inside a host's service keeps no idle output memory accounted to the process.
// It may also write into memory lent by the caller; the bytes that do not fit there are only
// counted, through a small window of its own that is reused, so that learning the size of a large
// output costs no memory per byte.
class ByteBuffer {
  public:
    ByteBuffer() = default;
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;
    ~ByteBuffer() { Release(); }

    void Reserve(size_t capacity) {
        if (capacity > _capacity && !_lent && !_counting) Grow(capacity);
    }
    void Append(const char* data, size_t size) {
        if (_size + size > _capacity) Grow(_size + size);
        std::memcpy(_data + _size, data, size);
        _size += size;
    }
    void Append(std::string_view text) { Append(text.data(), text.size()); }
    void Push(char c) {
        if (_size == _capacity) Grow(_size + 1);
        _data[_size++] = c;
    }
    // Room for at least `size` more bytes; the caller writes them and then calls Commit before
    // anything else is written.
    char* Ensure(size_t size) {
        if (_size + size > _capacity) return EnsureSlow(size);
        return _data + _size;
    }
    void Commit(size_t size) {
        if (_staged) {
            CommitStaged(size);
        } else {
            _size += size;
        }
    }
    void Clear() { _size = 0; }
    // Puts a byte before the one at the offset, moving the bytes after it. Once bytes are only
    // counted, the byte is only counted too, whatever the offset.
    void Insert(size_t at, char c) {
        Push(c);
        if (_counting) return;
        std::memmove(_data + at + 1, _data + at, _size - 1 - at);
        _data[at] = c;
    }
    // Gives up the room of an Ensure that an exception left without its Commit, so that a stage
    // is not taken for what is written next.
    void Abandon() noexcept { _staged = false; }
    // Goes on writing in the lent memory, which must outlive the buffer; what is written so far
    // moves there. From the first byte that does not fit (at once for null memory or memory
    // smaller than what is written), bytes are only counted.
    void Borrow(char* data, size_t capacity);

    // The bytes held: the whole output unless bytes were only counted.
    const char* Data() const { return _data; }
    size_t Size() const { return _size; }
    std::string_view View() const { return {_data, _size}; }
    bool Complete() const { return !_counting; }
    // The size of the whole output, counted bytes included.
    size_t Total() const { return _counted + _size; }

  private:
    void Grow(size_t needed);
    // Lent memory that lacks the room asked for, which is a worst case, stages the bytes apart
    // so that they are kept in place if they fit after all.
    char* EnsureSlow(size_t size);
    void CommitStaged(size_t size);
    void Release() noexcept;
    // Drops the bytes held, counting them; what follows goes into a window of our own.
    void StartCounting();
    // Takes more of the lent memory, at least up to needed when there is that much; answers
    // whether there is.
    bool TakeLent(size_t needed);

    char* _data = nullptr;
    size_t _size = 0;
    size_t _capacity = 0;
    // All the lent memory, of which _capacity is taken so far.
    size_t _lentCapacity = 0;
    bool _mapped = false;
    bool _lent = false;
    bool _staged = false;
    bool _counting = false;
    size_t _counted = 0;
    std::string _stage;
};

// The separators that end an escaped run: a copy of the escape table in which their first bytes
// stop the scan, so that a value is cut and escaped in one pass. The inner separator, when there
// is one, ends a component inside an element.
class EscapeStop {
  public:
    explicit EscapeStop(std::string_view separator, std::string_view inner = {});

    std::string_view Separator() const { return _separator; }
    std::string_view Inner() const { return _inner; }
    // Whether the separator, or the inner one, stands at s (s < end).
    bool At(const char* s, const char* end) const {
        return *s == _first && (_oneByte || Stands(_separator, s, end));
    }
    bool AtInner(const char* s, const char* end) const {
        return _hasInner && *s == _innerFirst && (_innerOneByte || Stands(_inner, s, end));
    }
    bool AtAny(const char* s, const char* end) const { return At(s, end) || AtInner(s, end); }
    // Whether the byte is written as it is and stops nothing.
    bool IsPlain(char c) const { return _classes[static_cast<uint8_t>(c)] == 0; }
    // The next separator at or after s, or end.
    const char* Find(const char* s, const char* end) const;
    // The next separator or inner separator at or after s, or end.
    const char* FindAny(const char* s, const char* end) const;

  private:
    friend class JsonWriter;
    static bool Stands(std::string_view separator, const char* s, const char* end) {
        return static_cast<size_t>(end - s) >= separator.size() &&
               std::memcmp(s, separator.data(), separator.size()) == 0;
    }

    std::array<uint8_t, 256> _classes;
    std::string _separator;
    std::string _inner;
    // Copies of what every test reads, kept apart from the strings.
    char _first;
    bool _oneByte;
    bool _hasInner;
    char _innerFirst;
    bool _innerOneByte;
};

// A rendered member name ("name":). A short one is held in a fixed block, so that writing it is a
// fixed-size copy and no library call; a longer one is only pointed at and must outlive this.
struct NameBlock {
    static constexpr size_t kSize = 48;
    char Bytes[kSize] = {};
    size_t Size = 0;
    const char* Long = nullptr;

    NameBlock() = default;
    explicit NameBlock(std::string_view nameBytes) {
        Size = nameBytes.size();
        if (Size <= kSize) {
            std::memcpy(Bytes, nameBytes.data(), Size);
        } else {
            Long = nameBytes.data();
        }
    }
    // Copies the name to p, which has room for kSize bytes more than the name; answers its end.
    char* CopyTo(char* p) const {
        if (Long == nullptr) return CopyShortTo(p);
        std::memcpy(p, Long, Size);
        return p + Size;
    }
    // The same for a name that fits the block.
    char* CopyShortTo(char* p) const {
        std::memcpy(p, Bytes, kSize);
        return p + Size;
    }
};

// A compact streaming JSON writer. It does not check nesting; it only puts the comma between
// members and values of one container. Strings and names are escaped for safe embedding: every
// character outside printable ASCII and the characters " & ' + < > ` become upper-case \u
// escapes, and backslash, \b, \f, \n, \r and \t take their short forms.
class JsonWriter {
  public:
    explicit JsonWriter(ByteBuffer* target) : _out(target) {}

    // Continue into another buffer, with no comma before the next token.
    void Retarget(ByteBuffer* target) {
        _out = target;
        _comma = false;
    }
    ByteBuffer* Target() const { return _out; }

    void StartObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void StartArray() { Open('['); }
    void EndArray() { Close(']'); }

    void WriteName(std::string_view name) {
        Separate();
        AppendName(*_out, name);
        _comma = false;
    }
    // A name already rendered as "escaped": by NameBytes.
    void WriteRawName(std::string_view nameBytes) {
        Separate();
        _out->Append(nameBytes);
        _comma = false;
    }
    void WriteRawName(const NameBlock& name) {
        char* p = _out->Ensure(name.Size + NameBlock::kSize + 1);
        char* const start = p;
        // Written always and kept only after a value: a comma is too irregular to predict.
        *p = ',';
        p += _comma;
        p = name.CopyTo(p);
        _out->Commit(static_cast<size_t>(p - start));
        _comma = false;
    }
    // The most containers that Step ends at once.
    static constexpr size_t kMaxClosers = 8;
    // Ends count open containers, whose closing brackets are the bytes of closers from the
    // lowest, and opens the value of a member whose name is rendered: "name":{ or, for an array,
    // "name":[{. With no name, opens the next object of the array that is left open.
    [[gnu::always_inline]] void Step(uint64_t closers, size_t count, const NameBlock* name,
                                     bool array) {
        char* p = _out->Ensure(kMaxClosers + NameBlock::kSize + (name ? name->Size : 0) + 3);
        char* const start = p;
        std::memcpy(p, &closers, kMaxClosers);
        p += count;
        *p = ',';
        p += _comma || count > 0;
        if (name != nullptr) {
            p = name->CopyTo(p);
            *p = '[';
            p += array;
        }
        *p++ = '{';
        _out->Commit(static_cast<size_t>(p - start));
        _comma = false;
    }
    // Longer values are escaped slice by slice, so that the room asked of the buffer (six bytes
    // per byte at worst) stays small however long a segment is.
    static constexpr size_t kSlice = 16 << 10;

    void WriteString(std::string_view value) {
        if (value.size() > kSlice) return WriteLongString(value);
        // Room for the worst case (six bytes for each input byte), so no check per byte.
        char* p = _out->Ensure(value.size() * 6 + 3);
        char* const start = p;
        *p = ',';
        p += _comma;
        *p++ = '"';
        p = EscapeInto(p, value);
        *p++ = '"';
        _out->Commit(static_cast<size_t>(p - start));
        _comma = true;
    }
    // A member whose name is already rendered, with the string value that runs from s to the
    // stop or the end; s is left at the stop.
    void WriteMemberUntil(const NameBlock& name, const char*& s, const char* end,
                          const EscapeStop& stop) {
        if (static_cast<size_t>(end - s) > kSlice) return WriteLongMember(name, s, end, stop);
        char* p = _out->Ensure(name.Size + NameBlock::kSize + static_cast<size_t>(end - s) * 6 + 3);
        char* const start = p;
        *p = ',';
        p += _comma;
        p = name.CopyTo(p);
        *p++ = '"';
        // Most values need no escape at all: their bytes are copied here, and only a value that
        // does goes on in EscapeUntil.
        const char* at = s;
        while (at < end && stop.IsPlain(*at)) *p++ = *at++;
        s = at;
        if (at < end && !stop.AtAny(at, end)) p = EscapeUntil(p, s, end, stop);
        *p++ = '"';
        _out->Commit(static_cast<size_t>(p - start));
        _comma = true;
    }
    void WriteNumber(int64_t value) {
        Separate();
        char* p = _out->Ensure(20);
        _out->Commit(static_cast<size_t>(std::to_chars(p, p + 20, value).ptr - p));
        _comma = true;
    }
    void WriteNull() {
        Separate();
        _out->Append("null", 4);
        _comma = true;
    }

    // The bytes of a member name, "name": with the name escaped.
    static std::string NameBytes(std::string_view name);
    // Appends the same bytes.
    static void AppendName(ByteBuffer& out, std::string_view name);
    // Appends the escaped form of text (no quotes).
    static void WriteEscaped(ByteBuffer& out, std::string_view text);
    // Writes the escaped form of text at p, which has room for six bytes per byte of text;
    // answers the end of what was written.
    static char* EscapeInto(char* p, std::string_view text);
    // The same for the text from s to the stop or the end, leaving s there.
    static char* EscapeUntil(char* p, const char*& s, const char* end, const EscapeStop& stop);

  private:
    friend class MemberRun;
    void WriteLongString(std::string_view value);
    void WriteLongMember(const NameBlock& name, const char*& s, const char* end,
                         const EscapeStop& stop);
    // Appends the escaped text from s to the stop, when there is one, or the end, one slice at a
    // time; s is left where it ended.
    static void AppendSliced(ByteBuffer& out, const char*& s, const char* end,
                             const EscapeStop* stop);

    void Separate() {
        if (_comma) _out->Push(',');
    }
    void Open(char c) {
        Separate();
        _out->Push(c);
        _comma = false;
    }
    void Close(char c) {
        _out->Push(c);
        _comma = true;
    }

    ByteBuffer* _out;
    // Set after a value: the next value or name in the same container needs a comma first.
    bool _comma = false;
};

// Writes a run of members and objects through a pointer of its own, with room for all of them
// taken at its start, so that writing a short value costs no bookkeeping in the buffer. Nothing
// else may write to the writer while the run is open: from its start or Resume to Pause.
class MemberRun {
  public:
    // The bytes that a run's members and objects, and the block copies of its values, may
    // touch: kMemberRoom for each member and kObjectRoom for each object, plus the values.
    static constexpr size_t kMemberRoom = NameBlock::kSize + 4;
    static constexpr size_t kObjectRoom = NameBlock::kSize + 3;
    static constexpr size_t kCopySlack = 16;

    // room: at least what the members and objects written after the start, or after any
    // Resume, may touch.
    MemberRun(JsonWriter& writer, size_t room) : _writer(writer), _room(room) { Resume(); }
    MemberRun(const MemberRun&) = delete;
    MemberRun& operator=(const MemberRun&) = delete;
    // A member whose value needs no escape, under a name that fits its block. A value of up to
    // 16 bytes is copied as one block, so the 16 bytes from value must be readable.
    void Plain(const NameBlock& name, const char* value, size_t size) {
        char* p = _p;
        *p = ',';
        p += _comma;
        p = name.CopyShortTo(p);
        *p++ = '"';
        if (size <= kCopySlack) {
            std::memcpy(p, value, kCopySlack);
        } else {
            std::memcpy(p, value, size);
        }
        p += size;
        *p++ = '"';
        _p = p;
        _comma = true;
    }
    // "name":{ under a name that fits its block.
    void OpenObject(const NameBlock& name) {
        char* p = _p;
        *p = ',';
        p += _comma;
        p = name.CopyShortTo(p);
        *p++ = '{';
        _p = p;
        _comma = false;
    }
    void CloseObject() {
        *_p++ = '}';
        _comma = true;
    }
    // Hands what was written to the writer, which may then be used directly.
    void Pause() {
        _writer._comma = _comma;
        _writer._out->Commit(static_cast<size_t>(_p - _start));
    }
    void Resume() {
        _comma = _writer._comma;
        _start = _p = _writer._out->Ensure(_room);
    }

  private:
    JsonWriter& _writer;
    const size_t _room;
    char* _start = nullptr;
    char* _p = nullptr;
    bool _comma = false;
};

}  // namespace x12
