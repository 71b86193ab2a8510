// Rectangle and point geometry with rotation and scaling, rotated bitmaps and text bounds.
#include "kolvex/utils/geometry.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/utils/auxbitmap.h"
#include "kolvex/utils/internal/rounding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace vq {

namespace {

// Integer rectangle and point geometry, and the bitmap rotation and text measuring built on it.
// Coordinate differences are taken in 64 bits and results clamped to int32, so extreme values
// saturate instead of wrapping. The point functions that change an array do so in place.
// RotatedBitmap and TextBounds turn a box's corners with RotatePoints and take the size from
// PointsSize; RotateBitmap then fills the pixels using the same SinCosDegrees, so size and content
// agree at quarter turns.
int32_t Sum(int32_t a, int64_t b) {
    return ClampToInt32(static_cast<int64_t>(a) + b);
}

// Sine and cosine of an angle in degrees, exact at multiples of 90 degrees, so that quarter turns
// map whole pixels onto whole pixels at any size.
void SinCosDegrees(double angle, double& s, double& c) {
    // fmod keeps the sign of the angle, so -90 stays -90 and becomes 270 below, where the exact
    // branch catches it.
    double reduced = std::fmod(angle, 360.0);
    if (reduced < 0) reduced += 360.0;
    if (reduced == 0) {
        s = 0, c = 1;
    } else if (reduced == 90) {
        s = 1, c = 0;
    } else if (reduced == 180) {
        s = 0, c = -1;
    } else if (reduced == 270) {
        s = -1, c = 0;
    } else {
        const double theta = angle * std::numbers::pi / 180.0;
        s = std::sin(theta);
        c = std::cos(theta);
    }
}

} // namespace

// ---- Rectangles

TRect MoveRect(const TRect& r, TPoint at) {
    return {at.X, at.Y, Sum(at.X, static_cast<int64_t>(r.Right) - r.Left),
            Sum(at.Y, static_cast<int64_t>(r.Bottom) - r.Top)};
}

// The margins are four distances, not a rectangle: {0, 0, 100, 50} less {10, 5, 10, 5} is {10, 5,
// 90, 45}. Margins wider than r leave Right below Left.
TRect ReduceRect(const TRect& r, const TRect& margins) {
    return {Sum(r.Left, margins.Left), Sum(r.Top, margins.Top),
            Sum(r.Right, -int64_t{margins.Right}), Sum(r.Bottom, -int64_t{margins.Bottom})};
}

TRect DiffRect(const TRect& r, const TRect& margins) {
    return ReduceRect(r, margins);
}

TRect IncreaseRect(const TRect& r, const TRect& margins) {
    return {Sum(r.Left, -int64_t{margins.Left}), Sum(r.Top, -int64_t{margins.Top}),
            Sum(r.Right, margins.Right), Sum(r.Bottom, margins.Bottom)};
}

TRect ScaleRect(const TRect& source, const TRect& target, bool center) {
    const int64_t sw = int64_t{source.Right} - source.Left;
    const int64_t sh = int64_t{source.Bottom} - source.Top;
    const int64_t tw = int64_t{target.Right} - target.Left;
    const int64_t th = int64_t{target.Bottom} - target.Top;
    // Nothing to scale: an empty rectangle where the picture would start.
    if (sw <= 0 || sh <= 0) return {target.Left, target.Top, target.Left, target.Top};
    int64_t w, h;
    // tw / sw > th / sh, compared exactly.
    if (tw * sh > th * sw) {
        h = th;
        w = RoundToInt32(static_cast<double>(sw) * static_cast<double>(th) /
                         static_cast<double>(sh));
    } else {
        // Source 200 x 100 in target 300 x 300: 30000 > 60000 is false, so the width is filled and
        // h = 100 * 300 / 200 = 150. Centring then lowers top by 75.
        w = tw;
        h = RoundToInt32(static_cast<double>(sh) * static_cast<double>(tw) /
                         static_cast<double>(sw));
    }
    int64_t left = target.Left, top = target.Top;
    if (center) {
        left += (tw - w) / 2;
        top += (th - h) / 2;
    }
    return {ClampToInt32(left), ClampToInt32(top), ClampToInt32(left + w), ClampToInt32(top + h)};
}

// ---- Point arrays

