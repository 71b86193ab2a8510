// Fast text measurement: per-font tables of design advances for the Windows-1252 range, cached by
// the font's attributes. Drawing uses the same tables, so a measured text fits its box exactly
// at every resolution (hinting and kerning off).
#pragma once

#include "kolvex/platform/graphics.h"
#include "kolvex/platform/types.h"

#include <array>
#include <memory>
#include <string>

class QRawFont;

namespace vq {

class TFontFace {
public:
    // Advance of each byte 0..255 in pixels at the face's pixel size.
    const std::array<double, 256>& Advances() const { return FAdvances; }
    double Ascent() const { return FAscent; }
    double Descent() const { return FDescent; }
    double PixelSize() const { return FPixelSize; }
    const QRawFont& RawFont() const { return *FRaw; }
    // Glyph index of each byte 0..255.
    const std::array<uint32_t, 256>& Glyphs() const { return FGlyphs; }

    double Width(const AnsiString& text) const {
        double w = 0;
        for (unsigned char c : text)
            w += FAdvances[c];
        return w;
    }
    // Height of a line: the ascent rounded plus the descent rounded up (descenders stay inside).
    int32_t LineHeight() const { return FLineHeight; }
    // The ascent rounded to whole pixels: the baseline's distance from the top of the text cell.
    int32_t BaselineOffset() const { return FBaseline; }
    // The installed family actually used.
    const std::string& FamilyName() const { return FFamily; }
    // The font file the face was loaded from (what an export embeds); empty when the face came
    // from the font engine's own matching.
    const std::string& FileName() const { return FFile; }

    ~TFontFace();

private:
    friend const TFontFace& FontFace(const TFont&, double);
    TFontFace() = default;
    std::unique_ptr<QRawFont> FRaw;
    std::array<double, 256> FAdvances{};
    std::array<uint32_t, 256> FGlyphs{};
    double FAscent = 0, FDescent = 0, FPixelSize = 0;
    int32_t FLineHeight = 0, FBaseline = 0;
    std::string FFamily;
    std::string FFile;
};

// The face of font at deviceDpi (the font's Height is taken at its own PixelsPerInch and scaled).
// Faces are cached while the Qt application object lives, so the reference stays valid until then.
const TFontFace& FontFace(const TFont& font, double deviceDpi);

// Outline metrics read from the font's own tables (head, hhea, OS/2, post), in pixels at the
// font's size at dpi. BBox holds the font box with y growing upwards, as the host reports it:
// Left = xMin, Top = yMax, Right = xMax, Bottom = yMin. Ascent and Descent are the font's
// Windows ascent and descent; InternalLeading is their sum minus the em. FirstChar and LastChar
// are the font's first and last character codes (not limited to 8 bits). TrueType is set for
// fonts with TrueType outlines ('glyf'). Valid is false when the font has no outline tables.
struct TOutlineMetrics {
    bool Valid = false;
    bool TrueType = false;
    int32_t FirstChar = 0, LastChar = 0;
    TRect BBox;
    int32_t ItalicAngle = 0; // tenths of a degree, negative for a forward slant
    int32_t CapHeight = 0, XHeight = 0;
    int32_t Ascent = 0, Descent = 0, InternalLeading = 0;
    int32_t MaxWidth = 0, AvgWidth = 0;
    std::string FamilyName; // the face actually used
    std::string FileName;   // the file it was loaded from
};
TOutlineMetrics GetOutlineMetrics(const TFont& font, double dpi);

} // namespace vq
