#include "kolvex/filters/pdf/pdfdeflate_p.h"

#include "kolvex/platform/exception.h"

#include <libdeflate.h>

namespace vq {

// Level 4 makes the customer list's content about 3 % larger than zlib's default level, in
// less than half of its time; level 6 would be a little smaller than zlib and take a third longer
// than level 4.
constexpr int kContentLevel = 4;

void TVQPDFDeflater::TFree::operator()(libdeflate_compressor* ACompressor) const {
    libdeflate_free_compressor(ACompressor);
}

TVQPDFDeflater::TVQPDFDeflater() : FCompressor(libdeflate_alloc_compressor(kContentLevel)) {
    if (!FCompressor) throw Exception("cannot allocate a compressor for page content");
}

TVQPDFDeflater::~TVQPDFDeflater() = default;

void TVQPDFDeflater::Compress(std::string_view AData, std::string& AOut) {
    AOut.resize(libdeflate_zlib_compress_bound(FCompressor.get(), AData.size()));
    const size_t size = libdeflate_zlib_compress(FCompressor.get(), AData.data(), AData.size(),
                                                 AOut.data(), AOut.size());
    // The bound is never too small; nothing written means the library failed.
    if (size == 0) throw Exception("cannot compress the content of a page");
    AOut.resize(size);
}

} // namespace vq
