// A format that exists only in this test program: one line per page, registered at start-up the
// way a host adds a format of its own. The program is the kolvex command with this format added.
#include "kolvex/filters/saveformats.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/stream.h"

#include <string>

namespace {

class TFakeFilter : public vq::TVQCustomSaveFilter {
protected:
    void InternalBeginDoc() override { Write("fake document\n"); }
    void InternalEndDoc() override { Write("end\n"); }
    void InternalNewPage() override {}
    void InternalDrawPage(vq::TVQGraphicSurface& APage) override {
        Write("page " + std::to_string(APage.GetPageIndex() + 1) + ": " +
              std::to_string(APage.GetObjectCount()) + " objects\n");
    }

private:
    void Write(const std::string& AText) {
        Output().WriteBuffer(AText.data(), static_cast<int64_t>(AText.size()));
    }
};

const bool registered = (vq::RegisterSaveFormat({"fake",
                                                 {".fake", "fk"},
                                                 "one line per page, for the tests",
                                                 &vq::NewSaveFilter<TFakeFilter>}),
                         true);

} // namespace
