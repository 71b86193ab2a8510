// FormatDateTime and the date and time parsers, with the locale's formats and names.
#include "kolvex/platform/formatdate.h"

#include "kolvex/platform/exception.h"
#include "kolvex/platform/stringlist.h"

#include <QString>

#include <charconv>
#include <cmath>
#include <vector>

namespace vq {
namespace {

// Folds only ASCII letters, whatever the C locale; bytes of UTF-8 sequences pass through
// unchanged.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Folds only s, so word must be given in lower case. i must not exceed s.size(), or the unsigned
// subtraction wraps round.
bool StartsNoCase(std::string_view s, size_t i, std::string_view word) {
    if (s.size() - i < word.size()) return false;
    for (size_t k = 0; k < word.size(); ++k)
        if (Lower(s[i + k]) != word[k]) return false;
    return true;
}

// width is a minimum, padded with zeros: 7 at width 2 gives "07", 123 at width 2 stays "123". A
// minus sign is not counted in it.
void AppendNumber(std::string& out, int value, int width) {
    if (value < 0) {
        out += '-';
        value = -value;
    }
    // Dates and times have at most four digits to a number; push_back beats append here.
    char digits[12];
    int n = 0;
    unsigned u = static_cast<unsigned>(value);
    // Collects the digits from the lowest up, so they are written out backwards below; the do loop
    // lets zero yield one digit.
    do {
        digits[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u);
    for (int pad = width - n; pad > 0; --pad)
        out.push_back('0');
    while (n > 0)
        out.push_back(digits[--n]);
}

// Whether an am/pm token follows at or after i (outside quotes): the hour is then 12-hour.
bool TwelveHourAhead(std::string_view f, size_t i) {
    char quote = 0;
    for (; i < f.size(); ++i) {
        const char c = f[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            // The closing quote must be the same character; an unclosed one hides the rest of the
            // format, as it does in Append.
            quote = c;
        } else if (Lower(c) == 'a' && (StartsNoCase(f, i, "am/pm") || StartsNoCase(f, i, "a/p") ||
                                       StartsNoCase(f, i, "ampm"))) {
            return true;
        }
    }
    return false;
}

// A value decoded once and shared by the nested Append calls, so the locale formats inside a
// format all show the same moment.
struct TDateTimeParts {
    TDateParts D;
    TTimeParts T;
    // 1 = Sunday; worked out when a day name is asked for.
    int DayOfWeek() const {
        TDateTime day = 0;
        TryEncodeDate(D.Year, D.Month, D.Day, day);
        // Day 1 gives 1 (Sunday) and day 0 gives 7 (Saturday). The remainder takes the sign of its
        // dividend, so 7 is added to bring days before the epoch back into 0..6.
        return static_cast<int>(((static_cast<std::int64_t>(day) - 1) % 7 + 7) % 7) + 1;
    }
};

// Walks the format once, adding to out without clearing it. A run of one letter forms a token
// whose length picks the form; tokens that stand for a locale format call Append again one level
// deeper with the same parts.
void Append(std::string& out, std::string_view f, const TDateTimeParts& p,
            const TFormatSettings& fs, int depth) {
    if (depth > 3) return; // a locale format that refers to itself
    // The last letter token seen. Literals and separators leave it alone, so the "m" of "h:m"
    // still knows that it follows an hour.
    char last = 0;
    for (size_t i = 0; i < f.size();) {
        const char c = f[i];
        const char lc = Lower(c);
        if (c == '"' || c == '\'') {
            // Quoted text is copied without its quotes, and the other kind of quote inside it is
            // plain text. Without a closing quote everything to the end is literal.
            const size_t end = f.find(c, i + 1);
            out.append(f.substr(i + 1, (end == f.npos ? f.size() : end) - i - 1));
            i = end == f.npos ? f.size() : end + 1;
            continue;
        }
        if (c == '/') {
            out += fs.DateSeparator;
            ++i;
            continue;
        }
        if (c == ':') {
            out += fs.TimeSeparator;
            ++i;
            continue;
        }
        if (lc < 'a' || lc > 'z') {
            out += c;
            ++i;
            continue;
        }
        // Tested before runs are counted, because these tokens mix different letters. "am/pm" and
        // "a/p" copy their own letters from the format; "ampm" uses the locale's strings.
        if (lc == 'a') {
            const bool pm = p.T.Hour >= 12;
            if (StartsNoCase(f, i, "am/pm")) {
                out.append(f.substr(pm ? i + 3 : i, 2)); // as written: "AM" or "pm"
                i += 5;
            } else if (StartsNoCase(f, i, "a/p")) {
                out += f[pm ? i + 2 : i];
                i += 3;
            } else if (StartsNoCase(f, i, "ampm")) {
                out += pm ? fs.TimePMString : fs.TimeAMString;
                i += 4;
            } else {
                out += c;
                ++i;
            }
            last = 'a';
            continue;
        }
        // Case is ignored within a run, so "Mm" is one token of length 2.
        size_t n = 1;
        while (i + n < f.size() && Lower(f[i + n]) == lc)
            ++n;
        char token = lc;
        // After an hour, "m" or "mm" means minutes: "hh:mm" shows 09:05, while "hh:mmm" still
        // gives a month name.
        if (token == 'm' && last == 'h' && n <= 2) token = 'n';
        switch (token) {
        case 'c':
            Append(out, fs.ShortDateFormat, p, fs, depth + 1);
            // Midnight shows the date alone.
            if (p.T.Hour || p.T.Minute || p.T.Second || p.T.MSec) {
                out += ' ';
                Append(out, fs.LongTimeFormat, p, fs, depth + 1);
            }
            // Consumes a single letter whatever the run's length, so "cc" writes the value twice.
            n = 1;
            break;
        case 'd':
            // One or two letters give the day number, three or four its name, five the short date
            // and six or more the long date. The name lists start at Sunday, hence the minus one.
            if (n == 1 || n == 2)
                AppendNumber(out, p.D.Day, static_cast<int>(n));
            else if (n == 3)
                out += fs.ShortDayNames[static_cast<size_t>(p.DayOfWeek() - 1)];
            else if (n == 4)
                out += fs.LongDayNames[static_cast<size_t>(p.DayOfWeek() - 1)];
            else if (n == 5)
                Append(out, fs.ShortDateFormat, p, fs, depth + 1);
            else
                Append(out, fs.LongDateFormat, p, fs, depth + 1);
            break;
        case 'm':
            if (n <= 2)
                AppendNumber(out, p.D.Month, static_cast<int>(n));
            else if (n == 3)
                out += fs.ShortMonthNames[static_cast<size_t>(p.D.Month - 1)];
            else
                out += fs.LongMonthNames[static_cast<size_t>(p.D.Month - 1)];
            break;
        case 'y':
            // 2007 becomes "07" for "y" and "yy", and "2007" for three letters or more.
            if (n <= 2)
                AppendNumber(out, p.D.Year % 100, 2);
            else
                AppendNumber(out, p.D.Year, 4);
            break;
        case 'h': {
            int hour = p.T.Hour;
            // The marker may come anywhere later in this same format, so the search starts just
            // past the run. Hour 0 then shows as 12 and hour 13 as 1.
            if (TwelveHourAhead(f, i + n)) {
                hour %= 12;
                if (hour == 0) hour = 12;
            }
            AppendNumber(out, hour, n >= 2 ? 2 : 1);
            break;
        }
        case 'n':
            AppendNumber(out, p.T.Minute, n >= 2 ? 2 : 1);
            break;
        case 's':
            AppendNumber(out, p.T.Second, n >= 2 ? 2 : 1);
            break;
        case 'z':
            // 7 ms is "7" for "z" or "zz" and "007" from three letters on.
            AppendNumber(out, p.T.MSec, n >= 3 ? 3 : 1);
            break;
        case 't':
            Append(out, n == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, p, fs, depth + 1);
            break;
        default:
            out.append(f.substr(i, n));
            break;
        }
        // An "m" read as minutes is remembered as 'n', so in "hh:mm mm" the second pair is the
        // month.
        last = token == 'n' ? 'n' : lc;
        i += n;
    }
}

TDateTimeParts Decode(TDateTime value) {
    TDateTimeParts p;
    DecodeDateTime(value, p.D, p.T);
    return p;
}

// ---- Parsing --------------------------------------------------------------------------------

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads exactly `count` digits (or 1..count when `count` is negative) at i.
bool ReadDigits(std::string_view s, size_t& i, int count, int& value) {
    const size_t max = static_cast<size_t>(count < 0 ? -count : count);
    size_t n = 0;
    value = 0;
    while (i + n < s.size() && n < max && IsDigit(s[i + n])) {
        value = value * 10 + (s[i + n] - '0');
        ++n;
    }
    // On failure i stays where it was, so a caller can try another reading from there, but value
    // has already been overwritten.
    if (n == 0 || (count > 0 && n != max)) return false;
    i += n;
    return true;
}

// Reads h:mm or hh:mm, then optional seconds, fraction and zone, and leaves i behind the last
// character used. Text left over is for the caller to reject.
bool IsoTime(std::string_view s, size_t& i, TDateTime& time) {
    int h, n, sec = 0, ms = 0;
    if (!ReadDigits(s, i, -2, h) || i >= s.size() || s[i] != ':') return false;
    ++i;
    if (!ReadDigits(s, i, 2, n)) return false;
    if (i < s.size() && s[i] == ':') {
        ++i;
        if (!ReadDigits(s, i, 2, sec)) return false;
        if (i < s.size() && (s[i] == '.' || s[i] == ',')) {
            ++i;
            // Fractions beyond milliseconds are cut, never rounded into the next second.
            int digits = 0;
            ms = 0;
            while (i < s.size() && IsDigit(s[i])) {
                if (digits < 3) ms = ms * 10 + (s[i] - '0');
                ++digits;
                ++i;
            }
            if (digits == 0) return false;
            // Scales a short fraction up to milliseconds: ".5" has read 5 and becomes 500, ".25"
            // becomes 250.
            for (; digits < 3; ++digits)
                ms *= 10;
        }
    }
    // A zone designator is accepted and ignored: values are shown as recorded.
    if (i < s.size() && s[i] == 'Z')
        ++i;
    else if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        // Works on a copy of the position: a sign without two digits after it leaves i on the
        // sign, which makes TryIsoToDateTime fail. "+02", "+0200" and "+02:00" are all taken.
        size_t j = i + 1;
        int zh, zm = 0;
        if (ReadDigits(s, j, 2, zh)) {
            if (j < s.size() && s[j] == ':') ++j;
            ReadDigits(s, j, 2, zm);
            i = j;
        }
    }
    return TryEncodeTime(h, n, sec, ms, time);
}

// One piece of a date text, a number or a word. Digits keeps the typed length, because "24" gets a
// century and "0024" does not.
struct TDateItem {
    bool Word = false;
    int Number = 0;
    int Digits = 0;
    std::string Text;
};

// Returns 1 to 12, or 0 when no name matches. Dots are dropped on both sides, so "Jan." finds
// "Jan", and QString compares letters beyond ASCII without regard to case.
int MonthFromName(const std::string& word, const TFormatSettings& fs) {
    const QString w = QString::fromStdString(word).remove(QLatin1Char('.'));
    for (int m = 0; m < 12; ++m) {
        for (const std::string* name : {&fs.LongMonthNames[m], &fs.ShortMonthNames[m]}) {
            QString n = QString::fromStdString(*name).remove(QLatin1Char('.'));
            if (!n.isEmpty() && w.compare(n, Qt::CaseInsensitive) == 0) return m + 1;
        }
    }
    return 0;
}

// The order of day, month and year in the short date format, as "dmy", "mdy" or "ymd".
std::string DateOrder(const TFormatSettings& fs) {
    // Takes the first appearance of each letter outside quotes: "dd.mm.yyyy" gives "dmy". Letters
    // the format lacks are added at the end, so the result has exactly three, which LocaleDate
    // relies on when it erases one.
    std::string order;
    char quote = 0;
    for (char c : fs.ShortDateFormat) {
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            continue;
        }
        const char l = Lower(c);
        if ((l == 'd' || l == 'm' || l == 'y') && order.find(l) == std::string::npos) order += l;
    }
    for (char l : {'d', 'm', 'y'})
        if (order.find(l) == std::string::npos) order += l;
    return order;
}

// Splits the text into at most three numbers and words, then deals the numbers out in the locale's
// order. With only two items the year is taken as left out.
bool LocaleDate(std::string_view s, TDateTime& value, const TFormatSettings& fs) {
    std::vector<TDateItem> items;
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (IsDigit(c)) {
            TDateItem item;
            // The limit keeps Number from overflowing; a sixth digit in a row rejects the text.
            while (i < s.size() && IsDigit(s[i]) && item.Digits < 5) {
                item.Number = item.Number * 10 + (s[i] - '0');
                ++item.Digits;
                ++i;
            }
            if (i < s.size() && IsDigit(s[i])) return false;
            items.push_back(item);
        } else if ((Lower(c) >= 'a' && Lower(c) <= 'z') || static_cast<unsigned char>(c) >= 0x80) {
            TDateItem item;
            item.Word = true;
            while (i < s.size() && ((Lower(s[i]) >= 'a' && Lower(s[i]) <= 'z') || s[i] == '.' ||
                                    static_cast<unsigned char>(s[i]) >= 0x80))
                item.Text += s[i++];
            // A separator made of letters or non-ASCII bytes is picked up as a word first, so it
            // is recognised and dropped here.
            if (!fs.DateSeparator.empty() && item.Text == fs.DateSeparator) continue;
            items.push_back(item);
        } else if (!fs.DateSeparator.empty() &&
                   s.substr(i, fs.DateSeparator.size()) == fs.DateSeparator) {
            i += fs.DateSeparator.size();
        } else if (c == '/' || c == '-' || c == '.' || c == ' ' || c == ',') {
            ++i;
        } else {
            return false;
        }
        if (items.size() > 3) return false;
    }
    if (items.size() < 2) return false;
    std::string order = DateOrder(fs);
    if (items.size() == 2) order.erase(order.find('y'), 1);
    int day = 0, month = 0, year = 0, yearDigits = 4;
    // A month name takes the month; the numbers fill the other places in order.
    std::vector<const TDateItem*> numbers;
    for (const TDateItem& item : items) {
        if (item.Word) {
            if (month) return false;
            month = MonthFromName(item.Text, fs);
            if (!month) return false;
        } else {
            numbers.push_back(&item);
        }
    }
    // The month name may stand anywhere: with "mdy", both "March 5 2024" and "5 March 2024" leave
    // "dy" for 5 and 2024.
    if (month) order.erase(order.find('m'), 1);
    if (numbers.size() != order.size()) return false;
    for (size_t k = 0; k < order.size(); ++k) {
        const TDateItem& item = *numbers[k];
        switch (order[k]) {
        case 'd':
            day = item.Number;
            break;
        case 'm':
            month = item.Number;
            break;
        default:
            year = item.Number;
            yearDigits = item.Digits;
            break;
        }
    }
    // Two items use the current year. Otherwise a year typed with one or two digits gets its
    // century from the pivot: at a pivot of 50, 49 becomes 2049 and 50 becomes 1950.
    if (items.size() == 2)
        year = DecodeDate(vq::Date()).Year;
    else if (yearDigits <= 2)
        year += year < fs.TwoDigitYearPivot ? 2000 : 1900;
    return TryEncodeDate(year, month, day, value);
}

