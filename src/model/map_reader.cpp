#include "model/map_reader.h"

#include <array>
#include <bit>
#include <boost/json/basic_parser_impl.hpp>
#include <cstddef>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <limits>
#include <unordered_set>

#include "base/json_event_handler.h"
#include "model/exceptions.h"

namespace x12 {

namespace {

using boost::json::error_code;

// What an open object or array of the document is.
enum class Frame : uint8_t {
    // An object or array under an unknown key, or nested inside one; its keys are not looked at.
    Skip,
    Top,
    CodeDict,
    ElementDict,
    CompositeDict,
    SegmentDict,
    GroupDict,
    TermDict,
    MessageDict,
    Code,
    Element,
    Composite,
    Segment,
    Group,
    Message,
    Term,
    Rule,
    SubRule,
    IntArray,
    TextSet,
    RuleList,
    SubRuleList,
};

// What the value after the last key goes into.
enum class Slot : uint8_t {
    None,
    Skip,
    Int,
    Text,
    String,
    Usage,
    IntArray,
    TextSet,
    RuleList,
    SubRuleList,
    CodeDict,
    ElementDict,
    CompositeDict,
    SegmentDict,
    GroupDict,
    TermDict,
    MessageDict,
    // A dictionary's record; its type comes from the dictionary frame on top of the stack, not
    // from the slot.
    Entry,
};

// A key of a record with where its value goes, at an offset into the record.
struct Field {
    uint64_t Packed;
    Slot Kind;
    uint16_t Offset;
};

// Ends a record's list of fields; no key packs to it.
constexpr uint64_t kNoKey = ~uint64_t{0};

// The fields of anything but a record: none expected.
constexpr Field kNoFields[] = {{kNoKey, Slot::None, 0}};

struct OpenFrame {
    Frame Kind;
    void* Target;
    // For a record: the field its next key most likely is (maps write a record's keys in one
    // order); while the frame is on top, the handler holds it.
    const Field* Next;
};

// Serves both as the size of the frame stack and as the parser's depth limit. With separate
// values, Push could write past the array.
constexpr size_t kMaxDepth = 64;
constexpr size_t kShortList = 8;

bool FitsInt32(int64_t value) {
    return value >= std::numeric_limits<int32_t>::min() &&
           value <= std::numeric_limits<int32_t>::max();
}

bool IsJsonWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A key of up to seven bytes as one number (its bytes and its length), so that a record's keys
// are told apart by one switch; longer keys give 0, which no short key packs to.
constexpr uint64_t Pack(std::string_view key) {
    if (key.empty() || key.size() > 7) return 0;
    // The length fills the top byte, so the text has seven bytes left. "Id" packs to 2 << 56 | 'd'
    // << 8 | 'I', which is 0x0200000000006449.
    uint64_t packed = uint64_t{key.size()} << 56;
    // Case labels are computed at compile time, where memcpy cannot run, so they take the byte
    // loop at the end. Both routes must give the same number, or keys read at run time would match
    // no label.
    if (!std::is_constant_evaluated() && std::endian::native == std::endian::little) {
        // One load per key at run time: on a little-endian machine the bytes land as below.
        uint64_t bytes = 0;
        switch (key.size()) {
            case 1:
                bytes = static_cast<unsigned char>(key[0]);
                break;
            case 2:
                std::memcpy(&bytes, key.data(), 2);
                break;
            case 3:
                std::memcpy(&bytes, key.data(), 3);
                break;
            case 4:
                std::memcpy(&bytes, key.data(), 4);
                break;
            default:
                // Five to seven bytes: four go into the low half and the rest into bits 32 and up,
                // so no load reads past the key. "Terms" leaves one byte, the 's', for the tail.
                std::memcpy(&bytes, key.data(), 4);
                uint64_t tail = 0;
                std::memcpy(&tail, key.data() + 4, key.size() - 4);
                bytes |= tail << 32;
                break;
        }
        return packed | bytes;
    }
    for (size_t i = 0; i < key.size(); ++i) {
        packed |= uint64_t{static_cast<unsigned char>(key[i])} << (8 * i);
    }
    return packed;
}

// Whether the document text at key (just past a key's opening quote, with eight bytes
// readable) is the packed key and its closing quote.
inline bool KeyIs(uint64_t packed, const char* key) {
    const auto size = static_cast<unsigned>(packed >> 56);
    uint64_t bytes = 0;
    std::memcpy(&bytes, key, 8);
    if constexpr (std::endian::native == std::endian::big) bytes = __builtin_bswap64(bytes);
    const uint64_t quote = uint64_t{'"'} << (8 * size);
    const uint64_t mask = ~uint64_t{0} >> (56 - 8 * size);
    return (bytes & mask) == ((packed & ~(uint64_t{0xFF} << 56)) | quote);
}

// Each record's keys in the order maps write them: the next key is first compared with the
// expected one, and a key in any other order is looked up in the same table.
constexpr Field kTermFields[] = {
    {Pack("Id"), Slot::Int, offsetof(Term, Id)},   {Pack("L"), Slot::Int, offsetof(Term, L)},
    {Pack("T"), Slot::Int, offsetof(Term, T)},     {Pack("O"), Slot::Int, offsetof(Term, O)},
    {Pack("P"), Slot::Int, offsetof(Term, P)},     {Pack("U"), Slot::Usage, offsetof(Term, U)},
    {Pack("R"), Slot::Text, offsetof(Term, R)},    {Pack("D"), Slot::Text, offsetof(Term, D)},
    {Pack("PId"), Slot::Int, offsetof(Term, PId)}, {kNoKey, Slot::None, 0}};
constexpr Field kElementFields[] = {{Pack("Tag"), Slot::Text, offsetof(Element, Tag)},
                                    {Pack("Min"), Slot::Int, offsetof(Element, Min)},
                                    {Pack("Max"), Slot::Int, offsetof(Element, Max)},
                                    {Pack("T"), Slot::Text, offsetof(Element, T)},
                                    {kNoKey, Slot::None, 0}};
constexpr Field kCodeFields[] = {{Pack("C"), Slot::Text, offsetof(Code, C)},
                                 {Pack("P"), Slot::Text, offsetof(Code, P)},
                                 {kNoKey, Slot::None, 0}};
constexpr Field kSegmentFields[] = {{Pack("Tag"), Slot::Text, offsetof(Segment, Tag)},
                                    {Pack("FC"), Slot::Int, offsetof(Segment, FC)},
                                    {Pack("SC"), Slot::Int, offsetof(Segment, SC)},
                                    {Pack("Rules"), Slot::TextSet, offsetof(Segment, Rules)},
                                    {Pack("SeqC"), Slot::Text, offsetof(Segment, SeqC)},
                                    {Pack("S"), Slot::IntArray, offsetof(Segment, S)},
                                    {kNoKey, Slot::None, 0}};
constexpr Field kCompositeFields[] = {{Pack("Tag"), Slot::Text, offsetof(Composite, Tag)},
                                      {Pack("Rules"), Slot::TextSet, offsetof(Composite, Rules)},
                                      {Pack("S"), Slot::IntArray, offsetof(Composite, S)},
                                      {kNoKey, Slot::None, 0}};
constexpr Field kGroupFields[] = {{Pack("Tag"), Slot::Text, offsetof(Group, Tag)},
                                  {Pack("S"), Slot::IntArray, offsetof(Group, S)},
                                  {kNoKey, Slot::None, 0}};

// A dictionary key: a 32-bit decimal with an optional sign and leading zeros, nothing else.
bool ParseKey(std::string_view key, int32_t& value) {
    bool negative = false;
    if (!key.empty() && (key.front() == '+' || key.front() == '-')) {
        negative = key.front() == '-';
        key.remove_prefix(1);
    }
    // Catches an empty key as well as a sign with nothing after it. On each failure value keeps
    // what it held.
    if (key.empty()) return false;
    int64_t magnitude = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return false;
        magnitude = magnitude * 10 + (c - '0');
        // Testing after each digit keeps the 64-bit sum from overflowing, however long the key is.
        // One past the maximum may pass here because -2147483648 has that magnitude; without the
        // minus sign, the range test below rejects it.
        if (magnitude > int64_t{std::numeric_limits<int32_t>::max()} + 1) return false;
    }
    if (negative) magnitude = -magnitude;
    if (magnitude < std::numeric_limits<int32_t>::min() ||
        magnitude > std::numeric_limits<int32_t>::max()) {
        return false;
    }
    value = static_cast<int32_t>(magnitude);
    return true;
}

// Exactly one character of the Basic Multilingual Plane (the text is valid UTF-8 already).
bool ReadUsage(std::string_view text, char16_t& usage) {
    if (text.empty()) return false;
    auto lead = static_cast<unsigned char>(text[0]);
    // The lead byte gives the length: below 0x80 one byte, below 0xE0 two, below 0xF0 three.
    // Longer sequences encode characters above U+FFFF, which do not fit in one char16_t.
    if (lead < 0x80) {
        if (text.size() != 1) return false;
        usage = lead;
    } else if (lead < 0xE0) {
        if (text.size() != 2) return false;
        // The lead byte carries the high bits and each following byte six more: C3 A9 gives 0x03
        // << 6 | 0x29 = 0xE9.
        usage = static_cast<char16_t>(((lead & 0x1F) << 6) | (text[1] & 0x3F));
    } else if (lead < 0xF0) {
        if (text.size() != 3) return false;
        usage = static_cast<char16_t>(((lead & 0x0F) << 12) | ((text[1] & 0x3F) << 6) |
                                      (text[2] & 0x3F));
    } else {
        return false;
    }
    return true;
}

class MapHandler : public JsonEventHandler {
  public:
    explicit MapHandler(std::string_view json) : _end(json.data() + json.size()) {}

