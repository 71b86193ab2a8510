// Numbers and dates in printed texts.
#include "kolvex/filters/xls/xlsvalue.h"

#include "kolvex/platform/formatsettings.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <string>

namespace vq {

namespace {

// Decides whether a printed text is, as a whole, a number or a date in the given syntax, and
// yields its value. Both tests first normalise the text into a view that may point into a local
// store, then check its form strictly. The result parameter is written only on success, so a
// refused text leaves the caller's variable as it was. Dates become day serials through the
// calendar helpers, and XLSDateFormat gives the cell format in the same day, month and year order.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Line breaks as blanks, blanks trimmed; AStore holds the text when it had to change.
std::string_view Normalised(std::string_view AText, std::string& AStore) {
    if (AText.find('\n') != std::string_view::npos) {
        AStore.clear();
        for (size_t i = 0; i < AText.size(); ++i) {
            // Drops the CR of a CR LF pair, so that the pair gives one blank; a lone CR stays and
            // makes the text fail as a value.
            if (AText[i] == '\r' && i + 1 < AText.size() && AText[i + 1] == '\n') continue;
            AStore.push_back(AText[i] == '\n' ? ' ' : AText[i]);
        }
        AText = AStore;
    }
    const size_t first = AText.find_first_not_of(' ');
    // An empty or blank text becomes an empty view, which both tests refuse.
    if (first == std::string_view::npos) return {};
    return AText.substr(first, AText.find_last_not_of(' ') - first + 1);
}

// Days from 1 January 1970 of a proleptic Gregorian date.
int64_t DaysFromCivil(int y, int m, int d) {
    // The year is counted from March, so a leap day falls at its end and January and February
    // belong to the year before.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Day of the March-based year: 1 March gives 0, and 1 January gives (153 * 10 + 2) / 5 = 306.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years of 146097 days. For 1 January 1970 the era is 4 and doe is 135080, so
    // 584388 + 135080 - 719468 gives 0.
    return era * 146097 + doe - 719468;
}

// The month must already be known to be 1 to 12, as it indexes the table unchecked.
int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

bool Digits(std::string_view s, int& AValue) {
    // An empty part is no number, so "1//2020" is not a date.
    if (s.empty()) return false;
    AValue = 0;
    for (const char c : s) {
        if (!IsDigit(c)) return false;
        AValue = AValue * 10 + (c - '0');
    }
    return true;
}

} // namespace

TVQXLSValueSyntax TVQXLSValueSyntax::FromFormatSettings(const TFormatSettings& ASettings) {
    TVQXLSValueSyntax syntax;
    syntax.DecimalSeparator =
        ASettings.DecimalSeparator.size() == 1 ? ASettings.DecimalSeparator[0] : '.';
    // Derived from the decimal separator, so the two can't be the same character.
    syntax.GroupingSeparator = syntax.DecimalSeparator == '.' ? ',' : '.';
    const std::string& f = ASettings.ShortDateFormat;
    const size_t d = f.find_first_of("dD"), m = f.find_first_of("mM"), y = f.find_first_of("yY");
    // A letter missing from the format is npos, the largest value, and so counts as coming last.
    if (y != std::string::npos && y < d && y < m)
        syntax.DateOrder = doYearMonthDay;
    else if (m != std::string::npos && d != std::string::npos && m < d)
        syntax.DateOrder = doMonthDayYear;
    // The system clock counts in UTC, so around New Year this year can differ from the local one.
    const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    syntax.CurrentYear = static_cast<int>(std::chrono::year_month_day(today).year());
    return syntax;
}

bool XLSIsValue(std::string_view AText, const TVQXLSValueSyntax& ASyntax, double& AValue) {
    std::string store;
    std::string_view t = Normalised(AText, store);
    bool negative = false;
    // Parentheses mean a negative amount: "(12.5)" gives -12.5. A minus sign inside them is
    // refused by the integer part below.
    if (t.size() >= 2 && t.front() == '(' && t.back() == ')') {
        negative = true;
        t = t.substr(1, t.size() - 2);
    } else if (!t.empty() && t.front() == '-') {
        negative = true;
        t.remove_prefix(1);
    }
    std::string plain; // digits, "." and the exponent, for the conversion
    size_t i = 0;
    int significant = 0;
    bool leadingZeros = true;
    auto digit = [&](char c) {
        plain.push_back(c);
        if (c != '0') leadingZeros = false;
        if (!leadingZeros) ++significant;
    };
    // Integer part: "0" alone, or digits from 1 to 9 first, grouped in threes or not at all.
    if (i < t.size() && t[i] == '0') {
        digit('0');
        ++i;
        // A text such as "007" stays text, since a number would lose its leading zeros.
        if (i < t.size() && IsDigit(t[i])) return false;
    } else {
        if (i >= t.size() || t[i] < '1' || t[i] > '9') return false;
        int group = 0;
        bool grouped = false;
        while (i < t.size() && (IsDigit(t[i]) || t[i] == ASyntax.GroupingSeparator)) {
            if (t[i] == ASyntax.GroupingSeparator) {
                // The first group may have one to three digits, every later one exactly three:
                // "1234,567" fails here with "," as the separator.
                if ((grouped && group != 3) || (!grouped && group > 3)) return false;
                grouped = true;
                group = 0;
            } else {
                digit(t[i]);
                ++group;
            }
            ++i;
        }
        // The last group has no separator after it to trigger the check above, so "12,34" and
        // "1,234," are refused here.
        if (grouped && group != 3) return false;
    }
    if (i < t.size() && t[i] == ASyntax.DecimalSeparator) {
        plain.push_back('.');
        ++i;
        if (i >= t.size() || !IsDigit(t[i])) return false;
        while (i < t.size() && IsDigit(t[i]))
            digit(t[i++]);
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        plain.push_back('e');
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) plain.push_back(t[i++]);
        if (i >= t.size() || !IsDigit(t[i])) return false;
        while (i < t.size() && IsDigit(t[i]))
            plain.push_back(t[i++]);
    }
    // The whole text must be used up. A double holds 15 decimal digits faithfully, so longer
    // numbers stay text; leading zeros and exponent digits don't count, and "0.0012" has two.
    if (i != t.size() || significant > 15) return false;
    double value = 0;
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (ec != std::errc() || end != plain.data() + plain.size() || !std::isfinite(value))
        return false;
    AValue = negative ? -value : value;
    return true;
}

