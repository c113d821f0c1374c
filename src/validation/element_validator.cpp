#include "validation/element_validator.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <bit>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>

#include "base/result_code.h"
#include "model/exceptions.h"
#include "model/segment_helper.h"
#include "model/text_units.h"

namespace x12 {

namespace {

constexpr std::string_view kPeriodPattern = "yyyyMMdd";

// Walks text one code point at a time; ill-formed bytes come out as negative values.
class CodePoints {
  public:
    // The ICU macros index with int32_t, so the size is clamped to INT32_MAX and text beyond that
    // is not visited.
    explicit CodePoints(std::string_view text)
        : _data(text.data()),
          _size(static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX))) {}
    // U8_NEXT moves _at past the sequence even when it is ill-formed, so a loop over Next comes to
    // an end on bad bytes too.
    bool Next(UChar32& c) {
        if (_at >= _size) return false;
        U8_NEXT(_data, _at, _size, c);
        return true;
    }

  private:
    const char* _data;
    int32_t _size;
    int32_t _at = 0;
};

// Decimal digits of other scripts count as digits here, unlike in ReadNumber. An ill-formed
// sequence is negative, passes the ASCII test as a number below 0x80 and then fails the range
// check.
bool IsDigit(UChar32 c) {
    if (c < 0x80) return c >= '0' && c <= '9';
    return c > 0 && u_charType(c) == U_DECIMAL_DIGIT_NUMBER;
}

bool IsWhiteSpace(UChar32 c) {
    if (c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');
    return u_isUWhiteSpace(c);
}

std::string_view TrimWhiteSpace(std::string_view text) {
    auto size = static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX));
    int32_t begin = 0;
    while (begin < size) {
        int32_t next = begin;
        UChar32 c;
        U8_NEXT(text.data(), next, size, c);
        if (!IsWhiteSpace(c)) break;
        begin = next;
    }
    int32_t end = size;
    while (end > begin) {
        int32_t previous = end;
        UChar32 c;
        // Steps back a whole code point and not below begin, so a multi-byte character is never
        // cut in half.
        U8_PREV(text.data(), begin, previous, c);
        if (!IsWhiteSpace(c)) break;
        end = previous;
    }
    return text.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin));
}

// Reads between min and max ASCII digits at pos; false when fewer than min are there.
bool ReadNumber(std::string_view value, size_t& pos, int32_t min, int32_t max, int32_t& out) {
    // Reads greedily and leaves pos after the digits it took, even when it then fails. The callers
    // keep max at 9 or less, so the largest result, 999999999, fits in int32_t.
    int32_t count = 0;
    out = 0;
    while (count < max && pos < value.size() && value[pos] >= '0' && value[pos] <= '9') {
        out = out * 10 + (value[pos++] - '0');
        ++count;
    }
    return count >= min;
}

