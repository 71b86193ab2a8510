// Fuzz target for the page-stream readers: any bytes either load or fail with the corrupt-file or
// stream read error, read in place and through a stream alike, leaving the same page; a page that
// loads saves to bytes that load back to the same bytes.
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/stream.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using namespace vq;

enum TOutcome { Loaded, Corrupt, ReadError };

template <typename F> TOutcome Load(F&& load) {
    try {
        load();
        return Loaded;
    } catch (const EVQCorruptedFile&) {
        return Corrupt;
    } catch (const EReadError&) {
        return ReadError;
    }
}

std::vector<uint8_t> Saved(const TVQGraphicSurface& page) {
    TMemoryStream m;
    page.SaveToStream(m);
    return m.Bytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TVQGraphicSurface inPlace, streamed;
    // libFuzzer's input is exactly its size: a read past the end shows under the sanitizers.
    const TOutcome outcome = Load([&] { inPlace.LoadFromBytes(data, size); });
    TMemoryStream in(std::vector<uint8_t>(data, data + size));
    const std::vector<uint8_t> first = Saved(inPlace);
    if (Load([&] { streamed.LoadFromStream(in); }) != outcome || Saved(streamed) != first)
        std::abort();
    if (outcome != Loaded) return 0;
    TVQGraphicSurface again;
    again.LoadFromBytes(first.data(), first.size());
    if (Saved(again) != first) std::abort();
    return 0;
}
