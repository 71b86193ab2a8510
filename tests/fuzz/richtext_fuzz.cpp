// Fuzz target for the rich-text interpreter: any bytes render onto a surface, wrapped and not,
// without a crash, and every text they record lies within the extent the interpreter answers.
#include "kolvex/metafile/graphicobjects.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/application.h"
#include "kolvex/report/richtext.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vq;
    static const bool started = (EnsureApplication(), true);
    (void)started;
    const std::string document(reinterpret_cast<const char*>(data), size);
    for (const bool wrap : {true, false}) {
        TVQGraphicSurface surface;
        const TRect r = Rect(10, 20, 210, 400);
        const TPoint extent = RenderRichText(document, surface, r, wrap);
        if (extent.Y < r.Top) std::abort();
        for (int i = 0; i < surface.GetObjectCount(); ++i) {
            const auto* t = dynamic_cast<const TVQTextObject*>(surface.ObjectAt(i));
            if (!t) std::abort();
            const TVQMetaRect& b = t->GetBoundsRect();
            if (b.Top < r.Top || b.Right > extent.X || b.Bottom > extent.Y) std::abort();
        }
    }
    return 0;
}
