// Page rendering into a Qt image, for the library's own writers, the preview and the tests.
#pragma once

#include "kolvex/metafile/pagerender.h"

#include <QImage>

namespace vq {

// The image RenderPage puts into a bitmap, with the page's resolution set on it.
QImage RenderPage(TVQGraphicSurface& ASurface, double ADpi);

} // namespace vq
