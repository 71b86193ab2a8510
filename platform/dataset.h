// Data sets and data sources: the record cursor that reports walk (active state, First, Next,
// Eof, record count) with its fields, and the link through which report elements reach it.
#pragma once

#include "kolvex/platform/component.h"
#include "kolvex/platform/field.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vq {

class TDataSource;

// Display settings for a field, kept by the data set under the field's name: fields are made
// when the data set opens, so the settings are applied to them at every open. Empty texts leave
// the field's own setting alone.
class TFieldSettings : public TPersistent {
public:
    std::string ClassName() const override { return "TFieldSettings"; }
    std::string DisplayLabel;
    std::string DisplayFormat;
    std::string EditFormat;
    // String fields: the mask applied to their display text.
    std::string EditMask;
    // Boolean fields: "true text;false text".
    std::string DisplayValues;
    // EDatabaseError for display values on a field that is not Boolean.
    void ApplyTo(TField& field) const;
};

// A column as a data set defines it when it opens.
struct TFieldDef {
    std::string Name;
    TFieldType DataType = ftString;
    int Size = 0;
};

// A component, so that forms own data sets and find them by name.
class TDataSet : public TComponent {
public:
    explicit TDataSet(TComponent* owner = nullptr);
    ~TDataSet() override;

    std::string ClassName() const override { return "TDataSet"; }

    bool GetActive() const { return FActive; }
    void SetActive(bool active);
    // Opens on the first record; errors leave the data set closed.
    void Open();
    void Close();

    void First();
    void Next();
    // Data sets that read forward only raise EDatabaseError.
    void Prior();
    // Moves by up to `distance` records (negative: back); the number of records moved.
    int MoveBy(int distance);
    // At the end: after Next on the last record, or on an empty data set. Fields read null.
    bool Eof() const { return FEof; }
    // On the first record (and when empty).
    bool Bof() const { return FBof; }
    bool IsEmpty() const { return FActive && FEof && FBof; }
    // Number of records; 0 when closed.
    int GetRecordCount();
    // 1-based number of the current record (the last one at the end), 0 when closed or empty.
    int GetRecNo() const { return FActive && !(FEof && FBof) ? FRecNo : 0; }

    int GetFieldCount() const { return static_cast<int>(FFields.size()); }
    // The field at a position; EListError out of range.
    TField& GetField(int index) const;
    // Names compared without regard to case; none when missing.
    TField* FindField(std::string_view name) const;
    // EDatabaseError "Field 'X' not found" when missing.
    TField& FieldByName(std::string_view name) const;
    std::vector<std::string> GetFieldNames() const;

    // The display settings kept for a field name (created empty on first use); applied when the
    // data set opens, where a name that matches no field fails the open.
    TFieldSettings& FieldSettings(const std::string& fieldName);
    const std::vector<std::pair<std::string, std::unique_ptr<TFieldSettings>>>&
    GetFieldSettings() const {
        return FFieldSettings;
    }
    void ClearFieldSettings() { FFieldSettings.clear(); }

protected:
    // Runs the query or prepares the rows and defines the fields (with SetFields); the cursor
    // goes to the first record afterwards through InternalFirst.
    virtual void InternalOpen() = 0;
    virtual void InternalClose() {}
    // Positions on the first record; false when there is none.
    virtual bool InternalFirst() = 0;
    // Moves to the next record; false when there is none (the cursor is then past the end).
    virtual bool InternalNext() = 0;
    // Moves to the previous record (from past the end: to the last); false when there is none.
    virtual bool InternalPrior();
    virtual int InternalRecordCount() = 0;
    // The value of a field of the current record, in the kind its class expects.
    virtual void InternalGetFieldValue(int index, Variant& value) = 0;

    // Makes the fields match the definitions: a field whose name and type are unchanged is kept
    // (with its formats and handlers, and callers' pointers to it), others are made anew.
    void SetFields(const std::vector<TFieldDef>& defs);
    // Adds a field at the end (for data sets that define their fields before opening).
    TField& AddField(std::unique_ptr<TField> field);
    void ClearFields();
    [[noreturn]] void DatabaseError(const std::string& message) const;

private:
    friend class TField;
    friend class TDataSource;
    void ReadFieldValue(const TField& field, Variant& value);
    void Reindex();
    void ApplyFieldSettings();

    std::vector<std::unique_ptr<TField>> FFields;
    std::vector<std::pair<std::string, std::unique_ptr<TFieldSettings>>> FFieldSettings;
    bool FActive = false;
    bool FEof = true;
    bool FBof = true;
    int FRecNo = 0;
};

class TDataSource : public TComponent {
public:
    explicit TDataSource(TComponent* owner = nullptr) : TComponent(owner) {}
    ~TDataSource() override;

    std::string ClassName() const override { return "TDataSource"; }
    // The linked data set; becomes none when that data set is destroyed.
    TDataSet* GetDataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* dataSet);
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool enabled) { FEnabled = enabled; }

    void Notification(TComponent* component, TOperation operation) override;

private:
    TDataSet* FDataSet = nullptr;
    bool FEnabled = true;
};

// Case-insensitive comparison of field names (Unicode letters too).
bool SameFieldName(std::string_view a, std::string_view b);

} // namespace vq
