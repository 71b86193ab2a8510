// An in-memory data set with typed fields, filled from code or from a CSV file, that may follow
// a master's current record through key fields.
#pragma once

#include "kolvex/platform/dataset.h"

#include <string>
#include <string_view>
#include <vector>

namespace vq {

class TVQMemoryDataSet : public TDataSet {
public:
    explicit TVQMemoryDataSet(TComponent* owner = nullptr) : TDataSet(owner) {}
    std::string ClassName() const override { return "TVQMemoryDataSet"; }

    // Defines a field (while closed); EDatabaseError for a duplicate name.
    TField& DefineField(const std::string& name, TFieldType type, int size = 0);
    // Appends a record. Values are converted to their field's type with the variant rules
    // (EConvertError naming the field when they cannot be); missing trailing values are null.
    void AppendRecord(const std::vector<Variant>& values);
    void ClearRecords();
    // Removes records and fields (while closed).
    void Clear();

    // Replaces records (and, when no fields are defined, the fields) from CSV text whose first
    // record names the columns. With defined fields, the header names them in any order (missing
    // ones stay null). Otherwise a column is typed by a ":type" suffix of its name (string,
    // integer, largeint, smallint, float, currency, boolean, date, time, datetime, memo, blob,
    // graphic) or else by its values: integers, numbers with ".", true/false, ISO dates and
    // date-times, or text. Values are read locale-independently: "." decimals, ISO dates. An
    // unquoted empty field is null. Errors name the source and the line. Loading while open
    // keeps the data set open, on its first record. Text is UTF-8; a text that is not valid
    // UTF-8 is read as Windows-1252 and the data set says so in GetEncodingWarning. A graphic
    // column holds base64 picture data or the name of a picture file in pictureFolder (the current
    // folder when empty); a name leading out of that folder is refused. Loading a file takes the
    // file's folder.
    void LoadFromCSV(std::string_view text, const std::string& sourceName = "CSV",
                     const std::string& pictureFolder = {});
    void LoadFromCSVFile(const std::string& path);
    // "<source>: not valid UTF-8, read as Windows-1252" after such a load, else empty.
    const std::string& GetEncodingWarning() const { return FEncodingWarning; }

    // A CSV file loaded (with LoadFromCSVFile) each time the data set opens; empty: the records
    // are the ones appended or loaded from code.
    const std::string& GetFileName() const { return FFileName; }
    void SetFileName(std::string fileName) { FFileName = std::move(fileName); }

    // With a master source and key fields, the data set shows only its records whose key fields
    // equal the master's fields of the same names on the master's current record, in their
    // order of appending; none when the master has no current record (closed, empty, at the
    // end) or a key of it is null. A key field missing here or in the master raises
    // EDatabaseError when the records are chosen. Both may change while open.
    using TDataSet::SetMasterSource;
    // Key field names separated by ";" ("CustNo;OrderNo").
    const std::string& GetMasterFields() const { return FMasterFields; }
    void SetMasterFields(const std::string& fields);

protected:
    void InternalOpen() override;
    bool InternalFirst() override;
    bool InternalNext() override;
    bool InternalPrior() override;
    int InternalRecordCount() override { return static_cast<int>(ViewCount()); }
    void InternalGetFieldValue(int index, Variant& value) override;
    void MasterChanged(bool activeChanged) override;

private:
    Variant Convert(const Variant& value, const TField& field, bool invariantText) const;
    // Chooses the records of the master's current record (all without a master link).
    void ChooseRows();
    void BuildIndex();
    bool KeyLess(size_t a, size_t b) const;
    bool HasNullKey(size_t row) const;
    size_t ViewCount() const { return FFiltered ? FHigh - FLow : FRows.size(); }
    size_t RowAt(size_t position) const { return FFiltered ? FIndex[FLow + position] : position; }
    void RowsChanged();

    std::string FFileName;
    std::string FEncodingWarning;
    std::vector<std::vector<Variant>> FRows;
    size_t FCursor = 0; // position among the records shown
    std::string FMasterFields;
    std::vector<std::string> FKeyNames;
    // Key fields here (indexes) and in the master, found when the master's fields may be new.
    std::vector<int> FKeyFields;
    std::vector<const TField*> FMasterKeys;
    // Rows with no null key, ordered by key and then by position; made when first needed.
    std::vector<size_t> FIndex;
    bool FIndexValid = false;
    bool FFiltered = false; // the records shown are FIndex[FLow, FHigh)
    size_t FLow = 0, FHigh = 0;
};

} // namespace vq
