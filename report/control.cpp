// The control model of report elements.
#include "kolvex/report/control.h"

#include "kolvex/metafile/metarecords.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/platform/stringlist.h"
#include "kolvex/utils/assign.h"
#include "kolvex/utils/consts.h"
#include "kolvex/utils/fieldtext.h"

#include <algorithm>

namespace vq {

// Places, sizes, captions and prints report elements. Bounds pass through SetBounds, which applies
// a fixed size and the holders and then informs the parent site, the children and the held
// elements; AdjustBounds leads there from the content, by way of CalcSize and AdjustAlignment.
// These paths call each other, and the flags that TStateGuard sets in FControlState stop them from
// recursing. Printing takes two passes over a site's children: PrepareStatics asks CanPrint and
// settles captions and sizes, then PrintStatics prints the elements that CanPrint accepted.
// Parents and children are looked up through caches that hold for one structure generation.
void ElementSettingsChanged(TVQCustomControl* AElement, TVQSettingsChange AChange) {
    if (AElement) AElement->SettingsChanged(AChange);
}

// The quality is read from the master report, the first in a chain, so chained reports follow one
// setting. Without an element or a master report the answer is false.
bool ElementPrintsFullFeature(const TVQCustomControl* AElement) {
    const TVQReportFacts* master = ReportFactsOf(AElement ? AElement->GetMasterReport() : nullptr);
    return master && master->GetPrintQuality() == pqFullFeature;
}

namespace {

// Gives null for a host control that is no report element, and for a null pointer; callers test
// for it.
TVQCustomControl* AsElement(TControl* control) {
    return dynamic_cast<TVQCustomControl*>(control);
}

// Children in the order their components were created, not in z-order.
std::vector<TVQChild> CreationOrder(const std::vector<TVQChild>& children) {
    std::vector<std::pair<int, TVQChild>> keyed;
    keyed.reserve(children.size());
    for (const TVQChild& c : children)
        keyed.emplace_back(c.Control->GetComponentIndex(), c);
    // The sort is stable, so children with equal component indexes keep their z-order. Indexes 3,
    // 1, 2 in z-order come out as 1, 2, 3.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<TVQChild> ordered;
    ordered.reserve(keyed.size());
    for (const auto& entry : keyed)
        ordered.push_back(entry.second);
    return ordered;
}

// The left and top edges of a control and all its ancestors, summed.
TPoint AbsoluteOf(const TControl* control) {
    TPoint p;
    // The walk starts at the control itself, so its own position is included. A null control gives
    // (0, 0), which AdjustToHolder relies on for an element without a parent.
    for (const TControl* c = control; c; c = c->GetParent()) {
        p.X += c->GetLeft();
        p.Y += c->GetTop();
    }
    return p;
}

[[noreturn]] void NotFound(const TVQCustomControl& element, const char* suffix) {
    throw Exception(LocaleStrings.LS_NotFoundStr + ": " + element.GetName() + suffix);
}

} // namespace

// Names the alignments under which the site decides the element's width. A faTop element, for
// instance, gets its width from the site but keeps its own height. SetAlign, CanSetWidth and
// ExpandParentSite depend on this list, so a new alignment has to be sorted into it and into
// IsHeightDictated.
bool IsWidthDictated(TVQControlAlign align) {
    switch (align) {
    case faTop:
    case faBottom:
    case faClient:
    case faClientTop:
    case faClientBottom:
    case faWidth:
        return true;
    default:
        return false;
    }
}

// faClient is in both lists. Corner and centre alignments such as faLeftTop are in neither, so
// those elements keep their own size in both directions.
bool IsHeightDictated(TVQControlAlign align) {
    switch (align) {
    case faLeft:
    case faRight:
    case faLeftMost:
    case faRightMost:
    case faClient:
    case faClientLeft:
    case faClientRight:
    case faHeight:
        return true;
    default:
        return false;
    }
}

TVQCustomControl::TVQCustomControl(TComponent* owner)
    : TControl(owner), FBorders(std::make_unique<TVQBorders>(this)),
      FRealBounds(std::make_unique<TVQRealBounds>(this)) {
    // So that expressions and definition files find the element's properties by name.
    RegisterReportClasses();
    SetColor(clWindow);
    SetParentColor(true);
    // Set after the two colour calls, because ColorChanged clears the flag when an element gets a
    // colour of its own other than white.
    FTransparent = true;
    MakeCaption();
}

// Leaves no pointer to this element behind: first it takes itself off its holders' lists, then it
// clears the links of the elements it holds. Those are cleared directly, since their setters would
// call Unhold and edit the list meanwhile. One element may use this holder in both slots, so both
// are tested.
TVQCustomControl::~TVQCustomControl() {
    SetHolder(nullptr);
    SetSecondHolder(nullptr);
    for (TVQCustomControl* held : std::vector<TVQCustomControl*>(FHoldeds)) {
        if (held->FHolder == this) held->FHolder = nullptr;
        if (held->FSecondHolder == this) held->FSecondHolder = nullptr;
    }
    FHoldeds.clear();
}

// Bounds pipeline.

void TVQCustomControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
    // Hosts, definitions and formulas all reach the bounds here.
    CheckLayoutExtent("Left", left);
    CheckLayoutExtent("Top", top);
    CheckLayoutExtent("Width", width);
    CheckLayoutExtent("Height", height);
    FOldBoundsRect = GetBoundsRect();
    // Kept in a local as well, because nested calls can enter SetBounds again and overwrite the
    // field. The field is put back before ExpandParentSite, which measures the growth against it.
    const TRect old = FOldBoundsRect;
    // The order decides who wins. The fixed size comes first, so a holder can still change it, and
    // the second holder overrides the first where both set the same edge. With hsAsColumn on the
    // first and hsVertically on the second, the element takes its column from one and its row from
    // the other.
    AdjustToFixedSize(width, height);
    AdjustToHolder(FHolder, left, top, width, height);
    AdjustToHolder(FSecondHolder, left, top, width, height);
    // Compared after the adjustments, so a request that they turn back into the old bounds ends
    // here. The site is left alone, which lets mutual sizing between site and child come to rest;
    // children and held elements are still brought into line.
    if (Rect(left, top, left + width, top + height) == old) {
        RealignControls();
        RealignHoldeds();
        return;
    }
    ApplyBounds(left, top, width, height);
    FOldBoundsRect = old;
    // The site grows before it is asked to realign, so that it places the element within its new
    // size.
    ExpandParentSite();
    Realign();
    RealignControls();
    RealignHoldeds();
}

