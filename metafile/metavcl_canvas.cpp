// Canvas routines of page replay: clipping, pictures from image data, text in a rectangle,
// dashed wide lines, pixel reads and outline font metrics.
#include "kolvex/metafile/metavcl.h"

#include "kolvex/platform/ansi.h"
#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/internal/fontface.h"
#include "kolvex/utils/auxbitmap.h"
#include "kolvex/utils/internal/rounding.h"
#include "kolvex/utils/justify.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace vq {

// Draws what page replay needs beyond plain canvas calls. Image data becomes a picture again
// through FromMetaGraphic and is stretched into its rectangle, text is placed by
// CanvasTextPlacement before CanvasTextRectEx draws it, and wide dashed lines are cut into solid
// strokes. CanvasGetRectData and FontGetMetrics both work on the shared bitmap from NeedAuxBitmap
// and resize it, so neither may count on what an earlier user left there.
void PenInflate(TPen& APen, double AFactor) {
    if (APen.GetWidth() > 1)
        APen.SetWidth(std::max<int32_t>(RoundToInt32(APen.GetWidth() * AFactor), 1));
}

void CanvasStart(TCanvas&) {}

void CanvasStop(TCanvas&) {}

TRect CanvasGetClipRect(TCanvas& ACanvas) {
    return ACanvas.GetClipRect();
}

void CanvasSetClipRect(TCanvas& ACanvas, const TRect& ARect) {
    ACanvas.ResetClip();
    // A rectangle of zero extent means "no clipping", not "clip everything away".
    if (ARect.Right != ARect.Left && ARect.Bottom != ARect.Top) ACanvas.IntersectClipRect(ARect);
}

void CanvasResetClipRect(TCanvas& ACanvas) {
    ACanvas.ResetClip();
}

AnsiString CanvasGetRectData(TCanvas& ACanvas, const TRect& ARect) {
    // The shared bitmap is only borrowed: the pixels are copied at their own size, without
    // scaling, and encoded before returning, so the answer does not depend on the bitmap
    // afterwards.
    TVQBitmap& aux = NeedAuxBitmap();
    aux.SetPixelFormat(pf32bit);
    aux.SetSize(ARect.Width(), ARect.Height());
    aux.Canvas().CopyRect(Rect(0, 0, ARect.Width(), ARect.Height()), ACanvas, ARect);
    return ToMetaGraphic(&aux);
}

void CanvasSetRectData(TCanvas& ACanvas, const TRect& ARect, const AnsiString& AData,
                       bool AParity) {
    // Data that holds no picture gives a null pointer, and then nothing is drawn. The picture is
    // decoded anew on each call and freed on return.
    const std::unique_ptr<TGraphic> graphic = FromMetaGraphic(AData);
    if (!graphic) return;
    TRect target = ARect;
    const int64_t width = graphic->GetWidth();
    // Parity needs a picture width to divide by; without one the picture is simply stretched.
    if (AParity && width > 0) {
        // The integer division drops the part of the span that does not hold a whole picture
        // width. With Left 10, Right 135 and a picture 50 wide, the span 125 gives 125 / 50 * 50 =
        // 100, so Right becomes 10 + 100 + 1 = 111. The sums are in 64 bits because Right - Left
        // may exceed 32.
        const int64_t span = static_cast<int64_t>(ARect.Right) - ARect.Left;
        target.Right = ClampToInt32(ARect.Left + span / width * width + 1);
    }
    ACanvas.StretchDraw(target, *graphic);
}

void CanvasStretchDraw(TCanvas& ACanvas, const TRect& ARect, const AnsiString& AData,
                       bool AParity) {
    CanvasSetRectData(ACanvas, ARect, AData, AParity);
}

TVQTextPlacement CanvasTextPlacement(TCanvas& ACanvas, const TRect& ARect, int32_t AX, int32_t AY,
                                     const AnsiString& AText, uint8_t AAlignment, uint8_t ALayout) {
    TVQTextPlacement placed{0, 0, AText};
    AnsiString& text = placed.Text;
    // The width is measured with one blank added, and h shifts the text by half a blank, so half a
    // blank stays free on either side. With a blank of 4 and a text of 50, w is 54 and h is 2:
    // right-aligned to 200 the text starts at 2 + 200 - 54 = 148 and ends at 198. The added blank
    // also means an empty text is never measured.
    const int64_t h = ACanvas.TextWidth(" ") / 2;
    const int64_t w = ACanvas.TextWidth(text + ' ');
    const int64_t ht = ACanvas.TextHeight(text + ' ');
    int64_t x, y;
    switch (AAlignment) {
    case mtaRight:
        x = h + (ARect.Right - w);
        break;
    case mtaCenter:
        x = h + (static_cast<int64_t>(ARect.Left) + ARect.Right - w) / 2;
        break;
    default:
        x = h + AX;
    }
    switch (ALayout) {
    case mtlBottom:
        y = ARect.Bottom - ht;
        break;
    case mtlCenter:
        y = (static_cast<int64_t>(ARect.Top) + ARect.Bottom - ht) / 2;
        break;
    default:
        y = AY;
    }
    // Justified text took the default branch above, so x is already AX plus half a blank and the
    // width to fill runs from there to the right edge. Only the text changes here; x and y stay.
    if (AAlignment == mtaJustify)
        // Stops also when a widening gains nothing (a font whose blank has no width).
        JustifyText(
            text, static_cast<double>(ARect.Right - x),
            [&](const AnsiString& s) { return ACanvas.TextWidth(s); },
            [&](const AnsiString& s) { return ACanvas.TextWidthF(s); });
    placed.X = ClampToInt32(x);
    placed.Y = ClampToInt32(y);
    return placed;
}