    std::unique_ptr<FSet> Result;
    // Points to a string literal once Fail has run. Null after an error means that the parser
    // itself found the fault.
    const char* Fault = nullptr;

    bool on_document_begin(error_code&) { return true; }
    bool on_document_end(error_code&) { return true; }

    bool on_object_begin(error_code& ec) {
        if (_depth == 0) {
            Result = std::make_unique<FSet>();
            auto arena = std::make_shared<TextArena>();
            _arena = arena.get();
            Result->Arenas.push_back(std::move(arena));
            return Push(Frame::Top, Result.get());
        }
        // Most objects are records in a dictionary.
        if (_slot == Slot::Entry) return OpenEntry();
        if (InSkip() || _slot == Slot::Skip) return Push(Frame::Skip, nullptr);
        switch (Top().Kind) {
            case Frame::RuleList: {
                auto& rules = *static_cast<std::vector<x12::Rule>*>(Top().Target);
                return Push(Frame::Rule, &rules.emplace_back());
            }
            case Frame::SubRuleList: {
                auto& subRules = *static_cast<std::vector<x12::SubRule>*>(Top().Target);
                return Push(Frame::SubRule, &subRules.emplace_back());
            }
            default:
                break;
        }
        switch (_slot) {
            case Slot::CodeDict:
                return OpenDict<Code>(Frame::CodeDict);
            case Slot::ElementDict:
                return OpenDict<Element>(Frame::ElementDict);
            case Slot::CompositeDict:
                return OpenDict<Composite>(Frame::CompositeDict);
            case Slot::SegmentDict:
                return OpenDict<Segment>(Frame::SegmentDict);
            case Slot::GroupDict:
                return OpenDict<Group>(Frame::GroupDict);
            case Slot::TermDict:
                return OpenDict<Term>(Frame::TermDict);
            case Slot::MessageDict: {
                auto& messages = *static_cast<std::optional<MessageMap>*>(_target);
                messages.emplace();
                return Push(Frame::MessageDict, &*messages);
            }
            default:
                return Fail(ec, "an object is not allowed here");
        }
    }