// Stores the bounds without adjusting them or telling other elements; the steps around it in
// SetBounds do that.
void TVQCustomControl::ApplyBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
    TControl::SetBounds(left, top, width, height);
}

void TVQCustomControl::AdjustToFixedSize(int32_t& width, int32_t& height) const {
    if (!FSizeFixed) return;
    width = FFixedSize.X;
    height = FFixedSize.Y;
}

// From here on SetBounds replaces the size it is asked for. After SetFixedSize(100, 20), a call
// with 300 by 50 still starts from 100 by 20. The flag is set before SetBounds so that this call
// obeys it already.
void TVQCustomControl::SetFixedSize(int32_t width, int32_t height) {
    FFixedSize = Point(width, height);
    FSizeFixed = true;
    SetBounds(GetLeft(), GetTop(), width, height);
}

// Sizes the element to its content. It does nothing while loading, when properties are still
// incomplete, nor when a step inside it asks for sizing again.
void TVQCustomControl::AdjustBounds() {
    if (IsLoading() || FControlState.Contains(stAdjustingBounds)) return;
    TStateGuard guard(*this, stAdjustingBounds);
    int32_t width = GetWidth();
    int32_t height = GetHeight();
    CalcSize(width, height);
    // While designing, a side of zero becomes 1, so that an empty element keeps an area.
    if (IsDesigning()) {
        if (width == 0) width = 1;
        if (height == 0) height = 1;
    }
    TRect r = Rect(GetLeft(), GetTop(), GetLeft() + width, GetTop() + height);
    AdjustAlignment(r);
    // Cleared first, so that it stays false if SetBounds throws. Afterwards it tells whether the
    // rectangle went through as asked or was changed by a fixed size, a holder or the site;
    // PrepareStatics reads it to decide on a second sizing.
    FSizedAsAsked = false;
    SetBounds(r.Left, r.Top, r.Width(), r.Height());
    FSizedAsAsked = GetBoundsRect() == r;
}

// Keeps one edge or the centre in place when the size changes, according to alignment and layout.
// An element at left 10 that shrinks from 100 to 60 wide spans 10 to 70 when left-aligned and 50
// to 110 when right-aligned. Justified text and tlJustify fall under the default and keep the left
// and top edges.
void TVQCustomControl::AdjustAlignment(TRect& rect) const {
    const int32_t oldLeft = GetLeft(), oldTop = GetTop();
    const int32_t oldWidth = GetWidth(), oldHeight = GetHeight();
    const int32_t width = rect.Width(), height = rect.Height();
    switch (FAlignment) {
    case taRightJustify:
        rect.Right = oldLeft + oldWidth;
        rect.Left = rect.Right - width;
        break;
    case taCenter: {
        // An odd width is rounded up to even, so once the element is even the halves are exact and
        // repeated sizing does not make it creep. From left 10 and width 100, a new width of 61
        // becomes 62 and spans 29 to 91; asking for 61 again gives the same place.
        const int32_t even = width + (width & 1);
        rect.Left = oldLeft + (oldWidth - even) / 2;
        rect.Right = rect.Left + even;
        break;
    }
    default:
        rect.Left = oldLeft;
        rect.Right = oldLeft + width;
        break;
    }
    switch (FLayout) {
    case tlCenter: {
        const int32_t even = height + (height & 1);
        rect.Top = oldTop + (oldHeight - even) / 2;
        rect.Bottom = rect.Top + even;
        break;
    }
    case tlBottom:
        rect.Bottom = oldTop + oldHeight;
        rect.Top = rect.Bottom - height;
        break;
    default:
        rect.Top = oldTop;
        rect.Bottom = oldTop + height;
        break;
    }
}

void TVQCustomControl::Realign() {
    if (IsLoading()) return;
    if (TVQCustomControl* site = FindParentSite()) site->RealignForChild(this);
}

void TVQCustomControl::PopBoundsRect() {
    // The state keeps ExpandParentSite from passing the restored size on to the site as if the
    // element had grown or shrunk.
    TStateGuard guard(*this, stRestoringBounds);
    SetBoundsRect(FPeekBoundsRect);
}

bool TVQCustomControl::IsMeasurable() const {
    return FAutoSize || FAutoExpand || static_cast<bool>(OnMeasureHeight);
}

// Fills in the caption for the current record, lets the handler have its say and then sizes the
// element. An element that cannot change its height through AutoSize, AutoExpand or a handler is
// skipped.
void TVQCustomControl::MeasureHeight() {
    if (!GetVisible() || !IsMeasurable() || IsLoading() ||
        FControlState.Contains(stMeasuringHeights))
        return;
    {
        // The guard covers only the measuring, so a handler that asks for measuring again is
        // ignored. It ends before AdjustBounds, which runs as an ordinary sizing.
        TStateGuard guard(*this, stMeasuringHeights);
        InternalMeasureHeight();
        DoOnMeasureHeight();
    }
    AdjustBounds();
}

void TVQCustomControl::Print() {
    TStateGuard guard(*this, stPrinting);
    InternalPrint();
}

