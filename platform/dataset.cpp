// The record cursor shared by every data set, data sources and the data links that hear of
// their data sets' changes.
#include "kolvex/platform/dataset.h"

#include "kolvex/platform/exception.h"

#include <QString>

#include <algorithm>

namespace vq {

// Keeps a record cursor over rows that a subclass supplies through its Internal methods, and
// reports openings, closings and moves. A call such as Next updates the cursor flags first and
// then notifies: the data set tells its listening sources, and each enabled source tells its
// links. A detail data set hangs on the same chain through its master link, so a master's move
// reaches MasterEvent, which takes new records and calls First, which in turn notifies the
// detail's own sources. Field reads pass through ReadFieldValue, which chooses between a presented
// copy, null and the live record. A source registers with its data set only while it has links.
bool SameFieldName(std::string_view a, std::string_view b) {
    if (a.size() == b.size()) {
        bool ascii = true;
        for (size_t i = 0; i < a.size(); ++i) {
            unsigned char x = static_cast<unsigned char>(a[i]),
                          y = static_cast<unsigned char>(b[i]);
            // The byte-wise folding below is right for ASCII alone, so one byte of a multi-byte
            // character sends the whole comparison to Qt.
            if (x >= 0x80 || y >= 0x80) {
                ascii = false;
                break;
            }
            if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
            if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
            if (x != y) return false;
        }
        if (ascii) return true;
    }
    // Names of unequal byte length come here too, because case can change the UTF-8 length: U+023A
    // takes two bytes and its lower case U+2C65 takes three.
    const QString qa = QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()));
    const QString qb = QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size()));
    return qa.compare(qb, Qt::CaseInsensitive) == 0;
}

// A data set's link to its master source.
class TDataSet::TMasterLink : public TDataLink {
public:
    explicit TMasterLink(TDataSet& detail) : FDetail(detail) {}

protected:
    void ActiveChanged() override { FDetail.MasterEvent(true); }
    void RecordChanged() override { FDetail.MasterEvent(false); }

private:
    // The data set owns this link through FMasterLink, so the reference stays valid for the link's
    // whole life.
    TDataSet& FDetail;
};

TDataSet::TDataSet(TComponent* owner) : TComponent(owner) {}

TDataSet::~TDataSet() {
    // Dropped first, while the derived part is already gone: the notices sent below could
    // otherwise come back through a circle of sources and run MasterEvent on a half-destroyed data
    // set.
    FMasterLink.reset();
    // The sources forget this data set before their removal notice, which comes once it is
    // gone; their links hear of it as an active change.
    FListeners.ForEach([](TDataSource& source) { source.DataSetGone(); });
}

void TDataSet::DatabaseError(const std::string& message) const {
    throw EDatabaseError(GetName().empty() ? message : GetName() + ": " + message);
}

// Settings are applied in order and a failed check throws midway, so the texts handled before it
// stay on the field.
void TFieldSettings::ApplyTo(TField& field) const {
    if (!DisplayLabel.empty()) field.SetDisplayLabel(DisplayLabel);
    if (!DisplayFormat.empty()) field.SetDisplayFormat(DisplayFormat);
    if (!EditFormat.empty()) field.SetEditFormat(EditFormat);
    if (!EditMask.empty()) field.SetEditMask(EditMask);
    // Only true is passed on; false leaves the field's own flag as it is.
    if (Currency) {
        if (!dynamic_cast<TFloatField*>(&field))
            throw EDatabaseError("Field '" + field.GetFieldName() + "' is a " +
                                 FieldTypeName(field.GetDataType()) +
                                 " field and cannot hold Currency amounts");
        field.SetCurrency(true);
    }
    if (DisplayValues.empty()) return;
    auto* boolean = dynamic_cast<TBooleanField*>(&field);
    if (!boolean)
        throw EDatabaseError("Field '" + field.GetFieldName() +
                             "' is not a Boolean field and has no DisplayValues");
    boolean->SetDisplayValues(DisplayValues);
}

// The settings sit behind unique_ptr, so a returned reference survives later additions to the
// vector. It ends with ClearFieldSettings or the data set.
TFieldSettings& TDataSet::FieldSettings(const std::string& fieldName) {
    for (auto& [name, settings] : FFieldSettings)
        if (SameFieldName(name, fieldName)) return *settings;
    FFieldSettings.emplace_back(fieldName, std::make_unique<TFieldSettings>());
    return *FFieldSettings.back().second;
}

