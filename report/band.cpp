// Bands and the detail grid: printing, placement on the page and splitting across pages.
#include "kolvex/report/band.h"

#include "kolvex/platform/canvas.h"
#include "kolvex/report/pager.h"
#include "kolvex/utils/assign.h"
#include "kolvex/utils/internal/rounding.h"
#include "kolvex/utils/scopeguard.h"

#include <algorithm>

namespace vq {

// Bands.

TVQCustomBand::TVQCustomBand(TComponent* owner) : TVQCustomBandSet(owner) {
    SetKind(ekBand, true);
    FIntegralHeight = true;
    FAutoExpand = true;
    FAutoSizeDir = {asHeightDir};
    SetBounds(GetLeft(), GetTop(), 185, 16);
    SetAlign(faTop);
}

TVQCustomBand::~TVQCustomBand() {
    // The pager is told through BandsChanged with this band's address, so it can let go of the
    // pointer before the band is gone.
    NotifyPager(GetParent(), false);
}

void TVQCustomBand::NotifyPager(TControl* parent, bool inserted) {
    // A parent that is not a pager is ignored. A pager gets nullptr for an insertion and the band
    // itself for a removal.
    auto* pager = dynamic_cast<TVQCustomPager*>(parent);
    if (!pager) return;
    pager->BandsChanged(inserted ? nullptr : this);
}

void TVQCustomBand::SetParent(TControl* parent) {
    TControl* old = GetParent();
    TVQCustomBandSet::SetParent(parent);
    // The test reads the parent back after the base call, so an assignment that changes nothing
    // sends no notice. The old pager hears of the loss before the new one hears of the gain.
    if (old == GetParent()) return;
    NotifyPager(old, false);
    NotifyPager(GetParent(), true);
}

TVQCustomPager& TVQCustomBand::Pager() const {
    TVQCustomControl* pager = GetEnclosingPager();
    // The cast is unchecked: both the enclosing pager and the requested one must really be a
    // TVQCustomPager.
    return *static_cast<TVQCustomPager*>(pager ? pager : RequestParentPager());
}

TVQCustomPager& TVQCustomBand::Report() const {
    TVQCustomControl* report = GetEnclosingReport();
    return *static_cast<TVQCustomPager*>(report ? report : RequestParentReport());
}

bool TVQCustomBand::IsDataBand() const {
    return (FBandType == btDetail || FBandType == btSummary) && !IsBallast();
}

// OnCompute runs at each call, and a detail band asks both in InternalPrint and in SurfaceClosed,
// so a handler must expect repeated calls for one band.
bool TVQCustomBand::CanCompute() {
    bool computeIt = FComputable;
    if (OnCompute) OnCompute(this, computeIt);
    return computeIt;
}

std::string TVQCustomBand::GetBandTypeName() const {
    // Indexed by the enumeration value, so the order here must follow TVQBandType.
    static const char* const names[BandTypeCount] = {
        "Header", "Title", "ColumnHeader", "Detail", "ColumnFooter", "Summary", "Footer"};
    return names[FBandType];
}

void TVQCustomBand::SetBandType(TVQBandType value) {
    if (!AssignIfChanged(FBandType, value)) return;
    // A change of type is reported like an insertion, with nullptr, since the band stays in its
    // pager.
    NotifyPager(GetParent(), true);
    Realign();
    Invalidate();
}

TVQCustomBand* TVQCustomBand::FirstOfGroup() const {
    const TControl* parent = GetParent();
    // Index 0 means no group, so ungrouped bands are not matched with one another.
    if (!parent || FGroupIndex <= 0) return nullptr;
    for (TControl* c : parent->Controls())
        if (auto* band = dynamic_cast<TVQCustomBand*>(c);
            band && band != this && band->FGroupIndex == FGroupIndex)
            return band;
    return nullptr;
}

void TVQCustomBand::SetCarbonCopies(int32_t value) {
    FCarbonCopies = std::max(value, 1);
    if (FGroupIndex <= 0 || !GetParent()) return;
    // The siblings' fields are written directly. Going through their setters would make each of
    // them write back to the whole group without end.
    for (TControl* c : GetParent()->Controls())
        if (auto* band = dynamic_cast<TVQCustomBand*>(c);
            band && band != this && band->FGroupIndex == FGroupIndex)
            band->FCarbonCopies = FCarbonCopies;
}

void TVQCustomBand::SetGroupIndex(int32_t value) {
    FGroupIndex = std::max(value, 0);
    // The band that joins takes over the value of the group. FGroupIndex must be set before this,
    // as FirstOfGroup compares against it; without another member the band keeps its own copies.
    if (const TVQCustomBand* first = FirstOfGroup()) FCarbonCopies = first->FCarbonCopies;
}

void TVQCustomBand::Initialize() {
    TVQCustomBandSet::Initialize();
    FCarbonIndex = 0;
}

bool TVQCustomBand::HasBackground() const {
    if (!FTransparent || OnDraw) return true;
    // A gradient between two equal colours shows nothing, so it does not count as a background.
    if (FDegrade->GetDirection() != ddNone && FDegrade->GetOppositeColor() != GetColor())
        return true;
    const TGraphic* picture = FBackground->GetPicture().GetGraphic();
    if (picture && !picture->Empty()) return true;
    const TRect borders = CalcPrintBordersPixels();
    return borders.Left > 0 || borders.Top > 0 || borders.Right > 0 || borders.Bottom > 0;
}

// Print cycle.

void TVQCustomBand::InternalPrint() {
    // The flag turns at every print that has the green bar on: starting from false, the first
    // print is plain, the second shaded, the third plain. It turns before the try block, so a
    // print that throws still uses up its turn.
    const bool shade = FGreenBarPrint && GreenBarFlag;
    if (FGreenBarPrint) GreenBarFlag = !GreenBarFlag;
    // The shade is for this print only: the colour, the parent colour and the transparency
    // come back together, so nothing of it stays in the design.
    const TColor color = GetColor();
    const bool parentColor = GetParentColor();
    const bool transparent = FTransparent;
    auto restore = [&] {
        if (!shade) return;
        SetColor(color);
        if (parentColor) SetParentColor(true);
        FTransparent = transparent;
    };
    if (shade) SetColor(FGreenBarColor);
    try {
        // IsBallast is asked last, so OnCompute is raised for ballast details too, though these do
        // not accumulate.
        const bool computed = FBandType == btDetail && CanCompute() && !IsBallast();
        // Carbon copies repeat the print, not the record: only the first one accumulates.
        const bool accumulates = computed && FCarbonIndex == 0;
        // The band computes before its content prints and the pager after it. While the detail
        // prints, the pager has therefore not been given this record yet.
        if (accumulates) ComputeDetail(this);
        TVQCustomBandSet::InternalPrint();
        if (accumulates) Pager().ComputeDetail(this);
        // The count goes up through the whole chain of pagers: a detail in a pager nested in the
        // report raises both. Carbon copies count here as well, unlike in the accumulation above.
        if (computed || FBandType == btSummary)
            for (TVQCustomPager* p = &Pager(); p; p = p->EnclosingPager())
                p->IncDataBandPrinted();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void TVQCustomBand::SurfaceClosed() {
    TVQCustomBandSet::SurfaceClosed();
    // This count is what ThrowSurface compares with the pager's maximum of bands.
    if (FBandType == btDetail && CanCompute()) Pager().IncDetailsInSurface();
    if (FPageBreaking == pbAfterPrint) Report().InvalidatePage();
}

void TVQCustomBand::MarkPrintPosition() {
    FPrintPosition = Point(GetLeft(), Pager().GetRelativePagerRow());
    FPrintSize = Point(GetWidth(), GetHeight());
}

bool TVQCustomBand::HeightFits(int32_t height, int32_t& available) {
    const TVQCustomPager& pager = Pager();
    // A summary may use the space down to the footer; other bands stop at the column footer row.
    // With a limit of 1000 and the pager at row 940, available is 60, so a height of 80 does not
    // fit. Past the limit, available is negative.
    const int32_t limit = FBandType == btSummary ? pager.GetRelativeFooterRow()
                                                 : pager.GetRelativeColumnFooterRowNoSummary();
    available = limit - pager.GetRelativePagerRow();
    return available >= height;
}

bool TVQCustomBand::FitsOnPage(int32_t height) {
    int32_t available = 0;
    return HeightFits(height, available);
}

void TVQCustomBand::SkipToNextPosition(int32_t width, int32_t height) {
    (void)width;
    TVQCustomPager& pager = Pager();
    pager.SetRelativePagerRow(pager.GetRelativePagerRow() + height);
}

bool TVQCustomBand::StandsFirst() const {
    const TVQCustomPager& pager = Pager();
    return pager.IsFreshRow(pager.GetRelativePagerRow());
}

void TVQCustomBand::OverflowNewPage() {
    TVQCustomPager& pager = Pager();
    // A nested pager that has printed no data band yet moves whole, with its headers.
    pager.InternalNewPage(this, pager.EnclosingPager() && !pager.IsSatisfied());
}

void TVQCustomBand::ForcedNewPage() {
    TVQCustomPager& pager = Pager();
    // Unlike OverflowNewPage, this does not ask for an enclosing pager, so an outermost pager that
    // is not satisfied passes true as well.
    pager.InternalNewPage(this, !pager.IsSatisfied());
}

void TVQCustomBand::VerticalExceeded() {
    OverflowNewPage();
    // The pager's row is another one after the break, and ThrowSurface reads FPrintPosition right
    // after this call.
    MarkPrintPosition();
}

void TVQCustomBand::CheckPageBreak() {
    // HeightFits measures against the column footer row, so bands that belong at or below it could
    // be sent to a new page for nothing.
    if (FBandType == btColumnFooter || FBandType == btFooter) return;
    int32_t available = 0;
    if (HeightFits(GetHeight(), available)) return;
    // A band that may be split stays when the room holds its smallest piece. With height 80, room
    // 60 and a minimum of 20 it stays, and ThrowSurface cuts it.
    if (!FIntegralHeight && available >= GetMinHeight()) return;
    // A new page would leave the same room: the band goes here.
    if (StandsFirst()) return;
    VerticalExceeded();
}

void TVQCustomBand::ThrowSurface() {
    TVQCustomPager& pager = Pager();
    TVQCustomPager& report = Report();
    // A break before print waits until the report has printed a data band, so the report does not
    // begin with one. With a maximum of 3, a detail that finds 3 details counted goes to a new
    // page, unless the pager is completing.
    const bool forced =
        (IsDataBand() && report.GetNewPageNeeded()) ||
        (FPageBreaking == pbBeforePrint && report.GetDataBandPrinted() > 0) ||
        (FBandType == btDetail && pager.GetMaxBands() > 0 &&
         pager.GetDetailsInSurface() >= pager.GetMaxBands() && !pager.IsCompleting());
    if (forced) ForcedNewPage();

    // This comes after the forced break, because the rows asked for belong to the page the band
    // will really stand on.
    if (FAlignToBottom || FBandType == btFooter) {
        switch (FBandType) {
        case btColumnFooter:
            pager.GoColumnFooterRow();
            break;
        case btSummary:
            // A summary whose row has been reached or passed goes to a new page first: at row 900
            // with a summary row of 850, moving there directly would go back over printed bands.
            if (pager.GetRelativePagerRow() >= pager.GetRelativeSummaryRow()) ForcedNewPage();
            pager.GoSummaryRow();
            break;
        case btFooter:
            pager.GoFooterRow();
            break;
        default:
            break;
        }
    }

    // The position is taken from the pager's row, so it must follow every break and move above.
    MarkPrintPosition();
    const int32_t width = FPrintSize.X, height = FPrintSize.Y;
    const bool tested = FBandType != btColumnFooter && FBandType != btFooter;
    const bool background = GetEnabled() && HasBackground();
    int32_t placed = 0, piece = 0;
    // After a new page for a piece: an integral band goes there whole, another is tested
    // once more (it stands first there and is cut if it must), then placed.
    int retests = 0;
    bool untested = false;
    // The variable placed counts the rows already on paper, piece those to go next. With height
    // 250, room for 100 and a free row at 96, the first pass copies rows 0 to 96. After the new
    // page the remaining 154 rows fit and are moved. A height of 0 skips the loop.
    while (placed < height) {
        piece = height - placed;
        int32_t available = 0;
        if (tested && !untested && !HeightFits(piece, available)) {
            const bool first = StandsFirst();
            bool overflow = false;
            if (FIntegralHeight || available < GetMinHeight()) {
                // On an empty page the band overflows; elsewhere it starts a new one.
                overflow = !first;
            } else {
                int32_t row = 0;
                // The row found counts from the band's top, hence the subtraction of placed below.
                // Demanding row > placed keeps every cut piece above zero height; otherwise the
                // loop would not advance.
                const bool free = GetSiteSurface()->FindFreeRow(placed + available, row) &&
                                  row >= GetMinHeight() && row > placed;
                if (free)
                    piece = row - placed;
                else if (first && available > 0)
                    piece = available; // no row is free, nor would one be on a new page
                else
                    overflow = !first;
            }
            // A band that may be split can move twice in a row without placing anything; the
            // second time sets untested, so the next pass must place a piece and the loop ends.
            if (overflow) {
                VerticalExceeded();
                untested = FIntegralHeight || ++retests > 1;
                continue;
            }
        }
        // Asked for in every pass and not kept, since VerticalExceeded may have opened a page in
        // between.
        TVQGraphicSurface& target = *RequestParentSurface();
        const TPoint at = FPrintPosition;
        const TRect dest = Rect(at.X, at.Y, at.X + width, at.Y + piece);
        if (background) {
            target.SetClipRect(dest);
            const auto clip = OnScopeExit([&target] { target.ResetClipRect(); });
            // The background is laid out for the full height, shifted up by what is already
            // placed, and clipped to the piece, so a gradient or picture runs on over the cut.
            // With placed 96, height 250 and at.Y 40 it spans -56 to 194, of which 40 to 194
            // shows.
            PrepareBackgroundSurface(
                target, Rect(at.X, at.Y - placed, at.X + width, at.Y - placed + height));
        }
        const TRect source = Rect(0, placed, width, placed + piece);
        // The band's surface is cleared when it opens again: the last piece moves.
        if (placed + piece >= height)
            target.MoveRect(dest, *GetSiteSurface(), source);
        else
            target.CopyRect(dest, *GetSiteSurface(), source);
        placed += piece;
        if (placed < height) {
            VerticalExceeded();
            untested = false;
            retests = 0;
        }
    }
    FLastPrintHeight = height;
    // The row advances by the last piece alone, as the earlier pieces lie on pages or columns
    // already left, while FLastPrintHeight keeps the full height.
    SkipToNextPosition(width, piece);
}

void TVQCustomBand::Paint(TCanvas& canvas) {
    TVQCustomBandSet::Paint(canvas);
    const TVQReportFacts* report = FindReportFacts();
    if (!report || report->GetShowDesigners())
        Signup(canvas, GetBandTypeName() + " " + GetName(), false);
}

// Detail grid.

TVQCustomDetailGrid::TVQCustomDetailGrid(TComponent* owner) : TVQCustomBand(owner) {}

TRect TVQCustomDetailGrid::GetClientCellRect(int32_t column, int32_t row) const {
    // In 64 bits: a grid of many columns multiplies its spacing by the count.
    const int64_t spacing = MmToPixels(FColSpacing);
    // Without a fixed width the columns share the band's width less the gaps. For 700 pixels, 3
    // columns and a spacing of 20, a cell is (700 - 40) / 3 = 220 wide, and the cells start at 0,
    // 240 and 480.
    const int64_t width =
        FColWidth > 0
            ? MmToPixels(FColWidth)
            : RoundToInt32((double(GetWidth()) - double(FColCount - 1) * double(spacing)) /
                           FColCount);
    const int64_t height = GetHeight();
    const int64_t left = column * (width + spacing), top = int64_t{row} * height;
    return Rect(ClampToInt32(left), ClampToInt32(top), ClampToInt32(left + width),
                ClampToInt32(top + height));
}

void TVQCustomDetailGrid::CalcEffectiveRect(TRect& rect) const {
    rect = GetClientCellRect(0, 0);
}

TRect TVQCustomDetailGrid::GetClientRect() const {
    TRect client = TVQCustomBand::GetClientRect();
    const TRect cell = GetClientCellRect(0, 0);
    client.Right = std::min(client.Right, cell.Right);
    client.Bottom = std::min(client.Bottom, cell.Bottom);
    return client;
}

void TVQCustomDetailGrid::Initialize() {
    TVQCustomBand::Initialize();
    FColIndex = 0;
    FRowIndex = 0;
    FTopRowPage = -1;
}

void TVQCustomDetailGrid::StartPage() {
    const TVQCustomPager& pager = Pager();
    // Equal top and bottom rows stand for a grid that has not used any height on this page.
    FTopRow = FBottomRow = pager.GetRelativePagerRow();
    FTopRowPage = pager.GetPageSerial();
}

void TVQCustomDetailGrid::SurfaceOpening() {
    TVQCustomBand::SurfaceOpening();
    // Later cells must keep FTopRow, because their positions are offsets from it.
    if (FColIndex == 0 && FRowIndex == 0) StartPage();
}

void TVQCustomDetailGrid::MarkPrintPosition() {
    // A page break the grid did not cause leaves its cell position behind: on a page the
    // pager opened since, the grid starts again at the first cell.
    if (Pager().GetPageSerial() != FTopRowPage) {
        FColIndex = 0;
        FRowIndex = 0;
        StartPage();
    }
    const TRect cell = GetClientCellRect(FColIndex, FRowIndex);
    FPrintPosition = Point(GetLeft() + cell.Left, FTopRow + cell.Top);
    FPrintSize = Point(cell.Width(), cell.Height());
    // The bottom grows by what this page can hold: a whole cell, or the part above the limit when
    // the cell may be split. An integral cell that does not fit adds nothing, as it is expected to
    // move on.
    int32_t available = 0;
    if (HeightFits(cell.Height(), available))
        FBottomRow = std::max(FBottomRow, FTopRow + cell.Bottom);
    else if (!FIntegralHeight)
        FBottomRow = std::max(FBottomRow, FTopRow + cell.Top + available);
}

bool TVQCustomDetailGrid::HeightFits(int32_t height, int32_t& available) {
    const TRect cell = GetClientCellRect(FColIndex, FRowIndex);
    // The room is measured from the cell's top and not from the pager's row, which stays put while
    // cells are placed. With a limit of 1000, FTopRow 100 and the third row of 30-pixel cells, it
    // is 1000 - 60 - 100 = 840.
    available = Pager().GetRelativeColumnFooterRowNoSummary() - cell.Top - FTopRow;
    return available >= height;
}

bool TVQCustomDetailGrid::FitsOnPage(int32_t height) {
    int32_t available = 0;
    // When filling by columns, a further column on the same page also counts as staying on it.
    return HeightFits(height, available) ||
           (FOrganization == goInColumns && FColIndex < FColCount - 1);
}

void TVQCustomDetailGrid::SkipToNextPosition(int32_t width, int32_t height) {
    (void)width;
    (void)height;
    // By rows, three columns are filled as (0,0), (1,0), (2,0), (0,1). By columns just the row
    // advances, and VerticalExceeded changes the column when the current one is full.
    if (FOrganization == goInRows) {
        if (++FColIndex >= FColCount) {
            FColIndex = 0;
            ++FRowIndex;
        }
    } else {
        ++FRowIndex;
    }
}

bool TVQCustomDetailGrid::StandsFirst() const {
    if (FRowIndex != 0) return false;
    // While another column is left, moving on still gains room, so the cell does not count as
    // standing first.
    if (FOrganization == goInColumns && FColIndex < FColCount - 1) return false;
    return Pager().IsFreshRow(FTopRow);
}

void TVQCustomDetailGrid::VerticalExceeded() {
    bool newPage = true;
    // With two columns, the first overflow goes to column 1 on the same page. The second raises
    // the index to 2 and opens a new page, where it returns to 0.
    if (FOrganization == goInColumns) newPage = ++FColIndex >= FColCount;
    if (newPage) {
        OverflowNewPage();
        // Must follow OverflowNewPage, since it records the new page's row and serial. With the
        // old serial, MarkPrintPosition would take the page for a foreign break.
        StartPage();
        FColIndex = 0;
    }
    FRowIndex = 0;
    MarkPrintPosition();
}

void TVQCustomDetailGrid::SurfaceClosed() {
    TVQCustomBand::SurfaceClosed();
    // SkipToNextPosition leaves the pager's row alone, so it is set here to the lowest cell bottom
    // reached. Without this the next band would print over the grid.
    Pager().SetRelativePagerRow(FBottomRow);
}

void TVQCustomDetailGrid::Changed() {
    RealignControls();
    Invalidate();
}

void TVQCustomDetailGrid::SetColCount(int32_t value) {
    // GetClientCellRect divides by the column count, so it may not fall below 1.
    value = std::max(value, 1);
    if (!AssignIfChanged(FColCount, value)) return;
    Changed();
}

void TVQCustomDetailGrid::SetColSpacing(double value) {
    if (value == FColSpacing) return;
    CheckLayoutExtentMm("ColSpacing", value);
    FColSpacing = value;
    Changed();
}

void TVQCustomDetailGrid::SetColWidth(double value) {
    if (value == FColWidth) return;
    CheckLayoutExtentMm("ColWidth", value);
    FColWidth = value;
    Changed();
}

void TVQCustomDetailGrid::DrawClient(TCanvas& canvas) const {
    int number = 1;
    for (int32_t c = 0; c < FColCount; ++c) {
        const TRect cell = GetClientCellRect(c, 0);
        DrawFrame(canvas, cell, clGray, true);
        canvas.Pen().SetColor(clBlue);
        canvas.Pen().SetStyle(psSolid);
        canvas.Brush().SetColor(clBlue);
        canvas.Brush().SetStyle(bsSolid);
        canvas.Ellipse(cell.Left + 2, cell.Top + 2, cell.Left + 14, cell.Top + 14);
        canvas.Font().SetColor(clWhite);
        canvas.Font().SetSize(6);
        // A clear brush lets the white number stand on the blue disc without a box behind it.
        canvas.Brush().SetStyle(bsClear);
        canvas.TextOut(cell.Left + 5, cell.Top + 3, std::to_string(number++));
    }
}

} // namespace vq