// Reads an hour, then optional minutes, seconds and fraction, then an optional am/pm marker.
// Minutes and seconds may have a single digit, unlike in IsoTime.
bool LocaleTime(std::string_view s, TDateTime& value, const TFormatSettings& fs) {
    size_t i = 0;
    int h, n = 0, sec = 0, ms = 0;
    if (!ReadDigits(s, i, -2, h)) return false;
    // Steps over a separator if one is at i. The locale's is tried first, and a colon is accepted
    // in every locale.
    auto separator = [&]() {
        if (!fs.TimeSeparator.empty() && s.substr(i, fs.TimeSeparator.size()) == fs.TimeSeparator) {
            i += fs.TimeSeparator.size();
            return true;
        }
        if (i < s.size() && s[i] == ':') {
            ++i;
            return true;
        }
        return false;
    };
    bool minutes = false;
    if (separator()) {
        if (!ReadDigits(s, i, -2, n)) return false;
        minutes = true;
        if (separator()) {
            if (!ReadDigits(s, i, -2, sec)) return false;
            const bool point = i < s.size() && s[i] == '.';
            if (point || (!fs.DecimalSeparator.empty() &&
                          s.substr(i, fs.DecimalSeparator.size()) == fs.DecimalSeparator)) {
                i += point ? 1 : fs.DecimalSeparator.size();
                // A fraction of a second: ".5" is 500 ms; digits beyond the third are cut.
                int digits = 0;
                for (; i < s.size() && IsDigit(s[i]); ++i, ++digits)
                    if (digits < 3) ms = ms * 10 + (s[i] - '0');
                if (digits == 0) return false;
                for (; digits < 3; ++digits)
                    ms *= 10;
            }
        }
    }
    // Whatever is left must be an am/pm marker, either the locale's or plain "am", "pm", "a" or
    // "p".
    std::string_view rest = TrimBlanks(s.substr(i));
    if (!rest.empty()) {
        const QString r = QString::fromUtf8(rest.data(), static_cast<qsizetype>(rest.size()));
        auto is = [&r](const std::string& text, const char* plain) {
            return (!text.empty() &&
                    r.compare(QString::fromStdString(text), Qt::CaseInsensitive) == 0) ||
                   r.compare(QLatin1String(plain), Qt::CaseInsensitive) == 0;
        };
        const bool am = is(fs.TimeAMString, "am") || is("", "a");
        // am is settled first, so a locale with the same string for both halves reads it as
        // morning.
        const bool pm = !am && (is(fs.TimePMString, "pm") || is("", "p"));
        if ((!am && !pm) || h < 1 || h > 12) return false;
        // 12 am becomes 0, 12 pm stays 12 and 3 pm becomes 15.
        h = h % 12 + (pm ? 12 : 0);
    } else if (!minutes) {
        // A bare number is not a time: "9" fails, while "9 pm" and "9:00" are read.
        return false;
    }
    return TryEncodeTime(h, n, sec, ms, value);
}

