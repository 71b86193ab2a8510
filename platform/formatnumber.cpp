// Pattern and fixed-form number formatting over decimal digit strings, and number parsing.
#include "kolvex/platform/formatnumber.h"

#include "kolvex/platform/exception.h"
#include "kolvex/platform/formatdecimal_p.h"
#include "kolvex/platform/formatnumber_p.h"
#include "kolvex/platform/stringlist.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace vq {

using detail::TDecimal;

namespace {

// ---- Shared pieces --------------------------------------------------------------------------

std::string Grouped(const std::string& whole, const std::string& sep) {
    std::string out;
    const size_t n = whole.size();
    for (size_t i = 0; i < n; ++i) {
        out += whole[i];
        // The digits to the right decide: in 1234567 a separator follows the "1" (6 left) and the
        // "4" (3 left), and none follows the last digit.
        const size_t remaining = n - 1 - i;
        if (remaining > 0 && remaining % 3 == 0) out += sep;
    }
    return out;
}

// Zeros pad up to minDigits but longer exponents are not cut: with alwaysSign and two digits, 5
// gives "+05" and 123 gives "+123". A minus is written whatever alwaysSign says.
std::string ExponentText(int exp, bool alwaysSign, int minDigits) {
    std::string s;
    if (exp < 0)
        s += '-';
    else if (alwaysSign)
        s += '+';
    std::string digits = std::to_string(exp < 0 ? -exp : exp);
    if (static_cast<int>(digits.size()) < minDigits)
        digits.insert(0, static_cast<size_t>(minDigits) - digits.size(), '0');
    return s + digits;
}

// The TDecimal factories for doubles turn NaN and infinities into zero, so callers must branch
// here first or they would print a number. NaN is tested first because it is not below 0 and would
// come out as "INF".
std::string SpecialText(double value) {
    if (std::isnan(value)) return "NAN";
    return value < 0 ? "-INF" : "INF";
}

// The general form: fixed unless the exponent is beyond the precision or below 1E-4.
std::string GeneralText(TDecimal d, int precision, int expDigits, const TFormatSettings& fs) {
    // Zero has no digits and would come out as "0." from the branch for values below 1. Leaving
    // here also drops the sign of a negative zero.
    if (d.IsZero()) return std::string(1, '0');
    // Rounding must come before the exponent is read, because a carry can raise it: 9.996 at three
    // digits becomes 10, which is Digits "1" with Exponent 2.
    d.RoundSignificant(precision);
    std::string out; // most texts fit the string's own buffer: no allocation
    if (d.Negative) out += '-';
    const std::string& digits = d.Digits;
    const int n = static_cast<int>(digits.size()), e = d.Exponent;
    // Exponent counts the digits before the point. At precision 15, 123456789012345 (Exponent 15)
    // stays fixed and 1E15 (16) takes the E form; at the low end 0.0001 (-3) stays fixed and
    // 0.00001 (-4) does not.
    if (e > precision || e < -3) {
        out += digits[0];
        if (n > 1) {
            out += fs.DecimalSeparator;
            out.append(digits, 1);
        }
        out += 'E';
        // TDecimal has its point before the first digit and this form has it after, hence one
        // less: 0.00001 is 0.1 x 10^-4 and prints as 1E-5.
        out += ExponentText(e - 1, false, expDigits);
    } else if (e <= 0) {
        out += '0';
        out += fs.DecimalSeparator;
        // 0.00123 has digits 123 and Exponent -2, so two zeros go between the point and the
        // digits.
        out.append(static_cast<size_t>(-e), '0');
        out += digits;
    } else if (e >= n) {
        out += digits;
        // Trailing zeros are not stored in Digits, so whole numbers get them back here: 1200 is
        // "12" with Exponent 4.
        out.append(static_cast<size_t>(e - n), '0');
    } else {
        out.append(digits, 0, static_cast<size_t>(e));
        out += fs.DecimalSeparator;
        out.append(digits, static_cast<size_t>(e));
    }
    return out;
}

// Keeps trailing zeros and always signs the exponent: 1234.5 at precision 3 with two exponent
// digits gives "1.23E+03". precision must be at least 1, which FixedForms ensures; zero is padded
// to zeros and gets exponent 0.
std::string ExponentForm(TDecimal d, int precision, int expDigits, const TFormatSettings& fs) {
    d.RoundSignificant(precision);
    std::string digits = d.Digits;
    digits.append(static_cast<size_t>(precision) - std::min<size_t>(digits.size(), precision), '0');
    std::string out = d.Negative && !d.IsZero() ? "-" : "";
    out += digits[0];
    if (precision > 1) out += fs.DecimalSeparator + digits.substr(1);
    out += 'E';
    out += ExponentText(d.IsZero() ? 0 : d.Exponent - 1, true, expDigits);
    return out;
}

// Whole part (grouped when asked) and `digits` decimals of |d|, already rounded.
std::string FixedDigits(const TDecimal& d, int digits, bool grouped, const TFormatSettings& fs) {
    std::string whole = d.WholeDigits();
    // WholeDigits is empty below 1, and the fixed forms still show a zero before the point.
    if (whole.empty()) whole.assign(1, '0');
    std::string out = grouped ? Grouped(whole, fs.ThousandSeparator) : whole;
    if (digits > 0) {
        std::string frac = d.FractionDigits();
        // d must already be rounded to this many decimals: with a longer fraction the unsigned
        // difference would wrap round to a huge count.
        frac.append(static_cast<size_t>(digits) - frac.size(), '0');
        out += fs.DecimalSeparator + frac;
    }
    return out;
}

// number holds the digits without a sign; the sign or parentheses come from the layout chosen
// here. The defaults serve CurrencyFormat 0 and NegCurrFormat 1 as well as codes not listed. With
// "$" and 5.00, negative code 8 gives "-5.00 $".
std::string CurrencyText(const std::string& number, bool negative, const TFormatSettings& fs) {
    const std::string& c = fs.CurrencyString;
    if (!negative) {
        switch (fs.CurrencyFormat) {
        case 1:
            return number + c;
        case 2:
            return c + " " + number;
        case 3:
            return number + " " + c;
        default:
            return c + number;
        }
    }
    const std::string& n = number;
    switch (fs.NegCurrFormat) {
    case 0:
        return "(" + c + n + ")";
    case 2:
        return c + "-" + n;
    case 3:
        return c + n + "-";
    case 4:
        return "(" + n + c + ")";
    case 5:
        return "-" + n + c;
    case 6:
        return n + "-" + c;
    case 7:
        return n + c + "-";
    case 8:
        return "-" + n + " " + c;
    case 9:
        return "-" + c + " " + n;
    case 10:
        return n + " " + c + "-";
    case 11:
        return c + " " + n + "-";
    case 12:
        return c + " -" + n;
    case 13:
        return n + "- " + c;
    case 14:
        return "(" + c + " " + n + ")";
    case 15:
        return "(" + n + " " + c + ")";
    default:
        return "-" + c + n;
    }
}

// The common end of FloatToStrF and CurrToStrF. digits has two meanings: in the general and
// exponent forms it is the minimum width of the exponent, at most 4; in the others it is the
// number of decimals, at most 18.
std::string FixedForms(TDecimal&& d, TFloatFormat format, int precision, int digits,
                       const TFormatSettings& fs) {
    if (precision < 1) precision = 1;
    if (precision > 18) precision = 18;
    if (digits < 0) digits = 0;
    switch (format) {
    case ffGeneral:
        return GeneralText(d, precision, std::min(digits, 4), fs);
    case ffExponent:
        return ExponentForm(d, precision, std::min(digits, 4), fs);
    default:
        break;
    }
    if (digits > 18) digits = 18;
    // With more whole digits than precision, a fixed form would show zeros where digits were
    // rounded off, so the value goes to the general form, which then writes an E. Currency stays
    // fixed.
    if (d.Exponent > precision && format != ffCurrency) return GeneralText(d, precision, 0, fs);
    // Both limits apply, significant digits first: 1234.567 with precision 5 and 3 decimals
    // becomes 1234.6 and shows as 1234.600.
    d.RoundSignificant(precision);
    d.RoundDecimals(digits);
    // Read only after rounding: -0.004 at two decimals has become zero and must not show a minus.
    const bool negative = d.Negative && !d.IsZero();
    if (format == ffCurrency) return CurrencyText(FixedDigits(d, digits, true, fs), negative, fs);
    std::string out = FixedDigits(d, digits, format == ffNumber, fs);
    if (negative) out.insert(out.begin(), '-');
    return out;
}

// ---- Patterns -------------------------------------------------------------------------------

// At most three sections; a ";" inside quotes separates nothing.
std::vector<std::string_view> SplitSections(std::string_view f) {
    // The sections stand for positive, negative and zero values. An empty pattern still yields one
    // empty section, so the first may be indexed without a test. After a third ";" the loop ends
    // and the rest of the pattern is dropped.
    std::vector<std::string_view> out;
    size_t start = 0;
    char quote = 0;
    for (size_t i = 0; i < f.size() && out.size() < 3; ++i) {
        const char c = f[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            out.push_back(f.substr(start, i - start));
            start = i + 1;
        }
    }
    if (out.size() < 3) out.push_back(f.substr(start));
    return out;
}

// Gathered over a whole section before any output, since rounding and padding depend on all its
// placeholders. The forced counts are digits shown even when they are zero: "#,##0.0#" has 4 whole
// placeholders with 1 forced, and 2 decimal ones with 1 forced.
struct TSectionInfo {
    int IntPlaceholders = 0;
    int IntForced = 0;
    int FracPlaceholders = 0;
    int FracForced = 0;
    bool Thousands = false;
    bool Scientific = false;
};

// An "E" without a sign after it is literal text, so "0 EUR" is not scientific.
bool IsExponentAt(std::string_view s, size_t i) {
    return (s[i] == 'E' || s[i] == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-');
}

// Uses the same quote and exponent rules as Render. The two scans must agree on what is a
// placeholder, or the digits would be placed by wrong counts.
TSectionInfo Analyze(std::string_view s) {
    TSectionInfo info;
    bool point = false;
    int firstZero = -1;
    char quote = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '0' || c == '#') {
            if (!point) {
                // All whole placeholders from the first "0" on are forced, even a "#": "#0##"
                // forces 3 of its 4, so 5 prints as "005".
                if (c == '0' && firstZero < 0) firstZero = info.IntPlaceholders;
                ++info.IntPlaceholders;
            } else {
                ++info.FracPlaceholders;
                // After the point, forcing runs up to the last "0" instead: "0.#0" forces both
                // decimals.
                if (c == '0') info.FracForced = info.FracPlaceholders;
            }
        } else if (c == '.') {
            point = true;
        } else if (c == ',') {
            info.Thousands = true;
        } else if (IsExponentAt(s, i)) {
            info.Scientific = true;
            break; // what follows is the exponent and literal text
        }
    }
    info.IntForced = firstZero < 0 ? 0 : info.IntPlaceholders - firstZero;
    return info;
}

