// The canvas on QPainter: shapes with antialiasing off and host pixel semantics, text drawn from
// the same advance tables that measure it, raster operations, clipping and pixel access.
#include "kolvex/platform/canvas.h"

#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/internal/fontface.h"
#include "kolvex/platform/textmeasure_p.h"

#include <QGlyphRun>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRawFont>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace vq {

// Draws lines, shapes, text, pictures and single pixels through one QPainter, which Painter()
// starts on the device when first needed and Flush() ends. Pen-drawn shapes run ApplyMode, then
// ApplyPen and ApplyBrush, then draw, then ResetMode; the order matters because ApplyMode sets the
// ColorOverride that the pen and brush read. The clip lives in FClip and FClipped and is put back
// each time painting starts. Measuring and drawing text share the face cached in this state, which
// also holds the glyph lists that DrawGlyphs refills for each run.
struct TCanvas::State {
    // The cached face is held by plain pointer and counts as current only while the next three
    // values match the font, the resolution and the global face generation; see Face().
    const TFontFace* Face = nullptr;
    uint32_t FontChangeCount = 0;
    uint32_t FaceGeneration = 0;
    int32_t FaceDpi = 0;
    // Asked of the paint engine each time painting starts, since another device may answer
    // differently.
    bool RasterOps = true;
    // The fallback colour transformation on devices without raster operations.
    enum { kNone, kBlack, kWhite, kInvert } ColorOverride = kNone;
    // Parallel lists: entry i of Positions belongs to entry i of Glyphs, so both must be cleared
    // and appended to together.
    QList<quint32> Glyphs;
    QList<QPointF> Positions;
    // Glyphs of fallback faces, drawn after the face's own: face, glyph, position.
    struct FallbackGlyph {
        // Never 0 here: index 0 means the main face, whose glyphs go straight into Glyphs.
        uint16_t Face;
        quint32 Glyph;
        QPointF At;
    };
    std::vector<FallbackGlyph> Fallback;
};

