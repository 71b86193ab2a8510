// The symbology table.
#include "kolvex/barcode/symbology.h"

namespace vq {

namespace {

// One row per symbology, the single source for the query functions below.
struct TSymbology {
    const char* Name;
    const char* Text;
    bool DigitsOnly;
    // Independent of the ratio range: the EAN and UPC rows set this and still carry limits, which
    // RatioLimits reports.
    bool WholeModules;
    double RatioLow, RatioHigh; // 0, 0: no limit
};

// Indexed directly by the enumeration value, so the rows must stay in the order of TVQBarcodeType.
// A row too many fails to compile, but a missing one leaves a zeroed row at the end, with null
// Name and Text.
constexpr TSymbology Symbologies[kBarcodeTypeCount] = {
    {"bcCode2OF5Interleaved", "2OF5 Interleaved", true, false, 2.0, 3.0},
    {"bcCode2OF5Industry", "2OF5 Industrial", true, false, 2.0, 3.0},
    {"bcCode2OF5Matrix", "2OF5 Matrix", true, false, 2.25, 3.0},
    {"bcCode39", "Code 39", false, false, 2.0, 3.0},
    {"bcCode39Extended", "Code 39 Extended", false, false, 2.0, 3.0},
    {"bcCode128A", "Code 128A", false, true, 0, 0},
    {"bcCode128B", "Code 128B", false, true, 0, 0},
    {"bcCode128C", "Code 128C", true, true, 0, 0},
    {"bcCode93", "Code 93", false, true, 0, 0},
    {"bcCode93Extended", "Code 93 Extended", false, true, 0, 0},
    // MSI is a two-width code like the others with a wide class, so it gets their limit.
    {"bcMSI", "MSI", true, false, 2.0, 3.0},
    {"bcPostNet", "PostNet", true, false, 0, 0},
    {"bcCodaBar", "CodaBar", false, false, 2.0, 3.0},
    {"bcEAN8", "EAN8", true, true, 2.0, 3.0},
    {"bcEAN13", "EAN13", true, true, 2.0, 3.0},
    {"bcUPC_A", "UPC A", true, true, 2.0, 3.0},
    {"bcUPC_E0", "UPC E0", true, true, 2.0, 3.0},
    {"bcUPC_E1", "UPC E1", true, true, 2.0, 3.0},
    {"bcUPC_Supp2", "UPC Supp2", true, true, 2.0, 3.0},
    {"bcUPC_Supp5", "UPC Supp5", true, true, 2.0, 3.0},
    {"bcEAN128A", "EAN 128A", false, true, 0, 0},
    {"bcEAN128B", "EAN 128B", false, true, 0, 0},
    {"bcEAN128C", "EAN 128C", true, true, 0, 0},
};

} // namespace

bool IsValidBarcodeType(int type) {
    // Guards each table lookup below. The upper bound follows from bcEAN128C being the last
    // enumerator, so a value added after it would need kBarcodeTypeCount changed.
    return type >= 0 && type < kBarcodeTypeCount;
}

const char* BarcodeTypeText(TVQBarcodeType type) {
    // Callers get a string literal in either case, so the pointer is not null for a filled row and
    // nobody has to free it.
    return IsValidBarcodeType(type) ? Symbologies[type].Text : "";
}

const char* BarcodeTypeName(TVQBarcodeType type) {
    return IsValidBarcodeType(type) ? Symbologies[type].Name : "";
}

bool IsDigitsOnly(TVQBarcodeType type) {
    // The validity test must come first, as it stops the lookup from reading outside the table.
    return IsValidBarcodeType(type) && Symbologies[type].DigitsOnly;
}

bool HasWholeModuleWidths(TVQBarcodeType type) {
    return IsValidBarcodeType(type) && Symbologies[type].WholeModules;
}

bool RatioLimits(TVQBarcodeType type, double& low, double& high) {
    // On false, low and high keep what the caller had in them, so the result has to be checked
    // before they are used. bcCode2OF5Matrix gives 2.25 and 3.0, while bcPostNet, with 0 in
    // RatioHigh, gives false.
    if (!IsValidBarcodeType(type) || Symbologies[type].RatioHigh == 0) return false;
    low = Symbologies[type].RatioLow;
    high = Symbologies[type].RatioHigh;
    return true;
}

} // namespace vq