// Relations. Kinds count as structure (SetKind), so the nearest element of each kind is kept
// with the enclosing elements.

const TVQCustomControl::TEnclosing& TVQCustomControl::FindEnclosing() const {
    // Read before the walk and stored after it. If the structure changes meanwhile, the result
    // carries the older number and is not taken for current.
    const uint64_t generation = StructureGeneration();
    TEnclosing& found = FEnclosing;
    found.Elements.clear();
    found.Site = found.Band = found.Pager = found.Skipper = found.Report = nullptr;
    for (TControl* p = GetParent(); p; p = p->GetParent()) {
        TVQCustomControl* e = AsElement(p);
        // A host control between two elements is passed over and does not end the search.
        if (!e) continue;
        found.Elements.push_back(e);
        // The walk goes outwards and fills only empty slots, so the nearest of each kind wins. One
        // ancestor can fill several slots.
        if (!found.Site && e->IsSite()) found.Site = e;
        if (!found.Band && e->IsBand()) found.Band = e;
        if (!found.Pager && e->IsPager()) found.Pager = e;
        if (!found.Skipper && e->IsSkipper()) found.Skipper = e;
        if (!found.Report && e->IsReport()) found.Report = e;
    }
    found.Generation = generation;
    return found;
}

TVQChildrenRef TVQCustomControl::GetChildren() const {
    const uint64_t generation = StructureGeneration();
    // The lists are rebuilt only when the structure generation has moved on. A rebuild makes a new
    // TVQChildrenRef and does not edit the old lists. Host controls are included with a null
    // Element.
    if (FChildrenGeneration == generation) return FChildren;
    TVQChildren children;
    children.InZOrder.reserve(Controls().size());
    for (TControl* c : Controls())
        children.InZOrder.push_back({c, AsElement(c)});
    children.InCreationOrder = CreationOrder(children.InZOrder);
    FChildren = TVQChildrenRef(std::move(children));
    FChildrenGeneration = generation;
    return FChildren;
}

TVQCustomControl* TVQCustomControl::FindParentGroup() const {
    TVQCustomControl* pager = Enclosing().Pager;
    // Only the nearest pager is looked at. A group further out, beyond a pager that is no group,
    // does not count as the parent group.
    return pager && pager->IsGroup() ? pager : nullptr;
}

TVQGraphicSurface* TVQCustomControl::FindParentSurface() const {
    const TVQCustomControl* site = FindParentSite();
    return site ? site->GetSiteSurface() : nullptr;
}

// The Request methods are for code that cannot go on without the relative: they throw with the
// element's name where the Find methods return null.
TVQCustomControl* TVQCustomControl::RequestParentPager() const {
    TVQCustomControl* pager = FindParentPager();
    if (!pager) NotFound(*this, ".ParentPager");
    return pager;
}

TVQCustomControl* TVQCustomControl::RequestParentSkipper() const {
    TVQCustomControl* skipper = FindParentSkipper();
    if (!skipper) NotFound(*this, ".ParentSkipper");
    return skipper;
}

TVQCustomControl* TVQCustomControl::RequestParentReport() const {
    TVQCustomControl* report = FindParentReport();
    if (!report) NotFound(*this, ".ParentReport");
    return report;
}

TVQGraphicSurface* TVQCustomControl::RequestParentSurface() const {
    TVQGraphicSurface* surface = FindParentSurface();
    if (!surface) NotFound(*this, ".ParentSurface");
    return surface;
}

// Follows the prior links from the element's own report to the first one. For reports A, B and C
// in a row and an element in B, this gives A and GetLastReport gives C.
TVQCustomControl* TVQCustomControl::GetMasterReport() const {
    TVQCustomControl* report = FindParentReport();
    const auto priorOf = [](const TVQCustomControl* AReport) {
        const TVQReportFacts* facts = ReportFactsOf(AReport);
        return facts ? facts->GetPriorReport() : nullptr;
    };
    // A chain that loops back stops where it started.
    for (TVQCustomControl* prior = priorOf(report); prior && prior != FindParentReport();
         prior = priorOf(prior))
        report = prior;
    return report;
}

TVQCustomControl* TVQCustomControl::GetLastReport() const {
    TVQCustomControl* report = FindParentReport();
    const auto nextOf = [](const TVQCustomControl* AReport) {
        const TVQReportFacts* facts = ReportFactsOf(AReport);
        return facts ? facts->GetNextReport() : nullptr;
    };
    for (TVQCustomControl* next = nextOf(report); next && next != FindParentReport();
         next = nextOf(next))
        report = next;
    return report;
}

// Ignores the name and answers with the caption; SetAttribute likewise ignores it and returns
// false, as nothing was set.
Variant TVQCustomControl::GetAttribute(const std::string&) {
    return Variant(GetCaption());
}

bool TVQCustomControl::SetAttribute(const std::string&, const Variant&) {
    return false;
}

TVQReportFacts& TVQCustomControl::RequestReportFacts() const {
    // Stands in for a report that offers no facts, while a missing report still throws. The object
    // is shared by all such elements, so writing to it would show through in the others.
    static TVQReportFacts defaults;
    TVQReportFacts* facts = ReportFactsOf(RequestParentReport());
    return facts ? *facts : defaults;
}

// Print cycle.

bool TVQCustomControl::CanPrint() {
    // The answer is kept in the field because PrintStatics uses it later. Visibility, BeforePrint,
    // BeforeText and the report's text filter are asked in turn, and the first refusal skips the
    // rest.
    FCouldPrint = GetVisible();
    if (FCouldPrint) DoBeforePrint(FCouldPrint);
    if (FCouldPrint) {
        // Made after BeforePrint, so that a handler can still change what the text is built from.
        // The later steps may edit the text, and it becomes the caption only if none of them
        // refused.
        std::string text = GetMadeCaption();
        DoBeforeText(text, FCouldPrint);
        if (FCouldPrint)
            if (TVQReportFacts* report = FindReportFacts())
                report->DoFilterText(this, text, FCouldPrint);
        if (FCouldPrint) SetCaption(text);
    }
    return FCouldPrint;
}

