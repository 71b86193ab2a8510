// In-memory records, the CSV loader with type inference, and the records of a master's key.
#include "kolvex/data/memorydataset.h"

#include "kolvex/data/csvpicture_p.h"
#include "kolvex/data/csvreader_p.h"
#include "kolvex/platform/ansi.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/filecheck.h"
#include "kolvex/platform/formatdate.h"
#include "kolvex/platform/formatnumber.h"
#include "kolvex/platform/stringlist.h"

#include <QFile>

#include <algorithm>
#include <filesystem>
#include <optional>

namespace vq {

using data::TCsvRecord;

namespace {

// Keeps typed records in FRows, filled one by one or from CSV text, and shows either the whole
// list or the records that match a master's current record. A CSV load parses and converts the
// complete text before it replaces fields and rows. For a detail, FIndex lists row numbers sorted
// by key, and ChooseRows finds the matching stretch FLow to FHigh in it; the cursor is a position
// in that view, not in FRows. Code that removes or replaces rows must drop the index, because its
// entries are positions in FRows.
std::optional<TFieldType> TypeFromName(const std::string& name) {
    static const std::pair<const char*, TFieldType> kTypes[] = {
        {"string", ftString},     {"text", ftString},       {"integer", ftInteger},
        {"int", ftInteger},       {"largeint", ftLargeint}, {"bigint", ftLargeint},
        {"smallint", ftSmallint}, {"float", ftFloat},       {"double", ftFloat},
        {"currency", ftCurrency}, {"money", ftCurrency},    {"boolean", ftBoolean},
        {"bool", ftBoolean},      {"date", ftDate},         {"time", ftTime},
        {"datetime", ftDateTime}, {"memo", ftMemo},         {"blob", ftBlob},
        {"graphic", ftGraphic}};
    const std::string l = LowerAscii(name);
    for (const auto& [n, t] : kTypes)
        if (l == n) return t;
    return std::nullopt;
}

// Leading zeros mark codes ("007", zip codes), which stay text.
bool IsCode(std::string_view t) {
    t = TrimBlanks(t);
    // A sign is skipped first, so "-07" is a code too. "0" and "0.5" are not, since a digit has to
    // follow the zero.
    const size_t first = !t.empty() && (t.front() == '-' || t.front() == '+') ? 1 : 0;
    return t.size() > first + 1 && t[first] == '0' && t[first + 1] >= '0' && t[first + 1] <= '9';
}

// The code test comes first because "007" would otherwise parse as 7 and lose its zeros.
bool IsIntegerText(std::string_view t, std::int64_t& v) {
    return !IsCode(t) && TryStrToInt64(t, v);
}

// Takes just the two words. A column of 1 and 0 is therefore inferred as integer, while Convert
// accepts these digits for a field already declared Boolean.
bool IsBooleanText(std::string_view t, bool& b) {
    const std::string l = LowerAscii(TrimBlanks(t));
    if (l == "true") {
        b = true;
        return true;
    }
    if (l == "false") {
        b = false;
        return true;
    }
    return false;
}

bool IsDateText(std::string_view t, bool& hasTime, bool& dateOnly, TDateTime& d) {
    t = TrimBlanks(t);
    if (!TryIsoToDateTime(t, d)) return false;
    // A dash at the fifth place marks a date and a colon marks a time: "2024-03-05" sets dateOnly,
    // "2024-03-05 10:30" and "10:30" set hasTime. The length test also keeps t[4] within the text.
    const bool date = t.size() >= 10 && t[4] == '-';
    const bool time = t.find(':') != std::string_view::npos;
    hasTime = time;
    dateOnly = date && !time;
    return true;
}

// The narrowest type that every non-null value of a column has.
TFieldType InferType(const std::vector<TCsvRecord>& records, size_t column) {
    // Each type starts as possible and is struck out by the first value that does not fit. Record
    // 0 is the header and is not looked at.
    bool allInt = true, allInt32 = true, allFloat = true, allBool = true, allDate = true,
         allDateTime = true, allTime = true, any = false;
    for (size_t r = 1; r < records.size(); ++r) {
        const data::TCsvField& f = records[r].Fields[column];
        if (f.Text.empty()) continue; // null, or an empty text that says nothing about the type
        any = true;
        std::int64_t i;
        double d;
        bool b, hasTime, dateOnly;
        TDateTime dt;
        if (IsIntegerText(f.Text, i)) {
            // Decides between the two integer types: 3000000000 fits 64 bits but not 32, so one
            // such value makes the column ftLargeint.
            if (i < INT32_MIN || i > INT32_MAX) allInt32 = false;
        } else {
            allInt = false;
        }
        // Codes are tested again here, or a column of "007" would fail as integer and still pass
        // as float.
        if (IsCode(f.Text) || !TryStrToFloatInvariant(f.Text, d)) allFloat = false;
        if (!IsBooleanText(f.Text, b)) allBool = false;
        if (IsDateText(f.Text, hasTime, dateOnly, dt)) {
            if (!dateOnly) allDate = false;
            // A time without a date rules out ftDateTime, and a dash, which marks a date, rules
            // out ftTime. With "2024-03-05" and "2024-03-05 10:30" in one column, the second value
            // clears allDate, the first clears allTime, and ftDateTime remains.
            if (hasTime && !(TrimBlanks(f.Text).size() >= 10 && TrimBlanks(f.Text)[4] == '-'))
                allDateTime = false;
            if (TrimBlanks(f.Text).find('-') != std::string_view::npos) allTime = false;
        } else {
            allDate = allDateTime = allTime = false;
        }
    }
    if (!any) return ftString;
    // The order matters, as several flags can survive together: integers also read as floats, and
    // plain dates also leave allDateTime set. The narrower type has to be asked first.
    if (allInt) return allInt32 ? ftInteger : ftLargeint;
    if (allFloat) return ftFloat;
    if (allBool) return ftBoolean;
    if (allDate) return ftDate;
    if (allTime) return ftTime;
    if (allDateTime) return ftDateTime;
    return ftString;
}

// Binary types count as text here as well, since their values are held in strings. LoadFromCSV
// uses this to decide whether a quoted empty cell is an empty text or null.
bool IsTextType(TFieldType t) {
    return t == ftString || t == ftWideString || t == ftMemo || t == ftWideMemo || t == ftFmtMemo ||
           t == ftBlob || t == ftGraphic || t == ftBytes || t == ftVarBytes || t == ftGuid;
}

} // namespace

TField& TVQMemoryDataSet::DefineField(const std::string& name, TFieldType type, int size) {
    if (GetActive()) DatabaseError("Cannot perform this operation on an open dataset");
    if (name.empty()) DatabaseError("Field name missing");
    TField& f = AddField(CreateField(type, name));
    f.SetSize(size);
    // Records already present get a null for the new field, so that a field's index stays valid as
    // an index into each row.
    for (auto& row : FRows)
        row.emplace_back(Variant::Null());
    return f;
}

// Brings a value into the form its field stores. With invariantText, as for CSV cells, text is
// read without regard to local formats; without it, as for AppendRecord and master keys, the
// Variant's own conversions apply. Null and empty variants become null for any type.
Variant TVQMemoryDataSet::Convert(const Variant& v, const TField& field, bool invariantText) const {
    if (v.IsEmptyOrNull()) return Variant::Null();
    const TFieldType type = field.GetDataType();
    try {
        const bool text = v.Type() == varString;
        switch (type) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftAutoInc:
        case ftLargeint: {
            if (text && invariantText) {
                std::int64_t i;
                if (TryStrToInt64(v.StringRef(), i)) return Variant(i);
                double d;
                // A text such as "1e3" is no integer text but reads as a number, so it gets a
                // second chance as a float before it is refused.
                if (TryStrToFloatInvariant(v.StringRef(), d)) return Variant(d).AsType(varInt64);
                throw EConvertError("'" + v.StringRef() + "' is not a valid integer value");
            }
            std::int64_t i = v.AsInt64();
            if (type == ftSmallint && (i < -32768 || i > 32767))
                throw EConvertError(IntToStr(i) + " is out of the range of a small integer");
            if (type != ftLargeint && (i < INT32_MIN || i > INT32_MAX))
                throw EConvertError(IntToStr(i) + " is out of the range of an integer");
            return Variant(i);
        }
        case ftFloat:
        case ftBCD:
            if (text && invariantText) {
                double d;
                if (!TryStrToFloatInvariant(v.StringRef(), d))
                    throw EConvertError("'" + v.StringRef() +
                                        "' is not a valid floating point value");
                return Variant(d);
            }
            // An integer keeps its integer form in a float field instead of being turned into a
            // double.
            return v.IsInteger() ? v : Variant(v.AsDouble());
        case ftCurrency:
            if (text && invariantText) {
                static const TFormatSettings invariant;
                return Variant(StrToCurr(v.StringRef(), invariant));
            }
            return Variant(v.AsCurrency());
        case ftBoolean:
            if (text && invariantText) {
                bool b;
                if (IsBooleanText(v.StringRef(), b)) return Variant(b);
                const std::string t(TrimBlanks(v.StringRef()));
                if (t == "1" || t == "0") return Variant(t == "1");
                throw EConvertError("'" + v.StringRef() + "' is not a valid Boolean value");
            }
            return Variant(v.AsBoolean());
        case ftDate:
        case ftTime:
        case ftDateTime:
        case ftTimeStamp: {
            if (text) {
                TDateTime d;
                // ISO form is tried first in both modes; the local date format is a fallback for
                // values that do not come from a CSV file.
                if (TryIsoToDateTime(v.StringRef(), d) ||
                    (!invariantText && TryStrToDateTime(v.StringRef(), d)))
                    return Variant::FromDateTime(d);
                throw EConvertError("'" + v.StringRef() + "' is not a valid date and time");
            }
            return Variant::FromDateTime(v.AsDateTime());
        }
        default:
            // A string for a text or binary field is passed on unchanged; any other value is
            // stored as its text.
            return IsTextType(type) && text ? v : Variant(VarToStr(v));
        }
    } catch (const Exception& e) {
        // Whatever Exception was raised leaves as EConvertError, with the field's name in front.
        // ChooseRows relies on that type to treat an unusable master value as matching no record.
        throw EConvertError("Field '" + field.GetFieldName() + "': " + e.what());
    }
}