namespace {

// The colour must pass through ColorToRGB before its channels are read. The result is fully
// opaque.
QColor ToQColor(TColor c) {
    c = ColorToRGB(c);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Right and Bottom are exclusive in TRect but inclusive in QRect, so the size is passed rather
// than the corners: Left 2 and Right 5 give width 3, and QRect's right() is 4.
QRect ToQRect(const TRect& r) {
    return QRect(r.Left, r.Top, r.Width(), r.Height());
}

// Dash lengths in pen widths: the host's cosmetic dash patterns.
QList<qreal> DashPattern(TPenStyle style) {
    // An empty list stands for every style without gaps, psClear and psInsideFrame included;
    // callers use emptiness as the test for "not dashed".
    switch (style) {
    case psDash:
        return {18, 6};
    case psDot:
        return {3, 3};
    case psDashDot:
        return {9, 6, 3, 6};
    case psDashDotDot:
        return {9, 3, 3, 3, 3, 3};
    default:
        return {};
    }
}

Qt::BrushStyle ToQtBrushStyle(TBrushStyle s) {
    switch (s) {
    case bsSolid:
        return Qt::SolidPattern;
    case bsClear:
        return Qt::NoBrush;
    case bsHorizontal:
        return Qt::HorPattern;
    case bsVertical:
        return Qt::VerPattern;
    case bsFDiagonal:
        return Qt::FDiagPattern;
    case bsBDiagonal:
        return Qt::BDiagPattern;
    case bsCross:
        return Qt::CrossPattern;
    case bsDiagCross:
        return Qt::DiagCrossPattern;
    }
    return Qt::SolidPattern;
}

// The pen is the source and the pixel already there the destination. With pmXor, 0xFF over 0x0F
// gives 0xF0, and drawing the same again restores 0x0F. pmCopy uses ordinary SourceOver instead of
// a raster operation.
QPainter::CompositionMode RasterOp(TPenMode m) {
    switch (m) {
    case pmBlack:
        return QPainter::RasterOp_ClearDestination;
    case pmWhite:
        return QPainter::RasterOp_SetDestination;
    case pmNop:
        return QPainter::CompositionMode_Destination;
    case pmNot:
        return QPainter::RasterOp_NotDestination;
    case pmCopy:
        return QPainter::CompositionMode_SourceOver;
    case pmNotCopy:
        return QPainter::RasterOp_NotSource;
    case pmMergePenNot:
        return QPainter::RasterOp_SourceOrNotDestination;
    case pmMaskPenNot:
        return QPainter::RasterOp_SourceAndNotDestination;
    case pmMergeNotPen:
        return QPainter::RasterOp_NotSourceOrDestination;
    case pmMaskNotPen:
        return QPainter::RasterOp_NotSourceAndDestination;
    case pmMerge:
        return QPainter::RasterOp_SourceOrDestination;
    case pmNotMerge:
        return QPainter::RasterOp_NotSourceAndNotDestination;
    case pmMask:
        return QPainter::RasterOp_SourceAndDestination;
    case pmNotMask:
        return QPainter::RasterOp_NotSourceOrNotDestination;
    case pmXor:
        return QPainter::RasterOp_SourceXorDestination;
    case pmNotXor:
        return QPainter::RasterOp_NotSourceXorDestination;
    }
    return QPainter::CompositionMode_SourceOver;
}

// Guards the static_cast to QImage in CopyRect and GetPixel.
bool IsImageDevice(const QPaintDevice* d) {
    return d != nullptr && d->devType() == QInternal::Image;
}

// A real device length rounded and clamped to the int32 range (NaN gives 0): a long text in an
// enormous font must not wrap to a negative width.
int32_t ClampedLength(double v) {
    // NaN is the one value unequal to itself. It has to be caught first, since it would fail both
    // range tests and reach lround.
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(std::lround(v));
}

// Adds in 64 bits, then clamps: 2147483000 + 1000 gives 2147483647 instead of wrapping to a
// negative position.
int32_t ClampedSum(int32_t a, int32_t b) {
    const int64_t s = int64_t{a} + b;
    return s > INT32_MAX ? INT32_MAX : s < INT32_MIN ? INT32_MIN : static_cast<int32_t>(s);
}

// The rectangle x, y, w, h with its edges limited to +-2^29, far beyond any device, so that Qt's
// int arithmetic on the edges cannot overflow for enormous text.
QRect LimitedRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    // With both edges within 2^29 of zero, their distance is at most 2^30, which still fits an
    // int.
    static constexpr int64_t kLimit = int64_t{1} << 29;
    const auto limit = [](int64_t v) { return static_cast<int>(std::clamp(v, -kLimit, kLimit)); };
    // The far edges are summed in 64 bits before limiting. The 1 comes off because this QRect
    // constructor takes inclusive corners: x 10 and w 5 give right 14, and w 0 gives an empty
    // rectangle.
    return QRect(QPoint(limit(x), limit(y)),
                 QPoint(limit(int64_t{x} + w) - 1, limit(int64_t{y} + h) - 1));
}

} // namespace

// Painting does not start here, so a canvas can be made for a null or still empty device. The font
// gets the device's vertical resolution, which its face is later looked up with.
TCanvas::TCanvas(QPaintDevice* device) : FDevice(device), FState(std::make_unique<State>()) {
    if (FDevice != nullptr && FDevice->logicalDpiY() > 0) FPixelsPerInch = FDevice->logicalDpiY();
    FFont.SetPixelsPerInch(FPixelsPerInch);
}

// Ends painting while the device is still there; the device therefore has to outlive the canvas or
// be replaced through SetDevice first.
TCanvas::~TCanvas() {
    Flush();
}

// Painting on the old device must end before the pointer changes. The clip is dropped because it
// was cut to the old device's size, and the resolution returns to 96 if the new device is null or
// reports none. The pen position is kept.
void TCanvas::SetDevice(QPaintDevice* device) {
    Flush();
    FDevice = device;
    FPixelsPerInch = 96;
    if (FDevice != nullptr && FDevice->logicalDpiY() > 0) FPixelsPerInch = FDevice->logicalDpiY();
    FFont.SetPixelsPerInch(FPixelsPerInch);
    FClipped = false;
    FClip = TRect{};
}

// May return an inactive painter when the device is null or has no area, so callers test
// isActive() before drawing. A new begin() resets the painter's own state, hence the hints and
// clip are set again here.
QPainter& TCanvas::Painter() {
    if (!FPainter) FPainter = std::make_unique<QPainter>();
    if (!FPainter->isActive() && FDevice != nullptr && FDevice->width() > 0 &&
        FDevice->height() > 0) {
        FPainter->begin(FDevice);
        FPainter->setRenderHint(QPainter::Antialiasing, false);
        FPainter->setRenderHint(QPainter::TextAntialiasing, true);
        FPainter->setRenderHint(QPainter::SmoothPixmapTransform, false);
        // The engine is known only after begin(), so this question cannot be asked earlier.
        FState->RasterOps = FPainter->paintEngine() != nullptr &&
                            FPainter->paintEngine()->hasFeature(QPaintEngine::RasterOpModes);
        // ApplyClip uses FPainter directly; going through Painter() would be circular.
        ApplyClip();
    }
    return *FPainter;
}