// Render writes only as many decimals as there are placeholders, so without this step the extra
// ones would be cut off unrounded. A scientific section counts significant digits: "0.00E+00"
// keeps 3.
void RoundFor(TDecimal& d, const TSectionInfo& info) {
    if (info.Scientific)
        d.RoundSignificant(std::max(1, info.IntPlaceholders + info.FracPlaceholders));
    else
        d.RoundDecimals(info.FracPlaceholders);
}

// Fills the digits of d into the section on a second walk. d must have been rounded by RoundFor
// with the same info. The sign of d is ignored; only minus writes one, ahead of any literal text.
std::string Render(std::string_view s, const TSectionInfo& info, const TDecimal& d, bool minus,
                   const TFormatSettings& fs) {
    std::string whole, frac;
    int exponent = 0;
    if (info.Scientific) {
        const int sig = std::max(1, info.IntPlaceholders + info.FracPlaceholders);
        std::string all = d.Digits;
        all.append(static_cast<size_t>(sig) - std::min<size_t>(all.size(), sig), '0');
        // The exponent makes up for the digits put before the point: 1234.5 in "0.00E+00" has been
        // rounded to digits 123 with Exponent 4, which gives whole "1", frac "23" and exponent 3.
        whole = all.substr(0, static_cast<size_t>(info.IntPlaceholders));
        frac = all.substr(whole.size());
        exponent = d.IsZero() ? 0 : d.Exponent - info.IntPlaceholders;
    } else {
        whole = d.WholeDigits();
        frac = d.FractionDigits();
        if (static_cast<int>(whole.size()) < info.IntForced)
            whole.insert(0, static_cast<size_t>(info.IntForced) - whole.size(), '0');
    }
    // Optional decimals lose trailing zeros and forced ones are filled up: 2.5 stays 2.5 in
    // "0.0##" and becomes 2.50 in "0.00#".
    while (static_cast<int>(frac.size()) > info.FracForced && !frac.empty() && frac.back() == '0')
        frac.pop_back();
    if (static_cast<int>(frac.size()) < info.FracForced)
        frac.append(static_cast<size_t>(info.FracForced) - frac.size(), '0');

    const bool group = info.Thousands;
    const int n = static_cast<int>(whole.size());
    std::string out = minus ? "-" : "";
    // Grouping counts from the right end of the number, so where the comma stands among the
    // placeholders does not matter.
    auto digit = [&](int p) {
        out += whole[static_cast<size_t>(p)];
        const int remaining = n - 1 - p;
        if (group && remaining > 0 && remaining % 3 == 0) out += fs.ThousandSeparator;
    };
    int intIndex = 0, fracIndex = 0;
    bool point = false, wholeDone = false;
    // For 1234567 in "#,##0" there are 7 digits and 4 placeholders, so digits 0 to 2 come out here
    // and 3 to 6 at the placeholders. wholeDone keeps later placeholders from writing them again.
    auto leading = [&]() { // digits beyond the placeholders go before the first one
        if (wholeDone) return;
        wholeDone = true;
        for (int p = 0; p < n - info.IntPlaceholders; ++p)
            digit(p);
    };
    char quote = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                out += c;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
        } else if ((c == '0' || c == '#') && !point) {
            leading();
            // A negative p is a placeholder to the left of the number's first digit, which prints
            // nothing: 25 in "###0" skips the first two.
            const int p = intIndex + n - info.IntPlaceholders;
            if (p >= 0) digit(p);
            ++intIndex;
        } else if (c == '0' || c == '#') {
            if (fracIndex < static_cast<int>(frac.size()))
                out += frac[static_cast<size_t>(fracIndex)];
            ++fracIndex;
        } else if (c == '.') {
            if (!point) {
                // A section such as ".00" has no whole placeholder, so the whole digits must be
                // written at the point: 12.5 gives "12.50".
                leading();
                point = true;
                // With no decimals to show, the separator goes too: 5 in "0.##" is "5".
                if (!frac.empty()) out += fs.DecimalSeparator;
            }
        } else if (c == ',') {
            // only asks for grouping
        } else if (info.Scientific && IsExponentAt(s, i)) {
            leading();
            out += c;
            const bool alwaysSign = s[i + 1] == '+';
            // Steps over the letter and its sign; the zeros that follow set the minimum exponent
            // width. The --i below leaves i on the last character used, because the loop adds one
            // again.
            i += 2;
            int digits = 0;
            while (i < s.size() && s[i] == '0' && digits < 4) {
                ++digits;
                ++i;
            }
            --i;
            out += ExponentText(exponent, alwaysSign, std::max(1, digits));
            point = true; // placeholders after the exponent are literal zeros
            fracIndex = static_cast<int>(frac.size());
        } else {
            out += c;
        }
    }
    return out;
}