TRect PointsRect(const TPointArray& points) {
    if (points.empty()) return {};
    TRect r{points[0].X, points[0].Y, points[0].X, points[0].Y};
    for (const TPoint& p : points) {
        r.Left = std::min(r.Left, p.X);
        r.Top = std::min(r.Top, p.Y);
        r.Right = std::max(r.Right, p.X);
        r.Bottom = std::max(r.Bottom, p.Y);
    }
    return r;
}

// A distance between extreme points, not a pixel count: a single point gives 0 x 0.
TPoint PointsSize(const TPointArray& points) {
    const TRect r = PointsRect(points);
    return {ClampToInt32(int64_t{r.Right} - r.Left), ClampToInt32(int64_t{r.Bottom} - r.Top)};
}

void RotatePoints(TPointArray& points, double angle) {
    if (points.empty()) return;
    int64_t sumX = 0, sumY = 0;
    for (const TPoint& p : points) {
        sumX += p.X;
        sumY += p.Y;
    }
    const double n = static_cast<double>(points.size());
    // A whole-number centre keeps the offsets whole, so quarter turns lose nothing to rounding.
    const int32_t cx = RoundToInt32(static_cast<double>(sumX) / n);
    const int32_t cy = RoundToInt32(static_cast<double>(sumY) / n);
    // Turned by -angle: with y growing downwards a positive angle turns counter-clockwise.
    double s, c;
    SinCosDegrees(angle, s, c);
    s = -s;
    for (TPoint& p : points) {
        const double x = static_cast<double>(int64_t{p.X} - cx);
        const double y = static_cast<double>(int64_t{p.Y} - cy);
        // At 90 degrees s is -1 and c is 0, so a point 10 to the right of the centre lands 10
        // above it.
        p.X = Sum(cx, RoundToInt32(x * c - y * s));
        p.Y = Sum(cy, RoundToInt32(x * s + y * c));
    }
}

void ScalePoints(TPointArray& points, const TRect& rect) {
    const TRect b = PointsRect(points);
    const double bw = static_cast<double>(int64_t{b.Right} - b.Left);
    const double bh = static_cast<double>(int64_t{b.Bottom} - b.Top);
    double fx = bw == 0 ? 0 : static_cast<double>(int64_t{rect.Right} - rect.Left) / bw;
    double fy = bh == 0 ? 0 : static_cast<double>(int64_t{rect.Bottom} - rect.Top) / bh;
    // A flat axis has no factor of its own and borrows the other one, so a horizontal line still
    // scales by its width.
    if (fx == 0) fx = fy;
    if (fy == 0) fy = fx;
    // Both factors are 0, as for a single point: the points stay where they are, not even moved to
    // rect's corner.
    if (fx == 0) return;
    // The smaller factor makes both axes fit: bounds 100 x 50 in a 200 x 200 rect give 2 and 4, so
    // the result is 200 x 100.
    const double f = std::min(fx, fy);
    for (TPoint& p : points) {
        p.X = Sum(rect.Left, RoundToInt32(static_cast<double>(int64_t{p.X} - b.Left) * f));
        p.Y = Sum(rect.Top, RoundToInt32(static_cast<double>(int64_t{p.Y} - b.Top) * f));
    }
}

void StretchPoints(TPointArray& points, const TRect& rect) {
    const TRect b = PointsRect(points);
    const double bw = static_cast<double>(int64_t{b.Right} - b.Left);
    const double bh = static_cast<double>(int64_t{b.Bottom} - b.Top);
    double fx = bw == 0 ? 0 : static_cast<double>(int64_t{rect.Right} - rect.Left) / bw;
    double fy = bh == 0 ? 0 : static_cast<double>(int64_t{rect.Bottom} - rect.Top) / bh;
    // Unlike in ScalePoints, a flat axis gets factor 1, so its points still move to rect's edge.
    if (fx == 0) fx = 1;
    if (fy == 0) fy = 1;
    for (TPoint& p : points) {
        p.X = Sum(rect.Left, RoundToInt32(static_cast<double>(int64_t{p.X} - b.Left) * fx));
        p.Y = Sum(rect.Top, RoundToInt32(static_cast<double>(int64_t{p.Y} - b.Top) * fy));
    }
}