// Keeps the QPainter object; the next Painter() call starts it again on the current device.
void TCanvas::Flush() {
    if (FPainter && FPainter->isActive()) FPainter->end();
}

TRect TCanvas::DeviceRect() const {
    if (FDevice == nullptr) return TRect{};
    return TRect{0, 0, FDevice->width(), FDevice->height()};
}

// Does nothing while painting is not active, because Painter() applies the stored clip when it
// starts. The clip replaces the painter's old one since FClip already holds the full intersection.
void TCanvas::ApplyClip() {
    if (!FPainter || !FPainter->isActive()) return;
    if (FClipped)
        FPainter->setClipRect(ToQRect(FClip), Qt::ReplaceClip);
    else
        FPainter->setClipping(false);
}

// Cuts the stored clip to the device again, so the answer follows the device's present size.
TRect TCanvas::GetClipRect() {
    if (!FClipped) return DeviceRect();
    TRect r;
    IntersectRect(r, FClip, DeviceRect());
    return r;
}

// Clips only shrink until ResetClip: 0..100 followed by 50..150 leaves 50..100. Corners given in
// the wrong order are swapped first. base is a copy, so FClip can be overwritten while it is in
// use.
void TCanvas::IntersectClipRect(const TRect& r) {
    const TRect base = FClipped ? FClip : DeviceRect();
    TRect n{std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
            std::max(r.Top, r.Bottom)};
    IntersectRect(FClip, base, n);
    FClipped = true;
    ApplyClip();
}

// Returns to the whole device at once; earlier clips are not stacked and cannot be popped.
void TCanvas::ResetClip() {
    FClipped = false;
    FClip = TRect{};
    ApplyClip();
}

// False means that nothing is to be drawn, either for want of an active painter or because the
// mode is pmNop, and the composition mode is then untouched. After true the caller owes a
// ResetMode. The override is cleared first so that the last shape's colour does not carry over.
bool TCanvas::ApplyMode() {
    QPainter& p = Painter();
    if (!p.isActive()) return false;
    FState->ColorOverride = State::kNone;
    const TPenMode mode = FPen.GetMode();
    if (mode == pmNop) return false;
    if (FState->RasterOps) {
        p.setCompositionMode(RasterOp(mode));
        return true;
    }
    // Vector devices (printers, PDF) have no raster operations: keep what can be expressed as a
    // colour and draw the rest as a plain copy.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The colour itself is changed later, by Override in ApplyPen and ApplyBrush. With pmNotCopy,
    // a pen of 255, 0, 0 draws as 0, 255, 255.
    if (mode == pmBlack)
        FState->ColorOverride = State::kBlack;
    else if (mode == pmWhite)
        FState->ColorOverride = State::kWhite;
    else if (mode == pmNotCopy)
        FState->ColorOverride = State::kInvert;
    return true;
}