void TVQMemoryDataSet::AppendRecord(const std::vector<Variant>& values) {
    const int count = GetFieldCount();
    if (static_cast<int>(values.size()) > count)
        DatabaseError("Record has " + std::to_string(values.size()) + " values for " +
                      std::to_string(count) + " fields");
    std::vector<Variant> row;
    row.reserve(static_cast<size_t>(count));
    // Missing trailing values become null. The row is built completely before it is stored, so a
    // value that cannot be converted leaves the records as they were.
    for (int i = 0; i < count; ++i)
        row.push_back(i < static_cast<int>(values.size())
                          ? Convert(values[static_cast<size_t>(i)], GetField(i), false)
                          : Variant::Null());
    // Must be read before the row is added, because it decides below whether the view has just
    // received its first record.
    const bool wasEmpty = ViewCount() == 0;
    FRows.push_back(std::move(row));
    if (FIndexValid) {
        // The newest row goes after the rows of an equal key, so the order is kept.
        const size_t added = FRows.size() - 1;
        // The row has to be in FRows already, as KeyLess reads its key from there. A row with a
        // null key stays out of the index, just as in BuildIndex.
        if (!HasNullKey(added))
            FIndex.insert(std::upper_bound(FIndex.begin(), FIndex.end(), added,
                                           [this](size_t a, size_t b) { return KeyLess(a, b); }),
                          added);
    }
    // An insertion can shift or widen the matching stretch of the index, so FLow and FHigh are
    // searched again.
    if (FFiltered && GetActive()) ChooseRows();
    if (GetActive() && wasEmpty && ViewCount() > 0) First(); // the first record becomes current
}

