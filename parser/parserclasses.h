// The published properties of the expression parser component, for the property registry.
#pragma once

namespace vq {

// Registers TVQExpressionParser (once; later calls do nothing).
void RegisterParserClasses();

} // namespace vq
