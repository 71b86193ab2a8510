// One recorded page as HTML: texts, fills, rules and pictures as absolutely positioned boxes,
// other shapes as inline SVG, each where and as the canvas draws it, clipped like the canvas.
#include "kolvex/filters/html/htmlpage_p.h"

#include "kolvex/filters/html/htmltext.h"
#include "kolvex/metafile/graphicobjects.h"
#include "kolvex/metafile/metavcl.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/utils/auxbitmap.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vq {

namespace {

// Shared edges count as inside, so a box flush with the clip gets no clip of its own.
bool Inside(const TVQMetaRect& E, const TVQMetaRect& C) {
    return E.Left >= C.Left && E.Top >= C.Top && E.Right <= C.Right && E.Bottom <= C.Bottom;
}

// Rectangles that do not overlap give an inverted result: 0..10 and 20..30 give Left 20 and Right
// 10. Test it with Meets before use and never pass it to Sorted, which would turn it into a real
// area.
TVQMetaRect Intersection(const TVQMetaRect& a, const TVQMetaRect& b) {
    return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
}

// Right and Bottom lie just outside the rectangle, so two that only touch do not meet.
bool Meets(const TVQMetaRect& r) {
    return r.Left < r.Right && r.Top < r.Bottom;
}

// Recorded corners may come in any order; the code that follows expects Left <= Right and Top <=
// Bottom.
TVQMetaRect Sorted(const TVQMetaRect& r) {
    return {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
            std::max(r.Top, r.Bottom)};
}

// Kept in 32 bits after adding a margin: the largest pages hold coordinates far below this.
int32_t Widen(int32_t v, int64_t d) {
    // Added in 64 bits and then clamped, so a coordinate at the limit stays there instead of
    // wrapping to the other sign.
    return static_cast<int32_t>(std::clamp<int64_t>(v + d, INT32_MIN, INT32_MAX));
}

TVQMetaRect Inflated(const TVQMetaRect& r, int32_t d) {
    return {Widen(r.Left, -d), Widen(r.Top, -d), Widen(r.Right, d), Widen(r.Bottom, d)};
}

// The canvas's dash patterns in pen widths (a cosmetic pen counts as one).
const char* DashArray(uint8_t AStyle, bool AWide) {
    // The wide lists are multiples of the pen width, which Stroke scales; the thin lists are
    // pixels and are used as they stand. A null result means an unbroken line.
    switch (AStyle) {
    case mpsDash:
        return AWide ? "6,2" : "18,6";
    case mpsDot:
        return AWide ? "1,1" : "3,3";
    case mpsDashDot:
        return AWide ? "3,2,1,2" : "9,6,3,6";
    case mpsDashDotDot:
        return AWide ? "3,1,1,1,1,1" : "9,3,3,3,3,3";
    default:
        return nullptr;
    }
}

bool Dashed(uint8_t AStyle) {
    return DashArray(AStyle, false) != nullptr;
}

// The 8 x 8 tile of a hatched brush as the canvas lays it from the page's top-left corner, as
// SVG path data of its pixels; none for solid and clear brushes.
const char* HatchTile(uint8_t AStyle) {
    // Each piece is a filled box: "M0 3h8v1H0z" starts at column 0, row 3 and is 8 wide and 1
    // high. Pixels outside the path stay transparent, so what lies below shows between the lines.
    switch (AStyle) {
    case mbsHorizontal:
        return "M0 3h8v1H0z";
    case mbsVertical:
        return "M4 0h1v8H4z";
    case mbsCross:
        return "M0 3h8v1H0zM4 0h1v8H4z";
    case mbsFDiagonal:
        return "M0 0h1v1H0zM1 1h1v1H1zM2 2h1v1H2zM3 3h1v1H3zM4 4h1v1H4zM5 5h1v1H5zM6 6h1v1H6zM7 "
               "7h1v1H7z";
    case mbsBDiagonal:
        return "M7 0h1v1H7zM6 1h1v1H6zM5 2h1v1H5zM4 3h1v1H4zM3 4h1v1H3zM2 5h1v1H2zM1 6h1v1H1zM0 "
               "7h1v1H0z";
    case mbsDiagCross:
        return "M0 0h1v1H0zM1 1h1v1H1zM2 2h1v1H2zM3 3h1v1H3zM4 4h1v1H4zM5 5h1v1H5zM6 6h1v1H6zM7 "
               "7h1v1H7zM7 0h1v1H7zM6 1h1v1H6zM5 2h1v1H5zM3 4h1v1H3zM2 5h1v1H2zM1 6h1v1H1zM0 "
               "7h1v1H0z";
    default:
        return nullptr;
    }
}

} // namespace

