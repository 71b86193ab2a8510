// The 23 linear symbologies: their names, the texts printed under them, and what each accepts
// and how its element widths are counted.
#pragma once

#include <cstdint>

namespace vq {

enum TVQBarcodeType {
    bcCode2OF5Interleaved,
    bcCode2OF5Industry,
    bcCode2OF5Matrix,
    bcCode39,
    bcCode39Extended,
    bcCode128A,
    bcCode128B,
    bcCode128C,
    bcCode93,
    bcCode93Extended,
    bcMSI,
    bcPostNet,
    bcCodaBar,
    bcEAN8,
    bcEAN13,
    bcUPC_A,
    bcUPC_E0,
    bcUPC_E1,
    bcUPC_Supp2,
    bcUPC_Supp5,
    bcEAN128A,
    bcEAN128B,
    bcEAN128C
};
constexpr int kBarcodeTypeCount = bcEAN128C + 1;

enum TVQBarcodeCheckSumMethod { cmNone, cmModule10 };

// "2OF5 Interleaved", "Code 39", ... (empty for a value outside the enumeration).
const char* BarcodeTypeText(TVQBarcodeType type);
// The names of the enumeration values, "bcCode2OF5Interleaved" to "bcEAN128C".
const char* BarcodeTypeName(TVQBarcodeType type);
bool IsValidBarcodeType(int type);
// Symbologies of digits only: their text is trimmed and every other character becomes '0'.
bool IsDigitsOnly(TVQBarcodeType type);
// Symbologies whose standards count element widths in whole modules (EAN/UPC, Code 128,
// GS1-128, Code 93): their four width classes are 1, 2, 3 and 4 modules whatever the ratio.
bool HasWholeModuleWidths(TVQBarcodeType type);
// The range a symbology's wide-to-narrow ratio is held to; false when it has no limit.
bool RatioLimits(TVQBarcodeType type, double& low, double& high);

} // namespace vq
