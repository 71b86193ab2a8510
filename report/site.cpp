// Sites: alignment of children, auto-size, the own surface and its copy onto the parent's.
#include "kolvex/report/site.h"

#include "kolvex/metafile/metarecords.h"
#include "kolvex/platform/ansi.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/utils/internal/rounding.h"

#include <algorithm>
#include <array>

namespace vq {

namespace {

// The alignment a child counts with: its own, or the platform alignment of a host control.
TVQControlAlign AlignOf(const TVQChild& child) {
    // An element's own alignment settles it; only a plain platform control goes through the
    // mapping below, where an unlisted value counts as free.
    if (const TVQCustomControl* e = child.Element) return e->GetAlign();
    switch (child.Control->GetAlign()) {
    case alTop:
        return faTop;
    case alBottom:
        return faBottom;
    case alLeft:
        return faLeft;
    case alRight:
        return faRight;
    case alClient:
        return faClient;
    default:
        return faNone;
    }
}

// Order weights: printable controls and panels first, then bands by type, sub-details beside
// the bands of their positioning, groups after column headers, anything else last.
int OrderWeight(const TVQChild& child) {
    const TVQCustomControl* e = child.Element;
    if (!e) return 100;
    // Panels are sites too, so they are picked out here, before the tests for bands and groups can
    // see them.
    if (!e->IsSite() || e->IsPanel()) return 0;
    if (e->IsBand() && e->GetSortedBandType() >= 0) return (e->GetSortedBandType() + 1) * 10;
    // A band of sorted type 2 weighs (2 + 1) * 10 = 30 and a sub-detail of the same type 31. A
    // group's fixed 32 therefore falls after both and before a band of type 3, which weighs 40.
    if (e->IsSubDetail() && e->GetSortedBandType() >= 0)
        return (e->GetSortedBandType() + 1) * 10 + 1;
    if (e->IsGroup()) return 32;
    return 100;
}

// Whether child goes before other in the list of an alignment.
bool Precedes(const TVQChild& child, const TVQChild& other, TVQControlAlign align) {
    const int wc = OrderWeight(child), wo = OrderWeight(other);
    if (wc != wo) return wc < wo;
    const TVQCustomControl* ec = child.Element;
    const TVQCustomControl* eo = other.Element;
    // The group index is compared only between two bands of equal weight, and position decides
    // after that.
    if (ec && eo && ec->IsBand() && eo->IsBand() && ec->GetGroupIndex() != eo->GetGroupIndex())
        return ec->GetGroupIndex() < eo->GetGroupIndex();
    const int32_t cl = child.Control->GetLeft(), ct = child.Control->GetTop();
    const int32_t ol = other.Control->GetLeft(), ot = other.Control->GetTop();
    switch (align) {
    case faLeft:
    case faLeftMost:
    case faClient:
    case faCenter:
    case faCenterTop:
    case faCenterBottom:
    case faClientTop:
    case faClientBottom:
    case faWidth:
    case faLeftOnly:
        return cl < ol;
    case faRight:
    case faRightMost:
    case faRightOnly:
        return cl > ol;
    case faTop:
    case faCenterLeft:
    case faCenterRight:
    case faClientLeft:
    case faClientRight:
    case faHeight:
    case faTopOnly:
        return ct < ot;
    case faBottom:
    case faBottomOnly:
        return ct > ot;
    case faLeftTop:
        // A corner child overtakes another only when it is ahead in both directions. With one at
        // (10, 0) and one at (0, 5) neither precedes the other, and they keep the order in which
        // they were listed.
        return cl < ol && ct < ot;
    case faRightTop:
        return cl > ol && ct < ot;
    case faLeftBottom:
        return cl < ol && ct > ot;
    case faRightBottom:
        return cl > ol && ct > ot;
    case faNone:
        return false;
    }
    return false;
}

// The controls of a list of children, for the placing loops.
std::vector<TControl*> ControlsOf(const std::vector<TVQChild>& list) {
    std::vector<TControl*> controls;
    controls.reserve(list.size());
    for (const TVQChild& c : list)
        controls.push_back(c.Control);
    return controls;
}

// The child may end up with a size other than the one asked for, which is why the placing loops
// read its width or height back after this call before they advance.
void Place(TControl* child, int32_t left, int32_t top, int32_t width, int32_t height) {
    child->SetBounds(left, top, width, height);
}

// Equal shares of a length, the last one taking what is left.
int32_t Share(int32_t length, int count, int index, int32_t position, int32_t end) {
    // A length of 100 for three children gives 33, 33 and 100 - 66 = 34, so rounding leaves no gap
    // at the end. The callers never ask with a count of zero, since their loops do not run for an
    // empty list.
    return index == count - 1 ? end - position : length / count;
}

// The children of each alignment, in the order they are placed.
using TAligned = std::array<std::vector<TControl*>, ControlAlignCount>;

// Sorts the children (the shown ones, or all while designing) by alignment, each list in the
// order of its rule; the lists with their element parts go to ALists.
TAligned SortByAlignment(const std::vector<TVQChild>& AChildren, bool ADesigning,
                         std::array<std::vector<TVQChild>, ControlAlignCount>& ALists) {
    for (const TVQChild& child : AChildren) {
        if (!ADesigning && !child.Control->GetVisible()) continue;
        const TVQControlAlign align = AlignOf(child);
        auto& list = ALists[align];
        // Insertion goes before the first listed child that this one precedes, so children that
        // tie keep their z-order. Free children are simply appended, because their order decides
        // no placing.
        auto at = list.end();
        if (align != faNone)
            at = std::find_if(list.begin(), list.end(),
                              [&](const TVQChild& other) { return Precedes(child, other, align); });
        list.insert(at, child);
    }
    TAligned controls;
    for (size_t a = 0; a < controls.size(); ++a)
        controls[a] = ControlsOf(ALists[a]);
    return controls;
}

// Children placed one after another from a start, each given a share of the length between
// two positions and the position advancing by the size each child then has (a child of fixed
// size keeps its own).
template <class TPlace>
void Shares(const std::vector<TControl*>& AList, int32_t AFrom, int32_t ATo, TPlace APlace) {
    // With 300 for three children, the first keeping a fixed 50, the second gets 100 at position
    // 50 and the last gets 300 - 150 = 150. The last child thus absorbs what the earlier ones did
    // not use.
    const int n = static_cast<int>(AList.size());
    int32_t at = AFrom;
    for (int i = 0; i < n; ++i)
        at += APlace(AList[static_cast<size_t>(i)], at, Share(ATo - AFrom, n, i, at, ATo));
}

// The strips along the edges, outermost first; each narrows the area.
void AlignEdges(const TAligned& AOf, TRect& R) {
    // The order of these loops decides who owns the corners: the outermost side strips take the
    // full height, top and bottom span what is left between them, and the inner side strips fit
    // between those. In an area of 200 by 100, a leftmost strip 20 wide leaves a top strip of 180,
    // and if that is 10 high an inner left strip starts at 10 and is 90 high.
    for (TControl* c : AOf[faLeftMost]) {
        Place(c, R.Left, R.Top, c->GetWidth(), R.Height());
        R.Left += c->GetWidth();
    }
    for (TControl* c : AOf[faRightMost]) {
        Place(c, R.Right - c->GetWidth(), R.Top, c->GetWidth(), R.Height());
        R.Right -= c->GetWidth();
    }
    for (TControl* c : AOf[faTop]) {
        Place(c, R.Left, R.Top, R.Width(), c->GetHeight());
        R.Top += c->GetHeight();
    }
    for (TControl* c : AOf[faBottom]) {
        Place(c, R.Left, R.Bottom - c->GetHeight(), R.Width(), c->GetHeight());
        R.Bottom -= c->GetHeight();
    }
    for (TControl* c : AOf[faLeft]) {
        Place(c, R.Left, R.Top, c->GetWidth(), R.Height());
        R.Left += c->GetWidth();
    }
    for (TControl* c : AOf[faRight]) {
        Place(c, R.Right - c->GetWidth(), R.Top, c->GetWidth(), R.Height());
        R.Right -= c->GetWidth();
    }
}

// Equal columns filling what the edges left.
void AlignClient(const TAligned& AOf, const TRect& R) {
    // The area is not narrowed here, so the corners, sides and centred children that follow are
    // laid out over the same area as these columns.
    Shares(AOf[faClient], R.Left, R.Right, [&](TControl* c, int32_t x, int32_t width) {
        Place(c, x, R.Top, width, R.Height());
        return c->GetWidth();
    });
}

// The corners at the top and the bottom with equal columns between them; the areas left and
// right below and above the corners are what the client sides fill.
void AlignCorners(const TAligned& AOf, const TRect& R, TRect& ALeftArea, TRect& ARightArea) {
    // x and xr close in from both sides as corners are placed, and what remains between them goes
    // to the client row.
    int32_t x = R.Left, xr = R.Right;
    for (TControl* c : AOf[faLeftTop]) {
        Place(c, x, R.Top, c->GetWidth(), c->GetHeight());
        x += c->GetWidth();
        // The tallest corner counts: heights of 20 and 35 from a top of 0 move the top of the left
        // area to 35. The value is read back after placing, so it reflects where the child really
        // is.
        ALeftArea.Top = std::max(ALeftArea.Top, c->GetTop() + c->GetHeight());
    }
    for (TControl* c : AOf[faRightTop]) {
        Place(c, xr - c->GetWidth(), R.Top, c->GetWidth(), c->GetHeight());
        xr -= c->GetWidth();
        ARightArea.Top = std::max(ARightArea.Top, c->GetTop() + c->GetHeight());
    }
    // These columns share the width left between the corners but keep their own height, and they
    // do not push the side areas down.
    Shares(AOf[faClientTop], x, xr, [&](TControl* c, int32_t at, int32_t width) {
        Place(c, at, R.Top, width, c->GetHeight());
        return c->GetWidth();
    });
    // The bottom row starts again from the full width, as corners at the top take nothing from it.
    x = R.Left;
    xr = R.Right;
    for (TControl* c : AOf[faLeftBottom]) {
        Place(c, x, R.Bottom - c->GetHeight(), c->GetWidth(), c->GetHeight());
        x += c->GetWidth();
        ALeftArea.Bottom = std::min(ALeftArea.Bottom, c->GetTop());
    }
    for (TControl* c : AOf[faRightBottom]) {
        Place(c, xr - c->GetWidth(), R.Bottom - c->GetHeight(), c->GetWidth(), c->GetHeight());
        xr -= c->GetWidth();
        ARightArea.Bottom = std::min(ARightArea.Bottom, c->GetTop());
    }
    Shares(AOf[faClientBottom], x, xr, [&](TControl* c, int32_t at, int32_t width) {
        Place(c, at, R.Bottom - c->GetHeight(), width, c->GetHeight());
        return c->GetWidth();
    });
}

// Equal rows down the left and the right side, between the corners.
void AlignClientSides(const TAligned& AOf, const TRect& ALeftArea, const TRect& ARightArea) {
    // The corners changed only the top and bottom of these two areas, so their outer edges are
    // still those of the whole area. Each child is given a share of the height and keeps its own
    // width.
    Shares(AOf[faClientLeft], ALeftArea.Top, ALeftArea.Bottom,
           [&](TControl* c, int32_t y, int32_t height) {
               Place(c, ALeftArea.Left, y, c->GetWidth(), height);
               return c->GetHeight();
           });
    Shares(AOf[faClientRight], ARightArea.Top, ARightArea.Bottom,
           [&](TControl* c, int32_t y, int32_t height) {
               Place(c, ARightArea.Right - c->GetWidth(), y, c->GetWidth(), height);
               return c->GetHeight();
           });
}

// Against one edge, or stretched across one direction, the other coordinate kept.
void AlignToOneEdge(const TAligned& AOf, const TRect& R) {
    // No running position is kept in these loops, so children of the same list are placed without
    // regard to each other and may overlap.
    for (TControl* c : AOf[faLeftOnly])
        Place(c, R.Left, c->GetTop(), c->GetWidth(), c->GetHeight());
    for (TControl* c : AOf[faRightOnly])
        Place(c, R.Right - c->GetWidth(), c->GetTop(), c->GetWidth(), c->GetHeight());
    for (TControl* c : AOf[faTopOnly])
        Place(c, c->GetLeft(), R.Top, c->GetWidth(), c->GetHeight());
    for (TControl* c : AOf[faBottomOnly])
        Place(c, c->GetLeft(), R.Bottom - c->GetHeight(), c->GetWidth(), c->GetHeight());
    for (TControl* c : AOf[faHeight])
        Place(c, c->GetLeft(), R.Top, c->GetWidth(), R.Height());
    for (TControl* c : AOf[faWidth])
        Place(c, R.Left, c->GetTop(), R.Width(), c->GetHeight());
}

// Centred: along an edge in slots one per child (the last taking the rest), each centred
// across its slot; in the middle as one row.
void AlignCentred(const TAligned& AOf, const TRect& R) {
    // Unlike Shares, the start advances by the slot and not by the child's size, so one child's
    // size never shifts the next. A child of 40 in a slot of 100 is placed 30 in; one of 60 in a
    // slot of 40 sticks out by 10 on both sides.
    const auto slots = [](const std::vector<TControl*>& AList, int32_t AFrom, int32_t ATo,
                          auto APlace) {
        const int n = static_cast<int>(AList.size());
        int32_t start = AFrom;
        for (int i = 0; i < n; ++i) {
            const int32_t size = Share(ATo - AFrom, n, i, start, ATo);
            APlace(AList[static_cast<size_t>(i)], start, size);
            start += size;
        }
    };
    slots(AOf[faCenterLeft], R.Top, R.Bottom, [&](TControl* c, int32_t at, int32_t size) {
        Place(c, R.Left, at + (size - c->GetHeight()) / 2, c->GetWidth(), c->GetHeight());
    });
    slots(AOf[faCenterTop], R.Left, R.Right, [&](TControl* c, int32_t at, int32_t size) {
        Place(c, at + (size - c->GetWidth()) / 2, R.Top, c->GetWidth(), c->GetHeight());
    });
    slots(AOf[faCenterRight], R.Top, R.Bottom, [&](TControl* c, int32_t at, int32_t size) {
        Place(c, R.Right - c->GetWidth(), at + (size - c->GetHeight()) / 2, c->GetWidth(),
              c->GetHeight());
    });
    slots(AOf[faCenterBottom], R.Left, R.Right, [&](TControl* c, int32_t at, int32_t size) {
        Place(c, at + (size - c->GetWidth()) / 2, R.Bottom - c->GetHeight(), c->GetWidth(),
              c->GetHeight());
    });
    // The sums are kept in 64 bits so that many large children cannot overflow them before the
    // clamp.
    int64_t sumW = 0, sumH = 0;
    for (TControl* c : AOf[faCenter]) {
        sumW += c->GetWidth();
        sumH += c->GetHeight();
    }
    // Between 0 and 200, widths of 40 and 60 give a start of (200 - 100) / 2 = 50, and the second
    // child then stands at 90.
    int32_t cx = ClampToInt32((int64_t(R.Left) + R.Right - sumW) / 2);
    const int32_t cy = ClampToInt32((int64_t(R.Top) + R.Bottom - sumH) / 2);
    for (TControl* c : AOf[faCenter]) {
        Place(c, cx, cy, c->GetWidth(), c->GetHeight());
        cx += c->GetWidth();
    }
}

} // namespace

// The background, the gradient and both sets of margins are given this site as theirs, and the
// site owns them and its surface. They exist from here on, so the other methods use them without a
// test for null.
TVQCustomSite::TVQCustomSite(TComponent* owner)
    : TVQCustomControl(owner), FBackground(std::make_unique<TVQBackground>(this)),
      FDegrade(std::make_unique<TVQDegradeEffect>(this)),
      FInsideMargins(std::make_unique<TVQMargins>(this)),
      FMargins(std::make_unique<TVQMargins>(this)),
      FSurface(std::make_unique<TVQGraphicSurface>()) {
    SetKind(ekSite, true);
}

TVQCustomSite::~TVQCustomSite() = default;

void TVQCustomSite::SetBackground(std::unique_ptr<TVQBackground> background) {
    // Null is turned away, which keeps the member usable without a test wherever the site paints.
    if (!background || background.get() == FBackground.get()) return;
    FBackground = std::move(background);
    FBackground->SetParentSite(this);
    Invalidate();
}

void TVQCustomSite::SetDegrade(std::unique_ptr<TVQDegradeEffect> degrade) {
    if (!degrade || degrade.get() == FDegrade.get()) return;
    FDegrade = std::move(degrade);
    // The new object may have been made for another site or for none, so it is tied to this one
    // before the repaint is asked for.
    FDegrade->SetParentSite(this);
    Invalidate();
}

void TVQCustomSite::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
    TVQCustomControl::SetBounds(left, top, width, height);
    // The size is read back instead of taken from the arguments, as the base may have settled on
    // another one. The print rectangles are built on this copy, so it has to follow each change of
    // bounds.
    FPrintSize = Point(GetWidth(), GetHeight());
}