void CanvasTextRectEx(TCanvas& ACanvas, const TRect& ARect, int32_t AX, int32_t AY,
                      const AnsiString& AText, uint8_t AAlignment, uint8_t ALayout,
                      uint16_t ATextFlags) {
    const TVQTextPlacement placed =
        CanvasTextPlacement(ACanvas, ARect, AX, AY, AText, AAlignment, ALayout);
    // The flag decides about clipping alone: the position was worked out from ARect in both cases.
    if (ATextFlags & mtfUnclipped)
        ACanvas.TextOut(placed.X, placed.Y, placed.Text);
    else
        ACanvas.TextRect(ARect, placed.X, placed.Y, placed.Text);
}

TColor CanvasGetPixels(TCanvas& ACanvas, int32_t AX, int32_t AY) {
    return ACanvas.GetPixel(AX, AY);
}

namespace {

// Dash patterns in units of four pen widths: drawn, gap, drawn, ...
constexpr int32_t kDash[] = {3, 1};
// Each pattern has an even number of entries, drawn and gap in turn. CanvasLineToEx flips its
// drawing flag at every entry and wraps the index at the end, so an odd count would turn dashes
// into gaps on every second round.
constexpr int32_t kDot[] = {1, 1};
constexpr int32_t kDashDot[] = {3, 1, 1, 1};
constexpr int32_t kDashDotDot[] = {3, 1, 1, 1, 1, 1};

// An empty span means the style has no dashes, which CanvasLineToEx takes as the sign to draw a
// plain line. The arrays have static storage, so the returned span stays valid.
std::span<const int32_t> DashSegments(TPenStyle style) {
    switch (style) {
    case psDash:
        return kDash;
    case psDot:
        return kDot;
    case psDashDot:
        return kDashDot;
    case psDashDotDot:
        return kDashDotDot;
    default:
        return {};
    }
}

// The part [from, to] of the distances along a line from start in direction (ux, uy) that lies in
// box; false when none does.
bool VisiblePart(const TPoint& start, double ux, double uy, double length, const TRect& box,
                 double margin, double& from, double& to) {
    from = 0;
    to = length;
    // Narrows [from, to] to the distances at which one coordinate lies between low and high. A
    // line that does not move along this axis is either inside for its whole length or not at all.
    // Going backwards the two crossings come in reverse order, hence the swap. Starting at 0 with
    // direction 1, low 100 and high 300 cut a length of 1000 to [100, 300].
    auto clip = [&](double origin, double dir, double low, double high) {
        if (dir == 0) return origin >= low && origin <= high;
        double a = (low - origin) / dir, b = (high - origin) / dir;
        if (a > b) std::swap(a, b);
        from = std::max(from, a);
        to = std::min(to, b);
        return from <= to;
    };
    return clip(start.X, ux, box.Left - margin, box.Right + margin) &&
           clip(start.Y, uy, box.Top - margin, box.Bottom + margin);
}

} // namespace