void AppendHTMLStyleRules(std::string& AOut, const std::vector<TVQHTMLFontClass>& AClasses) {
    // The writer depends on these rules. The page is the origin of its absolutely placed children,
    // and CSS clip works only on such elements. With border-box a border lies within the width and
    // height that Open writes, and white-space:pre keeps runs of blanks.
    AOut += "div.page {position:relative; background-color:#FFFFFF; overflow:hidden}\r\n"
            "div.page > * {position:absolute; margin:0; padding:0; box-sizing:border-box}\r\n"
            "div.page > svg {overflow:visible; shape-rendering:crispEdges}\r\n"
            "div.page > div.t {white-space:pre; font-kerning:none; "
            "font-variant-ligatures:none}\r\n";
    for (size_t i = 0; i < AClasses.size(); ++i) {
        const TVQHTMLFontClass& c = AClasses[i];
        AOut += "div.f";
        // The position in the list is the class number that the FontClass callback returned, so
        // the list must come in that order.
        AOut += std::to_string(i);
        AOut += " {font-family:";
        AOut += CSSFontFamily(c.Name);
        AOut += "; font-size:";
        AOut += std::to_string(c.Size);
        AOut += "pt; line-height:";
        AOut += std::to_string(c.LineHeight);
        AOut += "px; color:#";
        AOut += ColorToHex(c.Color);
        AOut += (c.Style & mfsBold) ? "; font-weight:bold" : "; font-weight:normal";
        AOut += (c.Style & mfsItalic) ? "; font-style:italic" : "; font-style:normal";
        // Both decorations go into one declaration, as a second text-decoration would replace the
        // first.
        if (c.Style & (mfsUnderline | mfsStrikeOut)) {
            AOut += "; text-decoration:";
            if (c.Style & mfsUnderline) AOut += "underline";
            if ((c.Style & mfsUnderline) && (c.Style & mfsStrikeOut)) AOut += ' ';
            if (c.Style & mfsStrikeOut) AOut += "line-through";
        }
        AOut += "}\r\n";
    }
}

void TVQHTMLPageWriter::Px(int64_t AValue) {
    // A 64-bit number takes at most 20 characters with its sign. The parameter is 64 bits wide
    // because callers pass differences of two 32-bit coordinates.
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, AValue).ptr;
    FOut->append(buf, end);
    *FOut += "px";
}

void TVQHTMLPageWriter::Num(double AValue) {
    // Half pixels at most: whole numbers and .5 are exact in either form.
    char buf[32];
    // One decimal, then a trailing ".0" is cut: 12.0 becomes "12" and 12.5 stays "12.5". to_chars
    // ignores the locale, so the decimal sign is a point everywhere.
    const auto end = std::to_chars(buf, buf + sizeof buf, AValue, std::chars_format::fixed, 1).ptr;
    std::string_view text(buf, static_cast<size_t>(end - buf));
    if (text.size() > 2 && text.substr(text.size() - 2) == ".0") text.remove_suffix(2);
    FOut->append(text);
}

void TVQHTMLPageWriter::Color(const TVQMetaColor& AColor) {
    *FOut += '#';
    *FOut += ColorToHex(AColor);
}