// Rectangles.

void TVQCustomSite::CalcMarginalPixels(TRect& pixels) const {
    // The result is not an area: its four fields are the thickness to take off at each side, in
    // the form Inset expects.
    pixels = FMargins->Pixels();
}

TRect TVQCustomSite::CalcMarginalRect() const {
    TRect size, pixels;
    CalcSizeRect(size);
    CalcMarginalPixels(pixels);
    return Inset(size, pixels);
}

// A side that is not drawn takes up no room, and a negative border width counts as zero.
TRect TVQCustomSite::CalcBordersPixels() const {
    const int32_t w = std::max(FBorders->GetWidth(), 0);
    return Rect(FBorders->CanDrawLeft() ? w : 0, FBorders->CanDrawTop() ? w : 0,
                FBorders->CanDrawRight() ? w : 0, FBorders->CanDrawBottom() ? w : 0);
}

TRect TVQCustomSite::CalcBordersRect() const {
    return Inset(CalcMarginalRect(), CalcBordersPixels());
}

TRect TVQCustomSite::CalcClientPixels() const {
    return FInsideMargins->Pixels();
}

// The rectangles nest inwards: size, margins, borders, inside margins. A site of 100 by 50 with
// margins of 5, a border of 1 and inside margins of 2 on all sides has the client rectangle 8, 8,
// 92, 42.
TRect TVQCustomSite::GetClientRect() const {
    return Inset(CalcBordersRect(), CalcClientPixels());
}

