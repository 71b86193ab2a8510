// Locale settings for formatting numbers, currency and dates: separators, formats and names,
// built from a locale name with Qt's locale data or from the process environment.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace vq {

// Field names follow the host platform's settings record. Separators are UTF-8 strings (a
// locale may use a multi-byte character such as U+202F). Date and time formats use the tokens
// of FormatDateTime (d, m, y, h, n, s, z, ampm...), not Qt's.
struct TFormatSettings {
    std::string LocaleName = "C";

    std::string DecimalSeparator = ".";
    std::string ThousandSeparator = ",";
    std::string ListSeparator = ",";

    std::string CurrencyString;
    // Positive currency placement: 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $".
    int CurrencyFormat = 0;
    // Negative currency placement, the sixteen host forms: 0 "($1)", 1 "-$1", 2 "$-1", 3 "$1-",
    // 4 "(1$)", 5 "-1$", 6 "1-$", 7 "1$-", 8 "-1 $", 9 "-$ 1", 10 "1 $-", 11 "$ 1-",
    // 12 "$ -1", 13 "1- $", 14 "($ 1)", 15 "(1 $)".
    int NegCurrFormat = 1;
    int CurrencyDecimals = 2;

    std::string DateSeparator = "/";
    std::string TimeSeparator = ":";
    std::string ShortDateFormat = "d mmm yyyy";
    std::string LongDateFormat = "dddd, d mmmm yyyy";
    std::string ShortTimeFormat = "hh:nn";
    std::string LongTimeFormat = "hh:nn:ss";
    std::string TimeAMString = "AM";
    std::string TimePMString = "PM";
    // January first; days Sunday first.
    std::array<std::string, 12> ShortMonthNames;
    std::array<std::string, 12> LongMonthNames;
    std::array<std::string, 7> ShortDayNames;
    std::array<std::string, 7> LongDayNames;
    // Two-digit years below this are taken as 20xx, the others as 19xx.
    int TwoDigitYearPivot = 50;

    TFormatSettings();

    // Settings of a named locale ("de_DE", "de_DE.UTF-8", "fr_FR@euro", "C", "POSIX"), from
    // Qt's locale data, independent of the locales installed on the machine. Unknown names give
    // the "C" settings. Short date formats get four-digit years, as desktop settings show them.
    static TFormatSettings Create(std::string_view localeName);
    // Settings from the environment, category by category: numbers from LC_ALL, else
    // LC_NUMERIC, else LANG; currency likewise with LC_MONETARY; dates and times with LC_TIME.
    static TFormatSettings FromEnvironment();
};

// The process-wide settings used when a call names none (display texts, variant conversions);
// taken from the environment on first use. Belongs to the user-interface thread.
const TFormatSettings& FormatSettings();
void SetFormatSettings(const TFormatSettings& settings);

// Converts a Qt date/time format ("dd.MM.yy", "h:mm AP") to FormatDateTime tokens.
std::string QtToDateTimeFormat(std::string_view qtFormat);

} // namespace vq