void TVQHTMLPageWriter::Write(const TVQGraphicSurface& APage, std::string& AOut) {
    // The helpers append through FOut, which is set only for the length of this call; the page's
    // markup is added to whatever AOut already holds.
    FOut = &AOut;
    FPage = {0, 0, APage.GetWidth(), APage.GetHeight()};
    // Clips left open on one page must not reach the next, so both the clip and its stack start
    // afresh.
    FClip = FPage;
    FClipStack.clear();
    // Forces the first text to set its font again: a new surface may lie at the address of an
    // earlier one, and the comparison in MeasuringCanvas would then take the old font for the
    // current one.
    FFontSurface = nullptr;
    AOut += "<div class=\"page\" style=\"width:";
    Px(FPage.Right);
    AOut += ";height:";
    Px(FPage.Bottom);
    AOut += "\">\r\n";
    // Elements are written in recorded order, and without z-index a later one covers an earlier
    // one, so the order must be kept.
    for (int i = 0; i < APage.GetObjectCount(); ++i) {
        const TVQGraphicObject& o = *APage.GetObjects(i);
        switch (o.Kind()) {
        case gkPixel:
            Pixel(o);
            break;
        case gkLine:
            Line(static_cast<const TVQLineObject&>(o));
            break;
        case gkRectangle:
            Rectangle(static_cast<const TVQShapeObject&>(o));
            break;
        case gkText:
            Text(static_cast<const TVQTextObject&>(o));
            break;
        case gkFillRect: {
            const auto& fill = static_cast<const TVQFillRectObject&>(o);
            FillRect(fill.GetBoundsRect(), fill.GetBrush());
            break;
        }
        case gkEllipse:
            Ellipse(static_cast<const TVQShapeObject&>(o));
            break;
        case gkPolygon:
            Polygon(static_cast<const TVQPolygonObject&>(o));
            break;
        case gkPolyline:
            Polyline(static_cast<const TVQPolylineObject&>(o));
            break;
        case gkImage:
            Image(static_cast<const TVQImageObject&>(o));
            break;
        case gkSetClipRect: {
            // As on the canvas: the bounds replace the clip; a rectangle of no extent clips
            // nothing.
            FClipStack.push_back(FClip);
            const TVQMetaRect& r = o.GetBoundsRect();
            // Corners recorded as 50,80 to 10,20 are sorted to 10,20 to 50,80. Without the sorting
            // such a clip would hide all that follows.
            FClip = r.Right != r.Left && r.Bottom != r.Top ? Sorted(r) : FPage;
            break;
        }
        case gkResetClipRect:
            // A reset without a matching set falls back to the whole page.
            if (FClipStack.empty()) {
                FClip = FPage;
            } else {
                FClip = FClipStack.back();
                FClipStack.pop_back();
            }
            break;
        default:
            break;
        }
    }
    AOut += "</div>\r\n";
    FOut = nullptr;
}

// Writes the start of an element and leaves its style attribute open: the caller may add
// declarations, each led by a semicolon, and must close the quote and the tag. On false nothing
// was written, so the caller must add nothing either.
bool TVQHTMLPageWriter::Open(std::string_view AStart, const TVQMetaRect& E,
                             const TVQMetaRect& AClip) {
    const TVQMetaRect I = Intersection(E, AClip);
    if (!Meets(I)) return false;
    std::string& o = *FOut;
    o += AStart;
    o += " style=\"left:";
    Px(E.Left);
    o += ";top:";
    Px(E.Top);
    o += ";width:";
    // Subtracted in 64 bits, as the distance between two 32-bit coordinates may not fit in 32.
    Px(static_cast<int64_t>(E.Right) - E.Left);
    o += ";height:";
    Px(static_cast<int64_t>(E.Bottom) - E.Top);
    if (!Inside(E, AClip)) {
        // Offsets from the element's own top-left corner.
        o += ";clip:rect(";
        // The order is top, right, bottom, left. A box 10,10 to 110,60 under a clip 0,0 to 50,100
        // meets it in 10,10 to 50,60 and gets rect(0px,40px,50px,0px).
        Px(static_cast<int64_t>(I.Top) - E.Top);
        o += ',';
        Px(static_cast<int64_t>(I.Right) - E.Left);
        o += ',';
        Px(static_cast<int64_t>(I.Bottom) - E.Top);
        o += ',';
        Px(static_cast<int64_t>(I.Left) - E.Left);
        o += ')';
    }
    return true;
}

void TVQHTMLPageWriter::Pixel(const TVQGraphicObject& AObject) {
    TVQMetaRect r = AObject.GetBoundsRect();
    // Bounds without extent still stand for one pixel; left empty, Open would drop them.
    if (r.Right <= r.Left) r.Right = Widen(r.Left, 1);
    if (r.Bottom <= r.Top) r.Bottom = Widen(r.Top, 1);
    if (!Open("<div", r, FClip)) return;
    *FOut += ";background-color:";
    Color(static_cast<const TVQPixelObject&>(AObject).GetColor());
    *FOut += "\"></div>\r\n";
}

