// Recognising numbers and dates in printed texts, for the spreadsheet's value cells. Recognition
// never changes data: a text that is not exactly a number or a date stays text.
#pragma once

#include <string_view>

namespace vq {

struct TFormatSettings;

struct TVQXLSValueSyntax {
    char DecimalSeparator = '.';
    char GroupingSeparator = ','; // "," beside a decimal point, "." beside a decimal comma
    // The order of day, month and year in a written date.
    enum TOrder { doDayMonthYear, doMonthDayYear, doYearMonthDay } DateOrder = doDayMonthYear;
    int CurrentYear = 2024; // two-digit years lie in CurrentYear - 80 ... CurrentYear + 19

    // From the locale's separators and short date format, with this year.
    static TVQXLSValueSyntax FromFormatSettings(const TFormatSettings& ASettings);
};

// A number as people print one: optional "-" or parentheses for a negative, digits without a
// needless leading zero ("0.5" is one, "007" is not), grouping only in threes left of the
// decimal separator, an optional fraction and exponent; at most 15 significant digits and a
// finite result.
bool XLSIsValue(std::string_view AText, const TVQXLSValueSyntax& ASyntax, double& AValue);

struct TVQXLSDate {
    int Day = 0, Month = 0, Year = 0;
    double Serial = 0; // days since 30 December 1899
};
// Three "/"-separated digit groups in the locale's order forming a calendar date from 1 March
// 1900 on (the serial numbers of the 1900 date system are continuous from there).
bool XLSIsDate(std::string_view AText, const TVQXLSValueSyntax& ASyntax, TVQXLSDate& ADate);

// The number format that shows a recognised date in the order it was written.
const char* XLSDateFormat(const TVQXLSValueSyntax& ASyntax);

} // namespace vq