    bool on_object_end(std::size_t, error_code&) {
        if (Top().Kind == Frame::Element) static_cast<Element*>(Top().Target)->ResolveType();
        return Pop();
    }

    bool on_array_begin(error_code& ec) {
        if (_depth == 0) return Fail(ec, "the map must be an object or null");
        if (InSkip() || _slot == Slot::Skip) return Push(Frame::Skip, nullptr);
        if (IsArrayFrame()) return Fail(ec, "an array is not allowed here");
        switch (_slot) {
            case Slot::IntArray: {
                auto& array = *static_cast<std::optional<Ordinals>*>(_target);
                // Most child lists are short: one block up front instead of a regrowth per
                // doubling.
                array.emplace().reserve(kShortList);
                return Push(Frame::IntArray, &*array);
            }
            case Slot::TextSet: {
                auto& set = *static_cast<std::optional<TextSet>*>(_target);
                set.emplace().reserve(kShortList);
                // The set belongs to the array being read, so texts left from an earlier one must
                // go, or they would be dropped here as duplicates. Text arrays cannot nest, so one
                // set is enough.
                _seenTexts.clear();
                return Push(Frame::TextSet, &*set);
            }
            case Slot::RuleList: {
                auto& rules = *static_cast<std::optional<std::vector<x12::Rule>>*>(_target);
                rules.emplace();
                return Push(Frame::RuleList, &*rules);
            }
            case Slot::SubRuleList: {
                auto& subRules = *static_cast<std::optional<std::vector<x12::SubRule>>*>(_target);
                subRules.emplace();
                return Push(Frame::SubRuleList, &*subRules);
            }
            default:
                return Fail(ec, "an array is not allowed here");
        }
    }

    bool on_array_end(std::size_t, error_code&) { return Pop(); }

    // The parser may deliver a text in pieces, for example around escapes. The pieces gather in
    // _part, and the closing callback brings the last one.
    bool on_key_part(boost::json::string_view s, std::size_t, error_code&) {
        _part.append(s.data(), s.size());
        return true;
    }

    // The common case of each event is inlined into the reading loop; the rest is out of line.
    [[gnu::always_inline]] bool on_key(boost::json::string_view s, std::size_t, error_code& ec) {
        // The parser may hand an unescaped key from a buffer of its own, so the key is packed
        // here rather than matched in place.
        if (_part.empty() && _next->Packed == Pack({s.data(), s.size()})) {
            BindNext();
            return true;
        }
        return ReadKey(s, ec);
    }

