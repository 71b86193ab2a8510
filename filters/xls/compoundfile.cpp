// The compound file container, after the Compound File Binary File Format (MS-CFB): header
// (section 2.2), FAT and DIFAT sectors (2.3, 2.5), directory entries (2.6).
#include "kolvex/filters/xls/compoundfile_p.h"

#include "kolvex/platform/stream.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vq {

namespace {

class TSector {
public:
    TSector() : FBytes(cfb::SectorSize, '\0') {}
    void U8(size_t at, uint8_t v) { FBytes[at] = static_cast<char>(v); }
    void U16(size_t at, uint16_t v) {
        U8(at, v & 0xFF);
        U8(at + 1, v >> 8);
    }
    void U32(size_t at, uint32_t v) {
        U16(at, v & 0xFFFF);
        U16(at + 2, v >> 16);
    }
    void Fill32(size_t from, size_t to, uint32_t v) {
        for (size_t at = from; at < to; at += 4)
            U32(at, v);
    }
    void Bytes(size_t at, const void* data, size_t n) { std::memcpy(FBytes.data() + at, data, n); }
    void WriteTo(TStream& AOutput) const {
        AOutput.WriteBuffer(FBytes.data(), static_cast<int64_t>(FBytes.size()));
    }

private:
    std::string FBytes;
};

// A directory entry at AOffset of the directory sector (MS-CFB 2.6.1).
void DirectoryEntry(TSector& ASector, size_t AOffset, std::string_view AName, uint8_t AType,
                    uint32_t AChild, const uint8_t* AClassId, uint32_t AStart, uint32_t ASize) {
    for (size_t i = 0; i < AName.size() && i < 31; ++i)
        ASector.U16(AOffset + 2 * i, static_cast<uint8_t>(AName[i]));
    const size_t length = AName.empty() ? 0 : 2 * (std::min<size_t>(AName.size(), 31) + 1);
    ASector.U16(AOffset + 64, static_cast<uint16_t>(length));
    ASector.U8(AOffset + 66, AType);
    ASector.U8(AOffset + 67, AType == 0 ? 0 : 1); // black
    ASector.U32(AOffset + 68, cfb::NoStream);     // left sibling
    ASector.U32(AOffset + 72, cfb::NoStream);     // right sibling
    ASector.U32(AOffset + 76, AChild);
    if (AClassId != nullptr) ASector.Bytes(AOffset + 80, AClassId, 16);
    ASector.U32(AOffset + 116, AStart);
    ASector.U32(AOffset + 120, ASize);
}

} // namespace

TVQCompoundLayout CompoundLayout(uint64_t AStreamSize) {
    TVQCompoundLayout layout;
    const uint64_t size = std::max<uint64_t>(AStreamSize, cfb::MiniStreamCutoff);
    layout.StreamSectors = static_cast<uint32_t>((size + cfb::SectorSize - 1) / cfb::SectorSize);
    // Every sector, FAT and DIFAT ones included, needs a FAT entry.
    for (uint32_t f = 1;; ++f) {
        const uint32_t beyond = f > cfb::HeaderDifatEntries ? f - cfb::HeaderDifatEntries : 0;
        const uint32_t d = (beyond + cfb::EntriesPerSector - 2) / (cfb::EntriesPerSector - 1);
        if (uint64_t(cfb::EntriesPerSector) * f >= uint64_t(layout.StreamSectors) + f + d + 1) {
            layout.FatSectors = f;
            layout.DifatSectors = d;
            return layout;
        }
    }
}

