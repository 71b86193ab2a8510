// Rectangle and point-array geometry, rotated bitmaps and rotated text bounds.
#pragma once

#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/graphics.h"
#include "kolvex/platform/types.h"

#include <cstdint>
#include <memory>

namespace vq {

inline int32_t RectWidth(const TRect& r) {
    return r.Right - r.Left;
}
inline int32_t RectHeight(const TRect& r) {
    return r.Bottom - r.Top;
}
// The rectangle moved so that its top-left corner is at.
TRect MoveRect(const TRect& r, TPoint at);
TRect ReduceRect(const TRect& r, const TRect& margins);
TRect DiffRect(const TRect& r, const TRect& margins);
TRect IncreaseRect(const TRect& r, const TRect& margins);
// The largest rectangle with the proportions of source inside target, at target's top-left
// corner or centred. An empty source gives an empty rectangle at target's top-left corner.
TRect ScaleRect(const TRect& source, const TRect& target, bool center);

// Smallest and largest coordinates (right and bottom are the largest coordinates themselves).
TRect PointsRect(const TPointArray& points);
// Width and height of PointsRect as X and Y.
TPoint PointsSize(const TPointArray& points);
// Turns the points about their rounded mean by angle degrees (counter-clockwise on screen).
void RotatePoints(TPointArray& points, double angle);
// Scales the points into rect keeping proportions, at rect's top-left corner.
void ScalePoints(TPointArray& points, const TRect& rect);
// Scales each axis on its own into rect.
void StretchPoints(TPointArray& points, const TRect& rect);
// Centres the points' bounds in rect.
void CenterPoints(TPointArray& points, const TRect& rect);

// Fills every pixel of dest (32 bits) with the source pixel that the rotation by angle degrees
// about the centres of both bitmaps brings there; outside the source, the source's top-left
// pixel is used. At multiples of 90 degrees this is an exact permutation of the source pixels.
void RotateBitmap(const TBitmap& source, TBitmap& dest, double angle);
// A new 32-bit bitmap holding source turned counter-clockwise by angle degrees, sized to the
// turned corner pixels, with the source's transparency settings. The caller owns it.
std::unique_ptr<TBitmap> RotatedBitmap(const TBitmap& source, double angle);
// Width and height (X, Y) of text in font on the scratch bitmap, of its bounds when turned.
TPoint TextBounds(const AnsiString& text, const TFont& font, double angle);

} // namespace vq
