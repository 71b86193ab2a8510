// Drawing bar data into a bitmap or onto a recording surface.
#include "kolvex/barcode/barcodedraw.h"

#include "kolvex/metafile/surface.h"
#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/utils/auxbitmap.h"
#include "kolvex/utils/geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vq {

namespace {

// Draws a string of bar data through a painter interface, so one layout serves both bitmaps and
// recording surfaces. PaintBarcode does all the layout in a left-to-right frame: background, bars,
// cross, then text, with later steps covering earlier ones. TCanvasPainter draws these shapes
// directly, and its bitmap is turned afterwards by the caller. TSurfacePainter turns the
// coordinates of each shape itself, and falls back on a small turned bitmap for text lines.
bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

constexpr int32_t CrossPen = 4;

class TCanvasPainter : public TVQBarcodePainter {
public:
    TCanvasPainter(TCanvas& canvas, TColor background) : FCanvas(canvas), FBackground(background) {}
    void Fill(const TRect& r, TColor color) override {
        FCanvas.Brush().SetStyle(bsSolid);
        FCanvas.Brush().SetColor(color);
        FCanvas.FillRect(r);
    }
    void CrossLine(TPoint from, TPoint to) override {
        FCanvas.Pen().SetStyle(psSolid);
        FCanvas.Pen().SetColor(clRed);
        FCanvas.Pen().SetWidth(CrossPen);
        FCanvas.MoveTo(from.X, from.Y);
        FCanvas.LineTo(to.X, to.Y);
    }
    // Uses the font already selected in the canvas, so the caller has to assign the look's font
    // beforehand.
    void TextBox(const TRect& box, const AnsiString& text) override {
        Fill(box, FBackground);
        FCanvas.TextRect(box, box.Left, box.Top, text);
    }

private:
    TCanvas& FCanvas;
    TColor FBackground;
};

// Maps the left-to-right frame onto the surface after the turn.
class TSurfacePainter : public TVQBarcodePainter {
public:
    TSurfacePainter(TVQGraphicSurface& surface, TPoint at, TVQBarcodeOrientation orientation,
                    const TVQBarcodeLook& look, int32_t width, int32_t height)
        : FSurface(surface), FAt(at), FOrientation(orientation), FLook(look), FWidth(width),
          FHeight(height) {}

