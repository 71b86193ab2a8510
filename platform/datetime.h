// Date-times as the platform keeps them: days since 1899-12-30 in a double, the fraction being
// the time of day. Encoding, decoding and the current date and time.
#pragma once

#include <cstdint>

namespace vq {

using TDateTime = double;

// 1970-01-01 as a date-time.
constexpr TDateTime UnixDateDelta = 25569.0;
constexpr std::int64_t MSecsPerDay = 86400000;

struct TDateParts {
    int Year = 1899, Month = 12, Day = 30;
};
struct TTimeParts {
    int Hour = 0, Minute = 0, Second = 0, MSec = 0;
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
bool IsValidDate(int year, int month, int day);
bool IsValidTime(int hour, int minute, int second, int msec);

// Raise EConvertError for impossible parts.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result);

// Splits a date-time into calendar parts. The date is the whole part truncated toward zero and
// the time the absolute fraction (so -1.25 is 1899-12-29 06:00), rounded to the millisecond;
// a time that rounds up to a full day moves to the next day.
void DecodeDateTime(TDateTime value, TDateParts& date, TTimeParts& time);
TDateParts DecodeDate(TDateTime value);
TTimeParts DecodeTime(TDateTime value);
// 1 for Sunday to 7 for Saturday.
int DayOfWeek(TDateTime value);

// Whole days (date part, truncated) and the time of day (fraction).
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

// Local date and time of the machine, or the fixed clock while one is set.
TDateTime Now();
TDateTime Date();
TDateTime Time();

// Fixes what Now() answers (reproducible output: the same inputs give the same bytes); cleared
// by ClearFixedClock. Not for use while other threads ask Now().
void SetFixedClock(TDateTime value);
void ClearFixedClock();
bool HasFixedClock();

} // namespace vq
