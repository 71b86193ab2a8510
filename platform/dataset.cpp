// The record cursor shared by every data set, and data sources.
#include "kolvex/platform/dataset.h"

#include "kolvex/platform/exception.h"

#include <QString>

#include <algorithm>

namespace vq {

bool SameFieldName(std::string_view a, std::string_view b) {
    if (a.size() == b.size()) {
        bool ascii = true;
        for (size_t i = 0; i < a.size(); ++i) {
            unsigned char x = static_cast<unsigned char>(a[i]),
                          y = static_cast<unsigned char>(b[i]);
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
    const QString qa = QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()));
    const QString qb = QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size()));
    return qa.compare(qb, Qt::CaseInsensitive) == 0;
}

TDataSet::TDataSet(TComponent* owner) : TComponent(owner) {}

TDataSet::~TDataSet() = default;

void TDataSet::DatabaseError(const std::string& message) const {
    throw EDatabaseError(GetName().empty() ? message : GetName() + ": " + message);
}

void TFieldSettings::ApplyTo(TField& field) const {
    if (!DisplayLabel.empty()) field.SetDisplayLabel(DisplayLabel);
    if (!DisplayFormat.empty()) field.SetDisplayFormat(DisplayFormat);
    if (!EditFormat.empty()) field.SetEditFormat(EditFormat);
    if (!EditMask.empty()) field.SetEditMask(EditMask);
    if (DisplayValues.empty()) return;
    auto* boolean = dynamic_cast<TBooleanField*>(&field);
    if (!boolean)
        throw EDatabaseError("Field '" + field.GetFieldName() +
                             "' is not a Boolean field and has no DisplayValues");
    boolean->SetDisplayValues(DisplayValues);
}

TFieldSettings& TDataSet::FieldSettings(const std::string& fieldName) {
    for (auto& [name, settings] : FFieldSettings)
        if (SameFieldName(name, fieldName)) return *settings;
    FFieldSettings.emplace_back(fieldName, std::make_unique<TFieldSettings>());
    return *FFieldSettings.back().second;
}

void TDataSet::ApplyFieldSettings() {
    for (const auto& [name, settings] : FFieldSettings) {
        TField* field = FindField(name);
        if (!field) DatabaseError("Field '" + name + "' not found (it has display settings)");
        try {
            settings->ApplyTo(*field);
        } catch (const EDatabaseError& e) {
            DatabaseError(e.what());
        }
    }
}

void TDataSet::SetActive(bool active) {
    if (active)
        Open();
    else
        Close();
}

void TDataSet::Open() {
    if (FActive) return;
    try {
        InternalOpen();
        ApplyFieldSettings();
        FActive = true;
        First();
    } catch (...) {
        FActive = false;
        FEof = FBof = true;
        FRecNo = 0;
        try {
            InternalClose();
        } catch (...) {
            // the first error is the one to report
        }
        throw;
    }
}

void TDataSet::Close() {
    if (!FActive) return;
    FActive = false;
    FEof = FBof = true;
    FRecNo = 0;
    InternalClose();
}

void TDataSet::First() {
    if (!FActive) DatabaseError("Cannot perform this operation on a closed dataset");
    const bool any = InternalFirst();
    FBof = true;
    FEof = !any;
    FRecNo = any ? 1 : 0;
}

void TDataSet::Next() {
    if (!FActive) DatabaseError("Cannot perform this operation on a closed dataset");
    if (FEof) return;
    if (InternalNext()) {
        ++FRecNo;
        FBof = false;
    } else {
        FEof = true;
    }
}

bool TDataSet::InternalPrior() {
    DatabaseError("Operation not allowed on a unidirectional dataset");
}

void TDataSet::Prior() {
    if (!FActive) DatabaseError("Cannot perform this operation on a closed dataset");
    if (FBof && !FEof) return;
    if (FEof) {
        if (FRecNo == 0 || !InternalPrior()) return; // empty
        FEof = false;
        FBof = false;
        return;
    }
    // As on the host platform, Bof turns true only when a move before the first record fails.
    if (InternalPrior()) {
        --FRecNo;
        FBof = false;
    } else {
        FBof = true;
    }
}

int TDataSet::MoveBy(int distance) {
    int moved = 0;
    for (; distance > 0 && !FEof; --distance) {
        Next();
        if (!FEof) ++moved;
    }
    for (; distance < 0 && !FBof; ++distance) {
        const int before = FRecNo;
        Prior();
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

void TDataSet::ReadFieldValue(const TField& field, Variant& value) {
    if (!FActive) DatabaseError("Cannot perform this operation on a closed dataset");
    if (FEof) {
        value.SetNull();
        return;
    }
    InternalGetFieldValue(field.FIndex, value);
}

void TDataSet::SetFields(const std::vector<TFieldDef>& defs) {
    std::vector<std::unique_ptr<TField>> fields;
    fields.reserve(defs.size());
    for (const TFieldDef& def : defs) {
        auto old = std::find_if(FFields.begin(), FFields.end(), [&](const auto& f) {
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
    FFields = std::move(fields);
    Reindex();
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

void TDataSet::Reindex() {
    for (size_t i = 0; i < FFields.size(); ++i)
        FFields[i]->FIndex = static_cast<int>(i);
}

TDataSource::~TDataSource() = default;

void TDataSource::SetDataSet(TDataSet* dataSet) {
    if (FDataSet == dataSet) return;
    if (FDataSet) RemoveFreeNotification(FDataSet);
    FDataSet = dataSet;
    if (FDataSet) FreeNotification(FDataSet);
}

void TDataSource::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == FDataSet) FDataSet = nullptr;
}

} // namespace vq
