// The short path of plain number patterns: the digits in a stack buffer, rounded and written
// into the result at once, instead of the general path's digit strings and section analysis.
// Rounding is the general path's: the shortest digits of a double, halves away from zero.
#include "kolvex/platform/formatnumber_p.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vq::detail {

namespace {

// |value| = 0.D[0]D[1]...D[Count-1] x 10^Exponent, no leading or trailing zero digits.
struct TDigits {
    char D[24];
    int Count = 0;
    int Exponent = 0;
    bool Negative = false;

    void TrimTrailing() {
        while (Count > 0 && D[Count - 1] == '0')
            --Count;
        if (Count == 0) Exponent = 0;
    }
    // Keeps `decimals` digits after the point, the cut rounded half away from zero.
    void RoundDecimals(int decimals) {
        const int keep = Exponent + decimals;
        if (Count == 0 || keep >= Count) return;
        if (keep < 0) {
            Count = 0;
            Exponent = 0;
            return;
        }
        const bool up = D[keep] >= '5';
        Count = keep;
        if (up) {
            int i = keep - 1;
            while (i >= 0 && D[i] == '9')
                D[i--] = '0';
            if (i < 0) {
                // All nines carried over: one digit "1", a place higher.
                D[0] = '1';
                Count = 1;
                ++Exponent;
                return;
            }
            ++D[i];
        }
        TrimTrailing();
    }
};

// Digits of an unsigned integer as a whole number (Exponent = digit count).
void FromUnsigned(TDigits& d, std::uint64_t u) {
    const auto r = std::to_chars(d.D, d.D + sizeof d.D, u);
    d.Count = static_cast<int>(r.ptr - d.D);
    d.Exponent = d.Count;
    if (u == 0) d.Count = 0;
    d.TrimTrailing();
}

std::uint64_t Magnitude(std::int64_t v) {
    return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

std::string Render(const TPlainPattern& p, TDigits& d, const TFormatSettings& fs) {
    d.RoundDecimals(p.FracPlaces);
    const bool minus = d.Negative && d.Count > 0; // what rounds to zero never shows "-0"
    const int whole = d.Exponent > 0 ? d.Exponent : 0;
    const int pad = p.IntForced > whole ? p.IntForced - whole : 0;
    const int n = whole + pad; // whole digits written
    const int fracDigits = d.Count > d.Exponent ? d.Count - d.Exponent : 0;
    const int fracLength = fracDigits > p.FracForced ? fracDigits : p.FracForced;
    const std::string& thousands = fs.ThousandSeparator;
    const std::string& decimal = fs.DecimalSeparator;

    const size_t groups = p.Thousands && n > 3 ? static_cast<size_t>((n - 1) / 3) : 0;
    const size_t length = (minus ? 1 : 0) + static_cast<size_t>(n) + groups * thousands.size() +
                          (fracLength > 0 ? decimal.size() + static_cast<size_t>(fracLength) : 0);
    // Written in place at its exact length: one allocation at most, none for a short text.
    std::string out(length, '0');
    char* o = out.data();
    if (minus) *o++ = '-';
    for (int i = 0; i < n; ++i) {
        const int k = i - pad; // index into the digits of the whole part
        if (k >= 0 && k < d.Count) *o = d.D[k];
        ++o;
        const int remaining = n - 1 - i;
        if (groups && remaining > 0 && remaining % 3 == 0)
            o = std::copy(thousands.begin(), thousands.end(), o);
    }
    if (fracLength > 0) {
        o = std::copy(decimal.begin(), decimal.end(), o);
        // Position i after the point is digit Exponent + i.
        for (int i = 0; i < fracLength; ++i, ++o) {
            const int k = d.Exponent + i;
            if (k >= 0 && k < d.Count) *o = d.D[k];
        }
    }
    return out;
}

} // namespace

bool ReadPlainPattern(std::string_view f, TPlainPattern& p) {
    p = {};
    size_t i = 0;
    int placeholders = 0, firstZero = -1;
    for (; i < f.size() && (f[i] == '0' || f[i] == '#' || f[i] == ','); ++i) {
        if (f[i] == ',') {
            p.Thousands = true;
            continue;
        }
        if (f[i] == '0' && firstZero < 0) firstZero = placeholders;
        ++placeholders;
    }
    // Without a whole-part placeholder the general path places the whole digits differently.
    if (placeholders == 0) return false;
    p.IntForced = firstZero < 0 ? 0 : placeholders - firstZero;
    if (i < f.size() && f[i] == '.') {
        for (++i; i < f.size() && (f[i] == '0' || f[i] == '#'); ++i) {
            ++p.FracPlaces;
            if (f[i] == '0') p.FracForced = p.FracPlaces;
        }
    }
    return i == f.size();
}

std::string FormatPlain(const TPlainPattern& p, double value, const TFormatSettings& fs) {
    TDigits d;
    d.Negative = std::signbit(value);
    if (value == 0) return Render(p, d, fs);
    const double a = std::fabs(value);
    // Most amounts have no more decimals than the pattern shows: when n / 10^places (n below
    // 10^15) rounds to exactly this double, n's digits are the shortest ones, since no two
    // decimals of up to 15 digits round to the same double, and nothing is left to round.
    if (p.FracPlaces <= 22 && a < 1e15) {
        static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        const double scale = kPowers[p.FracPlaces];
        const double scaled = a * scale;
        // Truncating after adding a half is quicker than the library's rounding; the test
        // below is what makes n right.
        const double n =
            scaled < 1e15 ? static_cast<double>(static_cast<std::uint64_t>(scaled + 0.5)) : 1e15;
        if (n < 1e15 && n / scale == a) {
            FromUnsigned(d, static_cast<std::uint64_t>(n));
            if (d.Count > 0) d.Exponent -= p.FracPlaces;
            return Render(p, d, fs);
        }
    }
    // Else the shortest digits that read back as the double, "d.ddde+XX".
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific);
    const char* c = buf;
    for (; c < r.ptr && *c != 'e'; ++c)
        if (*c != '.') d.D[d.Count++] = *c;
    int exponent = 0;
    ++c; // 'e'
    if (*c == '+') ++c;
    std::from_chars(c, r.ptr, exponent);
    d.Exponent = exponent + 1;
    d.TrimTrailing();
    return Render(p, d, fs);
}

std::string FormatPlain(const TPlainPattern& p, std::int64_t value, const TFormatSettings& fs) {
    TDigits d;
    d.Negative = value < 0;
    FromUnsigned(d, Magnitude(value));
    return Render(p, d, fs);
}

std::string FormatPlain(const TPlainPattern& p, Currency value, const TFormatSettings& fs) {
    TDigits d;
    d.Negative = value.Scaled < 0;
    FromUnsigned(d, Magnitude(value.Scaled));
    if (d.Count > 0) d.Exponent -= 4; // four decimal places
    return Render(p, d, fs);
}

} // namespace vq::detail
