// USPS POSTNET: five bars a digit, two of them full height; the data carries its check digit.
#include "kolvex/barcode/encoders_p.h"

namespace vq::barcode {

namespace {

// '1' a full bar, '0' a half bar (USPS Publication 25, POSTNET digit table).
constexpr const char* Digits[10] = {"11000", "00011", "00101", "00110", "01001",
                                    "01010", "01100", "10001", "10010", "10100"};

} // namespace

void EncodePostNet(std::string_view digits, TVQBarcodeEncoding& out) {
    out.Bars += "51";
    for (char d : digits)
        for (const char* p = Digits[d - '0']; *p; ++p)
            out.Bars += *p == '1' ? "51" : "A1";
    out.Bars += '5';
}

} // namespace vq::barcode