    // Binds the key at text, just past its opening quote in the document, when it is the
    // field its record most likely has next (maps write a record's keys in one order):
    // answers its size, or 0 when it is some other key.
    [[gnu::always_inline]] size_t BindExpected(const char* text) {
        if (_next->Packed == kNoKey || _end - text < 8 || !KeyIs(_next->Packed, text)) return 0;
        return BindNext();
    }

    bool on_string_part(boost::json::string_view s, std::size_t, error_code&) {
        // Pieces of a skipped string are not gathered, so a long unused text takes no memory here.
        if (!InSkip() && _slot != Slot::Skip) _part.append(s.data(), s.size());
        return true;
    }

    [[gnu::always_inline]] bool on_string(boost::json::string_view s, std::size_t, error_code& ec) {
        if (_slot == Slot::Text && _part.empty()) {
            *static_cast<MapText*>(_target) = _arena->Copy({s.data(), s.size()});
            _slot = Slot::None;
            return true;
        }
        return ReadString(s, ec);
    }

    // The text of a number is not needed, as the closing callback carries the parsed value.
    bool on_number_part(boost::json::string_view, error_code&) { return true; }

    [[gnu::always_inline]] bool on_int64(int64_t value, boost::json::string_view s,
                                         error_code& ec) {
        // A slot is bound only right after a key, so a bound slot means a keyed value.
        if (_slot == Slot::Int && FitsInt32(value)) {
            *static_cast<int32_t*>(_target) = static_cast<int32_t>(value);
            _slot = Slot::None;
            return true;
        }
        return ReadInt(value, s, ec);
    }

    // The parser uses this callback for integers too large for int64_t, so the value cannot fit in
    // 32 bits. The test merely picks the message.
    bool on_uint64(uint64_t, boost::json::string_view, error_code& ec) {
        if (Skipping()) return Done();
        if (InArray(Frame::IntArray) || (!IsArrayFrame() && _slot == Slot::Int)) {
            return Fail(ec, "the integer is outside the 32-bit range");
        }
        return Fail(ec, "a number is not allowed here");
    }

    // 1.0 and 1e3 arrive here as well and are refused, although their values are whole.
    bool on_double(double, boost::json::string_view, error_code& ec) {
        if (Skipping()) return Done();
        if (InArray(Frame::IntArray) || (!IsArrayFrame() && _slot == Slot::Int)) {
            return Fail(ec, "expected a whole number without fraction or exponent");
        }
        return Fail(ec, "a number is not allowed here");
    }

    bool on_bool(bool, error_code& ec) {
        if (Skipping()) return Done();
        return Fail(ec, "a boolean is not allowed here");
    }

    bool on_null(error_code& ec) {
        if (_depth == 0) return true;  // the document null: no map
        if (Skipping()) return Done();
        if (IsArrayFrame()) return Fail(ec, "null is not allowed in this array");
        switch (_slot) {
            case Slot::Text:
                static_cast<MapText*>(_target)->reset();
                return Done();
            case Slot::String:
                static_cast<std::optional<std::string>*>(_target)->reset();
                return Done();
            case Slot::IntArray:
                static_cast<std::optional<Ordinals>*>(_target)->reset();
                return Done();
            case Slot::TextSet:
                static_cast<std::optional<TextSet>*>(_target)->reset();
                return Done();
            case Slot::RuleList:
                static_cast<std::optional<std::vector<x12::Rule>>*>(_target)->reset();
                return Done();
            case Slot::SubRuleList:
                static_cast<std::optional<std::vector<x12::SubRule>>*>(_target)->reset();
                return Done();
            default:
                return Fail(ec, "null is not allowed here");
        }
    }

    // The parser's options leave comments disabled, so these two just complete the handler's
    // interface.
    bool on_comment_part(boost::json::string_view, error_code&) { return true; }
    bool on_comment(boost::json::string_view, error_code&) { return true; }

  private:
    size_t BindNext() {
        Bind(_next->Kind, _record + _next->Offset);
        return static_cast<size_t>((_next++)->Packed >> 56);
    }

    [[gnu::noinline]] bool ReadKey(boost::json::string_view s, error_code& ec) {
        std::string_view key = Joined(s);
        bool bound = BindKey(key, ec);
        _part.clear();
        return bound;
    }

    [[gnu::noinline]] bool ReadString(boost::json::string_view s, error_code& ec) {
        bool read = ReadText(Joined(s), ec);
        _part.clear();
        return read;
    }

