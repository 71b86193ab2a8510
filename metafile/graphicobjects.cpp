// The eleven kinds of recorded drawing objects: byte forms, copying, moving, scaling, macro
// translation and playback.
#include "kolvex/metafile/graphicobjects.h"

#include "kolvex/metafile/metavcl.h"
#include "kolvex/metafile/pagestream_p.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/platform/stream.h"
#include "kolvex/utils/internal/rounding.h"

#include <algorithm>
#include <cmath>

namespace vq {

namespace {

// Implements the recorded drawing objects, from creation by kind code to playback on a canvas.
// Create and Clone find a constructor in KindClasses and pass the new object to the surface, which
// owns it. Offset and Inflate rewrite the recorded coordinates, while PaintTo leaves them alone
// and maps them through MapCoord for one playback. Pen, brush and font are set on the canvas anew
// by the objects that use them, as the canvas keeps what earlier objects left there. Clip objects
// work on a stack held by the surface, so a page has to be played in its recorded order.
int32_t Add32(int32_t a, int32_t b) {
    return ClampToInt32(static_cast<int64_t>(a) + b);
}

TVQMetaPoint OffsetPoint(const TVQMetaPoint& p, int32_t dx, int32_t dy) {
    return {Add32(p.X, dx), Add32(p.Y, dy)};
}

// Scales recorded coordinates in place, so the narrower limit MapCoord sets for playback does not
// apply here.
TVQMetaPoint ScalePoint(const TVQMetaPoint& p, double fx, double fy) {
    return {RoundToInt32(p.X * fx), RoundToInt32(p.Y * fy)};
}

// Each edge is mapped by itself instead of mapping a corner and a size. Two rectangles that meet
// at x = 3 therefore still meet after scaling by 0.5: both edges become 2, with neither gap nor
// overlap.
TRect MapRect(const TVQMetaRect& r, double fx, double fy, int32_t dx, int32_t dy) {
    return {MapCoord(r.Left, fx, dx), MapCoord(r.Top, fy, dy), MapCoord(r.Right, fx, dx),
            MapCoord(r.Bottom, fy, dy)};
}

// Shapes of no extent at a small scale still cover one device pixel.
TRect AtLeastOnePixel(TRect r) {
    // A reversed rectangle is caught as well: Left 10 and Right 4 give Right 11.
    if (r.Right <= r.Left) r.Right = Add32(r.Left, 1);
    if (r.Bottom <= r.Top) r.Bottom = Add32(r.Top, 1);
    return r;
}

TPointArray MapPoints(const TVQMetaPointArray& points, double fx, double fy, int32_t dx,
                      int32_t dy) {
    TPointArray out(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        out[i] = {MapCoord(points[i].X, fx, dx), MapCoord(points[i].Y, fy, dy)};
    return out;
}

// The recorded pen is copied to the canvas and only that copy is scaled, so playing a page
// repeatedly does not change its line widths. Width follows the horizontal factor alone.
void ApplyPen(TCanvas& c, const TVQMetaPen& pen, double fx) {
    FromMetaPen(pen, c.Pen());
    PenInflate(c.Pen(), fx);
}

// A constructor has no address to put in a table; each instance of this template is an ordinary
// function that has one.
template <typename T> std::unique_ptr<TVQGraphicObject> Make(TVQGraphicSurface* s) {
    return std::make_unique<T>(s);
}

// The class of each kind code; index 0 and codes past the table have none.
constexpr TVQGraphicObjectClass KindClasses[] = {
    nullptr,
    &Make<TVQPixelObject>,
    &Make<TVQLineObject>,
    &Make<TVQRectangleObject>,
    &Make<TVQTextObject>,
    &Make<TVQFillRectObject>,
    &Make<TVQEllipseObject>,
    &Make<TVQPolygonObject>,
    &Make<TVQPolylineObject>,
    &Make<TVQImageObject>,
    &Make<TVQSetClipRectObject>,
    &Make<TVQResetClipRectObject>,
};
// Catches a kind added without a table entry. It checks only the count: the entries must also
// stand in the order of the gk codes.
static_assert(std::size(KindClasses) == gkLast + 1);

} // namespace

// The code is unsigned, so one bound is enough; code 0 finds the empty first entry.
TVQGraphicObjectClass GraphicObjectClass(uint8_t AKind) {
    return AKind <= gkLast ? KindClasses[AKind] : nullptr;
}

int32_t MapCoord(int32_t AValue, double AFactor, int32_t ADesloc) {
    // The offset is added after rounding, so moving a page by whole pixels never changes its
    // shape: 5 * 0.5 + 10 gives 2 + 10 = 12. The 64-bit sum cannot overflow before it is clamped.
    const int64_t v = static_cast<int64_t>(RoundToInt32(AValue * AFactor)) + ADesloc;
    return static_cast<int32_t>(std::clamp<int64_t>(v, -MaxPlaybackCoord, MaxPlaybackCoord));
}

// With user=Ann in AFirst and no entry for x, "{user}/{x}" becomes "Ann/{x}": the first name is
// replaced and the scan goes on at index 3, then the unknown name is passed over.
AnsiString TranslateMacros(const AnsiString& AText, const TStringList* AFirst,
                           const TStringList* ASecond) {
    size_t i = AText.find('{');
    if (i == AnsiString::npos) return AText;
    AnsiString s = AText;
    while (i < s.size()) {
        if (s[i] != '{') {
            ++i;
            continue;
        }
        const size_t close = s.find('}', i + 1);
        // A brace that is never closed ends the search, and the rest of the text stays as it is.
        if (close == AnsiString::npos) break;
        // This view points into s, so it may be used only until the replace below.
        const std::string_view name(s.data() + i + 1, close - i - 1);
        const TStringList* list = nullptr;
        int line = -1;
        // Being found is what counts, not having a value: an empty value in AFirst still hides the
        // entry in ASecond.
        if (AFirst && (line = AFirst->IndexOfName(name)) >= 0)
            list = AFirst;
        else if (ASecond && (line = ASecond->IndexOfName(name)) >= 0)
            list = ASecond;
        if (!list) {
            // Goes on at the closing brace, so a brace inside an unknown name is not tried on its
            // own: "{a{b}" is looked up as "a{b" and stays even if b is defined.
            i = close;
            continue;
        }
        const std::string value = list->ValueFromIndex(line);
        s.replace(i, close - i + 1, value);
        // Stepping over the inserted value also makes the loop end when a macro's value contains
        // its own name.
        i += value.size();
    }
    return s;
}

// Base.

TVQGraphicObject::TVQGraphicObject(TVQGraphicSurface* ASurface, uint8_t AKind)
    : FSurface(ASurface), FGroupId(CurrentGroupId()), FKind(AKind) {}

TVQGraphicObject::~TVQGraphicObject() = default;

// The object returned belongs to ASurface; the caller must not free it.
TVQGraphicObject* TVQGraphicObject::Create(uint8_t AKind, TVQGraphicSurface& ASurface) {
    const TVQGraphicObjectClass cls = GraphicObjectClass(AKind);
    return cls ? ASurface.AddObject(cls(&ASurface)) : nullptr;
}

void TVQGraphicObject::SaveToStream(TStream& AStream) const {
    // An object alone has the byte form of the version-3 page stream (Windows-1252 text).
    TPageBuffer out;
    TPageTextEncoder texts(false);
    WriteObjectPayload(out, *this, texts);
    WriteBufferTo(AStream, out);
}

// The payload holds no kind byte, so the object must already be of the kind that was saved.
void TVQGraphicObject::LoadFromStream(TStream& AStream) {
    ReadObjectPayload(AStream, *this);
}

void TVQGraphicObject::Assign(const TVQGraphicObject& AObject) {
    FBoundsRect = AObject.FBoundsRect;
    FGroupId = AObject.FGroupId;
    FGeneratorId = AObject.FGeneratorId;
}

// The edges saturate one by one: at the int32 limit a rectangle loses size instead of wrapping
// round to negative coordinates.
void TVQGraphicObject::Offset(int32_t AXDesloc, int32_t AYDesloc) {
    FBoundsRect.Left = Add32(FBoundsRect.Left, AXDesloc);
    FBoundsRect.Top = Add32(FBoundsRect.Top, AYDesloc);
    FBoundsRect.Right = Add32(FBoundsRect.Right, AXDesloc);
    FBoundsRect.Bottom = Add32(FBoundsRect.Bottom, AYDesloc);
}

// Scales about the origin, so position changes along with size. The rounded result is stored, and
// scaling back need not restore it: 5 * 0.5 gives 2, and 2 * 2 gives 4.
void TVQGraphicObject::Inflate(double AXFactor, double AYFactor) {
    FBoundsRect.Left = RoundToInt32(FBoundsRect.Left * AXFactor);
    FBoundsRect.Top = RoundToInt32(FBoundsRect.Top * AYFactor);
    FBoundsRect.Right = RoundToInt32(FBoundsRect.Right * AXFactor);
    FBoundsRect.Bottom = RoundToInt32(FBoundsRect.Bottom * AYFactor);
}

TVQGraphicObject* TVQGraphicObject::Clone(TVQGraphicSurface& ASurface) const {
    // No null check is needed, as each concrete class passes its own gk code to the base and every
    // such code has a table entry.
    std::unique_ptr<TVQGraphicObject> copy = GraphicObjectClass(Kind())(&ASurface);
    // Fields are copied before the object joins the list, so the surface receives it complete.
    // This also replaces the group id that the constructor took from the surroundings.
    copy->Assign(*this);
    return ASurface.AddObject(std::move(copy));
}

void TVQGraphicObject::Destroy() {
    // The surface frees the object in this call, so nothing may touch it afterwards.
    if (FSurface) FSurface->RemoveObject(this);
}

// Pixel.

void TVQPixelObject::PaintTo(TCanvas& ACanvas, double AXFactor, double AYFactor, int32_t AXDesloc,
                             int32_t AYDesloc) const {
    // The style has to be set too, since a polyline played earlier leaves the brush clear.
    ACanvas.Brush().SetStyle(bsSolid);
    ACanvas.Brush().SetColor(FromMetaColor(FColor));
    ACanvas.FillRect(AtLeastOnePixel(MapRect(FBoundsRect, AXFactor, AYFactor, AXDesloc, AYDesloc)));
}

void TVQPixelObject::Assign(const TVQGraphicObject& AObject) {
    TVQGraphicObject::Assign(AObject);
    if (auto* o = dynamic_cast<const TVQPixelObject*>(&AObject)) FColor = o->FColor;
}

// Line.

TVQLineObject::TVQLineObject(TVQGraphicSurface* ASurface)
    : TVQGraphicObject(ASurface, gkLine), FPen(this), FBrush(this) {}

void TVQLineObject::PaintTo(TCanvas& ACanvas, double AXFactor, double AYFactor, int32_t AXDesloc,
                            int32_t AYDesloc) const {
    ApplyPen(ACanvas, FPen, AXFactor);
    FromMetaBrush(FBrush, ACanvas.Brush());
    // The end points are mapped on their own; the bounds play no part in drawing a line.
    ACanvas.MoveTo(MapCoord(FFromPoint.X, AXFactor, AXDesloc),
                   MapCoord(FFromPoint.Y, AYFactor, AYDesloc));
    CanvasLineToEx(ACanvas, MapCoord(FToPoint.X, AXFactor, AXDesloc),
                   MapCoord(FToPoint.Y, AYFactor, AYDesloc));
}

void TVQLineObject::Assign(const TVQGraphicObject& AObject) {
    TVQGraphicObject::Assign(AObject);
    if (auto* o = dynamic_cast<const TVQLineObject*>(&AObject)) {
        FFromPoint = o->FFromPoint;
        FToPoint = o->FToPoint;
        FPen.Assign(o->FPen);
        FBrush.Assign(o->FBrush);
    }
}

// Bounds and end points are stored separately and must move together, or the line would be drawn
// away from its bounds.
void TVQLineObject::Offset(int32_t AXDesloc, int32_t AYDesloc) {
    TVQGraphicObject::Offset(AXDesloc, AYDesloc);
    FFromPoint = OffsetPoint(FFromPoint, AXDesloc, AYDesloc);
    FToPoint = OffsetPoint(FToPoint, AXDesloc, AYDesloc);
}

void TVQLineObject::Inflate(double AXFactor, double AYFactor) {
    TVQGraphicObject::Inflate(AXFactor, AYFactor);
    FFromPoint = ScalePoint(FFromPoint, AXFactor, AYFactor);
    FToPoint = ScalePoint(FToPoint, AXFactor, AYFactor);
    // The pen scales by the horizontal factor, as in ApplyPen, so inflating and playing at a scale
    // treat line width alike.
    FPen.Inflate(AXFactor);
}

// Rectangle and ellipse.

TVQShapeObject::TVQShapeObject(TVQGraphicSurface* ASurface, uint8_t AKind)
    : TVQGraphicObject(ASurface, AKind), FPen(this), FBrush(this) {}

void TVQShapeObject::Assign(const TVQGraphicObject& AObject) {
    TVQGraphicObject::Assign(AObject);
    // Rectangles and ellipses are distinct kinds: copy the attributes only between equals.
    if (AObject.Kind() == Kind()) {
        // Equal kinds make this cast valid: the only two kinds built on TVQShapeObject are the
        // rectangle and the ellipse.
        auto& o = static_cast<const TVQShapeObject&>(AObject);
        FPen.Assign(o.FPen);
        FBrush.Assign(o.FBrush);
    }
}

void TVQShapeObject::Inflate(double AXFactor, double AYFactor) {
    TVQGraphicObject::Inflate(AXFactor, AYFactor);
    FPen.Inflate(AXFactor);
}

void TVQRectangleObject::PaintTo(TCanvas& ACanvas, double AXFactor, double AYFactor,
                                 int32_t AXDesloc, int32_t AYDesloc) const {
    ApplyPen(ACanvas, FPen, AXFactor);
    FromMetaBrush(FBrush, ACanvas.Brush());
    // The widening keeps a thin rectangle, such as a rule one unit high, visible when the scale
    // rounds its height to 0.
    ACanvas.Rectangle(
        AtLeastOnePixel(MapRect(FBoundsRect, AXFactor, AYFactor, AXDesloc, AYDesloc)));
}

void TVQEllipseObject::PaintTo(TCanvas& ACanvas, double AXFactor, double AYFactor, int32_t AXDesloc,
                               int32_t AYDesloc) const {
    ApplyPen(ACanvas, FPen, AXFactor);
    FromMetaBrush(FBrush, ACanvas.Brush());
    ACanvas.Ellipse(MapRect(FBoundsRect, AXFactor, AYFactor, AXDesloc, AYDesloc));
}

// Text.

TVQTextObject::TVQTextObject(TVQGraphicSurface* ASurface)
    : TVQGraphicObject(ASurface, gkText), FBrush(this), FFont(this) {}

// Macros are looked up at each call and FText keeps its references, so a macro changed after
// recording shows in the next playback. An object without a surface, or a surface without a
// storage, just contributes no list.
AnsiString TVQTextObject::GetDisplayText() const {
    if (FText.find('{') == AnsiString::npos) return FText;
    const TStringList* first = FSurface ? &FSurface->GetMacros() : nullptr;
    const TStringList* second =
        FSurface && FSurface->GetStorage() ? &FSurface->GetStorage()->GetMacros() : nullptr;
    return TranslateMacros(FText, first, second);
}

void TVQTextObject::PaintTo(TCanvas& ACanvas, double AXFactor, double AYFactor, int32_t AXDesloc,
                            int32_t AYDesloc) const {
    FromMetaBrush(FBrush, ACanvas.Brush());
    // Font height follows the vertical factor. The font must be on the canvas before the size test
    // below, which reads the scaled height back from it.
    FromMetaFont(FFont, ACanvas.Font(), AYFactor);
    // A damaged page may ask for a font no font engine can build; no real page comes near this.
    if (std::abs(ACanvas.Font().PixelHeight()) > MaxPlaybackFontPixels) return;
    // Rectangle and text origin are mapped separately, as the text need not start at the
    // rectangle's corner.
    CanvasTextRectEx(ACanvas, MapRect(FBoundsRect, AXFactor, AYFactor, AXDesloc, AYDesloc),
                     MapCoord(FOrigin.X, AXFactor, AXDesloc),
                     MapCoord(FOrigin.Y, AYFactor, AYDesloc), GetDisplayText(), FAlignment, FLayout,
                     FTextFlags);
}

void TVQTextObject::Assign(const TVQGraphicObject& AObject) {
    TVQGraphicObject::Assign(AObject);
    if (auto* o = dynamic_cast<const TVQTextObject*>(&AObject)) {
        FAlignment = o->FAlignment;
        FTextFlags = o->FTextFlags;
        FBrush.Assign(o->FBrush);
        FFont.Assign(o->FFont);
        FLayout = o->FLayout;
        FOrigin = o->FOrigin;
        FText = o->FText;
    }
}

// The origin is stored apart from the bounds; moving only the bounds would leave the text where it
// was.
void TVQTextObject::Offset(int32_t AXDesloc, int32_t AYDesloc) {
    TVQGraphicObject::Offset(AXDesloc, AYDesloc);
    FOrigin = OffsetPoint(FOrigin, AXDesloc, AYDesloc);
}

void TVQTextObject::Inflate(double AXFactor, double AYFactor) {
    TVQGraphicObject::Inflate(AXFactor, AYFactor);
    FOrigin = ScalePoint(FOrigin, AXFactor, AYFactor);
    // The size is rounded to a whole number: 10 * 1.26 = 12.6 becomes 13.
    FFont.SetSize(RoundToInt32(FFont.GetSize() * AYFactor));
}

// Fill-rect.

TVQFillRectObject::TVQFillRectObject(TVQGraphicSurface* ASurface)
    : TVQGraphicObject(ASurface, gkFillRect), FBrush(this) {}

void TVQFillRectObject::PaintTo(TCanvas& ACanvas, double AXFactor, double AYFactor,
                                int32_t AXDesloc, int32_t AYDesloc) const {
    FromMetaBrush(FBrush, ACanvas.Brush());
    ACanvas.FillRect(MapRect(FBoundsRect, AXFactor, AYFactor, AXDesloc, AYDesloc));
}

void TVQFillRectObject::Assign(const TVQGraphicObject& AObject) {
    TVQGraphicObject::Assign(AObject);
    if (auto* o = dynamic_cast<const TVQFillRectObject*>(&AObject)) FBrush.Assign(o->FBrush);
}

// Polygon.

TVQPolygonObject::TVQPolygonObject(TVQGraphicSurface* ASurface)
    : TVQGraphicObject(ASurface, gkPolygon), FPen(this), FBrush(this) {}

void TVQPolygonObject::PaintTo(TCanvas& ACanvas, double AXFactor, double AYFactor, int32_t AXDesloc,
                               int32_t AYDesloc) const {
    // Leaves before touching the canvas, so its pen and brush stay as they were.
    if (FPoints.size() < 2) return;
    ApplyPen(ACanvas, FPen, AXFactor);
    FromMetaBrush(FBrush, ACanvas.Brush());
    ACanvas.Polygon(MapPoints(FPoints, AXFactor, AYFactor, AXDesloc, AYDesloc));
}

void TVQPolygonObject::Assign(const TVQGraphicObject& AObject) {
    TVQGraphicObject::Assign(AObject);
    if (auto* o = dynamic_cast<const TVQPolygonObject*>(&AObject)) {
        FPen.Assign(o->FPen);
        FBrush.Assign(o->FBrush);
        FPoints = o->FPoints;
    }
}

// The points are absolute, not relative to the bounds, so each one moves as well.
void TVQPolygonObject::Offset(int32_t AXDesloc, int32_t AYDesloc) {
    TVQGraphicObject::Offset(AXDesloc, AYDesloc);
    for (TVQMetaPoint& p : FPoints)
        p = OffsetPoint(p, AXDesloc, AYDesloc);
}

// Points scale by both factors, line width only by the horizontal one.
void TVQPolygonObject::Inflate(double AXFactor, double AYFactor) {
    TVQGraphicObject::Inflate(AXFactor, AYFactor);
    for (TVQMetaPoint& p : FPoints)
        p = ScalePoint(p, AXFactor, AYFactor);
    FPen.Inflate(AXFactor);
}

// Polyline.

TVQPolylineObject::TVQPolylineObject(TVQGraphicSurface* ASurface)
    : TVQGraphicObject(ASurface, gkPolyline), FPen(this) {}

void TVQPolylineObject::PaintTo(TCanvas& ACanvas, double AXFactor, double AYFactor,
                                int32_t AXDesloc, int32_t AYDesloc) const {
    if (FPoints.size() < 2) return;
    ApplyPen(ACanvas, FPen, AXFactor);
    // A polyline records no brush, so the one an earlier object left on the canvas is cleared.
    ACanvas.Brush().SetStyle(bsClear);
    ACanvas.Polyline(MapPoints(FPoints, AXFactor, AYFactor, AXDesloc, AYDesloc));
}

void TVQPolylineObject::Assign(const TVQGraphicObject& AObject) {
    TVQGraphicObject::Assign(AObject);
    if (auto* o = dynamic_cast<const TVQPolylineObject*>(&AObject)) {
        FPen.Assign(o->FPen);
        FPoints = o->FPoints;
    }
}

// As with the polygon, the points carry their own coordinates and have to follow the bounds.
void TVQPolylineObject::Offset(int32_t AXDesloc, int32_t AYDesloc) {
    TVQGraphicObject::Offset(AXDesloc, AYDesloc);
    for (TVQMetaPoint& p : FPoints)
        p = OffsetPoint(p, AXDesloc, AYDesloc);
}

void TVQPolylineObject::Inflate(double AXFactor, double AYFactor) {
    TVQGraphicObject::Inflate(AXFactor, AYFactor);
    for (TVQMetaPoint& p : FPoints)
        p = ScalePoint(p, AXFactor, AYFactor);
    // Changes the recorded width for good, unlike ApplyPen, which scales only the canvas pen.
    FPen.Inflate(AXFactor);
}

// Image.

void TVQImageObject::PaintTo(TCanvas& ACanvas, double AXFactor, double AYFactor, int32_t AXDesloc,
                             int32_t AYDesloc) const {
    // The picture is stretched to the mapped bounds, so the inherited Offset and Inflate are
    // enough to move and scale it.
    CanvasStretchDraw(ACanvas, MapRect(FBoundsRect, AXFactor, AYFactor, AXDesloc, AYDesloc), FData,
                      FParity);
}

void TVQImageObject::Assign(const TVQGraphicObject& AObject) {
    TVQGraphicObject::Assign(AObject);
    if (auto* o = dynamic_cast<const TVQImageObject*>(&AObject)) {
        FData = o->FData;
        FParity = o->FParity;
    }
}

// Clipping.

void TVQSetClipRectObject::PaintTo(TCanvas& ACanvas, double AXFactor, double AYFactor,
                                   int32_t AXDesloc, int32_t AYDesloc) const {
    const TRect r = MapRect(FBoundsRect, AXFactor, AYFactor, AXDesloc, AYDesloc);
    // The stack holds rectangles already mapped to the canvas, so the matching reset needs no
    // factors. Without a surface only the canvas is clipped.
    if (FSurface) FSurface->PushClipRect(r);
    CanvasSetClipRect(ACanvas, r);
}

// The factors and offsets go unnamed because the rectangle to return to was mapped when it was
// pushed.
void TVQResetClipRectObject::PaintTo(TCanvas& ACanvas, double, double, int32_t, int32_t) const {
    if (!FSurface) {
        CanvasResetClipRect(ACanvas);
        return;
    }
    // An unpaired reset in a loaded page falls back to the playback rectangle.
    if (!FSurface->PopClipRect()) FSurface->RestorePlaybackClip();
    // The canvas is set only after the stack has changed, so it gets the enclosing rectangle and
    // not the one just ended.
    CanvasSetClipRect(ACanvas, FSurface->GetClipRect());
}

} // namespace vq