    void Fill(const TRect& r, TColor color) override {
        if (r.Right <= r.Left || r.Bottom <= r.Top) return;
        // A clear pen keeps an outline from widening the bar, whose exact width carries the data.
        FSurface.GetPen().SetStyle(psClear);
        FSurface.GetBrush().SetStyle(bsSolid);
        FSurface.GetBrush().SetColor(color);
        FSurface.FillRect(Turn(r));
    }
    void CrossLine(TPoint from, TPoint to) override {
        // Bars wider than the frame: the part of the line inside it, as the bitmap would show.
        if (from.X != to.X) {
            // Clips along x only. With a frame 100 wide, a line from (4, 4) to (195, 45) has t1 =
            // 95 / 191, about 0.497, and so ends at (99, 24). A line with equal x values skips
            // this, as dx would be zero.
            const double dx = to.X - from.X, dy = to.Y - from.Y;
            double t0 = (0 - from.X) / dx, t1 = (FWidth - 1 - from.X) / dx;
            if (t0 > t1) std::swap(t0, t1);
            t0 = std::max(t0, 0.0);
            t1 = std::min(t1, 1.0);
            if (t0 > t1) return;
            const TPoint a = Point(static_cast<int32_t>(std::lround(from.X + t0 * dx)),
                                   static_cast<int32_t>(std::lround(from.Y + t0 * dy)));
            // Both ends are computed from the original line, so from is replaced only after to has
            // been worked out.
            to = Point(static_cast<int32_t>(std::lround(from.X + t1 * dx)),
                       static_cast<int32_t>(std::lround(from.Y + t1 * dy)));
            from = a;
        }
        FSurface.GetPen().SetStyle(psSolid);
        FSurface.GetPen().SetColor(clRed);
        FSurface.GetPen().SetWidth(CrossPen);
        const TPoint a = TurnPixel(from), b = TurnPixel(to);
        FSurface.MoveTo(a.X, a.Y);
        FSurface.LineTo(b.X, b.Y);
    }
    void TextBox(const TRect& box, const AnsiString& text) override {
        if (box.Right <= box.Left || box.Bottom <= box.Top) return;
        // Text is drawn upright into a bitmap of the box's size and then turned, so the surface
        // gets an image, not text. The empty-box test above keeps the bitmap's sides positive.
        TBitmap line(box.Width(), box.Height());
        TCanvasPainter painter(line.Canvas(), FLook.Color);
        line.Canvas().Font().Assign(*FLook.Font);
        painter.TextBox(Rect(0, 0, box.Width(), box.Height()), text);
        const std::unique_ptr<TBitmap> turned = RotatedBitmap(line, TurnAngle(FOrientation));
        const TRect r = Turn(box);
        FSurface.Draw(r.Left, r.Top, turned.get(), false);
    }

private:
    // A pixel (x, y) of the frame; a rectangle turns with its far corners swapped.
    TPoint TurnPixel(TPoint p) const {
        // Pixels need the extra -1 that rectangle edges do not. For bottom-to-top in a frame 100
        // wide, pixel x = 0 lands on row FAt.Y + 99, while a rectangle from x = 0 to 10 covers
        // rows FAt.Y + 90 up to, but not including, FAt.Y + 100.
        switch (FOrientation) {
        case boBottomToTop:
            return Point(FAt.X + p.Y, FAt.Y + FWidth - 1 - p.X);
        case boTopToBottom:
            return Point(FAt.X + FHeight - 1 - p.Y, FAt.Y + p.X);
        default:
            return Point(FAt.X + p.X, FAt.Y + p.Y);
        }
    }
    TRect Turn(const TRect& r) const {
        switch (FOrientation) {
        case boBottomToTop:
            return Rect(FAt.X + r.Top, FAt.Y + FWidth - r.Right, FAt.X + r.Bottom,
                        FAt.Y + FWidth - r.Left);
        case boTopToBottom:
            return Rect(FAt.X + FHeight - r.Bottom, FAt.Y + r.Left, FAt.X + FHeight - r.Top,
                        FAt.Y + r.Right);
        default:
            return Rect(FAt.X + r.Left, FAt.Y + r.Top, FAt.X + r.Right, FAt.Y + r.Bottom);
        }
    }

    TVQGraphicSurface& FSurface;
    TPoint FAt;
    TVQBarcodeOrientation FOrientation;
    // Held by reference: the look has to live as long as the painter.
    const TVQBarcodeLook& FLook;
    int32_t FWidth, FHeight;
};

} // namespace

