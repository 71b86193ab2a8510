// The abstract filters and the page loop.
#include "kolvex/filters/filter.h"

#include "kolvex/filters/filter_p.h"
#include "kolvex/filters/printers.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/progress.h"
#include "kolvex/utils/consts.h"
#include "kolvex/utils/scopeguard.h"

#include <algorithm>
#include <climits>

namespace vq {

// Runs recorded pages through a filter: FilterPages links the storage, opens the document, lets
// RunPages draw the wanted pages and then either ends or aborts the output. Public calls such as
// BeginDoc and DrawPage lead to virtual Internal ones that a descendant fills in or overrides.
// FPages, FCanceled and FRunning are shared by the run and by events that arrive while it goes on:
// the storage may vanish, a cancel may be asked, and a second run is refused. The print filter at
// the end adds only defaults and the printer's copy count.
TVQCustomFilter::TVQCustomFilter(TComponent* AOwner) : TComponent(AOwner) {
    RegisterFilter(this);
    CheckVersion(this);
}

TVQCustomFilter::~TVQCustomFilter() {
    UnregisterFilter(this);
    DestroyProgress();
    SetPages(nullptr);
}

std::string TVQCustomFilter::GetDisplayName() const {
    return FDisplayName.empty() ? GetName() : FDisplayName;
}

void TVQCustomFilter::SetDisplayName(const std::string& AValue) {
    FDisplayName = AValue;
}

bool TVQCustomFilter::IsDisplayName() const {
    return GetDisplayName() != GetName();
}

std::string TVQCustomFilter::GetDisplayLabel() const {
    return GetDisplayName();
}

void TVQCustomFilter::SetPages(TVQGraphicStorage* AValue) {
    if (AValue == FPages) return;
    TVQGraphicStorage* old = FPages;
    // FPages already holds the new store when the old one is unlinked, so it never points at one
    // that has been freed.
    FPages = AValue;
    if (AValue != nullptr) AValue->Link(this);
    // Last: the old store frees itself when this was its last holder.
    if (old != nullptr) old->Unlink(this);
}

void TVQCustomFilter::Notification(TComponent* AComponent, TOperation AOperation) {
    TComponent::Notification(AComponent, AOperation);
    // The store is going away by itself, so the pointer is only cleared, without Unlink; a run in
    // progress then stops with EInvalidOperation at its next page.
    if (AOperation == opRemove && AComponent == FPages) FPages = nullptr;
}

void TVQCustomFilter::BeginDoc() {
    InternalBeginDoc();
}

void TVQCustomFilter::NewPage() {
    InternalNewPage();
}

void TVQCustomFilter::DrawPage(TVQGraphicSurface& APage) {
    InternalDrawPage(APage);
}

void TVQCustomFilter::DrawPageAt(int AIndex) {
    InternalDrawPageAt(AIndex);
}

void TVQCustomFilter::InternalDrawPageAt(int AIndex) {
    if (FPages == nullptr) throw EInvalidOperation("The pages being filtered are gone.");
    const std::shared_ptr<TVQGraphicSurface> page = FPages->GetPages(AIndex);
    if (!page) throw EListError("Page index out of bounds (" + std::to_string(AIndex) + ")");
    InternalDrawPage(*page);
}

void TVQCustomFilter::EndDoc() {
    // The commit comes only after a successful end; if either throws, FPages is still linked and
    // FilterPages aborts the document.
    InternalEndDoc();
    InternalCommitDoc();
    SetPages(nullptr);
}

void TVQCustomFilter::AbortDoc() noexcept {
    InternalAbortDoc();
    try {
        SetPages(nullptr);
    } catch (...) {
        // Unlinking frees at most the store; nothing to report over the original error.
    }
}

void TVQCustomFilter::CreateProgress() {
    const TVQLocaleStrings& ls = LocaleStrings;
    FProgress = ProgressService().CreateProgress(
        ls.LS_FilterInProgressStr, 1,
        TProgressTexts{ls.LS_WaitStr, ls.LS_CancelStr, ls.LS_CloseStr, ls.LS_FinishedStr});
    FProgress->OnCancel = [this](TProgress&, bool& CancelIt) {
        if (CancelIt) FCanceled = true;
    };
}

void TVQCustomFilter::DestroyProgress() {
    FProgress.reset();
}

int TVQCustomFilter::FilterPages(TVQGraphicStorage* APages) {
    return FilterPages(APages, 1, INT_MAX, std::string(), FilterAllPages);
}

int TVQCustomFilter::FilterPages(TVQGraphicStorage* APages, int AFirstPage, int ALastPage,
                                 const std::string& APageSelection, int AOddPages) {
    // Thrown before the scope guard exists, so the refused call leaves FRunning set for the run
    // that owns it.
    if (FRunning) throw EFilterRunning();
    FRunning = true;
    const auto running = OnScopeExit([this] { FRunning = false; });
    FCanceled = false;
    const int pageCount = APages != nullptr ? APages->GetPageCount() : 0;
    AFirstPage = std::max(AFirstPage, 1);
    // INT_MAX and -1 both become the last page; without a storage the count is 0, so the document
    // begins and ends with no page drawn.
    if (ALastPage == -1 || ALastPage > pageCount) ALastPage = pageCount;

    // Declared after the FRunning guard and so run before it: the progress is gone before another
    // run can start.
    const auto progressScope = OnScopeExit([this] { DestroyProgress(); });
    if (FShowProgress) CreateProgress();

    const int copies = APages != nullptr && EmulatesCopies(*APages, AFirstPage, ALastPage,
                                                           APageSelection, AOddPages)
                           ? std::max(RunCopies(), 1)
                           : 1;
    if (FProgress) FProgress->SetMax(ProgressMaximum(AFirstPage, ALastPage, copies));

    SetPages(APages);
    try {
        BeginDoc();
    } catch (...) {
        // InternalAbortDoc is kept for documents that did begin, so here the storage is only
        // unlinked.
        SetPages(nullptr);
        throw;
    }
    int drawn = 0;
    try {
        RunPages(AFirstPage, ALastPage, APageSelection, AOddPages, copies, drawn);
    } catch (...) {
        AbortDoc();
        throw;
    }
    // A cancel during the last page counts as well, even though every wanted page has been drawn.
    if (FCanceled) {
        AbortDoc();
        throw EAbort();
    }
    try {
        EndDoc();
    } catch (...) {
        AbortDoc();
        throw;
    }
    return drawn;
}

void TVQCustomFilter::RunPages(int AFirstPage, int ALastPage, const std::string& APageSelection,
                               int AOddPages, int ACopies, int& ADrawn) {
    const bool byIndex = TakesPageIndexes();
    // Copies are the outer loop, which collates them: two copies of pages 1 to 3 come as 1, 2, 3,
    // 1, 2, 3, with NewPage called five times.
    for (int copy = 0; copy < ACopies && !FCanceled; ++copy) {
        for (int n = AFirstPage; n <= ALastPage; ++n) {
            if (!PageWanted(n, APageSelection, AOddPages)) continue;
            if (FPages == nullptr) throw EInvalidOperation("The pages being filtered are gone.");
            if (byIndex) {
                // Ends this copy only; the next one starts again at AFirstPage.
                if (n > FPages->GetPageCount()) break;
                if (ADrawn > 0) NewPage();
                DrawPageAt(n - 1);
            } else {
                // Fetched before NewPage, so a page that cannot be read leaves no empty sheet.
                const std::shared_ptr<TVQGraphicSurface> page = FPages->GetPages(n - 1);
                if (!page) break;
                if (ADrawn > 0) NewPage();
                DrawPage(*page);
            }
            ++ADrawn;
            if (FProgress) {
                FProgress->Tick();
                if (FProgress->GetCanceled()) FCanceled = true;
            }
            if (FCanceled) return;
        }
    }
}

bool TVQCustomFilter::PageWanted(int APage, const std::string& APageSelection, int AOddPages) {
    if (AOddPages == FilterOddPages && APage % 2 == 0) return false;
    if (AOddPages == FilterEvenPages && APage % 2 != 0) return false;
    return PageInRange(APage, APageSelection);
}

bool TVQCustomFilter::EmulatesCopies(TVQGraphicStorage&, int, int, const std::string&, int) {
    return FClassOptions.Contains(foEmulateCopies);
}

int TVQCustomPrintFilter::RunCopies() const {
    // FilterPages raises an answer below 1 to 1.
    return VQPrinter().GetCopies();
}

std::string TVQCustomPrintFilter::GetOptionsLabel() const {
    return {};
}

std::vector<std::string> TVQCustomPrintFilter::GetOptions() const {
    return {};
}

int TVQCustomPrintFilter::GetOptionIndex() const {
    // No option is selected, in keeping with the empty list from GetOptions.
    return -1;
}

void TVQCustomPrintFilter::SetOptionIndex(int) {}

void TVQCustomPrintFilter::SetOrientation(TVQPageOrientation) {}

} // namespace vq
