// MSI Plessey: four bits a digit and the mod-10 check digit.
#include "kolvex/barcode/encoders_p.h"

namespace vq::barcode {

namespace {

void AppendDigit(std::string& bars, int digit) {
    for (int bit = 3; bit >= 0; --bit)
        bars += (digit >> bit) & 1 ? "60" : "51";
}

// The MSI mod-10 check: the digits in the odd places from the right (the rightmost first),
// read as one number and doubled, give their digit sum, which is the same as adding the digit
// sum of each digit doubled; the other digits are added as they are. Digit by digit, so any
// length works.
int CheckDigit(std::string_view digits) {
    int sum = 0;
    bool odd = true;
    for (size_t i = digits.size(); i-- > 0; odd = !odd) {
        const int d = digits[i] - '0';
        sum += odd ? (2 * d) / 10 + (2 * d) % 10 : d;
    }
    return (10 - sum % 10) % 10;
}

} // namespace

void EncodeMSI(std::string_view digits, TVQBarcodeEncoding& out) {
    out.Bars += "60";
    for (char d : digits)
        AppendDigit(out.Bars, d - '0');
    AppendDigit(out.Bars, CheckDigit(digits));
    out.Bars += "515";
}

} // namespace vq::barcode
