// Texts for the spreadsheet writers.
#include "kolvex/filters/xls/xlstext_p.h"

#include "kolvex/platform/ansi.h"

namespace vq {

namespace {

// The code point at AText[i] and its length in bytes; a malformed byte is one Latin-1 letter.
char32_t Decode(std::string_view AText, size_t i, size_t& ALength) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(AText[k]); };
    const unsigned char c = b(i);
    int n = c < 0x80             ? 0
            : (c & 0xE0) == 0xC0 ? 1
            : (c & 0xF0) == 0xE0 ? 2
            : (c & 0xF8) == 0xF0 ? 3
                                 : -1;
    if (n > 0 && i + static_cast<size_t>(n) < AText.size()) {
        // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07
        // for four.
        char32_t cp = c & (0x3F >> n);
        for (int k = 1; k <= n; ++k) {
            if ((b(i + k) & 0xC0) != 0x80) {
                // Fails the test below, so only the lead byte is consumed and the next call starts
                // at the byte after it.
                n = -1;
                break;
            }
            cp = (cp << 6) | (b(i + k) & 0x3F);
        }
        if (n > 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) {
            ALength = static_cast<size_t>(n) + 1;
            return cp;
        }
    }
    // ASCII ends here too. The length is at least 1 on both paths, which keeps the callers' loops
    // moving.
    ALength = 1;
    return c;
}

} // namespace

std::string XLSRecordedText(const AnsiString& AText) {
    return ValidUtf8(AText);
}

std::u16string XLSUtf16(std::string_view AUtf8, size_t AMaxUnits) {
    std::u16string units;
    // Enough for the whole text, since no sequence yields more units than it has bytes.
    units.reserve(AUtf8.size());
    for (size_t i = 0; i < AUtf8.size();) {
        size_t length = 0;
        const char32_t cp = Decode(AUtf8, i, length);
        if (cp >= 0x10000) {
            if (units.size() + 2 > AMaxUnits) break;
            // U+1F600 leaves 0xF600, whose upper bits 0x3D give 0xD83D and lower ten bits 0x200
            // give 0xDE00.
            units.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            if (units.size() + 1 > AMaxUnits) break;
            units.push_back(static_cast<char16_t>(cp));
        }
        i += length;
    }
    return units;
}

std::string XLSCutUtf8(std::string_view AUtf8, size_t AMaxUnits) {
    std::string out;
    size_t count = 0;
    for (size_t i = 0; i < AUtf8.size();) {
        size_t length = 0;
        const char32_t cp = Decode(AUtf8, i, length);
        // Counts UTF-16 units although the output is UTF-8, so the cut falls where XLSUtf16 would
        // stop for the same limit.
        count += cp >= 0x10000 ? 2 : 1;
        if (count > AMaxUnits) break;
        AppendUtf8(out, cp);
        i += length;
    }
    return out;
}

} // namespace vq
