// The 2 of 5 family: Interleaved (ISO/IEC 16390), Industrial and Matrix, which share the
// interleaved code's table of the two wide elements among each digit's five.
#include "kolvex/barcode/encoders_p.h"

namespace vq::barcode {

namespace {

// ISO/IEC 16390 Table 1: 'w' wide, 'n' narrow, for the five elements of each digit.
constexpr const char* DigitElements[10] = {"nnwwn", "wnnnw", "nwnnw", "wwnnn", "nnwnw",
                                           "wnwnn", "nwwnn", "nnnww", "wnnwn", "nwnwn"};

bool Wide(char digit, int element) {
    return DigitElements[digit - '0'][element] == 'w';
}

void Interleaved(std::string_view digits, std::string& bars) {
    // An odd count gets a leading zero, which keeps the value, rather than losing a digit.
    std::string text(digits.size() % 2, '0');
    text += digits;
    bars += "5050";
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        for (int e = 0; e < 5; ++e) {
            bars += Wide(text[i], e) ? '6' : '5';
            bars += Wide(text[i + 1], e) ? '1' : '0';
        }
    bars += "605";
}

void Industrial(std::string_view digits, std::string& bars) {
    bars += "606050";
    for (char d : digits)
        for (int e = 0; e < 5; ++e)
            bars += Wide(d, e) ? "60" : "50";
    bars += "605060";
}

void Matrix(std::string_view digits, std::string& bars) {
    bars += "705050";
    for (char d : digits) {
        for (int e = 0; e < 5; ++e) {
            const bool bar = e % 2 == 0;
            bars += Wide(d, e) ? (bar ? '6' : '1') : (bar ? '5' : '0');
        }
        bars += '0';
    }
    bars += "70505";
}

} // namespace

void EncodeTwoOfFive(TVQBarcodeType type, std::string_view digits, TVQBarcodeEncoding& out) {
    if (type == bcCode2OF5Interleaved)
        Interleaved(digits, out.Bars);
    else if (type == bcCode2OF5Industry)
        Industrial(digits, out.Bars);
    else
        Matrix(digits, out.Bars);
}

} // namespace vq::barcode
