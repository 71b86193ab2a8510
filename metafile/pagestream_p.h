// Writing the page stream: plain appends into one growing buffer that a caller keeps and reuses,
// so a page costs no virtual call per field and no allocation once the buffer has grown.
#pragma once

#include "kolvex/metafile/metarecords.h"
#include "kolvex/platform/types.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace vq {

class TStream;
class TVQGraphicObject;
class TVQGraphicSurface;

class TPageBuffer {
public:
    TPageBuffer() = default;
    TPageBuffer(const TPageBuffer&) = delete;
    TPageBuffer& operator=(const TPageBuffer&) = delete;
    TPageBuffer(TPageBuffer&&) noexcept = default;
    TPageBuffer& operator=(TPageBuffer&&) noexcept = default;

    // Keeps the memory for the next page.
    void Clear() { FSize = 0; }
    size_t Size() const { return FSize; }
    const uint8_t* Data() const { return FData.get(); }
    uint8_t* Data() { return FData.get(); }
    size_t Capacity() const { return FCapacity; }

    void Bytes(const void* AData, size_t ACount) {
        if (ACount == 0) return;
        std::memcpy(Need(ACount), AData, ACount);
        FSize += ACount;
    }
    void Byte(uint8_t v) {
        *Need(1) = v;
        ++FSize;
    }
    void UInt16(uint16_t v) {
        uint8_t* p = Need(2);
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        FSize += 2;
    }
    void Int32(int32_t v) {
        Put32(Need(4), v);
        FSize += 4;
    }
    // A 32-bit length and the bytes.
    void String(std::string_view s) {
        uint8_t* p = Need(4 + s.size());
        Put32(p, static_cast<int32_t>(s.size()));
        if (!s.empty()) std::memcpy(p + 4, s.data(), s.size());
        FSize += 4 + s.size();
    }
    void Color(const TVQMetaColor& c) {
        uint8_t* p = Need(3);
        p[0] = c.Red;
        p[1] = c.Green;
        p[2] = c.Blue;
        FSize += 3;
    }
    // Room for at least ACount bytes in all, so that filling up to there allocates nothing.
    void Reserve(size_t ACount) {
        if (ACount > FCapacity) Grow(ACount - FSize);
    }
    // Room for ACount bytes that the caller fills at once; answers where they start.
    uint8_t* Extend(size_t ACount) {
        uint8_t* p = Need(ACount);
        FSize += ACount;
        return p;
    }
    // Fills a field reserved earlier.
    void PatchInt32(size_t AAt, int32_t v) { Put32(FData.get() + AAt, v); }

    static void Put32(uint8_t* p, int32_t v) {
        const auto u = static_cast<uint32_t>(v);
        p[0] = static_cast<uint8_t>(u);
        p[1] = static_cast<uint8_t>(u >> 8);
        p[2] = static_cast<uint8_t>(u >> 16);
        p[3] = static_cast<uint8_t>(u >> 24);
    }

private:
    uint8_t* Need(size_t ACount) {
        if (FCapacity - FSize < ACount) Grow(ACount);
        return FData.get() + FSize;
    }
    void Grow(size_t ACount);

    std::unique_ptr<uint8_t[]> FData;
    size_t FSize = 0;
    size_t FCapacity = 0;
};

// The attribute forms: pen 9 bytes, brush 4, font 22.
void WriteMetaPen(TPageBuffer& AOut, const TVQMetaPen& APen);
void WriteMetaBrush(TPageBuffer& AOut, const TVQMetaBrush& ABrush);
void WriteMetaFont(TPageBuffer& AOut, const TVQMetaFont& AFont);
// One object's payload (common header and the kind's fields), without kind byte and size.
void WriteObjectPayload(TPageBuffer& AOut, const TVQGraphicObject& AObject);
// The whole page stream of a surface, appended to AOut.
void WritePageStream(TPageBuffer& AOut, const TVQGraphicSurface& ASurface);
// AOut's bytes written to AStream in one piece.
void WriteBufferTo(TStream& AStream, const TPageBuffer& AOut);

} // namespace vq
