// Pagers and groups: band scheduling, vertical bookkeeping, new pages, completion fillers and
// group breaks.
#include "kolvex/report/pager.h"

#include "kolvex/platform/canvas.h"
#include "kolvex/platform/dataset.h"
#include "kolvex/platform/field.h"
#include "kolvex/report/band.h"
#include "kolvex/utils/componentname.h"
#include "kolvex/utils/consts.h"

#include <algorithm>

namespace vq {

namespace {

TVQCustomControl* AsElement(TControl* control) {
    return dynamic_cast<TVQCustomControl*>(control);
}

bool IsGroupElement(const TVQCustomControl& element) {
    return element.IsGroup();
}

// Shading starts afresh with every preparation.
void ResetGreenBars(TControl& control) {
    // The walk goes through other controls too, so bands nested inside inner pagers are reached;
    // InternalBeginDoc therefore calls this only for a pager that has no enclosing one, or each
    // group run would restart the shading.
    for (TControl* child : control.Controls()) {
        if (auto* band = dynamic_cast<TVQCustomBand*>(child)) band->GreenBarFlag = false;
        ResetGreenBars(*child);
    }
}

} // namespace

// While it lives, the data set of a skipper presents the record its walk last stepped past:
// a run's footer and summary, and the headers of a page they open, belong to that record,
// not to the next run's first one that the walk already stands on.
class TVQPassedRecord {
public:
    explicit TVQPassedRecord(TVQCustomPager& skipper) {
        const TDataSource* source = skipper.GetDataSource();
        FData = source ? source->GetDataSet() : nullptr;
        // If a record is already being presented, FData stays null, so this object neither
        // replaces that record nor ends its presentation in the destructor; the holder that began
        // it does.
        if (!skipper.FHasPassedRecord || !FData || !FData->GetActive() || FData->IsPresenting())
            FData = nullptr;
        else
            FData->PresentRecord(&skipper.FPassedRecord);
    }
    ~TVQPassedRecord() {
        if (FData) FData->PresentRecord(nullptr);
    }
    TVQPassedRecord(const TVQPassedRecord&) = delete;
    TVQPassedRecord& operator=(const TVQPassedRecord&) = delete;

private:
    TDataSet* FData;
};

TVQCustomPager::TVQCustomPager(TComponent* owner)
    : TVQCustomBandSet(owner), FSortedBands(std::make_unique<TVQSortedBands>()) {
    SetKind(ekPager, true);
    FAutoSizeDir = {asHeightDir};
    SetAlign(faTop);
}

TVQCustomPager::~TVQCustomPager() = default;

TVQCustomPager* TVQCustomPager::EnclosingPager() const {
    // Every element that answers IsPager is a pager.
    return static_cast<TVQCustomPager*>(GetEnclosingPager());
}

void TVQCustomPager::StepPastRecord(bool recordMoved) {
    // An inner group's walk moved already, and kept the record it passed.
    if (recordMoved) return;
    // Cleared first, so a missing, inactive or exhausted data set leaves no older record behind
    // for TVQPassedRecord to present.
    FHasPassedRecord = false;
    const TDataSource* source = GetDataSource();
    if (TDataSet* data = source ? source->GetDataSet() : nullptr;
        data && data->GetActive() && !data->Eof()) {
        data->CopyCurrentRecord(FPassedRecord);
        FHasPassedRecord = true;
    }
    // Must follow the copy: once the skipper has moved, the current record is already the next
    // one.
    DataNext();
}

Variant TVQCustomPager::Parse(TPersistent* sender, const std::string& expression) {
    (void)sender;
    (void)expression;
    return Variant();
}

// Beginning and ending.

void TVQCustomPager::BeginDoc() {
    InternalBeginDoc();
    // The position comes from the enclosing pager's row at this moment, so whatever prints above
    // must have advanced that row already.
    MarkPrintPosition();
}

void TVQCustomPager::InternalBeginDoc() {
    // Unlike ResetPage this clears the title's flag as well, so a group prints its title again for
    // each run.
    FSortedBands->ResetAll();
    if (!EnclosingPager()) ResetGreenBars(*this);
    Initialize();
}

void TVQCustomPager::EndDoc() {
    InternalEndDoc();
}

void TVQCustomPager::InternalEndDoc() {
    // Fillers count as details and have to stand above the footers, so they come first. The
    // printed flags that PrintFooters sets keep a later PrintFooters(false) on the same page from
    // printing the footers twice.
    PrintCompletion();
    PrintFooters(true);
    CloseSurface();
}

void TVQCustomPager::Initialize() {
    TVQCustomBandSet::Initialize();
    FDetailCount = 0;
    InitializePageInfo();
}

// Runs at the start of a document and again for each surface opened, so these counters cover one
// page. FDetailCount is reset in Initialize instead, because it runs on across pages.
void TVQCustomPager::InitializePageInfo() {
    FDataBandPrinted = 0;
    FDetailsInSurface = 0;
    FJumpPending = false;
    FJumpLength = 0;
    FNewPageNeeded = false;
    FRelativePagerRow = CalcPrintWastedPixels().Top;
    // Provisional: SurfaceBeginDraw sets it again once the headers have taken their rows.
    FFreshRow = FRelativePagerRow;
}

void TVQCustomPager::ComputeDetail(TPersistent* caller) {
    TVQCustomBandSet::ComputeDetail(caller);
    ++FDetailCount;
}

// Surface hooks.

void TVQCustomPager::SurfaceOpening() {
    TVQCustomBandSet::SurfaceOpening();
    // Paired with PopBoundsRect in SurfaceClosed, so changes made to the bounds while the surface
    // is open last for that surface only.
    PushBoundsRect();
    // Lets PrintCompletion notice that a band it printed opened another page; the row and the
    // counters restart there, so they alone could not show it.
    ++FPageSerial;
    InitializePageInfo();
    FSortedBands->ResetPage();
}

void TVQCustomPager::SurfaceBeginDraw() {
    TVQCustomBandSet::SurfaceBeginDraw();
    FTitleOnPage = false;
    PrintHeaders();
    // A title prints once only: below it a new page has more room.
    FFreshRow = FTitleOnPage ? -1 : FRelativePagerRow;
}

void TVQCustomPager::SurfaceEndDraw() {
    TVQCustomBandSet::SurfaceEndDraw();
    // The summary is left out here because a page may end in the middle of the records; only
    // InternalEndDoc asks for it.
    PrintFooters(false);
}

void TVQCustomPager::TruncateSurface() {
    TVQCustomBandSet::TruncateSurface();
    // The bottom margin joins the used rows before the height is cut. With 180 rows used and a
    // margin of 10, an auto-truncating pager ends up 190 high.
    FRelativePagerRow += CalcPrintWastedPixels().Bottom;
    if (FAutoTrunc) FPrintSize.Y = FRelativePagerRow;
}

void TVQCustomPager::SurfaceClosed() {
    TVQCustomBandSet::SurfaceClosed();
    // The enclosing pager goes on below this one: with its row at 100 and a print height of 190,
    // its next element starts at 290. The height must be truncated before this point.
    if (TVQCustomPager* parent = EnclosingPager()) parent->FRelativePagerRow += FPrintSize.Y;
    PopBoundsRect();
}

void TVQCustomPager::MarkPrintPosition() {
    TVQCustomPager* parent = EnclosingPager();
    if (!parent) {
        FPrintPosition = Point(0, 0);
        FPrintSize = Point(GetWidth(), GetHeight());
        return;
    }
    // Only the left edge comes from the design; the vertical place is wherever the enclosing pager
    // has got to, not the designed top.
    FPrintPosition = Point(GetLeft(), parent->FRelativePagerRow);
    int32_t height = GetHeight();
    if (FAutoTrunc) {
        // An auto-truncating pager starts with all the room left on the page, and TruncateSurface
        // later cuts it to what was used. With a report height of 1000, a global position of 300,
        // enclosing bottom margins of 20 and enclosing footers of 50, it gets 630.
        height = ReportPrintHeight() - CalcGlobalPrintPosition().Y -
                 SumOverPagers(parent, &TVQCustomPager::GetPrintWastedBottom) -
                 parent->GetFooterHeightSum();
    }
    FPrintSize = Point(GetWidth(), height);
}

// Band scheduling.

void TVQCustomPager::PrintHeaders() {
    if (!GetEnabled()) return;
    TVQPrintBandResults result = brPrinted;
    PrintUnprinted(btHeader, result);
    // brStackExit means that PrintBands came upon the element that caused the page now being
    // opened. Its own print is still suspended further up the call stack, so the rest is left to
    // that call.
    if (result == brStackExit) return;
    if (!FSortedBands->GetPrinted(btTitle)) {
        result = PrintBands(btTitle);
        // A pager without title bands answers brNoBands, which must not count as a title on the
        // page.
        if (result == brPrinted) FTitleOnPage = true;
        if (result == brStackExit) return;
    }
    PrintUnprinted(btColumnHeader, result);
    if (result == brStackExit) return;
    if (FFooterMeasuring == fmAfterHeader) MeasureFooters();
}

// A type already printed answers brPrinted and prints nothing, so the callers may ask again on the
// same page; ResetPage makes the type due again on the next one.
void TVQCustomPager::PrintUnprinted(TVQBandType type, TVQPrintBandResults& result) {
    result = FSortedBands->GetPrinted(type) ? brPrinted : PrintBands(type);
}

void TVQCustomPager::PrintFooters(bool summarize) {
    if (!GetEnabled()) return;
    TVQPrintBandResults result = brPrinted;
    PrintUnprinted(btColumnFooter, result);
    if (result == brStackExit) return;
    if (summarize) {
        PrintUnprinted(btSummary, result);
        if (result == brStackExit) return;
        // A summary that moved to a new page leaves that page's column footers unprinted:
        // they go above the footers, not below them.
        PrintUnprinted(btColumnFooter, result);
        if (result == brStackExit) return;
    }
    PrintUnprinted(btFooter, result);
}

void TVQCustomPager::PrintDetails() {
    if (FFooterMeasuring == fmBeforeDetail) MeasureFooters();
    // Child groups come before the pager's own detail bands. A group walks the records itself, so
    // the current record may have changed when this returns; TVQCustomGroup::InternalPrint checks
    // GetRecordMoved for that reason.
    PrintPagers(&IsGroupElement);
    PrintBands(btDetail);
}

void TVQCustomPager::PrintPagers(bool (*kind)(const TVQCustomControl&)) {
    const auto children = GetChildren();
    for (const TVQChild& child : children->InZOrder) {
        TVQCustomControl* e = child.Element;
        if (!e || !e->IsPager() || !kind(*e)) continue;
        if (auto* site = dynamic_cast<TVQCustomSite*>(e)) PrintSite(*site);
    }
}

TVQPrintBandResults TVQCustomPager::PrintBands(TVQBandType type) {
    const std::vector<TVQCustomControl*>& list = FSortedBands->GetList(type);
    if (list.empty()) return brNoBands;
    const size_t n = list.size();
    for (size_t i = 0; i < n;) {
        TVQCustomControl* e = list[i];
        // Suppose header B of A, B and C causes a new page. The nested call prints A there and
        // stops at B, and the suspended call then carries on with B and C. Without this stop B
        // would print inside its own print. The type's flag stays unset on this way out.
        if (e == FNewPageCaller) return brStackExit;
        if (!e->IsBand()) {
            // Sub-details share the list with the bands, so they print at their place by top edge,
            // but they take no part in copy runs.
            if (e->IsSite()) PrintSite(*static_cast<TVQCustomSite*>(e));
            ++i;
            continue;
        }
        auto* band = static_cast<TVQCustomBand*>(e);
        // A run of adjacent bands sharing a positive group index prints copy by copy.
        size_t end = i + 1;
        if (band->GetGroupIndex() > 0)
            while (end < n && list[end]->IsBand() &&
                   list[end]->GetGroupIndex() == band->GetGroupIndex())
                ++end;
        // The first band of a run sets the number of copies for all of it. With 2 copies, adjacent
        // bands A and B of group index 1 print as A, B, A, B; with index 0 each band is a run of
        // its own and A prints twice before B.
        const int32_t copies = band->GetCarbonCopies();
        for (int32_t copy = 0; copy < copies; ++copy)
            for (size_t j = i; j < end; ++j) {
                auto* b = static_cast<TVQCustomBand*>(list[j]);
                if (b == FNewPageCaller) return brStackExit;
                b->SetCarbonIndex(copy);
                PrintBand(*b);
            }
        for (size_t j = i; j < end; ++j)
            static_cast<TVQCustomBand*>(list[j])->SetCarbonIndex(0);
        i = end;
    }
    FSortedBands->SetPrinted(type, true);
    return brPrinted;
}

void TVQCustomPager::PrintBand(TVQCustomBand& band) {
    // The band and everything inside it return to their design bounds after the print; only
    // what changed is set back, so an unchanged band is not realigned.
    const size_t mark = FSavedBounds.size();
    auto save = [this](auto& self, TVQCustomControl& e) -> void {
        e.PushBoundsRect();
        FSavedBounds.emplace_back(&e, e.GetBoundsRect());
        const auto children = e.GetChildren();
        for (const TVQChild& child : children->InZOrder)
            if (child.Element) self(self, *child.Element);
    };
    save(save, band);
    auto restore = [this, mark] {
        // Going backwards handles the elements inside the band before the band itself, because
        // save enters each holder ahead of its children.
        for (size_t i = FSavedBounds.size(); i > mark; --i) {
            auto& [e, bounds] = FSavedBounds[i - 1];
            if (!(e->GetBoundsRect() == bounds)) e->PopBoundsRect();
        }
        FSavedBounds.resize(mark);
    };
    try {
        if (band.CanPrint()) {
            // The check comes before the bounds are adjusted, so a page that it starts is already
            // in place when the band is set out.
            if (!band.GetOptions().Contains(boOptimisticPageBreak)) band.CheckPageBreak();
            band.AdjustBounds();
            band.Print();
            band.DoAfterPrint();
        }
    } catch (...) {
        // The bounds must return on failure too, or the entries above mark would be left for an
        // outer print to restore.
        restore();
        throw;
    }
    restore();
}

void TVQCustomPager::PrintSite(TVQCustomSite& site) {
    if (!site.CanPrint()) return;
    site.AdjustBounds();
    site.Print();
    site.DoAfterPrint();
}

void TVQCustomPager::MeasureFooters() {
    for (TVQCustomControl* e : FSortedBands->GetList(btFooter))
        e->MeasureHeight();
    // The reserved rows include the footers of every enclosing pager, so their heights have to be
    // current as well.
    if (TVQCustomPager* parent = EnclosingPager()) parent->MeasureFooters();
}

void TVQCustomPager::SortBands() {
    FSortedBands->Clear();
    for (TControl* child : Controls()) {
        TVQCustomControl* e = AsElement(child);
        if (!e) continue;
        // Child groups that are not listed here are reached through PrintPagers instead.
        if (e->IsBand() || e->IsSubDetail()) FSortedBands->Add(e);
        if (auto* pager = dynamic_cast<TVQCustomPager*>(e)) pager->SortBands();
    }
}

// Completion.

void TVQCustomPager::PrintCompletion() {
    TVQCustomBand* filler = nullptr;
    // The list is ordered by top edge, so the topmost detail band that asks for completion and can
    // compute becomes the only filler.
    for (TVQCustomControl* e : FSortedBands->GetList(btDetail))
        if (auto* band = dynamic_cast<TVQCustomBand*>(e);
            band && band->GetCompletion() != ctNone && band->CanCompute()) {
            filler = band;
            break;
        }
    if (!filler) return;
    FPagerStatus.Include(psCompleting);
    try {
        const TVQCompletionType type = filler->GetCompletion();
        auto wanted = [&] {
            switch (type) {
            case ctFullPage:
                // The comparison is strict. With the column footers at row 760 and a filler of 40,
                // row 700 allows another one, while row 720 does not, since 760 is not below 760.
                // A FMaxBands of 0 sets no limit here.
                return FRelativePagerRow + filler->GetLastPrintHeight() <
                           GetRelativeColumnFooterRowNoSummary() &&
                       !(FMaxBands > 0 && FDetailsInSurface >= FMaxBands);
            case ctMaxBands:
                // With FMaxBands at 0 no filler is wanted, as the count is never below it.
                return FDetailsInSurface < FMaxBands;
            case ctMinBands:
                return FDetailsInSurface < FMinBands;
            default:
                return false;
            }
        };
        // Fillers fill this page only, and stop as soon as one makes no progress.
        while (wanted()) {
            const int32_t height = filler->GetLastPrintHeight();
            if (height <= 0 || !filler->FitsOnPage(height)) break;
            // A filler that breaks before it prints would open a page instead of filling this one.
            if (filler->GetPageBreaking() == pbBeforePrint) break;
            const int32_t row = FRelativePagerRow, details = FDetailsInSurface;
            const int64_t page = FPageSerial;
            PrintBand(*filler);
            if (!filler->GetCouldPrint() || page != FPageSerial) break;
            // Either a lower row or a higher detail count is progress; with neither, wanted()
            // could stay true and the loop would not end.
            if (FRelativePagerRow <= row && FDetailsInSurface <= details) break;
        }
    } catch (...) {
        // Otherwise IsCompleting would go on answering true after the failure.
        FPagerStatus.Exclude(psCompleting);
        throw;
    }
    FPagerStatus.Exclude(psCompleting);
}

// Rows.

int32_t TVQCustomPager::BandHeights(TVQBandType type, bool alignedToBottomOnly) const {
    int32_t sum = 0;
    for (const TVQCustomControl* e : FSortedBands->GetList(type)) {
        if (!e->IsBand()) continue;
        const auto* band = static_cast<const TVQCustomBand*>(e);
        if (!band->GetVisible()) continue;
        // Used for summaries: one that simply follows the details needs no rows kept free at the
        // bottom.
        if (alignedToBottomOnly && !band->GetAlignToBottom()) continue;
        sum += band->GetHeight();
    }
    return sum;
}

int32_t TVQCustomPager::ReportPrintHeight() const {
    const auto* report = static_cast<const TVQCustomSite*>(GetEnclosingReport());
    // Without an enclosing report the pager measures against its own print size.
    return (report ? report : this)->GetPrintSize().Y;
}

int32_t TVQCustomPager::SumOverPagers(const TVQCustomPager* from,
                                      int32_t (TVQCustomPager::*value)() const) {
    int32_t sum = 0;
    // A null start gives 0, so callers can pass the enclosing pager to leave themselves out of the
    // sum.
    for (const TVQCustomPager* p = from; p; p = p->EnclosingPager())
        sum += (p->*value)();
    return sum;
}

int32_t TVQCustomPager::GetFooterHeight() const {
    return BandHeights(btFooter, false);
}

int32_t TVQCustomPager::GetFooterHeightSum() const {
    return SumOverPagers(this, &TVQCustomPager::GetFooterHeight);
}

int32_t TVQCustomPager::GetColumnFooterHeight() const {
    return BandHeights(btColumnFooter, false);
}

int32_t TVQCustomPager::GetColumnFooterHeightSum() const {
    // Starts one level up, because this pager's own column footers stand above its footer row and
    // are subtracted separately in the column footer rows.
    return SumOverPagers(EnclosingPager(), &TVQCustomPager::GetColumnFooterHeight);
}

int32_t TVQCustomPager::GetSummaryHeight() const {
    return BandHeights(btSummary, true);
}

int32_t TVQCustomPager::GetSummaryHeightSum() const {
    return SumOverPagers(this, &TVQCustomPager::GetSummaryHeight);
}

int32_t TVQCustomPager::GetWastedBottom() const {
    TRect wasted;
    CalcWastedPixels(wasted);
    return wasted.Bottom;
}

int32_t TVQCustomPager::GetPrintWastedBottom() const {
    return CalcPrintWastedPixels().Bottom;
}

int32_t TVQCustomPager::GetWastedBottomSum() const {
    return SumOverPagers(this, &TVQCustomPager::GetWastedBottom);
}

int32_t TVQCustomPager::GetRelativeFooterRow() const {
    // The row where this pager's footers begin. With a report height of 1000, a global position of
    // 100, margins of 20, footers of 70 in all and enclosing column footers of 25, it is 785. A
    // bottom summary of 15 then starts at 770, and column footers of 20 at 750, or at 765 when the
    // summary is not counted.
    return ReportPrintHeight() - CalcGlobalPrintPosition().Y - GetWastedBottomSum() -
           GetFooterHeightSum() - GetColumnFooterHeightSum();
}

int32_t TVQCustomPager::GetRelativeSummaryRow() const {
    return GetRelativeFooterRow() - GetSummaryHeight();
}

int32_t TVQCustomPager::GetRelativeColumnFooterRow() const {
    return GetRelativeSummaryRow() - GetColumnFooterHeight();
}

int32_t TVQCustomPager::GetRelativeColumnFooterRowNoSummary() const {
    return GetRelativeFooterRow() - GetColumnFooterHeight();
}

bool TVQCustomPager::MoveRowDownTo(int32_t row) {
    // The row only ever moves down here; moving it up would print over rows already used.
    if (FRelativePagerRow >= row) return false;
    FRelativePagerRow = row;
    return true;
}

bool TVQCustomPager::GoFooterRow() {
    // An auto-truncating pager ends where its content ends, so its footers follow the content
    // directly.
    return !FAutoTrunc && MoveRowDownTo(GetRelativeFooterRow());
}

bool TVQCustomPager::GoSummaryRow() {
    return MoveRowDownTo(GetRelativeSummaryRow());
}

bool TVQCustomPager::GoColumnFooterRow() {
    return MoveRowDownTo(GetRelativeColumnFooterRowNoSummary());
}

bool TVQCustomPager::IsFreshRow(int32_t row) const {
    // With a fresh row of 60, row 60 passes and row 61 does not; a negative fresh row rejects
    // every row.
    if (FFreshRow < 0 || row > FFreshRow) return false;
    const TVQCustomPager* parent = EnclosingPager();
    return !parent || parent->IsFreshRow(parent->FRelativePagerRow);
}

// New pages.

void TVQCustomPager::InternalNewPage(TVQCustomControl* caller, bool moveOnly) {
    // New pages can nest, so the earlier caller is kept and put back on both ways out; PrintBands
    // relies on this field to know whose print is suspended.
    TVQCustomControl* const previous = FNewPageCaller;
    FNewPageCaller = caller;
    try {
        TVQCustomPager* parent = EnclosingPager();
        // A pager of integral height is moved whole to the next page when the enclosing pager has
        // printed more data bands on this page than it has, instead of being split.
        if (FIntegralHeight && parent && parent->FDataBandPrinted > FDataBandPrinted)
            moveOnly = true;
        // Surfaces close from the inside out and open from the outside in. For a group in a
        // report, the group closes, the report closes and reopens with its headers, and then the
        // group opens. Closing the group first lets the report's row move below it before the
        // report's footers print.
        if (!moveOnly) CloseSurface();
        if (parent) parent->InternalNewPage(caller, false);
        if (moveOnly)
            MarkPrintPosition();
        else
            OpenSurface();
    } catch (...) {
        FNewPageCaller = previous;
        throw;
    }
    FNewPageCaller = previous;
}

void TVQCustomPager::NewPage() {
    InternalNewPage(nullptr, false);
}

bool TVQCustomPager::IsSatisfied() const {
    if (FDataBandPrinted <= 0) return false;
    // MinBands matters only when it is forced and positive: with a forced minimum of 3, a page
    // holding 2 details is not yet satisfied. TVQCustomGroup::InternalPrint then asks for a move
    // instead of a split.
    return !(FForceMinBands && FMinBands > 0) || FDetailsInSurface >= FMinBands;
}

bool TVQCustomPager::GetNewPageNeeded() {
    const bool needed = FNewPageNeeded;
    FNewPageNeeded = false;
    return needed;
}

// Design-time band management.

TVQCustomBand* TVQCustomPager::FindChild(TVQBandType type) const {
    for (TControl* child : Controls())
        if (auto* band = dynamic_cast<TVQCustomBand*>(child); band && band->GetBandType() == type)
            return band;
    return nullptr;
}

TVQCustomBand* TVQCustomPager::CreateChild(TVQBandType type) {
    if (TVQCustomBand* band = FindChild(type)) return band;
    auto* band = new TVQBand(GetOwner() ? GetOwner() : this);
    band->SetBandType(type);
    TVQControlAlign align = faTop;
    if (!IsReport()) {
        if (type == btDetail) align = faClient;
        if (type == btColumnFooter || type == btSummary || type == btFooter) align = faBottom;
    }
    band->SetAlign(align);
    band->SetHeight(20);
    band->SetName(NewComponentName(*band));
    // The parent comes last, so the pager receives the band with its type, alignment and name
    // already set.
    band->SetParent(this);
    return band;
}

void TVQCustomPager::KillChild(TVQBandType type) {
    delete FindChild(type);
}

void TVQCustomPager::BandsChanged(TVQCustomBand* removed) {
    if (removed) FSortedBands->Remove(removed);
    TVQAllowedBands types;
    // The set is rebuilt from the children, so a type stays in it while another band of that type
    // remains. The removed band may still be among the controls and is passed over.
    for (TControl* child : Controls())
        if (auto* band = dynamic_cast<TVQCustomBand*>(child); band && band != removed)
            types.Include(band->GetBandType());
    FAllowedBands = types;
}

void TVQCustomPager::SetAllowedBands(TVQAllowedBands value) {
    // Outside the designer, and while loading, the set is only stored; no band is made or
    // destroyed.
    if (IsDesigning() && !IsLoading()) {
        for (int t = 0; t < BandTypeCount; ++t) {
            const auto type = static_cast<TVQBandType>(t);
            // Only differences act: going from detail and footer to header and detail creates a
            // header, deletes the footer and leaves the detail alone.
            if (value.Contains(type) && !FAllowedBands.Contains(type)) CreateChild(type);
            if (!value.Contains(type) && FAllowedBands.Contains(type)) KillChild(type);
        }
    }
    FAllowedBands = value;
}

// Groups.

TVQCustomGroup::TVQCustomGroup(TComponent* owner) : TVQCustomPager(owner) {
    SetKind(ekGroup, true);
    // Makes the group as high as its printed content, so the enclosing pager continues right below
    // the run.
    FAutoTrunc = true;
    SetHeight(64);
}

void TVQCustomGroup::SetDataFields(const std::string& value) {
    FDataFields = value;
    if (!value.empty()) FDataFormula.clear();
    FFieldNames.clear();
    size_t start = 0;
    while (start <= value.size()) {
        // With no further semicolon, end becomes the length and the next start lies beyond it,
        // which ends the loop. Empty parts are dropped: "A;;B" gives A and B.
        const size_t end = std::min(value.find(';', start), value.size());
        if (end > start) FFieldNames.push_back(value.substr(start, end - start));
        start = end + 1;
    }
    FKeyDataSet = nullptr;
}

void TVQCustomGroup::SetDataFormula(const std::string& value) {
    FDataFormula = value;
    // The empty value keeps SetDataFields from clearing the formula just stored.
    if (!value.empty()) SetDataFields("");
}

std::string TVQCustomGroup::GetKey() {
    const TVQCustomPager* skipper = FSkipperCast(FindParentSkipper());
    const TDataSource* source = skipper ? skipper->GetDataSource() : nullptr;
    const TDataSet* dataSet = source ? source->GetDataSet() : nullptr;
    if (!dataSet || !dataSet->GetActive()) return std::string();
    if (!FDataFormula.empty()) return RequestReportFacts().Parse(this, FDataFormula).AsString();
    if (FFieldNames.empty()) return std::string();
    // Fields are looked up again when the skipper's data set differs or FKeyDataSet was reset. It
    // is set only after every name is found, so a failed lookup is not taken for a complete one.
    if (FKeyDataSet != dataSet) {
        FKeyFields.clear();
        for (const std::string& name : FFieldNames) {
            TField* field = dataSet->FindField(name);
            if (!field)
                throw Exception(GetName() + ".DataFields: \"" + name + "\" is not a field of " +
                                dataSet->GetName());
            FKeyFields.push_back(field);
        }
        FKeyDataSet = dataSet;
    }
    std::string key;
    for (const TField* field : FKeyFields) {
        const std::string text = field->GetAsString();
        // The length marks where each text ends: "ab" and "c" give "2:ab1:c", while "a" and "bc"
        // give "1:a2:bc". Joined plainly, both would be "abc" and the break would be missed.
        key += std::to_string(text.size());
        key += ':';
        key += text;
    }
    return key;
}

bool TVQCustomGroup::CheckBreak() {
    bool broken = false;
    TVQCustomGroup* outer = FOuterCast(FindParentGroup());
    if (!GetEnabled()) {
        // A disabled group makes no breaks of its own but still passes on those of the group
        // around it.
        broken = outer && outer->CheckBreak();
    } else {
        if (OnGetBreak) {
            OnGetBreak(this, broken);
        } else {
            const std::string key = GetKey();
            broken = key != FLastKey;
            // Stored at once, so a change of key is reported by one call only; asking again on the
            // same record finds the keys equal. FBroken keeps the answer for the walk.
            FLastKey = key;
        }
        // A run never outlasts the run of the group around it.
        if (!broken && outer) broken = outer->CheckBreak();
    }
    FBroken = broken;
    return broken;
}

void TVQCustomGroup::InternalPrint() {
    auto& report = *static_cast<TVQCustomPager*>(RequestParentReport());
    auto& skipper = *static_cast<TVQCustomPager*>(RequestParentSkipper());
    TVQCustomPager* parent = EnclosingPager();
    // The fields are looked up once per run.
    FKeyDataSet = nullptr;
    // A group that comes before any data band on the report's page starts there, since breaking
    // would leave a page without data.
    if (FPageBreaking == pbBeforePrint && report.GetDataBandPrinted() > 0) {
        if (parent) parent->InternalNewPage(this, !parent->IsSatisfied());
        MarkPrintPosition();
    }
    BeginDoc();
    FLastKey = GetKey();
    bool first = true;
    // With keys A, A and B, the first two records print, the check on the third ends the run, and
    // the skipper stays on that third record for the next run. The first record is not checked,
    // because it defines the run.
    while (!skipper.GetDataEof() && !report.GetCanceled()) {
        FBroken = false;
        if (!first && CheckBreak()) break;
        first = false;
        // Cleared before the details print, so that afterwards the flag tells whether an inner
        // group already stepped the records; stepping again would skip one.
        skipper.SetRecordMoved(false);
        PrintDetails();
        // An inner group found the end of this run while checking, so the skipper already stands
        // on the next run's record and must not step.
        if (FBroken) break;
        skipper.StepPastRecord(skipper.GetRecordMoved());
    }
    {
        const TVQPassedRecord passed(skipper);
        EndDoc();
    }
    // Only leaves a request; no page opens here, and the request waits until GetNewPageNeeded
    // takes it.
    if (FPageBreaking == pbAfterPrint) report.InvalidatePage();
}

void TVQCustomGroup::ComputeDetail(TPersistent* caller) {
    TVQCustomPager::ComputeDetail(caller);
    // Passed upwards so that the enclosing pagers, up to the first that does not forward it, count
    // the detail as well.
    if (TVQCustomPager* parent = EnclosingPager()) parent->ComputeDetail(caller);
}

void TVQCustomGroup::Paint(TCanvas& canvas) {
    TVQCustomPager::Paint(canvas);
    const TVQReportFacts* report = FindReportFacts();
    if (!report || report->GetShowDesigners()) Signup(canvas, "Group " + GetName(), false);
}

// Sorted bands.

void TVQSortedBands::Add(TVQCustomControl* band) {
    if (!band) return;
    const int type = band->GetSortedBandType();
    if (type < 0 || type >= BandTypeCount) return;
    auto& list = FTypes[static_cast<size_t>(type)].List;
    // Stops at the first greater top edge, so equal ones keep the order in which they were added:
    // a second band at 20 among tops 0, 20 and 40 goes just before 40.
    const auto it = std::find_if(list.begin(), list.end(), [&](const TVQCustomControl* e) {
        return e->GetTop() > band->GetTop();
    });
    list.insert(it, band);
}

void TVQSortedBands::Clear() {
    // The printed flags stay as they are; sorting again does not make a type due again.
    for (auto& entry : FTypes)
        entry.List.clear();
}

void TVQSortedBands::ResetAll() {
    for (auto& entry : FTypes)
        entry.Printed = false;
}

void TVQSortedBands::ResetPage() {
    // The title stays marked across pages, while headers and footers become due again on each one.
    for (size_t i = 0; i < FTypes.size(); ++i)
        if (i != btTitle) FTypes[i].Printed = false;
}

const std::vector<TVQCustomControl*>& TVQSortedBands::GetList(TVQBandType type) const {
    return FTypes.at(static_cast<size_t>(type)).List;
}

bool TVQSortedBands::GetPrinted(TVQBandType type) const {
    return FTypes.at(static_cast<size_t>(type)).Printed;
}

void TVQSortedBands::SetPrinted(TVQBandType type, bool value) {
    FTypes.at(static_cast<size_t>(type)).Printed = value;
}

void TVQSortedBands::Remove(const TVQCustomControl* element) {
    for (auto& entry : FTypes)
        entry.List.erase(std::remove(entry.List.begin(), entry.List.end(), element),
                         entry.List.end());
}

} // namespace vq