    [[gnu::noinline]] bool ReadInt(int64_t value, boost::json::string_view, error_code& ec) {
        if (_slot == Slot::Int) {
            if (!FitsInt32(value)) return Fail(ec, "the integer is outside the 32-bit range");
            *static_cast<int32_t*>(_target) = static_cast<int32_t>(value);
            _slot = Slot::None;
            return true;
        }
        if (Skipping()) return Done();
        if (!FitsInt32(value)) return Fail(ec, "the integer is outside the 32-bit range");
        auto number = static_cast<int32_t>(value);
        if (InArray(Frame::IntArray)) {
            static_cast<Ordinals*>(Top().Target)->push_back(number);
            return true;
        }
        if (IsArrayFrame() || _slot != Slot::Int) return Fail(ec, "a number is not allowed here");
        *static_cast<int32_t*>(_target) = number;
        return Done();
    }

    // The parser stops before a level deeper than kMaxDepth, so the stack never overflows.
    std::array<OpenFrame, kMaxDepth> _frames;
    size_t _depth = 0;
    Slot _slot = Slot::None;
    void* _target = nullptr;
    const char* _end;
    // The open frame's expected field and its record, kept out of the frame for speed.
    const Field* _next = kNoFields;
    char* _record = nullptr;
    TextArena* _arena = nullptr;
    // Held from the key until the record's opening brace, since the entry is added only then. A
    // key followed by something other than an object fails without adding one.
    int32_t _entryKey = 0;
    std::string _messageKey;
    std::string _part;
    std::unordered_set<std::string> _seenTexts;

    // Needs at least one open frame, so callers test the depth first or run where an object or
    // array must be open.
    OpenFrame& Top() { return _frames[_depth - 1]; }
    // Despite the name it tests the innermost frame for whatever kind is given, Skip included. It
    // is false at the root.
    bool InArray(Frame kind) const { return _depth > 0 && _frames[_depth - 1].Kind == kind; }
    bool InSkip() const { return InArray(Frame::Skip); }
    bool Skipping() const { return InSkip() || _slot == Slot::Skip; }
    bool IsArrayFrame() const {
        if (_depth == 0) return false;
        Frame kind = _frames[_depth - 1].Kind;
        return kind == Frame::IntArray || kind == Frame::TextSet || kind == Frame::RuleList ||
               kind == Frame::SubRuleList;
    }

    // Text that came in one piece is returned as a view of the parser's characters without
    // copying; otherwise the view is of _part. Either way it must be used before the callback ends
    // and before _part is cleared.
    std::string_view Joined(boost::json::string_view s) {
        if (_part.empty()) return {s.data(), s.size()};
        _part.append(s.data(), s.size());
        return _part;
    }

    // The error code serves to stop the parser; the reader shows Fault in place of the code's own
    // message.
    bool Fail(error_code& ec, const char* fault) {
        Fault = fault;
        ec = boost::json::error::syntax;
        return false;
    }

    // A value under a key is complete; a key comes next (members of arrays keep no slot).
    bool Done() {
        if (!IsArrayFrame() && !InSkip()) _slot = Slot::None;
        return true;
    }

    bool Push(Frame kind, void* target, const Field* fields = kNoFields) {
        if (_depth > 0) Top().Next = _next;
        _frames[_depth++] = {kind, target, fields};
        _next = fields;
        _record = static_cast<char*>(target);
        _slot = Slot::None;
        return true;
    }

    bool Pop() {
        if (--_depth > 0) {
            _next = Top().Next;
            _record = static_cast<char*>(Top().Target);
        }
        _slot = Slot::None;
        return true;
    }

    template <class T>
    bool OpenDict(Frame kind) {
        auto& dict = *static_cast<std::optional<IdMap<T>>*>(_target);
        // A repeated key replaces the earlier dictionary as a whole; the two are not merged.
        dict.emplace();
        return Push(kind, &*dict);
    }

    template <class T>
    void* Entry() {
        auto& dict = *static_cast<IdMap<T>*>(Top().Target);
        // Copied from a blank record, which compiles to a few wide moves where clearing a new
        // one does not.
        static const T blank{};
        auto [it, added] = dict.try_emplace(_entryKey, blank);
        if (!added) it->second = T{};
        return &it->second;
    }

    bool OpenEntry() {
        switch (Top().Kind) {
            case Frame::CodeDict:
                return Push(Frame::Code, Entry<Code>(), kCodeFields);
            case Frame::ElementDict:
                return Push(Frame::Element, Entry<Element>(), kElementFields);
            case Frame::CompositeDict:
                return Push(Frame::Composite, Entry<Composite>(), kCompositeFields);
            case Frame::SegmentDict:
                return Push(Frame::Segment, Entry<Segment>(), kSegmentFields);
            case Frame::GroupDict:
                return Push(Frame::Group, Entry<Group>(), kGroupFields);
            case Frame::TermDict:
                return Push(Frame::Term, Entry<Term>(), kTermFields);
            default: {
                auto& messages = *static_cast<MessageMap*>(Top().Target);
                return Push(Frame::Message, &messages.Set(_messageKey, {}));
            }
        }
    }

