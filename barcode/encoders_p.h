// The encoders of the symbology families, called by EncodeBarcode with prepared text.
#pragma once

#include "kolvex/barcode/bardata.h"
#include "kolvex/barcode/encode.h"

#include <string>
#include <string_view>

namespace vq::barcode {

void EncodeTwoOfFive(TVQBarcodeType type, std::string_view digits, TVQBarcodeEncoding& out);
void EncodeCode39(std::string_view text, bool extended, bool checkSum, TVQBarcodeEncoding& out);
void EncodeCode128(TVQBarcodeType type, std::string_view text, const TVQBarcodeCheck& check,
                   TVQBarcodeEncoding& out);
void EncodeCode93(std::string_view text, bool extended, TVQBarcodeEncoding& out);
void EncodeMSI(std::string_view digits, TVQBarcodeEncoding& out);
void EncodePostNet(std::string_view digits, TVQBarcodeEncoding& out);
void EncodeCodabar(std::string_view text, TVQBarcodeEncoding& out);
void EncodeEanUpc(TVQBarcodeType type, std::string_view digits, const TVQBarcodeCheck& check,
                  TVQBarcodeEncoding& out);

// The full-ASCII form shared by Code 39 and Code 93 (ISO/IEC 16388 Annex F, AIM USS Code 93):
// the one or two characters for a code below 128, written with '$', '%', '/', '+' as shifts;
// empty from 128 up.
std::string_view FullAsciiOf(unsigned char c);

} // namespace vq::barcode
