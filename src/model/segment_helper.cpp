#include "model/segment_helper.h"

#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <unordered_set>

#include "base/result_code.h"
#include "model/exceptions.h"
#include "model/text_units.h"

namespace x12 {

namespace {

bool IsNumberWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A 32-bit integer with white space around it and one optional leading sign.
std::optional<int32_t> ParseInt32(std::string_view text) {
    while (!text.empty() && IsNumberWhite(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsNumberWhite(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Stops before a long run of digits can overflow 64 bits. One past the maximum is let
        // through so that "-2147483648" parses; without the minus sign the check below rejects it.
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(value);
}

// Walks the length of a, so b must be at least as long; ContainsCode passes two texts of equal
// length.
bool AsciiEqualIgnoreCase(std::string_view a, std::string_view b) {
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

bool IsAscii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

const std::unordered_set<std::string_view>& HipaaReleases() {
    static const std::unordered_set<std::string_view> releases = {
        "X091A1", "X092A1", "X093A1", "X094A1", "X095A1", "X096A1", "X097A1", "X098A1", "X061A1",
        "X212",   "X214",   "X217",   "X218",   "X220",   "X220A1", "X221",   "X221A1", "X222",
        "X222A1", "X223A1", "X223A2", "X224A1", "X224A2", "X231A1", "X279",   "X279A1", "X306"};
    return releases;
}

MessageContext ReadContext(std::string_view st, std::optional<std::string_view> gs,
                           const Separators& separators, int32_t index,
                           const std::optional<std::string>& model) {
    SeparatorText element(separators.DataElement);
    PieceCursor pieces(st, element);
    std::string_view tag, identifier, control, version;
    pieces.Next(tag);
    if (!pieces.Next(identifier) || identifier.empty()) {
        throw ParserException(index, ResultCode::MessageTypeUnknown);
    }
    if (!pieces.Next(control)) throw ParserException(index, ResultCode::MessageTypeUnknown);
    bool hasVersion = pieces.Next(version);
    if (!hasVersion && gs) {
        PieceCursor gsPieces(*gs, element);
        std::string_view piece;
        for (int n = 0; n < 9 && gsPieces.Next(piece); ++n) {
            if (n == 8) {
                version = piece;
                hasVersion = true;
            }
        }
    }
    if (!hasVersion || version.empty())
        throw ParserException(index, ResultCode::MessageVersionUnknown);

    MessageContext context;
    context.Format = "X12";
    context.Version = std::string(version);
    context.Agency = SegmentHelper::GetAgency(version);
    context.Message = std::string(identifier);
    context.Model = model;
    context.ControlNumber = std::string(control);
    size_t split = TextUnits::OffsetAfter(version, 6);
    if (split == std::string_view::npos) {
        context.BaseVersion = context.Version;
    } else {
        context.BaseVersion = std::string(version.substr(0, split));
        context.Release = std::string(version.substr(split));
    }
    return context;
}

}  // namespace

SeparatorText::SeparatorText(char32_t c) : _size(EncodeUtf8(c, _bytes)) {}

size_t SeparatorText::Find(std::string_view text, size_t from) const {
    if (from >= text.size()) return std::string_view::npos;
    if (_size == 1) {
        const void* hit = std::memchr(text.data() + from, _bytes[0], text.size() - from);
        return hit ? static_cast<size_t>(static_cast<const char*>(hit) - text.data())
                   : std::string_view::npos;
    }
    return text.find(View(), from);
}

std::string_view SegmentHelper::GetTag(std::string_view segment, const Separators* separators,
                                       int32_t index) {
    if (!separators || !separators->Segment || !separators->ComponentDataElement) {
        throw X12Exception("Invalid separators");
    }
    size_t end = SeparatorText(separators->DataElement).Find(segment);
    if (end != std::string_view::npos && end > 0) return segment.substr(0, end);
    if (TextUnits::Count(segment) >= 4)
        throw ParserException(index, ResultCode::SegmentUnrecognized);
    if (SeparatorText(*separators->Segment).Find(segment) != std::string_view::npos ||
        SeparatorText(*separators->ComponentDataElement).Find(segment) != std::string_view::npos) {
        throw ParserException(index, ResultCode::SegmentUnrecognized);
    }
    return segment;
}

// An absent limit or unreadable text counts as 1, and ">1" as the largest integer. Otherwise the
// whole text is tried as a number, then what follows its last dot: "5" gives 5 and "1.10" gives
// 10.
int32_t SegmentHelper::GetMax(std::optional<std::string_view> max) {
    if (!max) return 1;
    if (*max == ">1") return std::numeric_limits<int32_t>::max();
    if (auto value = ParseInt32(*max)) return *value;
    size_t stop = max->rfind('.');
    if (stop == std::string_view::npos) return 1;
    return ParseInt32(max->substr(stop + 1)).value_or(1);
}

std::optional<int32_t> SegmentHelper::ParseInteger(std::string_view text) {
    return ParseInt32(text);
}

std::string SegmentHelper::GetSearchCode(std::string_view value) {
    std::string code;
    code.reserve(value.size() + 2);
    code += ',';
    code += value;
    code += ',';
    return code;
}

// The commas make a code match as a whole: in ",AA,BB," the value "BB" is found between the commas
// at 3 and 6, while "B" is not found. Text outside ASCII is left to TextUnits.
bool SegmentHelper::ContainsCode(std::string_view codes, std::string_view value) {
    if (!IsAscii(codes) || !IsAscii(value)) {
        return TextUnits::ContainsIgnoreCase(codes, GetSearchCode(value));
    }
    // Look for ",value," at every comma, ignoring ASCII case.
    for (size_t p = codes.find(','); p != std::string_view::npos; p = codes.find(',', p + 1)) {
        // No room is left for the closing comma, and later commas stand even nearer the end.
        if (p + value.size() + 1 >= codes.size()) return false;
        if (codes[p + value.size() + 1] == ',' &&
            AsciiEqualIgnoreCase(codes.substr(p + 1, value.size()), value)) {
            return true;
        }
    }
    return false;
}

bool SegmentHelper::IsCodeMatch(std::string_view value, std::string_view codes,
                                std::string_view moreCodes) {
    if (ContainsCode(codes, value)) return true;
    return !moreCodes.empty() && ContainsCode(moreCodes, value);
}

// Packs each code in advance, so that a lookup can compare integers. Codes that are empty or
// longer than seven bytes get no key. ",AA,BB,CC" gives keys for AA and BB; CC has no closing
// comma, and ContainsCode would not find it either.
CodeList::CodeList(std::string_view codes, bool packed) : _codes(codes) {
    _packed = packed && IsAscii(codes);
    if (!_packed) return;
    // Only a code with a comma on both sides can be found.
    size_t open = codes.find(',');
    while (open != std::string_view::npos) {
        const size_t close = codes.find(',', open + 1);
        if (close == std::string_view::npos) break;
        const uint64_t key = Pack(codes.substr(open + 1, close - open - 1));
        if (key != 0) _keys.push_back(key);
        open = close;
    }
}

// Puts the length in the top byte and the upper-cased text below it, first character lowest: "ab"
// and "AB" both give 0x0200000000004241. The length makes a real key non-zero, so 0 means that the
// value cannot be packed. A comma is refused because ContainsCode can match a value such as
// "AA,BB" across two codes, which no single key stands for.
uint64_t CodeList::Pack(std::string_view value) {
    // The upper-case form of each byte that may stand in a packed value; 0xFF for the others.
    static constexpr auto kBytes = [] {
        std::array<uint8_t, 256> bytes{};
        for (size_t c = 0; c < bytes.size(); ++c) {
            const bool lower = c >= 'a' && c <= 'z';
            bytes[c] = c >= 0x80 || c == ',' ? 0xFF : static_cast<uint8_t>(lower ? c - 32 : c);
        }
        return bytes;
    }();
    if (value.empty() || value.size() > 7) return 0;
    uint64_t key = static_cast<uint64_t>(value.size()) << 56;
    for (size_t i = 0; i < value.size(); ++i) {
        const uint8_t byte = kBytes[static_cast<unsigned char>(value[i])];
        if (byte == 0xFF) return 0;
        key |= static_cast<uint64_t>(byte) << (8 * i);
    }
    return key;
}

bool CodeList::Search(std::string_view value) const {
    return SegmentHelper::ContainsCode(_codes, value);
}

void SegmentQualifiers::MissingSeparators() { throw ArgumentNullException("separators"); }

// Keeps the first component of each element numbered below wanted, the tag being 0. For
// "SV1*HC:99213*100" a wanted of 3 gives first "HC" and second "100"; for "HL*2*1*22" a wanted of
// 4 ends with first "22" and second "1". Elements the segment lacks leave their fields as they
// were. The component separator must be set.
void SegmentQualifiers::Cut(size_t wanted) {
    // Element 3 is only cut for an HL, where it stands for the first.
    auto keep = [&](size_t n, std::string_view value) { (n == 2 ? _second : _first) = value; };
    const char32_t element = _separators->DataElement;
    const char32_t component = *_separators->ComponentDataElement;
    if (_masks != nullptr) {
        const auto size = static_cast<unsigned>(_segment.size());
        const uint64_t cuts = _masks->Elements | _masks->Components;
        unsigned at = SegmentMasks::Lowest(_masks->Elements);
        for (size_t n = 1; n < wanted && at < size; ++n) {
            const unsigned start = at + 1;
            // The value ends at the next separator of either kind, but the loop moves on to the
            // next element separator, so later components are passed over.
            const unsigned stop = SegmentMasks::Lowest(SegmentMasks::From(cuts, start));
            keep(n, std::string_view(_segment.data() + start, stop - start));
            at = SegmentMasks::Lowest(SegmentMasks::From(_masks->Elements, start));
        }
    } else if (element < 0x80 && component < 0x80) {
        // Elements are a few bytes long: a plain scan beats a library call per piece.
        const auto e = static_cast<char>(element);
        const auto c = static_cast<char>(component);
        const char* p = _segment.data();
        const char* const end = p + _segment.size();
        while (p != end && *p != e) ++p;
        for (size_t n = 1; n < wanted && p != end; ++n) {
            const char* const start = ++p;
            while (p != end && *p != e && *p != c) ++p;
            keep(n, std::string_view(start, static_cast<size_t>(p - start)));
            // The rest of the element, when a later one is wanted.
            if (n + 1 < wanted) {
                while (p != end && *p != e) ++p;
            }
        }
    } else {
        // A separator outside ASCII takes several bytes in UTF-8, so the byte scan above cannot
        // find it.
        const SeparatorText elementText(element);
        const SeparatorText componentText(component);
        PieceCursor pieces(_segment, elementText);
        std::string_view piece;
        pieces.Next(piece);  // the tag
        for (size_t n = 1; n < wanted && pieces.Next(piece); ++n) {
            PieceCursor(piece, componentText).Next(piece);
            keep(n, piece);
        }
    }
    _firstKey = CodeList::Pack(_first);
    _secondKey = CodeList::Pack(_second);
    _cut = wanted;
}

MessageContext SegmentHelper::BuildContext(std::string_view st, std::optional<std::string_view> gs,
                                           const Separators* separators, int32_t index,
                                           const std::optional<std::string>& model) {
    if (!separators) throw ArgumentNullException("separators");
    try {
        return ReadContext(st, gs, *separators, index, model);
    } catch (const ParserException&) {
        throw;
    } catch (const std::exception&) {
        throw ParserException(index, ResultCode::MessageIdentityUnknown);
    }
}

// Judges by what follows the first six units, case included: "005010X222A1" gives HIPAA,
// "004010VICS" gives VICS, and "005010" or an unlisted release gives ASC.
std::string SegmentHelper::GetAgency(std::optional<std::string_view> version) {
    if (!version) return "ASC";
    size_t split = TextUnits::OffsetAfter(*version, 6);
    if (split == std::string_view::npos) return "ASC";
    std::string_view release = version->substr(split);
    if (HipaaReleases().contains(release)) return "HIPAA";
    if (release == "VICS") return "VICS";
    if (release == "UCS") return "UCS";
    if (release == "I20") return "IAIABC";
    return "ASC";
}

// startSegments[k] belongs to children[k]. When seen runs against map order, the children met come
// first, in the order seen, and the rest follow in map order: starts 10, 20, 30 with children 1,
// 2, 3 and seen 30, 10 give 3, 1, 2. The result may point into scratch, so it lasts only until
// scratch changes, and scratch must not be the storage behind children.
std::span<const int32_t> SegmentHelper::SortAllSequence(std::span<const int32_t> startSegments,
                                                        std::span<const int32_t> children,
                                                        std::span<const int32_t> seen,
                                                        std::vector<int32_t>& scratch) {
    if (seen.empty()) return children;
    // Up to this many entries stay on the stack; longer inputs use the vectors, declared out here
    // so that they outlive the views into them.
    constexpr size_t kStackEntries = 128;
    std::array<int32_t, kStackEntries> positionStack;
    std::array<uint8_t, kStackEntries> usedStack;
    std::vector<int32_t> positionHeap;
    std::vector<uint8_t> usedHeap;
    std::span<int32_t> positions = positionStack;
    if (seen.size() > kStackEntries) {
        positionHeap.resize(seen.size());
        positions = positionHeap;
    }
    positions = positions.first(seen.size());

    bool ordered = true;
    int32_t last = -1;
    for (size_t i = 0; i < seen.size(); ++i) {
        int32_t position = -1;
        for (size_t k = 0; k < startSegments.size(); ++k) {
            if (startSegments[k] == seen[i]) {
                position = static_cast<int32_t>(k);
                break;
            }
        }
        positions[i] = position;
        // Repeats and gaps keep the order; a step back or an unknown start segment breaks it.
        if (position < 0 || position < last) ordered = false;
        last = position;
    }
    if (ordered) return children;

    uint8_t* used = usedStack.data();
    if (children.size() > kStackEntries) {
        usedHeap.assign(children.size(), 0);
        used = usedHeap.data();
    } else {
        usedStack.fill(0);
    }
    scratch.clear();
    scratch.reserve(children.size());
    for (int32_t position : positions) {
        if (position < 0) continue;
        if (static_cast<size_t>(position) >= children.size()) {
            throw X12Exception("Index was outside the bounds of the array.");
        }
        // A repeated start segment places its child once, at its first appearance.
        if (used[position]) continue;
        scratch.push_back(children[position]);
        used[position] = 1;
    }
    for (size_t k = 0; k < children.size(); ++k) {
        if (used[k] == 0) scratch.push_back(children[k]);
    }
    return scratch;
}

}  // namespace x12
