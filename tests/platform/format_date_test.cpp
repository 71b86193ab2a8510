// Date-time encoding, FormatDateTime tokens, the locales' date formats and date parsing.
#include "kolvex/platform/exception.h"
#include "kolvex/platform/formatdate.h"

#include <gtest/gtest.h>

namespace vq {
namespace {

// The settings are built on the first call and kept until the program ends, so callers may hold
// the reference. The two functions below work the same way.
const TFormatSettings& C() {
    static const TFormatSettings s = TFormatSettings::Create("C");
    return s;
}
const TFormatSettings& De() {
    static const TFormatSettings s = TFormatSettings::Create("de_DE");
    return s;
}
const TFormatSettings& Us() {
    static const TFormatSettings s = TFormatSettings::Create("en_US");
    return s;
}

TEST(DateTime, EncodeAndDecode) {
    struct Row {
        const char* Name;
        int Y, M, D;
        // Days counted from 1899-12-30. For example, 1 January 1900 is 2, and the 31 days of
        // January plus the 28 of February make 1 March 61, since 1900 was not a leap year.
        double Serial;
    } rows[] = {
        {"day zero", 1899, 12, 30, 0},
        {"first of 1900", 1900, 1, 1, 2},
        {"leap day 1900 does not exist", 1900, 3, 1, 61},
        {"a Tuesday", 2024, 3, 5, 45356},
        {"leap day 2024", 2024, 2, 29, 45351},
        {"before day zero", 1899, 12, 29, -1},
        {"first year", 1, 1, 1, -693593},
        {"last year", 9999, 12, 31, 2958465},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        EXPECT_DOUBLE_EQ(EncodeDate(r.Y, r.M, r.D), r.Serial);
        // Each row is also decoded from its serial number, so encoding and decoding are held to
        // the same table in both directions.
        const TDateParts p = DecodeDate(r.Serial);
        EXPECT_EQ(p.Year, r.Y);
        EXPECT_EQ(p.Month, r.M);
        EXPECT_EQ(p.Day, r.D);
    }
    // Dates and times out of range are refused, not carried over: 29 February 2023 does not become
    // 1 March, nor hour 24 the next day.
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
    EXPECT_THROW(EncodeDate(2024, 13, 1), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    // Sunday is 1 and Saturday 7. 45356 leaves 3 when divided by 7, and three days after a
    // Saturday is a Tuesday, numbered 3.
    EXPECT_EQ(DayOfWeek(0), 7);     // Saturday
    EXPECT_EQ(DayOfWeek(45356), 3); // Tuesday
    // The day before a Saturday is a Friday, 6. In C++ the remainder of -1 by 7 is -1, so days
    // below zero need an adjustment to stay within 1 to 7.
    EXPECT_EQ(DayOfWeek(-1), 6);
}

TEST(DateTime, TimeOfDayRoundsToMillisecondsAndCarries) {
    TDateParts d;
    TTimeParts t;
    // Near 45356 a double can tell apart times less than a microsecond from each other, so the sum
    // is not exact, but rounding to milliseconds brings back 45.
    DecodeDateTime(45356 + EncodeTime(14, 7, 9, 45), d, t);
    EXPECT_EQ(t.Hour, 14);
    EXPECT_EQ(t.Minute, 7);
    EXPECT_EQ(t.Second, 9);
    EXPECT_EQ(t.MSec, 45);
    // 0.4 ms before midnight rounds to the next day, not to hour 24.
    DecodeDateTime(45356 + (86400000 - 0.4) / 86400000.0, d, t);
    EXPECT_EQ(d.Day, 6);
    EXPECT_EQ(t.Hour, 0);
    EXPECT_EQ(t.MSec, 0);
    // Days before 1899-12-30 keep the time as the absolute fraction.
    const TDateTime early = ComposeDateTime(-1, 0.25);
    EXPECT_DOUBLE_EQ(early, -1.25);
    DecodeDateTime(early, d, t);
    EXPECT_EQ(d.Day, 29);
    EXPECT_EQ(t.Hour, 6);
    // A number this large fits no integer type, so the range has to be checked before the
    // conversion to a day number.
    EXPECT_THROW(DecodeDate(1e300), EConvertError);
}

// The same value is formatted under both settings, which shows what depends on the locale: names,
// the default formats and the date separator.
struct TokenRow {
    const char* Format;
    const char* InC;
    const char* InDe;
};

TEST(FormatDateTime, Tokens) {
    // A plain sum is right here because the day is not negative. For earlier days the parts must
    // go through ComposeDateTime.
    const TDateTime v = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45);
    // The length of a run of letters picks the form, and capitals count like small letters. A
    // slash stands for the locale's separator and becomes a dot in German, while a hyphen stays as
    // it is. "mm" is the month in "mm/dd hh" but minutes once an hour came before it. A quote left
    // open runs to the end of the text, and an empty format acts like "c".
    const TokenRow rows[] = {
        {"d", "5", "5"},
        {"dd", "05", "05"},
        {"ddd", "Tue", "Di."},
        {"dddd", "Tuesday", "Dienstag"},
        {"ddddd", "5 Mar 2024", "05.03.2024"},
        {"dddddd", "Tuesday, 5 March 2024", "Dienstag, 5. M\xc3\xa4rz 2024"},
        {"m", "3", "3"},
        {"mm", "03", "03"},
        {"mmm", "Mar", "M\xc3\xa4rz"},
        {"mmmm", "March", "M\xc3\xa4rz"},
        {"yy", "24", "24"},
        {"yyyy", "2024", "2024"},
        {"h", "14", "14"},
        {"hh:nn:ss", "14:07:09", "14:07:09"},
        {"h:m", "14:7", "14:7"}, // m after h is minutes
        {"hh:mm:ss", "14:07:09", "14:07:09"},
        {"mm/dd hh", "03/05 14", "03.05 14"},
        {"z", "45", "45"},
        {"zzz", "045", "045"},
        {"h am/pm", "2 pm", "2 pm"},
        {"h AM/PM", "2 PM", "2 PM"},
        {"h a/p", "2 p", "2 p"},
        {"hh ampm", "02 PM", "02 PM"},
        {"t", "14:07", "14:07"},
        {"tt", "14:07:09", "14:07:09"},
        {"c", "5 Mar 2024 14:07:09", "05.03.2024 14:07:09"},
        {"", "5 Mar 2024 14:07:09", "05.03.2024 14:07:09"},
        {"dd/mm/yyyy", "05/03/2024", "05.03.2024"},
        {"D/M/YYYY", "5/3/2024", "5.3.2024"},
        {"'d is' d", "d is 5", "d is 5"},
        {"\"at\" hh", "at 14", "at 14"},
        {"yyyy-mm-dd", "2024-03-05", "2024-03-05"},
        {"x 'open quote", "x open quote", "x open quote"},
        {"x", "x", "x"},
    };
    for (const TokenRow& r : rows) {
        SCOPED_TRACE(r.Format);
        EXPECT_EQ(FormatDateTime(r.Format, v, C()), r.InC);
        EXPECT_EQ(FormatDateTime(r.Format, v, De()), r.InDe);
    }
}

TEST(FormatDateTime, TwelveHourClockAndMidnight) {
    // With a marker such as am/pm, hour 0 is shown as 12, hour 12 stays 12, and 23 becomes 11.
    // Without one, "hh" gives 00 for midnight. The US "t" and "tt" formats bring their own marker.
    struct Row {
        int H, N;
        const char* Format;
        const char* Expected;
    } rows[] = {
        {0, 30, "h:nn am/pm", "12:30 am"},
        {12, 0, "h:nn am/pm", "12:00 pm"},
        {23, 5, "hh:nn a/p", "11:05 p"},
        {0, 0, "hh:nn", "00:00"},
        {9, 0, "t", "9:00 AM"},
        {21, 0, "tt", "9:00:00 PM"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.Format);
        EXPECT_EQ(FormatDateTime(r.Format, EncodeTime(r.H, r.N, 0, 0), Us()), r.Expected);
    }
    // "c" leaves out a midnight time.
    EXPECT_EQ(FormatDateTime("c", EncodeDate(2024, 3, 5), Us()), "3/5/2024");
    EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0), Us()),
              "3/5/2024 2:07:09 PM");
    // A value on day zero is taken as a time alone, so the date is left out, just as "c" leaves
    // out midnight for a pure date.
    EXPECT_EQ(DateTimeToStr(EncodeTime(14, 7, 9, 0), De()), "14:07:09");
    EXPECT_EQ(DateToStr(EncodeDate(2024, 3, 5), De()), "05.03.2024");
    EXPECT_EQ(TimeToStr(EncodeTime(8, 5, 0, 0), De()), "08:05:00");
}