void TVQHTMLPageWriter::Fill(const TVQMetaBrush& ABrush, const TVQMetaRect& ABox) {
    std::string& o = *FOut;
    // Adds no declaration for a clear brush, so what was drawn before shows through.
    if (ABrush.GetStyle() == mbsClear) return;
    const char* hatch = HatchTile(ABrush.GetStyle());
    if (!hatch) {
        o += ";background-color:";
        Color(ABrush.GetColor());
        return;
    }
    // The canvas's tile as a picture of its own, laid from the page's corner as there.
    o += ";background-image:url('data:image/svg+xml,<svg xmlns=%22http://www.w3.org/2000/svg%22 "
         "width=%228%22 height=%228%22 shape-rendering=%22crispEdges%22><path d=%22";
    o += hatch;
    o += "%22 fill=%22%23";
    o += ColorToHex(ABrush.GetColor());
    o += "%22/></svg>');background-size:8px 8px;background-position:";
    // The offset leads back to the last multiple of 8. A box without border at Left 13 gets -5px,
    // so its tile starts at 8. The second modulo is for negative positions: -3 % 8 is -3, plus 8
    // is 5, and the tile starts at -8.
    Px(-(((ABox.Left % 8) + 8) % 8));
    o += ' ';
    Px(-(((ABox.Top % 8) + 8) % 8));
}

void TVQHTMLPageWriter::FillRect(const TVQMetaRect& ARect, const TVQMetaBrush& ABrush) {
    // Unlike in Rectangle the corners are not sorted: an empty or inverted rectangle draws
    // nothing.
    if (ABrush.GetStyle() == mbsClear || !Meets(ARect)) return;
    if (!Open("<div", ARect, FClip)) return;
    Fill(ABrush, ARect);
    *FOut += "\"></div>\r\n";
}

void TVQHTMLPageWriter::Rectangle(const TVQShapeObject& AObject) {
    TVQMetaRect r = Sorted(AObject.GetBoundsRect());
    // A rectangle without extent in one direction is still one pixel thick, like a line.
    if (r.Right <= r.Left) r.Right = Widen(r.Left, 1);
    if (r.Bottom <= r.Top) r.Bottom = Widen(r.Top, 1);
    const TVQMetaPen& pen = AObject.GetPen();
    const TVQMetaBrush& brush = AObject.GetBrush();
    const bool hasPen = pen.GetStyle() != mpsClear;
    if (!hasPen && brush.GetStyle() == mbsClear) return;
    const int32_t pw = std::max<int32_t>(1, pen.GetWidth());
    // The canvas's outline reaches pw / 2 outwards of the edge pixels (an inside frame none).
    const int32_t out = !hasPen || pen.GetStyle() == mpsInsideFrame ? 0 : pw / 2;
    const TVQMetaRect outer = Inflated(r, out);
    const int64_t w = static_cast<int64_t>(outer.Right) - outer.Left;
    const int64_t h = static_cast<int64_t>(outer.Bottom) - outer.Top;
    const bool dashed = Dashed(pen.GetStyle());
    if (!Open("<div", outer, FClip)) return;
    std::string& o = *FOut;
    // Two borders of 3 fill a box 6 wide completely. Dashed pens are left out, because the brush
    // still shows through their gaps.
    if (hasPen && !dashed && (2 * pw >= w || 2 * pw >= h)) {
        // No room inside the outline: the canvas fills the whole box with the pen's colour.
        o += ";background-color:";
        Color(pen.GetColor());
        o += "\"></div>\r\n";
        return;
    }
    if (hasPen) {
        o += ";border:";
        Px(pw);
        // CSS has no dash-dot borders, so both of those pen styles become plain dashes.
        o += pen.GetStyle() == mpsDot ? " dotted " : dashed ? " dashed " : " solid ";
        Color(pen.GetColor());
    }
    Fill(brush, outer);
    o += "\"></div>\r\n";
}