void CanvasLineToEx(TCanvas& ACanvas, int32_t AX, int32_t AY) {
    TPen& pen = ACanvas.Pen();
    const std::span<const int32_t> segments = DashSegments(pen.GetStyle());
    // Solid lines and thin pens go to the canvas directly, with the pen's own style.
    if (segments.empty() || pen.GetWidth() <= 1) {
        ACanvas.LineTo(AX, AY);
        return;
    }
    const TPoint start = ACanvas.GetPenPos();
    const double dx = static_cast<double>(AX) - start.X, dy = static_cast<double>(AY) - start.Y;
    const double length = std::sqrt(dx * dx + dy * dy);
    const double total = RoundToInt32(length);
    // A line of no length gets the direction (0, 0) instead of a division by zero; its total is 0
    // too, so no dash is laid.
    const double ux = length > 0 ? dx / length : 0, uy = length > 0 ? dy / length : 0;

    const TPenStyle style = pen.GetStyle();
    const TColor color = pen.GetColor();
    const int32_t width = pen.GetWidth();
    // Each dash is a solid stroke of its own. The pen is the canvas's own, so the style and colour
    // changed here have to be put back before returning.
    pen.SetStyle(psSolid);
    // The gaps show the brush colour unless the brush is clear.
    if (ACanvas.Brush().GetStyle() != bsClear) {
        // The whole line is laid in the brush colour first and the dashes go over it. This moves
        // the pen to the end, which is why it returns to the start below.
        pen.SetColor(ACanvas.Brush().GetColor());
        ACanvas.LineTo(AX, AY);
    }
    pen.SetColor(color);
    ACanvas.MoveTo(start.X, start.Y);

    // Dashes are laid only where they can show: the walk starts at the last whole pattern before
    // the visible part (widened by the pen) and ends after it.
    double visibleFrom = 0, visibleTo = total;
    if (!VisiblePart(start, ux, uy, length, ACanvas.GetClipRect(), 2.0 * width + 2.0, visibleFrom,
                     visibleTo))
        visibleTo = -1;
    // The length of one whole pattern in pixels. A psDash pen of width 2 has (3 + 1) * 4 * 2 = 32.
    double period = 0;
    for (int32_t s : segments)
        period += static_cast<double>(s) * 4.0 * width;
    // Starting on a whole multiple of the period keeps the dashes where a walk from the line's
    // start would put them, whatever the clipping. With a period of 32 and a visible part from
    // 100, d is 3 * 32 = 96.
    double d = std::floor(std::max(visibleFrom, 0.0) / period) * period;
    const double end = std::min(total, visibleTo);
    if (d > 0)
        ACanvas.MoveTo(ClampToInt32(static_cast<int64_t>(start.X) + RoundToInt32(d * ux)),
                       ClampToInt32(static_cast<int64_t>(start.Y) + RoundToInt32(d * uy)));
    size_t i = 0;
    bool drawing = true;
    while (d < end) {
        // The last segment is cut at the line's end. Every point is computed from the start and
        // the distance d, so rounding errors do not add up along the line.
        d = std::min(d + static_cast<double>(segments[i]) * 4.0 * width, total);
        const int32_t px = ClampToInt32(static_cast<int64_t>(start.X) + RoundToInt32(d * ux));
        const int32_t py = ClampToInt32(static_cast<int64_t>(start.Y) + RoundToInt32(d * uy));
        if (drawing)
            ACanvas.LineTo(px, py);
        else
            ACanvas.MoveTo(px, py);
        drawing = !drawing;
        i = (i + 1) % segments.size();
    }
    pen.SetStyle(style);
    pen.SetWidth(width);
    // As after a plain line, the pen stands at the end point.
    ACanvas.MoveTo(AX, AY);
}

namespace {

// The words are joined without a separator, as in "BoldItalic"; no style gives an empty text.
AnsiString StyleWords(TFontStyles styles) {
    AnsiString words;
    if (styles.Contains(fsBold)) words += "Bold";
    if (styles.Contains(fsItalic)) words += "Italic";
    if (styles.Contains(fsUnderline)) words += "Underline";
    if (styles.Contains(fsStrikeOut)) words += "StrikeOut";
    return words;
}

} // namespace

void FontGetMetrics(const std::string& AFontName, TFontStyles AStyles,
                    TVQMetaFontMetrics& AMetrics) {
    TVQBitmap& aux = NeedAuxBitmap();
    aux.SetSize(1, 1);
    TCanvas& canvas = aux.Canvas();
    TFont& font = canvas.Font();
    font.SetName(AFontName);
    font.SetStyle(AStyles);
    // 750 points at 96 pixels per inch: one em is 1000 pixels, so widths are in 1/1000 em.
    font.SetSize(750);
    // Nothing is drawn: the bitmap only lends a canvas whose font can be measured. The check below
    // comes before the first write to AMetrics, so a failing font leaves it untouched.
    const TOutlineMetrics om = GetOutlineMetrics(font, 96);
    if (!om.Valid) throw Exception("Invalid font for GetOutlineTextMetrics");

    const AnsiString name = Utf8ToAnsi(AFontName);
    AMetrics.TrueType = om.TrueType;
    AMetrics.BaseFont = name;
    // The limits are clamped because the codes index Widths and must fit one byte. Widths outside
    // FirstChar..LastChar are not written. Each code is an ANSI character and is converted because
    // the canvas measures UTF-8.
    AMetrics.FirstChar = std::clamp<int32_t>(om.FirstChar, 0, 255);
    AMetrics.LastChar = std::clamp<int32_t>(om.LastChar, 0, 255);
    for (int32_t c = AMetrics.FirstChar; c <= AMetrics.LastChar; ++c)
        AMetrics.Widths[c] = canvas.TextWidth(AnsiToUtf8(AnsiString(1, static_cast<char>(c))));

    TVQMetaFontDescriptor& fd = AMetrics.FontDescriptor;
    fd.Name = name;
    fd.Styles = StyleWords(AStyles);
    fd.Flags = 32;
    fd.FontBBox = ToMetaRect(om.BBox);
    fd.MissingWidth = 0;
    fd.StemV = 0;
    fd.StemH = 0;
    fd.ItalicAngle = om.ItalicAngle;
    fd.CapHeight = om.CapHeight;
    fd.XHeight = om.XHeight;
    fd.Ascent = om.Ascent;
    fd.Descent = om.Descent;
    fd.Leading = om.InternalLeading;
    fd.MaxWidth = om.MaxWidth;
    fd.AvgWidth = om.AvgWidth;
}

} // namespace vq