[[noreturn]] void Invalid(std::string_view text, const char* what) {
    throw EConvertError("'" + std::string(text) + "' is not a valid " + what);
}

} // namespace

std::string FormatDateTime(std::string_view format, TDateTime value, const TFormatSettings& fs) {
    const TDateTimeParts p = Decode(value);
    std::string out;
    out.reserve(format.size() + 16);
    Append(out, format.empty() ? std::string_view("c") : format, p, fs, 0);
    return out;
}

std::string DateToStr(TDateTime value, const TFormatSettings& fs) {
    return FormatDateTime(fs.ShortDateFormat, value, fs);
}

std::string TimeToStr(TDateTime value, const TFormatSettings& fs) {
    return FormatDateTime(fs.LongTimeFormat, value, fs);
}

// Unlike the "c" format, leaves out the date when the day part is zero: 0.5 shows only the time.
// Zero itself has no time to show, so it gives the date.
std::string DateTimeToStr(TDateTime value, const TFormatSettings& fs) {
    const TDateTimeParts p = Decode(value);
    std::string out;
    const bool hasTime = p.T.Hour || p.T.Minute || p.T.Second || p.T.MSec;
    const bool hasDate = std::trunc(value) != 0;
    if (hasDate || !hasTime) Append(out, fs.ShortDateFormat, p, fs, 1);
    if (hasTime) {
        if (!out.empty()) out += ' ';
        Append(out, fs.LongTimeFormat, p, fs, 1);
    }
    return out;
}