// There is no viewBox, so the shapes inside count their coordinates in pixels from ABox's top-left
// corner. A true result must be followed by CloseSVG.
bool TVQHTMLPageWriter::OpenSVG(const TVQMetaRect& ABox) {
    if (!Open("<svg", ABox, FClip)) return false;
    *FOut += "\">";
    return true;
}

// Writes attributes into a tag that the caller has opened and will close. A clear pen is written
// out as "none".
void TVQHTMLPageWriter::Stroke(const TVQMetaPen& APen) {
    std::string& o = *FOut;
    if (APen.GetStyle() == mpsClear) {
        o += " stroke=\"none\"";
        return;
    }
    const int32_t pw = std::max<int32_t>(1, APen.GetWidth());
    o += " stroke=\"";
    Color(APen.GetColor());
    o += "\" stroke-width=\"";
    o += std::to_string(pw);
    o += '"';
    const bool wide = APen.GetWidth() > 1;
    // Dashes keep flat ends: round caps would lengthen each dash by half the pen width at both
    // ends and close gaps of one width.
    o += wide && !Dashed(APen.GetStyle()) ? " stroke-linecap=\"round\" stroke-linejoin=\"round\""
                                          : " stroke-linecap=\"butt\"";
    if (const char* dashes = DashArray(APen.GetStyle(), wide)) {
        o += " stroke-dasharray=\"";
        if (!wide) {
            o += dashes;
        } else {
            // In pen widths: scaled by the width.
            std::string_view list(dashes);
            bool first = true;
            while (!list.empty()) {
                // Takes the list apart number by number: "6,2" with a pen 3 wide becomes "18,6".
                const size_t comma = list.find(',');
                const std::string_view item = list.substr(0, comma);
                if (!first) o += ',';
                first = false;
                o += std::to_string(std::stoi(std::string(item)) * pw);
                if (comma == std::string_view::npos) break;
                list.remove_prefix(comma + 1);
            }
        }
        o += '"';
    }
}

// Writes the fill attribute into the open tag. For a hatch it also prepares the pattern in FDefs,
// which CloseSVG must put out before the next shape is filled.
void TVQHTMLPageWriter::ShapeFill(const TVQMetaBrush& ABrush, const TVQMetaRect& ABox) {
    std::string& o = *FOut;
    if (ABrush.GetStyle() == mbsClear) {
        o += " fill=\"none\"";
        return;
    }
    const char* hatch = HatchTile(ABrush.GetStyle());
    if (!hatch) {
        o += " fill=\"";
        Color(ABrush.GetColor());
        o += '"';
        return;
    }
    // The canvas's tile, laid from the page's corner (the drawing starts at the box's); the
    // pattern follows the shape in its drawing.
    const std::string id = "hatch" + std::to_string(++FPatterns);
    o += " fill=\"url(#" + id + ")\"";
    FDefs = "<defs><pattern id=\"" + id +
            "\" width=\"8\" height=\"8\" patternUnits=\"userSpaceOnUse\" x=\"" +
            std::to_string(-static_cast<int64_t>(ABox.Left)) + "\" y=\"" +
            std::to_string(-static_cast<int64_t>(ABox.Top)) + "\"><path d=\"" + hatch +
            "\" fill=\"#" + ColorToHex(ABrush.GetColor()) + "\"/></pattern></defs>";
}

void TVQHTMLPageWriter::CloseSVG() {
    *FOut += FDefs;
    *FOut += "</svg>\r\n";
    // Emptied so that the next drawing does not repeat this pattern; without a hatch it was empty
    // already.
    FDefs.clear();
}

void TVQHTMLPageWriter::Points(const TVQMetaPointArray& APoints, const TVQMetaRect& ABox) {
    // Pixel centres, as the canvas draws through them.
    for (size_t i = 0; i < APoints.size(); ++i) {
        if (i) *FOut += ' ';
        // For X 20 in a box with Left 18 this gives 2.5, the middle of the third pixel. The sum is
        // done in double, so it cannot overflow.
        Num(APoints[i].X - static_cast<double>(ABox.Left) + 0.5);
        *FOut += ',';
        Num(APoints[i].Y - static_cast<double>(ABox.Top) + 0.5);
    }
}