// FillRect and FrameRect set no composition mode of their own, so a raster operation left on would
// alter them.
void TCanvas::ResetMode() {
    if (FPainter && FPainter->isActive())
        FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

namespace {
// The case numbers are the positions of kBlack, kWhite and kInvert in State's enum; reordering
// that enum means changing them here too.
QColor Override(QColor c, int mode) {
    switch (mode) {
    case 1:
        return QColor(0, 0, 0);
    case 2:
        return QColor(255, 255, 255);
    case 3:
        return QColor(255 - c.red(), 255 - c.green(), 255 - c.blue());
    default:
        return c;
    }
}
} // namespace

// Sets the painter's pen from FPen and the current override, so it has to follow ApplyMode.
void TCanvas::ApplyPen() {
    QPainter& p = Painter();
    if (FPen.GetStyle() == psClear) {
        p.setPen(Qt::NoPen);
        return;
    }
    QPen pen(Override(ToQColor(FPen.GetColor()), FState->ColorOverride));
    const int32_t w = FPen.GetWidth();
    // Widths of zero and below are treated as one pixel as well.
    if (w <= 1) {
        pen.setWidth(0); // cosmetic: one device pixel
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
    } else {
        pen.setWidth(w);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    const QList<qreal> dashes = DashPattern(FPen.GetStyle());
    if (!dashes.isEmpty()) {
        if (w > 1) {
            // Wide dashes scale with the pen; round caps would swallow the gaps.
            QList<qreal> scaled;
            // Qt counts dash lengths in pen widths. A psDash pen 4 wide gets 18 / 3 = 6 and 6 / 3
            // = 2, which is a dash of 24 pixels and a gap of 8.
            for (qreal d : dashes)
                scaled.append(d / 3.0);
            pen.setDashPattern(scaled);
            pen.setCapStyle(Qt::FlatCap);
        } else {
            pen.setDashPattern(dashes);
        }
    }
    p.setPen(pen);
}

void TCanvas::ApplyBrush() {
    QPainter& p = Painter();
    const Qt::BrushStyle style = ToQtBrushStyle(FBrush.GetStyle());
    if (style == Qt::NoBrush) {
        p.setBrush(Qt::NoBrush);
        return;
    }
    p.setBrush(QBrush(Override(ToQColor(FBrush.GetColor()), FState->ColorOverride), style));
    // Hatches start from the device's origin, not the shape's corner, so neighbouring fills join
    // without a break in the pattern.
    p.setBrushOrigin(0, 0);
}

void TCanvas::MoveTo(int32_t x, int32_t y) {
    FPenPos = TPoint{x, y};
}

// Uses FPainter directly, so ApplyMode and ApplyPen must have succeeded first. The pen position is
// left to the caller.
void TCanvas::StrokeSegment(TPoint from, TPoint to) {
    QPainter& p = *FPainter;
    const bool dashed = !DashPattern(FPen.GetStyle()).isEmpty();
    const bool cosmetic = FPen.GetWidth() <= 1;
    auto stroke = [&]() {
        if (!cosmetic) {
            // Half a pixel moves the wide pen's axis from the pixel corner to the pixel centre.
            p.drawLine(QPointF(from.X + 0.5, from.Y + 0.5), QPointF(to.X + 0.5, to.Y + 0.5));
            return;
        }
        const int dx = to.X - from.X, dy = to.Y - from.Y;
        // The raster engine leaves out the far end along the major axis; the host leaves out
        // the end point. For lines running the other way, draw both ends and clip the end away.
        const bool reversed = std::abs(dx) >= std::abs(dy) ? dx < 0 : dy < 0;
        // A line from 10, 0 to 0, 0 has dx -10 and is reversed: both ends are drawn, pixel 0 is
        // clipped away, and pixels 1 to 10 remain. Without raster operations the plain line is
        // used in either direction.
        if (!reversed || !FState->RasterOps) {
            p.drawLine(from.X, from.Y, to.X, to.Y);
            return;
        }
        // Save and restore bring back the flat-capped pen and the usual clip; otherwise later
        // drawing would miss the end pixel.
        p.save();
        QPen pen = p.pen();
        pen.setCapStyle(Qt::SquareCap);
        p.setPen(pen);
        // The clip region is built from FClip or the whole device because setClipRegion replaces
        // the active clip.
        const QRegion base = FClipped ? QRegion(ToQRect(FClip)) : QRegion(ToQRect(DeviceRect()));
        p.setClipRegion(base.subtracted(QRegion(to.X, to.Y, 1, 1)));
        p.drawLine(from.X, from.Y, to.X, to.Y);
        p.restore();
    };
    // Dash gaps show the background, which is the brush colour when the brush is solid.
    if (dashed && FBrush.GetStyle() == bsSolid) {
        // Two passes: a solid line in the brush colour, then the dashes over it with the original
        // pen put back.
        const QPen dashedPen = p.pen();
        QPen solid = dashedPen;
        solid.setStyle(Qt::SolidLine);
        solid.setColor(Override(ToQColor(FBrush.GetColor()), FState->ColorOverride));
        p.setPen(solid);
        stroke();
        p.setPen(dashedPen);
    }
    stroke();
}

// The position moves before the early return, so a clear pen, pmNop or a missing device still
// advances it.
void TCanvas::LineTo(int32_t x, int32_t y) {
    const TPoint from = FPenPos;
    FPenPos = TPoint{x, y};
    if (FPen.GetStyle() == psClear || !ApplyMode()) return;
    ApplyPen();
    StrokeSegment(from, FPenPos);
    ResetMode();
}

// Each one-pixel segment on a raster device leaves out its end point, which the next one then
// draws as its start. A joint is thus touched once, which matters for pmXor, and the very last
// point stays undrawn. The pen position is neither used nor moved.
void TCanvas::Polyline(const TPointArray& points) {
    if (points.size() < 2 || FPen.GetStyle() == psClear || !ApplyMode()) return;
    ApplyPen();
    for (size_t i = 1; i < points.size(); ++i)
        StrokeSegment(points[i - 1], points[i]);
    ResetMode();
}

// Qt closes the outline from the last point to the first. With the odd-even rule, areas enclosed
// twice, such as the middle of a five-pointed star drawn in one stroke, stay unfilled.
void TCanvas::Polygon(const TPointArray& points) {
    if (points.size() < 2 || !ApplyMode()) return;
    ApplyPen();
    ApplyBrush();
    QPolygon poly;
    poly.reserve(static_cast<int>(points.size()));
    for (const TPoint& pt : points)
        poly.append(QPoint(pt.X, pt.Y));
    FPainter->drawPolygon(poly, Qt::OddEvenFill);
    ResetMode();
}

// Right and bottom are exclusive, and swapped edges are put in order. The outline is built from
// filled rectangles unless it is dashed, which gives exact pixels under raster operations.
void TCanvas::Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    if (right - left <= 0 || bottom - top <= 0 || !ApplyMode()) return;
    QPainter& p = *FPainter;
    const TPenStyle style = FPen.GetStyle();
    const bool hasPen = style != psClear;
    const bool dashed = !DashPattern(style).isEmpty();
    const int32_t pw = std::max(1, FPen.GetWidth());
    // The outline reaches pw / 2 outwards and (pw - 1) / 2 inwards of the edge pixels; an
    // inside frame lies wholly inside. Outline and fill never overlap, so raster operations
    // touch each pixel once.
    const int32_t out = !hasPen || style == psInsideFrame ? 0 : pw / 2;
    // For edges 10 to 20 and a pen 3 wide, out and in are both 1: outer spans 9 to 20, the hole 12
    // to 17, and the outline 3 pixels on each side. Without a pen, in is -1, which makes the hole
    // the whole rectangle, 10 to 19.
    const int32_t in = !hasPen ? -1 : style == psInsideFrame ? pw - 1 : (pw - 1) / 2;
    const QRect outer(QPoint(left - out, top - out), QPoint(right - 1 + out, bottom - 1 + out));
    const QRect hole(QPoint(left + in + 1, top + in + 1), QPoint(right - 2 - in, bottom - 2 - in));
    // A pen too wide for the rectangle leaves no hole; outer is then filled with the pen colour
    // alone.
    const bool holeVisible = hole.width() > 0 && hole.height() > 0;

    if (FBrush.GetStyle() != bsClear) {
        ApplyBrush();
        // Gaps of a dashed outline show the background, which a solid brush gives.
        if (dashed && pw <= 1 && FBrush.GetStyle() == bsSolid)
            p.fillRect(outer, p.brush());
        else if (holeVisible)
            p.fillRect(hole, p.brush());
    }
    if (!hasPen) {
        ResetMode();
        return;
    }
    ApplyPen();
    // The interior is already filled, so drawRect must not fill it a second time.
    p.setBrush(Qt::NoBrush);
    if (dashed) {
        // drawRect's outline covers one pixel more than the size it is given, hence the 1 taken
        // off: 10 to 20 is drawn with width 9 and covers pixels 10 to 19.
        if (pw <= 1)
            p.drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
        else
            p.drawRect(QRectF(left + 0.5, top + 0.5, right - left - 1, bottom - top - 1));
    } else if (!holeVisible) {
        p.fillRect(outer, p.pen().color());
    } else {
        // The pen's colour already includes the override. The top and bottom strips take the full
        // width and the side strips only the hole's height, so no corner is painted twice.
        const QColor c = p.pen().color();
        p.fillRect(QRect(outer.left(), outer.top(), outer.width(), hole.top() - outer.top()), c);
        p.fillRect(
            QRect(outer.left(), hole.bottom() + 1, outer.width(), outer.bottom() - hole.bottom()),
            c);
        p.fillRect(QRect(outer.left(), hole.top(), hole.left() - outer.left(), hole.height()), c);
        p.fillRect(QRect(hole.right() + 1, hole.top(), outer.right() - hole.right(), hole.height()),
                   c);
    }
    ResetMode();
}

// Puts the edges in order through the references, so the caller goes on with left < right and top
// < bottom. After true the caller must end with ResetMode; after false there is nothing to undo.
bool TCanvas::BeginFigure(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) {
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    if (right - left <= 0 || bottom - top <= 0 || !ApplyMode()) return false;
    ApplyPen();
    ApplyBrush();
    return true;
}

void TCanvas::Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!BeginFigure(left, top, right, bottom)) return;
    const int32_t w = right - left, h = bottom - top;
    QPainter& p = *FPainter;
    // An inside frame moves the path inwards by half the pen: in a box 20 wide, a pen of 4 follows
    // a path from 2 to 18 and its outer edge meets the box. Other wide pens follow the edge
    // pixels' centres and reach outside.
    const int32_t pw = std::max(1, FPen.GetWidth());
    if (FPen.GetStyle() == psClear || pw <= 1)
        p.drawEllipse(QRect(left, top, w - 1, h - 1));
    else if (FPen.GetStyle() == psInsideFrame)
        p.drawEllipse(QRectF(left + pw / 2.0, top + pw / 2.0, w - pw, h - pw));
    else
        p.drawEllipse(QRectF(left + 0.5, top + 0.5, w - 1, h - 1));
    ResetMode();
}