    void Bind(Slot slot, void* target) {
        _slot = slot;
        _target = target;
    }

    bool BindKey(std::string_view key, error_code& ec) {
        if (InSkip()) return true;
        switch (Top().Kind) {
            case Frame::Top:
                BindTop(key);
                return true;
            case Frame::CodeDict:
            case Frame::ElementDict:
            case Frame::CompositeDict:
            case Frame::SegmentDict:
            case Frame::GroupDict:
            case Frame::TermDict:
                if (!ParseKey(key, _entryKey)) return Fail(ec, "invalid integer key");
                _slot = Slot::Entry;
                return true;
            case Frame::MessageDict:
                _messageKey.assign(key);
                _slot = Slot::Entry;
                return true;
            case Frame::Code:
                return BindField(kCodeFields, key);
            case Frame::Element:
                return BindField(kElementFields, key);
            case Frame::Composite:
                return BindField(kCompositeFields, key);
            case Frame::Segment:
                return BindField(kSegmentFields, key);
            case Frame::Group:
                return BindField(kGroupFields, key);
            case Frame::Message:
                BindMessage(*static_cast<Message*>(Top().Target), key);
                return true;
            case Frame::Term:
                return BindField(kTermFields, key);
            case Frame::Rule:
                BindRule(*static_cast<x12::Rule*>(Top().Target), key);
                return true;
            case Frame::SubRule:
                BindSubRule(*static_cast<x12::SubRule*>(Top().Target), key);
                return true;
            default:
                return Fail(ec, "unexpected key");
        }
    }

    void BindTop(std::string_view key) {
        FSet& set = *Result;
        // Names over seven bytes pack to 0, so they are compared as text before the switch. As a
        // case label, such a name would match every long or empty key.
        if (key == "Composites") return Bind(Slot::CompositeDict, &set.Composites);
        if (key == "OrdinalIndex") return Bind(Slot::Int, &set.OrdinalIndex);
        if (key == "Elements") return Bind(Slot::ElementDict, &set.Elements);
        if (key == "Segments") return Bind(Slot::SegmentDict, &set.Segments);
        if (key == "Messages") return Bind(Slot::MessageDict, &set.Messages);
        switch (Pack(key)) {
            case Pack("Codes"):
                return Bind(Slot::CodeDict, &set.Codes);
            case Pack("Groups"):
                return Bind(Slot::GroupDict, &set.Groups);
            case Pack("Terms"):
                return Bind(Slot::TermDict, &set.Terms);
            case Pack("Rules"):
                return Bind(Slot::RuleList, &set.Rules);
            default:
                // Unknown names are accepted and their values ignored, so extra fields do not make
                // a map fail.
                return Bind(Slot::Skip, nullptr);
        }
    }

    // A record's key in any order, found in the same table that gives the expected one; a key
    // the table does not hold is skipped.
    bool BindField(const Field* fields, std::string_view key) {
        const uint64_t packed = Pack(key);
        for (const Field* field = fields; field->Packed != kNoKey; ++field) {
            if (field->Packed == packed) {
                Bind(field->Kind, static_cast<char*>(Top().Target) + field->Offset);
                return true;
            }
        }
        Bind(Slot::Skip, nullptr);
        return true;
    }

    void BindMessage(Message& message, std::string_view key) {
        switch (Pack(key)) {
            case Pack("Format"):
                return Bind(Slot::String, &message.Format);
            case Pack("Version"):
                return Bind(Slot::String, &message.Version);
            case Pack("Model"):
                return Bind(Slot::String, &message.Model);
            case Pack("Type"):
                return Bind(Slot::String, &message.Type);
            case Pack("S"):
                return Bind(Slot::IntArray, &message.S);
            default:
                return Bind(Slot::Skip, nullptr);
        }
    }

    void BindRule(x12::Rule& rule, std::string_view key) {
        if (key == "SubRules") return Bind(Slot::SubRuleList, &rule.SubRules);
        switch (Pack(key)) {
            case Pack("Id"):
                return Bind(Slot::Int, &rule.Id);
            default:
                return Bind(Slot::Skip, nullptr);
        }
    }

    void BindSubRule(x12::SubRule& subRule, std::string_view key) {
        // An array of integers, unlike the top-level dictionary with the same key.
        if (key == "Elements") return Bind(Slot::IntArray, &subRule.Elements);
        Bind(Slot::Skip, nullptr);
    }

