// Dotted paths from the parser's owner to components and their published properties.
#include "kolvex/parser/parser.h"
#include "kolvex/parser/published_p.h"

namespace vq {

// Resolves dotted paths from the parser's owner to an object and a property name, then reads or
// writes that property. GetGlobalProperty and SetGlobalProperty split the path with
// FindPropertyPair, which asks FindAgregate for the object behind each part. Host callbacks come
// first when finding objects and reading values, but last when writing them.
TVQParserObject* TVQExpressionParser::FindAgregate(TVQParserObject* object,
                                                   const std::string& name) {
    TVQParserObject* found = nullptr;
    if (FindAgregateProc) {
        FindAgregateProc(*this, object, name, found);
        if (found) return found;
    }
    if (auto* component = dynamic_cast<TComponent*>(object)) {
        // A component answers to its own name, so a path may begin with the owner's name.
        if (SameText(component->GetName(), name)) return component;
        if (TComponent* owned = component->FindComponent(name)) return owned;
    }
    return object ? published::ObjectProperty(*object, name) : nullptr;
}

bool TVQExpressionParser::FindPropertyPair(TVQParserObject* object, const std::string& path,
                                           TVQParserObject*& found, std::string& property) {
    if (!object) return false;
    TVQParserObject* current = object;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = path.find('.', start);
        const bool last = dot == std::string::npos;
        const std::string part = path.substr(start, last ? std::string::npos : dot - start);
        // Refuses an empty path and stray dots: in "A.", once A has resolved, start is 2, the
        // length of the path, so substr gives an empty part.
        if (part.empty()) return false;
        TVQParserObject* next = FindAgregate(current, part);
        if (!next) {
            // Only the last part may fail to resolve; it is then handed back as a property name,
            // with no check that such a property exists.
            if (!last) return false;
            found = current;
            property = part;
            return true;
        }
        current = next;
        if (last) {
            found = current;
            property.clear();
            return true;
        }
        start = dot + 1;
    }
}

Variant TVQExpressionParser::GetPropValue(TVQParserObject* object, const std::string& name) {
    Variant result;
    if (GetAttributeProc) GetAttributeProc(*this, object, name, result);
    // An empty result from the callback counts as no answer, so the published property is read
    // next.
    if (!result.IsEmpty()) return result;
    if (!name.empty()) {
        if (object) published::ReadProperty(*object, name, result);
    } else {
        std::string text = "nil";
        if (object) {
            text = "[";
            text += object->ClassName();
            text += ']';
        }
        result = std::move(text);
    }
    return result;
}

bool TVQExpressionParser::SetPropValue(TVQParserObject* object, const std::string& name,
                                       const Variant& value) {
    // An empty name means the whole path led to an object; only the callback can take a value for
    // that.
    if (object && !name.empty() && published::WriteProperty(*object, name, value)) return true;
    bool handled = false;
    if (SetAttributeProc) SetAttributeProc(*this, object, name, value, handled);
    return handled;
}

Variant TVQExpressionParser::GetGlobalProperty(const std::string& path) {
    TVQParserObject* object = nullptr;
    std::string property;
    if (!FindPropertyPair(GetOwner(), path, object, property)) return {};
    return GetPropValue(object, property);
}

bool TVQExpressionParser::SetGlobalProperty(const std::string& path, const Variant& value) {
    TVQParserObject* object = nullptr;
    std::string property;
    if (!FindPropertyPair(GetOwner(), path, object, property)) return false;
    return SetPropValue(object, property, value);
}

} // namespace vq
