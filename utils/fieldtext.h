// The display text of a data field, memo content included.
#pragma once

#include <string>

namespace vq {

class TField;

// A memo or other large-object field without a text event handler gives its value as text; any
// other field its display text.
std::string SmartGetFieldDisplayText(TField& field);

} // namespace vq
