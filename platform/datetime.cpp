// Calendar arithmetic for date-times kept as days since 1899-12-30 (proleptic Gregorian).
#include "kolvex/platform/datetime.h"

#include "kolvex/platform/exception.h"

#include <QDateTime>

#include <cmath>
#include <string>

namespace vq {
namespace {

// Converts between calendar parts and a count of days, with the time of day as the fraction.
// DaysFromCivil and CivilFromDays are inverses that count from 1970, and this constant shifts them
// to the 1899-12-30 base. The encoders validate before they calculate, and the throwing forms wrap
// the Try forms. DecodeDateTime does the splitting for DecodeDate, DecodeTime and DayOfWeek. Now
// answers from the shared fixed clock when one is set, and Date and Time follow it.
constexpr std::int64_t kDaysTo1970 = 25569; // 1899-12-30 .. 1970-01-01

// Days since 1970-01-01 of a civil date (H. Hinnant's algorithm, valid for all int years).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    y -= m <= 2;
    // Floors instead of truncating toward zero: year -1 falls in era -1, so yoe stays within 0 to
    // 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Days before the month, counted from March: April is 1, and (153 * 1 + 2) / 5 = 31. The -3
    // wraps in unsigned arithmetic and the sum wraps back.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days. For 1970-01-01, era 4 gives 584388 and doe is 135080;
    // less 719468 that is 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing. The last term serves the era's final day: for doe
    // 146096 it gives 145999 / 365 = 399, where 146000 would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February go back to the following civil year, undoing the shift in
    // DaysFromCivil.
    year = static_cast<int>(y + (month <= 2));
}

} // namespace

bool IsLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Must precede the table lookup; the 0 also means that no day fits such a month.
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValidDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month);
}

bool IsValidTime(int hour, int minute, int second, int msec) {
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 &&
           msec >= 0 && msec < 1000;
}

bool TryEncodeDate(int year, int month, int day, TDateTime& result) {
    // On failure result is left untouched. Past this check the casts to unsigned cannot meet a
    // negative.
    if (!IsValidDate(year, month, day)) return false;
    result = static_cast<double>(
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
        kDaysTo1970);
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result) {
    if (!IsValidTime(hour, minute, second, msec)) return false;
    // 06:00 is 21600000 ms, giving 0.25; even the last millisecond of the day stays below 1.
    const std::int64_t ms = ((hour * 60LL + minute) * 60 + second) * 1000 + msec;
    result = static_cast<double>(ms) / static_cast<double>(MSecsPerDay);
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime r;
    if (!TryEncodeDate(year, month, day, r))
        throw EConvertError("Invalid argument to date encode: " + std::to_string(year) + "-" +
                            std::to_string(month) + "-" + std::to_string(day));
    return r;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
    TDateTime r;
    if (!TryEncodeTime(hour, minute, second, msec, r))
        throw EConvertError("Invalid argument to time encode: " + std::to_string(hour) + ":" +
                            std::to_string(minute) + ":" + std::to_string(second) + "." +
                            std::to_string(msec));
    return r;
}

void DecodeDateTime(TDateTime value, TDateParts& date, TTimeParts& time) {
    // Rejects NaN and infinities, and keeps the later cast to an integer within range.
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6) // beyond year 9999 either way
        throw EConvertError("Invalid date-time value");
    double whole = std::trunc(value);
    const double fraction = value - whole;
    std::int64_t ms =
        fraction == 0 ? 0 : std::llround(std::fabs(fraction) * static_cast<double>(MSecsPerDay));
    // Rounding can fill the day: 1.9999999999 gives 86400000 ms, which becomes midnight of day 2
    // instead of hour 24.
    if (ms >= MSecsPerDay) {
        ms -= MSecsPerDay;
        whole += value < 0 ? -1 : 1;
    }
    CivilFromDays(static_cast<std::int64_t>(whole) - kDaysTo1970, date.Year, date.Month, date.Day);
    time.MSec = static_cast<int>(ms % 1000);
    ms /= 1000;
    time.Second = static_cast<int>(ms % 60);
    ms /= 60;
    time.Minute = static_cast<int>(ms % 60);
    time.Hour = static_cast<int>(ms / 60);
}

TDateParts DecodeDate(TDateTime value) {
    TDateParts d;
    TTimeParts t;
    DecodeDateTime(value, d, t);
    return d;
}

TTimeParts DecodeTime(TDateTime value) {
    TDateParts d;
    TTimeParts t;
    DecodeDateTime(value, d, t);
    return t;
}

int DayOfWeek(TDateTime value) {
    TDateParts d = DecodeDate(value);
    const std::int64_t days =
        DaysFromCivil(d.Year, static_cast<unsigned>(d.Month), static_cast<unsigned>(d.Day)) +
        kDaysTo1970;
    // Day 0 (1899-12-30) was a Saturday.
    return static_cast<int>(((days - 1) % 7 + 7) % 7) + 1;
}

TDateTime DateOf(TDateTime value) {
    // No rounding here, unlike DecodeDateTime: 1.9999999999 stays on day 1.
    return std::trunc(value);
}
TDateTime TimeOf(TDateTime value) {
    return std::fabs(value - std::trunc(value));
}

namespace {
// A separate flag, because 0 is itself a valid clock value.
bool gClockFixed = false;
TDateTime gFixedClock = 0;
} // namespace

void SetFixedClock(TDateTime value) {
    gFixedClock = value;
    gClockFixed = true;
}

void ClearFixedClock() {
    gClockFixed = false;
}

bool HasFixedClock() {
    return gClockFixed;
}

TDateTime Now() {
    if (gClockFixed) return gFixedClock;
    // Read once, so that date and time belong to the same instant even around midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return EncodeDate(d.year(), d.month(), d.day()) +
           EncodeTime(t.hour(), t.minute(), t.second(), t.msec());
}

TDateTime Date() {
    return DateOf(Now());
}
TDateTime Time() {
    return TimeOf(Now());
}

} // namespace vq
