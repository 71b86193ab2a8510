// The drawing surface of the platform layer, implemented on QPainter over an image, a printer
// or a widget. Coordinates are device pixels.
#pragma once

#include "kolvex/platform/graphics.h"
#include "kolvex/platform/types.h"

#include <memory>

class QPaintDevice;
class QPainter;

namespace vq {

class TGraphic;
class TFontFace;

class TCanvas {
public:
    // Draws on device, which must outlive the canvas. Fonts are scaled to the device's
    // logical resolution (its pixels per inch become Font().PixelsPerInch).
    explicit TCanvas(QPaintDevice* device);
    virtual ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TPen& Pen() { return FPen; }
    TBrush& Brush() { return FBrush; }
    TFont& Font() { return FFont; }
    TPoint GetPenPos() const { return FPenPos; }
    void SetPenPos(TPoint p) { FPenPos = p; }
    int32_t PixelsPerInch() const { return FPixelsPerInch; }

    void MoveTo(int32_t x, int32_t y);
    // A line from the pen position; as on the host, the end pixel is not drawn.
    void LineTo(int32_t x, int32_t y);
    // Outlined with the pen, filled with the brush; right and bottom exclusive.
    void Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
    // A rectangle with corners rounded by ellipses of cornerWidth x cornerHeight.
    void RoundRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t cornerWidth,
                   int32_t cornerHeight);
    // Fills with the brush only.
    void FillRect(const TRect& r);
    void FrameRect(const TRect& r);
    void Polygon(const TPointArray& points);
    void Polyline(const TPointArray& points);

    // UTF-8 text, drawn with the font at (x, y) as the top-left corner of the text cell. The
    // background is filled with the brush unless it is clear. Measuring and drawing use the same
    // glyphs and advances (characters the font lacks come from the fallback face that has them),
    // so they agree exactly. Nothing is shaped: combining marks are drawn where their letter is.
    void TextOut(int32_t x, int32_t y, const AnsiString& text);
    // The same, clipped to r.
    void TextRect(const TRect& r, int32_t x, int32_t y, const AnsiString& text);
    int32_t TextWidth(const AnsiString& text);
    int32_t TextHeight(const AnsiString& text);
    // Width as an exact sum of design advances, in pixels.
    double TextWidthF(const AnsiString& text);

    void Draw(int32_t x, int32_t y, const TGraphic& graphic);
    void StretchDraw(const TRect& r, const TGraphic& graphic);
    // Copies source's sourceRect area, scaled, into dest of this canvas.
    void CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect);

    // Pixels of image devices; GetPixel answers -1 (the host's invalid colour) outside the
    // device, in a clipped-away area or on devices that cannot be read.
    TColor GetPixel(int32_t x, int32_t y);
    void SetPixel(int32_t x, int32_t y, TColor color);

    // Clipping: the current clip box (the device area when unclipped), intersecting it with a
    // rectangle, and removing it.
    TRect GetClipRect();
    void IntersectClipRect(const TRect& r);
    void ResetClip();
    bool IsClipped() const { return FClipped; }

    // Ends painting so the device can be read or resized; the next operation starts again.
    // On a printer, ending the painter ends the job: never flush a printer canvas mid-document.
    void Flush();
    // The face of the current font at this canvas's resolution (cached while the font is
    // unchanged).
    const TFontFace& Face();
    // The painter, begun on the device (for platform code only).
    QPainter& Painter();
    QPaintDevice* Device() const { return FDevice; }
    void SetDevice(QPaintDevice* device);

private:
    struct State;
    void ApplyPen();
    void ApplyBrush();
    TRect DeviceRect() const;
    // Sets the composition for the pen mode; false when the shape must not be drawn at all.
    bool ApplyMode();
    // Orders the corners and sets up pen, brush and mode; false when nothing is to be drawn.
    bool BeginFigure(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom);
    void ApplyClip();
    void ResetMode();
    void StrokeSegment(TPoint from, TPoint to);
    void DrawGlyphs(int32_t x, int32_t y, const AnsiString& text, const TFontFace& face);

    QPaintDevice* FDevice;
    std::unique_ptr<QPainter> FPainter;
    std::unique_ptr<State> FState;
    TPen FPen;
    TBrush FBrush;
    TFont FFont;
    TPoint FPenPos;
    int32_t FPixelsPerInch = 96;
    bool FClipped = false;
    TRect FClip;
};

} // namespace vq
