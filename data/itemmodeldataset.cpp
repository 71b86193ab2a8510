// TVQItemModelDataSet: a cursor over the top-level rows of a QAbstractItemModel.
#include "kolvex/data/itemmodeldataset.h"

#include "kolvex/data/qtvalue_p.h"

#include <QAbstractItemModel>

namespace vq {

// Walks the rows of a Qt item model by a row number and reads cells only when asked. InternalOpen
// fixes the field names and types for as long as the data set is open, with FTypes holding one
// type per model column. The row count is not kept: each move and each read asks the model again,
// because it may shrink or vanish meanwhile. The model and the role can therefore change only
// while the data set is closed.
void TVQItemModelDataSet::SetModel(QAbstractItemModel* model) {
    if (GetActive()) DatabaseError("Cannot change the model of an open dataset");
    FModel = model;
}

void TVQItemModelDataSet::SetRole(int role) {
    if (GetActive()) DatabaseError("Cannot change the role of an open dataset");
    FRole = role;
}

// Setting a name again replaces its type. The list is consulted in InternalOpen, so a call on an
// open data set takes effect at the next opening.
void TVQItemModelDataSet::SetFieldType(const std::string& fieldName, TFieldType type) {
    for (auto& [name, t] : FFieldTypes)
        if (SameFieldName(name, fieldName)) {
            t = type;
            return;
        }
    FFieldTypes.emplace_back(fieldName, type);
}

// Does not test FModel; callers must have done so.
QVariant TVQItemModelDataSet::Data(int row, int column) const {
    const QModelIndex index = FModel->index(row, column);
    QVariant v = FModel->data(index, FRole);
    if (!v.isValid() && FRole == Qt::EditRole) v = FModel->data(index, Qt::DisplayRole);
    return v;
}

void TVQItemModelDataSet::InternalOpen() {
    if (!FModel) DatabaseError("No item model");
    const int columns = FModel->columnCount();
    const bool rows = FModel->rowCount() > 0;
    std::vector<TFieldDef> defs;
    FTypes.clear();
    for (int c = 0; c < columns; ++c) {
        TFieldDef def;
        def.Name = FModel->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toStdString();
        if (def.Name.empty()) def.Name = "Column" + std::to_string(c + 1);
        const std::string base = def.Name;
        // Three headers "Name" become "Name", "Name_2" and "Name_3". The test is repeated after
        // each change because a header may already carry such a suffix.
        for (int n = 2;; ++n) {
            bool taken = false;
            for (const TFieldDef& d : defs)
                taken = taken || SameFieldName(d.Name, def.Name);
            if (!taken) break;
            def.Name = base + "_" + std::to_string(n);
        }
        // Stays text when the model has no rows or the first value is null.
        TFieldType type = ftString;
        if (rows) {
            const QVariant v = Data(0, c);
            if (v.isValid() && !v.isNull()) type = data::FieldTypeOfMeta(v.metaType());
        }
        // Compared with the final name, so a type for the second "Name" column must be set under
        // "Name_2".
        for (const auto& [name, t] : FFieldTypes)
            if (SameFieldName(name, def.Name)) type = t;
        def.DataType = type;
        FTypes.push_back(type);
        defs.push_back(def);
    }
    SetFields(defs);
}

bool TVQItemModelDataSet::InternalFirst() {
    FRow = 0;
    return FModel && FModel->rowCount() > 0;
}

bool TVQItemModelDataSet::InternalNext() {
    const int count = FModel ? FModel->rowCount() : 0;
    // Stops at the row count, one past the last row, from where InternalPrior steps back onto the
    // last row.
    if (FRow < count) ++FRow;
    return FRow < count;
}

bool TVQItemModelDataSet::InternalPrior() {
    const int count = FModel ? FModel->rowCount() : 0;
    // If the model shrank from 6 rows to 3 with FRow at 5, FRow becomes 3 and the step below lands
    // on row 2, the last one left.
    if (FRow > count) FRow = count;
    if (FRow == 0) return false;
    --FRow;
    return true;
}

int TVQItemModelDataSet::InternalRecordCount() {
    return FModel ? FModel->rowCount() : 0;
}

void TVQItemModelDataSet::InternalGetFieldValue(int index, Variant& value) {
    if (!FModel || FRow >= FModel->rowCount() || index >= FModel->columnCount()) {
        value.SetNull();
        return;
    }
    data::FromQVariant(Data(FRow, index), FTypes[static_cast<size_t>(index)], value);
}

} // namespace vq
