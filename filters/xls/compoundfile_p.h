// The Compound File Binary container (version 3, 512-byte sectors) holding one stream, as the
// spreadsheet file carries its workbook stream. Knows nothing of what the stream holds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vq {

class TStream;

namespace cfb {
constexpr uint32_t SectorSize = 512;
constexpr uint32_t MiniStreamCutoff = 4096;
constexpr uint32_t HeaderDifatEntries = 109; // FAT sector numbers in the header
constexpr uint32_t EntriesPerSector = SectorSize / 4;
constexpr uint32_t DifSect = 0xFFFFFFFC, FatSect = 0xFFFFFFFD, EndOfChain = 0xFFFFFFFE,
                   FreeSect = 0xFFFFFFFF, NoStream = 0xFFFFFFFF;
} // namespace cfb

// Where the container's pieces go, in sectors after the header: the stream, the FAT, the DIFAT
// sectors for FAT sectors beyond the header's 109, then one directory sector.
struct TVQCompoundLayout {
    uint32_t StreamSectors = 0, FatSectors = 0, DifatSectors = 0;
    uint32_t FirstFat() const { return StreamSectors; }
    uint32_t FirstDifat() const { return StreamSectors + FatSectors; }
    uint32_t Directory() const { return StreamSectors + FatSectors + DifatSectors; }
    uint32_t TotalSectors() const { return Directory() + 1; }
};
// The layout for a stream of AStreamSize bytes (after padding to the mini stream cutoff).
TVQCompoundLayout CompoundLayout(uint64_t AStreamSize);

// Writes the container with the stream AName (ASCII) holding AStream, at AOutput's position.
// A stream under the mini stream cutoff is padded with zero bytes to it, so that it lies in
// ordinary sectors. AClassId is the root entry's class id (16 bytes).
void WriteCompoundFile(TStream& AOutput, std::string_view AName, std::string_view AStream,
                       const uint8_t (&AClassId)[16]);

} // namespace vq