// general, when given, is the double whose 15 digits an empty section's general form shows
// (rather than its shortest digits); they are made only then.
std::string FormatDecimal(std::string_view format, TDecimal d, const TFormatSettings& fs,
                          const double* general = nullptr) {
    const std::vector<std::string_view> sections = SplitSections(format);
    const bool negative = d.Negative && !d.IsZero();
    const bool haveZero = sections.size() >= 3 && !sections[2].empty();
    size_t index = 0;
    bool minus = false;
    if (negative) {
        // A negative section brings its own sign as literal text, so the automatic minus is only
        // for patterns without one: -5 gives "-5" in "0" and "(5)" in "0;(0)".
        if (sections.size() >= 2 && !sections[1].empty())
            index = 1;
        else
            minus = true;
    } else if (d.IsZero() && haveZero) {
        index = 2;
    }
    // An empty positive section (or pattern) means the general form.
    if (sections[index].empty())
        return GeneralText(general ? TDecimal::FromDouble(*general) : d, 15, 0, fs);
    TSectionInfo info = Analyze(sections[index]);
    d.Negative = false;
    RoundFor(d, info);
    if (d.IsZero() && index != 2) {
        // A value that rounds to zero shows as zero, never as "-0".
        minus = false;
        // The section is chosen again, so -0.004 in "0.00;(0.00)" shows as 0.00 and not as (0.00).
        // No second rounding is needed, since the value is already zero.
        index = haveZero ? 2 : 0;
        // Reached when the first section is empty, as for -0.4 in ";(0)".
        if (sections[index].empty()) return "0";
        info = Analyze(sections[index]);
    }
    return Render(sections[index], info, d, minus, fs);
}

