// Data sets and data sources: the record cursor that reports walk (active state, First, Next,
// Eof, record count) with its fields, the link through which report elements reach it, and data
// links that hear of its opening, closing and moving.
#pragma once

#include "kolvex/platform/component.h"
#include "kolvex/platform/field.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vq {

class TDataSource;
class TDataLink;

namespace detail {

// Listeners that may leave or join while a notice goes round: a listener that leaves is blanked
// and swept out when the round ends, one that joins hears the rest of the round.
template <class T> class TListenerList {
public:
    bool Empty() const { return FCount == 0; }
    void Add(T* item) {
        FItems.push_back(item);
        ++FCount;
    }
    void Remove(const T* item) {
        auto it = std::find(FItems.begin(), FItems.end(), item);
        if (it == FItems.end()) return;
        --FCount;
        if (FDepth > 0)
            *it = nullptr;
        else
            FItems.erase(it);
    }
    template <class F> void ForEach(F&& f) {
        struct Round {
            TListenerList& L;
            explicit Round(TListenerList& l) : L(l) { ++L.FDepth; }
            ~Round() {
                if (--L.FDepth == 0) std::erase(L.FItems, nullptr);
            }
        } round(*this);
        for (size_t i = 0; i < FItems.size(); ++i)
            if (T* item = FItems[i]) f(*item);
    }

private:
    std::vector<T*> FItems;
    size_t FCount = 0;
    int FDepth = 0;
};

} // namespace detail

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
    // Numeric fields: amounts, read as the currency variant (exact to four decimal places) and
    // shown in the currency format when no display format is given.
    bool Currency = false;
    // EDatabaseError for display values on a field that is not Boolean, or Currency on one that
    // is not a floating-point or currency field.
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
    bool Eof() const { return FEof && !FPresented; }
    // On the first record (and when empty).
    bool Bof() const { return FBof; }
    bool IsEmpty() const { return FActive && FEof && FBof; }
    // Number of records; 0 when closed.
    int GetRecordCount();
    // 1-based number of the current record (the last one at the end), 0 when closed or empty.
    int GetRecNo() const { return FActive && !(FEof && FBof) ? FRecNo : 0; }

    // The field values of the current record, copied into values (reusing its room).
    void CopyCurrentRecord(std::vector<Variant>& values);
    // While a record copied earlier is presented, the fields read its values and Eof is false:
    // the bands that close a run of records print after the walk has moved past its last
    // record. None presents the current record again; the copy must outlive the presentation.
    void PresentRecord(const std::vector<Variant>* values) { FPresented = values; }
    bool IsPresenting() const { return FPresented != nullptr; }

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

    // The source of the master whose current record chooses this data set's records (none by
    // default). Data sets that follow a master publish a setter.
    TDataSource* GetMasterSource() const;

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

    // Follows the master of a source (none: no master). EDatabaseError when the source's data
    // set is this one or follows it, which would make a circle.
    void SetMasterSource(TDataSource* source);
    // The master's data set while it is reached, enabled and open on a record (not at the end,
    // not empty); else none, and a data set that follows a master then has no records.
    TDataSet* MasterRecord() const;
    // The master opened, closed or moved, or the master source changed, while this data set
    // is open: take the records of the master's current record (activeChanged: the master's
    // fields may be new). The cursor then goes to the first record, which the data set's own
    // links hear of. Nested changes reached through a circle of sources are ignored.
    virtual void MasterChanged(bool activeChanged) { (void)activeChanged; }

private:
    friend class TField;
    friend class TDataSource;
    class TMasterLink;
    void ReadFieldValue(const TField& field, Variant& value);
    void Reindex();
    // Strict: a name without a field, or a setting the field cannot take, raises EDatabaseError.
    void ApplyFieldSettings(bool strict);
    bool PositionFirst();
    void MasterEvent(bool activeChanged);
    void NotifyActiveChanged();
    void NotifyRecordChanged();

    std::vector<std::unique_ptr<TField>> FFields;
    std::vector<std::pair<std::string, std::unique_ptr<TFieldSettings>>> FFieldSettings;
    bool FActive = false;
    bool FEof = true;
    bool FBof = true;
    int FRecNo = 0;
    const std::vector<Variant>* FPresented = nullptr;
    bool FInMasterEvent = false;
    // Sources that have links; empty when nobody listens, so a move costs one test.
    detail::TListenerList<TDataSource> FListeners;
    std::unique_ptr<TMasterLink> FMasterLink;
};

class TDataSource : public TComponent {
public:
    explicit TDataSource(TComponent* owner = nullptr) : TComponent(owner) {}
    ~TDataSource() override;

    std::string ClassName() const override { return "TDataSource"; }
    // The linked data set; becomes none when that data set is destroyed.
    TDataSet* GetDataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* dataSet);
    // A disabled source passes no notices and its links are inactive; enabling or disabling it
    // is an active change to its links.
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool enabled);

    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TDataSet;
    friend class TDataLink;
    void AddLink(TDataLink* link);
    void RemoveLink(TDataLink* link);
    // Listens to the data set while it has links and a data set, and not otherwise.
    void UpdateListening();
    // A notice of the data set to the links (none while disabled).
    void Notify(bool active);
    // The data set is being destroyed: forget it before its removal notice.
    void DataSetGone();

    TDataSet* FDataSet = nullptr;
    TDataSet* FListenedTo = nullptr;
    bool FEnabled = true;
    detail::TListenerList<TDataLink> FLinks;
};

// Hears, through a data source, when the source's data set opens or closes and when its
// current record changes. Registering costs nothing per record: a data set without links tests
// one flag when it moves. A destroyed source leaves its links without a source and without a
// notice.
class TDataLink {
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    TDataSource* GetDataSource() const { return FDataSource; }
    // Changing the source is an active change.
    void SetDataSource(TDataSource* source);
    // The source's data set (none without a source).
    TDataSet* GetDataSet() const;
    // There is an enabled source whose data set is open.
    bool GetActive() const;

protected:
    // The data set opened or closed, or the source reaches another data set, was enabled or
    // disabled, or is another source.
    virtual void ActiveChanged() {}
    // The current record changed: the data set moved (onto a record or past the last).
    virtual void RecordChanged() {}

private:
    friend class TDataSource;
    TDataSource* FDataSource = nullptr;
};

// Case-insensitive comparison of field names (Unicode letters too).
bool SameFieldName(std::string_view a, std::string_view b);

} // namespace vq
