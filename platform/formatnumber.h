// Number formatting with patterns ("#,##0.00;(#,##0.00);zero"), the general, fixed, number,
// exponent and currency forms, and locale-aware parsing of numbers. Never uses the C locale.
//
// Rounding: a pattern starts from the shortest decimal digits that read back as the same double
// and rounds them at the last digit it shows with halves away from zero, as the host platform's
// formatter does: "0.00" shows 2.675 as 2.68 and -0.125 as -0.13, "0" shows
// 9007199254740992.0 with all its digits. The general forms take 15 significant digits.
// Integers and currency values are formatted from their exact digits.
#pragma once

#include "kolvex/platform/formatsettings.h"
#include "kolvex/platform/variant.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vq {

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// Pattern formatting. Sections separated by ";" are for positive, negative and zero values; an
// empty or missing negative section uses the positive one with a leading "-"; a value that
// rounds to zero uses the zero section when there is one and never shows "-0". In a section:
// "0" a digit, "#" a digit when significant, "." the decimal separator, "," anywhere asks for
// thousand separators (in a scientific mantissa too), "E+" "E-" "e+" "e-" followed by up to four
// "0" a scientific exponent, text in '' or "" and any other character literally. An empty pattern
// gives the general form.
std::string FormatFloat(std::string_view format, double value,
                        const TFormatSettings& fs = FormatSettings());
std::string FormatFloat(std::string_view format, std::int64_t value,
                        const TFormatSettings& fs = FormatSettings());
inline std::string FormatFloat(std::string_view format, int value,
                               const TFormatSettings& fs = FormatSettings()) {
    return FormatFloat(format, static_cast<std::int64_t>(value), fs);
}
inline std::string FormatFloat(std::string_view format, long long value,
                               const TFormatSettings& fs = FormatSettings()) {
    return FormatFloat(format, static_cast<std::int64_t>(value), fs);
}
std::string FormatCurr(std::string_view format, Currency value,
                       const TFormatSettings& fs = FormatSettings());
// A numeric variant (integers, double, currency, date) with the pattern; EVariantError else.
std::string FormatNumber(std::string_view format, const Variant& value,
                         const TFormatSettings& fs = FormatSettings());

// The fixed forms. Precision is the number of significant digits (1..18); Digits the decimals
// for ffFixed, ffNumber and ffCurrency, and the least exponent digits (0..4) for ffGeneral and
// ffExponent. ffFixed and ffNumber fall back to scientific form when the whole part has more
// than Precision digits.
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& fs = FormatSettings());
std::string CurrToStrF(Currency value, TFloatFormat format, int digits,
                       const TFormatSettings& fs = FormatSettings());
// The general form with 15 significant digits: 3.5, 1E20, 1E-5, 0.0001.
std::string FloatToStr(double value, const TFormatSettings& fs = FormatSettings());
// The general form with up to four decimals.
std::string CurrToStr(Currency value, const TFormatSettings& fs = FormatSettings());
std::string IntToStr(std::int64_t value);

// Parsing: optional blanks around, optional sign, digits with the locale's decimal separator,
// optional exponent. No thousand separators. EConvertError "'x' is not a valid floating point
// value" (integer, currency) on failure.
double StrToFloat(std::string_view text, const TFormatSettings& fs = FormatSettings());
bool TryStrToFloat(std::string_view text, double& value,
                   const TFormatSettings& fs = FormatSettings());
// Locale-independent form with "." (data files, command lines).
bool TryStrToFloatInvariant(std::string_view text, double& value);
std::int64_t StrToInt64(std::string_view text);
bool TryStrToInt64(std::string_view text, std::int64_t& value);
int StrToInt(std::string_view text);
Currency StrToCurr(std::string_view text, const TFormatSettings& fs = FormatSettings());
bool TryStrToCurr(std::string_view text, Currency& value,
                  const TFormatSettings& fs = FormatSettings());

} // namespace vq