// ---- Parsing --------------------------------------------------------------------------------

// Rewrites a number in the given separator to the plain form "-123.45e6"; false when the text
// is not a number.
bool Canonical(std::string_view text, std::string_view sep, std::string& out) {
    // The output suits std::from_chars: it refuses a leading plus, so that is dropped, and it
    // reads only a point, so the separator is replaced. Thousand separators are not skipped: with
    // "." as separator, "1,234" stops at the comma and fails the final test.
    text = TrimBlanks(text);
    out.clear();
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') out += '-';
        ++i;
    }
    int digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        out += text[i++];
        ++digits;
    }
    if (!sep.empty() && text.substr(i, sep.size()) == sep) {
        out += '.';
        i += sep.size();
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            out += text[i++];
            ++digits;
        }
    }
    // A digit on either side of the separator is enough: "5." and ".5" pass, a lone separator does
    // not.
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        out += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) out += text[i++];
        int expDigits = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            out += text[i++];
            ++expDigits;
        }
        if (expDigits == 0) return false;
    }
    return i == text.size();
}

// Expects the output of Canonical, with its lower-case "e". from_chars reports one error for both
// too large and too small, so the exponent's sign decides: "1e-400" gives 0, "-1e-400" a negative
// zero, and "1e400" fails.
bool ParseCanonicalDouble(const std::string& s, double& value) {
    const char* b = s.data();
    const char* e = b + s.size();
    double v = 0;
    auto res = std::from_chars(b, e, v);
    if (res.ec == std::errc::result_out_of_range) {
        // Underflow gives zero; overflow is not a number we can hold.
        const size_t ep = s.find('e');
        if (ep != std::string::npos && s.find('-', ep) != std::string::npos) {
            value = s[0] == '-' ? -0.0 : 0.0;
            return true;
        }
        return false;
    }
    if (res.ec != std::errc() || res.ptr != e) return false;
    value = v;
    return true;
}

