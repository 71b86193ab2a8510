// The published-property step over the property registry.
#include "kolvex/parser/published_p.h"

#include "kolvex/platform/component.h"
#include "kolvex/platform/properties.h"

namespace vq::published {

// Looks a property up by name in the registry and, depending on its kind, follows it to an object,
// reads it or writes it. A failed lookup gives null or false, which the parser's path search and
// SetPropValue use to go on to their next step.
TVQParserObject* ObjectProperty(TVQParserObject& object, const std::string& name) {
    const TPropInfo* prop = FindPropInfo(object, name);
    if (!prop) return nullptr;
    if (prop->Kind == tkClass) return GetObjectProp(object, *prop);
    if (prop->Kind == tkComponent) return GetComponentProp(object, *prop);
    return nullptr;
}

// When nothing is found, value is left untouched, so the empty Variant the parser passes in stays
// its answer.
bool ReadProperty(TVQParserObject& object, const std::string& name, Variant& value) {
    const TPropInfo* prop = FindPropInfo(object, name);
    if (!prop) return false;
    value = GetPropValue(object, *prop);
    return true;
}

bool WriteProperty(TVQParserObject& object, const std::string& name, const Variant& value) {
    const TPropInfo* prop = FindPropInfo(object, name);
    if (!prop) return false;
    switch (prop->Kind) {
    case tkClass:
    case tkComponent:
    case tkPicture:
    case tkMethod:
        return false; // objects and events take no value; the report's callback may
    default:
        SetPropValue(object, *prop, value);
        return true;
    }
}

} // namespace vq::published