// The base version asks for the size the element already has, so AdjustBounds then only applies
// fixed size, holders and minimum again.
void TVQCustomControl::CalcSize(int32_t& width, int32_t& height) {
    width = GetWidth();
    height = GetHeight();
}

void TVQCustomControl::DrawBounds(TCanvas& canvas) const {
    TRect r;
    CalcSizeRect(r);
    constexpr int32_t mark = 5;
    // Right and bottom lie just outside the rectangle, so the marks go one pixel further in: for
    // 100 by 40 they sit at 99 and 39.
    const int32_t right = r.Right - 1, bottom = r.Bottom - 1;
    canvas.Pen().SetColor(clBlack);
    canvas.Pen().SetStyle(psSolid);
    canvas.Pen().SetWidth(1);
    const TPoint corners[4][3] = {
        {{r.Left, r.Top + mark}, {r.Left, r.Top}, {r.Left + mark, r.Top}},
        {{right - mark, r.Top}, {right, r.Top}, {right, r.Top + mark}},
        {{r.Left, bottom - mark}, {r.Left, bottom}, {r.Left + mark, bottom}},
        {{right - mark, bottom}, {right, bottom}, {right, bottom - mark}},
    };
    for (const auto& corner : corners) {
        canvas.MoveTo(corner[0].X, corner[0].Y);
        canvas.LineTo(corner[1].X, corner[1].Y);
        canvas.LineTo(corner[2].X, corner[2].Y);
    }
}

void TVQCustomControl::CalcWastedPixels(TRect& pixels) const {
    // A negative border width counts as 0, so a border never makes the element smaller than its
    // client area here.
    const int32_t w = std::max(FBorders->GetWidth(), 0);
    pixels.Left = FBorders->CanDrawLeft() ? w : 0;
    pixels.Top = FBorders->CanDrawTop() ? w : 0;
    pixels.Right = FBorders->CanDrawRight() ? w : 0;
    pixels.Bottom = FBorders->CanDrawBottom() ? w : 0;
}

void TVQCustomControl::CalcPrintClientRect(TRect& rect) const {
    CalcPrintBoundsRect(rect);
    const int32_t w = FBorders->GetWidth();
    if (w <= 0) return;
    if (FBorders->CanDrawLeft()) rect.Left += w;
    if (FBorders->CanDrawTop()) rect.Top += w;
    if (FBorders->CanDrawRight()) rect.Right -= w;
    if (FBorders->CanDrawBottom()) rect.Bottom -= w;
}

void TVQCustomControl::CalcPrintBoundsRect(TRect& rect) const {
    rect = GetBoundsRect();
    const TControl* site = FindParentSite();
    // Adds the offsets of controls lying between the element and its site, as the site's surface
    // is drawn in site coordinates. An element at left 5 in a host control at left 20 prints at
    // 25. Without a site the sum runs over all ancestors.
    for (TControl* p = GetParent(); p != site; p = p->GetParent()) {
        rect.Left += p->GetLeft();
        rect.Right += p->GetLeft();
        rect.Top += p->GetTop();
        rect.Bottom += p->GetTop();
    }
}

void TVQCustomControl::CalcPrintSizeRect(TRect& rect) const {
    rect = Rect(0, 0, GetWidth(), GetHeight());
}

void TVQCustomControl::CalcSizeRect(TRect& rect) const {
    rect = Rect(0, 0, GetWidth(), GetHeight());
}

std::string TVQCustomControl::InternalMakeCaption() {
    return GetCaption();
}

void TVQCustomControl::InternalPrint() {
    CustomControlPrint();
}

void TVQCustomControl::InternalMeasureHeight() {
    // Setting the caption is what changes the size: SetCaption calls AdjustBounds unless sizing is
    // deferred.
    SetCaption(GetMadeCaption());
}

void TVQCustomControl::CustomControlPrint() {
    TVQGraphicSurface& surface = *RequestParentSurface();
    // The element's address serves as its id, which is distinct among living elements. It is set
    // before the drawing calls, as they are what it should apply to.
    surface.SetGeneratorId(reinterpret_cast<intptr_t>(this));
    NewGroupId();
    TRect r;
    CalcPrintBoundsRect(r);
    if (!FTransparent) {
        TBrush brush;
        brush.SetColor(GetColor());
        brush.SetStyle(bsSolid);
        surface.SetBrush(brush);
        surface.FillRect(r);
    }
    // Drawn after the fill, which covers the whole rectangle and would otherwise paint over the
    // borders.
    FBorders->PaintTo(surface, r);
}

void TVQCustomControl::DoBeforePrint(bool& printIt) {
    if (BeforePrint) BeforePrint(this, printIt);
}

void TVQCustomControl::DoBeforeText(std::string& text, bool& printIt) {
    if (BeforeText) BeforeText(this, text, printIt);
}

void TVQCustomControl::DoAfterPrint() {
    if (AfterPrint) AfterPrint(this);
}

void TVQCustomControl::DoOnMeasureHeight() {
    if (OnMeasureHeight) OnMeasureHeight(this);
}

// Statics.