void TVQCustomSite::CalcWastedPixels(TRect& pixels) const {
    TRect size;
    CalcSizeRect(size);
    // Measured from the finished client rectangle and not added up from the three insets, so the
    // two cannot disagree.
    const TRect client = GetClientRect();
    pixels = Rect(client.Left - size.Left, client.Top - size.Top, size.Right - client.Right,
                  size.Bottom - client.Bottom);
}

void TVQCustomSite::CalcPrintSizeRect(TRect& rect) const {
    // The print rectangles repeat the nesting of the design ones but start from the print size,
    // which MarkPrintPosition records when the surface opens. Only this starting size differs; the
    // thicknesses taken off are the same.
    rect = Rect(0, 0, FPrintSize.X, FPrintSize.Y);
}

TRect TVQCustomSite::CalcPrintMarginalPixels() const {
    TRect pixels;
    CalcMarginalPixels(pixels);
    return pixels;
}

TRect TVQCustomSite::CalcPrintMarginalRect() const {
    TRect size;
    CalcPrintSizeRect(size);
    return Inset(size, CalcPrintMarginalPixels());
}

TRect TVQCustomSite::CalcPrintBordersPixels() const {
    return CalcBordersPixels();
}

TRect TVQCustomSite::CalcPrintBordersRect() const {
    return Inset(CalcPrintMarginalRect(), CalcPrintBordersPixels());
}

