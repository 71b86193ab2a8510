// The published-property step of name resolution: the objects that class-typed properties hold,
// and properties read and written by name in their variant form, through the property registry.
#pragma once

#include "kolvex/parser/parser.h"

#include <string>

namespace vq::published {

// The object a nested-object or component-link property of object holds, or none.
TVQParserObject* ObjectProperty(TVQParserObject& object, const std::string& name);
// The property read into value; false when object publishes no property of that name.
bool ReadProperty(TVQParserObject& object, const std::string& name, Variant& value);
// The property set from value (EPropertyError when the value does not suit it); false when
// object publishes no property of that name that takes a value.
bool WriteProperty(TVQParserObject& object, const std::string& name, const Variant& value);

} // namespace vq::published
