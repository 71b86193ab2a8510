// Laying rich text out: runs of text in one format written line by line into a rectangle of a
// canvas or a recording surface, broken at blanks when they do not fit, aligned as their
// paragraph says, with the extent they reach.
#pragma once

#include "kolvex/platform/graphics.h"
#include "kolvex/platform/types.h"

#include <array>
#include <cstdint>

namespace vq {

class TCanvas;
class TVQGraphicSurface;

// Paragraph alignments.
enum TRichAlignment : uint8_t { raLeft = 1, raRight = 2, raCenter = 3, raJustify = 4 };

// Where rich text is written: measured and drawn in the target's current font.
class TRichTarget {
public:
    virtual ~TRichTarget() = default;
    virtual TFont& Font() = 0;
    virtual int32_t TextWidth(const AnsiString& text) = 0;
    virtual int32_t TextHeight(const AnsiString& text) = 0;
    virtual void TextOut(int32_t x, int32_t y, const AnsiString& text) = 0;
    virtual void ClearBrush() = 0;
    // The canvas text is measured on, with the target's font.
    virtual TCanvas& MeasureCanvas() = 0;
};

class TRichCanvasTarget : public TRichTarget {
public:
    explicit TRichCanvasTarget(TCanvas& canvas) : FCanvas(canvas) {}
    TFont& Font() override;
    int32_t TextWidth(const AnsiString& text) override;
    int32_t TextHeight(const AnsiString& text) override;
    void TextOut(int32_t x, int32_t y, const AnsiString& text) override;
    void ClearBrush() override;
    TCanvas& MeasureCanvas() override { return FCanvas; }

protected:
    TCanvas& FCanvas;
};

// Measures on a canvas and draws nothing.
class TRichMeasureTarget : public TRichCanvasTarget {
public:
    using TRichCanvasTarget::TRichCanvasTarget;
    void TextOut(int32_t, int32_t, const AnsiString&) override {}
};

// Each piece of text becomes a text object; measured on the shared auxiliary bitmap.
class TRichSurfaceTarget : public TRichTarget {
public:
    explicit TRichSurfaceTarget(TVQGraphicSurface& surface) : FSurface(surface) {}
    TFont& Font() override;
    int32_t TextWidth(const AnsiString& text) override;
    int32_t TextHeight(const AnsiString& text) override;
    void TextOut(int32_t x, int32_t y, const AnsiString& text) override;
    void ClearBrush() override;
    TCanvas& MeasureCanvas() override;

private:
    TVQGraphicSurface& FSurface;
};

// Default tab stops, every half inch from the left edge.
constexpr int32_t RichTabWidth = 48;

class TRichLayout {
public:
    TRichLayout(TRichTarget& target, const TRect& rect, bool wordWrap);
    // Writes a run in the target's current font with a paragraph alignment (1 left, 2 right,
    // 3 centred, 4 justified, drawn as left).
    void WriteRun(const AnsiString& run, uint8_t alignment);
    void NewLine();
    // To the next tab stop (a new line first when wrapping and no stop is left on this one).
    void Tab();
    // The right-most x reached and the bottom of the last line.
    TPoint Extent() const { return {FExtentRight, FY + FLineHeight}; }

private:
    // The longest prefix of text ending at a word's end that fits in width; 0 when none does.
    size_t FittingPrefix(const AnsiString& text, size_t from, int32_t width);
    double Advance(unsigned char c);

    TRichTarget& FTarget;
    TRect FRect;
    bool FWordWrap;
    int32_t FX;
    int32_t FY;
    int32_t FLineHeight = 0;
    int32_t FExtentRight = 0;
    bool FLineUsed = false;
    // Advances of the measuring font, filled as characters come up.
    std::array<double, 256> FAdvances{};
    uint32_t FAdvancesFont = 0;
    bool FAdvancesValid = false;
};

} // namespace vq