bool XLSIsDate(std::string_view AText, const TVQXLSValueSyntax& ASyntax, TVQXLSDate& ADate) {
    std::string store;
    const std::string_view s = Normalised(AText, store);
    const size_t a = s.find('/');
    if (a == std::string::npos) return false;
    const size_t b = s.find('/', a + 1);
    if (b == std::string::npos || s.find('/', b + 1) != std::string::npos) return false;
    const std::string_view parts[3] = {s.substr(0, a), s.substr(a + 1, b - a - 1), s.substr(b + 1)};
    int di = 0, mi = 1, yi = 2;
    if (ASyntax.DateOrder == TVQXLSValueSyntax::doMonthDayYear) {
        mi = 0;
        di = 1;
    } else if (ASyntax.DateOrder == TVQXLSValueSyntax::doYearMonthDay) {
        yi = 0;
        mi = 1;
        di = 2;
    }
    int day = 0, month = 0, year = 0;
    if (!Digits(parts[di], day) || !Digits(parts[mi], month) || !Digits(parts[yi], year))
        return false;
    if (parts[di].size() > 2 || parts[mi].size() > 2) return false;
    if (parts[yi].size() == 2) {
        // A two-digit year falls in the hundred years from 80 years back. With 2024 as the current
        // year low is 1944, so "44" gives 1944, while "43" gives 1943 and moves on to 2043.
        const int low = ASyntax.CurrentYear - 80;
        year += low - low % 100;
        if (year < low) year += 100;
    } else if (parts[yi].size() != 4 || year <= 1000 || year >= 3000) {
        return false;
    }
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
    // Spreadsheets count a 29 February 1900 that never existed, so serials from this base agree
    // with theirs only from 1 March 1900, which is 61.
    if (year < 1900 || (year == 1900 && month < 3)) return false;
    ADate.Day = day;
    ADate.Month = month;
    ADate.Year = year;
    ADate.Serial =
        static_cast<double>(DaysFromCivil(year, month, day) - DaysFromCivil(1899, 12, 30));
    return true;
}

const char* XLSDateFormat(const TVQXLSValueSyntax& ASyntax) {
    switch (ASyntax.DateOrder) {
    case TVQXLSValueSyntax::doMonthDayYear:
        // The backslash makes the slash a literal character; a bare one would stand for the
        // regional date separator.
        return "mm\\/dd\\/yyyy";
    case TVQXLSValueSyntax::doYearMonthDay:
        return "yyyy\\/mm\\/dd";
    default:
        return "dd\\/mm\\/yyyy";
    }
}

} // namespace vq
