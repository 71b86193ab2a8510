// Page content compressed for FlateDecode (a zlib stream), one compressor per thread.
#pragma once

#include <memory>
#include <string>
#include <string_view>

struct libdeflate_compressor;

namespace vq {

class TVQPDFDeflater {
public:
    TVQPDFDeflater();
    ~TVQPDFDeflater();
    TVQPDFDeflater(const TVQPDFDeflater&) = delete;
    TVQPDFDeflater& operator=(const TVQPDFDeflater&) = delete;
    // AOut becomes AData as a zlib stream (RFC 1950).
    void Compress(std::string_view AData, std::string& AOut);

private:
    struct TFree {
        void operator()(libdeflate_compressor* ACompressor) const;
    };
    std::unique_ptr<libdeflate_compressor, TFree> FCompressor;
};

} // namespace vq
