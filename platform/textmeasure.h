// Fast text measurement: per-font tables of design advances for the Windows-1252 range, cached by
// the font's attributes. Drawing uses the same tables, so a measured text fits its box exactly
// at every resolution (hinting and kerning off).
#pragma once

#include "platform/graphics.h"
#include "platform/types.h"

#include <array>
#include <memory>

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
    // Height of a line: ascent + descent, rounded as the host's text height is.
    int32_t LineHeight() const;

    ~TFontFace();

private:
    friend const TFontFace& FontFace(const TFont&, double);
    TFontFace() = default;
    std::unique_ptr<QRawFont> FRaw;
    std::array<double, 256> FAdvances{};
    std::array<uint32_t, 256> FGlyphs{};
    double FAscent = 0, FDescent = 0, FPixelSize = 0;
};

// The face of font at deviceDpi (the font's Height is taken at its own PixelsPerInch and scaled).
const TFontFace& FontFace(const TFont& font, double deviceDpi);

} // namespace vq