// Strict serves Open, where a bad name or setting must fail. Otherwise unmatched names are skipped
// and a refused setting is dropped, while the remaining fields still get theirs.
void TDataSet::ApplyFieldSettings(bool strict) {
    for (const auto& [name, settings] : FFieldSettings) {
        TField* field = FindField(name);
        if (!field) {
            if (!strict) continue;
            DatabaseError("Field '" + name + "' not found (it has display settings)");
        }
        try {
            settings->ApplyTo(*field);
        } catch (const EDatabaseError& e) {
            // Raised again through DatabaseError to put the data set's name in front of the
            // field's message.
            if (strict) DatabaseError(e.what());
        }
    }
}

void TDataSet::SetActive(bool active) {
    if (active)
        Open();
    else
        Close();
}

// The order matters: InternalOpen defines the fields, the settings need those fields, and FActive
// must be true before the cursor moves because ReadFieldValue refuses a closed data set. Links are
// told last, outside the try, so an exception from a link does not undo the open.
void TDataSet::Open() {
    if (FActive) return;
    try {
        InternalOpen();
        ApplyFieldSettings(true);
        FActive = true;
        PositionFirst();
    } catch (...) {
        FActive = false;
        FEof = FBof = true;
        FRecNo = 0;
        try {
            // Runs even when InternalOpen itself failed, so an override of InternalClose must cope
            // with a half-finished open.
            InternalClose();
        } catch (...) {
            // the first error is the one to report
        }
        throw;
    }
    NotifyActiveChanged();
}

void TDataSet::Close() {
    if (!FActive) return;
    // The state is reset before InternalClose, so code reached from there already sees a closed
    // data set with no presented record.
    FActive = false;
    FEof = FBof = true;
    FPresented = nullptr;
    FRecNo = 0;
    InternalClose();
    NotifyActiveChanged();
}

// Sends no notice, which lets Open report an active change and First a record change from the same
// positioning. With records the state is Bof, not Eof, number 1; with none both flags are true and
// the number is 0.
bool TDataSet::PositionFirst() {
    const bool any = InternalFirst();
    FBof = true;
    FEof = !any;
    FRecNo = any ? 1 : 0;
    return any;
}

void TDataSet::First() {
    if (!FActive) DatabaseError("Cannot perform this operation on a closed dataset");
    PositionFirst();
    NotifyRecordChanged();
}

void TDataSet::Next() {
    if (!FActive) DatabaseError("Cannot perform this operation on a closed dataset");
    if (FEof) return;
    if (InternalNext()) {
        ++FRecNo;
        FBof = false;
    } else {
        // FRecNo keeps the last record's number here: with three records, the third Next after
        // First leaves it at 3 with FEof set. Prior relies on this when it steps back from the
        // end.
        FEof = true;
    }
    // Sent for the step past the end as well, so that details learn that their master no longer
    // stands on a record.
    NotifyRecordChanged();
}

void TDataSet::NotifyActiveChanged() {
    if (!FListeners.Empty()) FListeners.ForEach([](TDataSource& source) { source.Notify(true); });
}

void TDataSet::NotifyRecordChanged() {
    if (!FListeners.Empty()) FListeners.ForEach([](TDataSource& source) { source.Notify(false); });
}

TDataSource* TDataSet::GetMasterSource() const {
    return FMasterLink ? FMasterLink->GetDataSource() : nullptr;
}

void TDataSet::SetMasterSource(TDataSource* source) {
    if (source == GetMasterSource()) return;
    // The chain of masters above the new one, each visited once (a circle made later through
    // a source's data set must not hold this walk).
    std::vector<const TDataSet*> seen;
    // If A follows B and B is now given a source on A, the walk starts at A, reaches B through A's
    // link and raises the error. This happens before the link is touched, so the old master stays
    // in place.
    for (const TDataSet* ds = source ? source->GetDataSet() : nullptr; ds;
         ds = ds->FMasterLink ? ds->FMasterLink->GetDataSet() : nullptr) {
        if (ds == this) DatabaseError("Circular data links are not allowed");
        // A repeated data set means a circle that does not contain this one; without the stop the
        // loop would not end.
        if (std::find(seen.begin(), seen.end(), ds) != seen.end()) break;
        seen.push_back(ds);
    }
    if (!FMasterLink) FMasterLink = std::make_unique<TMasterLink>(*this);
    // SetDataSource ends in ActiveChanged, so a data set that is already open takes the new
    // master's records at once.
    FMasterLink->SetDataSource(source);
}

TDataSet* TDataSet::MasterRecord() const {
    if (!FMasterLink || !FMasterLink->GetActive()) return nullptr;
    TDataSet* master = FMasterLink->GetDataSet();
    // GetActive has proved that the data set exists. Eof is false while the master presents a
    // copied record, so a master past its end still counts as being on a record then.
    return master->Eof() ? nullptr : master;
}

