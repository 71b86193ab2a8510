// Preparing a text for its symbology and handing it to the family's encoder.
#include "kolvex/barcode/encode.h"

#include "kolvex/barcode/encoders_p.h"

namespace vq {

namespace {

bool IsBlankOrControl(char c) {
    // The cast keeps bytes from 128 up from counting as blanks where char is signed.
    return static_cast<unsigned char>(c) <= ' ';
}

// Digits-only symbologies: blanks and control characters off both ends, every other
// non-digit as '0'.
std::string DigitsOf(std::string_view text, bool& invalid) {
    size_t first = 0, last = text.size();
    // The first < last bound ends the scan on a text of blanks alone, which gives an empty string
    // and is not marked invalid.
    while (first < last && IsBlankOrControl(text[first]))
        ++first;
    while (last > first && IsBlankOrControl(text[last - 1]))
        --last;
    std::string digits(text.substr(first, last - first));
    for (char& c : digits)
        if (c < '0' || c > '9') {
            // Replacing instead of dropping keeps the other digits in their places: " 12-4 "
            // becomes "1204". Encoders such as EncodeMSI and EncodePostNet subtract '0' without a
            // test and rely on this.
            c = '0';
            invalid = true;
        }
    return digits;
}

} // namespace

int Modulo10CheckDigit(std::string_view digits) {
    int sum = 0, weight = 3;
    for (size_t i = digits.size(); i-- > 0;) {
        const char c = digits[i];
        if (c < '0' || c > '9') return -1;
        sum += (c - '0') * weight;
        // Switches between 3 and 1. For "123" the sum is 3 x 3 + 2 x 1 + 1 x 3 = 14, so the check
        // digit is 6.
        weight = 4 - weight;
    }
    // The outer remainder turns 10 into 0 when the sum is a multiple of ten; empty input also
    // gives 0.
    return (10 - sum % 10) % 10;
}

TVQBarcodeEncoding EncodeBarcode(TVQBarcodeType type, std::string_view text,
                                 const TVQBarcodeCheck& check) {
    using namespace barcode;
    TVQBarcodeEncoding out;
    // Such a type comes back with Invalid still false, so the empty Bars is the sign of it.
    if (!IsValidBarcodeType(type)) return out;
    // The encoders get views of this string, so it has to live until the switch is done.
    std::string prepared = IsDigitsOnly(type) ? DigitsOf(text, out.Invalid) : std::string(text);
    switch (type) {
    case bcCode2OF5Interleaved:
    case bcCode2OF5Industry:
    case bcCode2OF5Matrix:
        EncodeTwoOfFive(type, prepared, out);
        break;
    case bcCode39:
    case bcCode39Extended:
        // Code 39 follows CheckSum alone, whatever the Method.
        EncodeCode39(prepared, type == bcCode39Extended, check.CheckSum, out);
        break;
    case bcCode128A:
    case bcCode128B:
    case bcCode128C:
    case bcEAN128A:
    case bcEAN128B:
    case bcEAN128C:
        EncodeCode128(type, prepared, check, out);
        break;
    case bcCode93:
    case bcCode93Extended:
        EncodeCode93(prepared, type == bcCode93Extended, out);
        break;
    case bcMSI:
        EncodeMSI(prepared, out);
        break;
    case bcPostNet:
        EncodePostNet(prepared, out);
        break;
    case bcCodaBar:
        EncodeCodabar(prepared, out);
        break;
    // The EAN/UPC types and their add-ons. A new enumeration value without a case would land here
    // too and get no bars, since EncodeEanUpc ignores types it does not list.
    default:
        EncodeEanUpc(type, prepared, check, out);
        break;
    }
    return out;
}

} // namespace vq