// Shared by StrToFloat and StrToCurr, which pass the text as they got it, so the message quotes it
// untrimmed.
[[noreturn]] void InvalidFloat(std::string_view text) {
    throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
}

} // namespace

// ---- Public formatting ----------------------------------------------------------------------

std::string FormatFloat(std::string_view format, double value, const TFormatSettings& fs) {
    // Three routes: NaN and infinities get a fixed text, patterns that ReadPlainPattern accepts go
    // to FormatPlain, and others are split into sections by FormatDecimal.
    if (!std::isfinite(value)) return SpecialText(value);
    detail::TPlainPattern plain;
    if (detail::ReadPlainPattern(format, plain)) return detail::FormatPlain(plain, value, fs);
    return detail::FormatFloatGeneral(format, value, fs);
}

// Separate from the double overload because a double cannot hold every integer above 2^53; the
// general route takes the digits through FromInt64 instead.
std::string FormatFloat(std::string_view format, std::int64_t value, const TFormatSettings& fs) {
    detail::TPlainPattern plain;
    if (detail::ReadPlainPattern(format, plain)) return detail::FormatPlain(plain, value, fs);
    return detail::FormatFloatGeneral(format, value, fs);
}

std::string FormatCurr(std::string_view format, Currency value, const TFormatSettings& fs) {
    detail::TPlainPattern plain;
    if (detail::ReadPlainPattern(format, plain)) return detail::FormatPlain(plain, value, fs);
    return detail::FormatCurrGeneral(format, value, fs);
}