TRect TVQCustomSite::CalcPrintClientPixels() const {
    return CalcClientPixels();
}

void TVQCustomSite::CalcPrintClientRect(TRect& rect) const {
    rect = Inset(CalcPrintBordersRect(), CalcPrintClientPixels());
}

TRect TVQCustomSite::CalcPrintWastedPixels() const {
    TRect size, client;
    CalcPrintSizeRect(size);
    CalcPrintClientRect(client);
    return Rect(client.Left - size.Left, client.Top - size.Top, size.Right - client.Right,
                size.Bottom - client.Bottom);
}

void TVQCustomSite::CalcPrintBoundsRect(TRect& rect) const {
    // This is in the coordinates of the enclosing site's surface, where ThrowSurface puts the
    // background and the objects.
    rect = Rect(FPrintPosition.X, FPrintPosition.Y, FPrintPosition.X + FPrintSize.X,
                FPrintPosition.Y + FPrintSize.Y);
}

TPoint TVQCustomSite::CalcGlobalPrintPosition() const {
    TPoint p = FPrintPosition;
    // Each site knows only its position in the one around it, so the positions are added up to the
    // outermost site: one at (10, 20) inside one at (100, 200) answers (110, 220).
    if (const TVQCustomSite* site = EnclosingSite()) {
        const TPoint above = site->CalcGlobalPrintPosition();
        p.X += above.X;
        p.Y += above.Y;
    }
    return p;
}