void TDataSet::MasterEvent(bool activeChanged) {
    // A closed detail has nothing to refresh. The flag drops notices that return here through a
    // circle and would otherwise recurse without end.
    if (!FActive || FInMasterEvent) return;
    struct Guard {
        bool& Flag;
        explicit Guard(bool& flag) : Flag(flag) { Flag = true; }
        // Clearing in the destructor covers the throwing path too; a flag left set would make the
        // detail deaf to its master.
        ~Guard() { Flag = false; }
    } guard(FInMasterEvent);
    try {
        MasterChanged(activeChanged);
    } catch (...) {
        // The old records no longer belong to the master's record, so the detail is shown as empty
        // and its links are told before the error travels on.
        FEof = FBof = true;
        FRecNo = 0;
        NotifyRecordChanged();
        throw;
    }
    // Still under the guard, so notices set off by this move cannot re-enter.
    First();
}

bool TDataSet::InternalPrior() {
    DatabaseError("Operation not allowed on a unidirectional dataset");
}

void TDataSet::Prior() {
    if (!FActive) DatabaseError("Cannot perform this operation on a closed dataset");
    if (FBof && !FEof) return;
    // FRecNo already names the last record, so coming back from the end does not decrement it:
    // with three records, the first Prior gives 3 and the next gives 2.
    if (FEof) {
        if (FRecNo == 0 || !InternalPrior()) return; // empty
        FEof = false;
        FBof = false;
        NotifyRecordChanged();
        return;
    }
    // As on the host platform, Bof turns true only when a move before the first record fails.
    if (InternalPrior()) {
        --FRecNo;
        FBof = false;
        NotifyRecordChanged();
    } else {
        // No notice, because the current record has not changed.
        FBof = true;
    }
}

int TDataSet::MoveBy(int distance) {
    int moved = 0;
    for (; distance > 0 && !FEof; --distance) {
        Next();
        // The step onto the end uses up distance but is not counted: on record 2 of 3, MoveBy(5)
        // reaches record 3, then the end, and returns 1.
        if (!FEof) ++moved;
    }
    for (; distance < 0 && !FBof; ++distance) {
        const int before = FRecNo;
        Prior();
        // Compares numbers because Prior may leave the record unchanged, as when it fails on the
        // first one. The result is negative for backward moves.
        if (FRecNo != before) --moved;
    }
    return moved;
}

int TDataSet::GetRecordCount() {
    return FActive ? InternalRecordCount() : 0;
}

TField& TDataSet::GetField(int index) const {
    if (index < 0 || index >= static_cast<int>(FFields.size())) RaiseListIndexError(index);
    return *FFields[static_cast<size_t>(index)];
}

TField* TDataSet::FindField(std::string_view name) const {
    for (const auto& f : FFields)
        if (SameFieldName(f->GetFieldName(), name)) return f.get();
    return nullptr;
}

TField& TDataSet::FieldByName(std::string_view name) const {
    TField* f = FindField(name);
    if (!f) DatabaseError("Field '" + std::string(name) + "' not found");
    return *f;
}

std::vector<std::string> TDataSet::GetFieldNames() const {
    std::vector<std::string> names;
    names.reserve(FFields.size());
    for (const auto& f : FFields)
        names.push_back(f->GetFieldName());
    return names;
}

// Reads through ReadFieldValue, so the values are in field order, as PresentRecord expects them,
// and are null at the end.
void TDataSet::CopyCurrentRecord(std::vector<Variant>& values) {
    values.resize(FFields.size());
    for (size_t i = 0; i < FFields.size(); ++i)
        ReadFieldValue(*FFields[i], values[i]);
}

void TDataSet::ReadFieldValue(const TField& field, Variant& value) {
    if (!FActive) DatabaseError("Cannot perform this operation on a closed dataset");
    // Tested before FEof, since a copy is presented just when the walk may already be past the
    // last record. A field beyond the copy's length reads null.
    if (FPresented) {
        const size_t index = static_cast<size_t>(field.FIndex);
        if (index < FPresented->size())
            value = (*FPresented)[index];
        else
            value.SetNull();
        return;
    }
    if (FEof) {
        value.SetNull();
        return;
    }
    InternalGetFieldValue(field.FIndex, value);
    // Amounts are exact to four places, whatever form the data set holds them in.
    if (value.Type() == varDouble && field.HoldsCurrency())
        value.SetCurrency(Currency::FromDouble(value.AsDouble()));
}

void TDataSet::SetFields(const std::vector<TFieldDef>& defs) {
    std::vector<std::unique_ptr<TField>> fields;
    fields.reserve(defs.size());
    for (const TFieldDef& def : defs) {
        auto old = std::find_if(FFields.begin(), FFields.end(), [&](const auto& f) {
            // Fields already taken over leave null pointers behind, hence the test of f; a
            // repeated definition therefore gets a new field. The name must match exactly here,
            // case included, unlike in FindField.
            return f && f->GetDataType() == def.DataType && f->GetFieldName() == def.Name;
        });
        if (old != FFields.end()) {
            fields.push_back(std::move(*old));
        } else {
            fields.push_back(CreateField(def.DataType, def.Name));
            fields.back()->FDataSet = this;
        }
        fields.back()->SetSize(def.Size);
    }
    // Old fields that no definition claimed are destroyed here, and pointers to them become
    // invalid.
    FFields = std::move(fields);
    Reindex();
    // A data set that makes its fields anew without a new open (a detail that changes how it
    // reads its query) gives them their settings here; Open checks them.
    ApplyFieldSettings(false);
}