void TCanvas::RoundRect(int32_t left, int32_t top, int32_t right, int32_t bottom,
                        int32_t cornerWidth, int32_t cornerHeight) {
    if (!BeginFigure(left, top, right, bottom)) return;
    const int32_t w = right - left, h = bottom - top;
    QPainter& p = *FPainter;
    // Qt takes the corner radii, the host the corner ellipse's size.
    const qreal rx = std::clamp(cornerWidth / 2.0, 0.0, w / 2.0);
    // A corner height of 10 gives a radius of 5, but at most 3 in a figure 6 high. Negative sizes
    // give square corners.
    const qreal ry = std::clamp(cornerHeight / 2.0, 0.0, h / 2.0);
    p.drawRoundedRect(QRectF(left + 0.5, top + 0.5, w - 1, h - 1), rx, ry);
    ResetMode();
}

// Ignores the pen's mode. The override has to be cleared here because ApplyBrush would otherwise
// reuse the one left by the last shape.
void TCanvas::FillRect(const TRect& r) {
    if (r.IsEmpty() || FBrush.GetStyle() == bsClear) return;
    QPainter& p = Painter();
    if (!p.isActive()) return;
    FState->ColorOverride = State::kNone;
    ApplyBrush();
    p.fillRect(ToQRect(r), p.brush());
}