TRect TVQCustomSite::CalcPrintWastedPixelsSum() const {
    TRect sum = CalcPrintWastedPixels();
    // The recursion climbs from pager to pager and adds the edges each one loses, ending where no
    // pager is found above.
    if (const TVQCustomSite* pager = FParentPagerCast(FindParentPager())) {
        const TRect above = pager->CalcPrintWastedPixelsSum();
        sum = Rect(sum.Left + above.Left, sum.Top + above.Top, sum.Right + above.Right,
                   sum.Bottom + above.Bottom);
    }
    return sum;
}

void TVQCustomSite::CalcEffectiveRect(TRect& rect) const {
    // The whole size counts as effective here, which leaves Paint no unused strips to draw.
    CalcSizeRect(rect);
}

// Alignment.

void TVQCustomSite::AnchorChildren(const std::vector<TVQChild>& unaligned, bool shownOnly) {
    // Before the first alignment there is no earlier size to compare with, so both differences are
    // zero and the call only records the present size.
    const int32_t dW = FAligned ? GetWidth() - FAlignedSize.X : 0;
    const int32_t dH = FAligned ? GetHeight() - FAlignedSize.Y : 0;
    const int32_t oldW = FAlignedSize.X, oldH = FAlignedSize.Y;
    if (dW != 0 || dH != 0)
        for (const auto& [c, e] : unaligned) {
            if (shownOnly && !c->GetVisible()) continue;
            // A platform control without an element has no anchors here and stays where it is.
            const TVQControlAnchors a = e ? e->GetAnchors() : TVQControlAnchors{};
            if (a.Empty()) continue;
            int32_t l = c->GetLeft(), t = c->GetTop(), w = c->GetWidth(), h = c->GetHeight();
            const bool L = a.Contains(fkLeft), T = a.Contains(fkTop), Rt = a.Contains(fkRight),
                       B = a.Contains(fkBottom);
            // With the site 50 wider, a child held at both sides grows by 50 and one held at the
            // right alone moves by 50. One held only at the left keeps its left and has its top
            // scaled: at 40 in a height that went from 100 to 150, it moves to 60. The test of the
            // old height prevents a division by zero.
            if (Rt && L)
                w += dW;
            else if (Rt)
                l += dW;
            else if (L && !T && !B && oldH != 0)
                t = RoundToInt32(double(t) * GetHeight() / oldH);
            // The same rules for the other direction. The default pair of left and top matches
            // none of the branches in either block, so such a child does not move.
            if (B && T)
                h += dH;
            else if (B)
                t += dH;
            else if (T && !L && !Rt && oldW != 0)
                l = RoundToInt32(double(l) * GetWidth() / oldW);
            Place(c, l, t, w, h);
        }
    // Recorded even when nothing moved. Otherwise the next call would measure from an outdated
    // size and apply the same difference twice.
    FAlignedSize = Point(GetWidth(), GetHeight());
    FAligned = true;
}

bool TVQCustomSite::AlignFreeChildren() {
    const auto children = GetChildren();
    const bool designing = IsDesigning();
    // Hidden children do not count while the report runs, matching the filter in SortByAlignment.
    const bool anyAligned =
        std::any_of(children->InZOrder.begin(), children->InZOrder.end(), [&](const TVQChild& c) {
            return (designing || c.Control->GetVisible()) && AlignOf(c) != faNone;
        });
    if (anyAligned) return false;
    // The whole list is free at this point but has not been filtered, so hidden children are left
    // out inside the call.
    AnchorChildren(children->InZOrder, !designing);
    return true;
}

void TVQCustomSite::AlignControls(const TRect& rect) {
    // Loaded calls this method directly, so the shortcut is tried here as well. When
    // RealignControls has already tried it, the repeated test finds the aligned child again and
    // changes nothing.
    if (AlignFreeChildren()) return;
    const auto children = GetChildren();
    std::array<std::vector<TVQChild>, ControlAlignCount> lists;
    const TAligned of = SortByAlignment(children->InZOrder, IsDesigning(), lists);
    // Each group takes its place in the area the groups before it left.
    TRect area = rect;
    AlignEdges(of, area);
    AlignClient(of, area);
    // Both side areas start as the whole remaining area, and AlignCorners trims them. The sides
    // must therefore come after the corners.
    TRect leftArea = area, rightArea = area;
    AlignCorners(of, area, leftArea, rightArea);
    AlignClientSides(of, leftArea, rightArea);
    AlignToOneEdge(of, area);
    AlignCentred(of, area);
    // The free children were filtered when the lists were built, so no second filter is asked for.
    // This call also records the size that RealignForChild compares with, so it is needed even
    // when the list is empty.
    AnchorChildren(lists[faNone], false);
}

void TVQCustomSite::RealignControls() {
    // Placing a child can lead back here through its change of bounds, and the state flag stops
    // that recursion. While loading, the work is left to Loaded.
    if (IsLoading() || FControlState.Contains(stAligningControls)) return;
    {
        TStateGuard guard(*this, stAligningControls);
        // The client rectangle is only needed when some child is aligned.
        if (!AlignFreeChildren()) AlignControls(GetClientRect());
    }
    const auto children = GetChildren();
    // Nested sites follow once this one is done, because their own sizes may just have been set by
    // it.
    for (const TVQChild& child : children->InZOrder)
        if (child.Element && child.Element->IsSite()) child.Element->RealignControls();
}