void TVQHTMLPageWriter::Line(const TVQLineObject& AObject) {
    const TVQMetaPen& pen = AObject.GetPen();
    if (pen.GetStyle() == mpsClear) return;
    const TVQMetaPoint a = AObject.GetFromPoint(), b = AObject.GetToPoint();
    if (a == b) return; // the canvas leaves out the end point, so nothing is left
    const bool cosmetic = pen.GetWidth() <= 1;
    // Thin, unbroken, level or upright lines become plain boxes with exact pixel edges and need no
    // SVG.
    if (cosmetic && !Dashed(pen.GetStyle()) && (a.X == b.X || a.Y == b.Y)) {
        // A rule: the pixels from the start up to, not including, the end.
        TVQMetaRect r;
        // The start pixel belongs to the line and the end pixel does not, whichever way it runs.
        // From 4 to 10 the box is 4 to 10; from 10 to 4 it is 5 to 11, covering the pixels 10 down
        // to 5.
        if (a.Y == b.Y)
            r = a.X < b.X ? TVQMetaRect{a.X, a.Y, b.X, Widen(a.Y, 1)}
                          : TVQMetaRect{Widen(b.X, 1), a.Y, Widen(a.X, 1), Widen(a.Y, 1)};
        else
            r = a.Y < b.Y ? TVQMetaRect{a.X, a.Y, Widen(a.X, 1), b.Y}
                          : TVQMetaRect{a.X, Widen(b.Y, 1), Widen(a.X, 1), Widen(a.Y, 1)};
        if (!Open("<div", r, FClip)) return;
        *FOut += ";background-color:";
        Color(pen.GetColor());
        *FOut += "\"></div>\r\n";
        return;
    }
    const int32_t pw = std::max<int32_t>(1, pen.GetWidth());
    // The margin holds the half of the stroke on either side and a spare pixel. It also gives a
    // level or upright line a box with some height or width; otherwise Open would reject it.
    const TVQMetaRect box = Inflated(Sorted({a.X, a.Y, b.X, b.Y}), pw / 2 + 1);
    if (!OpenSVG(box)) return;
    std::string& o = *FOut;
    // Shared by both lines below, so that the background lies exactly under the dashes.
    auto coords = [&] {
        o += " x1=\"";
        Num(a.X - static_cast<double>(box.Left) + 0.5);
        o += "\" y1=\"";
        Num(a.Y - static_cast<double>(box.Top) + 0.5);
        o += "\" x2=\"";
        Num(b.X - static_cast<double>(box.Left) + 0.5);
        o += "\" y2=\"";
        Num(b.Y - static_cast<double>(box.Top) + 0.5);
        o += '"';
    };
    // Dash gaps show the background, which is the brush's colour when the brush is solid.
    if (Dashed(pen.GetStyle()) && AObject.GetBrush().GetStyle() == mbsSolid) {
        // Written before the dashed line, which then paints over it.
        o += "<line";
        coords();
        o += " stroke=\"";
        Color(AObject.GetBrush().GetColor());
        o += "\" stroke-width=\"";
        o += std::to_string(pw);
        o += "\"/>";
    }
    o += "<line";
    coords();
    Stroke(pen);
    o += "/>";
    CloseSVG();
}

void TVQHTMLPageWriter::Ellipse(const TVQShapeObject& AObject) {
    TVQMetaRect r = Sorted(AObject.GetBoundsRect());
    if (r.Right <= r.Left) r.Right = Widen(r.Left, 1);
    if (r.Bottom <= r.Top) r.Bottom = Widen(r.Top, 1);
    const TVQMetaPen& pen = AObject.GetPen();
    if (pen.GetStyle() == mpsClear && AObject.GetBrush().GetStyle() == mbsClear) return;
    const int32_t pw = std::max<int32_t>(1, pen.GetWidth());
    const TVQMetaRect box = Inflated(r, pw / 2 + 1);
    const double w = static_cast<double>(r.Right) - r.Left;
    const double h = static_cast<double>(r.Bottom) - r.Top;
    // The canvas's ellipse runs through the centres of the edge pixels (an inside frame lies
    // within the box).
    const double inset = pen.GetStyle() == mpsInsideFrame && pw > 1 ? pw : 1;
    if (!OpenSVG(box)) return;
    std::string& o = *FOut;
    o += "<ellipse cx=\"";
    Num(r.Left - static_cast<double>(box.Left) + w / 2);
    o += "\" cy=\"";
    Num(r.Top - static_cast<double>(box.Top) + h / 2);
    o += "\" rx=\"";
    // A pen wider than the box would give a negative radius, which SVG does not allow.
    Num(std::max(0.0, (w - inset) / 2));
    o += "\" ry=\"";
    Num(std::max(0.0, (h - inset) / 2));
    o += '"';
    ShapeFill(AObject.GetBrush(), box);
    Stroke(pen);
    o += "/>";
    CloseSVG();
}

