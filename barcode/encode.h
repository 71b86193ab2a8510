// Encoding a text into bar data under one of the 23 symbologies (bar data only; drawing it is
// barcodedraw.h).
#pragma once

#include "kolvex/barcode/symbology.h"

#include <string>
#include <string_view>

namespace vq {

struct TVQBarcodeEncoding {
    std::string Bars;
    // The data had characters the symbology cannot encode (they are left out of the bars), or
    // a length it cannot take (then the bars of EAN/UPC are empty).
    bool Invalid = false;
};

struct TVQBarcodeCheck {
    bool CheckSum = false;
    TVQBarcodeCheckSumMethod Method = cmModule10;
    // The optional mod-10 digit is computed (CheckSum with cmModule10).
    bool Computed() const { return CheckSum && Method == cmModule10; }
};

// The text prepared for the symbology (digits-only types: trimmed, other characters as '0',
// which marks the data invalid) and encoded; a type outside the enumeration gives no bars.
TVQBarcodeEncoding EncodeBarcode(TVQBarcodeType type, std::string_view text,
                                 const TVQBarcodeCheck& check);

// The mod-10 check digit of EAN/UPC (ISO/IEC 15420 7.9): weights 3, 1, 3, ... from the right;
// -1 when a character is not a digit.
int Modulo10CheckDigit(std::string_view digits);

} // namespace vq