void CenterPoints(TPointArray& points, const TRect& rect) {
    const TRect b = PointsRect(points);
    const int64_t bw = int64_t{b.Right} - b.Left, bh = int64_t{b.Bottom} - b.Top;
    const int64_t rw = int64_t{rect.Right} - rect.Left, rh = int64_t{rect.Bottom} - rect.Top;
    // Bounds 10..30 in a rect 0..100 give 0 + (100 - 20) / 2 - 10 = 30, hence 40..60. Bounds
    // larger than rect overhang it on both sides.
    const int64_t dx = rect.Left + (rw - bw) / 2 - b.Left;
    const int64_t dy = rect.Top + (rh - bh) / 2 - b.Top;
    for (TPoint& p : points) {
        p.X = Sum(p.X, dx);
        p.Y = Sum(p.Y, dy);
    }
}

// ---- Rotated images and text

void RotateBitmap(const TBitmap& source, TBitmap& dest, double angle) {
    const int32_t w = source.GetWidth(), h = source.GetHeight();
    const int32_t dw = dest.GetWidth(), dh = dest.GetHeight();
    if (w <= 0 || h <= 0 || dw <= 0 || dh <= 0) return;
    // Pixels are addressed as 4 bytes each, so source must be 32-bit like dest, and a different
    // bitmap, since it is read while dest is written.
    std::vector<const uint8_t*> rows(static_cast<size_t>(h));
    for (int32_t y = 0; y < h; ++y)
        rows[static_cast<size_t>(y)] = source.ScanLine(y);
    const uint8_t* fallback = rows[0];
    double s, c;
    SinCosDegrees(angle, s, c);
    // Coordinates are doubled and taken from the centre of each bitmap, so pixel centres are
    // whole numbers; a destination pixel centre is turned back by angle and takes the source
    // pixel whose area holds it. Quarter turns thus land exactly on source pixel centres.
    for (int32_t row = 0; row < dh; ++row) {
        uint8_t* out = dest.ScanLine(row);
        const double yd = 2.0 * row + 1 - dh;
        for (int32_t i = 0; i < dw; ++i) {
            const double xd = 2.0 * i + 1 - dw;
            // A 4 x 2 source turned by 90 into 2 x 4: for the first destination pixel xd = -1 and
            // yd = -3, so sx = floor(7 / 2) = 3 and sy = floor(1 / 2) = 0, the source's top-right
            // pixel.
            const double sx = std::floor((xd * c - yd * s + w) / 2);
            const double sy = std::floor((xd * s + yd * c + h) / 2);
            const uint8_t* pixel = fallback;
            // Tested while still real numbers, so a negative position is never cast to size_t.
            if (sx >= 0 && sx < w && sy >= 0 && sy < h)
                pixel = rows[static_cast<size_t>(sy)] + 4 * static_cast<size_t>(sx);
            std::memcpy(out + 4 * static_cast<size_t>(i), pixel, 4);
        }
    }
}

std::unique_ptr<TBitmap> RotatedBitmap(const TBitmap& source, double angle) {
    const int32_t w = source.GetWidth(), h = source.GetHeight();
    std::unique_ptr<TBitmap> result;
    if (w <= 0 || h <= 0) {
        result = std::make_unique<TBitmap>();
    } else {
        // These are corner pixels, hence w - 1 and the 1 added back to the size: 4 x 2 turned by
        // 90 spans 1 x 3 and gives a 2 x 4 bitmap.
        TPointArray corners{{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}};
        RotatePoints(corners, angle);
        const TPoint size = PointsSize(corners);
        result = NewBitmap(Sum(size.X, 1), Sum(size.Y, 1));
    }
    // Must precede RotateBitmap, which writes 4 bytes per pixel into the rows.
    result->SetPixelFormat(pf32bit);
    result->SetTransparent(source.GetTransparent());
    result->SetTransparentColor(source.GetTransparentColor());
    result->SetTransparentMode(source.GetTransparentMode());
    RotateBitmap(source, *result, angle);
    return result;
}

TPoint TextBounds(const AnsiString& text, const TFont& font, double angle) {
    // The scratch bitmap is shared, so this replaces whatever font an earlier user left on its
    // canvas.
    TCanvas& canvas = NeedAuxBitmap().Canvas();
    canvas.Font().Assign(font);
    const int32_t w = canvas.TextWidth(text);
    const int32_t h = canvas.TextHeight(text);
    if (angle == 0) return {w, h};
    // Outer edges rather than pixels, so no 1 is added: 40 x 10 turned by 90 gives 10 x 40.
    TPointArray corners{{0, 0}, {w, 0}, {w, h}, {0, h}};
    RotatePoints(corners, angle);
    return PointsSize(corners);
}

} // namespace vq
