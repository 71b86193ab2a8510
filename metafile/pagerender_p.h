// Page rendering into a Qt image, for the library's own writers, the preview and the tests.
#pragma once

#include "kolvex/metafile/pagerender.h"

#include <QImage>
#include <QRect>
#include <QSize>

namespace vq {

// The size in pixels of the page rendered at ADpi: round(Width x dpi / 96) x
// round(Height x dpi / 96), at least 1 x 1. Raises EInvalidOperation for a dpi that is not
// positive.
QSize RenderedPageSize(const TVQGraphicSurface& ASurface, double ADpi);
// The image RenderPage puts into a bitmap, with the page's resolution set on it.
QImage RenderPage(TVQGraphicSurface& ASurface, double ADpi);
// The area APart (in pixels of the whole rendered page, clipped to it) of that image, replayed
// on its own: the same pixels as the same area of the whole image, without the memory of the
// whole. A null image when APart lies outside the page.
QImage RenderPagePart(TVQGraphicSurface& ASurface, double ADpi, const QRect& APart);

} // namespace vq
