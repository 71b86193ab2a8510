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

QImage RenderPage(TVQGraphicSurface& ASurface, double ADpi) {
    if (!(ADpi > 0) || !std::isfinite(ADpi))
        throw EInvalidOperation("Invalid resolution for page rendering");
    const int32_t w = std::max(1, RoundToInt32(ASurface.GetWidth() * ADpi / 96.0));
    const int32_t h = std::max(1, RoundToInt32(ASurface.GetHeight() * ADpi / 96.0));
    if (static_cast<int64_t>(w) * h > MaxRenderPixels)
        throw EInvalidOperation("Page too large for rendering");
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) throw EInvalidOperation("Page too large for rendering");
    image.fill(Qt::white);
    // The image carries the resolution, so fonts are sized for it.
    const int dpm = static_cast<int>(std::lround(ADpi / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    {
        TCanvas canvas(&image);
        ASurface.PaintTo(canvas, {0, 0, w, h});
    }
    return image;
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