void TVQMemoryDataSet::ClearRecords() {
    FRows.clear();
    RowsChanged();
    if (GetActive()) First();
}

void TVQMemoryDataSet::Clear() {
    if (GetActive()) DatabaseError("Cannot perform this operation on an open dataset");
    FRows.clear();
    RowsChanged();
    ClearFields();
}

// To be called after rows or key names change. While open, the view is chosen again at once; while
// closed, it only stops being filtered, and InternalOpen makes the next choice.
void TVQMemoryDataSet::RowsChanged() {
    FIndex.clear();
    FIndexValid = false;
    if (GetActive())
        ChooseRows();
    else
        FFiltered = false;
}

void TVQMemoryDataSet::SetMasterFields(const std::string& fields) {
    std::vector<std::string> names;
    // Running up to and including the text's length lets the last name end without a semicolon.
    // "A; B;" gives "A", "B" and an empty piece, which is dropped.
    for (size_t start = 0; start <= fields.size();) {
        size_t end = fields.find(';', start);
        if (end == std::string::npos) end = fields.size();
        const std::string_view name =
            TrimBlanks(std::string_view(fields).substr(start, end - start));
        if (!name.empty()) names.emplace_back(name);
        start = end + 1;
    }
    FMasterFields = fields;
    FKeyNames = std::move(names);
    // The resolved fields belong to the old names. They must go before RowsChanged, which resolves
    // and uses them at once when the data set is open.
    FKeyFields.clear();
    FMasterKeys.clear();
    RowsChanged();
    if (GetActive()) First();
}