void TVQCustomControl::PrepareStatics() {
    if (!GetEnabled()) return;
    const auto children = GetChildren();
    for (const TVQChild& child : children->InCreationOrder) {
        TVQCustomControl* e = child.Element;
        // Host controls have nothing to prepare, and a site that is not a panel is left out here
        // just as in PrintStatics.
        if (!e || (e->IsSite() && !e->IsPanel())) continue;
        // CanPrint may set the caption several times through its handlers. While this is on,
        // SetCaption only notes that sizing is wanted, and the AdjustBounds below does it once.
        e->FDeferSizing = true;
        e->FSizingDeferred = false;
        bool printIt = false;
        try {
            printIt = e->CanPrint();
        } catch (...) {
            // Without this, an element whose handler threw would no longer size itself when its
            // caption changes.
            e->FDeferSizing = false;
            throw;
        }
        e->FDeferSizing = false;
        if (printIt) {
            e->AdjustBounds();
            // Sized a second time as before wherever that can still change something: bounds
            // that a fixed size, a holder or the site changed, children, held elements.
            if (e->FSizingDeferred && (!e->FSizedAsAsked || e->IsSite() || !e->FHoldeds.empty()))
                e->AdjustBounds();
            // A panel's children are prepared after the panel has its size, and not at all if the
            // panel was refused.
            if (e->IsPanel()) e->PrepareStatics();
        }
    }
}

void TVQCustomControl::PrintStatics() {
    if (!GetEnabled()) return;
    const auto children = GetChildren();
    for (const auto& [child, element] : children->InCreationOrder) {
        if (TVQCustomControl* e = element) {
            // FCouldPrint is the answer from PrepareStatics, so that pass has to come first;
            // otherwise an answer from an earlier cycle would decide.
            if ((!e->IsSite() || e->IsPanel()) && e->FCouldPrint) {
                e->Print();
                e->DoAfterPrint();
            }
            continue;
        }
        if (!child->GetVisible() || child->GetWidth() <= 0 || child->GetHeight() <= 0) continue;
        // A host control inside the site: its painted face as a picture.
        TVQGraphicSurface* surface = IsSite() ? GetSiteSurface() : FindParentSurface();
        if (!surface) continue;
        // A site's own surface uses the coordinates of its children, so the origin stays at zero.
        // If this element is not a site, the picture goes to the surrounding site's surface and
        // needs this element's place there: at left 30, a child at left 5 is drawn at 35.
        TRect origin = Rect(0, 0, 0, 0);
        if (!IsSite()) CalcPrintBoundsRect(origin);
        TBitmap face(child->GetWidth(), child->GetHeight());
        if (!child->PaintTo(face.Canvas())) continue;
        surface->Draw(origin.Left + child->GetLeft(), origin.Top + child->GetTop(), &face);
    }
}

// Captions.

const std::string& TVQCustomControl::GetDefaultCaption() const {
    // The friendly name goes before the component name. The result refers to a member, so it lives
    // no longer than the element.
    return FFriendlyName.empty() ? GetName() : FFriendlyName;
}

const std::string& TVQCustomControl::GetCaption() const {
    // While preparing, the text of the current record hides the stored caption, which stays
    // untouched. An empty caption shows the default only while designing.
    if (IsPreparing()) return FPreparingCaption;
    if (FCaption.empty() && IsDesigning()) return GetDefaultCaption();
    return FCaption;
}

void TVQCustomControl::SetCaption(const std::string& value) {
    // Counts each assignment, even of the same text.
    ++FCaptionCount;
    FPreparingCaption = value;
    // While designing, the default caption is stored as empty, so it keeps following the name: an
    // element Label1 captioned "Label1" and renamed to Title shows "Title".
    if (!IsPreparing()) FCaption = IsDesigning() && value == GetDefaultCaption() ? "" : value;
    if (FDeferSizing)
        FSizingDeferred = true;
    else
        AdjustBounds();
    Invalidate();
}

// True for elements that only fill space: the pager is completing a page, or the skipper is
// printing a blank record. GetMadeCaption then gives an empty text, so the element keeps its place
// without showing data.
bool TVQCustomControl::IsBallast() const {
    if (const TVQCustomControl* pager = FindParentPager(); pager && pager->IsCompleting())
        return true;
    const TVQCustomControl* skipper = FindParentSkipper();
    return skipper && skipper->IsBlankingRecord();
}

std::string TVQCustomControl::GetMadeCaption() {
    return IsBallast() ? std::string() : InternalMakeCaption();
}

// Rectangles.

TRect TVQCustomControl::GetClientRect() const {
    TRect r;
    CalcSizeRect(r);
    const int32_t w = FBorders->GetWidth();
    if (w <= 0) return r;
    // Leaves one more pixel free than the border is thick. With a width of 1 on all sides, a 100
    // pixel wide element has a client area from 2 to 98.
    if (FBorders->CanDrawLeft()) r.Left += w + 1;
    if (FBorders->CanDrawTop()) r.Top += w + 1;
    if (FBorders->CanDrawRight()) r.Right -= w + 1;
    if (FBorders->CanDrawBottom()) r.Bottom -= w + 1;
    return r;
}

void TVQCustomControl::SetClientRect(const TRect& rect) {
    TRect wasted;
    CalcWastedPixels(wasted);
    SetBoundsRect(Rect(rect.Left - wasted.Left, rect.Top - wasted.Top, rect.Right + wasted.Right,
                       rect.Bottom + wasted.Bottom));
}

void TVQCustomControl::SetClientWidth(int32_t width) {
    // Adds the difference between the wanted and the present client width, so borders are
    // accounted for without being computed here: at width 100 with a client width of 96, asking
    // for 50 gives 54.
    SetBounds(GetLeft(), GetTop(), GetWidth() + width - ClientWidth(), GetHeight());
}

void TVQCustomControl::SetClientHeight(int32_t height) {
    SetBounds(GetLeft(), GetTop(), GetWidth(), GetHeight() + height - ClientHeight());
}

void TVQCustomControl::Paint(TCanvas& canvas) {
    TRect r;
    CalcSizeRect(r);
    canvas.Brush().SetColor(GetColor());
    canvas.Brush().SetStyle(bsSolid);
    canvas.FillRect(r);
    FBorders->PaintTo(canvas, r);
}

