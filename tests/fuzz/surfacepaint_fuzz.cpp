// Fuzz target for the replay of loaded pages: whatever page loads is painted into a small image
// at a factor other than 1, with its clips, texts, pictures and shapes.
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/application.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/stream.h"

#include <QImage>

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vq;
    static const bool started = (EnsureApplication(), true);
    (void)started;
    TMemoryStream in(std::vector<uint8_t>(data, data + size));
    TVQGraphicSurface page;
    try {
        page.LoadFromStream(in);
    } catch (const Exception&) {
        return 0;
    }
    QImage image(48, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    try {
        page.PaintTo(canvas, {2, 3, 46, 30});
    } catch (const Exception&) {
        // Damaged pictures report the reader's error.
    }
    return 0;
}
