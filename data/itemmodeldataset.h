// Any Qt item model that is a table of rows and columns, presented as a data set.
#pragma once

#include "kolvex/platform/dataset.h"

#include <QAbstractItemModel>
#include <QPointer>
#include <QtCore/qnamespace.h>

#include <string>
#include <utility>
#include <vector>

namespace vq {

// Rows are the model's top-level rows; field names come from the horizontal header (empty or
// repeated names become "Column<n>" or get a "_<n>" suffix); field types from the values of
// the first row unless set. Values are read with the given role (EditRole by default, falling
// back to DisplayRole where a model gives nothing for it). The model is not owned; when it is
// destroyed or shrinks while the data set is open, the missing values read null.
class TVQItemModelDataSet : public TDataSet {
public:
    explicit TVQItemModelDataSet(TComponent* owner = nullptr) : TDataSet(owner) {}
    std::string ClassName() const override { return "TVQItemModelDataSet"; }

    QAbstractItemModel* GetModel() const { return FModel.data(); }
    void SetModel(QAbstractItemModel* model);
    int GetRole() const { return FRole; }
    void SetRole(int role);
    void SetFieldType(const std::string& fieldName, TFieldType type);

protected:
    void InternalOpen() override;
    bool InternalFirst() override;
    bool InternalNext() override;
    bool InternalPrior() override;
    int InternalRecordCount() override;
    void InternalGetFieldValue(int index, Variant& value) override;

private:
    QVariant Data(int row, int column) const;

    QPointer<QAbstractItemModel> FModel;
    int FRole = Qt::EditRole;
    int FRow = 0;
    std::vector<TFieldType> FTypes;
    std::vector<std::pair<std::string, TFieldType>> FFieldTypes;
};

} // namespace vq