// Accepts a date, a date with a time after 'T' or a blank, or a time alone. value is written only
// on success.
bool TryIsoToDateTime(std::string_view text, TDateTime& value) {
    const std::string_view s = TrimBlanks(text);
    size_t i = 0;
    int y, m, d;
    TDateTime date = 0, time = 0;
    if (ReadDigits(s, i, 4, y) && i < s.size() && s[i] == '-') {
        ++i;
        if (!ReadDigits(s, i, 2, m) || i >= s.size() || s[i] != '-') return false;
        ++i;
        if (!ReadDigits(s, i, 2, d) || !TryEncodeDate(y, m, d, date)) return false;
        if (i < s.size()) {
            if (s[i] != 'T' && s[i] != ' ') return false;
            ++i;
            if (!IsoTime(s, i, time)) return false;
        }
    } else {
        // The date attempt may already have moved past four digits, so the time is read from the
        // start again.
        i = 0;
        if (!IsoTime(s, i, time)) return false;
    }
    if (i != s.size()) return false;
    value = ComposeDateTime(date, time);
    return true;
}

bool TryStrToDate(std::string_view text, TDateTime& value, const TFormatSettings& fs) {
    const std::string_view s = TrimBlanks(text);
    TDateTime v;
    // ISO form is tried first, so it works whatever the locale's order. The colon test keeps out
    // "00:00", which reads as an ISO time of zero and would otherwise pass for a date.
    if (TryIsoToDateTime(s, v) && v == std::trunc(v) && s.find(':') == std::string_view::npos) {
        value = v;
        return true;
    }
    return LocaleDate(s, value, fs);
}