void TVQMemoryDataSet::InternalOpen() {
    if (!FFileName.empty()) LoadFromCSVFile(FFileName);
    // Loading may just have replaced the fields, so key indexes, master field pointers and the
    // index are dropped before ChooseRows resolves them anew.
    FKeyFields.clear();
    FMasterKeys.clear();
    FIndex.clear();
    FIndexValid = false;
    ChooseRows();
}

void TVQMemoryDataSet::MasterChanged(bool activeChanged) {
    // A move to another master record keeps the cached field pointers; they are looked up again
    // after the master's active state has changed.
    if (activeChanged) FMasterKeys.clear();
    ChooseRows();
}

// Compares key fields in their listed order, the first difference deciding. Equal keys answer
// false both ways, as the sort and the binary searches require.
bool TVQMemoryDataSet::KeyLess(size_t a, size_t b) const {
    for (int k : FKeyFields) {
        const auto c =
            VarCompare(FRows[a][static_cast<size_t>(k)], FRows[b][static_cast<size_t>(k)]);
        if (c != 0) return c < 0;
    }
    return false;
}

bool TVQMemoryDataSet::HasNullKey(size_t row) const {
    for (int k : FKeyFields)
        if (FRows[row][static_cast<size_t>(k)].IsNull()) return true;
    return false;
}

void TVQMemoryDataSet::BuildIndex() {
    FIndex.clear();
    for (size_t r = 0; r < FRows.size(); ++r)
        if (!HasNullKey(r)) FIndex.push_back(r);
    // Stable, so records of equal key stay in the order they were added; AppendRecord keeps to the
    // same order.
    std::stable_sort(FIndex.begin(), FIndex.end(),
                     [this](size_t a, size_t b) { return KeyLess(a, b); });
    FIndexValid = true;
}

