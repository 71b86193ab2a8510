// Conversion between Qt's values (QVariant, QMetaType) and the platform's variants and field
// types, shared by the Qt Sql and item-model data sets.
#pragma once

#include "kolvex/platform/field.h"
#include "kolvex/platform/variant.h"

#include <QMetaType>
#include <QVariant>

#include <string_view>

namespace vq::data {

// The field type for values of a Qt type (strings for types without a better match).
TFieldType FieldTypeOfMeta(QMetaType type);
// The field type for a declared SQL column type ("VARCHAR(20)", "DATE", "DECIMAL(10,2)");
// ftUnknown for an empty declaration. `size` gets the length in brackets of text types.
TFieldType FieldTypeOfDeclared(std::string_view declared, int* size = nullptr);

// Reads a Qt value into the kind the field type expects. Null stays null. Dates arrive as
// QDate/QDateTime/QTime, ISO 8601 text, Julian day numbers (reals) or Unix seconds (integers),
// as SQLite keeps them. A value the type cannot hold is kept as it came (as text), so that
// nothing stored is lost or replaced.
void FromQVariant(const QVariant& value, TFieldType type, Variant& out);
// A variant as a Qt value for binding.
QVariant ToQVariant(const Variant& value);

} // namespace vq::data