bool IsPatternLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Matches value against pattern exactly: runs of a letter go to field (letter, run length,
// value, position), which reads them or fails; every other character must match itself.
template <class Field>
bool MatchPattern(std::string_view value, std::string_view pattern, Field field) {
    size_t pos = 0;
    size_t p = 0;
    while (p < pattern.size()) {
        const char c = pattern[p];
        std::string_view literal;
        if (c == '\'' || c == '"') {
            // A quoted literal ends at the next quote of the same kind, so the other kind may
            // stand inside it. An unclosed quote fails the whole match.
            const size_t close = pattern.find(c, p + 1);
            if (close == std::string_view::npos) return false;
            literal = pattern.substr(p + 1, close - p - 1);
            p = close + 1;
        } else if (c == '\\') {
            if (p + 1 >= pattern.size()) return false;
            literal = pattern.substr(p + 1, 1);
            p += 2;
        } else if (IsPatternLetter(c)) {
            // Equal letters form one field: "yyyyMMdd" calls field with y and 4, M and 2, then d
            // and 2. For the value "20240229" these calls read 2024, 2 and 29.
            size_t run = p;
            while (run < pattern.size() && pattern[run] == c) ++run;
            if (!field(c, static_cast<int32_t>(run - p), value, pos)) return false;
            p = run;
            continue;
        } else {
            literal = pattern.substr(p, 1);
            ++p;
        }
        // pos never passes the end of value, so substr cannot throw. When too little text is left
        // it returns a shorter piece, which differs from the literal.
        if (value.substr(pos, literal.size()) != literal) return false;
        pos += literal.size();
    }
    // Text left over after the pattern is used up makes the match fail.
    return pos == value.size();
}

// A one-letter field reads one or two digits, a two-letter field exactly two.
bool ReadShortField(int32_t count, std::string_view value, size_t& pos, int32_t& out) {
    if (count == 1) return ReadNumber(value, pos, 1, 2, out);
    if (count == 2) return ReadNumber(value, pos, 2, 2, out);
    return false;
}

bool IsLeapYear(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int32_t DaysInMonth(int32_t year, int32_t month) {
    static constexpr int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Needs a month from 1 to 12, as it is used as an index; IsDate checks that first. February
    // has 29 days in 2000 but 28 in 1900.
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// An ASCII byte is never part of a longer sequence, so an ASCII mark is found by its byte.
bool HasMark(std::string_view text, char32_t mark) {
    if (mark < 0x80) return text.find(static_cast<char>(mark)) != std::string_view::npos;
    CodePoints points(text);
    UChar32 c;
    while (points.Next(c)) {
        if (static_cast<char32_t>(c) == mark) return true;
    }
    return false;
}

// Two-digit years read in the window 1950 to 2049, so 00 is 2000.
int32_t WindowYear(int32_t twoDigits) {
    return twoDigits <= 49 ? 2000 + twoDigits : 1900 + twoDigits;
}

// Whether a pattern is one of the two that every date element uses, and then whether its year
// has four digits.
std::optional<bool> PlainYear(std::string_view pattern) {
    if (pattern == kPeriodPattern) return true;
    if (pattern == "yyMMdd") return false;
    return std::nullopt;
}

// Whether text is a short literal, compared in place: a string_view compare is a call.
template <size_t N>
bool IsLiteral(std::string_view text, const char (&literal)[N]) {
    return text.size() == N - 1 && std::memcmp(text.data(), literal, N - 1) == 0;
}

// A date of one of those two patterns, read straight from its digits; nullopt where the value
// is not all ASCII digits of the pattern's length, which the pattern matcher reads. The digits
// are read eight bytes at a time, a short date padded with zeros.
std::optional<bool> IsPlainDate(std::string_view value, bool longYear) {
    if (value.size() != (longYear ? 8u : 6u)) return std::nullopt;
    uint64_t bytes = 0x3030303030303030;
    // Sizes the compiler sees, so that each copy is one or two loads.
    if (longYear) {
        std::memcpy(&bytes, value.data(), 8);
    } else {
        std::memcpy(&bytes, value.data(), 6);
    }
    // A digit byte is 0x30 to 0x39: its high half is 3, and adding 6 leaves it 3.
    constexpr uint64_t kHigh = 0xF0F0F0F0F0F0F0F0;
    constexpr uint64_t kThrees = 0x3030303030303030;
    if ((bytes & kHigh) != kThrees || ((bytes + 0x0606060606060606) & kHigh) != kThrees) {
        return std::nullopt;
    }
    static_assert(std::endian::native == std::endian::little, "the first digit is the low byte");
    const uint64_t digits = bytes - kThrees;
    // Each even byte (from the first) becomes the number of its digit and the next.
    const uint64_t pairs = digits * 10 + (digits >> 8);
    auto pair = [pairs](int index) { return static_cast<int32_t>((pairs >> (16 * index)) & 0xFF); };
    const int32_t year = longYear ? pair(0) * 100 + pair(1) : WindowYear(pair(0));
    const int32_t month = pair(longYear ? 2 : 1);
    const int32_t day = pair(longYear ? 3 : 2);
    if (year < 1 || month < 1 || month > 12) return false;
    return day >= 1 && day <= DaysInMonth(year, month);
}

}  // namespace

int32_t ElementValidator::CurrentYear() {
    const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    return static_cast<int32_t>(std::chrono::year_month_day(today).year());
}

bool ElementValidator::IsDate(std::string_view value, std::string_view pattern) {
    return IsDate(value, pattern, 0);
}

bool ElementValidator::IsDate(std::string_view value, std::string_view pattern,
                              int32_t currentYear) {
    if (const std::optional<bool> longYear = PlainYear(pattern)) {
        if (const std::optional<bool> plain = IsPlainDate(value, *longYear)) return *plain;
    }
    std::optional<int32_t> year;
    int32_t month = 1;
    int32_t day = 1;
    const bool read = MatchPattern(
        value, pattern, [&](char letter, int32_t count, std::string_view text, size_t& pos) {
            int32_t number = 0;
            switch (letter) {
                case 'y':
                    if (count <= 2) {
                        if (!ReadShortField(count, text, pos, number)) return false;
                        year = WindowYear(number);
                    } else {
                        if (count > 9 || !ReadNumber(text, pos, count, count, number)) return false;
                        year = number;
                    }
                    return true;
                case 'M':
                    return ReadShortField(count, text, pos, month);
                case 'd':
                    return ReadShortField(count, text, pos, day);
                default:
                    return false;
            }
        });
    if (!read) return false;
    const int32_t y = year ? *year : currentYear != 0 ? currentYear : CurrentYear();
    if (y < 1 || y > 9999 || month < 1 || month > 12) return false;
    return day >= 1 && day <= DaysInMonth(y, month);
}

// The numbers are read just for their range checks and then dropped. Hours run from 0 to 23, so
// "2400" fails, and so does a seconds value of 60.
bool ElementValidator::IsTime(std::string_view value, std::string_view pattern) {
    int32_t hours = 0;
    int32_t minutes = 0;
    int32_t seconds = 0;
    return MatchPattern(
        value, pattern, [&](char letter, int32_t count, std::string_view text, size_t& pos) {
            int32_t fraction = 0;
            switch (letter) {
                case 'h':
                    return ReadShortField(count, text, pos, hours) && hours <= 23;
                case 'm':
                    return ReadShortField(count, text, pos, minutes) && minutes <= 59;
                case 's':
                    return ReadShortField(count, text, pos, seconds) && seconds <= 59;
                case 'f':
                    return count <= 7 && ReadNumber(text, pos, count, count, fraction);
                default:
                    return false;
            }
        });
}

int32_t ElementValidator::ValidateX12Type(std::string_view value, const Element& element,
                                          const ValidateOptions& options, std::string_view codes) {
    return ValidateX12Type(value, element, Element::CheckOf(element.T), options, codes, nullptr);
}

int32_t ElementValidator::ValidateX12Type(std::string_view value, const Element& element,
                                          ValueCheck check, const ValidateOptions& options,
                                          std::string_view codes, const CodeList* list) {
    switch (check) {
        case ValueCheck::Untyped:
            throw X12Exception("Element " + element.Tag.value_or("") + " has no data type");
        case ValueCheck::Numeric:
            return ValidateX12N(value, options);
        case ValueCheck::Code:
            if (codes.empty()) return 0;
            if (codes.find_first_not_of(',') == std::string_view::npos) {
                return ValidateAN(value, options);
            }
            if (list != nullptr) return ValidateCode(value, *list);
            return SegmentHelper::ContainsCode(codes, value) ? 0 : ResultCode::InvalidEdiCode;
        case ValueCheck::Text:
            return ValidateAN(value, options);
        case ValueCheck::Decimal:
            return ValidateR(value, options);
        case ValueCheck::Date:
            return ValidateDate(value, options);
        case ValueCheck::Time:
            return ValidateTime(value, options);
        case ValueCheck::None:
            break;
    }
    return 0;
}

int32_t ElementValidator::ValidateLength(std::string_view value, const Element& element,
                                         const ValidateOptions& options) {
    return ValidateLength(value, LengthRule(element.Min, element.Max, Element::LengthOf(element.T)),
                          options);
}

int32_t ElementValidator::CountLength(std::string_view value, int32_t min, int32_t max,
                                      LengthCount count, const ValidateOptions& options) {
    if (min == 0 && max == 0) return 0;
    int64_t length = 0;
    if (count == LengthCount::Units) {
        length = static_cast<int64_t>(TextUnits::Count(value));
    } else {
        const size_t digits = value.find_first_not_of('-');
        const std::string_view rest =
            digits == std::string_view::npos ? std::string_view() : value.substr(digits);
        length = static_cast<int64_t>(TextUnits::Count(rest));
        if (count == LengthCount::DecimalDigits && HasMark(rest, options.DecimalMark)) --length;
    }
    if (length < min) return ResultCode::ElementTooShort;
    if (length > max) return ResultCode::ElementTooLong;
    return 0;
}

int32_t ElementValidator::ValidateDtp(std::string_view value, const std::string_view* qualifier,
                                      const ValidateOptions&) {
    if (qualifier == nullptr) return 0;
    const bool single = IsLiteral(*qualifier, "D8");
    if (!single && !IsLiteral(*qualifier, "RD8")) return 0;
    if (value.empty() || value.front() == '-' || value.back() == '-')
        return ResultCode::InvalidDateFormat;
    // The usual value: one date of eight digits, with no range mark or space to look for.
    if (const std::optional<bool> plain = IsPlainDate(value, true)) {
        if (!*plain) return ResultCode::InvalidDateFormat;
        return single ? 0 : ResultCode::DateMustBeRange;
    }
    size_t start = 0;
    int32_t parts = 0;
    for (;;) {
        const size_t dash = value.find('-', start);
        if (parts > 0 && single) return ResultCode::DateMustNotBeRange;
        const std::string_view part = value.substr(
            start, dash == std::string_view::npos ? std::string_view::npos : dash - start);
        const std::string_view date = TrimWhiteSpace(part);
        const std::optional<bool> plain = IsPlainDate(date, true);
        if (!(plain ? *plain : IsDate(date, kPeriodPattern))) return ResultCode::InvalidDateFormat;
        ++parts;
        if (dash == std::string_view::npos) break;
        start = dash + 1;
    }
    return parts == 1 && !single ? ResultCode::DateMustBeRange : 0;
}

int32_t ElementValidator::ValidateX12N(std::string_view value, const ValidateOptions&) {
    CodePoints points(value);
    UChar32 c;
    bool first = true;
    while (points.Next(c)) {
        if (!IsDigit(c) && !(first && c == '-')) return ResultCode::InvalidNumericValue;
        first = false;
    }
    return 0;
}

bool ElementValidator::ChecksValues(ValueCheck check, const ValidateOptions& options,
                                    std::string_view codes) {
    switch (check) {
        case ValueCheck::None:
            return false;
        case ValueCheck::Text:
            return options.Regex != nullptr;
        case ValueCheck::Code:
            // Codes of commas alone leave the check to the syntax set.
            return !codes.empty() && (codes.find_first_not_of(',') != std::string_view::npos ||
                                      options.Regex != nullptr);
        default:
            return true;
    }
}

int32_t ElementValidator::ValidateAN(std::string_view value, const ValidateOptions& options) {
    if (!options.Regex || value.empty()) return 0;
    if (!TextUnits::IsAscii(value)) return ResultCode::InvalidBySyntaxSet;
    return options.Regex->IsValid(value) ? 0 : ResultCode::InvalidBySyntaxSet;
}

int32_t ElementValidator::ValidateR(std::string_view value, const ValidateOptions& options) {
    if (value.empty()) return ResultCode::InvalidDecimalValue;
    const auto mark = static_cast<UChar32>(options.DecimalMark);
    CodePoints points(value);
    UChar32 c;
    bool first = true;
    bool marked = false;
    while (points.Next(c)) {
        if (c == mark) {
            if (marked) return ResultCode::InvalidDecimalValue;
            marked = true;
        } else if (!IsDigit(c) && !(first && c == '-')) {
            return ResultCode::InvalidDecimalValue;
        }
        first = false;
    }
    return 0;
}

int32_t ElementValidator::ValidateDate(std::string_view value, const ValidateOptions& options) {
    const size_t length = TextUnits::Count(value);
    std::string_view pattern;
    if (length == 6) {
        pattern = "yyMMdd";
    } else if (length == 8) {
        pattern = "yyyyMMdd";
    } else {
        return ResultCode::InvalidDateLength;
    }
    std::optional<bool> plain;
    if (options.DateFormat && !options.DateFormat->empty()) {
        pattern = *options.DateFormat;
    } else {
        plain = IsPlainDate(value, length == 8);
    }
    if (!plain) plain = IsDate(value, pattern, options.CurrentYear);
    return *plain ? 0 : ResultCode::InvalidDateFormat;
}

int32_t ElementValidator::ValidateTime(std::string_view value, const ValidateOptions& options) {
    std::string_view pattern;
    switch (TextUnits::Count(value)) {
        case 4:
            pattern = "hhmm";
            break;
        case 6:
            pattern = "hhmmss";
            break;
        case 7:
            pattern = "hhmmssf";
            break;
        case 8:
            pattern = "hhmmssff";
            break;
        default:
            return ResultCode::InvalidTimeLength;
    }
    if (options.TimeFormat && !options.TimeFormat->empty()) pattern = *options.TimeFormat;
    return IsTime(value, pattern) ? 0 : ResultCode::InvalidTimeFormat;
}

}  // namespace x12