// Draws a frame one pixel wide with the brush; the pen plays no part.
void TCanvas::FrameRect(const TRect& r) {
    if (r.IsEmpty() || FBrush.GetStyle() == bsClear) return;
    QPainter& p = Painter();
    if (!p.isActive()) return;
    FState->ColorOverride = State::kNone;
    ApplyBrush();
    const QBrush b = p.brush();
    const int w = r.Width(), h = r.Height();
    p.fillRect(QRect(r.Left, r.Top, w, 1), b);
    // The height and width tests keep thin frames from painting a pixel twice: height 1 is a
    // single row, height 2 two rows without sides.
    if (h > 1) p.fillRect(QRect(r.Left, r.Bottom - 1, w, 1), b);
    if (h > 2) {
        p.fillRect(QRect(r.Left, r.Top + 1, 1, h - 2), b);
        if (w > 1) p.fillRect(QRect(r.Right - 1, r.Top + 1, 1, h - 2), b);
    }
}

// ---- text ----

const TFontFace& TCanvas::Face() {
    State& s = *FState;
    // Any difference in these keys means a new lookup. The generation must be compared too, since
    // it can change while the font and resolution stay the same.
    if (s.Face == nullptr || s.FontChangeCount != FFont.ChangeCount() ||
        s.FaceDpi != FPixelsPerInch || s.FaceGeneration != detail::FaceGeneration()) {
        s.Face = &FontFace(FFont, FPixelsPerInch);
        s.FontChangeCount = FFont.ChangeCount();
        s.FaceDpi = FPixelsPerInch;
        s.FaceGeneration = detail::FaceGeneration();
    }
    return *s.Face;
}

