// Inner entry points of the number patterns: the general path (every pattern) and the short
// path for the common plain ones ("0", "#,##0", "#,##0.00"), which gives the same texts.
#pragma once

#include "kolvex/platform/formatsettings.h"
#include "kolvex/platform/variant.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vq::detail {

// The general pattern formatter alone, whatever the pattern.
std::string FormatFloatGeneral(std::string_view format, double value, const TFormatSettings& fs);
std::string FormatFloatGeneral(std::string_view format, std::int64_t value,
                               const TFormatSettings& fs);
std::string FormatCurrGeneral(std::string_view format, Currency value, const TFormatSettings& fs);

// A single section of whole-part placeholders and commas, then optionally "." and decimal
// placeholders: nothing quoted, no literal, no exponent.
struct TPlainPattern {
    int IntForced = 0;  // whole digits always shown (from the first "0" on)
    int FracPlaces = 0; // decimal placeholders
    int FracForced = 0; // decimals always shown (up to the last "0")
    bool Thousands = false;
};
bool ReadPlainPattern(std::string_view format, TPlainPattern& pattern);

// The texts of a plain pattern; the double must be finite.
std::string FormatPlain(const TPlainPattern& pattern, double value, const TFormatSettings& fs);
std::string FormatPlain(const TPlainPattern& pattern, std::int64_t value,
                        const TFormatSettings& fs);
std::string FormatPlain(const TPlainPattern& pattern, Currency value, const TFormatSettings& fs);

} // namespace vq::detail
