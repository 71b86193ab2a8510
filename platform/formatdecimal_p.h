// Decimal digit strings of numbers, the common ground of the number formatters: exact for
// integers and currency, the shortest round-trip digits or 15 significant digits for doubles,
// rounded with halves away from zero.
#pragma once

#include <cstdint>
#include <string>

namespace vq::detail {

// |value| = 0.D1D2D3... x 10^Exponent; no leading or trailing zero digits; zero has no digits.
struct TDecimal {
    bool Negative = false;
    std::string Digits;
    int Exponent = 0;

    bool IsZero() const { return Digits.empty(); }
    // Keeps `decimals` digits after the point (may be negative: rounds to tens, hundreds...).
    void RoundDecimals(int decimals);
    // Keeps at most `count` significant digits (count >= 1).
    void RoundSignificant(int count);
    // The digits of the whole part ("" when below 1) and of the fraction.
    std::string WholeDigits() const;
    std::string FractionDigits() const;

    static TDecimal FromDouble(double value, int significant = 15);
    // The fewest digits that read back as the same double (2.675 gives 2675, not the binary
    // value's 2674999...).
    static TDecimal FromShortest(double value);
    static TDecimal FromInt64(std::int64_t value);
    static TDecimal FromScaled(std::int64_t scaled, int decimals);
};

// Whole number of units of 10^-decimals of d, when it fits into an int64.
bool DecimalToScaled(const TDecimal& d, int decimals, std::int64_t& scaled);

} // namespace vq::detail