// Properties.

void TVQCustomControl::SetAlign(TVQControlAlign value) {
    if (value == FAlign) return;
    // Alignment and anchors exclude each other; SetAnchors resets the alignment in the same way.
    if (value != faNone) FAnchors = {};
    const TVQControlAlign old = FAlign;
    FAlign = value;
    // Asks whether a direction that was the element's own, or becomes so, needs its natural size
    // again. From faNone to faLeft or from faTop to faLeft it does; from faNone to faClient it
    // does not, as the site then decides both directions.
    if ((!IsHeightDictated(old) && !IsWidthDictated(value)) ||
        (!IsWidthDictated(old) && !IsHeightDictated(value))) {
        // The element takes its own size first. The field is switched directly: the setter
        // would come back here.
        FAlign = faNone;
        // The new alignment must be in place afterwards even if sizing throws, or the element
        // would stay at faNone.
        try {
            AdjustBounds();
        } catch (...) {
            FAlign = value;
            throw;
        }
        FAlign = value;
    }
    Realign();
}

void TVQCustomControl::SetAlignment(TVQTextAlignment value) {
    if (!AssignIfChanged(FAlignment, value)) return;
    Invalidate();
}

void TVQCustomControl::SetAnchors(TVQControlAnchors value) {
    if (!value.Empty()) FAlign = faNone;
    FAnchors = value;
}

void TVQCustomControl::SetAutoSize(bool value) {
    if (!AssignIfChanged(FAutoSize, value)) return;
    // Only switching on changes the size; switching off leaves the element as large as it is.
    if (value) AdjustBounds();
    Invalidate();
}

void TVQCustomControl::SetAutoExpand(bool value) {
    if (!AssignIfChanged(FAutoExpand, value)) return;
    if (value) AdjustBounds();
    Invalidate();
}

void TVQCustomControl::SetAutoTrunc(bool value) {
    if (!AssignIfChanged(FAutoTrunc, value)) return;
    if (value) AdjustBounds();
}

// Takes over the object; null and the object already in use are ignored. The new borders need this
// element as their parent control to report later changes, and the element is sized again because
// border thickness may differ.
void TVQCustomControl::SetBorders(std::unique_ptr<TVQBorders> borders) {
    if (!borders || borders.get() == FBorders.get()) return;
    FBorders = std::move(borders);
    FBorders->SetParentControl(this);
    SettingsChanged(scBounds);
}

void TVQCustomControl::SetRealBounds(std::unique_ptr<TVQRealBounds> bounds) {
    if (!bounds || bounds.get() == FRealBounds.get()) return;
    FRealBounds = std::move(bounds);
    FRealBounds->SetParentControl(this);
}

void TVQCustomControl::SetLayout(TVQTextLayout value) {
    if (!AssignIfChanged(FLayout, value)) return;
    Invalidate();
}

// Turning transparency on also drops the element's own colour: a report becomes white, other
// elements take the parent's. The flag is stored after that, since the colour change can pass
// through ColorChanged, which may clear it.
void TVQCustomControl::SetTransparent(bool value) {
    if (value) {
        if (IsReport())
            SetColor(clWhite);
        else
            SetParentColor(true);
    }
    FTransparent = value;
    Invalidate();
}

// Loading is exempt because Transparent is a stored property of its own, and a colour read after
// it would otherwise undo it. White is exempt because it is the colour SetTransparent gives a
// report.
void TVQCustomControl::ColorChanged() {
    // Taking the parent's colour is no choice of this element's and keeps it transparent.
    if (!IsLoading() && !TakingParentColor() && GetColor() != clWhite) FTransparent = false;
    TControl::ColorChanged();
}

void TVQCustomControl::FontChanged() {
    AdjustBounds();
    Invalidate();
}

void TVQCustomControl::SetName(const std::string& name) {
    TControl::SetName(name);
    // The name can be the default caption, so renaming may change the text and with it the size.
    AdjustBounds();
    Invalidate();
}

// An empty value or the element's own name clears the friendly name. Other names must be
// identifiers and differ, ignoring case, from the friendly names of elements with the same owner.
// An invalid one is dropped while loading, so that the form can still be read, and is an error at
// other times.
void TVQCustomControl::SetFriendlyName(const std::string& value) {
    if (value == FFriendlyName) return;
    std::string name = value;
    if (value.empty() || SameText(value, GetName())) {
        name.clear();
    } else if (IsValidIdentifier(value)) {
        if (const TComponent* owner = GetOwner())
            for (int i = 0; i < owner->ComponentCount(); ++i) {
                const auto* e = dynamic_cast<const TVQCustomControl*>(owner->GetComponent(i));
                if (e && e != this && SameText(e->FFriendlyName, value))
                    throw Exception(LocaleStrings.LS_DuplicateNameStr + " \"" + value + "\"");
            }
    } else if (IsLoading()) {
        name.clear();
    } else {
        throw Exception(LocaleStrings.LS_InvalidNameStr + " \"" + value + "\"");
    }
    if (!AssignIfChanged(FFriendlyName, name)) return;
    AdjustBounds();
    Invalidate();
}

// The width is free only if neither the site's alignment nor automatic sizing in that direction
// decides it. AdjustToHolder asks this before copying a holder's width.
bool TVQCustomControl::CanSetWidth() const {
    return !IsWidthDictated(FAlign) && !(FAutoSize && FAutoSizeDir.Contains(asWidthDir));
}

bool TVQCustomControl::CanSetHeight() const {
    return !IsHeightDictated(FAlign) && !(FAutoSize && FAutoSizeDir.Contains(asHeightDir));
}