void TVQMemoryDataSet::ChooseRows() {
    FFiltered = GetMasterSource() && !FKeyNames.empty();
    // Set before the returns below, so that a filtered view for which no match can be worked out
    // is empty instead of keeping the previous master's rows.
    FLow = FHigh = 0;
    if (!FFiltered) return;
    if (FKeyFields.empty()) {
        // Collected in a local list first: if a name is unknown and FieldByName raises, FKeyFields
        // stays empty and the next call starts over instead of using half a key.
        std::vector<int> fields;
        for (const std::string& name : FKeyNames)
            fields.push_back(FieldByName(name).GetIndex());
        FKeyFields = std::move(fields);
        FIndexValid = false;
    }
    TDataSet* master = MasterRecord();
    if (!master) return;
    if (FMasterKeys.empty()) {
        std::vector<const TField*> fields;
        // The master's fields are sought under the same names as the key fields of this data set.
        for (const std::string& name : FKeyNames)
            fields.push_back(&master->FieldByName(name));
        FMasterKeys = std::move(fields);
    }
    // The master's values in the types of the key fields here; one that cannot be such a
    // value, or is null, equals no record.
    std::vector<Variant> key;
    key.reserve(FKeyFields.size());
    for (size_t k = 0; k < FKeyFields.size(); ++k) {
        try {
            key.push_back(Convert(FMasterKeys[k]->GetValue(), GetField(FKeyFields[k]), false));
        } catch (const EConvertError&) {
            return;
        }
        if (key.back().IsNull()) return;
    }
    if (!FIndexValid) BuildIndex();
    // One comparison for both searches: with rowFirst it answers whether the row sorts before the
    // key, otherwise whether the key sorts before the row. It must agree with the order of
    // KeyLess.
    auto compare = [this, &key](size_t row, bool rowFirst) {
        for (size_t k = 0; k < key.size(); ++k) {
            const auto c = VarCompare(FRows[row][static_cast<size_t>(FKeyFields[k])], key[k]);
            if (c != 0) return rowFirst ? c < 0 : c > 0;
        }
        return false;
    };
    // The 0 is a mere placeholder, since the comparison uses key instead. With sorted keys 3, 5,
    // 5, 8 and a master value of 5, low is 1 and high is 3, a view of two records; a value of 6
    // gives 3 and 3, an empty view.
    const auto low = std::lower_bound(FIndex.begin(), FIndex.end(), 0,
                                      [&](size_t row, int) { return compare(row, true); });
    const auto high = std::upper_bound(low, FIndex.end(), 0,
                                       [&](int, size_t row) { return compare(row, false); });
    FLow = static_cast<size_t>(low - FIndex.begin());
    FHigh = static_cast<size_t>(high - FIndex.begin());
}

