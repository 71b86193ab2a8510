// Data binding of printable controls: a field of the data source's data set, or a formula the
// report evaluates. A template over the control it binds, so that controls of higher modules
// (barcodes) bind the same way as the text controls.
#pragma once

#include "kolvex/platform/dataset.h"
#include "kolvex/platform/field.h"
#include "kolvex/platform/variant.h"
#include "kolvex/report/control.h"
#include "kolvex/utils/assign.h"

#include <string>

namespace vq {

// Data binding shared by the data text and the data memo: a field of the data source's data set,
// or a formula the report evaluates.
template <class Base> class TVQDataBound : public Base {
public:
    explicit TVQDataBound(TComponent* owner = nullptr) : Base(owner) {}
    ~TVQDataBound() override = default;

    const std::string& GetDataField() const { return FDataField; }
    // A non-empty name clears DataFormula.
    void SetDataField(const std::string& value);
    const std::string& GetDataFormula() const { return FDataFormula; }
    // A non-empty formula clears DataField.
    void SetDataFormula(const std::string& value);
    TDataSource* GetDataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* value);
    TDataSet* GetDataSet() const { return FDataSource ? FDataSource->GetDataSet() : nullptr; }
    TDataSource* GetBoundDataSource() const override { return FDataSource; }

    void Notification(TComponent* component, TOperation operation) override;

protected:
    // The field DataField names in the data set, or none; found once and kept while the data
    // set keeps it at the same place (names are compared without regard to case, too slow to
    // repeat for every record).
    TField* FindDataField(TDataSet& dataSet);
    // The caption while not preparing: FriendlyName, the field's display label (its name when
    // there is no such field), the formula in parentheses, or the element's name.
    std::string DesignDataText() const;
    // The formula's value from the report (unassigned outside one).
    Variant EvaluateFormula();

    std::string FDataField;
    std::string FDataFormula;
    TDataSource* FDataSource = nullptr;

private:
    TField* FFieldCache = nullptr;
    int FFieldCacheIndex = -1;
};

template <class Base> inline void TVQDataBound<Base>::SetDataField(const std::string& value) {
    if (!AssignIfChanged(FDataField, value)) return;
    if (!value.empty()) FDataFormula.clear();
    this->MakeCaption();
}

template <class Base> inline void TVQDataBound<Base>::SetDataFormula(const std::string& value) {
    if (!AssignIfChanged(FDataFormula, value)) return;
    if (!value.empty()) FDataField.clear();
    this->MakeCaption();
}

template <class Base> inline void TVQDataBound<Base>::SetDataSource(TDataSource* value) {
    if (value == FDataSource) return;
    if (FDataSource) this->RemoveFreeNotification(FDataSource);
    FDataSource = value;
    if (value) this->FreeNotification(value);
    FFieldCache = nullptr;
    this->MakeCaption();
}

template <class Base>
inline void TVQDataBound<Base>::Notification(TComponent* component, TOperation operation) {
    Base::Notification(component, operation);
    if (operation == opRemove && component == FDataSource) {
        FDataSource = nullptr;
        FFieldCache = nullptr;
    }
}

template <class Base> inline TField* TVQDataBound<Base>::FindDataField(TDataSet& dataSet) {
    if (FDataField.empty()) return nullptr;
    if (FFieldCache && FFieldCacheIndex >= 0 && FFieldCacheIndex < dataSet.GetFieldCount() &&
        &dataSet.GetField(FFieldCacheIndex) == FFieldCache &&
        FFieldCache->GetFieldName() == FDataField)
        return FFieldCache;
    FFieldCache = dataSet.FindField(FDataField);
    FFieldCacheIndex = FFieldCache ? FFieldCache->GetIndex() : -1;
    return FFieldCache;
}

template <class Base> inline std::string TVQDataBound<Base>::DesignDataText() const {
    if (!this->GetFriendlyName().empty()) return this->GetFriendlyName();
    if (!FDataField.empty()) {
        if (TDataSet* dataSet = GetDataSet())
            if (TField* field = dataSet->FindField(FDataField)) return field->GetDisplayLabel();
        return FDataField;
    }
    if (!FDataFormula.empty()) return "(" + FDataFormula + ")";
    return this->GetName();
}

template <class Base> inline Variant TVQDataBound<Base>::EvaluateFormula() {
    TVQReportFacts* report = this->FindReportFacts();
    return report ? report->Parse(this, FDataFormula) : Variant();
}

} // namespace vq