    bool ReadText(std::string_view text, error_code& ec) {
        if (_slot == Slot::Text) {
            *static_cast<MapText*>(_target) = _arena->Copy(text);
            _slot = Slot::None;
            return true;
        }
        if (_depth == 0) return Fail(ec, "the map must be an object or null");
        if (Skipping()) return Done();
        if (InArray(Frame::TextSet)) {
            AddText(*static_cast<TextSet*>(Top().Target), text);
            return true;
        }
        if (IsArrayFrame()) return Fail(ec, "a text is not allowed in this array");
        switch (_slot) {
            case Slot::String:
                static_cast<std::optional<std::string>*>(_target)->emplace(text);
                return Done();
            case Slot::Usage:
                if (!ReadUsage(text, *static_cast<char16_t*>(_target))) {
                    return Fail(ec, "a usage must be exactly one character");
                }
                return Done();
            default:
                return Fail(ec, "a text is not allowed here");
        }
    }

    // Keeps each text once, in order of first appearance; a set only for long arrays.
    void AddText(TextSet& set, std::string_view text) {
        constexpr size_t kLinearLimit = 16;
        if (set.size() < kLinearLimit) {
            for (const auto& held : set) {
                if (held == text) return;
            }
            set.emplace_back(text);
            // The set is filled at the moment the limit is reached. The sixteenth distinct text
            // seeds it with all sixteen, and from the next one on it alone decides; without the
            // seeding, repeats of the first sixteen would be added again.
            if (set.size() == kLinearLimit) _seenTexts.insert(set.begin(), set.end());
            return;
        }
        if (_seenTexts.emplace(text).second) set.emplace_back(text);
    }
};

// Reads the plain form that maps are written in (ASCII strings without escapes, integers of at
// most 18 digits, shallow nesting, nothing but whitespace around the top object) and gives the
// handler the events the parser would give for it. Anything else, and any fault, answers
// false: the caller then reads the map again through the parser, whose messages and positions
// are the ones a faulty map is reported with. Each step takes the position and answers the
// one after what it read, or null where it stops.
class PlainReader {
  public:
    PlainReader(std::string_view json, MapHandler& handler)
        : _begin(json.data()), _end(json.data() + json.size()), _handler(handler) {}

    bool Read() {
        const char* p = SkipWhite(_begin);
        if (p == _end || *p != '{' || !_handler.on_document_begin(_ec)) return false;
        p = Container<true>(p, 1);
        if (p == nullptr || !_handler.on_document_end(_ec)) return false;
        return SkipWhite(p) == _end;
    }

  private:
    // Far below the parser's limit, so a map the parser would refuse for its depth never
    // passes here.
    static constexpr size_t kPlainDepth = 16;

    const char* _begin;
    const char* _end;
    MapHandler& _handler;
    error_code _ec;

    const char* SkipWhite(const char* p) const {
        // Every byte above a space ends the run at once.
        while (p != _end && static_cast<unsigned char>(*p) <= ' ' && IsJsonWhite(*p)) ++p;
        return p;
    }

    const char* Value(const char* p, size_t depth) {
        if (p == _end) return nullptr;
        switch (*p) {
            case '{':
                return Container<true>(p, depth + 1);
            case '[':
                return Container<false>(p, depth + 1);
            case '"':
                return Text(p);
            case 'n':
                p = Literal(p, "null");
                return p != nullptr && _handler.on_null(_ec) ? p : nullptr;
            case 't':
                p = Literal(p, "true");
                return p != nullptr && _handler.on_bool(true, _ec) ? p : nullptr;
            case 'f':
                p = Literal(p, "false");
                return p != nullptr && _handler.on_bool(false, _ec) ? p : nullptr;
            default:
                return Number(p);
        }
    }

    // A value in an object or array: texts and numbers, most of a map, without a call.
    [[gnu::always_inline]] const char* Member(const char* p, size_t depth) {
        if (p != _end) {
            if (*p == '"') return Text(p);
            if ((*p >= '0' && *p <= '9') || *p == '-') return Number(p);
        }
        return Value(p, depth);
    }

    [[gnu::always_inline]] const char* Text(const char* p) {
        const char* start = p + 1;
        p = String(p);
        if (p == nullptr) return nullptr;
        const size_t size = static_cast<size_t>(p - 1 - start);
        return _handler.on_string({start, size}, size, _ec) ? p : nullptr;
    }

    // An object (Keyed) or an array, p at its opening bracket.
    template <bool Keyed>
    const char* Container(const char* p, size_t depth) {
        constexpr char kClose = Keyed ? '}' : ']';
        const bool opened = Keyed ? _handler.on_object_begin(_ec) : _handler.on_array_begin(_ec);
        if (depth > kPlainDepth || !opened) return nullptr;
        p = SkipWhite(p + 1);
        size_t members = 0;
        if (p == _end || *p != kClose) {
            while (true) {
                if constexpr (Keyed) p = Key(p);
                if (p != nullptr) p = Member(p, depth);
                if (p == nullptr) return nullptr;
                ++members;
                p = SkipWhite(p);
                if (p == _end) return nullptr;
                if (*p == kClose) break;
                if (*p != ',') return nullptr;
                p = SkipWhite(p + 1);
            }
        }
        const bool closed =
            Keyed ? _handler.on_object_end(members, _ec) : _handler.on_array_end(members, _ec);
        return closed ? p + 1 : nullptr;
    }

