// VQFilters: the abstract filters every output of recorded pages goes through, the page loop that
// drives them (range, selection text, parity, emulated copies, progress and cancel), the registry
// of live filters and the choice of the filter for the next output.
#pragma once

#include "kolvex/filters/types.h"
#include "kolvex/platform/component.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/types.h"

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace vq {

class TProgress;
class TStream;
class TVQGraphicStorage;
class TVQGraphicSurface;

enum TVQFilterClassOption { foEmulateCopies };
using TVQFilterClassOptions = TSet<TVQFilterClassOption>;

// Parity of the page loop (AOddPages).
constexpr int FilterAllPages = 0, FilterOddPages = 1, FilterEvenPages = 2;

// A second run started on a filter that is running (from an event handled while the progress
// pumps messages). The running one goes on.
class EFilterRunning : public Exception {
public:
    EFilterRunning() : Exception("The filter is already running.") {}
};

class TVQCustomFilter : public TComponent {
public:
    explicit TVQCustomFilter(TComponent* AOwner = nullptr);
    // Leaves ActiveFilters (and SelectedFilter), unlinks its storage, frees its progress.
    ~TVQCustomFilter() override;
    std::string ClassName() const override { return "TVQCustomFilter"; }

    // The display name, or the component name when none is set.
    std::string GetDisplayName() const;
    void SetDisplayName(const std::string& AValue);
    // True when the display name differs from the component name (stored only then).
    bool IsDisplayName() const;
    // The text shown for the filter in lists; default DisplayName.
    virtual std::string GetDisplayLabel() const;

    // The storage being filtered; setting it links the filter to the new one and unlinks it from
    // the old one (which frees itself when that was its last holder).
    TVQGraphicStorage* GetPages() const { return FPages; }
    void SetPages(TVQGraphicStorage* AValue);
    bool GetShowProgress() const { return FShowProgress; }
    void SetShowProgress(bool AValue) { FShowProgress = AValue; }
    // Set by the progress's cancel (or Cancel); cleared when a run starts.
    bool GetCanceled() const { return FCanceled; }
    // Asks the running loop to stop after the current page.
    void Cancel() { FCanceled = true; }
    TVQFilterClassOptions GetClassOptions() const { return FClassOptions; }
    bool Running() const { return FRunning; }

    // Each the only caller of its Internal counterpart. EndDoc also sets Pages to none.
    void BeginDoc();
    void NewPage();
    void DrawPage(TVQGraphicSurface& APage);
    // Page AIndex (from 0) of Pages, for a filter that takes pages by index.
    void DrawPageAt(int AIndex);
    void EndDoc();

    // The page loop. AFirstPage and ALastPage count from 1 (ALastPage -1: the last page);
    // APageSelection is a page-selection text ("1;3;5-12", empty for every page); AOddPages one
    // of FilterAllPages, FilterOddPages, FilterEvenPages. Answers how many pages were drawn (all
    // copies). Errors end the output with AbortDoc and propagate; a cancel ends it the same way
    // and raises EAbort, so an unfinished output is never reported as done. A second run on a
    // running filter raises EFilterRunning.
    int FilterPages(TVQGraphicStorage* APages);
    int FilterPages(TVQGraphicStorage* APages, int AFirstPage, int ALastPage,
                    const std::string& APageSelection, int AOddPages);

    // The selection test: items separated by ";", each a page or a range "a-b" (split at the
    // first "-", either order); a number that does not convert counts as -1. An empty (or blank)
    // selection accepts every page.
    static bool PageInRange(int APage, const std::string& APageSelection);
    // Empty when every item of the selection text is a page or a range of pages (blanks
    // around numbers allowed); else what is wrong and where, "at character 3: expected a page
    // number".
    static std::string PageSelectionError(const std::string& APageSelection);
    // PageInRange (an empty selection taking every page) and the parity.
    static bool PageWanted(int APage, const std::string& APageSelection, int AOddPages);

    // The progress of the running loop, through the progress service (platform/progress.h).
    void CreateProgress();
    void DestroyProgress();
    TProgress* GetProgress() const { return FProgress.get(); }

    void Notification(TComponent* AComponent, TOperation AOperation) override;

protected:
    virtual void InternalBeginDoc() = 0;
    virtual void InternalEndDoc() = 0;
    // Between two drawn pages, before the second.
    virtual void InternalNewPage() = 0;
    virtual void InternalDrawPage(TVQGraphicSurface& APage) = 0;
    // A filter that reads the pages itself (on threads of its own, say) answers true: the loop
    // then loads no page and calls InternalDrawPageAt with each page's index instead, after
    // NewPage (so a page that cannot be read fails there). The loop's rules stay: range,
    // selection, parity, copies, progress, cancel; an index past the last page ends the copy.
    // Asked once a run, after InternalBeginDoc. Default: false.
    virtual bool TakesPageIndexes() const { return false; }
    // Default: loads the page and calls InternalDrawPage.
    virtual void InternalDrawPageAt(int AIndex);
    // Ends an output that failed or was cancelled after InternalBeginDoc succeeded, instead of
    // InternalEndDoc: discard what can be discarded. Must not throw. Default: nothing.
    virtual void InternalAbortDoc() noexcept {}
    // After InternalEndDoc succeeded: make the output final (a save filter puts its file in
    // place). Default: nothing.
    virtual void InternalCommitDoc() {}
    // Whether this run makes the printer's copies itself, in the loop (collated); asked before
    // InternalBeginDoc with the run's arguments. Default: foEmulateCopies is set.
    virtual bool EmulatesCopies(TVQGraphicStorage& APages, int AFirstPage, int ALastPage,
                                const std::string& APageSelection, int AOddPages);
    // The copies a run makes when it emulates them; asked once a run. Default: 1.
    virtual int RunCopies() const { return 1; }

    TVQFilterClassOptions FClassOptions;

private:
    void AbortDoc() noexcept;
    void RunPages(int AFirstPage, int ALastPage, const std::string& APageSelection, int AOddPages,
                  int ACopies, int& ADrawn);

    std::string FDisplayName;
    TVQGraphicStorage* FPages = nullptr;
    std::unique_ptr<TProgress> FProgress;
    bool FShowProgress = true;
    bool FCanceled = false;
    bool FRunning = false;
};

// Filters that print.
class TVQCustomPrintFilter : public TVQCustomFilter {
public:
    using TVQCustomFilter::TVQCustomFilter;
    std::string ClassName() const override { return "TVQCustomPrintFilter"; }

    // Caption of the option list; default empty.
    virtual std::string GetOptionsLabel() const;
    // The option names the print dialog offers; default none (empty).
    virtual std::vector<std::string> GetOptions() const;
    // The selected option; default -1.
    virtual int GetOptionIndex() const;
    // Default: nothing.
    virtual void SetOptionIndex(int AIndex);
    // The orientation of the pages to come; default: nothing.
    virtual void SetOrientation(TVQPageOrientation AOrientation);

protected:
    // The copies chosen for the printer (VQPrinter().GetCopies()).
    int RunCopies() const override;
};

// Filters that write a file. The file is written through Output(): a temporary file in the
// target's folder that replaces FileName only when the document ended well, so a failed or
// cancelled save leaves the target as it was.
class TVQCustomSaveFilter : public TVQCustomFilter {
public:
    explicit TVQCustomSaveFilter(TComponent* AOwner = nullptr);
    ~TVQCustomSaveFilter() override;
    std::string ClassName() const override { return "TVQCustomSaveFilter"; }

    const std::string& GetFileName() const { return FFileName; }
    void SetFileName(const std::string& AValue) { FFileName = AValue; }
    // The extension the filter writes, with or without the leading ".".
    const std::string& GetDefaultExt() const { return FDefaultExt; }
    void SetDefaultExt(const std::string& AValue) { FDefaultExt = AValue; }
    // The copies of every page a run writes when the filter emulates copies; default 1 (less
    // counts as 1). A save never consults the printer.
    int GetCopies() const { return FCopies; }
    void SetCopies(int AValue) { FCopies = AValue; }

protected:
    // The output of the running document, opened on first use (raises the file-creation error
    // when the target's folder is not writable or FileName is empty).
    TStream& Output();
    bool OutputOpened() const;
    // A descendant that overrides these calls them first.
    void InternalAbortDoc() noexcept override;
    void InternalCommitDoc() override;
    int RunCopies() const override { return FCopies; }

private:
    struct TOutput;
    std::string FFileName;
    std::string FDefaultExt;
    int FCopies = 1;
    std::unique_ptr<TOutput> FOutput;
};

// Every filter alive, in creation order.
const std::vector<TVQCustomFilter*>& ActiveFilters();
// The filter for the next output when none is named; destroying it sets this to none.
extern TVQCustomFilter* SelectedFilter;

// Runs the page loop of AFilter, else SelectedFilter, else SpoolFilter(); answers the pages
// drawn.
int FilterPages(TVQGraphicStorage* APages, TVQCustomFilter* AFilter = nullptr, int AFirstPage = 1,
                int ALastPage = -1, const std::string& APageSelection = {},
                int AOddPages = FilterAllPages);

// The first save filter in ActiveFilters whose DefaultExt matches the file name's extension
// (letter case ignored, "." added where missing), or whose DefaultExt belongs to the format of
// the table (saveformats.h) that claims the extension; none when no such filter is alive.
TVQCustomSaveFilter* SaveFilterByFileName(const std::string& AFileName);

} // namespace vq