void TVQCustomSite::RealignForChild(const TVQCustomControl* child) {
    // A free child is placed by no one but its anchors, and anchors only follow a change of
    // this site's size; aligned children are laid out without regard to free ones. So when the
    // changed child is free and the size is the one last aligned to, realigning moves nothing.
    if (FAligned && child->GetAlign() == faNone && FAlignedSize == Point(GetWidth(), GetHeight()))
        return;
    RealignControls();
}

void TVQCustomSite::Loaded() {
    TVQCustomControl::Loaded();
    // The bounds are settled first, since the client rectangle used for the alignment is derived
    // from them. The guard is set here because AlignControls does not set it itself.
    AdjustBounds();
    TStateGuard guard(*this, stAligningControls);
    AlignControls(GetClientRect());
}

void TVQCustomSite::InvalidateAll() {
    Invalidate();
    for (TControl* child : Controls()) {
        // A nested site passes the call on to its own children.
        if (auto* site = dynamic_cast<TVQCustomSite*>(child))
            site->InvalidateAll();
        else
            child->Invalidate();
    }
}

// Size.

void TVQCustomSite::CalcSize(int32_t& width, int32_t& height) {
    TVQCustomControl::CalcSize(width, height);
    if (!FAutoSize) return;
    // Three demands are gathered for each direction: how far free children reach, the sum of those
    // standing side by side, and the largest of those that share the same stretch.
    int64_t rightmost = 0, bottommost = 0, sumW = 0, sumH = 0, maxW = 0, maxH = 0;
    const auto children = GetChildren();
    for (const TVQChild& child : children->InZOrder) {
        TControl* c = child.Control;
        if (!c->GetVisible()) continue;
        const TVQControlAlign a = AlignOf(child);
        if (a == faNone) {
            rightmost = std::max<int64_t>(rightmost, int64_t(c->GetLeft()) + c->GetWidth());
            bottommost = std::max<int64_t>(bottommost, int64_t(c->GetTop()) + c->GetHeight());
            continue;
        }
        // A child whose width is dictated by its alignment takes it from this site, so letting it
        // count would make the site's width depend on itself.
        if (!IsWidthDictated(a)) {
            // Children stacked along a side, or held to one edge, need only the widest of them;
            // the rest add up. Left and right strips of 30 and 50 with an edge child of 60 ask for
            // max(80, 60) = 80.
            if (a == faCenterLeft || a == faCenterRight || a == faClientLeft ||
                a == faClientRight || a == faLeftOnly || a == faRightOnly)
                maxW = std::max<int64_t>(maxW, c->GetWidth());
            else
                sumW += c->GetWidth();
        }
        if (!IsHeightDictated(a)) {
            if (a == faCenterTop || a == faCenterBottom || a == faClientTop ||
                a == faClientBottom || a == faTopOnly || a == faBottomOnly)
                maxH = std::max<int64_t>(maxH, c->GetHeight());
            else
                sumH += c->GetHeight();
        }
    }
    const TRect client = GetClientRect();
    // Free children are placed from the site's corner and not from the client area, so its offset
    // comes off: one ending at 108 with the client area starting at 8 needs 100.
    int64_t wantW = std::max({sumW, rightmost - client.Left, maxW});
    int64_t wantH = std::max({sumH, bottommost - client.Top, maxH});
    // When the parent dictates this width, or no child asks for one, the present client width is
    // used. The difference below is then zero and the site keeps its width.
    if (IsWidthDictated(FAlign) || wantW == 0) wantW = client.Width();
    if (IsHeightDictated(FAlign) || wantH == 0) wantH = client.Height();
    // Only the change in the client area is added, which keeps the margins and borders: a site 100
    // wide with a client width of 84 that needs 120 becomes 136.
    width = ClampToInt32(int64_t(GetWidth()) + wantW - client.Width());
    height = ClampToInt32(int64_t(GetHeight()) + wantH - client.Height());
}

void TVQCustomSite::InternalMeasureHeight() {
    const auto children = GetChildren();
    // The children are measured first, so that the site's own measurement works with their new
    // heights.
    for (const TVQChild& child : children->InZOrder)
        if (child.Element) child.Element->MeasureHeight();
    TVQCustomControl::InternalMeasureHeight();
}

// Print cycle.

bool TVQCustomSite::CanPrint() {
    // Cleared before the early return, so a refused print does not leave the answer of the
    // previous one behind.
    FCouldPrint = false;
    // The printing state is tested so that a site already being printed is not started again from
    // within its own print.
    if (!GetVisible() || FControlState.Contains(stPrinting)) return false;
    bool printIt = true;
    // The handler may turn the flag off, and its answer is both remembered and returned.
    DoBeforePrint(printIt);
    FCouldPrint = printIt;
    return printIt;
}

void TVQCustomSite::Initialize() {
    const auto children = GetChildren();
    for (const TVQChild& child : children->InZOrder)
        if (child.Element) child.Element->Initialize();
}

void TVQCustomSite::ComputeDetail(TPersistent* caller) {
    const auto children = GetChildren();
    for (const TVQChild& child : children->InZOrder) {
        TVQCustomControl* e = child.Element;
        // The caller is left out so that a call made by a child does not come back to it.
        if (!e || e == caller) continue;
        // Plain controls, panels and bands are told; other nested sites are passed over.
        if (!e->IsSite() || e->IsPanel() || e->IsBand()) e->ComputeDetail(caller);
    }
}

