// Locale settings from Qt's locale data (QLocale), by name or from the POSIX environment.
#include "kolvex/platform/formatsettings.h"

#include <QLocale>
#include <QString>

#include <cstdlib>
#include <optional>

namespace vq {
namespace {

// Turns a locale name or the POSIX environment into a filled settings record, and keeps one such
// record for the whole process. The default constructor gives a complete "C" record; for other
// locales the separators, currency forms, date formats and names are then overwritten from
// QLocale. Currency placement is found by formatting a sample amount and comparing its shape with
// a table, and Qt's date patterns are first translated to the platform's tokens, from which the
// separators are then read. The process-wide record is filled on first use unless one was set
// before.
constexpr std::array<const char*, 12> kShortMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<const char*, 12> kLongMonths = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<const char*, 7> kShortDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 7> kLongDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday"};

std::string U8(const QString& s) {
    return s.toStdString();
}

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// "de_DE.UTF-8@euro" -> "de_DE"; "", "C", "POSIX" and "C.UTF-8" -> "C".
std::string BaseLocaleName(std::string_view name) {
    // Without a "." or "@" the search gives npos, and substr then takes the whole name.
    std::string base(name.substr(0, name.find_first_of(".@")));
    if (base.empty() || base == "C" || base == "POSIX") return "C";
    return base;
}

QLocale LocaleOf(const std::string& base) {
    if (base == "C") return QLocale::c();
    return QLocale(QString::fromStdString(base));
}

void FillNumbers(TFormatSettings& s, const QLocale& l) {
    s.DecimalSeparator = U8(l.decimalPoint());
    s.ThousandSeparator = U8(l.groupSeparator());
    // Where the decimal separator is a comma, list items are parted by ";" so that "1,5;2" stays
    // readable as two values.
    s.ListSeparator.assign(1, s.DecimalSeparator == "," ? ';' : ',');
}

// Replaces every occurrence of `from` in `text` by `to`.
void ReplaceAll(QString& text, const QString& from, const QString& to) {
    if (!from.isEmpty()) text.replace(from, to);
}

// A currency text reduced to its shape: symbol "$", number "1", minus "-", blanks " ".
QString CurrencyShape(QString text, const QLocale& l, int* decimals) {
    // Invisible direction marks would make the comparison with the shape tables fail.
    for (QChar mark : {QChar(0x200E), QChar(0x200F), QChar(0x061C)})
        text.remove(mark);
    for (QChar& c : text)
        if (c.isSpace() || c == QChar(0x00A0) || c == QChar(0x202F)) c = QLatin1Char(' ');
    ReplaceAll(text, l.currencySymbol(), QStringLiteral("$"));
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i].isDigit()) {
            if (first < 0) first = i;
            last = i;
        }
    if (first < 0) return text;
    if (decimals) {
        const QString number = text.mid(first, last - first + 1);
        const qsizetype point = number.lastIndexOf(l.decimalPoint());
        *decimals = point < 0 ? 0 : static_cast<int>(number.size() - point - 1);
    }
    text.replace(first, last - first + 1, QStringLiteral("1"));
    // The locale's minus sign may itself contain direction marks. They are already gone from the
    // text, so they must go from the sign too or it would not be found.
    QString neg = l.negativeSign();
    for (QChar mark : {QChar(0x200E), QChar(0x200F), QChar(0x061C)})
        neg.remove(mark);
    ReplaceAll(text, neg, QStringLiteral("-"));
    text.replace(QChar(0x2212), QLatin1Char('-'));
    return text;
}

void FillCurrency(TFormatSettings& s, const QLocale& l) {
    s.CurrencyString = U8(l.currencySymbol());
    // Without a symbol there is no shape to match, so the placement and decimals get the same
    // values as the "C" settings.
    if (s.CurrencyString.empty()) {
        s.CurrencyFormat = 0;
        s.NegCurrFormat = 1;
        s.CurrencyDecimals = 2;
        return;
    }
    // Stands if the sample text has no digits to count.
    int decimals = 2;
    const QString pos = CurrencyShape(l.toCurrencyString(1234.5), l, &decimals);
    const QString neg = CurrencyShape(l.toCurrencyString(-1234.5), l, nullptr);
    s.CurrencyDecimals = decimals;
    // The index in each table is the value stored in CurrencyFormat or NegCurrFormat, so the order
    // of the entries must not change.
    static const char* const kPos[4] = {"$1", "1$", "$ 1", "1 $"};
    static const char* const kNeg[16] = {"($1)", "-$1",  "$-1",   "$1-",  "(1$)", "-1$",
                                         "1-$",  "1$-",  "-1 $",  "-$ 1", "1 $-", "$ 1-",
                                         "$ -1", "1- $", "($ 1)", "(1 $)"};
    s.CurrencyFormat = 0;
    for (int i = 0; i < 4; ++i)
        if (pos == QLatin1String(kPos[i])) s.CurrencyFormat = i;
    // A form outside the table keeps the minus in front of the positive placement.
    static const int kFallback[4] = {1, 5, 9, 8};
    // Set before the search, so a match overrides it. A positive "1 $" is form 3 and falls back to
    // negative form 8, "-1 $".
    s.NegCurrFormat = kFallback[s.CurrencyFormat];
    for (int i = 0; i < 16; ++i)
        if (neg == QLatin1String(kNeg[i])) s.NegCurrFormat = i;
}

