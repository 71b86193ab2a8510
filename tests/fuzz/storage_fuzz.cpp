// Fuzz target for the prepared-report reader: any bytes either load or fail with the
// corrupt-file, corrupt-header or stream read error and leave the store empty; a store that
// loads yields its pages (or their read error) and saves to files that load back the same.
#include "kolvex/metafile/storage.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/stream.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool Expected(const vq::Exception& e) {
    const std::string message = e.what();
    return dynamic_cast<const vq::EVQCorruptedFile*>(&e) ||
           dynamic_cast<const vq::EReadError*>(&e) ||
           message.rfind("Corrupt file header \"", 0) == 0;
}

std::vector<uint8_t> Save(vq::TVQGraphicStorage& store, int version) {
    vq::TMemoryStream out;
    store.SetFileVersion(version);
    store.SaveToStream(out);
    return out.Bytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vq;
    TMemoryStream in(std::vector<uint8_t>(data, data + size));
    TVQGraphicStorage store;
    try {
        store.LoadFromStream(in);
    } catch (const Exception& e) {
        if (!Expected(e) || store.GetPageCount() != 0 || !store.GetMacros().Empty() ||
            !store.GetSwapFileName().empty())
            std::abort();
        return 0;
    }
    bool pagesReadable = true;
    for (int i = 0; i < store.GetPageCount(); ++i) {
        try {
            auto page = store.GetPages(i);
            if (!page) std::abort();
            for (int j = 0; j < page->GetObjectCount(); ++j)
                if (auto* text = dynamic_cast<TVQTextObject*>(page->GetObjects(j)))
                    (void)text->GetDisplayText();
        } catch (const Exception& e) {
            if (!Expected(e)) std::abort();
            pagesReadable = false;
        }
    }
    // Format 3 copies pages unread, so it always saves, and loads back to the same bytes.
    const std::vector<uint8_t> first = Save(store, 3);
    TMemoryStream again(first);
    TVQGraphicStorage reloaded;
    reloaded.LoadFromStream(again);
    if (Save(reloaded, 3) != first) std::abort();
    // The old formats keep less; after one conversion a file saves to itself.
    if (pagesReadable) {
        TMemoryStream converted(Save(store, 2));
        TVQGraphicStorage once;
        once.LoadFromStream(converted);
        const std::vector<uint8_t> old = Save(once, 2);
        TMemoryStream oldIn(old);
        TVQGraphicStorage twice;
        twice.LoadFromStream(oldIn);
        if (Save(twice, 2) != old) std::abort();
    }
    return 0;
}