namespace {

TVQMetaRect PointsBox(const TVQMetaPointArray& APoints, int32_t AMargin) {
    // Needs at least one point; both callers have already turned away lists with fewer than two.
    TVQMetaRect r{APoints[0].X, APoints[0].Y, APoints[0].X, APoints[0].Y};
    for (const TVQMetaPoint& p : APoints) {
        r.Left = std::min(r.Left, p.X);
        r.Top = std::min(r.Top, p.Y);
        r.Right = std::max(r.Right, p.X);
        r.Bottom = std::max(r.Bottom, p.Y);
    }
    return Inflated(r, AMargin);
}

} // namespace

void TVQHTMLPageWriter::Polygon(const TVQPolygonObject& AObject) {
    const TVQMetaPointArray& points = AObject.GetPoints();
    if (points.size() < 2) return;
    const TVQMetaPen& pen = AObject.GetPen();
    const TVQMetaBrush& brush = AObject.GetBrush();
    const int32_t pw = std::max<int32_t>(1, pen.GetWidth());
    // The margin keeps the box from being empty when all points lie on one level or upright line.
    const TVQMetaRect box = PointsBox(points, pw / 2 + 1);
    if (!OpenSVG(box)) return;
    std::string& o = *FOut;
    o += "<polygon points=\"";
    Points(points, box);
    // Where the polygon overlaps itself, an area enclosed twice stays unfilled. The last point is
    // joined to the first by the element itself.
    o += "\" fill-rule=\"evenodd\"";
    ShapeFill(brush, box);
    Stroke(pen);
    o += "/>";
    CloseSVG();
}

void TVQHTMLPageWriter::Polyline(const TVQPolylineObject& AObject) {
    const TVQMetaPointArray& points = AObject.GetPoints();
    const TVQMetaPen& pen = AObject.GetPen();
    if (points.size() < 2 || pen.GetStyle() == mpsClear) return;
    const int32_t pw = std::max<int32_t>(1, pen.GetWidth());
    const TVQMetaRect box = PointsBox(points, pw / 2 + 1);
    if (!OpenSVG(box)) return;
    std::string& o = *FOut;
    o += "<polyline points=\"";
    Points(points, box);
    // Must be stated: by default SVG fills even an open line's shape with black.
    o += "\" fill=\"none\"";
    Stroke(pen);
    o += "/>";
    CloseSVG();
}

TCanvas& TVQHTMLPageWriter::MeasuringCanvas(const TVQTextObject& AObject) {
    // The canvas serves only to measure; nothing is drawn on it. Its font stays set between calls,
    // which is what the comparison below builds on.
    TCanvas& canvas = NeedAuxBitmap().Canvas();
    const TVQMetaFont& f = AObject.GetFont();
    // Texts in a row mostly share their font: set and class it only when it changes.
    const bool same = FFontSurface == AObject.GetSurface() && FFontNameId == f.GetNameId() &&
                      FFontSize == f.GetSize() && FFontStyle == f.GetStyle() &&
                      FFontPitch == f.GetPitch() && FFontCharset == f.GetCharset() &&
                      FFontPixelsPerInch == f.GetPixelsPerInch() && FFontColor == f.GetColor();
    if (!same) {
        FromMetaFont(f, canvas.Font(), 1.0);
        FFontSurface = AObject.GetSurface();
        FFontNameId = f.GetNameId();
        FFontSize = f.GetSize();
        FFontStyle = f.GetStyle();
        FFontPitch = f.GetPitch();
        FFontCharset = f.GetCharset();
        FFontPixelsPerInch = f.GetPixelsPerInch();
        FFontColor = f.GetColor();
        // Tells Text to ask for a new style class. The colour is compared too: it does not change
        // the measures, but it belongs to the class.
        FFontClass = -1;
    }
    return canvas;
}