TField& TDataSet::AddField(std::unique_ptr<TField> field) {
    if (FindField(field->GetFieldName()))
        DatabaseError("Duplicate field name '" + field->GetFieldName() + "'");
    field->FDataSet = this;
    FFields.push_back(std::move(field));
    Reindex();
    return *FFields.back();
}

void TDataSet::ClearFields() {
    if (FActive) DatabaseError("Cannot perform this operation on an open dataset");
    FFields.clear();
}

// FIndex is the index given to InternalGetFieldValue and used in presented copies, so it must
// equal the field's position after every change to FFields.
void TDataSet::Reindex() {
    for (size_t i = 0; i < FFields.size(); ++i)
        FFields[i]->FIndex = static_cast<int>(i);
}

TDataSource::~TDataSource() {
    // Clearing the links' pointers directly keeps their destructors from calling RemoveLink on a
    // destroyed source.
    FLinks.ForEach([](TDataLink& link) { link.FDataSource = nullptr; });
    if (FListenedTo) FListenedTo->FListeners.Remove(this);
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
    if (FDataSet == dataSet) return;
    if (FDataSet) RemoveFreeNotification(FDataSet);
    FDataSet = dataSet;
    if (FDataSet) FreeNotification(FDataSet);
    // Registration is settled before the links are told, so a link that reacts finds the new data
    // set and already hears its notices.
    UpdateListening();
    FLinks.ForEach([](TDataLink& link) { link.ActiveChanged(); });
}

void TDataSource::SetEnabled(bool enabled) {
    if (FEnabled == enabled) return;
    FEnabled = enabled;
    // Calls the links directly, because Notify stays silent once the source is disabled.
    FLinks.ForEach([](TDataLink& link) { link.ActiveChanged(); });
}

void TDataSource::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    // For a destroyed data set this matches only a source without links: one with links was
    // cleared by DataSetGone. FListenedTo is then null, so UpdateListening does not touch the dead
    // object.
    if (operation == opRemove && component && component == FDataSet) {
        FDataSet = nullptr;
        UpdateListening();
        FLinks.ForEach([](TDataLink& link) { link.ActiveChanged(); });
    }
}

void TDataSource::DataSetGone() {
    FDataSet = nullptr;
    // Cleared by hand, so that a link leaving during the round below does not make UpdateListening
    // reach into the dying data set.
    FListenedTo = nullptr;
    try {
        FLinks.ForEach([](TDataLink& link) { link.ActiveChanged(); });
    } catch (...) {
        // called from the data set's destructor, where nothing can be reported
    }
}

void TDataSource::AddLink(TDataLink* link) {
    FLinks.Add(link);
    UpdateListening();
}

void TDataSource::RemoveLink(TDataLink* link) {
    FLinks.Remove(link);
    UpdateListening();
}

void TDataSource::UpdateListening() {
    TDataSet* wanted = FLinks.Empty() ? nullptr : FDataSet;
    // Also prevents a second registration when another link joins, which would deliver each notice
    // twice.
    if (wanted == FListenedTo) return;
    if (FListenedTo) FListenedTo->FListeners.Remove(this);
    FListenedTo = wanted;
    if (FListenedTo) FListenedTo->FListeners.Add(this);
}

void TDataSource::Notify(bool active) {
    if (!FEnabled) return;
    if (active)
        FLinks.ForEach([](TDataLink& link) { link.ActiveChanged(); });
    else
        FLinks.ForEach([](TDataLink& link) { link.RecordChanged(); });
}

TDataLink::~TDataLink() {
    if (FDataSource) FDataSource->RemoveLink(this);
}

void TDataLink::SetDataSource(TDataSource* source) {
    if (source == FDataSource) return;
    if (FDataSource) FDataSource->RemoveLink(this);
    FDataSource = source;
    if (FDataSource) FDataSource->AddLink(this);
    // Called last, and for a null source too, so an override sees the final state.
    ActiveChanged();
}

TDataSet* TDataLink::GetDataSet() const {
    return FDataSource ? FDataSource->GetDataSet() : nullptr;
}

bool TDataLink::GetActive() const {
    const TDataSet* ds = GetDataSet();
    return ds && FDataSource->GetEnabled() && ds->GetActive();
}

} // namespace vq
