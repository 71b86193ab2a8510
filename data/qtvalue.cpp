// Qt value conversions for the data sets over Qt Sql and Qt item models.
#include "kolvex/data/qtvalue_p.h"

#include "kolvex/platform/formatdate.h"
#include "kolvex/platform/stringlist.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringEncoder>
#include <QTime>

#include <charconv>
#include <cmath>
#include <string>

namespace vq::data {
namespace {

// A plain substring test, case-sensitive; FieldTypeOfDeclared lowercases the declaration before it
// asks.
bool Has(const std::string& s, const char* part) {
    return s.find(part) != std::string::npos;
}

// Text straight into the variant's own buffer; plain ASCII (most data) needs no encoder.
void SetUtf8(const QString& text, Variant& out) {
    std::string& buffer = out.StringBuffer();
    const qsizetype n = text.size();
    const QChar* chars = text.constData();
    // Sized for the ASCII case, one byte per UTF-16 unit. The loop below fills it and stops at the
    // first unit of 0x80 or above, leaving i as the length of the ASCII prefix.
    buffer.resize(static_cast<size_t>(n));
    qsizetype i = 0;
    for (; i < n; ++i) {
        const char16_t c = chars[i].unicode();
        if (c >= 0x80) break;
        buffer[static_cast<size_t>(i)] = static_cast<char>(c);
    }
    if (i == n) return;
    thread_local QStringEncoder encoder(QStringEncoder::Utf8);
    // requiredSpace is an upper bound, so the buffer is widened first and cut to the bytes really
    // written afterwards. For "Zoë" the loop stops at i = 2, the encoder adds two bytes behind
    // "Zo", and the last resize leaves 4.
    buffer.resize(static_cast<size_t>(i + encoder.requiredSpace(n - i)));
    char* end = encoder.appendToBuffer(buffer.data() + i, QStringView(chars + i, n - i));
    buffer.resize(static_cast<size_t>(end - buffer.data()));
}

// Strings and byte arrays are read in place through constData, which is valid only because typeId
// has just named the stored type. Bytes are passed on unchanged, with no encoding step; other
// types go through QVariant's own text conversion.
void SetText(const QVariant& v, Variant& out) {
    switch (v.typeId()) {
    case QMetaType::QString:
        SetUtf8(*static_cast<const QString*>(v.constData()), out);
        break;
    case QMetaType::QByteArray: {
        const QByteArray& b = *static_cast<const QByteArray*>(v.constData());
        out.SetString(std::string_view(b.constData(), static_cast<size_t>(b.size())));
        break;
    }
    default:
        SetUtf8(v.toString(), out);
        break;
    }
}

TDateTime FromQDate(const QDate& d) {
    TDateTime r = 0;
    TryEncodeDate(d.year(), d.month(), d.day(), r);
    return r;
}

TDateTime FromQTime(const QTime& t) {
    TDateTime r = 0;
    TryEncodeTime(t.hour(), t.minute(), t.second(), t.msec(), r);
    return r;
}

// SQLite's date forms: Julian day numbers and Unix seconds.
constexpr double kJulianDayOf18991230 = 2415018.5;

// Returns false before anything is written to out, so FromQVariant can still store the value as
// text.
bool DateFromVariant(const QVariant& v, Variant& out) {
    switch (v.typeId()) {
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        if (!d.isValid()) return false;
        out.SetDateTime(FromQDate(d));
        return true;
    }
    case QMetaType::QTime: {
        const QTime t = v.toTime();
        if (!t.isValid()) return false;
        out.SetDateTime(FromQTime(t));
        return true;
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid()) return false;
        // Date and time are taken as the QDateTime states them in its own time zone; nothing is
        // shifted to UTC or local time.
        out.SetDateTime(ComposeDateTime(FromQDate(dt.date()), FromQTime(dt.time())));
        return true;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        // Julian days begin at noon, hence the half in the constant: 2451545.0 becomes 36526.5,
        // noon on 1 January 2000.
        out.SetDateTime(v.toDouble() - kJulianDayOf18991230);
        return true;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // Seconds become a fraction of a day: 129600 gives UnixDateDelta + 1.5, noon on 2 January
        // 1970.
        out.SetDateTime(UnixDateDelta + static_cast<double>(v.toLongLong()) / 86400.0);
        return true;
    case QMetaType::QString: {
        // ISO dates are ASCII and short; read them without a temporary string.
        const QString& q = *static_cast<const QString*>(v.constData());
        char text[40];
        // This check keeps the copy below inside the array. Exactly 40 characters still fit,
        // because the parser gets a view with a length and no terminator is needed.
        if (q.size() > static_cast<qsizetype>(sizeof text)) return false;
        for (qsizetype i = 0; i < q.size(); ++i) {
            const char16_t c = q[i].unicode();
            if (c >= 0x80) return false;
            text[i] = static_cast<char>(c);
        }
        TDateTime d;
        if (TryIsoToDateTime(std::string_view(text, static_cast<size_t>(q.size())), d)) {
            out.SetDateTime(d);
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

// Bool counts as an integer here; a caller that must treat it differently has to exclude it, as
// the float branch of FromQVariant does.
bool IsIntegerMeta(int id) {
    return id == QMetaType::Int || id == QMetaType::UInt || id == QMetaType::LongLong ||
           id == QMetaType::ULongLong || id == QMetaType::Short || id == QMetaType::UShort ||
           id == QMetaType::Long || id == QMetaType::ULong || id == QMetaType::Char ||
           id == QMetaType::SChar || id == QMetaType::UChar || id == QMetaType::Bool;
}

} // namespace

TFieldType FieldTypeOfMeta(QMetaType type) {
    switch (type.id()) {
    case QMetaType::Bool:
        return ftBoolean;
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return ftSmallint;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
        return ftInteger;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        return ftLargeint;
    case QMetaType::Double:
    case QMetaType::Float:
        return ftFloat;
    case QMetaType::QDate:
        return ftDate;
    case QMetaType::QTime:
        return ftTime;
    case QMetaType::QDateTime:
        return ftDateTime;
    case QMetaType::QByteArray:
        return ftBlob;
    case QMetaType::QImage:
    case QMetaType::QPixmap:
        return ftGraphic;
    default:
        return ftString;
    }
}

// Works on a lowercased copy, from exact names to substring tests, so the order of the tests
// decides. "VARCHAR(20)" gives size 20 and base "varchar", which reaches the "char" test and
// becomes ftString.
TFieldType FieldTypeOfDeclared(std::string_view declared, int* size) {
    std::string d = LowerAscii(declared);
    const size_t bracket = d.find('(');
    if (size) {
        *size = 0;
        if (bracket != std::string::npos) {
            size_t i = bracket + 1;
            while (i < d.size() && d[i] == ' ')
                ++i;
            // from_chars skips no blanks, hence the loop above, and it leaves *size at 0 when no
            // number follows, as in "varchar(max)". It stops at the comma of "decimal(10,2)", so
            // size is 10 there.
            std::from_chars(d.data() + i, d.data() + d.size(), *size);
        }
    }
    // Without a bracket, substr takes the whole text. Blanks before the bracket, as in "varchar
    // (20)", are trimmed so that the exact comparisons match.
    std::string base = d.substr(0, bracket);
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    if (base.empty()) return ftUnknown;
    if (base == "date") return ftDate;
    if (base == "time") return ftTime;
    if (base == "datetime" || base == "timestamp" || base.starts_with("timestamp "))
        return ftDateTime;
    if (base.starts_with("bool")) return ftBoolean;
    if (base == "money" || base == "currency" || base == "smallmoney") return ftCurrency;
    // The exact integer names must come before the "int" substring test below, which would turn
    // "bigint" and "smallint" into ftInteger. The memo names likewise precede the "text" and
    // "clob" tests.
    if (base == "bigint" || base == "int8" || base == "unsigned big int") return ftLargeint;
    if (base == "smallint" || base == "tinyint" || base == "int2") return ftSmallint;
    if (base == "memo" || base == "clob" || base == "longtext" || base == "mediumtext" ||
        base == "ntext")
        return ftMemo;
    if (base == "image" || base == "graphic" || base == "picture" || base == "photo")
        return ftGraphic;
    // SQLite's affinity rules for everything else.
    if (Has(base, "int")) return ftInteger;
    if (Has(base, "char") || Has(base, "clob") || Has(base, "text")) return ftString;
    if (Has(base, "blob") || Has(base, "binary") || base == "bytea") return ftBlob;
    // Fixed-point decimals with up to four places are held exactly, as currency; more places
    // than that would be cut, so those stay floating point.
    if (Has(base, "dec") || Has(base, "numeric")) {
        // The scale is looked up in d because base has lost its brackets. "decimal(10,2)" has
        // scale 2 and gives ftBCD, "numeric(12,6)" gives ftFloat; with no comma the scale stays 0,
        // so a bare "decimal" is ftBCD.
        const size_t comma = d.find(',', bracket == std::string::npos ? d.size() : bracket);
        int scale = 0;
        if (comma != std::string::npos) {
            size_t i = comma + 1;
            while (i < d.size() && d[i] == ' ')
                ++i;
            std::from_chars(d.data() + i, d.data() + d.size(), scale);
        }
        return scale <= 4 ? ftBCD : ftFloat;
    }
    if (Has(base, "real") || Has(base, "floa") || Has(base, "doub") || base == "number")
        return ftFloat;
    return ftString;
}

// Each branch returns once it has stored a value of the expected kind. A branch that cannot
// convert breaks out of the switch and ends at SetText, as do the string, memo, blob and graphic
// types.
void FromQVariant(const QVariant& v, TFieldType type, Variant& out) {
    if (v.isNull()) { // also an invalid variant
        out.SetNull();
        return;
    }
    const int id = v.typeId();
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        if (IsIntegerMeta(id)) {
            out.SetInt64(v.toLongLong());
            return;
        }
        if (id == QMetaType::Double || id == QMetaType::Float) {
            // Kept as a double because toLongLong would round: 2.5 in an integer column stays 2.5.
            out.SetDouble(v.toDouble());
            return;
        }
        {
            // Mainly for numbers held as text: "42" is stored as 42, while "4x" leaves ok false
            // and is kept as text.
            bool ok = false;
            const qlonglong i = v.toLongLong(&ok);
            if (ok) {
                out.SetInt64(i);
                return;
            }
        }
        break;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        // Integers bypass double, which cannot hold every whole number above 2^53, such as
        // 9007199254740993.
        if (IsIntegerMeta(id) && id != QMetaType::Bool) {
            out.SetInt64(v.toLongLong());
            return;
        }
        {
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (ok) {
                out.SetDouble(d);
                return;
            }
        }
        break;
    case ftBoolean:
        // Any nonzero integer is true, including 2 and -1.
        if (id == QMetaType::Bool || IsIntegerMeta(id)) {
            out.SetBoolean(v.toLongLong() != 0);
            return;
        }
        if (id == QMetaType::QString) {
            // Blanks and letter case are ignored, so " TRUE " is true. Other words, such as "yes",
            // match neither test and remain text.
            const QString s = v.toString().trimmed();
            if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                s == QLatin1String("1")) {
                out.SetBoolean(true);
                return;
            }
            if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 ||
                s == QLatin1String("0")) {
                out.SetBoolean(false);
                return;
            }
        }
        break;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        if (DateFromVariant(v, out)) return;
        break;
    default:
        break;
    }
    SetText(v, out);
}

// Null and empty both become an invalid QVariant, which Qt Sql binds as NULL. The switch has no
// default: arrays leave it and are sent as the text VarToStr makes.
QVariant ToQVariant(const Variant& v) {
    switch (v.Type()) {
    case varEmpty:
    case varNull:
        return QVariant();
    case varBoolean:
        return QVariant(v.AsBoolean());
    case varInteger:
    case varInt64:
        return QVariant(static_cast<qlonglong>(v.AsInt64()));
    case varDouble:
        return QVariant(v.AsDouble());
    case varCurrency:
        return QVariant(v.AsDouble());
    case varDate: {
        // ISO text, the form SQLite compares and the other drivers accept.
        static const TFormatSettings invariant;
        // A value without a fraction is written as a date alone, so midnight carries no time:
        // 36526.0 gives "2000-01-01" and 36526.75 gives "2000-01-01 18:00:00". The pattern has no
        // milliseconds, so they are not sent.
        const TDateTime d = v.AsDateTime();
        return QVariant(QString::fromStdString(FormatDateTime(
            d == std::trunc(d) ? "yyyy-mm-dd" : "yyyy-mm-dd hh:nn:ss", d, invariant)));
    }
    case varString:
        return QVariant(QString::fromStdString(v.StringRef()));
    case varArray:
        break;
    }
    return QVariant(QString::fromStdString(VarToStr(v)));
}

} // namespace vq::data