// Position after the first token of `letter` in a converted format, skipping quoted parts.
std::string SeparatorAfter(const std::string& format, char letter) {
    size_t i = 0;
    char quote = 0;
    for (; i < format.size(); ++i) {
        const char c = format[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == letter) {
            break;
        }
    }
    while (i < format.size() && format[i] == letter)
        ++i;
    std::string sep;
    for (; i < format.size(); ++i) {
        const char c = format[i];
        if (IsAsciiLetter(c)) break;
        if (c == '"' || c == '\'') {
            const size_t end = format.find(c, i + 1);
            // An unclosed quote ends the separator; what was collected so far is kept.
            if (end == std::string::npos) break;
            sep += format.substr(i + 1, end - i - 1);
            i = end;
            continue;
        }
        sep += c;
    }
    return sep;
}

// Two-digit years become four-digit years in a converted date format.
std::string WidenYears(const std::string& format) {
    std::string out;
    char quote = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (quote) {
            if (c == quote) quote = 0;
            out += c;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            out += c;
            continue;
        }
        if (c == 'y') {
            size_t j = i;
            while (j < format.size() && format[j] == 'y')
                ++j;
            out += "yyyy";
            // The loop's own increment then moves to the first character after the run.
            i = j - 1;
            continue;
        }
        out += c;
    }
    return out;
}

void FillDates(TFormatSettings& s, const QLocale& l) {
    s.ShortDateFormat = WidenYears(QtToDateTimeFormat(U8(l.dateFormat(QLocale::ShortFormat))));
    s.LongDateFormat = QtToDateTimeFormat(U8(l.dateFormat(QLocale::LongFormat)));
    s.ShortTimeFormat = QtToDateTimeFormat(U8(l.timeFormat(QLocale::ShortFormat)));
    s.LongTimeFormat = QtToDateTimeFormat(U8(l.timeFormat(QLocale::LongFormat)));
    s.TimeAMString = U8(l.amText());
    s.TimePMString = U8(l.pmText());
    // The format may start with day, month or year, so its first character selects the token:
    // "yyyy-mm-dd" gives "-". This needs ShortDateFormat to be converted already.
    s.DateSeparator =
        SeparatorAfter(s.ShortDateFormat, s.ShortDateFormat.empty() ? 'd' : s.ShortDateFormat[0]);
    if (s.DateSeparator.empty()) s.DateSeparator.assign(1, '/');
    // The conversion writes both of Qt's hour letters as "h", so this search works for 12-hour and
    // 24-hour formats alike.
    s.TimeSeparator = SeparatorAfter(s.LongTimeFormat, 'h');
    if (s.TimeSeparator.empty()) s.TimeSeparator.assign(1, ':');
    for (int m = 1; m <= 12; ++m) {
        s.ShortMonthNames[m - 1] = U8(l.monthName(m, QLocale::ShortFormat));
        s.LongMonthNames[m - 1] = U8(l.monthName(m, QLocale::LongFormat));
    }
    for (int d = 0; d < 7; ++d) {
        const int qtDay = d == 0 ? 7 : d; // Qt counts from Monday = 1
        s.ShortDayNames[d] = U8(l.dayName(qtDay, QLocale::ShortFormat));
        s.LongDayNames[d] = U8(l.dayName(qtDay, QLocale::LongFormat));
    }
}

std::string EnvValue(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// POSIX precedence: LC_ALL, then the category, then LANG.
std::string LocaleForCategory(const char* category) {
    for (const char* name : {"LC_ALL", category, "LANG"}) {
        std::string v = EnvValue(name);
        // A variable that is set but empty counts as unset, and the next one is tried.
        if (!v.empty()) return v;
    }
    return "C";
}

std::optional<TFormatSettings>& GlobalSettings() {
    // Stays empty until the first FormatSettings or SetFormatSettings call. Being local to the
    // function, it is also ready for callers that run during static initialization.
    static std::optional<TFormatSettings> settings;
    return settings;
}

} // namespace

TFormatSettings::TFormatSettings() {
    for (int i = 0; i < 12; ++i) {
        ShortMonthNames[i] = kShortMonths[i];
        LongMonthNames[i] = kLongMonths[i];
    }
    for (int i = 0; i < 7; ++i) {
        ShortDayNames[i] = kShortDays[i];
        LongDayNames[i] = kLongDays[i];
    }
}

TFormatSettings TFormatSettings::Create(std::string_view localeName) {
    TFormatSettings s;
    const std::string base = BaseLocaleName(localeName);
    if (base == "C") return s;
    const QLocale l = LocaleOf(base);
    // QLocale answers a name it doesn't know with its C locale; the record is then returned with
    // its defaults and LocaleName "C".
    if (l.language() == QLocale::C) return s;
    s.LocaleName = base;
    FillNumbers(s, l);
    FillCurrency(s, l);
    FillDates(s, l);
    return s;
}