TEST(FormatDateTime, LocaleShortDatesHaveFourDigitYears) {
    // The locale name may carry an encoding or a modifier, as in "ru_RU.UTF-8" and "de_CH@euro",
    // and still gives the country's format. Padding differs too: the US form writes 3/5, the
    // British one 05/03.
    struct Row {
        const char* Locale;
        const char* Expected;
    } rows[] = {
        {"C", "5 Mar 2024"},           {"en_US", "3/5/2024"},        {"en_GB", "05/03/2024"},
        {"de_DE", "05.03.2024"},       {"fr_FR", "05/03/2024"},      {"ja_JP", "2024/03/05"},
        {"ru_RU.UTF-8", "05.03.2024"}, {"de_CH@euro", "05.03.2024"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Locale);
        EXPECT_EQ(DateToStr(EncodeDate(2024, 3, 5), TFormatSettings::Create(r.Locale)), r.Expected);
    }
}

struct ParseRow {
    const char* Name;
    const char* Locale;
    const char* Text;
    bool Ok;
    // Parts that a row leaves out count as zero, so a row with only a date expects midnight, and a
    // row that must fail needs no parts.
    int Y = 0, M = 0, D = 0, H = 0, N = 0, S = 0, Ms = 0;
};

TEST(StrToDateTime, Parsing) {
    // The locale decides the order: 3/5/2024 in the US and 5/3/2024 in Britain are the same day. A
    // two-digit year up to 49 belongs to the 2000s, from 50 on to the 1900s. A time without a date
    // falls on day zero, 1899-12-30. Digits after the seconds are a fraction, so .5 is 500 ms and
    // not 5.
    const ParseRow rows[] = {
        {"German date", "de_DE", "05.03.2024", true, 2024, 3, 5},
        {"German short date", "de_DE", "5.3.24", true, 2024, 3, 5},
        {"US order", "en_US", "3/5/2024", true, 2024, 3, 5},
        {"British order", "en_GB", "5/3/2024", true, 2024, 3, 5},
        {"Japanese order", "ja_JP", "2024/3/5", true, 2024, 3, 5},
        {"month name", "C", "5 Mar 2024", true, 2024, 3, 5},
        {"long month name first", "C", "March 5, 2024", true, 2024, 3, 5},
        {"German month name", "de_DE", "5. M\xc3\xa4rz 2024", true, 2024, 3, 5},
        {"ISO in any locale", "en_US", "2024-03-05", true, 2024, 3, 5},
        {"ISO date and time", "de_DE", "2024-03-05T14:07:09.045Z", true, 2024, 3, 5, 14, 7, 9, 45},
        {"date and time", "de_DE", "05.03.2024 14:07:09", true, 2024, 3, 5, 14, 7, 9},
        {"date and 12-hour time", "en_US", "3/5/2024 2:07 PM", true, 2024, 3, 5, 14, 7},
        {"time only", "de_DE", "14:07", true, 1899, 12, 30, 14, 7},
        {"half a second", "C", "14:07:09.5", true, 1899, 12, 30, 14, 7, 9, 500},
        {"midnight in 12-hour form", "en_US", "12:00 am", true, 1899, 12, 30, 0, 0},
        {"pivot below", "de_DE", "1.1.49", true, 2049, 1, 1},
        {"pivot at", "de_DE", "1.1.50", true, 1950, 1, 1},
        {"no such day", "de_DE", "31.02.2024", false},
        {"hour 13 pm", "en_US", "13:00 pm", false},
        {"hour 25", "C", "25:00", false},
        {"four parts", "de_DE", "1.2.3.4", false},
        {"words", "C", "next tuesday", false},
        {"empty", "C", "", false},
        {"unknown month", "C", "5 Foo 2024", false},
    };
    for (const ParseRow& r : rows) {
        SCOPED_TRACE(r.Name);
        // Starts at a value that no successful row expects. If the parser reported success without
        // storing a result, -1 would decode to 29 December 1899 and the checks below would fail.
        TDateTime v = -1;
        const bool ok = TryStrToDateTime(r.Text, v, TFormatSettings::Create(r.Locale));
        EXPECT_EQ(ok, r.Ok);
        // There is nothing to decode after a refusal. If the outcome was not the expected one, the
        // comparison above has already reported it.
        if (!ok || !r.Ok) continue;
        TDateParts d;
        TTimeParts t;
        DecodeDateTime(v, d, t);
        EXPECT_EQ(d.Year, r.Y);
        EXPECT_EQ(d.Month, r.M);
        EXPECT_EQ(d.Day, r.D);
        EXPECT_EQ(t.Hour, r.H);
        EXPECT_EQ(t.Minute, r.N);
        EXPECT_EQ(t.Second, r.S);
        EXPECT_EQ(t.MSec, r.Ms);
    }
    // The Try form reports failure by its result, while StrToDate raises an error whose message
    // quotes the input. Both refuse 31 February.
    try {
        StrToDate("31.02.2024", De());
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'31.02.2024' is not a valid date");
    }
    EXPECT_THROW(StrToTime("noon", C()), EConvertError);
    // 6 of 24 hours is 0.25, with no day part added.
    EXPECT_DOUBLE_EQ(StrToTime("06:00", C()), 0.25);
}

} // namespace
} // namespace vq
