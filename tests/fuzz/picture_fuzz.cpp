// Fuzz target for the BMP and ICO readers. The first byte chooses the reader (even: bitmap,
// odd: icon); any bytes either load or fail with EInvalidGraphic, and a loaded picture saves to
// bytes that load back to the same pixels.
#include "kolvex/platform/application.h"
#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/stream.h"

#include <QImage>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vq;
    if (size == 0) return 0;
    EnsureApplication();
    const bool icon = (data[0] & 1) != 0;
    TMemoryStream in(std::vector<uint8_t>(data + 1, data + size));
    std::unique_ptr<TGraphic> g;
    if (icon)
        g = std::make_unique<TIcon>();
    else
        g = std::make_unique<TBitmap>();
    try {
        g->LoadFromStream(in);
    } catch (const EInvalidGraphic&) {
        return 0;
    }
    if (in.GetPosition() > in.GetSize()) std::abort();
    TMemoryStream saved;
    g->SaveToStream(saved);
    saved.SetPosition(0);
    std::unique_ptr<TGraphic> again = g->Clone();
    again->LoadFromStream(saved);
    const QImage a = g->ToImage(), b = again->ToImage();
    if (a.size() != b.size()) std::abort();
    // A 32-bit file whose fourth bytes are all zero reads as opaque, so only pictures with some
    // visible pixel must come back exactly.
    bool visible = false;
    for (int y = 0; y < a.height() && !visible; ++y)
        for (int x = 0; x < a.width() && !visible; ++x)
            visible = qAlpha(a.pixel(x, y)) != 0;
    if (visible && a != b) std::abort();
    return 0;
}
