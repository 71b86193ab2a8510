// Rich text laid out line by line onto a canvas or a recording surface.
#include "kolvex/report/richlayout_p.h"

#include "kolvex/metafile/surface.h"
#include "kolvex/platform/ansi.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/utils/auxbitmap.h"

#include <algorithm>
#include <cmath>

namespace vq {

namespace {

bool IsBlank(unsigned char c) {
    return c == 9 || c == 10 || c == 13 || c == 26 || c == ' ';
}

int32_t Clamped(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

size_t SkipBlanks(const AnsiString& text, size_t i) {
    while (i < text.size() && IsBlank(static_cast<unsigned char>(text[i])))
        ++i;
    return i;
}

// The end of the first word at or after i (leading blanks included).
size_t FirstWordEnd(const AnsiString& text, size_t i) {
    i = SkipBlanks(text, i);
    while (i < text.size() && !IsBlank(static_cast<unsigned char>(text[i])))
        ++i;
    return i;
}

} // namespace

// The runs are Windows-1252, as RTF writes them; the page model's text is UTF-8.
TFont& TRichCanvasTarget::Font() {
    return FCanvas.Font();
}
int32_t TRichCanvasTarget::TextWidth(const AnsiString& text) {
    return FCanvas.TextWidth(AnsiToUtf8(text));
}
int32_t TRichCanvasTarget::TextHeight(const AnsiString& text) {
    return FCanvas.TextHeight(AnsiToUtf8(text));
}
void TRichCanvasTarget::TextOut(int32_t x, int32_t y, const AnsiString& text) {
    FCanvas.TextOut(x, y, AnsiToUtf8(text));
}
void TRichCanvasTarget::ClearBrush() {
    FCanvas.Brush().SetStyle(bsClear);
}

TFont& TRichSurfaceTarget::Font() {
    return FSurface.GetFont();
}
int32_t TRichSurfaceTarget::TextWidth(const AnsiString& text) {
    return FSurface.AnsiTextWidth(AnsiToUtf8(text));
}
int32_t TRichSurfaceTarget::TextHeight(const AnsiString& text) {
    return FSurface.AnsiTextHeight(AnsiToUtf8(text));
}
void TRichSurfaceTarget::TextOut(int32_t x, int32_t y, const AnsiString& text) {
    FSurface.TextOut(x, y, AnsiToUtf8(text));
}
void TRichSurfaceTarget::ClearBrush() {
    FSurface.GetBrush().SetStyle(bsClear);
}
TCanvas& TRichSurfaceTarget::MeasureCanvas() {
    // The surface measures on the same bitmap in its own font.
    TCanvas& canvas = NeedAuxBitmap().Canvas();
    canvas.Font().Assign(FSurface.GetFont());
    return canvas;
}

TRichLayout::TRichLayout(TRichTarget& target, const TRect& rect, bool wordWrap)
    : FTarget(target), FRect(rect), FWordWrap(wordWrap), FX(rect.Left), FY(rect.Top) {}

double TRichLayout::Advance(unsigned char c) {
    const uint32_t font = FTarget.Font().ChangeCount();
    if (!FAdvancesValid || FAdvancesFont != font) {
        FAdvances.fill(-1);
        FAdvancesFont = font;
        FAdvancesValid = true;
    }
    double& a = FAdvances[c];
    if (a < 0)
        a = FTarget.MeasureCanvas().TextWidthF(AnsiToUtf8(AnsiString(1, static_cast<char>(c))));
    return a;
}

size_t TRichLayout::FittingPrefix(const AnsiString& text, size_t from, int32_t width) {
    // Widths are sums of per-character advances (no kerning), so a prefix's width grows as
    // its characters are added and the scan stops at the first word end past the width.
    double sum = 0;
    size_t best = 0;
    for (size_t i = from; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (IsBlank(c) && i > from && !IsBlank(static_cast<unsigned char>(text[i - 1]))) {
            if (std::lround(sum) > width) return best;
            best = i - from;
        }
        sum += Advance(c);
    }
    // All of it, blanks at its end included, when it fits.
    return std::lround(sum) > width ? best : text.size() - from;
}

void TRichLayout::WriteRun(const AnsiString& run, uint8_t alignment) {
    size_t pos = 0;
    AnsiString piece;
    while (pos < run.size()) {
        size_t n = run.size() - pos;
        if (FWordWrap) {
            const int64_t room = int64_t{FRect.Right} - FX;
            n = room < 0 ? 0 : FittingPrefix(run, pos, Clamped(room));
            if (n == 0 && FLineUsed) {
                // The line already holds text: the word goes to the next line.
                NewLine();
                pos = SkipBlanks(run, pos);
                continue;
            }
            // Only a word wider than the whole line overflows it, alone.
            if (n == 0) n = FirstWordEnd(run, pos) - pos;
        }
        piece.assign(run, pos, n);
        const int32_t w = FTarget.TextWidth(piece);
        if (alignment == raRight)
            FX = Clamped(int64_t{FRect.Right} - w);
        else if (alignment == raCenter)
            FX = Clamped((int64_t{FRect.Left} + FRect.Right - w) / 2);
        FTarget.TextOut(FX, FY, piece);
        FX = Clamped(int64_t{FX} + w);
        FExtentRight = std::max(FExtentRight, FX);
        FLineHeight = std::max(FLineHeight, FTarget.TextHeight(piece));
        FLineUsed = true;
        pos = SkipBlanks(run, pos + n);
        // Right-aligned, centred and justified runs each take a line of their own.
        if (pos < run.size() || alignment != raLeft) NewLine();
    }
}

void TRichLayout::NewLine() {
    FY = Clamped(int64_t{FY} + FLineHeight);
    FX = FRect.Left;
    FLineHeight = 0;
    FLineUsed = false;
}

void TRichLayout::Tab() {
    const int64_t stops = (int64_t{FX} - FRect.Left) / RichTabWidth + 1;
    FX = Clamped(FRect.Left + stops * RichTabWidth);
    if (FWordWrap && FX > FRect.Right) {
        NewLine();
        return;
    }
    FLineUsed = true;
}

} // namespace vq
