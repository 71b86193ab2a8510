// The published-property step, answered by the installed resolver.
#include "kolvex/parser/published_p.h"

namespace vq::published {

namespace {
TResolver& Current() {
    static TResolver resolver;
    return resolver;
}
} // namespace

void SetResolver(TResolver resolver) {
    Current() = std::move(resolver);
}

TVQParserObject* ObjectProperty(TVQParserObject* object, const std::string& name) {
    return Current().Object ? Current().Object(object, name) : nullptr;
}

bool ReadProperty(TVQParserObject* object, const std::string& name, Variant& value) {
    return Current().Read && Current().Read(object, name, value);
}

bool WriteProperty(TVQParserObject* object, const std::string& name, const Variant& value) {
    return Current().Write && Current().Write(object, name, value);
}

} // namespace vq::published