bool TryStrToTime(std::string_view text, TDateTime& value, const TFormatSettings& fs) {
    const std::string_view s = TrimBlanks(text);
    return LocaleTime(s, value, fs);
}

bool TryStrToDateTime(std::string_view text, TDateTime& value, const TFormatSettings& fs) {
    const std::string_view s = TrimBlanks(text);
    if (s.empty()) return false;
    // The order decides ambiguous texts: where '.' separates both dates and times, "10.12" is read
    // as a date.
    if (TryIsoToDateTime(s, value) || LocaleDate(s, value, fs) || LocaleTime(s, value, fs))
        return true;
    // A date, blanks, then a time; the first split that reads both wins.
    for (size_t i = s.find(' '); i != std::string_view::npos; i = s.find(' ', i + 1)) {
        TDateTime d, t;
        // Dates may hold blanks themselves. In "5 March 2024 10:15" the first split leaves "5",
        // which is no date, the second leaves "2024 10:15", which is no time, and the third
        // succeeds.
        if (LocaleDate(TrimBlanks(s.substr(0, i)), d, fs) &&
            LocaleTime(TrimBlanks(s.substr(i + 1)), t, fs)) {
            value = ComposeDateTime(d, t);
            return true;
        }
    }
    return false;
}

TDateTime StrToDate(std::string_view text, const TFormatSettings& fs) {
    TDateTime v;
    if (!TryStrToDate(text, v, fs)) Invalid(text, "date");
    return v;
}

TDateTime StrToTime(std::string_view text, const TFormatSettings& fs) {
    TDateTime v;
    if (!TryStrToTime(text, v, fs)) Invalid(text, "time");
    return v;
}

TDateTime StrToDateTime(std::string_view text, const TFormatSettings& fs) {
    TDateTime v;
    if (!TryStrToDateTime(text, v, fs)) Invalid(text, "date and time");
    return v;
}

TDateTime ComposeDateTime(TDateTime date, TDateTime time) {
    date = std::trunc(date);
    time = std::fabs(time - std::trunc(time));
    // The fraction counts forward from midnight even on negative days, so it is subtracted there:
    // day -1 at 06:00 is -1.25. Adding would give -0.75, which is 18:00 on day 0.
    return date < 0 ? date - time : date + time;
}

} // namespace vq
