#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/exceptions.h"

namespace x12 {

// The host's number symbols. Current() reads them from the calling thread's locale, which is
// safe while other threads parse under their own settings.
struct NumberFormat {
    std::string DecimalSeparator = ".";
    std::string GroupSeparator;
    std::string PositiveSign = "+";
    std::string NegativeSign = "-";

    static NumberFormat Current();
    // The symbols of numbers written in X12: the decimal mark, no group separator, + and -.
    static NumberFormat X12(char32_t decimalMark);
};

// A 32-bit integer with white space around it and one leading sign in the format's symbols.
std::optional<int32_t> ParseInt32(std::string_view text, const NumberFormat& format);

// An exact decimal: 96-bit magnitude, sign and a power-of-ten scale from 0 to 28.
class Decimal {
  public:
    static constexpr int32_t MaxScale = 28;

    Decimal() = default;
    // Leading and trailing white space, one leading or trailing sign, group separators after
    // the first integer digit and one decimal separator; nullopt for anything else or a value
    // beyond the range. Fraction digits beyond the scale limit are rounded half to even.
    static std::optional<Decimal> Parse(std::string_view text, const NumberFormat& format);

    // Sums keep the larger scale; a result that needs more than 96 bits gives up scale
    // (rounding half to even) and raises an overflow when none is left.
    Decimal operator+(const Decimal& other) const;
    Decimal operator-(const Decimal& other) const;
    Decimal operator-() const;

    bool operator==(const Decimal& other) const { return (*this <=> other) == 0; }
    std::strong_ordering operator<=>(const Decimal& other) const;

    bool IsNegative() const { return _negative; }
    bool IsZero() const { return _magnitude == 0; }
    int32_t Scale() const { return _scale; }

    // Optional negative sign, integer digits without groups and, with a scale, the decimal
    // separator and exactly scale digits.
    std::string ToString(const NumberFormat& format) const;

  private:
    using Magnitude = unsigned __int128;
    Decimal(Magnitude magnitude, bool negative, int32_t scale);

    Magnitude _magnitude = 0;
    bool _negative = false;
    int32_t _scale = 0;
};

// A sum or a difference beyond the range of a decimal.
class DecimalOverflow : public X12Exception {
  public:
    DecimalOverflow() : X12Exception("Value was either too large or too small for a Decimal.") {}
};

}  // namespace x12
