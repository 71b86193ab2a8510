// The page stream in memory. Writing: plain appends into one growing buffer that a caller keeps
// and reuses, so a page costs no virtual call per field and no allocation once the buffer has
// grown. Reading: a checked cursor over the bytes, so a page already in memory is read without a
// stream in between.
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
    // Drops what was appended after ASize bytes.
    void Truncate(size_t ASize) {
        if (ASize < FSize) FSize = ASize;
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

// Reads a page stream held in memory. Every read is checked against the end; one that would pass
// it raises the stream read error, as a stream that ends early does.
class TPageReader {
public:
    TPageReader(const uint8_t* AData, size_t ASize) : FPos(AData), FEnd(AData + ASize) {}

    int64_t Remaining() const { return FEnd - FPos; }
    // ACount bytes, answered where they start.
    const uint8_t* Take(size_t ACount) {
        if (static_cast<size_t>(FEnd - FPos) < ACount) ShortRead();
        const uint8_t* p = FPos;
        FPos += ACount;
        return p;
    }
    uint8_t Byte() { return *Take(1); }
    int32_t Int32() { return Get32(Take(4)); }
    // False at the end.
    bool NextByte(uint8_t& AByte) {
        if (FPos == FEnd) return false;
        AByte = *FPos++;
        return true;
    }
    void String(AnsiString& AText, size_t ACount) {
        AText.assign(reinterpret_cast<const char*>(Take(ACount)), ACount);
    }
    void Skip(size_t ACount) { Take(ACount); }

    static int32_t Get32(const uint8_t* p) {
        return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                    static_cast<uint32_t>(p[2]) << 16 |
                                    static_cast<uint32_t>(p[3]) << 24);
    }

private:
    [[noreturn]] void ShortRead();

    const uint8_t* FPos;
    const uint8_t* FEnd;
};

// How the texts of a page (text objects, macro lines, font names) are written. Version 3 of the
// page stream holds them in Windows-1252, version 4 as UTF-8, as they are held in memory.
enum class TPageTextForm {
    Auto, // version 3 when every text fits Windows-1252, else version 4
    Ansi, // version 3, characters outside Windows-1252 written as '?'
    Utf8, // version 4
};

// Encodes the texts of one page, counting what does not fit Windows-1252.
class TPageTextEncoder {
public:
    explicit TPageTextEncoder(bool AUtf8) : FUtf8(AUtf8) {}
    bool Utf8() const { return FUtf8; }
    // The bytes to write for AText, valid until the next call.
    std::string_view operator()(const std::string& AText);
    // Characters written as '?' so far.
    size_t Replaced() const { return FReplaced; }

private:
    bool FUtf8;
    size_t FReplaced = 0;
    std::string FScratch;
};

struct TPageStreamResult {
    int Version = 3;
    size_t Replaced = 0; // characters written as '?'
};

// The attribute forms: pen 9 bytes, brush 4, font 22.
void WriteMetaPen(TPageBuffer& AOut, const TVQMetaPen& APen);
void WriteMetaBrush(TPageBuffer& AOut, const TVQMetaBrush& ABrush);
void WriteMetaFont(TPageBuffer& AOut, const TVQMetaFont& AFont);
// One object's payload (common header and the kind's fields), without kind byte and size.
void WriteObjectPayload(TPageBuffer& AOut, const TVQGraphicObject& AObject,
                        TPageTextEncoder& ATexts);
// The whole page stream of a surface, appended to AOut, with the version it was written in.
TPageStreamResult WritePageStream(TPageBuffer& AOut, const TVQGraphicSurface& ASurface,
                                  TPageTextForm AForm = TPageTextForm::Auto);
// The page-stream version of a recorded page's bytes (3 or 4), 0 when the signature is neither.
int PageStreamVersion(const uint8_t* AData, size_t ASize);
// AOut's bytes written to AStream in one piece.
void WriteBufferTo(TStream& AStream, const TPageBuffer& AOut);

// Reading the same forms from a general stream; one reader serves every kind. A payload whose
// counts or lengths reach past what remains is a corrupt page; a stream that ends early gives
// the stream read error.
void ReadMetaPen(TStream& AStream, TVQMetaPen& APen);
void ReadMetaBrush(TStream& AStream, TVQMetaBrush& ABrush);
void ReadMetaFont(TStream& AStream, TVQMetaFont& AFont);
// AUtf8: the text is UTF-8 (page stream version 4), else Windows-1252.
void ReadObjectPayload(TStream& AStream, TVQGraphicObject& AObject, bool AUtf8 = false);

} // namespace vq