void TVQMemoryDataSet::LoadFromCSV(std::string_view text, const std::string& sourceName,
                                   const std::string& pictureFolder) {
    FEncodingWarning.clear();
    std::string converted;
    if (!IsValidUtf8(text)) {
        // The view now points into converted, which is declared outside this block so that it
        // lives until the parsing is done.
        converted = AnsiToUtf8(text);
        text = converted;
        FEncodingWarning = sourceName + ": not valid UTF-8, read as Windows-1252";
    }
    const std::vector<TCsvRecord> records = data::ReadCsv(text, sourceName);
    if (records.empty()) throw EDatabaseError(sourceName + ":1: no header line");
    const TCsvRecord& header = records[0];
    const size_t columns = header.Fields.size();
    // Each record must match the header's width, because InferType and the conversion loop index
    // the fields by column without a check of their own.
    for (const TCsvRecord& r : records)
        if (r.Fields.size() != columns)
            throw EDatabaseError(sourceName + ":" + std::to_string(r.Line) + ": expected " +
                                 std::to_string(columns) + " fields, found " +
                                 std::to_string(r.Fields.size()));

    // Column -> field index.
    std::vector<int> target(columns, -1);
    std::vector<std::pair<std::string, TFieldType>> newFields;
    // Fields that exist already fix names and types: columns may come in any order, and a field
    // without a column stays null. Otherwise the header defines the fields.
    if (GetFieldCount() > 0) {
        for (size_t c = 0; c < columns; ++c) {
            const std::string& name = header.Fields[c].Text;
            TField* f = FindField(name);
            if (!f)
                throw EDatabaseError(sourceName + ":" + std::to_string(header.Line) + ": column '" +
                                     name + "' is not a field of the data set");
            target[c] = f->GetIndex();
        }
    } else {
        for (size_t c = 0; c < columns; ++c) {
            std::string name = header.Fields[c].Text;
            std::optional<TFieldType> type;
            // The last colon may introduce a type: "Price:currency" becomes a currency field
            // "Price". If what follows is no known type name, the colon and the rest stay part of
            // the field name.
            const size_t colon = name.rfind(':');
            if (colon != std::string::npos && colon > 0)
                if ((type = TypeFromName(name.substr(colon + 1)))) name.resize(colon);
            if (name.empty())
                throw EDatabaseError(sourceName + ":" + std::to_string(header.Line) + ": column " +
                                     std::to_string(c + 1) + " has no name");
            for (const auto& [n, t] : newFields)
                if (SameFieldName(n, name))
                    throw EDatabaseError(sourceName + ":" + std::to_string(header.Line) +
                                         ": duplicate column '" + name + "'");
            // A type given in the header wins over the values. A column of codes or of empty cells
            // can be given its type this way.
            newFields.emplace_back(name, type ? *type : InferType(records, c));
            target[c] = static_cast<int>(c);
        }
    }

    // Convert everything before touching the data set, so a bad line changes nothing.
    TVQMemoryDataSet scratch;
    for (const auto& [name, type] : newFields)
        scratch.DefineField(name, type);
    // Convert needs a TField for its type and its messages, so new fields are first built in the
    // scratch data set; existing ones are taken from this data set.
    const TDataSet& shape = newFields.empty() ? static_cast<const TDataSet&>(*this) : scratch;
    const int fieldCount = shape.GetFieldCount();
    std::vector<std::vector<Variant>> rows;
    rows.reserve(records.size() - 1);
    for (size_t r = 1; r < records.size(); ++r) {
        std::vector<Variant> row(static_cast<size_t>(fieldCount), Variant::Null());
        for (size_t c = 0; c < columns; ++c) {
            const data::TCsvField& cell = records[r].Fields[c];
            const TField& field = shape.GetField(target[c]);
            const TFieldType type = field.GetDataType();
            // An empty cell is null unless it is quoted and the field holds text: "" is an empty
            // string in a string field, but null in a number or graphic field.
            if (cell.Text.empty() && !(cell.Quoted && IsTextType(type) && type != ftGraphic))
                continue; // null
            try {
                row[static_cast<size_t>(target[c])] =
                    type == ftGraphic ? Variant(data::CsvPictureBytes(cell.Text, pictureFolder))
                                      : Convert(Variant(cell.Text), field, true);
            } catch (const Exception& e) {
                throw EDatabaseError(sourceName + ":" + std::to_string(records[r].Line) + ": " +
                                     e.what());
            }
        }
        rows.push_back(std::move(row));
    }

    const bool wasActive = GetActive();
    // DefineField refuses an open data set, so it is closed while fields and rows are replaced.
    if (wasActive) Close();
    if (!newFields.empty()) {
        ClearFields();
        for (const auto& [name, type] : newFields)
            DefineField(name, type);
    }
    FRows = std::move(rows);
    RowsChanged();
    if (wasActive) Open();
}

void TVQMemoryDataSet::LoadFromCSVFile(const std::string& path) {
    CheckFileToRead(path, kMaxCsvFileBytes, "a CSV file");
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError("Cannot open file \"" + path + "\": " + file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    // The CSV's own folder is where picture names are looked up. For a path without a folder this
    // is an empty string, which CsvPictureBytes takes as the current folder.
    LoadFromCSV(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), path,
                std::filesystem::path(path).parent_path().string());
}

bool TVQMemoryDataSet::InternalFirst() {
    FCursor = 0;
    return ViewCount() > 0;
}

bool TVQMemoryDataSet::InternalNext() {
    // The cursor may go one place past the last record and no further, so that InternalPrior can
    // step back from there onto the last one.
    if (FCursor < ViewCount()) ++FCursor;
    return FCursor < ViewCount();
}

bool TVQMemoryDataSet::InternalPrior() {
    if (FCursor == 0) return false;
    --FCursor;
    return true;
}

void TVQMemoryDataSet::InternalGetFieldValue(int index, Variant& value) {
    // Past the end, or in an empty view, fields read null; RowAt is asked only for a position
    // inside the view.
    if (FCursor >= ViewCount()) {
        value.SetNull();
        return;
    }
    const auto& row = FRows[RowAt(FCursor)];
    if (static_cast<size_t>(index) < row.size())
        value = row[static_cast<size_t>(index)];
    else
        value.SetNull();
}

} // namespace vq
