// Rendering a recorded page into a bitmap or a PNG file: used by the page-to-PNG conversion and
// the preview, and by hosts that show pages themselves.
#pragma once

#include <string>

namespace vq {

class TBitmap;
class TVQGraphicSurface;

// The page at dpi pixels per inch (the page's own unit is 96 per inch) into ABitmap: white, 32
// bits, round(Width x dpi / 96) x round(Height x dpi / 96) pixels (at least 1 x 1) with the page
// replayed into all of it. Raises EInvalidOperation for a dpi that is not positive or an image
// that cannot be allocated.
void RenderPage(TVQGraphicSurface& ASurface, double ADpi, TBitmap& ABitmap);
// The same, written as a PNG file; raises EFCreateError when the file cannot be written.
void SavePagePng(TVQGraphicSurface& ASurface, const std::string& AFileName, double ADpi);

} // namespace vq