void PaintBarcode(TVQBarcodePainter& painter, TCanvas& measure, const TVQBarcodeLook& look,
                  const std::string& bars, int32_t width, int32_t height) {
    painter.Fill(Rect(0, 0, width, height), look.Color);
    TRect b = Rect(0, 0, width, height);
    const bool texts = look.ShowText != boNone && look.Font;
    int32_t blank = 0;
    if (texts) {
        measure.Font().Assign(*look.Font);
        // The height of a space stands for one text line, whatever the text is.
        blank = measure.TextHeight(" ");
        if (look.ShowText == boType || look.ShowText == boBoth) b.Top += blank;
        if (look.ShowText == boCode || look.ShowText == boBoth)
            b.Bottom -= look.Type == bcPostNet ? blank : blank / 2;
    }
    const int32_t barsWidth =
        static_cast<int32_t>(std::min<int64_t>(BarDataWidth(bars, look.Modules), INT32_MAX / 2));
    b.Right = b.Left + barsWidth;
    if (look.Alignment == taRightJustify) {
        // Negative when the bars are wider than the frame, so the overhang falls on the left.
        // Centred bars of 140 in a frame of 100 start at -20 and lose 20 pixels at either end.
        const int32_t shift = width - b.Width();
        b.Left += shift;
        b.Right += shift;
    } else if (look.Alignment == taCenter) {
        const int32_t shift = (width - b.Width()) / 2;
        b.Left += shift;
        b.Right += shift;
    }
    // A caption that is empty or holds nothing but spaces and control characters draws no bars.
    // Invalid data draws them unless the mode is icEmptyRect.
    if ((!look.Invalid || look.InvalidCode != icEmptyRect) && !IsBlank(look.Caption)) {
        // Bars beyond the frame do not show; stopping there also keeps x within 32 bits.
        int64_t x = b.Left;
        for (char c : bars) {
            if (x >= width) break;
            const TVQBarInfo info = BarInfo(c, look.Modules);
            const int32_t left = static_cast<int32_t>(std::max<int64_t>(x, 0));
            const int32_t right = static_cast<int32_t>(std::min<int64_t>(x + info.Width, width));
            // Despite its name, blFilled marks the spaces: they only advance x, and the background
            // shows through.
            if (info.LineType != blFilled && right > left) {
                // A half-filled bar stands on the bottom edge and takes two fifths of the height:
                // 20 of 50 pixels.
                const int32_t top =
                    info.LineType == blHalfFilled ? b.Bottom - ((b.Bottom - b.Top) * 2) / 5 : b.Top;
                painter.Fill(Rect(left, top, right, b.Bottom), look.BarColor);
            }
            x += info.Width;
        }
    }
    // The cross spans the bars' rectangle, not the frame, and is inset by the pen width at each
    // end.
    if (look.Invalid && look.InvalidCode == icCrossOut) {
        const int32_t p = CrossPen;
        painter.CrossLine(Point(b.Left + p, b.Top + p), Point(b.Right - p - 1, b.Bottom - p - 1));
        painter.CrossLine(Point(b.Right - p - 1, b.Top + p), Point(b.Left + p, b.Bottom - p - 1));
    }
    if (!texts) return;
    auto line = [&](const std::string& text, bool bottom) {
        const std::string& t = text;
        const int32_t w = measure.TextWidth(t);
        // The added space keeps the measured string from being empty when the caption is.
        const int32_t h = measure.TextHeight(text + " ");
        // Centred on the bars, not on the frame, so the text follows them when they are aligned
        // left or right.
        const int32_t x = (b.Left + b.Right - w) / 2;
        painter.TextBox(bottom ? Rect(x, height - h, x + w, height) : Rect(x, 0, x + w, h), t);
    };
    if (look.ShowText == boType || look.ShowText == boBoth) line(BarcodeTypeText(look.Type), false);
    if (look.ShowText == boCode || look.ShowText == boBoth) line(look.Caption, true);
}

std::unique_ptr<TBitmap> CreateBarcodeBitmap(const TVQBarcodeLook& look, const std::string& bars,
                                             int32_t width, int32_t height) {
    std::unique_ptr<TBitmap> bitmap = NewBitmap(width, height);
    TCanvas& canvas = bitmap->Canvas();
    if (look.Font) canvas.Font().Assign(*look.Font);
    TCanvasPainter painter(canvas, look.Color);
    // The same canvas serves for drawing and for measuring, so text boxes are sized with the font
    // the text is drawn in.
    PaintBarcode(painter, canvas, look, bars, width, height);
    return bitmap;
}

double TurnAngle(TVQBarcodeOrientation orientation) {
    // Has to agree with Turn and TurnPixel, or text lines and bars would be turned in different
    // directions.
    return orientation == boBottomToTop ? 90 : orientation == boTopToBottom ? -90 : 0;
}

TPoint TurnedSize(TVQBarcodeOrientation orientation, int32_t width, int32_t height) {
    return orientation == boLeftToRight ? Point(width, height) : Point(height, width);
}

void RecordVectorBarcode(TVQGraphicSurface& surface, TPoint at, TVQBarcodeOrientation orientation,
                         const TVQBarcodeLook& look, const std::string& bars, int32_t width,
                         int32_t height) {
    TSurfacePainter painter(surface, at, orientation, look, width, height);
    // The auxiliary canvas is used only to measure text; PaintBarcode replaces its font when text
    // is shown.
    PaintBarcode(painter, NeedAuxBitmap().Canvas(), look, bars, width, height);
}

} // namespace vq
