// The BIFF8 workbook stream of a workbook model: the globals (fonts, formats, cell formats,
// palette, shared strings, sheet list), then each sheet's cells. The compound file around it is
// compoundfile.h's.
#pragma once

#include <cstdint>
#include <string>

namespace vq {

class TVQXLSWorkbook;

// The 56 colours of the default BIFF8 palette, colour indexes 8 to 63, as 0xRRGGBB.
extern const uint32_t XLSDefaultPalette[56];

// The "Workbook" stream of AWorkbook.
std::string BuildBIFF8Workbook(const TVQXLSWorkbook& AWorkbook);

} // namespace vq
