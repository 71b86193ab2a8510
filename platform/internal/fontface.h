// Fast text measurement: per-font tables of design advances for the Windows-1252 range, cached by
// the font's attributes, and for every other character a glyph looked up once, in the face or in
// the face fontconfig falls back to. Drawing uses the same glyphs and advances, so a measured
// text fits its box exactly at every resolution (hinting and kerning off). Texts are UTF-8.
#pragma once

#include "kolvex/platform/graphics.h"
#include "kolvex/platform/types.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class QRawFont;

namespace vq {

// How one character is drawn: by which face (0 the face itself, n its n-th fallback face), the
// glyph there (0: none has it) and the advance in pixels at the face's size.
struct TGlyphChoice {
    uint32_t Glyph = 0;
    double Advance = 0;
    uint16_t Face = 0;
};

struct TFallbackSource;

// How the characters of one face at one size are drawn: the Windows-1252 table, and every other
// character looked up once, in the face or in the face fontconfig offers for it. Safe from any
// thread, and shared: a holder (the PDF writer's threads) keeps it however long the face cache
// keeps the face.
class TFaceGlyphs {
public:
    TFaceGlyphs(const std::array<double, 256>& AAdvances, const std::array<uint32_t, 256>& AGlyphs,
                double APixelSize, std::string AFamily, uint8_t AStyle, std::string AFile,
                const TFallbackSource* ASource);
    TFaceGlyphs(const TFaceGlyphs&) = delete;
    TFaceGlyphs& operator=(const TFaceGlyphs&) = delete;

    // The character at text[AIndex] (moving AIndex past it) and how it is drawn.
    TGlyphChoice Choose(std::string_view text, size_t& AIndex) const;
    TGlyphChoice Choose(char32_t ACodePoint) const;
    // The advance of a UTF-8 text: plain ASCII straight from the table.
    double Width(std::string_view text) const { return Width(text, FAdvances, *this); }
    // The loop behind both faces' Width: ASCII and the Latin-1 letters of Windows-1252 (U+00A0 to
    // U+00FF, two bytes in UTF-8) straight from the table, any other character chosen.
    static double Width(std::string_view text, const std::array<double, 256>& AAdvances,
                        const TFaceGlyphs& AChoices) {
        double w = 0;
        const size_t n = text.size();
        for (size_t i = 0; i < n;) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (c < 0x80) {
                w += AAdvances[c];
                ++i;
                continue;
            }
            if ((c == 0xC2 || c == 0xC3) && i + 1 < n) {
                const auto d = static_cast<unsigned char>(text[i + 1]);
                const unsigned cp = ((c & 0x1Fu) << 6) | (d & 0x3Fu);
                if ((d & 0xC0) == 0x80 && cp >= 0xA0) {
                    w += AAdvances[cp];
                    i += 2;
                    continue;
                }
            }
            w += AChoices.Choose(text, i).Advance;
        }
        return w;
    }
    // The font file of face AFace (0 this face, n its n-th fallback); empty when unknown.
    std::string FaceFile(uint16_t AFace) const;
    // The bytes of fallback face AFace (>= 1); nullptr when there is none.
    const TFallbackSource* Fallback(uint16_t AFace) const;
    double PixelSize() const { return FPixelSize; }

private:
    TGlyphChoice Lookup(char32_t ACodePoint) const;
    // The common characters (below U+3000) in blocks of 256, each filled once from the face's
    // own glyphs and then read without a lock; what the face lacks is looked up as the rest.
    struct TGlyphBlock {
        std::array<TGlyphChoice, 256> Glyphs;
    };
    static constexpr char32_t kBlockedLimit = 0x3000;
    static constexpr uint16_t kNotInBlock = 0xFFFF;
    const TGlyphBlock& FillBlock(size_t ABlock) const;

    const std::array<double, 256> FAdvances;
    const std::array<uint32_t, 256> FGlyphs;
    const double FPixelSize;
    const std::string FFamily;
    const uint8_t FStyle;
    const std::string FFile;
    // The face's own font for glyph look-ups beyond the table (HarfBuzz, usable from any thread).
    const TFallbackSource* const FSource;
    mutable std::mutex FLock;
    mutable std::unordered_map<char32_t, TGlyphChoice> FWide;
    mutable std::vector<const TFallbackSource*> FFallbacks;
    mutable std::array<std::atomic<const TGlyphBlock*>, kBlockedLimit / 256> FBlocks{};
    mutable std::vector<std::unique_ptr<TGlyphBlock>> FBlockStore;
};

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

    // The advance of a UTF-8 text: plain ASCII straight from the table.
    double Width(std::string_view text) const {
        return TFaceGlyphs::Width(text, FAdvances, *FChoices);
    }
    // The character at text[AIndex] (moving AIndex past it) and how it is drawn (TFaceGlyphs).
    TGlyphChoice Choose(std::string_view text, size_t& AIndex) const {
        return FChoices->Choose(text, AIndex);
    }
    TGlyphChoice Choose(char32_t ACodePoint) const { return FChoices->Choose(ACodePoint); }
    // The font file of face AFace (0 this face, n its n-th fallback); empty when unknown.
    std::string FaceFile(uint16_t AFace) const { return FChoices->FaceFile(AFace); }
    // The same choices, for a holder that may outlive the face.
    std::shared_ptr<const TFaceGlyphs> GlyphChoices() const { return FChoices; }
    // The face for drawing with fallback face AFace (>= 1) at this face's size; only on the
    // thread that owns the fonts (it is made on first use).
    const QRawFont& FallbackRawFont(uint16_t AFace) const;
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
    std::shared_ptr<TFaceGlyphs> FChoices;
    // Fallback faces for drawing, made on the owning thread when first drawn with.
    mutable std::vector<std::unique_ptr<QRawFont>> FFallbackRaw;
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
