// The byte buffer every piece of the PDF writer appends to, and the number formats of the file:
// numbers go through std::to_chars, never through the user's locale.
#pragma once

#include "kolvex/platform/types.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vq {

// Pixels at 96 per inch to PDF points.
constexpr double PDF_PixelsToPoints(double APixels) {
    return APixels / 96.0 * 72.0;
}

// A growing byte buffer. Lines end with CR LF.
class TVQPDFBuffer {
public:
    void Append(std::string_view s) { FData.append(s); }
    void Append(char c) { FData.push_back(c); }
    void AppendInt(int64_t v);
    // Fixed point with four decimals, rounded, trailing zeros and a trailing point removed:
    // 12.5 -> "12.5", 3 -> "3", -0.75 -> "-0.75".
    void AppendFloat(double v) {
        char b[kFloatChars];
        FData.append(b, FormatFloat(b, v));
    }
    // Points of a pixel length.
    void AppendPoints(double APixels) {
        char b[kFloatChars];
        FData.append(b, FormatPoints(b, APixels));
    }
    // The same text into AOut, which has room for kFloatChars; answers its end. For pieces
    // built on the stack and appended at once.
    static constexpr size_t kFloatChars = 24;
    static char* FormatFloat(char* AOut, double v);
    // AQuarters / 4 in the same format.
    static char* FormatQuarters(char* AOut, int64_t AQuarters);
    static char* FormatPoints(char* AOut, double APixels) {
        // Whole pixels are whole quarters of a point: the same text without floating point.
        if (APixels == static_cast<double>(static_cast<int64_t>(APixels)) && APixels < 1.0e12 &&
            APixels > -1.0e12)
            return FormatQuarters(AOut, static_cast<int64_t>(APixels) * 3);
        return FormatFloat(AOut, PDF_PixelsToPoints(APixels));
    }
    // A colour byte as a fraction of 255.
    void AppendColorByte(uint8_t v);
    void AppendRGB(uint8_t r, uint8_t g, uint8_t b) {
        AppendColorByte(r);
        Append(' ');
        AppendColorByte(g);
        Append(' ');
        AppendColorByte(b);
    }
    void EndLine() { FData.append("\r\n", 2); }
    void Line(std::string_view s) {
        Append(s);
        EndLine();
    }

    size_t Size() const { return FData.size(); }
    bool Empty() const { return FData.empty(); }
    const std::string& Data() const { return FData; }
    std::string& Data() { return FData; }
    void Clear() { FData.clear(); }
    void Reserve(size_t n) { FData.reserve(n); }

private:
    std::string FData;
};

// The formatting routines of the writer as texts.
std::string PDF_FloatToStr(double AValue);
std::string PDF_IndirectObjStr(int32_t AObject);
std::string PDF_Zeros(int64_t AValue, int AWidth);
// "D:" and the local date and time as YYYYMMDDHHMMSS, without time zone.
std::string PDF_CurrentDateTimeStr();

// Windows-1252 text inside a PDF string: "(", ")" and "\" get a backslash, bytes below 32
// and 127 become three-digit octal escapes; all other bytes stay (WinAnsiEncoding).
void PDF_EncodeText(std::string_view AText, TVQPDFBuffer& AOut);
std::string PDF_EncodeText(std::string_view AText);

// A host text (UTF-8) for the document information dictionary: made Windows-1252, "(" and ")"
// escaped, a backslash kept only where it starts a valid escape (so a text may carry escapes of
// its own), and every byte outside printable ASCII written as the octal escape of its
// PDFDocEncoding code. A text beyond Windows-1252 is written as UTF-16BE with a byte-order
// mark, its bytes escaped the same way (a backslash there is the character itself).
std::string PDF_EncodeInfoText(std::string_view AUtf8);

} // namespace vq
