// The published-property step of name resolution: reading and writing the published properties
// of an object by name, and the objects that class-typed properties hold.
#pragma once

#include "kolvex/parser/parser.h"

#include <functional>
#include <string>

namespace vq::published {

// The object a class-typed published property of object holds, or none.
TVQParserObject* ObjectProperty(TVQParserObject* object, const std::string& name);
// The property read by its kind into value; false when object publishes no property of that name.
bool ReadProperty(TVQParserObject* object, const std::string& name, Variant& value);
// The property set from value (conversion errors raise); false when there is no such property.
bool WriteProperty(TVQParserObject* object, const std::string& name, const Variant& value);

// Until the component classes publish their properties, the step asks this resolver.
struct TResolver {
    std::function<TVQParserObject*(TVQParserObject*, const std::string&)> Object;
    std::function<bool(TVQParserObject*, const std::string&, Variant&)> Read;
    std::function<bool(TVQParserObject*, const std::string&, const Variant&)> Write;
};
void SetResolver(TResolver resolver);

} // namespace vq::published