// Working from the shortest digits makes 1.005 in "0.00" give 1.01, although the binary value lies
// just below 1.005. The address of value goes along for an empty section, where 0.1 + 0.2 shows as
// 0.3.
std::string detail::FormatFloatGeneral(std::string_view format, double value,
                                       const TFormatSettings& fs) {
    // FormatFloat has tested this already, but a direct call needs it too: FromShortest would turn
    // an infinity into zero.
    if (!std::isfinite(value)) return SpecialText(value);
    // The pattern rounds the shortest digits that stand for the double, as a decimal.
    return FormatDecimal(format, TDecimal::FromShortest(value), fs, &value);
}

std::string detail::FormatFloatGeneral(std::string_view format, std::int64_t value,
                                       const TFormatSettings& fs) {
    return FormatDecimal(format, TDecimal::FromInt64(value), fs);
}

std::string detail::FormatCurrGeneral(std::string_view format, Currency value,
                                      const TFormatSettings& fs) {
    // Scaled counts ten-thousandths, so 12.5 arrives as 125000 and no binary fraction is involved.
    const TDecimal d = TDecimal::FromScaled(value.Scaled, 4);
    // An int64 has up to 19 digits and all are kept here; the general form inside FormatDecimal
    // would round to 15.
    if (format.empty()) return GeneralText(d, 19, 0, fs);
    return FormatDecimal(format, d, fs);
}

// Integer and currency variants go to their own overloads and not through AsDouble, which keeps
// their digits exact. Dates are formatted as plain numbers.
std::string FormatNumber(std::string_view format, const Variant& value, const TFormatSettings& fs) {
    switch (value.Type()) {
    case varBoolean:
    case varInteger:
    case varInt64:
        return FormatFloat(format, value.AsInt64(), fs);
    case varCurrency:
        return FormatCurr(format, value.AsCurrency(), fs);
    case varDouble:
    case varDate:
        return FormatFloat(format, value.AsDouble(), fs);
    case varString: {
        std::int64_t i;
        // Integer text is tried first, since a double would change a long number such as
        // 9007199254740993.
        if (TryStrToInt64(value.StringRef(), i)) return FormatFloat(format, i, fs);
        return FormatFloat(format, value.AsDouble(), fs);
    }
    default:
        return FormatFloat(format, value.AsDouble(), fs);
    }
}

// Takes at least 15 digits from the double, and FixedForms then rounds that decimal to the
// precision asked. 17 digits already identify a double, so precision 18 adds no further digit from
// it.
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& fs) {
    if (!std::isfinite(value)) return SpecialText(value);
    return FixedForms(TDecimal::FromDouble(value, std::clamp(precision, 15, 17)), format, precision,
                      digits, fs);
}

std::string CurrToStrF(Currency value, TFloatFormat format, int digits, const TFormatSettings& fs) {
    const TDecimal d = TDecimal::FromScaled(value.Scaled, 4);
    if (format == ffGeneral) return GeneralText(d, 19, 0, fs);
    return FixedForms(TDecimal(d), format, format == ffExponent ? std::max(1, digits) : 18, digits,
                      fs);
}

// Fifteen digits hide binary noise, at the price that neighbouring doubles can give the same text;
// the result need not read back as the same value.
std::string FloatToStr(double value, const TFormatSettings& fs) {
    if (!std::isfinite(value)) return SpecialText(value);
    return GeneralText(TDecimal::FromDouble(value), 15, 0, fs);
}

// With 19 digits even the largest amount, 922337203685477.5807, is neither rounded nor given an
// exponent.
std::string CurrToStr(Currency value, const TFormatSettings& fs) {
    return GeneralText(TDecimal::FromScaled(value.Scaled, 4), 19, 0, fs);
}

std::string IntToStr(std::int64_t value) {
    // Written straight into the string's own short buffer, which holds up to 15 characters.
    constexpr size_t kShort = 15;
    std::string text(kShort, '\0');
    auto res = std::to_chars(text.data(), text.data() + kShort, value);
    if (res.ec == std::errc()) {
        text.resize(static_cast<size_t>(res.ptr - text.data()));
        return text;
    }
    // Taken from 16 characters up, sign included. The longest int64, -9223372036854775808, has 20,
    // so this call cannot run out of room.
    char buf[24];
    res = std::to_chars(buf, buf + sizeof buf, value);
    text.assign(buf, res.ptr);
    return text;
}

// ---- Public parsing -------------------------------------------------------------------------

