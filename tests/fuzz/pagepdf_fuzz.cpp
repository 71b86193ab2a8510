// Fuzz target for the PDF writer over loaded pages: whatever page loads is exported with its
// texts (justified ones included), clips, pictures and shapes; the only failures are the
// library's own errors, and no temporary file stays.
#include "kolvex/filters/pdf/pdffilter.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/application.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/stream.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vq;
    static const bool started = (EnsureApplication(), true);
    (void)started;
    static const std::string target =
        SystemTempPath() + "/kolvex-pagepdf-fuzz-" + std::to_string(::getpid()) + ".pdf";
    TMemoryStream in(std::vector<uint8_t>(data, data + size));
    auto page = std::make_shared<TVQGraphicSurface>();
    try {
        page->LoadFromStream(in);
    } catch (const Exception&) {
        return 0;
    }
    TVQGraphicStorage store;
    store.Add(page);
    TVQPDFFilter pdf;
    pdf.SetShowProgress(false);
    pdf.SetThreads(1);
    pdf.SetFileName(target);
    try {
        pdf.FilterPages(&store);
    } catch (const Exception&) {
        // Damaged pictures report the reader's error.
    }
    std::remove(target.c_str());
    return 0;
}
