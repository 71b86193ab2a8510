// Units, escapes and the metafile payload of the RTF writer.
#include "kolvex/filters/rtf/rtfunits_p.h"

#include "kolvex/platform/ansi.h"

#include <cmath>
#include <string>

namespace vq::rtf {

int64_t HundredthsOfMm(int64_t APixels) {
    return static_cast<int64_t>(std::nearbyint(static_cast<double>(APixels) * 26.46875));
}

void AppendEscapedText(std::string& AOut, const AnsiString& AText) {
    static const char hex[] = "0123456789abcdef";
    for (size_t i = 0; i < AText.size(); ++i) {
        auto c = static_cast<unsigned char>(AText[i]);
        if (c >= 0x80) {
            // Recorded text is UTF-8: a Windows-1252 character as its byte, any other as a
            // Unicode escape (RTF 1.9.1, \uN with one '?' for readers without it).
            size_t next = i;
            const char32_t cp = NextCodePoint(AText, next);
            i = next - 1;
            const int b = UnicodeToAnsiChar(cp);
            if (b < 0) {
                auto unit = [&](uint32_t u) {
                    AOut += "\\u";
                    AOut += std::to_string(static_cast<int16_t>(static_cast<uint16_t>(u)));
                    AOut += '?';
                };
                if (cp >= 0x10000) {
                    unit(0xD800 + ((cp - 0x10000) >> 10));
                    unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
                } else {
                    unit(cp);
                }
                continue;
            }
            c = static_cast<unsigned char>(b);
        }
        if (c == '\\' || c == '{' || c == '}') {
            AOut += '\\';
            AOut += static_cast<char>(c);
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < AText.size() && AText[i + 1] == '\n') ++i;
            AOut += "\\line ";
        } else if (c == '\t') {
            AOut += "\\tab ";
        } else if (c < 0x20 || c == 0x7F) {
            AOut += ' ';
        } else if (c >= 0x80) {
            AOut += "\\'";
            AOut += hex[c >> 4];
            AOut += hex[c & 15];
        } else {
            AOut += static_cast<char>(c);
        }
    }
}

std::string FontTableName(std::string_view AName) {
    std::string name(AName);
    for (char& c : name)
        if (c == ';' || c == '{' || c == '}' || c == '\\' || static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    return name;
}

int LanguageId(int APrimaryLanguage) {
    // A locale without a language ("C") counts as English, as the locale strings do.
    const int primary = APrimaryLanguage & 0x3FF ? APrimaryLanguage & 0x3FF : 0x09;
    return (1 << 10) | primary;
}

void THexLines::Write(std::string_view AText) {
    FOut += AText;
    FCount += AText.size();
    if (FCount > 128) {
        FOut += "\r\n";
        FCount = 0;
    }
}

std::string LittleEndianHex(uint32_t AValue, int ABytes) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (int i = 0; i < ABytes; ++i) {
        const uint32_t b = (AValue >> (8 * i)) & 0xFF;
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

void AppendHexBytes(THexLines& AOut, std::string_view ABytes) {
    static const char hex[] = "0123456789ABCDEF";
    for (const char c : ABytes) {
        const auto b = static_cast<unsigned char>(c);
        const char pair[2] = {hex[b >> 4], hex[b & 15]};
        AOut.Write(std::string_view(pair, 2));
    }
}

void AppendMetafileHex(THexLines& AOut, std::string_view ABmp, int32_t AWidth, int32_t AHeight) {
    // Windows Metafile Format (MS-WMF 2.3.2.2 META_HEADER; 2.3.5 records): sizes in 16-bit words.
    const auto S = static_cast<uint32_t>(ABmp.size());
    const uint32_t N = S / 2 + 7; // the stretch-DIB record, the largest
    const auto w = static_cast<uint32_t>(AWidth), h = static_cast<uint32_t>(AHeight);
    // Header: type 1 (memory), 9 header words, version 0x0300, file size, no objects, largest
    // record, no parameters.
    AOut.Write("010009000003" + LittleEndianHex(S / 2 + 43, 4) + "0000" + LittleEndianHex(N, 4) +
               "0000");
    // META_SETWINDOWORG (0, 0), META_SETWINDOWEXT (h, w), META_SETTEXTCOLOR black,
    // META_SETBKCOLOR white, META_SETSTRETCHBLTMODE 3.
    AOut.Write("050000000B0200000000");
    AOut.Write("050000000C02" + LittleEndianHex(h, 2) + LittleEndianHex(w, 2));
    AOut.Write("05000000090200000000");
    AOut.Write("050000000102FFFFFF00");
    AOut.Write("0400000007010300");
    // META_STRETCHDIB with SRCCOPY (0x00CC0020) and an RGB colour table: source and destination
    // rectangles, then the bitmap without its file header.
    AOut.Write(LittleEndianHex(N, 4) + "430F2000CC000000" + LittleEndianHex(h, 2) +
               LittleEndianHex(w, 2) + "00000000" + LittleEndianHex(h, 2) + LittleEndianHex(w, 2) +
               "00000000");
    AppendHexBytes(AOut, ABmp.size() > 14 ? ABmp.substr(14) : std::string_view());
    // META_EOF.
    AOut.Write("030000000000");
}

} // namespace vq::rtf