bool TryStrToFloat(std::string_view text, double& value, const TFormatSettings& fs) {
    std::string s;
    // value is left alone when either step fails.
    return Canonical(text, fs.DecimalSeparator, s) && ParseCanonicalDouble(s, value);
}

bool TryStrToFloatInvariant(std::string_view text, double& value) {
    std::string s;
    return Canonical(text, ".", s) && ParseCanonicalDouble(s, value);
}

double StrToFloat(std::string_view text, const TFormatSettings& fs) {
    double v;
    if (!TryStrToFloat(text, v, fs)) InvalidFloat(text);
    return v;
}

// The whole trimmed text must be used up. value counts only with a true result: "12x" fails, yet
// 12 has been stored by then.
bool TryStrToInt64(std::string_view text, std::int64_t& value) {
    std::string_view t = TrimBlanks(text);
    // from_chars takes a "-" but no "+"; one sign at most.
    if (!t.empty() && t.front() == '+') {
        t.remove_prefix(1);
        // With the plus gone, from_chars would take "+-5" as -5.
        if (!t.empty() && t.front() == '-') return false;
    }
    if (t.empty() || t.front() == '+') return false;
    auto res = std::from_chars(t.data(), t.data() + t.size(), value);
    return res.ec == std::errc() && res.ptr == t.data() + t.size();
}

std::int64_t StrToInt64(std::string_view text) {
    std::int64_t v;
    if (!TryStrToInt64(text, v))
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    return v;
}

// The range is tested on the int64 before narrowing; a number too large for 32 bits gets the same
// message as text that is no number.
int StrToInt(std::string_view text) {
    const std::int64_t v = StrToInt64(text);
    if (v < INT32_MIN || v > INT32_MAX)
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    return static_cast<int>(v);
}

// Builds the decimal from the text itself. "0.00005" gives digits 000005 with exponent 1, then "5"
// with -4 once five leading zeros are stripped, and DecimalToScaled rounds that up to 1
// ten-thousandth. value is left alone on failure.
bool TryStrToCurr(std::string_view text, Currency& value, const TFormatSettings& fs) {
    std::string s;
    if (!Canonical(text, fs.DecimalSeparator, s)) return false;
    // Exact digits, so that "0.00005" rounds to 0.0001 and not through binary.
    TDecimal d;
    size_t i = 0;
    if (s[0] == '-') {
        d.Negative = true;
        i = 1;
    }
    int exponent = 0;
    bool point = false;
    for (; i < s.size() && s[i] != 'e'; ++i) {
        if (s[i] == '.') {
            point = true;
            continue;
        }
        d.Digits += s[i];
        // Counts the digits before the point: "123.45" gives digits 12345 and exponent 3.
        if (!point) ++exponent;
    }
    if (i < s.size()) {
        int e = 0;
        const char* b = s.data() + i + 1;
        // For integers from_chars accepts a minus but no plus, and Canonical copies the plus of an
        // exponent.
        if (*b == '+') ++b;
        auto res = std::from_chars(b, s.data() + s.size(), e);
        if (res.ec != std::errc() || e > 40 || e < -40) return false;
        exponent += e;
    }
    d.Exponent = exponent;
    // Strip leading zeros the same way the decimal helpers keep them.
    size_t lead = 0;
    // TDecimal needs digits without zeros at either end: IsZero only tests for an empty string, so
    // "0.00" must end up with none.
    while (lead < d.Digits.size() && d.Digits[lead] == '0')
        ++lead;
    d.Digits.erase(0, lead);
    d.Exponent -= static_cast<int>(lead);
    while (!d.Digits.empty() && d.Digits.back() == '0')
        d.Digits.pop_back();
    if (d.Digits.empty()) d.Exponent = 0;
    std::int64_t scaled;
    // Fails when the ten-thousandths do not fit an int64; the negative side reaches one unit
    // further, so -922337203685477.5808 passes and its positive counterpart does not.
    if (!detail::DecimalToScaled(d, 4, scaled)) return false;
    value = Currency::FromScaled(scaled);
    return true;
}

Currency StrToCurr(std::string_view text, const TFormatSettings& fs) {
    Currency c;
    if (!TryStrToCurr(text, c, fs)) InvalidFloat(text);
    return c;
}

} // namespace vq