void WriteCompoundFile(TStream& AOutput, std::string_view AName, std::string_view AStream,
                       const uint8_t (&AClassId)[16]) {
    const TVQCompoundLayout layout = CompoundLayout(AStream.size());
    const uint32_t streamSize =
        static_cast<uint32_t>(std::max<size_t>(AStream.size(), cfb::MiniStreamCutoff));

    // Header (MS-CFB 2.2).
    TSector header;
    static const uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    header.Bytes(0, signature, 8);
    header.U16(24, 0x003E); // minor version
    header.U16(26, 3);      // major version
    header.U16(28, 0xFFFE); // byte order
    header.U16(30, 9);      // sector shift: 512 bytes
    header.U16(32, 6);      // mini sector shift: 64 bytes
    header.U32(40, 0);      // directory sectors: 0 in version 3
    header.U32(44, layout.FatSectors);
    header.U32(48, layout.Directory());
    header.U32(52, 0); // transaction signature
    header.U32(56, cfb::MiniStreamCutoff);
    header.U32(60, cfb::EndOfChain); // no mini FAT
    header.U32(64, 0);
    header.U32(68, layout.DifatSectors > 0 ? layout.FirstDifat() : cfb::EndOfChain);
    header.U32(72, layout.DifatSectors);
    header.Fill32(76, cfb::SectorSize, cfb::FreeSect);
    for (uint32_t i = 0; i < layout.FatSectors && i < cfb::HeaderDifatEntries; ++i)
        header.U32(76 + 4 * i, layout.FirstFat() + i);
    header.WriteTo(AOutput);

    // The stream, its last sector padded with zero bytes.
    AOutput.WriteBuffer(AStream.data(), static_cast<int64_t>(AStream.size()));
    const uint64_t padding = uint64_t(layout.StreamSectors) * cfb::SectorSize - AStream.size();
    const std::string zeros(static_cast<size_t>(padding), '\0');
    AOutput.WriteBuffer(zeros.data(), static_cast<int64_t>(zeros.size()));

    // FAT (MS-CFB 2.3): the stream's chain, the table's own sectors, the DIFAT sectors, the
    // directory's chain of one; the rest free.
    auto fatEntry = [&](uint32_t s) -> uint32_t {
        if (s < layout.StreamSectors) return s + 1 < layout.StreamSectors ? s + 1 : cfb::EndOfChain;
        if (s < layout.FirstDifat()) return cfb::FatSect;
        if (s < layout.Directory()) return cfb::DifSect;
        if (s == layout.Directory()) return cfb::EndOfChain;
        return cfb::FreeSect;
    };
    for (uint32_t f = 0; f < layout.FatSectors; ++f) {
        TSector sector;
        for (uint32_t i = 0; i < cfb::EntriesPerSector; ++i)
            sector.U32(4 * i, fatEntry(f * cfb::EntriesPerSector + i));
        sector.WriteTo(AOutput);
    }

    // DIFAT sectors (MS-CFB 2.5): 127 FAT sector numbers each, then the next DIFAT sector.
    for (uint32_t d = 0; d < layout.DifatSectors; ++d) {
        TSector sector;
        sector.Fill32(0, cfb::SectorSize, cfb::FreeSect);
        for (uint32_t i = 0; i < cfb::EntriesPerSector - 1; ++i) {
            const uint32_t fat = cfb::HeaderDifatEntries + d * (cfb::EntriesPerSector - 1) + i;
            if (fat < layout.FatSectors) sector.U32(4 * i, layout.FirstFat() + fat);
        }
        const bool last = d + 1 == layout.DifatSectors;
        sector.U32(cfb::SectorSize - 4, last ? cfb::EndOfChain : layout.FirstDifat() + d + 1);
        sector.WriteTo(AOutput);
    }

    // Directory: the root, the stream, two unused entries.
    TSector directory;
    DirectoryEntry(directory, 0, "Root Entry", 5, 1, AClassId, cfb::EndOfChain, 0);
    DirectoryEntry(directory, 128, AName, 2, cfb::NoStream, nullptr, 0, streamSize);
    DirectoryEntry(directory, 256, {}, 0, cfb::NoStream, nullptr, 0, 0);
    DirectoryEntry(directory, 384, {}, 0, cfb::NoStream, nullptr, 0, 0);
    directory.WriteTo(AOutput);
}

} // namespace vq
