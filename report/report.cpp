// The report driver: preparation, page surfaces and numbering, composite chains, printer
// metrics, error reporting and the prepared pages' files.
#include "kolvex/report/report.h"

#include "kolvex/filters/filter.h"
#include "kolvex/filters/printers.h"
#include "kolvex/parser/tree.h"
#include "kolvex/platform/ansi.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/platform/dialogs.h"
#include "kolvex/platform/stream.h"
#include "kolvex/utils/assign.h"
#include "kolvex/utils/consts.h"
#include "kolvex/utils/internal/rounding.h"
#include "kolvex/utils/log.h"
#include "kolvex/utils/scopeguard.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <typeinfo>

namespace vq {

namespace {

// The class name of an exception without its namespace, for the error message.
std::string ExceptionClassName(const std::type_info& type) {
    // The demangled name comes from malloc, hence std::free as the deleter. When demangling fails,
    // the mangled name is used, so the message still names something.
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    // Everything up to the last "::" is cut: "vq::EVQParserError" becomes "EVQParserError". A name
    // without a scope passes unchanged.
    if (const size_t colon = name.rfind("::"); colon != std::string::npos)
        name = name.substr(colon + 2);
    return name;
}

std::string ProgramPath() {
    // Reads the Linux link to the running executable. The error_code form keeps a failed read from
    // throwing; the result is then an empty string.
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

// The master, index 0, gets the plain name; index 2 gives "LastPageNumber_2".
std::string LastPageMacroName(int compositeIndex) {
    return compositeIndex == 0 ? "LastPageNumber"
                               : "LastPageNumber_" + std::to_string(compositeIndex);
}

// Every site of the tree, innermost first.
template <typename F> void ForEachSite(TControl& control, F&& f) {
    // Walks a copy of the child list, so a callback that adds or removes controls does not disturb
    // the iteration. The callback must not destroy siblings that are still to be visited.
    for (TControl* child : std::vector<TControl*>(control.Controls()))
        ForEachSite(*child, f);
    if (auto* site = dynamic_cast<TVQCustomSite*>(&control)) f(*site);
}

} // namespace

// The page store is a raw pointer because its life is shared: the destructor unlinks this report
// from it instead of deleting it.
TVQCustomReport::TVQCustomReport(TComponent* owner)
    : TVQCustomSkipper(owner), FPages(new TVQGraphicStorage(this)),
      FPageSetup(std::make_unique<TVQPageSetup>(this)),
      FPreviewOptions(std::make_unique<TVQPreviewOptions>(this)),
      FCompositeOptions(std::make_unique<TVQCompositeOptions>(this)) {
    SetKind(ekReport, true);
    SetAlign(faNone);
    FMargins->SetDefaults(10, 10, 10, 10);
    SetParentColor(false);
    SetParentFont(false);
    SetColor(clWhite);
    TFont& font = GetFont();
    font.SetName("Arial");
    font.SetSize(10);
    font.SetColor(clBlack);
    font.SetStyle({});
    AdjustBounds();
    CheckVersion(this);
}

TVQCustomReport::~TVQCustomReport() {
    DestroyProgress();
    // Both neighbours drop their pointers to this report and are not joined to each other.
    // Destroying B in A, B, C leaves A without a successor and C without a predecessor.
    if (FPriorReport) FPriorReport->FNextReport = nullptr;
    if (FNextReport) FNextReport->FPriorReport = nullptr;
    FPriorReport = FNextReport = nullptr;
    FPageSurface.reset();
    // A preview that still shows the pages keeps the store alive.
    FPages->Unlink(this);
}

TVQCustomReport& TVQCustomReport::Master() const {
    return *static_cast<TVQCustomReport*>(GetMasterReport());
}

// Counts the links from the master to this report: in the chain A, B, C the result for C is 2.
int32_t TVQCustomReport::CompositeIndex() const {
    int index = 0;
    for (const TVQCustomReport* r = &Master(); r && r != this; r = r->FNextReport)
        ++index;
    return index;
}

int32_t TVQCustomReport::GetPageNumber() const {
    return Master().FCurrentPageNumber;
}

bool TVQCustomReport::GetCanceled() const {
    return Master().FCanceled;
}

// The record loops read the master's flag through GetCanceled, so a cancel on a chained report has
// to reach the master as well as its own flag.
void TVQCustomReport::Cancel() {
    FCanceled = true;
    if (&Master() != this) Master().FCanceled = true;
}

void TVQCustomReport::DoFilterText(TVQCustomControl* sender, std::string& text, bool& printIt) {
    if (OnFilterText) OnFilterText(sender, text, printIt);
}

// Size and margins.

TPoint TVQCustomReport::PagePixels() const {
    const double width = FPageSetup->GetOrientedWidth(), height = FPageSetup->GetOrientedHeight();
    TPagePixels& kept = FPagePixels;
    // The kept size is tied to the millimetres it was computed from, so a change of paper or
    // orientation needs no explicit reset: the next call sees other values and converts again.
    if (!kept.Valid || kept.WidthMm != width || kept.HeightMm != height) {
        kept.Size = Point(MmToPixels(width), MmToPixels(height));
        kept.WidthMm = width;
        kept.HeightMm = height;
        kept.Valid = true;
    }
    return kept.Size;
}

void TVQCustomReport::CalcSize(int32_t& width, int32_t& height) {
    const TPoint page = PagePixels();
    width = page.X;
    height = page.Y;
    // No alignment or auto-size may change the page.
    SetFixedSize(width, height);
}

void TVQCustomReport::CalcSizeRect(TRect& rect) const {
    const TPoint page = PagePixels();
    rect = Rect(0, 0, page.X, page.Y);
}

TRect TVQCustomReport::GetOrientedUnprintablePixels() const {
    const TVQPrinterMetrics& m = GetPrinterMetrics();
    // A zero resolution on either axis means no usable metrics: the borders count as zero and the
    // divisions below are never reached. The product is taken in 64 bits so it cannot overflow.
    if (int64_t(m.PPIX) * m.PPIY == 0) return Rect(0, 0, 0, 0);
    auto convert = [](int32_t value, int32_t ppi) {
        // Printer dots become layout pixels at 96 per inch: 150 dots at 600 per inch give 150 * 96
        // / 600 = 24.
        return RoundToInt32(double(int64_t(value) * 96) / ppi);
    };
    const int32_t left = convert(m.MarginLeft, m.PPIX), top = convert(m.MarginTop, m.PPIY);
    const int32_t right = convert(m.MarginRight, m.PPIX), bottom = convert(m.MarginBottom, m.PPIY);
    // On a landscape page the borders turn with the paper. Portrait borders of left 10, top 20,
    // right 30, bottom 40 become left 20, top 30, right 40, bottom 10.
    if (FPageSetup->GetOrientation() == poLandscape) return Rect(top, right, bottom, left);
    return Rect(left, top, right, bottom);
}

TRect TVQCustomReport::GetOrientedUnprintableRect() const {
    TRect page;
    CalcSizeRect(page);
    const TRect u = GetOrientedUnprintablePixels();
    return Rect(u.Left, u.Top, page.Right - u.Right, page.Bottom - u.Bottom);
}

void TVQCustomReport::CalcMarginalPixels(TRect& pixels) const {
    TVQCustomSkipper::CalcMarginalPixels(pixels);
    // With adjustable margins each side takes the larger of the set margin and the printer's
    // border: against a border of 24 pixels, a margin of 10 becomes 24 and one of 40 stays.
    if (!FAdjustableMargins) return;
    const TRect u = GetOrientedUnprintablePixels();
    pixels = Rect(std::max(pixels.Left, u.Left), std::max(pixels.Top, u.Top),
                  std::max(pixels.Right, u.Right), std::max(pixels.Bottom, u.Bottom));
}

void TVQCustomReport::ReloadPrinter() {
    FPrinterMetricsStale = true;
}

const TVQPrinterMetrics& TVQCustomReport::GetPrinterMetrics() const {
    // The flag is cleared after the load, so a load that throws is tried again at the next call.
    // Until ReloadPrinter first sets the flag, the metrics keep their default values.
    if (FPrinterMetricsStale) {
        VQPrinter().LoadMetrics(FPrinterMetrics);
        FPrinterMetricsStale = false;
    }
    return FPrinterMetrics;
}

// Page surfaces.

TVQGraphicSurface* TVQCustomReport::FindParentSurface() const {
    // The page is built on first demand, with the size and paper settings of that moment.
    // SurfaceClosed empties the member, so the next request after it starts a new page.
    if (!FPageSurface) {
        auto page = std::make_shared<TVQGraphicSurface>();
        page->Open();
        page->SetWidth(GetWidth());
        page->SetHeight(GetHeight());
        page->SetOrientation(FPageSetup->GetOrientation() == poLandscape ? 2 : 1);
        page->SetPaperWidth(FPageSetup->GetPaperWidth());
        page->SetPaperHeight(FPageSetup->GetPaperHeight());
        FPageSurface = std::move(page);
    }
    return FPageSurface.get();
}

void TVQCustomReport::SurfaceOpening() {
    TVQCustomSkipper::SurfaceOpening();
    TVQCustomReport& master = Master();
    // The counters live in the master, so they run on across the chain. The page index counts each
    // opened surface, but the page number moves only when this report's composite options number
    // its pages.
    ++master.FPageIndex;
    if (FCompositeOptions->GetNumberPages()) ++master.FCurrentPageNumber;
}

void TVQCustomReport::SurfaceBeginDraw() {
    TVQCustomSkipper::SurfaceBeginDraw();
    DoPageStarting();
}

void TVQCustomReport::SurfaceEndDraw() {
    // The page-ending event comes before the inherited end of drawing, as the page-starting event
    // comes after the inherited begin, so both handlers run while the surface is being drawn.
    DoPageEnding();
    TVQCustomSkipper::SurfaceEndDraw();
}

void TVQCustomReport::SurfaceClosed() {
    TVQCustomSkipper::SurfaceClosed();
    TVQGraphicSurface& page = *FindParentSurface();
    // The macros are fixed before the page leaves for the store, while the master's counter still
    // holds this page's number.
    page.GetMacros().SetValue("PageNo", std::to_string(GetPageNumber()));
    page.GetMacros().SetValue("CompositeIndex", std::to_string(CompositeIndex()));
    // The member is emptied before Add, so a finished page is no longer the current one even if
    // Add throws.
    std::shared_ptr<TVQGraphicSurface> finished = std::move(FPageSurface);
    FPageSurface.reset();
    Master().FPages->Add(std::move(finished));
}

void TVQCustomReport::DropPageSurface() {
    FPageSurface.reset();
}

void TVQCustomReport::DoPageStarting() {
    if (OnPageStarting) OnPageStarting(this);
}

void TVQCustomReport::DoPageEnding() {
    if (OnPageEnding) OnPageEnding(this);
}

void TVQCustomReport::CheckCloseSurface() {
    // With no detail printed, a surface is opened here so that an empty report still yields a
    // page. PrepareSteps therefore calls this before EndDoc.
    if (FPrintEmpty && FDetailCount == 0) OpenSurface();
}

void TVQCustomReport::AbandonSurfaces() {
    ForEachSite(*this, [](TVQCustomSite& site) {
        TVQGraphicSurface* surface = site.GetSiteSurface();
        if (!surface || !surface->GetOpened()) return;
        surface->Close();
        surface->Clear();
        // An open pager still holds the bounds it saved when its surface opened.
        if (site.IsPager()) try {
                // A failing pop is swallowed so that the remaining sites are still cleaned up, and
                // because this also runs in the error path of PrepareSteps, where a new exception
                // would replace the first.
                site.PopBoundsRect();
            } catch (...) {
            }
    });
    DropPageSurface();
}

// Progress.

void TVQCustomReport::CreateProgress() {
    TVQCustomReport& master = Master();
    // A chained report has no progress form of its own: it moves the master's form to its next
    // level. The master creates that form with one level per report in the chain.
    if (&master != this) {
        if (master.ProgressForm) master.ProgressForm->NextLevel();
        return;
    }
    int levels = 0;
    for (const TVQCustomReport* r = this; r; r = r->FNextReport)
        ++levels;
    TProgressTexts texts;
    texts.Wait = LocaleStrings.LS_WaitStr;
    texts.Cancel = LocaleStrings.LS_CancelStr;
    texts.Close = LocaleStrings.LS_CloseStr;
    texts.Finished = LocaleStrings.LS_FinishedStr;
    ProgressForm =
        ProgressService().CreateProgress(LocaleStrings.LS_PrintingInProgressStr, levels, texts);
    // The service may return no form. The handler may capture this because the report owns the
    // form and releases it in its destructor.
    if (ProgressForm) ProgressForm->OnCancel = [this](TProgress&, bool&) { Cancel(); };
}

void TVQCustomReport::DestroyProgress() {
    ProgressForm.reset();
}

void TVQCustomReport::SetProgressPhase(const std::string& phase) {
    if (TProgress* p = Master().ProgressForm.get()) p->StepCaption(phase);
}

void TVQCustomReport::SetProgressSize(int max) {
    if (TProgress* p = Master().ProgressForm.get()) p->SetMax(max);
}

void TVQCustomReport::StepProgress(int step) {
    if (TProgress* p = Master().ProgressForm.get())
        for (int i = 0; i < step; ++i)
            p->Tick();
}

void TVQCustomReport::DataFirst() {
    // The maximum costs a count of the records (a second query on SQL): only for someone who
    // sees it.
    if (TProgress* p = Master().ProgressForm.get(); p && p->Shown()) SetProgressSize(DataCount());
    // Resetting the remembered page makes the next DataNext set the phase text again, even if the
    // new run starts on the page number where the last one ended.
    FProgressPage = -1;
    TVQCustomSkipper::DataFirst();
}

void TVQCustomReport::DataNext() {
    if (Master().ProgressForm) {
        StepProgress(1);
        // The phase names the page: set again only when the page changes.
        if (const int page = GetPageNumber(); page != FProgressPage) {
            FProgressPage = page;
            SetProgressPhase(LocaleStrings.LS_PageStr + " " + std::to_string(page));
        }
    }
    TVQCustomSkipper::DataNext();
}

// Preparing.

void TVQCustomReport::ResetPageNumber() {
    // One less than the first number, because SurfaceOpening increments before the page is drawn:
    // a first page number of 5 stores 4 here. A chained report whose options ask for no reset lets
    // the count run on.
    if (FCompositeOptions->GetResetPageNumber() || &Master() == this)
        Master().FCurrentPageNumber = FFirstPageNumber - 1;
}

void TVQCustomReport::CheckNotPreparing() const {
    if (IsChainPreparing()) throw EInvalidOperation(GetName() + ": the report is being prepared");
}

bool TVQCustomReport::Prepare() {
    TVQCustomReport& master = Master();
    // A host click handled while the progress pumps messages must not start a second run.
    if (master.FPreparing) return false;
    return master.PrepareChain();
}

bool TVQCustomReport::PrepareChain() {
    // The flag is released on each way out, including an exception thrown by the error reporting
    // itself; otherwise Prepare would refuse all later runs.
    FPreparing = true;
    const auto reset = OnScopeExit([this] { FPreparing = false; });
    try {
        return PrepareSteps();
    } catch (const EVQParserError& e) {
        // A parser error is an abort with a message: only a real cancel stays silent.
        ReportError(ExceptionClassName(typeid(e)), e.what());
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        // Through the reference, typeid gives the class actually thrown rather than
        // std::exception, so the message names the real error.
        ReportError(ExceptionClassName(typeid(e)), e.what());
    } catch (...) {
        ReportError("Exception", "unknown error");
    }
    return false;
}

// Called from PrepareChain, so the name in the text is the master's even when a chained report
// failed. In service mode the text goes to the log, as a dialog would wait for a user.
void TVQCustomReport::ReportError(const std::string& className, const std::string& message) const {
    const std::string text = GetName() + ": " + LocaleStrings.LS_PrepareErrorStr + "\r" +
                             className + "(" + message + ")";
    if (ReportServiceMode)
        Log(text);
    else
        MessageDlg(text, mtError, {mbOK});
}

bool TVQCustomReport::PrepareSteps() {
    // Stands outside the try block: if the push itself fails, there is nothing for cleanUp to pop.
    PushBoundsRect();
    bool result = false;
    auto cleanUp = [this] {
        DestroyProgress();
        try {
            PopBoundsRect();
        } catch (...) {
        }
    };
    try {
        // What an earlier run left open would otherwise reach this one's first page.
        AbandonSurfaces();
        ClearPages();
        FReportState = rsWriting;
        FReportDateTime = Now();
        ResetPageNumber();
        if (Master().FShowProgress) CreateProgress();
        SetProgressPhase(LocaleStrings.LS_PreparingReportStr);
        bool printIt = true;
        DoBeforePrint(printIt);
        if (printIt) {
            // Repeated after the before-print event, whose handler may have changed the first page
            // number or the composite options.
            ResetPageNumber();
            SortBands();
            ReloadPrinter();
            BeginDoc();
            DataFirst();
            while (!FDataEof && !GetCanceled()) {
                // PrintDetails may advance the records itself, which sets this flag. DataNext is
                // then left out, as a second step would skip a record unprinted.
                FRecordMoved = false;
                PrintDetails();
                if (!FRecordMoved) DataNext();
            }
            if (!FNextReport) FReportState = rsClosing;
            CheckCloseSurface();
            EndDoc();
            // A cancel merely ends the record loop, so the document is still closed above. The
            // abort then discards the surfaces in the handler below, and PrepareChain returns
            // false without a message.
            if (GetCanceled()) throw EAbort();
            DoAfterPrint();
            TStringList& macros = Master().FPages->GetMacros();
            const std::string last = std::to_string(GetPageNumber());
            macros.SetValue(LastPageMacroName(CompositeIndex()), last);
            // Carries the last number back to the reports whose numbering this one continues. If A
            // ends at page 3 and B continues to 5, both macros become 5. If C then resets and ends
            // at 4, its own macro is 4 and the other two stay 5.
            for (TVQCustomReport* r = this;
                 !r->FCompositeOptions->GetResetPageNumber() && r->FPriorReport;
                 r = r->FPriorReport)
                macros.SetValue(LastPageMacroName(r->FPriorReport->CompositeIndex()), last);
            // The rest of the chain runs inside this call, before this report's cleanup. The
            // master's progress form thus lasts for the whole chain, and a false or an exception
            // further down fails the earlier reports too.
            result = !FNextReport || FNextReport->PrepareSteps();
            if (result) {
                // A page the swap file could not take fails the run here, not as a gap.
                if (&Master() == this) FPages->CheckWritten();
                UpdateMacros();
                FReportState = rsReady;
            }
        }
        // A veto, or a chained report that gave false: nothing stands prepared.
        if (!result) FReportState = rsAbout;
    } catch (...) {
        FReportState = rsAbout;
        // Runs before cleanUp, so that if the report itself is an open pager, the bounds saved
        // when its surface opened are popped before those pushed at the start of this method.
        AbandonSurfaces();
        cleanUp();
        throw;
    }
    cleanUp();
    return result;
}

void TVQCustomReport::UpdateMacros() {
    FPages->SetFirstPageNumber(FFirstPageNumber);
    FPages->SetTitle(FTitle);
    std::string job = FJobTitle;
    // Empty only when the title is empty too, since SetJobTitle falls back to the title and
    // SetTitle carries an equal job title along. The name is then built from program, owner and
    // report.
    if (job.empty()) {
        const std::string owner = GetOwner() ? GetOwner()->GetName() : std::string();
        job = DefaultJobTitle(ProgramPath() + ": " + owner + "." + GetName());
    }
    FPages->SetJobTitle(job);
    FPages->SetOrientation(FPageSetup->GetOrientation() == poLandscape ? 2 : 1);
    FPages->SetPaperWidth(FPageSetup->GetPaperWidth());
    FPages->SetPaperHeight(FPageSetup->GetPaperHeight());
}

void TVQCustomReport::Clear() {
    CheckNotPreparing();
    ClearPages();
}

void TVQCustomReport::ClearPages() {
    DropPageSurface();
    // Finished pages are collected in the master's store, so a chained report starting its part
    // empties its own store and leaves the pages of earlier reports in place.
    FPages->Clear();
    FReportState = rsAbout;
    // Forgets a cancel left from an earlier run. A chained report clears its own flag, not the
    // master's, so a cancel already noted there still stops the chain.
    FCanceled = false;
    FPageIndex = -1;
    FCurrentPageNumber = FFirstPageNumber - 1;
}

// Files.

void TVQCustomReport::BeforeSave() {
    // Any state other than rsAbout counts as prepared, so pages loaded from a file are saved as
    // they are. SaveToStream must rule out a running preparation first, because rsWriting would
    // pass this test.
    if (FReportState != rsAbout) return;
    if (!Prepare()) throw Exception(GetName() + ": " + LocaleStrings.LS_PrepareErrorStr);
}

void TVQCustomReport::SaveToStream(TStream& stream) {
    CheckNotPreparing();
    BeforeSave();
    FPages->SaveToStream(stream);
}

void TVQCustomReport::LoadFromFile(const std::string& fileName) {
    // Clearing first leaves the state at rsAbout if the load throws; AfterLoad sets rsReady as its
    // last step.
    Clear();
    FPages->LoadFromFile(fileName);
    AfterLoad();
}

void TVQCustomReport::LoadFromStream(TStream& stream) {
    Clear();
    FPages->LoadFromStream(stream);
    AfterLoad();
}

void TVQCustomReport::AfterLoad() {
    SetFirstPageNumber(FPages->GetFirstPageNumber());
    // The title goes before the job title: SetTitle may carry the old job title along, and the
    // next call then puts the stored one in place.
    SetTitle(FPages->GetTitle());
    SetJobTitle(FPages->GetJobTitle());
    const double width = FPages->GetPaperWidth(), height = FPages->GetPaperHeight();
    // The stored width and height are set last, so they have the final word over whatever the
    // paper size and orientation setters do to the measures.
    FPageSetup->SetPaperSize(PaperSizeBySize(width, height));
    FPageSetup->SetOrientation(FPages->GetOrientation() == 2 ? poLandscape : poPortrait);
    FPageSetup->SetPaperWidth(width);
    FPageSetup->SetPaperHeight(height);
    FReportState = rsReady;
}

// Composite chain.

void TVQCustomReport::SetNextReport(TVQCustomReport* value) {
    if (value == FNextReport) return;
    if (value) {
        // Follows the chain from value to see whether it leads back here: with A, B, C linked,
        // giving C the successor A passes B, reaches C and is refused. This happens before any
        // pointer changes, so a refusal leaves the links intact.
        bool loops = value == this;
        for (const TVQCustomReport* r = value->FNextReport; r && !loops && r != value;
             r = r->FNextReport)
            loops = r == this;
        if (loops)
            throw EInvalidOperation(GetName() + ".NextReport: the chain of reports would loop");
        if (value->FPriorReport) value->FPriorReport->FNextReport = nullptr;
    }
    TVQCustomReport* old = FNextReport;
    FNextReport = value;
    if (old) old->FPriorReport = nullptr;
    if (value) {
        value->FPriorReport = this;
        // Asks to be told when the successor is destroyed, so that Notification can clear the
        // pointer.
        FreeNotification(value);
    }
}

void TVQCustomReport::SetPriorReport(TVQCustomReport* value) {
    if (value == FPriorReport) return;
    // SetNextReport does the work, so both ends of the link and the loop check stay in one place.
    // In the null case FPriorReport cannot be null, as equal values returned above.
    if (value)
        value->SetNextReport(this);
    else
        FPriorReport->SetNextReport(nullptr);
}

void TVQCustomReport::Notification(TComponent* component, TOperation operation) {
    TVQCustomSkipper::Notification(component, operation);
    FExpressions.Notification(component, operation);
    if (operation != opRemove) return;
    if (component == FNextReport) FNextReport = nullptr;
    if (component == FPriorReport) FPriorReport = nullptr;
    if (component == FDefaultFilter) FDefaultFilter = nullptr;
}

Variant TVQCustomReport::Parse(TPersistent* sender, const std::string& expression) {
    return FExpressions.Parse(sender, expression);
}

// Properties.

void TVQCustomReport::SetTitle(const std::string& value) {
    if (value == FTitle) return;
    // The job title follows the title while the two are equal, so the comparison must come before
    // FTitle changes. With both "Sales", a new title "Stock" changes both; a job title "Run 7"
    // would stay.
    if (FJobTitle == FTitle) FJobTitle = value;
    FTitle = value;
}

void TVQCustomReport::SetJobTitle(const std::string& value) {
    FJobTitle = value.empty() ? FTitle : value;
}

void TVQCustomReport::SetDefaultFilter(TVQCustomPrintFilter* value) {
    if (!AssignIfChanged(FDefaultFilter, value)) return;
    if (value) FreeNotification(value);
}

// Design switches repaint the whole tree when they change.
void TVQCustomReport::SetDesignSwitch(bool& field, bool value) {
    if (value == field) return;
    field = value;
    InvalidateAll();
}

void TVQCustomReport::SetShowDesigners(bool value) {
    SetDesignSwitch(FShowDesigners, value);
}

void TVQCustomReport::SetShowTracks(bool value) {
    SetDesignSwitch(FShowTracks, value);
}

void TVQCustomReport::SetShowExplosion(bool value) {
    SetDesignSwitch(FShowExplosion, value);
}

void TVQCustomReport::SetPrintQuality(TVQPrintQuality value) {
    if (!AssignIfChanged(FPrintQuality, value)) return;
    Invalidate();
}

void TVQCustomReport::SetAdjustableMargins(bool value) {
    if (!AssignIfChanged(FAdjustableMargins, value)) return;
    // The switch changes the result of CalcMarginalPixels, so the bounds and the layout of the
    // child controls have to be worked out again.
    AdjustBounds();
    RealignControls();
}

// Design-time painting.

void TVQCustomReport::Paint(TCanvas& canvas) {
    TVQCustomSkipper::Paint(canvas);
    if (FShowDesigners) Signup(canvas, "Report " + GetName(), true);
}

void TVQCustomReport::DrawBackground(TCanvas& canvas, const TRect& rect) {
    TVQCustomSkipper::DrawBackground(canvas, rect);
    TRect page;
    CalcSizeRect(page);
    // The unprintable border is painted as four strips. The top and bottom ones span the full
    // width and the side ones fill the height between them, so no corner is painted twice. Zero
    // borders give empty strips, which are skipped.
    const TRect p = GetOrientedUnprintableRect();
    for (const TRect& strip :
         {Rect(page.Left, page.Top, page.Right, p.Top),
          Rect(page.Left, p.Bottom, page.Right, page.Bottom),
          Rect(page.Left, p.Top, p.Left, p.Bottom), Rect(p.Right, p.Top, page.Right, p.Bottom)})
        if (!strip.IsEmpty()) DrawUnusedRect(canvas, strip);
}

} // namespace vq
