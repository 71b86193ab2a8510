// Rendering a recorded page into an image: used by tests, the page-to-PNG conversion and the
// preview.
#pragma once

#include <QImage>

#include <string>

namespace vq {

class TVQGraphicSurface;

// The page at dpi pixels per inch (the page's own unit is 96 per inch): a white 32-bit image of
// round(Width x dpi / 96) x round(Height x dpi / 96) pixels (at least 1 x 1) with the page
// replayed into all of it. Raises EInvalidOperation for a dpi that is not positive or an image
// that cannot be allocated.
QImage RenderPage(TVQGraphicSurface& ASurface, double ADpi);
// The same, written as a PNG file; raises EFCreateError when the file cannot be written.
void SavePagePng(TVQGraphicSurface& ASurface, const std::string& AFileName, double ADpi);

} // namespace vq
