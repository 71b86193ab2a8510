// Fuzz target for the page-stream reader: any bytes either load or fail with the corrupt-file or
// stream read error; a page that loads saves to bytes that load back to the same bytes.
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/stream.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vq;
    TMemoryStream in(std::vector<uint8_t>(data, data + size));
    TVQGraphicSurface page;
    try {
        page.LoadFromStream(in);
    } catch (const EVQCorruptedFile&) {
        return 0;
    } catch (const EReadError&) {
        return 0;
    }
    TMemoryStream first;
    page.SaveToStream(first);
    first.SetPosition(0);
    TVQGraphicSurface again;
    again.LoadFromStream(first);
    TMemoryStream second;
    again.SaveToStream(second);
    if (first.Bytes() != second.Bytes()) std::abort();
    return 0;
}
