// Codabar (AIM USS Codabar), framed by start A and stop B.
#include "kolvex/barcode/encoders_p.h"

#include <cstring>

namespace vq::barcode {

namespace {

constexpr char Characters[] = "0123456789-$:/.+ABCD";
// Seven elements each, bar first: 'w' wide, 'n' narrow.
constexpr const char* Elements[20] = {"nnnnnww", "nnnnwwn", "nnnwnnw", "wwnnnnn", "nnwnnwn",
                                      "wnnnnwn", "nwnnnnw", "nwnnwnn", "nwwnnnn", "wnnwnnn",
                                      "nnnwwnn", "nnwwnnn", "wnnnwnw", "wnwnnnw", "wnwnwnn",
                                      "nnwnwnw", "nnwwnwn", "nwnwnnw", "nnnwnww", "nnnwwwn"};
constexpr int StartA = 16, StopB = 17;

void AppendElements(std::string& bars, const char* elements) {
    for (int i = 0; i < 7; ++i) {
        const bool bar = i % 2 == 0, wide = elements[i] == 'w';
        bars += bar ? (wide ? '6' : '5') : (wide ? '1' : '0');
    }
}

} // namespace

void EncodeCodabar(std::string_view text, TVQBarcodeEncoding& out) {
    AppendElements(out.Bars, Elements[StartA]);
    out.Bars += '0';
    for (char c : text) {
        // A to D inside the data would read as a stop character, ending the symbol early.
        const char* p = c ? std::strchr(Characters, c) : nullptr;
        const int value = p ? static_cast<int>(p - Characters) : -1;
        if (value < 0 || value >= StartA) {
            out.Invalid = true;
            continue;
        }
        AppendElements(out.Bars, Elements[value]);
        out.Bars += '0';
    }
    AppendElements(out.Bars, Elements[StopB]);
}

} // namespace vq::barcode
