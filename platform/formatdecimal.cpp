// Digit strings of doubles (via std::to_chars, locale-independent), integers and currency.
#include "kolvex/platform/formatdecimal_p.h"

#include <charconv>
#include <cmath>

namespace vq::detail {

namespace {

void Trim(TDecimal& d) {
    size_t lead = 0;
    while (lead < d.Digits.size() && d.Digits[lead] == '0')
        ++lead;
    if (lead) {
        d.Digits.erase(0, lead);
        d.Exponent -= static_cast<int>(lead);
    }
    while (!d.Digits.empty() && d.Digits.back() == '0')
        d.Digits.pop_back();
    if (d.Digits.empty()) d.Exponent = 0;
}

// Cuts the digits to `keep` (>= 0) and rounds the cut half away from zero.
void Cut(TDecimal& d, int keep) {
    if (keep >= static_cast<int>(d.Digits.size())) return;
    if (keep < 0) {
        d.Digits.clear();
        d.Exponent = 0;
        return;
    }
    const bool up = d.Digits[static_cast<size_t>(keep)] >= '5';
    d.Digits.resize(static_cast<size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.Digits[static_cast<size_t>(i)] == '9') {
            d.Digits[static_cast<size_t>(i)] = '0';
            --i;
        }
        if (i < 0) {
            d.Digits.insert(d.Digits.begin(), '1');
            ++d.Exponent;
        } else {
            ++d.Digits[static_cast<size_t>(i)];
        }
    }
    Trim(d);
}

// Takes the digits and exponent of std::to_chars' scientific form "d.dddde+XX" into d.
void FromScientific(TDecimal& d, std::string_view text) {
    const size_t e = text.find('e');
    for (char c : text.substr(0, e))
        if (c != '.') d.Digits += c;
    int exp = 0;
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(),
                    exp);
    d.Exponent = exp + 1;
    Trim(d);
}

} // namespace

void TDecimal::RoundDecimals(int decimals) {
    if (IsZero()) return;
    Cut(*this, Exponent + decimals);
}

void TDecimal::RoundSignificant(int count) {
    if (IsZero()) return;
    Cut(*this, count < 1 ? 1 : count);
}

std::string TDecimal::WholeDigits() const {
    if (Exponent <= 0) return {};
    std::string s = Digits.substr(0, static_cast<size_t>(Exponent));
    s.append(static_cast<size_t>(Exponent) - s.size(), '0');
    return s;
}

std::string TDecimal::FractionDigits() const {
    if (static_cast<int>(Digits.size()) <= Exponent) return {};
    if (Exponent >= 0) return Digits.substr(static_cast<size_t>(Exponent));
    return std::string(static_cast<size_t>(-Exponent), '0') + Digits;
}

TDecimal TDecimal::FromDouble(double value, int significant) {
    TDecimal d;
    d.Negative = std::signbit(value);
    if (value == 0 || !std::isfinite(value)) return d;
    if (significant < 1) significant = 1;
    if (significant > 17) significant = 17;
    const double a = std::fabs(value);
    if (significant == 15 && a >= 1e-5 && a < 1e15) {
        // Most values in reports are short decimals: when n / 10^k (n below 10^15, so at most
        // 15 digits) rounds to exactly this double, it is the double's 15-digit decimal, since
        // every decimal of up to 15 digits survives the round trip through a double. n and
        // 10^k are exact in a double and the division rounds correctly.
        double scale = 1;
        for (int k = 0; k <= 20; ++k, scale *= 10) {
            const double scaled = a * scale;
            if (scaled >= 1e15) break;
            const double n = std::nearbyint(scaled);
            if (n / scale == a) {
                char digits[24];
                auto r =
                    std::to_chars(digits, digits + sizeof digits, static_cast<std::uint64_t>(n));
                d.Digits.assign(digits, r.ptr);
                d.Exponent = static_cast<int>(d.Digits.size()) - k;
                Trim(d);
                return d;
            }
        }
    }
    char buf[64];
    // "d.ddddde+XX": exactly `significant` digits, correctly rounded.
    auto res =
        std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, significant - 1);
    FromScientific(d, std::string_view(buf, static_cast<size_t>(res.ptr - buf)));
    return d;
}

TDecimal TDecimal::FromShortest(double value) {
    TDecimal d;
    d.Negative = std::signbit(value);
    if (value == 0 || !std::isfinite(value)) return d;
    char buf[64];
    auto res =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    FromScientific(d, std::string_view(buf, static_cast<size_t>(res.ptr - buf)));
    return d;
}

TDecimal TDecimal::FromInt64(std::int64_t value) {
    TDecimal d;
    d.Negative = value < 0;
    // Through unsigned, so that the most negative value keeps its digits.
    std::uint64_t u =
        d.Negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, u);
    d.Digits.assign(buf, res.ptr);
    d.Exponent = static_cast<int>(d.Digits.size());
    Trim(d);
    return d;
}

TDecimal TDecimal::FromScaled(std::int64_t scaled, int decimals) {
    TDecimal d = FromInt64(scaled);
    if (!d.IsZero()) d.Exponent -= decimals;
    return d;
}

bool DecimalToScaled(const TDecimal& d, int decimals, std::int64_t& scaled) {
    TDecimal r = d;
    r.RoundDecimals(decimals);
    if (r.IsZero()) {
        scaled = 0;
        return true;
    }
    const int length = r.Exponent + decimals; // digits of the scaled integer
    if (length > 19) return false;
    std::uint64_t u = 0;
    for (int i = 0; i < length; ++i) {
        const int digit =
            i < static_cast<int>(r.Digits.size()) ? r.Digits[static_cast<size_t>(i)] - '0' : 0;
        if (u > (UINT64_MAX - static_cast<std::uint64_t>(digit)) / 10) return false;
        u = u * 10 + static_cast<std::uint64_t>(digit);
    }
    const std::uint64_t limit = r.Negative ? static_cast<std::uint64_t>(INT64_MAX) + 1
                                           : static_cast<std::uint64_t>(INT64_MAX);
    if (u > limit) return false;
    scaled = r.Negative ? static_cast<std::int64_t>(0 - u) : static_cast<std::int64_t>(u);
    return true;
}

} // namespace vq::detail
