#include "validation/decimal.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <array>
#include <limits>

#include "base/separators.h"

namespace x12 {

namespace {

// The range from tab to carriage return also takes in line feed, vertical tab and form feed.
bool IsNumberWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view TrimNumberWhite(std::string_view text) {
    while (!text.empty() && IsNumberWhite(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsNumberWhite(text.back())) text.remove_suffix(1);
    return text;
}

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Consumes symbol at the front of text when it is there; an empty symbol never matches.
bool TakePrefix(std::string_view& text, std::string_view symbol) {
    // An empty match would consume nothing, and the digit loop in Parse would then repeat forever
    // on an empty group separator.
    if (symbol.empty() || !text.starts_with(symbol)) return false;
    text.remove_prefix(symbol.size());
    return true;
}

bool TakeSuffix(std::string_view& text, std::string_view symbol) {
    if (symbol.empty() || !text.ends_with(symbol)) return false;
    text.remove_suffix(symbol.size());
    return true;
}

// One leading sign; answers false when the text has none. Sets negative for the negative sign.
bool TakeSign(std::string_view& text, const NumberFormat& format, bool& negative, bool leading) {
    // The same logic serves both ends of the text. When no sign is found, negative keeps the
    // caller's value.
    auto take = leading ? TakePrefix : TakeSuffix;
    // The longer symbol first, so that a sign that begins like the other is not cut short.
    const bool negativeFirst = format.NegativeSign.size() >= format.PositiveSign.size();
    const std::string_view first = negativeFirst ? format.NegativeSign : format.PositiveSign;
    const std::string_view second = negativeFirst ? format.PositiveSign : format.NegativeSign;
    if (take(text, first)) {
        // The symbol tried first is the negative one exactly when negativeFirst is true.
        negative = negativeFirst;
        return true;
    }
    if (take(text, second)) {
        negative = !negativeFirst;
        return true;
    }
    return false;
}

const char* LocaleText(nl_item item, locale_t locale) {
    // A thread without a locale of its own reports LC_GLOBAL_LOCALE, a handle that nl_langinfo_l
    // does not accept.
    return locale == LC_GLOBAL_LOCALE ? nl_langinfo(item) : nl_langinfo_l(item, locale);
}

// An unsigned integer wide enough for a 96-bit magnitude scaled by 10^28, in 32-bit limbs.
class Wide {
  public:
    // 96 bits times 10^28, which is below 2^94, needs at most 190 bits, so 256 leave room for a
    // sum's carry.
    static constexpr size_t Limbs = 8;

    Wide() = default;
    explicit Wide(unsigned __int128 value) {
        // Limbs are stored lowest first; the upper four stay zero.
        for (size_t i = 0; i < 4; ++i) {
            _limbs[i] = static_cast<uint32_t>(value);
            value >>= 32;
        }
    }

    bool IsZero() const {
        return std::all_of(_limbs.begin(), _limbs.end(), [](uint32_t l) { return l == 0; });
    }
    // The lowest three limbs make up the 96 bits, so limb 3 and all above must be zero.
    bool FitsIn96() const { return _limbs[3] == 0 && _limbs[4] == 0 && HighZero(5); }
    // Drops the upper four limbs, so the value is exact only once they are zero, as after a
    // successful FitTo96.
    unsigned __int128 Low128() const {
        unsigned __int128 value = 0;
        for (size_t i = 4; i-- > 0;) value = (value << 32) | _limbs[i];
        return value;
    }
    bool IsOdd() const { return (_limbs[0] & 1) != 0; }

    // Answers false when the product does not fit.
    bool MultiplyAdd(uint32_t factor, uint32_t addend) {
        uint64_t carry = addend;
        for (uint32_t& limb : _limbs) {
            // The largest product plus the largest carry still fits 64 bits.
            const uint64_t v = uint64_t{limb} * factor + carry;
            limb = static_cast<uint32_t>(v);
            carry = v >> 32;
        }
        return carry == 0;
    }
    // Long division from the highest limb down. The remainder is returned; for a divisor of 10 it
    // is the decimal digit just removed.
    uint32_t DivideBy(uint32_t divisor) {
        uint64_t rest = 0;
        for (size_t i = Limbs; i-- > 0;) {
            const uint64_t v = (rest << 32) | _limbs[i];
            _limbs[i] = static_cast<uint32_t>(v / divisor);
            rest = v % divisor;
        }
        return static_cast<uint32_t>(rest);
    }
    void Add(const Wide& other) {
        uint64_t carry = 0;
        for (size_t i = 0; i < Limbs; ++i) {
            const uint64_t v = uint64_t{_limbs[i]} + other._limbs[i] + carry;
            _limbs[i] = static_cast<uint32_t>(v);
            carry = v >> 32;
        }
    }
    // Requires *this >= other.
    void Subtract(const Wide& other) {
        int64_t borrow = 0;
        for (size_t i = 0; i < Limbs; ++i) {
            int64_t v = int64_t{_limbs[i]} - other._limbs[i] - borrow;
            borrow = v < 0 ? 1 : 0;
            // A negative difference borrows 2^32 from the next limb.
            if (v < 0) v += int64_t{1} << 32;
            _limbs[i] = static_cast<uint32_t>(v);
        }
    }
    std::strong_ordering operator<=>(const Wide& other) const {
        for (size_t i = Limbs; i-- > 0;) {
            if (_limbs[i] != other._limbs[i]) return _limbs[i] <=> other._limbs[i];
        }
        return std::strong_ordering::equal;
    }

  private:
    bool HighZero(size_t from) const {
        return std::all_of(_limbs.begin() + static_cast<ptrdiff_t>(from), _limbs.end(),
                           [](uint32_t l) { return l == 0; });
    }
    std::array<uint32_t, Limbs> _limbs{};
};

// Appends zeros to match a larger scale: magnitude 15 raised by 2 becomes 1500. The value is
// unchanged if its scale grows by the same number.
Wide Scaled(unsigned __int128 magnitude, int32_t by) {
    Wide value(magnitude);
    for (int32_t i = 0; i < by; ++i) value.MultiplyAdd(10, 0);
    return value;
}

// Gives up scale until the value fits 96 bits, rounding half to even; roundDigit and sticky
// describe digits already dropped below the value. False when no scale is left.
bool FitTo96(Wide& value, int32_t& scale, uint32_t roundDigit, bool sticky) {
    for (;;) {
        while (!value.FitsIn96() && scale > 0) {
            // The digit dropped before moves into sticky ahead of the new one. Dropping 52 takes 2
            // first and then 5; sticky remembers the 2, so this is more than half and rounds up.
            sticky = sticky || roundDigit != 0;
            roundDigit = value.DivideBy(10);
            --scale;
        }
        // An exact half rounds to the even neighbour: 12 with a dropped 5 stays 12, while 13 with
        // a dropped 5 becomes 14.
        if (roundDigit > 5 || (roundDigit == 5 && (sticky || value.IsOdd()))) {
            value.MultiplyAdd(1, 1);
        }
        // The dropped digits are now spent. Rounding up can carry a full 96-bit value over the
        // limit, so the loop may have to give up one more digit, starting afresh.
        roundDigit = 0;
        sticky = false;
        if (value.FitsIn96()) return true;
        if (scale == 0) return false;
    }
}

}  // namespace

NumberFormat NumberFormat::Current() {
    // A null argument asks for the thread's locale without changing it.
    const locale_t locale = uselocale(static_cast<locale_t>(nullptr));
    NumberFormat format;
    const char* radix = LocaleText(RADIXCHAR, locale);
    if (radix && *radix) format.DecimalSeparator = radix;
    const char* group = LocaleText(THOUSEP, locale);
    // Unlike the other symbols, an empty group separator is kept, and texts with groups are then
    // refused.
    format.GroupSeparator = group ? group : "";
    // The locale names its signs with its money format; the C locale leaves them empty.
    const char* positive = LocaleText(POSITIVE_SIGN, locale);
    if (positive && *positive) format.PositiveSign = positive;
    const char* negative = LocaleText(NEGATIVE_SIGN, locale);
    if (negative && *negative) format.NegativeSign = negative;
    return format;
}

NumberFormat NumberFormat::X12(char32_t decimalMark) {
    NumberFormat format;
    format.DecimalSeparator = ToUtf8(decimalMark);
    return format;
}

std::optional<int32_t> ParseInt32(std::string_view text, const NumberFormat& format) {
    text = TrimNumberWhite(text);
    bool negative = false;
    TakeSign(text, format, negative, true);
    if (text.empty()) return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        if (!IsAsciiDigit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
        // Admits 2147483648 so that its negative, the smallest 32-bit integer, can pass; the
        // unsigned or positive form is refused below. Testing after each digit also keeps long
        // texts from overflowing value.
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(value);
}

// Zero never carries a negative sign. Comparison looks at the signs first, so a negative zero
// would otherwise be less than zero.
Decimal::Decimal(Magnitude magnitude, bool negative, int32_t scale)
    : _magnitude(magnitude), _negative(negative && magnitude != 0), _scale(scale) {}

std::optional<Decimal> Decimal::Parse(std::string_view text, const NumberFormat& format) {
    text = TrimNumberWhite(text);
    bool negative = false;
    const bool leadingSign = TakeSign(text, format, negative, true);
    if (!leadingSign) {
        // A trailing sign is tried only without a leading one, so "-5-" fails on its last
        // character. White space is allowed before a trailing sign.
        if (TakeSign(text, format, negative, false)) text = TrimNumberWhite(text);
    }

    // Digits gather in one integer while scale counts those after the separator: "12.50" becomes
    // 1250 with scale 2.
    Wide value;
    int32_t scale = 0;
    uint32_t roundDigit = 0;
    bool sticky = false;
    bool dropped = false;
    bool digits = false;
    bool inFraction = false;
    while (!text.empty()) {
        const char c = text.front();
        if (IsAsciiDigit(c)) {
            const auto digit = static_cast<uint32_t>(c - '0');
            digits = true;
            text.remove_prefix(1);
            if (!inFraction) {
                value.MultiplyAdd(10, digit);
                // Integer digits cannot be given up, so the text is refused as soon as they pass
                // 96 bits.
                if (!value.FitsIn96()) return std::nullopt;
            } else if (scale < MaxScale) {
                // Here the value may grow past 96 bits, since up to 28 fraction digits still fit
                // the wide integer and FitTo96 trims them later.
                value.MultiplyAdd(10, digit);
                ++scale;
            } else if (!dropped) {
                // Only the first dropped digit and whether any later one is set matter.
                roundDigit = digit;
                dropped = true;
            } else {
                sticky = sticky || digit != 0;
            }
            continue;
        }
        if (!inFraction && TakePrefix(text, format.DecimalSeparator)) {
            inFraction = true;
            continue;
        }
        // Group sizes are not checked: with a comma as separator, "1,2,3" reads as 123. A group
        // separator in the fraction is refused.
        if (!inFraction && digits && TakePrefix(text, format.GroupSeparator)) continue;
        return std::nullopt;
    }
    // A text with only a sign or a decimal separator is no number.
    if (!digits) return std::nullopt;
    if (!FitTo96(value, scale, roundDigit, sticky)) return std::nullopt;
    return Decimal(value.Low128(), negative, scale);
}

Decimal Decimal::operator+(const Decimal& other) const {
    // 1.5 + 0.25 is added at scale 2 as 150 + 25 = 175, which is 1.75.
    const int32_t scale = std::max(_scale, other._scale);
    Wide left = Scaled(_magnitude, scale - _scale);
    Wide right = Scaled(other._magnitude, scale - other._scale);
    bool negative = _negative;
    if (_negative == other._negative) {
        left.Add(right);
    } else if (left >= right) {
        left.Subtract(right);
    } else {
        right.Subtract(left);
        left = right;
        negative = other._negative;
    }
    int32_t fitted = scale;
    // Nothing has been dropped yet, so rounding starts with no digit and no sticky mark.
    if (!FitTo96(left, fitted, 0, false)) throw DecimalOverflow();
    return Decimal(left.Low128(), negative, fitted);
}

Decimal Decimal::operator-() const { return Decimal(_magnitude, !_negative, _scale); }

Decimal Decimal::operator-(const Decimal& other) const { return *this + -other; }

std::strong_ordering Decimal::operator<=>(const Decimal& other) const {
    if (_negative != other._negative) {
        return _negative ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    const int32_t scale = std::max(_scale, other._scale);
    // Values are compared at a common scale, so 1.0 equals 1.00. For two negatives the larger
    // magnitude is the smaller value, hence the reversed order.
    const auto order =
        Scaled(_magnitude, scale - _scale) <=> Scaled(other._magnitude, scale - other._scale);
    return _negative ? 0 <=> order : order;
}

std::string Decimal::ToString(const NumberFormat& format) const {
    std::string digits;
    Magnitude rest = _magnitude;
    // Digits come out lowest first. The loop runs at least once so that zero prints "0", and the
    // padding after it ensures one integer digit: 5 at scale 2 becomes 0.05.
    do {
        digits.push_back(static_cast<char>('0' + static_cast<int>(rest % 10)));
        rest /= 10;
    } while (rest != 0);
    while (digits.size() <= static_cast<size_t>(_scale)) digits.push_back('0');
    std::reverse(digits.begin(), digits.end());

    std::string text;
    if (_negative) text += format.NegativeSign;
    // The scale alone decides the fraction's length, so trailing zeros stay: 150 at scale 2 prints
    // as 1.50.
    const size_t integerDigits = digits.size() - static_cast<size_t>(_scale);
    text.append(digits, 0, integerDigits);
    if (_scale > 0) {
        text += format.DecimalSeparator;
        text.append(digits, integerDigits);
    }
    return text;
}

}  // namespace x12
