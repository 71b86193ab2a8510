// Bar data: a string in which each character is one bar or space of one of four width classes,
// the pixel widths of those classes, and the turning of module-width digits into bar data.
//   '0' '1' '2' '3'  a space (blFilled: the background shows)
//   '5' '6' '7' '8'  a bar, full height (blNotFilled)
//   'A' 'B' 'C' 'D'  a short bar, the lower two fifths (blHalfFilled)
// The position in each group is the width class: bw100, bw100Ratio, bw150Ratio, bw200Ratio.
#pragma once

#include "kolvex/barcode/symbology.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vq {

enum TVQBarcodeLineType { blFilled, blNotFilled, blHalfFilled };
enum TVQBarcodeBarWidth { bw100, bw100Ratio, bw150Ratio, bw200Ratio };

// The pixel widths of the four width classes.
using TVQBarcodeModules = std::array<int32_t, 4>;

// The ratio a symbology holds: limited to its range, unchanged where it has none.
double LimitedRatio(TVQBarcodeType type, double ratio);
// The widths for a module and a (limited) ratio: module, module x ratio rounded (halves to
// even), that x 3 div 2 and that x 2; symbologies of whole-module widths get 1 to 4 modules.
TVQBarcodeModules MakeBarcodeModules(TVQBarcodeType type, int32_t module, double ratio);

struct TVQBarInfo {
    int32_t Width;
    TVQBarcodeLineType LineType;
};
// One bar-data character; a character outside the alphabet is a bar of class bw100.
TVQBarInfo BarInfo(char c, const TVQBarcodeModules& modules);
// The sum of the pixel widths of the elements.
int64_t BarDataWidth(std::string_view bars, const TVQBarcodeModules& modules);

// Appends element widths in modules ('1' to '4'), alternating bar and space, as bar data; the
// first element is a bar unless startWithSpace.
void AppendModuleWidths(std::string& bars, std::string_view widths, bool startWithSpace = false);

// The bar data as modules at the default ratio of the symbology's standard: each element as
// its width class + 1 times '1' for a bar or '0' for a space ('h' for a short bar), for
// comparing with other encoders' module patterns.
std::string BarDataModules(std::string_view bars, int wideModules = 2);

} // namespace vq