// Rounds the total, not the single advances, so widths of parts added up may differ from the width
// of the whole; TextWidthF gives the unrounded value.
int32_t TCanvas::TextWidth(const AnsiString& text) {
    return ClampedLength(Face().Width(text));
}

double TCanvas::TextWidthF(const AnsiString& text) {
    return Face().Width(text);
}

// The height belongs to the font, so empty text is as tall as any other.
int32_t TCanvas::TextHeight(const AnsiString&) {
    return Face().LineHeight();
}

// Draws the glyphs and the underline or strike-out, not the background. The y given is the top of
// the text cell, from which the baseline is worked out. FPainter must be active already.
void TCanvas::DrawGlyphs(int32_t x, int32_t y, const AnsiString& text, const TFontFace& face) {
    QPainter& p = *FPainter;
    const QRawFont& raw = face.RawFont();
    const double baseline = static_cast<double>(y) + face.BaselineOffset();
    const double width = face.Width(text);
    if (raw.isValid() && !text.empty()) {
        State& s = *FState;
        s.Glyphs.clear();
        s.Positions.clear();
        s.Fallback.clear();
        // The pen runs in fractions of a pixel, so rounding errors do not add up along the line.
        double pen = x;
        for (size_t i = 0; i < text.size();) {
            // Where char is signed, bytes from 0x80 up would be negative and pass the test below
            // as table indexes.
            const auto c = static_cast<unsigned char>(text[i]);
            TGlyphChoice g;
            if (c < 0x80) {
                g = {face.Glyphs()[c], face.Advances()[c], 0};
                ++i;
            } else {
                // The loop header does not step, so Choose has to move i past the character it
                // reads.
                g = face.Choose(text, i);
            }
            // Glyph 0 is not drawn, but its advance still counts, which keeps the text as wide as
            // measured.
            if (g.Glyph != 0) {
                if (g.Face == 0) {
                    s.Glyphs.append(g.Glyph);
                    s.Positions.append(QPointF(pen, baseline));
                } else {
                    s.Fallback.push_back({g.Face, g.Glyph, QPointF(pen, baseline)});
                }
            }
            pen += g.Advance;
        }
        p.setPen(ToQColor(FFont.GetColor()));
        auto draw = [&](const QRawFont& AFont, const QList<quint32>& AGlyphs,
                        const QList<QPointF>& APositions) {
            if (AGlyphs.isEmpty() || !AFont.isValid()) return;
            QGlyphRun run;
            run.setRawFont(AFont);
            run.setGlyphIndexes(AGlyphs);
            run.setPositions(APositions);
            // The positions are already canvas coordinates, so the run's origin is zero.
            p.drawGlyphRun(QPointF(0, 0), run);
        };
        draw(raw, s.Glyphs, s.Positions);
        // One run per fallback face, in the order the faces first occur.
        while (!s.Fallback.empty()) {
            const uint16_t fallback = s.Fallback.front().Face;
            s.Glyphs.clear();
            s.Positions.clear();
            // Moves one face's glyphs out of the list in text order. Faces 2, 3, 2 give two runs:
            // both glyphs of face 2, then that of face 3. The first entry matches its own face, so
            // the list shrinks each round and the loop ends.
            std::erase_if(s.Fallback, [&](const State::FallbackGlyph& g) {
                if (g.Face != fallback) return false;
                s.Glyphs.append(g.Glyph);
                s.Positions.append(g.At);
                return true;
            });
            draw(face.FallbackRawFont(fallback), s.Glyphs, s.Positions);
        }
    }
    const TFontStyles style = FFont.GetStyle();
    if ((style.Contains(fsUnderline) || style.Contains(fsStrikeOut)) && width > 0) {
        // The line is at least one pixel thick, even where the font asks for less or has no valid
        // raw face.
        const double thick = std::max(1.0, std::round(raw.isValid() ? raw.lineThickness() : 1.0));
        const QColor color = ToQColor(FFont.GetColor());
        const int w = ClampedLength(width);
        if (style.Contains(fsUnderline)) {
            const double pos = raw.isValid() ? raw.underlinePosition() : 1.0;
            // Half the thickness is taken off to centre the line: baseline 20, position 2 and
            // thickness 2 put its top at 21.
            p.fillRect(LimitedRect(x, ClampedLength(baseline + pos - thick / 2), w,
                                   static_cast<int>(thick)),
                       color);
        }
        if (style.Contains(fsStrikeOut)) {
            // A third of the ascent above the baseline: with ascent 12, baseline 20 and thickness
            // 2 the top is at 20 - 4 - 1 = 15.
            const double pos = face.Ascent() / 3.0;
            p.fillRect(LimitedRect(x, ClampedLength(baseline - pos - thick / 2), w,
                                   static_cast<int>(thick)),
                       color);
        }
    }
}