void TVQCustomControl::SettingsChanged(TVQSettingsChange change) {
    // Anything but a pure repaint may have changed the space the content needs.
    if (change != scRepaint) AdjustBounds();
    Invalidate();
}

TControl* TVQCustomControl::CheckParent(TControl* parent) const {
    TControl* p = parent;
    // A band dropped on another band becomes its sibling, not its child.
    if (IsBand())
        if (TVQCustomControl* e = AsElement(p); e && e->IsBand()) p = e->GetParent();
    // Bands and pagers do not stay inside panels: a band put on a panel within a report goes to
    // the report itself. The walk ends at the first parent that is no panel, or at null.
    if (IsBand() || IsPager())
        while (p) {
            TVQCustomControl* e = AsElement(p);
            if (!e || !e->IsPanel()) break;
            p = p->GetParent();
        }
    return p;
}

void TVQCustomControl::SetParent(TControl* parent) {
    TControl::SetParent(CheckParent(parent));
    if (GetParent()) {
        AdjustBounds();
        Realign();
    }
}

// Holders.

TPoint TVQCustomControl::AbsolutePosition() const {
    return AbsoluteOf(this);
}

void TVQCustomControl::Hold(TVQCustomControl* element, int slot) {
    if (!element || element == this) return;
    // An element that uses this holder in both slots is listed once.
    if (std::find(FHoldeds.begin(), FHoldeds.end(), element) == FHoldeds.end())
        FHoldeds.push_back(element);
    // The offset is taken from the positions at the moment of linking, in absolute coordinates
    // because the two may have different parents. A holder at (100, 50) and an element at (130,
    // 90) give (30, 40). It has to be stored before AdjustBounds, which reads it.
    const TPoint mine = AbsolutePosition(), theirs = element->AbsolutePosition();
    (slot == 0 ? element->FHolderOffset : element->FSecondHolderOffset) =
        Point(theirs.X - mine.X, theirs.Y - mine.Y);
    element->AdjustBounds();
}

void TVQCustomControl::Unhold(TVQCustomControl* element) {
    FHoldeds.erase(std::remove(FHoldeds.begin(), FHoldeds.end(), element), FHoldeds.end());
}

void TVQCustomControl::LinkHolder(TVQCustomControl*& field, int slot, TVQCustomControl* holder) {
    if (holder == field) return;
    // Holding on to oneself would follow oneself; it is refused rather than ignored, so that a
    // stored form that asks for it is reported.
    if (holder == this) throw EInvalidOperation(GetName() + " cannot hold on to itself");
    TVQCustomControl* other = slot == 0 ? FSecondHolder : FHolder;
    // The holder has one list entry for both slots, so the element is taken off only if the other
    // slot does not point to the same holder.
    if (field && field != other) field->Unhold(this);
    // Set before Hold, whose sizing reaches AdjustToHolder and finds the holder through this
    // field.
    field = holder;
    if (!holder) return;
    // Lets Notification clear the link when the holder is destroyed first.
    FreeNotification(holder);
    holder->Hold(this, slot);
}

void TVQCustomControl::SetHolder(TVQCustomControl* holder) {
    LinkHolder(FHolder, 0, holder);
}

void TVQCustomControl::SetSecondHolder(TVQCustomControl* holder) {
    LinkHolder(FSecondHolder, 1, holder);
}

void TVQCustomControl::SetHoldStyle(TVQHoldStyle style) {
    if (!AssignIfChanged(FHoldStyle, style)) return;
    if (FHolder) {
        // Letting go and holding again takes a fresh offset from the present position, so the new
        // style starts from where the element stands.
        FHolder->Unhold(this);
        FHolder->Hold(this, 0);
    }
}

void TVQCustomControl::SetSecondHoldStyle(TVQHoldStyle style) {
    if (!AssignIfChanged(FSecondHoldStyle, style)) return;
    if (FSecondHolder) {
        FSecondHolder->Unhold(this);
        FSecondHolder->Hold(this, 1);
    }
}

// Works out the place a holder dictates, in coordinates of the element's own parent. Take a holder
// 200 wide at absolute X 100, a parent at 20 and a right-justified, auto-sized element 50 wide:
// hsAsColumn gives 100 + 150 - 20 = 230, so the right edges meet at 300. Styles that only copy a
// size leave the position alone.
void TVQCustomControl::AdjustToHolder(const TVQCustomControl* holder, int32_t& left, int32_t& top,
                                      int32_t& width, int32_t& height) const {
    if (!holder || (holder != FHolder && holder != FSecondHolder)) return;
    const bool first = holder == FHolder;
    const TVQHoldStyle style = first ? FHoldStyle : FSecondHoldStyle;
    const TPoint offset = first ? FHolderOffset : FSecondHolderOffset;
    int32_t alignOffset = 0, layoutOffset = 0;
    if (FAlignment == taRightJustify) alignOffset = holder->GetWidth() - width;
    if (FAlignment == taCenter) alignOffset = (holder->GetWidth() - width) / 2;
    if (FLayout == tlCenter) layoutOffset = (holder->GetHeight() - height) / 2;
    if (FLayout == tlBottom) layoutOffset = holder->GetHeight() - height;
    const TPoint at = holder->AbsolutePosition();
    const TPoint parent = AbsoluteOf(GetParent());
    const bool horizontally = style == hsHorizontally || style == hsRelatively;
    const bool vertically = style == hsVertically || style == hsRelatively;
    if (style == hsAsColumn) left = at.X + alignOffset - parent.X;
    if (horizontally) left = at.X + offset.X + alignOffset - parent.X;
    if (vertically) top = at.Y + offset.Y + layoutOffset - parent.Y;
    const bool copyWidth = style == hsAsColumn || style == hsCopyWidth || style == hsCopySize;
    const bool copyHeight = style == hsCopyHeight || style == hsCopySize;
    if (copyWidth && CanSetWidth()) width = holder->GetWidth();
    if (copyHeight && CanSetHeight()) height = holder->GetHeight();
}

