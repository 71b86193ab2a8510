// The text of a data field as reports print it: a memo's content rather than its type name.
#include "kolvex/utils/fieldtext.h"
#include "kolvex/platform/field.h"

namespace vq {

std::string SmartGetFieldDisplayText(TField& field) {
    if (field.IsBlob() && !field.HasOnGetText()) return field.GetAsString();
    return field.GetDisplayText();
}

} // namespace vq