TFormatSettings TFormatSettings::FromEnvironment() {
    const std::string numeric = BaseLocaleName(LocaleForCategory("LC_NUMERIC"));
    const std::string monetary = BaseLocaleName(LocaleForCategory("LC_MONETARY"));
    const std::string time = BaseLocaleName(LocaleForCategory("LC_TIME"));
    // The time locale supplies the whole record, and the number and currency fields are then laid
    // over it. With LANG=en_US and LC_NUMERIC=de_DE, dates stay English while the decimal
    // separator becomes ",".
    TFormatSettings s = Create(time);
    const TFormatSettings n = numeric == time ? s : Create(numeric);
    s.DecimalSeparator = n.DecimalSeparator;
    s.ThousandSeparator = n.ThousandSeparator;
    s.ListSeparator = n.ListSeparator;
    // The number fields of s may have changed by now, but only currency fields are taken from this
    // copy, and those still come from the time locale.
    const TFormatSettings m = monetary == time ? s : Create(monetary);
    s.CurrencyString = m.CurrencyString;
    s.CurrencyFormat = m.CurrencyFormat;
    s.NegCurrFormat = m.NegCurrFormat;
    s.CurrencyDecimals = m.CurrencyDecimals;
    // The record can mix three locales; its name is that of the numeric one.
    s.LocaleName = numeric;
    return s;
}

const TFormatSettings& FormatSettings() {
    auto& g = GlobalSettings();
    // The environment is read once, so later changes to it have no effect. A SetFormatSettings
    // call made earlier prevents the reading altogether.
    if (!g) g = TFormatSettings::FromEnvironment();
    return *g;
}

void SetFormatSettings(const TFormatSettings& settings) {
    GlobalSettings() = settings;
}

// Scans from left to right, taking a quoted text, a single non-letter or a run of one letter at a
// time. "dd.MM.yy" becomes "dd.mm.yy" and "h:mm AP" becomes "h:nn ampm".
std::string QtToDateTimeFormat(std::string_view qt) {
    std::string out;
    auto literal = [&out](const std::string& text) {
        if (text.empty()) return;
        // Text that contains a double quote is wrapped in single quotes, so its own quote does not
        // end it early.
        const char q = text.find('"') == std::string::npos ? '"' : '\'';
        out += q;
        out += text;
        out += q;
    };
    for (size_t i = 0; i < qt.size();) {
        const char c = qt[i];
        if (c == '\'') {
            // Qt quotes with single quotes; two of them stand for one quote character.
            std::string text;
            size_t j = i + 1;
            if (j < qt.size() && qt[j] == '\'') {
                literal("'");
                i = j + 1;
                continue;
            }
            for (; j < qt.size(); ++j) {
                if (qt[j] == '\'') {
                    // A doubled quote inside quoted text is one quote character, so 'o''clock'
                    // yields "o'clock" as a literal.
                    if (j + 1 < qt.size() && qt[j + 1] == '\'') {
                        text += '\'';
                        ++j;
                        continue;
                    }
                    break;
                }
                text += qt[j];
            }
            literal(text);
            i = j + 1;
            continue;
        }
        if (!IsAsciiLetter(c)) {
            if (c == '"')
                literal("\"");
            else
                out += c;
            ++i;
            continue;
        }
        size_t j = i;
        while (j < qt.size() && qt[j] == c)
            ++j;
        const size_t n = j - i;
        switch (c) {
        case 'd':
            out.append(std::min<size_t>(n, 4), 'd');
            break;
        case 'M':
            // Qt tells months from minutes by case. The target uses "m" for months, so minutes
            // must become "n".
            out.append(std::min<size_t>(n, 4), 'm');
            break;
        case 'y':
            out += n <= 2 ? "yy" : "yyyy";
            break;
        case 'h':
        case 'H':
            out.append(std::min<size_t>(n, 2), 'h');
            break;
        case 'm':
            out.append(std::min<size_t>(n, 2), 'n');
            break;
        case 's':
            out.append(std::min<size_t>(n, 2), 's');
            break;
        case 'z':
            out += n >= 3 ? "zzz" : "z";
            break;
        case 'A':
        case 'a':
            out += "ampm";
            // The run holds only the "A", so the "P" of "AP" is consumed here; otherwise it would
            // come out as a literal letter.
            if (j < qt.size() && (qt[j] == 'P' || qt[j] == 'p')) ++j;
            break;
        case 't':
            // Time-zone names have no place in the platform's time formats.
            while (!out.empty() && out.back() == ' ')
                out.pop_back();
            break;
        default:
            // Letters without a counterpart are quoted, so they show as text and are not read as
            // tokens.
            literal(std::string(qt.substr(i, n)));
            break;
        }
        i = j;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

} // namespace vq
