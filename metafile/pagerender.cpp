// Page rendering into images and PNG files.
#include "kolvex/metafile/pagerender_p.h"

#include "kolvex/metafile/surface.h"
#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/platform/exception.h"
#include "kolvex/utils/atomicfile.h"
#include "kolvex/utils/internal/rounding.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageWriter>
#include <QString>

#include <algorithm>
#include <cmath>

namespace vq {

namespace {
// Keeps a hostile page size from asking for gigabytes.
constexpr int64_t MaxRenderPixels = int64_t(1) << 28;
} // namespace

QSize RenderedPageSize(const TVQGraphicSurface& ASurface, double ADpi) {
    if (!(ADpi > 0) || !std::isfinite(ADpi))
        throw EInvalidOperation("Invalid resolution for page rendering");
    return {std::max(1, RoundToInt32(ASurface.GetWidth() * ADpi / 96.0)),
            std::max(1, RoundToInt32(ASurface.GetHeight() * ADpi / 96.0))};
}

QImage RenderPagePart(TVQGraphicSurface& ASurface, double ADpi, const QRect& APart) {
    const QSize size = RenderedPageSize(ASurface, ADpi);
    const QRect part = APart & QRect(QPoint(0, 0), size);
    if (part.isEmpty()) return {};
    if (static_cast<int64_t>(part.width()) * part.height() > MaxRenderPixels)
        throw EInvalidOperation("Page too large for rendering");
    QImage image(part.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) throw EInvalidOperation("Page too large for rendering");
    image.fill(Qt::white);
    // The image carries the resolution, so fonts are sized for it.
    const int dpm = static_cast<int>(std::lround(ADpi / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    {
        // The whole page's rectangle shifted by whole pixels: every object lands on the pixels
        // it has in the whole image.
        TCanvas canvas(&image);
        ASurface.PaintTo(canvas, {-part.left(), -part.top(), size.width() - part.left(),
                                  size.height() - part.top()});
    }
    return image;
}

QImage RenderPage(TVQGraphicSurface& ASurface, double ADpi) {
    const QSize size = RenderedPageSize(ASurface, ADpi);
    return RenderPagePart(ASurface, ADpi, QRect(QPoint(0, 0), size));
}

void RenderPage(TVQGraphicSurface& ASurface, double ADpi, TBitmap& ABitmap) {
    ABitmap.Assign(RenderPage(ASurface, ADpi));
    ABitmap.SetPixelFormat(pf32bit);
}

void SavePagePng(TVQGraphicSurface& ASurface, const std::string& AFileName, double ADpi) {
    const QImage image = RenderPage(ASurface, ADpi);
    // Encoded in memory first: the file appears only complete, and a failed encoding leaves none.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        throw EFCreateError("Cannot create file \"" + AFileName + "\". " +
                            writer.errorString().toStdString());
    WriteFileAtomically(AFileName, std::string_view(bytes.constData(), bytes.size()));
}

} // namespace vq