void TVQCustomSite::InternalPrint() {
    // The own surface is opened, filled and then closed, and it is the closing that moves the
    // result onto the parent's surface.
    OpenSurface();
    WriteSurface();
    CloseSurface();
}

void TVQCustomSite::OpenSurface() {
    // A surface that is already open is left alone, since going on would clear what has been drawn
    // on it.
    if (FSurface->GetOpened()) return;
    if (TVQCustomSite* site = EnclosingSite())
        if (!site->FSurface->GetOpened()) site->OpenSurface();
    SurfaceOpening();
    // The position and size are recorded after the opening hook, so bounds changed by it still
    // count, and before the surface is sized, since the width, height and client rectangle below
    // are taken from them.
    MarkPrintPosition();
    FSurface->Clear();
    FSurface->SetWidth(FPrintSize.X);
    FSurface->SetHeight(FPrintSize.Y);
    TRect client;
    CalcPrintClientRect(client);
    FSurface->SetMargins(client);
    FSurface->Open();
    // A disabled site skips its own drawing here and its background later, but its surface still
    // opens and still passes its objects on.
    if (GetEnabled()) SurfaceBeginDraw();
    SurfaceOpened();
}

void TVQCustomSite::CloseSurface() {
    if (!FSurface->GetOpened()) return;
    try {
        // Closing work on the own surface has to come before ThrowSurface, which moves the objects
        // away.
        if (GetEnabled()) SurfaceEndDraw();
        TruncateSurface();
        ThrowSurface();
    } catch (...) {
        // A surface left open would keep this print's objects for the next one.
        FSurface->Close();
        throw;
    }
    FSurface->Close();
    // Reached only when the objects were handed over; after an exception the surface is closed but
    // this hook is not called.
    SurfaceClosed();
}

void TVQCustomSite::MarkPrintPosition() {
    TPoint p = Point(GetLeft(), GetTop());
    const TControl* site = FindParentSite();
    // Plain containers between this site and the parent site have no surface, so their offsets are
    // added in: at (10, 20) inside a container at (100, 5) the site prints at (110, 25). Without a
    // parent site the walk runs to the outermost control.
    for (TControl* c = GetParent(); c != site; c = c->GetParent()) {
        p.X += c->GetLeft();
        p.Y += c->GetTop();
    }
    FPrintPosition = p;
    FPrintSize = Point(GetWidth(), GetHeight());
}

void TVQCustomSite::ThrowSurface() {
    TVQGraphicSurface& target = *RequestParentSurface();
    TRect bounds;
    CalcPrintBoundsRect(bounds);
    // The background goes onto the parent's surface first, so that the objects moved there
    // afterwards lie on top of it.
    if (GetEnabled()) PrepareBackgroundSurface(target, bounds);
    // The own surface is cleared when it opens again, so its objects move instead of being
    // copied.
    target.MoveDraw(bounds.Left, bounds.Top, *FSurface);
}

void TVQCustomSite::PrepareBackgroundSurface(TVQGraphicSurface& surface, const TRect& rect) {
    surface.SetGeneratorId(reinterpret_cast<intptr_t>(this));
    NewGroupId();
    // A gradient needs a direction and two different colours; otherwise the site falls back to a
    // plain fill. Being transparent suppresses only that fill, not the gradient or the background.
    if (FDegrade->GetDirection() != ddNone && FDegrade->GetOppositeColor() != GetColor()) {
        FDegrade->PaintTo(surface, rect, GetColor());
    } else if (!FTransparent) {
        TBrush brush;
        brush.SetColor(GetColor());
        surface.SetBrush(brush);
        surface.FillRect(rect);
    }
    FBackground->PaintTo(surface, rect);
    TRect marginal = CalcPrintMarginalRect();
    TRect client;
    CalcPrintClientRect(client);
    // The print rectangles start at zero while the target is the parent's surface, so they are
    // shifted by the site's place there: a client left of 8 in a site printed at 100 becomes 108.
    auto moved = [&](TRect r) {
        return Rect(r.Left + rect.Left, r.Top + rect.Top, r.Right + rect.Left, r.Bottom + rect.Top);
    };
    marginal = moved(marginal);
    // The handler draws over the background but under the borders.
    DoOnDraw(surface, moved(client));
    FBorders->PaintTo(surface, marginal);
}

void TVQCustomSite::DoOnDraw(TVQGraphicSurface& surface, const TRect& rect) {
    if (OnDraw) OnDraw(this, &surface, rect);
}

// Design-time painting.

