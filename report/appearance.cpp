// Settings objects of report elements and the painting of borders, background and gradient.
#include "kolvex/report/appearance.h"

#include "kolvex/metafile/surface.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/utils/assign.h"
#include "kolvex/utils/consts.h"
#include "kolvex/utils/internal/rounding.h"

#include <algorithm>
#include <cstdio>

namespace vq {

namespace {

// The same drawing on a design canvas and on a recording surface.
void FillSolid(TCanvas& canvas, const TRect& r, TColor color) {
    // The canvas is left with this pen and brush afterwards; nothing here restores the earlier
    // ones, so code that draws later must set its own.
    canvas.Pen().SetColor(color);
    canvas.Pen().SetStyle(psSolid);
    canvas.Pen().SetWidth(1);
    canvas.Brush().SetColor(color);
    canvas.Brush().SetStyle(bsSolid);
    canvas.FillRect(r);
}

// Takes the same arguments as the canvas overload, so the Paint templates below compile for either
// target. It hands over a fresh pen and brush, and the pen's style and width stay at TPen's
// defaults.
void FillSolid(TVQGraphicSurface& surface, const TRect& r, TColor color) {
    TPen pen;
    pen.SetColor(color);
    surface.SetPen(pen);
    TBrush brush;
    brush.SetColor(color);
    brush.SetStyle(bsSolid);
    surface.SetBrush(brush);
    surface.FillRect(r);
}

void Stretch(TCanvas& canvas, const TRect& r, const TGraphic& graphic) {
    canvas.StretchDraw(r, graphic);
}

void Stretch(TVQGraphicSurface& surface, const TRect& r, const TGraphic& graphic) {
    surface.StretchDraw(r, &graphic, false);
}

} // namespace

// Both limits are inclusive: 67108864 pixels pass and 67108865 throw. Taking 64 bits lets a caller
// check a sum before narrowing it to 32.
void CheckLayoutExtent(const char* property, int64_t pixels) {
    if (pixels >= -kMaxLayoutExtent && pixels <= kMaxLayoutExtent) return;
    throw EInvalidOperation(std::string(property) + " " + std::to_string(pixels) +
                            " is out of range (" + std::to_string(-kMaxLayoutExtent) + " .. " +
                            std::to_string(kMaxLayoutExtent) + ")");
}

void CheckLayoutExtentMm(const char* property, double mm) {
    // Written as "inside the range, then return" because NaN fails both comparisons and so falls
    // through to the throw. The reverse test, "outside, then throw", would let NaN pass.
    if (mm >= -kMaxLayoutExtentMm && mm <= kMaxLayoutExtentMm) return;
    char shown[32];
    std::snprintf(shown, sizeof shown, "%g", mm);
    throw EInvalidOperation(std::string(property) + " " + shown + " mm is out of range (at most " +
                            std::to_string(static_cast<int64_t>(kMaxLayoutExtentMm)) + " mm)");
}

// 25.4 mm give exactly 96 pixels; 10 mm give 37.795, rounded to 38.
int32_t MmToPixels(double mm) {
    return RoundToInt32(mm * 96.0 / 25.4);
}

// Borders.

void TVQBorders::Changed(TVQSettingsChange change) const {
    ElementSettingsChanged(FParentControl, change);
}

// The flags are references to members, so the count below already includes the new value. Clearing
// draw also clears fixed, which keeps the rule that a fixed side is also a drawn one.
void TVQBorders::SetDraw(bool& draw, bool& fixed, bool v) {
    if (v == draw) return;
    draw = v;
    if (!v) fixed = false;
    const int drawn = FDrawLeft + FDrawTop + FDrawRight + FDrawBottom;
    // Sides keeps sdAll or sdNone only while the flags still agree with it. Turning on the left
    // side under sdNone gives a count of 1 and so sdCustom; turning on the other three brings the
    // count to 4, but Sides stays sdCustom, since only SetSides stores sdAll.
    if (!(drawn == 4 && FSides == sdAll) && !(drawn == 0 && FSides == sdNone)) FSides = sdCustom;
    Changed(scBounds);
}

// Fixing a side also turns it on; releasing it leaves the draw flag as it is.
void TVQBorders::SetFixed(bool& fixed, bool& draw, bool v) {
    if (v == fixed) return;
    fixed = v;
    if (v && !draw) {
        // Through SetDraw, so that Sides follows.
        SetDraw(draw, fixed, true);
        // SetDraw has already sent the scBounds notice, so falling through would send a second
        // one.
        return;
    }
    Changed(scBounds);
}

// sdCustom only changes the label: the flags stay and no notice goes out. sdNone clears the fixed
// flags too, since a side that is not drawn may not be fixed, while sdAll leaves them alone.
void TVQBorders::SetSides(TVQBorderSides v) {
    if (!AssignIfChanged(FSides, v)) return;
    if (v == sdCustom) return;
    if (v == sdNone) {
        FDrawLeft = FDrawTop = FDrawRight = FDrawBottom = false;
        FFixedLeft = FFixedTop = FFixedRight = FFixedBottom = false;
    } else {
        FDrawLeft = FDrawTop = FDrawRight = FDrawBottom = true;
    }
    Changed(scBounds);
}

// Zero is accepted and hides the borders without touching the draw flags. The notice is scBounds,
// not scRepaint, because the width counts towards the room that AddDrawnBorders computes.
void TVQBorders::SetWidth(int32_t v) {
    if (v == FWidth || v < 0) return;
    FWidth = v;
    Changed(scBounds);
}

void TVQBorders::SetColor(TColor v) {
    if (!AssignIfChanged(FColor, v)) return;
    Changed(scRepaint);
}

void TVQBorders::SetStyle(TBrushStyle v) {
    if (!AssignIfChanged(FStyle, v)) return;
    Changed(scRepaint);
}

// A fixed side is decided without asking the report, so it draws even when the element has none.
bool TVQBorders::CanDraw(bool draw, bool fixed) const {
    if (!draw) return false;
    if (fixed) return true;
    return ElementPrintsFullFeature(FParentControl);
}

// The bars lie wholly inside r and overlap at the corners, which does no harm as they share one
// colour. For r = (0, 0, 100, 50) and width 2, the left bar is (0, 0, 2, 50) and the bottom one
// (0, 48, 100, 50).
template <class Target> void TVQBorders::Paint(Target& target, const TRect& r) const {
    const int32_t w = FWidth;
    if (w <= 0) return;
    if (CanDrawLeft()) FillSolid(target, Rect(r.Left, r.Top, r.Left + w, r.Bottom), FColor);
    if (CanDrawTop()) FillSolid(target, Rect(r.Left, r.Top, r.Right, r.Top + w), FColor);
    if (CanDrawRight()) FillSolid(target, Rect(r.Right - w, r.Top, r.Right, r.Bottom), FColor);
    if (CanDrawBottom()) FillSolid(target, Rect(r.Left, r.Bottom - w, r.Right, r.Bottom), FColor);
}

// Adds to the caller's values rather than setting them. With width 1 and all four sides drawn,
// each side adds 2, so width and height both grow by 4.
void AddDrawnBorders(const TVQBorders& b, int32_t& width, int32_t& height) {
    if (b.GetWidth() <= 0) return;
    const int32_t w = b.GetWidth() + 1;
    if (b.CanDrawLeft()) width += w;
    if (b.CanDrawRight()) width += w;
    if (b.CanDrawTop()) height += w;
    if (b.CanDrawBottom()) height += w;
}

// Paint is a template defined in this source file, and the two PaintTo overloads are what
// instantiate it. A further kind of target needs its own overload here.
void TVQBorders::PaintTo(TCanvas& canvas, const TRect& r) const {
    Paint(canvas, r);
}

void TVQBorders::PaintTo(TVQGraphicSurface& surface, const TRect& r) const {
    Paint(surface, r);
}

// Margins.

void TVQMargins::Set(double& field, double v) {
    if (v == field) return;
    // The name for the error message is found by the field's address, so the argument must be one
    // of the four margin members themselves, not a copy.
    const char* name = &field == &FLeftMargin    ? "LeftMargin"
                       : &field == &FTopMargin   ? "TopMargin"
                       : &field == &FRightMargin ? "RightMargin"
                                                 : "BottomMargin";
    // Checked before anything is stored: when this throws, the margin and its pixel value both
    // keep their old state.
    CheckLayoutExtentMm(name, v);
    field = v;
    // The cached rectangle is rebuilt before the notice goes out, so an element that reads Pixels
    // while adjusting its bounds gets the new margins.
    FPixels = Rect(MmToPixels(FLeftMargin), MmToPixels(FTopMargin), MmToPixels(FRightMargin),
                   MmToPixels(FBottomMargin));
    ElementSettingsChanged(FParentControl, scBounds);
}

// The values go through the setters, so each margin is range-checked and each one that changes
// sends its own notice.
void TVQMargins::SetDefaults(double left, double top, double right, double bottom) {
    FDefaultLeftMargin = left;
    FDefaultTopMargin = top;
    FDefaultRightMargin = right;
    FDefaultBottomMargin = bottom;
    SetLeftMargin(left);
    SetTopMargin(top);
    SetRightMargin(right);
    SetBottomMargin(bottom);
}

// Copies the margins in force but not the defaults, which stay those of this object.
void TVQMargins::Assign(const TVQMargins& other) {
    SetLeftMargin(other.FLeftMargin);
    SetTopMargin(other.FTopMargin);
    SetRightMargin(other.FRightMargin);
    SetBottomMargin(other.FBottomMargin);
}

// Page setup.

TVQPageSetup::TVQPageSetup(TVQCustomControl* report) : FParentReport(report) {
    // FPaperSize starts as fpA4, so the dimensions must be filled from the same table entry. They
    // are stored directly, without a notice.
    const TVQPaperInfo& a4 = GetPaperInfo(fpA4);
    FPaperWidth = a4.Width;
    FPaperHeight = a4.Height;
}

void TVQPageSetup::Changed() const {
    ElementSettingsChanged(FParentReport, scPageSetup);
}

// Changing to fpCustom keeps the dimensions of the previous size as the starting point for
// SetPaperWidth and SetPaperHeight.
void TVQPageSetup::SetPaperSize(TVQPaperSize v) {
    if (!AssignIfChanged(FPaperSize, v)) return;
    if (v != fpCustom) {
        const TVQPaperInfo& info = GetPaperInfo(v);
        FPaperWidth = info.Width;
        FPaperHeight = info.Height;
    }
    Changed();
}

void TVQPageSetup::SetOrientation(TVQPageOrientation v) {
    if (!AssignIfChanged(FOrientation, v)) return;
    Changed();
}

void TVQPageSetup::SetPaperWidth(double v) {
    // The form !(v > 0) turns away NaN as well as zero and negative values.
    if (v == FPaperWidth || FPaperSize != fpCustom || !(v > 0)) return;
    FPaperWidth = v;
    Changed();
}

void TVQPageSetup::SetPaperHeight(double v) {
    if (v == FPaperHeight || FPaperSize != fpCustom || !(v > 0)) return;
    FPaperHeight = v;
    Changed();
}

// The stored width and height describe the upright sheet; only the oriented accessors swap them. A
// stored 210 by 297 reads as 297 wide and 210 high in landscape.
double TVQPageSetup::GetOrientedWidth() const {
    return FOrientation == poLandscape ? FPaperHeight : FPaperWidth;
}

double TVQPageSetup::GetOrientedHeight() const {
    return FOrientation == poLandscape ? FPaperWidth : FPaperHeight;
}

void TVQPageSetup::SetOrientedWidth(double v) {
    (FOrientation == poLandscape ? FPaperHeight : FPaperWidth) = v;
}

void TVQPageSetup::SetOrientedHeight(double v) {
    (FOrientation == poLandscape ? FPaperWidth : FPaperHeight) = v;
}

// The paper size must come first: SetPaperWidth and SetPaperHeight do nothing unless this object
// is already set to fpCustom.
void TVQPageSetup::Assign(const TVQPageSetup& other) {
    SetPaperSize(other.FPaperSize);
    SetOrientation(other.FOrientation);
    SetPaperWidth(other.FPaperWidth);
    SetPaperHeight(other.FPaperHeight);
    FForceEmulation = other.FForceEmulation;
}

// Background picture.

void TVQBackground::Changed() const {
    ElementSettingsChanged(FParentSite, scRepaint);
}

// Unlike the border setters, the setters of the background send their notice even when the value
// is the same.
void TVQBackground::SetAlign(TVQControlAlign v) {
    FAlign = v;
    Changed();
}

void TVQBackground::SetArrange(TVQImageArrange v) {
    FArrange = v;
    Changed();
}

// Turning it on takes the picture's size at once; turning it off keeps the current box. A missing
// or empty picture leaves the box unchanged.
void TVQBackground::SetAutoSize(bool v) {
    FAutoSize = v;
    if (v && FPicture.GetGraphic() && !FPicture.GetGraphic()->Empty()) {
        FWidth = FPicture.GetWidth();
        FHeight = FPicture.GetHeight();
    }
    Changed();
}

void TVQBackground::SetHeight(int32_t v) {
    FHeight = v;
    Changed();
}

void TVQBackground::SetWidth(int32_t v) {
    FWidth = v;
    Changed();
}

void TVQBackground::SetStretch(bool v) {
    FStretch = v;
    Changed();
}

void TVQBackground::SetPicture(const TPicture& picture) {
    // Passing this object's own picture skips the copy, but still refreshes the box size and sends
    // the notice. Otherwise the graphic is cloned, so later changes to the source do not show
    // here.
    if (&picture != &FPicture)
        FPicture.SetGraphic(picture.GetGraphic() ? picture.GetGraphic()->Clone() : nullptr);
    if (FAutoSize && FPicture.GetGraphic() && !FPicture.GetGraphic()->Empty()) {
        FWidth = FPicture.GetWidth();
        FHeight = FPicture.GetHeight();
    }
    Changed();
}

TRect TVQBackground::AlignedRect(const TRect& r) const {
    const int32_t L = r.Left, T = r.Top, R = r.Right, B = r.Bottom, W = FWidth, H = FHeight;
    // The corner that centres the box in r. For r = (0, 0, 200, 100) and a 40 by 40 box, x is 80
    // and y is 30; a box 300 wide gives x = -50 and sticks out evenly on both sides.
    const int32_t x = (L + R - W) / 2, y = (T + B - H) / 2;
    switch (FAlign) {
    case faNone:
    case faLeftTop:
        return Rect(L, T, L + W, T + H);
    case faLeft:
    case faLeftMost:
        return Rect(L, T, L + W, B);
    case faTop:
        return Rect(L, T, R, T + H);
    case faRight:
    case faRightMost:
        return Rect(R - W, T, R, B);
    case faBottom:
        return Rect(L, B - H, R, B);
    case faClient:
        return Rect(L, T, R, B);
    case faRightTop:
        return Rect(R - W, T, R, T + H);
    case faLeftBottom:
        return Rect(L, B - H, L + W, B);
    case faRightBottom:
        return Rect(R - W, B - H, R, B);
    case faCenter:
        return Rect(x, y, x + W, y + H);
    case faCenterLeft:
    case faClientLeft:
    case faLeftOnly:
        return Rect(L, y, L + W, y + H);
    case faCenterTop:
    case faClientTop:
    case faTopOnly:
        return Rect(x, T, x + W, T + H);
    case faCenterRight:
    case faClientRight:
    case faRightOnly:
        return Rect(R - W, y, R, y + H);
    case faCenterBottom:
    case faClientBottom:
    case faBottomOnly:
        return Rect(x, B - H, x + W, B);
    case faHeight:
        return Rect(x, T, x + W, B);
    case faWidth:
        return Rect(L, y, R, y + H);
    }
    return Rect(L, T, R, B);
}

// baCenter ignores the alignment; any other arrangement that gets here uses it.
TRect TVQBackground::Target(const TRect& r) const {
    TRect target;
    if (FArrange == baCenter) {
        const int32_t x = (r.Left + r.Right - FWidth) / 2, y = (r.Top + r.Bottom - FHeight) / 2;
        target = Rect(x, y, x + FWidth, y + FHeight);
    } else {
        target = AlignedRect(r);
    }
    // Without Stretch the box only decides the top left corner, and the picture keeps its own size
    // from there. The two agree when AutoSize has given the box the picture's size.
    if (!FStretch) {
        target.Right = target.Left + FPicture.GetWidth();
        target.Bottom = target.Top + FPicture.GetHeight();
    }
    return target;
}

// Requires a graphic, which both PaintTo overloads check first. Tiles advance by the box size but
// are drawn at the picture's own size unless Stretch is set, so a box larger than the picture
// leaves gaps between tiles.
std::unique_ptr<TBitmap> TVQBackground::Tiled(const TRect& r) const {
    const int32_t W = FWidth, H = FHeight;
    if (W <= 0 || H <= 0 || r.Width() <= 0 || r.Height() <= 0) return nullptr;
    const TGraphic& graphic = *FPicture.GetGraphic();
    const int32_t tileW = FStretch ? W : graphic.GetWidth();
    const int32_t tileH = FStretch ? H : graphic.GetHeight();
    auto bitmap = std::make_unique<TBitmap>(r.Width(), r.Height());
    TCanvas& canvas = bitmap->Canvas();
    int row = 0;
    for (int64_t y = 0; y <= bitmap->GetHeight(); y += H, ++row) {
        // baDistributed shifts odd rows left by half a box, like bricks. With a width of 40 they
        // start at -20, then 20, 60 and so on, so the left edge is still covered.
        const int64_t start = FArrange == baDistributed && row % 2 == 1 ? -(W / 2) : 0;
        for (int64_t x = start; x <= bitmap->GetWidth(); x += W)
            canvas.StretchDraw(Rect(static_cast<int32_t>(x), static_cast<int32_t>(y),
                                    static_cast<int32_t>(x + tileW),
                                    static_cast<int32_t>(y + tileH)),
                               graphic);
    }
    canvas.Flush();
    return bitmap;
}

void TVQBackground::PaintTo(TCanvas& canvas, const TRect& r) const {
    if (!FPicture.GetGraphic() || FPicture.GetGraphic()->Empty()) return;
    // Tiling goes through a bitmap of r's size, which cuts the outer tiles off at the edges of r.
    // A null bitmap means there is nothing to draw.
    if (FArrange == baSidebySide || FArrange == baDistributed) {
        if (const auto bitmap = Tiled(r)) Stretch(canvas, r, *bitmap);
        return;
    }
    Stretch(canvas, Target(r), *FPicture.GetGraphic());
}

void TVQBackground::PaintTo(TVQGraphicSurface& surface, const TRect& r) const {
    if (!FPicture.GetGraphic() || FPicture.GetGraphic()->Empty()) return;
    if (FArrange == baSidebySide || FArrange == baDistributed) {
        if (const auto bitmap = Tiled(r)) Stretch(surface, r, *bitmap);
        return;
    }
    Stretch(surface, Target(r), *FPicture.GetGraphic());
}

// Gradient.

void TVQDegradeEffect::Changed() const {
    ElementSettingsChanged(FParentSite, scRepaint);
}

void TVQDegradeEffect::SetOppositeColor(TColor v) {
    FOppositeColor = v;
    Changed();
}

void TVQDegradeEffect::SetDirection(TVQDegradeDirection v) {
    FDirection = v;
    Changed();
}

void TVQDegradeEffect::SetGranularity(int32_t v) {
    FGranularity = v;
    Changed();
}

template <class Target>
void TVQDegradeEffect::Paint(Target& target, const TRect& r, TColor start) const {
    const TColor s = ColorToRGB(start), e = ColorToRGB(FOppositeColor);
    // Every direction other than ddVertical, ddNone included, is painted from left to right, so
    // whoever wants no gradient must not call this.
    const bool vertical = FDirection == ddVertical;
    const int64_t length = vertical ? r.Height() : r.Width();
    if (length <= 0) return;
    const int64_t g = std::max<int32_t>(FGranularity, 1);
    // Strip count, rounded up: a length of 100 with granularity 30 gives 4 strips, the last only
    // 10 pixels long.
    const int64_t n = (length + g - 1) / g;
    auto channel = [](uint8_t from, uint8_t to, double f) {
        // Both products are rounded separately: from 200 to 100 at f = 0.25 this is 200 + 25 - 50
        // = 175.
        const int32_t c = from + RoundToInt32(to * f) - RoundToInt32(from * f);
        return static_cast<uint8_t>(std::clamp(c, 0, 255));
    };
    for (int64_t k = 0; k < n; ++k) {
        // f starts at 0 and stays below 1: with 4 strips it is 0, 0.25, 0.5 and 0.75. The first
        // strip has exactly the start colour, and the last stops one step short of the opposite
        // one.
        const double f = static_cast<double>(k) / static_cast<double>(n);
        const TColor color =
            RGB(channel(GetRValue(s), GetRValue(e), f), channel(GetGValue(s), GetGValue(e), f),
                channel(GetBValue(s), GetBValue(e), f));
        const int64_t from = k * g;
        TRect strip;
        // The far edge is computed in 64 bits and then cut to r, so a huge granularity neither
        // overflows nor paints outside.
        if (vertical)
            strip = Rect(r.Left, static_cast<int32_t>(r.Top + from), r.Right,
                         static_cast<int32_t>(std::min<int64_t>(r.Top + from + g, r.Bottom)));
        else
            strip =
                Rect(static_cast<int32_t>(r.Left + from), r.Top,
                     static_cast<int32_t>(std::min<int64_t>(r.Left + from + g, r.Right)), r.Bottom);
        FillSolid(target, strip, color);
    }
}

void TVQDegradeEffect::PaintTo(TCanvas& canvas, const TRect& r, TColor start) const {
    Paint(canvas, r, start);
}

void TVQDegradeEffect::PaintTo(TVQGraphicSurface& surface, const TRect& r, TColor start) const {
    Paint(surface, r, start);
}

// Preview and composite options.

TVQPreviewOptions::TVQPreviewOptions(TVQCustomControl* report)
    : FParentReport(report), FCaption(LocaleStrings.LS_PreviewStr) {}

// Copies every setting but not the owning report, and sends no notice. A field added to the class
// must be added here by hand.
void TVQPreviewOptions::Assign(const TVQPreviewOptions& other) {
    FDefaults = other.FDefaults;
    FShowModal = other.FShowModal;
    FFormStyle = other.FFormStyle;
    FPosition = other.FPosition;
    FWindowState = other.FWindowState;
    FBorderIcons = other.FBorderIcons;
    FHelpFile = other.FHelpFile;
    FHelpContext = other.FHelpContext;
    FCaption = other.FCaption;
}

// Here too the owner stays as it is and no notice is sent.
void TVQCompositeOptions::Assign(const TVQCompositeOptions& other) {
    FResetPageNumber = other.FResetPageNumber;
    FNumberPages = other.FNumberPages;
}

} // namespace vq
