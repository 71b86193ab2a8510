// New unique component names.
#pragma once

#include <string>

namespace vq {

class TComponent;

// The class name without a leading "T" or "t", followed by 1 + the largest number that ends a
// name of the same start among the owner's components (letter case ignored).
std::string NewComponentName(const TComponent& component);

} // namespace vq
