// Code 39 and its full-ASCII form (ISO/IEC 16388).
#include "kolvex/barcode/encoders_p.h"

#include <cstring>

namespace vq::barcode {

namespace {

// The 43 characters in the order of their check values (ISO/IEC 16388 Table 1).
constexpr char Characters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
// Their nine elements, bar first: 'w' wide, 'n' narrow.
constexpr const char* Elements[43] = {
    "nnnwwnwnn", "wnnwnnnnw", "nnwwnnnnw", "wnwwnnnnn", "nnnwwnnnw", "wnnwwnnnn", "nnwwwnnnn",
    "nnnwnnwnw", "wnnwnnwnn", "nnwwnnwnn", "wnnnnwnnw", "nnwnnwnnw", "wnwnnwnnn", "nnnnwwnnw",
    "wnnnwwnnn", "nnwnwwnnn", "nnnnnwwnw", "wnnnnwwnn", "nnwnnwwnn", "nnnnwwwnn", "wnnnnnnww",
    "nnwnnnnww", "wnwnnnnwn", "nnnnwnnww", "wnnnwnnwn", "nnwnwnnwn", "nnnnnnwww", "wnnnnnwwn",
    "nnwnnnwwn", "nnnnwnwwn", "wwnnnnnnw", "nwwnnnnnw", "wwwnnnnnn", "nwnnwnnnw", "wwnnwnnnn",
    "nwwnwnnnn", "nwnnnnwnw", "wwnnnnwnn", "nwwnnnwnn", "nwnwnwnnn", "nwnwnnnwn", "nwnnnwnwn",
    "nnnwnwnwn"};
constexpr const char* StartStop = "nwnnwnwnn"; // '*'

void AppendElements(std::string& bars, const char* elements) {
    for (int i = 0; i < 9; ++i) {
        const bool bar = i % 2 == 0, wide = elements[i] == 'w';
        bars += bar ? (wide ? '6' : '5') : (wide ? '1' : '0');
    }
}

int ValueOf(char c) {
    const char* p = c ? std::strchr(Characters, c) : nullptr;
    return p ? static_cast<int>(p - Characters) : -1;
}

} // namespace

void EncodeCode39(std::string_view text, bool extended, bool checkSum, TVQBarcodeEncoding& out) {
    std::string data;
    if (extended) {
        for (char c : text) {
            const std::string_view full = FullAsciiOf(static_cast<unsigned char>(c));
            if (full.empty()) out.Invalid = true;
            data += full;
        }
    } else {
        data = text;
    }
    AppendElements(out.Bars, StartStop);
    out.Bars += '0';
    int sum = 0;
    for (char c : data) {
        // '*' only frames the symbol: inside the data a reader would take it for the stop.
        const int value = ValueOf(c);
        if (value < 0) {
            out.Invalid = true;
            continue;
        }
        sum += value;
        AppendElements(out.Bars, Elements[value]);
        out.Bars += '0';
    }
    if (checkSum) {
        AppendElements(out.Bars, Elements[sum % 43]);
        out.Bars += '0';
    }
    AppendElements(out.Bars, StartStop);
}

} // namespace vq::barcode