    // A member's key and colon; answers the position of its value.
    const char* Key(const char* p) {
        if (p == _end || *p != '"') return nullptr;
        if (const size_t size = _handler.BindExpected(p + 1); size != 0) {
            return Colon(p + size + 2);
        }
        const char* start = p + 1;
        p = String(p);
        if (p == nullptr) return nullptr;
        const size_t size = static_cast<size_t>(p - 1 - start);
        if (!_handler.on_key({start, size}, size, _ec)) return nullptr;
        return Colon(p);
    }

    const char* Colon(const char* p) const {
        p = SkipWhite(p);
        if (p == _end || *p != ':') return nullptr;
        return SkipWhite(p + 1);
    }

    // A string of printable ASCII without escapes, p at its opening quote; answers the
    // position after its closing quote.
    const char* String(const char* p) const {
        ++p;
#if defined(__SSE2__)
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i backslash = _mm_set1_epi8('\\');
        // Signed: bytes from 0x80 up compare below a space too.
        const __m128i space = _mm_set1_epi8(' ');
        while (_end - p >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i quotes = _mm_cmpeq_epi8(bytes, quote);
            const __m128i others =
                _mm_or_si128(_mm_cmpeq_epi8(bytes, backslash), _mm_cmplt_epi8(bytes, space));
            const auto closing = static_cast<unsigned>(_mm_movemask_epi8(quotes));
            const auto stops = static_cast<unsigned>(_mm_movemask_epi8(others)) | closing;
            if (stops != 0) {
                // The first stop must be the closing quote.
                const unsigned first = stops & (0u - stops);
                return (closing & first) != 0 ? p + std::countr_zero(first) + 1 : nullptr;
            }
            p += 16;
        }
#endif
        while (p != _end && *p != '"' && *p != '\\' && static_cast<signed char>(*p) >= ' ') {
            ++p;
        }
        return p != _end && *p == '"' ? p + 1 : nullptr;
    }

    const char* Literal(const char* p, std::string_view word) const {
        if (static_cast<size_t>(_end - p) < word.size() ||
            std::string_view(p, word.size()) != word) {
            return nullptr;
        }
        return p + word.size();
    }

    // An integer without fraction or exponent; what follows it is checked by the caller, so
    // "1.5", "01" or "1e3" stop there.
    const char* Number(const char* p) {
        const char* start = p;
        const bool negative = *p == '-';
        if (negative) ++p;
        if (p == _end || *p < '0' || *p > '9') return nullptr;
        int64_t value = 0;
        if (*p == '0') {
            // The parser's reading of a negative zero is left to it.
            if (negative) return nullptr;
            ++p;
        } else {
            constexpr int kMaxDigits = 18;
            int digits = 0;
            while (p != _end && *p >= '0' && *p <= '9') {
                if (++digits > kMaxDigits) return nullptr;
                value = value * 10 + (*p - '0');
                ++p;
            }
        }
        const bool read = _handler.on_int64(negative ? -value : value,
                                            {start, static_cast<size_t>(p - start)}, _ec);
        return read ? p : nullptr;
    }
};

[[noreturn]] void ThrowAt(std::string_view json, size_t offset, const std::string& fault) {
    offset = std::min(offset, json.size());
    size_t line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < offset; ++i) {
        if (json[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    throw X12Exception("Invalid map JSON at line " + std::to_string(line) + ", byte " +
                       std::to_string(offset - lineStart + 1) + ": " + fault + ".");
}

}  // namespace

std::unique_ptr<FSet> MapReader::Read(std::string_view json) {
    {
        MapHandler handler(json);
        if (PlainReader(json, handler).Read()) return std::move(handler.Result);
    }
    return ReadWithParser(json);
}

std::unique_ptr<FSet> MapReader::ReadWithParser(std::string_view json) {
    boost::json::parse_options options;
    options.max_depth = kMaxDepth;
    boost::json::basic_parser<MapHandler> parser(options, json);
    error_code ec;
    size_t used = parser.write_some(false, json.data(), json.size(), ec);
    if (ec) {
        const char* fault = parser.handler().Fault;
        ThrowAt(json, used, fault ? std::string(fault) : ec.message());
    }
    for (size_t i = used; i < json.size(); ++i) {
        if (!IsJsonWhite(json[i])) ThrowAt(json, i, "text after the end of the map");
    }
    return std::move(parser.handler().Result);
}

}  // namespace x12
