// Internal helpers of text measurement shared with the font class.
#pragma once

#include "kolvex/platform/graphics.h"

#include <cstdint>

namespace vq::detail {

// Character height per unit of cell height for the font's face (the em over ascent + descent),
// used to turn a positive font Height (a cell height) into a character height.
double EmPerCellHeight(const TFont& font);

// Changes whenever the face caches are emptied (when the application object goes), so holders
// of face pointers know to look them up again.
uint32_t FaceGeneration();

} // namespace vq::detail