// The pen position moves to the end of the text even when nothing can be painted. The background
// goes down before the glyphs, and the pen's mode is not used.
void TCanvas::TextOut(int32_t x, int32_t y, const AnsiString& text) {
    const TFontFace& face = Face();
    const int32_t width = ClampedLength(face.Width(text));
    FPenPos = TPoint{ClampedSum(x, width), y};
    QPainter& p = Painter();
    if (!p.isActive()) return;
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The host fills the text cell only with a solid brush (hatched brushes draw transparently).
    if (FBrush.GetStyle() == bsSolid)
        p.fillRect(LimitedRect(x, y, width, face.LineHeight()), ToQColor(FBrush.GetColor()));
    DrawGlyphs(x, y, text, face);
}

void TCanvas::TextRect(const TRect& r, int32_t x, int32_t y, const AnsiString& text) {
    const TFontFace& face = Face();
    QPainter& p = Painter();
    if (!p.isActive()) return;
    // The narrower clip lasts only for this call, and FClip stays as it is. Unlike TextOut, the
    // pen position does not move.
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // With a canvas clip set, the text shows only where it and r overlap; without one, r alone is
    // the clip.
    p.setClipRect(ToQRect(r), FClipped ? Qt::IntersectClip : Qt::ReplaceClip);
    // The whole box is the text's background, as with the host's opaque clipped text.
    if (FBrush.GetStyle() == bsSolid) p.fillRect(ToQRect(r), ToQColor(FBrush.GetColor()));
    DrawGlyphs(x, y, text, face);
    p.restore();
}

// ---- pictures and pixels ----

void TCanvas::Draw(int32_t x, int32_t y, const TGraphic& graphic) {
    // Nothing is scaled, as the target has the graphic's own size. The graphic draws itself, so
    // its class decides on details such as transparency.
    graphic.Draw(*this, TRect{x, y, x + graphic.GetWidth(), y + graphic.GetHeight()});
}

void TCanvas::StretchDraw(const TRect& r, const TGraphic& graphic) {
    graphic.Draw(*this, r);
}

void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect) {
    QImage src;
    QPaintDevice* dev = source.Device();
    if (IsImageDevice(dev)) {
        // The source's painting ends before its pixels are read. They are copied before Painter()
        // is called below, so source and target may be the same canvas, even with overlapping
        // rectangles.
        source.Flush();
        src = static_cast<QImage*>(dev)->copy(ToQRect(sourceRect));
    } else if (dev != nullptr && dev->devType() == QInternal::Pixmap) {
        source.Flush();
        src = static_cast<QPixmap*>(dev)->copy(ToQRect(sourceRect)).toImage();
    } else {
        return;
    }
    QPainter& p = Painter();
    if (!p.isActive() || src.isNull()) return;
    // Replaces the target pixels, alpha included, instead of blending. If the rectangles differ in
    // size, the picture is stretched without smoothing.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(ToQRect(dest), src);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// Returns -1 for devices other than images and for points outside the image or the clip. Alpha is
// dropped from the result.
TColor TCanvas::GetPixel(int32_t x, int32_t y) {
    if (!IsImageDevice(FDevice)) return -1;
    const auto* image = static_cast<const QImage*>(FDevice);
    if (x < 0 || y < 0 || x >= image->width() || y >= image->height()) return -1;
    if (FClipped && (x < FClip.Left || x >= FClip.Right || y < FClip.Top || y >= FClip.Bottom))
        return -1;
    const QRgb c = image->pixel(x, y);
    return RGB(static_cast<uint8_t>(qRed(c)), static_cast<uint8_t>(qGreen(c)),
               static_cast<uint8_t>(qBlue(c)));
}

// Goes through the painter, so the clip holds and devices other than images are accepted too. The
// pen's mode has no effect.
void TCanvas::SetPixel(int32_t x, int32_t y, TColor color) {
    QPainter& p = Painter();
    if (!p.isActive()) return;
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRect(x, y, 1, 1), ToQColor(color));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

} // namespace vq
