#include "base/json_bytes.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <new>
#include <stdexcept>

namespace x12 {

namespace {

// What each byte needs: 0 nothing, 1 a short escape, 2 a \u escape, 3 it starts a multi-byte
// UTF-8 sequence (or is a stray byte) that is decoded and written as \u escapes; 4, in a stop
// table only, it may start the separator that ends the run.
enum : uint8_t { kSafe = 0, kShort = 1, kUnicode = 2, kMultiByte = 3, kStop = 4 };

constexpr std::array<uint8_t, 256> MakeClasses() {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 0x20; ++c) t[c] = kUnicode;
    for (char c : {'\b', '\f', '\n', '\r', '\t', '\\'}) t[static_cast<uint8_t>(c)] = kShort;
    for (char c : {'"', '&', '\'', '+', '<', '>', '`'}) t[static_cast<uint8_t>(c)] = kUnicode;
    t[0x7F] = kUnicode;
    for (int c = 0x80; c < 0x100; ++c) t[c] = kMultiByte;
    return t;
}

constexpr std::array<uint8_t, 256> kClasses = MakeClasses();
constexpr char kHex[] = "0123456789ABCDEF";

inline char* PutUnit(char* p, uint32_t unit) {
    p[0] = '\\';
    p[1] = 'u';
    p[2] = kHex[(unit >> 12) & 0xF];
    p[3] = kHex[(unit >> 8) & 0xF];
    p[4] = kHex[(unit >> 4) & 0xF];
    p[5] = kHex[unit & 0xF];
    return p + 6;
}

inline char ShortForm(uint8_t c) {
    switch (c) {
        case '\b':
            return 'b';
        case '\f':
            return 'f';
        case '\n':
            return 'n';
        case '\r':
            return 'r';
        case '\t':
            return 't';
        default:
            return '\\';
    }
}

// Decodes one UTF-8 sequence at s[i]; answers its length and sets cp, or 0 when it is not a
// well-formed sequence (overlong forms, surrogates and values past U+10FFFF included).
inline size_t DecodeUtf8(const uint8_t* s, size_t n, size_t i, uint32_t& cp) {
    const uint8_t b0 = s[i];
    size_t len = 0;
    uint32_t min = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > n) return 0;
    for (size_t k = 1; k < len; ++k) {
        const uint8_t b = s[i + k];
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

constexpr size_t kMapThreshold = 4 << 20;
// Counted bytes pass through this much memory: it stays in the cache and is touched once.
constexpr size_t kWindow = 256 << 10;
// Lent memory is taken this much at a time, its pages faulted in by one call rather than by one
// fault per page: filling a host's fresh buffer then costs about half the kernel's time.
constexpr size_t kLentStep = 2 << 20;
constexpr size_t kFirstLentStep = 64 << 10;
constexpr uintptr_t kPage = 4096;

// How many bytes the UTF-8 sequence that starts with this byte claims.
inline size_t SequenceLength(uint8_t lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// Where a slice of the text from s, which is longer than a slice, ends: never inside a UTF-8
// sequence, which would then be escaped as stray bytes, nor inside a multi-byte separator.
inline const char* SliceEnd(const char* s) {
    const char* cut = s + JsonWriter::kSlice;
    for (const char* q = cut; q >= cut - 3; --q) {
        const auto b = static_cast<uint8_t>(*q);
        if ((b & 0xC0) != 0x80) {
            if (q + SequenceLength(b) > cut) cut = q;
            break;
        }
    }
    return cut;
}

}  // namespace

void ByteBuffer::Borrow(char* data, size_t capacity) {
    if (data == nullptr || capacity < _size) return StartCounting();
    if (_size > 0) std::memcpy(data, _data, _size);
    Release();
    _data = data;
    _capacity = _size;
    _lentCapacity = capacity;
    _mapped = false;
    _lent = true;
    TakeLent(_size);
}

bool ByteBuffer::TakeLent(size_t needed) {
    if (_capacity == _lentCapacity) return needed <= _capacity;
    // The steps grow from small ones: a short output takes its pages as it writes them, with no
    // system call, and the walk below starts once the output is large.
    const size_t step = std::clamp(_capacity, kFirstLentStep, kLentStep);
    const size_t taken = std::min(_lentCapacity, std::max(needed, _capacity + step));
    if (step < kLentStep) {
        _capacity = taken;
        return needed <= _capacity;
    }
    // Whole pages only, and their bytes stay as they are; on a kernel without the call the pages
    // fault in as they are written. Memory in use already (its first page is) is not walked.
    const uintptr_t from =
        (reinterpret_cast<uintptr_t>(_data + _capacity) + kPage - 1) & ~(kPage - 1);
    const uintptr_t to = reinterpret_cast<uintptr_t>(_data + taken) & ~(kPage - 1);
    unsigned char resident = 0;
    if (to > from && mincore(reinterpret_cast<void*>(from), kPage, &resident) == 0 &&
        (resident & 1) == 0) {
        madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
    }
    _capacity = taken;
    return needed <= _capacity;
}

void ByteBuffer::StartCounting() {
    _counted += _size;
    _size = 0;
    if (_counting) return;
    _counting = true;
    if (_lent) {
        _data = nullptr;
        _capacity = 0;
        _lent = false;
    } else if (_capacity > kWindow) {
        Release();
        _data = nullptr;
        _capacity = 0;
        _mapped = false;
    }
}

char* ByteBuffer::EnsureSlow(size_t size) {
    if (!_lent) {
        Grow(_size + size);
        return _data + _size;
    }
    if (TakeLent(_size + size)) return _data + _size;
    if (_stage.size() < size) _stage.resize(size);
    _staged = true;
    return _stage.data();
}

void ByteBuffer::CommitStaged(size_t size) {
    _staged = false;
    if (_size + size > _capacity) Grow(_size + size);
    std::memcpy(_data + _size, _stage.data(), size);
    _size += size;
}

void ByteBuffer::Grow(size_t needed) {
    if (_lent && TakeLent(needed)) return;
    if (_lent || _counting) {
        // Past the lent memory bytes are counted, and the window starts over.
        needed -= _size;
        StartCounting();
        if (needed <= _capacity) return;
        needed = std::max(needed, kWindow);
    }
    size_t capacity = _capacity < 256 ? 256 : _capacity;
    while (capacity < needed) capacity *= 2;
    if (capacity < kMapThreshold || _counting) {
        void* grown = std::realloc(_data, capacity);
        if (grown == nullptr) throw std::bad_alloc();
        _data = static_cast<char*>(grown);
        _capacity = capacity;
        return;
    }
    void* grown = nullptr;
    if (_mapped) {
        grown = mremap(_data, _capacity, capacity, MREMAP_MAYMOVE);
    } else {
        grown = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    }
    if (grown == MAP_FAILED) throw std::bad_alloc();
    if (!_mapped) {
        if (_size > 0) std::memcpy(grown, _data, _size);
        std::free(_data);
        _mapped = true;
    }
    _data = static_cast<char*>(grown);
    _capacity = capacity;
}

void ByteBuffer::Release() noexcept {
    if (_lent) return;
    if (_mapped) {
        munmap(_data, _capacity);
    } else {
        std::free(_data);
    }
}

namespace {

// Where an escaped run ended: the end of the output and of the text read.
struct Run {
    char* Out;
    const uint8_t* In;
};

// Escapes from s until the end or, with a stop table, a byte that the table marks as the first
// byte of a separator where that separator stands. Aligned and out of line, so that its tight
// loop runs alike wherever the linker places its neighbours.
[[gnu::noinline, gnu::aligned(64)]] Run EscapeRun(char* p, const uint8_t* s,
                                                  const uint8_t* const end, const uint8_t* classes,
                                                  const EscapeStop* stop) {
    while (true) {
        // Element values are short: copying while scanning beats a scan and a library call.
        while (s < end && classes[*s] == kSafe) *p++ = static_cast<char>(*s++);
        if (s == end) break;
        const uint8_t c = *s;
        uint8_t cls = classes[c];
        if (cls == kStop) {
            if (stop->AtAny(reinterpret_cast<const char*>(s), reinterpret_cast<const char*>(end))) {
                break;
            }
            cls = kClasses[c];
        }
        if (cls == kSafe) {
            *p++ = static_cast<char>(c);
            ++s;
        } else if (cls == kShort) {
            *p++ = '\\';
            *p++ = ShortForm(c);
            ++s;
        } else if (cls == kUnicode) {
            p = PutUnit(p, c);
            ++s;
        } else {
            uint32_t cp = 0;
            const size_t len = DecodeUtf8(s, static_cast<size_t>(end - s), 0, cp);
            if (len == 0) {
                // A byte that is not well-formed UTF-8 stands for the replacement character.
                p = PutUnit(p, 0xFFFD);
                ++s;
            } else if (cp >= 0x10000) {
                cp -= 0x10000;
                p = PutUnit(p, 0xD800 + (cp >> 10));
                p = PutUnit(p, 0xDC00 + (cp & 0x3FF));
                s += len;
            } else {
                p = PutUnit(p, cp);
                s += len;
            }
        }
    }
    return {p, s};
}

}  // namespace

EscapeStop::EscapeStop(std::string_view separator, std::string_view inner)
    : _separator(separator), _inner(inner) {
    if (_separator.empty()) throw std::invalid_argument("An escape stop needs a separator");
    _first = _separator[0];
    _oneByte = _separator.size() == 1;
    _hasInner = !_inner.empty();
    _innerFirst = _hasInner ? _inner[0] : '\0';
    _innerOneByte = _inner.size() == 1;
    std::copy(kClasses.begin(), kClasses.end(), _classes.begin());
    _classes[static_cast<uint8_t>(_separator[0])] = kStop;
    if (!_inner.empty()) _classes[static_cast<uint8_t>(_inner[0])] = kStop;
}

const char* EscapeStop::Find(const char* s, const char* end) const {
    while (s < end && !At(s, end)) ++s;
    return s;
}

const char* EscapeStop::FindAny(const char* s, const char* end) const {
    while (s < end && !AtAny(s, end)) ++s;
    return s;
}

char* JsonWriter::EscapeInto(char* p, std::string_view text) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    return EscapeRun(p, s, s + text.size(), kClasses.data(), nullptr).Out;
}

char* JsonWriter::EscapeUntil(char* p, const char*& s, const char* end, const EscapeStop& stop) {
    const Run run = EscapeRun(p, reinterpret_cast<const uint8_t*>(s),
                              reinterpret_cast<const uint8_t*>(end), stop._classes.data(), &stop);
    s = reinterpret_cast<const char*>(run.In);
    return run.Out;
}

void JsonWriter::AppendSliced(ByteBuffer& out, const char*& s, const char* end,
                              const EscapeStop* stop) {
    const uint8_t* const classes = stop != nullptr ? stop->_classes.data() : kClasses.data();
    while (true) {
        const char* const cut = static_cast<size_t>(end - s) > kSlice ? SliceEnd(s) : end;
        char* const p = out.Ensure(static_cast<size_t>(cut - s) * 6);
        const Run run = EscapeRun(p, reinterpret_cast<const uint8_t*>(s),
                                  reinterpret_cast<const uint8_t*>(cut), classes, stop);
        out.Commit(static_cast<size_t>(run.Out - p));
        const char* const at = reinterpret_cast<const char*>(run.In);
        // Short of the cut, the run stopped at a separator.
        const bool stopped = at < cut;
        s = at;
        if (stopped || s == end) return;
    }
}

void JsonWriter::WriteLongString(std::string_view value) {
    Separate();
    _out->Push('"');
    WriteEscaped(*_out, value);
    _out->Push('"');
    _comma = true;
}

void JsonWriter::WriteLongMember(const NameBlock& name, const char*& s, const char* end,
                                 const EscapeStop& stop) {
    WriteRawName(name);
    _out->Push('"');
    AppendSliced(*_out, s, end, &stop);
    _out->Push('"');
    _comma = true;
}

void JsonWriter::WriteEscaped(ByteBuffer& out, std::string_view text) {
    const char* s = text.data();
    AppendSliced(out, s, s + text.size(), nullptr);
}

void JsonWriter::AppendName(ByteBuffer& out, std::string_view name) {
    out.Push('"');
    WriteEscaped(out, name);
    out.Append("\":", 2);
}

std::string JsonWriter::NameBytes(std::string_view name) {
    ByteBuffer buffer;
    AppendName(buffer, name);
    return std::string(buffer.View());
}

}  // namespace x12