void TVQCustomControl::RealignHoldeds() {
    if (FControlState.Contains(stAdjustingHoldeds)) return;
    // Two elements that hold on to each other would otherwise realign one another endlessly. The
    // loop runs over a copy, so changes to the list meanwhile do not disturb it.
    TStateGuard guard(*this, stAdjustingHoldeds);
    for (TVQCustomControl* held : std::vector<TVQCustomControl*>(FHoldeds))
        held->AdjustBounds();
}

void TVQCustomControl::ExpandParentSite() {
    if (IsLoading() || FControlState.Contains(stRestoringBounds) ||
        FControlState.Contains(stExpandingParent))
        return;
    TStateGuard guard(*this, stExpandingParent);
    // Growing by nothing would only realign a site whose size and children's places stay.
    const int32_t dW = GetWidth() - FOldBoundsRect.Width();
    const int32_t dH = GetHeight() - FOldBoundsRect.Height();
    // Finds the nearest site that is free to change in the given direction. Sites whose size is
    // dictated by their own alignment are passed over, and the search goes on outwards.
    auto nearest = [this](bool (*dictated)(TVQControlAlign)) -> TVQCustomControl* {
        for (TVQCustomControl* e : EnclosingElements())
            if (e->IsSite() && !dictated(e->FAlign)) return e;
        return nullptr;
    };
    // If the site dictates the element's width, a change of it came from the site and must not be
    // passed back. Otherwise an AutoSize site measures itself, while an AutoExpand site follows
    // the difference only for elements with beSiteExpander: an element going from 20 to 35 wide
    // takes a site from 100 to 115.
    if (!IsWidthDictated(FAlign))
        if (TVQCustomControl* site = nearest(&IsWidthDictated);
            site && site->FAutoSizeDir.Contains(asWidthDir)) {
            if (site->FAutoSize)
                site->AdjustBounds();
            else if (dW != 0 && site->FAutoExpand && FBehavior.Contains(beSiteExpander))
                site->SetWidth(site->GetWidth() + dW);
        }
    if (!IsHeightDictated(FAlign))
        if (TVQCustomControl* site = nearest(&IsHeightDictated);
            site && site->FAutoSizeDir.Contains(asHeightDir)) {
            if (site->FAutoSize)
                site->AdjustBounds();
            else if (dH != 0 && site->FAutoExpand && FBehavior.Contains(beSiteExpander))
                site->SetHeight(site->GetHeight() + dH);
        }
}

void TVQCustomControl::Notification(TComponent* component, TOperation operation) {
    TControl::Notification(component, operation);
    if (operation != opRemove) return;
    // The component is being removed, so its pointer is only compared, not used. It may be a
    // holder in both slots and a held element as well.
    if (component == FHolder) FHolder = nullptr;
    if (component == FSecondHolder) FSecondHolder = nullptr;
    FHoldeds.erase(std::remove(FHoldeds.begin(), FHoldeds.end(), component), FHoldeds.end());
}

void TVQCustomControl::Loaded() {
    TControl::Loaded();
}

// Data-bound controls.

TVQCustomDBControl::TVQCustomDBControl(TComponent* owner) : TVQCustomControl(owner) {
    SetBounds(GetLeft(), GetTop(), 65, 17);
}

TVQCustomDBControl::~TVQCustomDBControl() = default;

void TVQCustomDBControl::SetDataField(const std::string& value) {
    if (!AssignIfChanged(FDataField, value)) return;
    // While designing, the field name can be the caption, so it is made anew.
    MakeCaption();
}

void TVQCustomDBControl::SetDataSource(TDataSource* value) {
    if (value == FDataSource) return;
    // The notification from the old source is given up before the new one is asked for.
    // Notification clears the pointer when the source is destroyed.
    if (FDataSource) RemoveFreeNotification(FDataSource);
    FDataSource = value;
    if (value) FreeNotification(value);
    Invalidate();
}

TDataSet* TVQCustomDBControl::GetDataSet() const {
    return FDataSource ? FDataSource->GetDataSet() : nullptr;
}

TField* RequireDataField(const TVQCustomControl& element, TDataSet* dataSet,
                         const std::string& fieldName) {
    // No data set or no field name means the element is not bound, which is no error and gives
    // null. A name the data set does not know throws, naming the element and the field.
    if (!dataSet || fieldName.empty()) return nullptr;
    TField* field = dataSet->FindField(fieldName);
    if (!field)
        throw Exception(LocaleStrings.LS_NotFoundStr + ": " + element.GetName() + ".DataField \"" +
                        fieldName + "\"");
    return field;
}

TField* TVQCustomDBControl::GetField() const {
    return RequireDataField(*this, GetDataSet(), FDataField);
}

std::string TVQCustomDBControl::InternalMakeCaption() {
    if (IsPreparing()) {
        TField* field = GetField();
        const TDataSet* dataSet = GetDataSet();
        // A field that was found implies a data set, so testing the field first makes the pointer
        // valid here. A closed data set or one past its last record gives an empty text.
        if (field && dataSet->GetActive() && !dataSet->Eof())
            return SmartGetFieldDisplayText(*field);
        return std::string();
    }
    // Outside preparing, the caption shows what the element stands for: its friendly name, else
    // its field, else its component name.
    if (!FFriendlyName.empty()) return FFriendlyName;
    if (!FDataField.empty()) return FDataField;
    return GetName();
}

void TVQCustomDBControl::Notification(TComponent* component, TOperation operation) {
    TVQCustomControl::Notification(component, operation);
    if (operation == opRemove && component == FDataSource) FDataSource = nullptr;
}

} // namespace vq