void TVQHTMLPageWriter::Text(const TVQTextObject& AObject) {
    TCanvas& canvas = MeasuringCanvas(AObject);
    // Texts too tall to draw are left out, as on the canvas.
    if (std::abs(canvas.Font().PixelHeight()) > MaxPlaybackFontPixels) return;
    const TVQMetaRect& bounds = AObject.GetBoundsRect();
    // Yields the text and the position the canvas would use for this alignment and layout, so the
    // markup needs no alignment of its own.
    const TVQTextPlacement placed = CanvasTextPlacement(
        canvas, FromMetaRect(bounds), AObject.GetOrigin().X, AObject.GetOrigin().Y,
        AObject.GetDisplayText(), AObject.GetAlignment(), AObject.GetLayout());
    const int32_t width = canvas.TextWidth(placed.Text);
    const int32_t height = canvas.TextHeight(placed.Text);
    const TVQMetaRect cell{placed.X, placed.Y, Widen(placed.X, width), Widen(placed.Y, height)};
    const bool clipped = (AObject.GetTextFlags() & mtfUnclipped) == 0;
    // The canvas fills the text's background with a solid brush only: the whole box for a
    // clipped text, the text cell otherwise.
    if (AObject.GetBrush().GetStyle() == mbsSolid && Open("<div", clipped ? bounds : cell, FClip)) {
        *FOut += ";background-color:";
        Color(AObject.GetBrush().GetColor());
        *FOut += "\"></div>\r\n";
    }
    // Checked only here, since a text without characters may still have a background to fill.
    if (placed.Text.empty()) return;
    // The class and the start of the tag are kept while the font stays the same, so a run of texts
    // in one font looks its class up once.
    if (FFontClass < 0) {
        TVQHTMLFontClass c;
        c.Name = AObject.GetFont().GetName();
        c.Size = canvas.Font().GetSize();
        c.Color = AObject.GetFont().GetColor();
        c.Style = AObject.GetFont().GetStyle() & mfsAllStyles;
        c.LineHeight = height;
        FFontClass = FontClass(c);
        FTextStart = "<div class=\"t f" + std::to_string(FFontClass) + '"';
    }
    // A clipped text must stay within its own bounds as well as the current clip. When the two do
    // not overlap the result is inverted, and Open then writes nothing.
    const TVQMetaRect area = clipped ? Intersection(FClip, bounds) : FClip;
    if (!Open(FTextStart, cell, area)) return;
    std::string& o = *FOut;
    o += "\">";
    // Plain ASCII reads the same in either encoding.
    const bool ascii = std::all_of(placed.Text.begin(), placed.Text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii)
        AppendEncodeISO(o, placed.Text);
    else
        AppendEncodeISO(o, HTMLRecordedText(placed.Text));
    o += "</div>\r\n";
}

void TVQHTMLPageWriter::Image(const TVQImageObject& AObject) {
    const std::unique_ptr<TGraphic> picture = FromMetaGraphic(AObject.GetData());
    // Data that yields no picture is skipped and leaves no element on the page.
    if (!picture) return;
    TVQMetaRect r = AObject.GetBoundsRect();
    // As on the canvas: with parity the picture is stretched by a whole factor across.
    const int64_t pictureWidth = picture->GetWidth();
    if (AObject.GetParity() && pictureWidth > 0) {
        // The division drops the remainder: a picture 30 wide in a span of 100 fits 3 times, so
        // the width becomes 90 + 1 = 91. The height keeps the recorded bounds.
        const int64_t span = static_cast<int64_t>(r.Right) - r.Left;
        r.Right = Widen(r.Left, span / pictureWidth * pictureWidth + 1);
    }
    // Tested before saving, so a picture outside the clip produces no file and uses up no number.
    if (!Meets(Intersection(r, FClip))) return;
    const std::string name = SavePicture(*picture);
    // An empty name means that the picture was left out; an element without a file would show as a
    // broken image.
    if (name.empty()) return;
    if (!Open("<img", r, FClip)) return;
    *FOut += "\" src=\"";
    *FOut += HTMLAttributeText(HTMLFileURL(name));
    *FOut += "\" alt=\"\">\r\n";
}

} // namespace vq
