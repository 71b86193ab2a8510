// The text of a data field as reports print it: a memo's content rather than its type name.
#include "platform/field.h"
#include "utils/utils.h"

namespace vq {

std::string SmartGetFieldDisplayText(TField& field) {
    if (field.IsBlob() && !field.HasOnGetText()) return field.GetAsString();
    return field.GetDisplayText();
}

} // namespace vq
