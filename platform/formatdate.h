// Date-time formatting with the platform's format tokens and the locale's date and time
// formats, and parsing of date and time texts.
#pragma once

#include "kolvex/platform/datetime.h"
#include "kolvex/platform/formatsettings.h"

#include <string>
#include <string_view>

namespace vq {

// Tokens (letters in any case): c (short date, then long time unless the time is midnight),
// d dd (day), ddd dddd (short and long day names), ddddd (short date), dddddd (long date),
// m mm (month, or minutes right after an hour token), mmm mmmm (month names), yy yyyy, h hh
// (12-hour when am/pm follows anywhere later), n nn, s ss, z zzz, t (short time), tt (long
// time), am/pm a/p (in the case written), ampm (the locale's texts), / and : (the locale's
// separators), text in "" or ''. Other characters are copied. An empty format means "c".
std::string FormatDateTime(std::string_view format, TDateTime value,
                           const TFormatSettings& fs = FormatSettings());
std::string DateToStr(TDateTime value, const TFormatSettings& fs = FormatSettings());
std::string TimeToStr(TDateTime value, const TFormatSettings& fs = FormatSettings());
// Date and long time; a value without a time part gives only the date, and one without a date
// part (day 0) only the time.
std::string DateTimeToStr(TDateTime value, const TFormatSettings& fs = FormatSettings());

// Parsing in the order of the locale's short date format (day, month, year as it writes them),
// separated by the date separator or any of "/-." and blanks; a month may be written as a
// name; two-digit years pivot at TwoDigitYearPivot. ISO 8601 ("2024-03-15", with "T" or a blank
// before the time) is always accepted. Times are h:n[:s[.zzz]] with an optional am/pm text.
// EConvertError "'x' is not a valid date" (time, date and time) on failure.
TDateTime StrToDate(std::string_view text, const TFormatSettings& fs = FormatSettings());
TDateTime StrToTime(std::string_view text, const TFormatSettings& fs = FormatSettings());
TDateTime StrToDateTime(std::string_view text, const TFormatSettings& fs = FormatSettings());
bool TryStrToDate(std::string_view text, TDateTime& value,
                  const TFormatSettings& fs = FormatSettings());
bool TryStrToTime(std::string_view text, TDateTime& value,
                  const TFormatSettings& fs = FormatSettings());
bool TryStrToDateTime(std::string_view text, TDateTime& value,
                      const TFormatSettings& fs = FormatSettings());
// ISO 8601 only: "yyyy-mm-dd", "hh:nn[:ss[.zzz]]", or both with "T" or a blank between.
bool TryIsoToDateTime(std::string_view text, TDateTime& value);

// Joins a date and a time of day; for days before 1899-12-30 the time is subtracted, as the
// platform keeps the time as the absolute fraction.
TDateTime ComposeDateTime(TDateTime date, TDateTime time);

} // namespace vq