void TVQCustomSite::Paint(TCanvas& canvas) {
    TRect size, effective;
    CalcSizeRect(size);
    canvas.Brush().SetColor(GetColor());
    canvas.Brush().SetStyle(bsSolid);
    canvas.FillRect(size);
    CalcEffectiveRect(effective);
    // The top and bottom strips run the full width and the side strips only between them, so
    // together they surround the effective area without overlapping. A strip without extent is not
    // drawn.
    for (const TRect& strip : {Rect(size.Left, size.Top, size.Right, effective.Top),
                               Rect(size.Left, effective.Bottom, size.Right, size.Bottom),
                               Rect(size.Left, effective.Top, effective.Left, effective.Bottom),
                               Rect(effective.Right, effective.Top, size.Right, effective.Bottom)})
        if (!strip.IsEmpty()) DrawUnusedRect(canvas, strip);
    if (FDegrade->GetDirection() != ddNone && FDegrade->GetOppositeColor() != GetColor())
        FDegrade->PaintTo(canvas, effective, GetColor());
    DrawBackground(canvas, effective);
    const TVQReportFacts* report = FindReportFacts();
    // A site without a report shows its tracks and frames; with one, the tracks need both switches
    // on.
    if (!report || (report->GetShowDesigners() && report->GetShowTracks())) DrawTracks(canvas);
    FBorders->PaintTo(canvas, CalcMarginalRect());
    if (!report || report->GetShowDesigners()) {
        DrawClient(canvas);
        DrawBounds(canvas);
    }
}

void TVQCustomSite::DrawBackground(TCanvas& canvas, const TRect& rect) {
    FBackground->PaintTo(canvas, rect);
}

void TVQCustomSite::DrawUnusedRect(TCanvas& canvas, const TRect& rect) const {
    constexpr TColor offPage = 16053492; // red, green and blue all 244
    canvas.Pen().SetColor(offPage);
    canvas.Pen().SetStyle(psSolid);
    canvas.Brush().SetColor(offPage);
    canvas.Brush().SetStyle(bsSolid);
    // Pen and brush share one colour, so the outline does not show against the filling.
    canvas.Rectangle(rect);
}

void TVQCustomSite::DrawFrame(TCanvas& canvas, const TRect& rect, TColor color,
                              bool rounded) const {
    canvas.Pen().SetColor(color);
    canvas.Pen().SetStyle(psDot);
    canvas.Pen().SetWidth(1);
    // The clear brush keeps what has already been painted inside the frame visible.
    canvas.Brush().SetStyle(bsClear);
    if (rounded)
        canvas.RoundRect(rect.Left, rect.Top, rect.Right, rect.Bottom, 6, 6);
    else
        canvas.Rectangle(rect);
}

void TVQCustomSite::DrawClient(TCanvas& canvas) const {
    DrawFrame(canvas, GetClientRect(), clGray, true);
}

void TVQCustomSite::DrawBounds(TCanvas& canvas) const {
    TRect size;
    CalcSizeRect(size);
    DrawFrame(canvas, size, clBlue, false);
}

void TVQCustomSite::DrawTracks(TCanvas& canvas) const {
    TRect size;
    CalcSizeRect(size);
    canvas.Font().SetName("Small Fonts");
    canvas.Font().SetSize(6);
    canvas.Font().SetColor(clBlack);
    canvas.Brush().SetStyle(bsClear);
    // At 96 pixels to the inch and 2.54 centimetres to the inch, half a centimetre is about 18.9
    // pixels.
    const double halfCm = 0.5 * 96.0 / 2.54;
    for (const bool horizontal : {true, false}) {
        const int32_t extent = horizontal ? size.Height() : size.Width();
        for (int k = 1;; ++k) {
            const int32_t at = RoundToInt32(k * halfCm);
            if (at >= extent) break;
            canvas.Pen().SetColor(clAqua);
            canvas.Pen().SetStyle(k % 2 == 1 ? psDot : psSolid);
            if (horizontal) {
                canvas.MoveTo(size.Left, size.Top + at);
                canvas.LineTo(size.Right, size.Top + at);
            } else {
                canvas.MoveTo(size.Left + at, size.Top);
                canvas.LineTo(size.Left + at, size.Bottom);
            }
            if (k % 2 == 0) {
                const AnsiString label = std::to_string(k / 2);
                if (horizontal)
                    canvas.TextOut(size.Left + 1, size.Top + at + 1, label);
                else
                    canvas.TextOut(size.Left + at + 1, size.Top + 1, label);
            }
        }
    }
}

void TVQCustomSite::Signup(TCanvas& canvas, const std::string& text, bool large) const {
    canvas.Font().SetName(large ? "MS Sans Serif" : "Small Fonts");
    canvas.Font().SetSize(large ? 8 : 6);
    canvas.Font().SetColor(clWhite);
    // The blanks on both sides give the text room inside the box. The text is measured after the
    // font is set, as the box is sized from that measurement.
    const std::string label = " " + text + " ";
    const int32_t w = canvas.TextWidth(label), h = canvas.TextHeight(label);
    canvas.Pen().SetColor(clBlue);
    canvas.Pen().SetStyle(psSolid);
    canvas.Brush().SetColor(clBlue);
    canvas.Brush().SetStyle(bsSolid);
    canvas.RoundRect(1, 1, w + 1, h + 1, 5, 5);
    // The text is written with a clear brush so that it lies directly on the box just filled.
    canvas.Brush().SetStyle(bsClear);
    canvas.TextOut(1, 1, label);
}

// Panels.

TVQCustomPanel::TVQCustomPanel(TComponent* owner) : TVQCustomSite(owner) {
    // The base constructor has already marked it as a site, so a panel is both; OrderWeight and
    // ComputeDetail rely on the second mark to treat it like a plain control.
    SetKind(ekPanel, true);
    FAutoSizeDir = {asWidthDir, asHeightDir};
    // The position is kept and only a starting size is given, which also passes into the print
    // size through SetBounds.
    SetBounds(GetLeft(), GetTop(), 64, 32);
}

} // namespace vq
