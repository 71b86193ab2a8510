// The report: the root of a report tree and the driver of preparation. It walks the records,
// composes one page surface per physical page, hands finished pages to the page store of the
// first report of its chain, numbers pages across a chain of reports, reports errors once and
// stops on cancel.
#pragma once

#include "kolvex/filters/types.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/datetime.h"
#include "kolvex/platform/progress.h"
#include "kolvex/report/band.h"
#include "kolvex/report/expressions.h"
#include "kolvex/report/skipper.h"

#include <atomic>
#include <memory>
#include <string>

namespace vq {

class TStream;
class TVQCustomPrintFilter;
class TVQPreview;

struct TVQPrintDialogParams {
    int32_t FromPage1 = 0;
    int32_t ToPage1 = 0;
    std::string Selection;
};

class TVQCustomReport : public TVQCustomSkipper, public TVQReportFacts {
public:
    explicit TVQCustomReport(TComponent* owner = nullptr);
    ~TVQCustomReport() override;
    std::string ClassName() const override { return "TVQCustomReport"; }

    TVQReportFacts* GetReportFacts() const override { return const_cast<TVQCustomReport*>(this); }
    TVQReportState GetReportState() const override { return FReportState; }
    TVQPrintQuality GetPrintQuality() const override { return FPrintQuality; }
    TVQCustomControl* GetPriorReport() const override { return FPriorReport; }
    TVQCustomControl* GetNextReport() const override { return FNextReport; }
    bool GetShowDesigners() const override { return FShowDesigners; }
    bool GetShowTracks() const override { return FShowTracks; }
    void DoFilterText(TVQCustomControl* sender, std::string& text, bool& printIt) override;
    // The master's flag: every record loop of the chain stops on it.
    bool GetCanceled() const override;
    // The page surface, created when there is none.
    TVQGraphicSurface* FindParentSurface() const override;

    // Prepares this report and those chained after it (from the master when this one has a
    // predecessor); true on success. Errors are reported once and give false; false too while
    // the chain is already preparing.
    bool Prepare();
    // Discards the prepared pages; refused while the chain prepares.
    void Clear();
    // Stops preparing at the next record; safe to call from another thread.
    void Cancel();
    // Prepares when nothing is prepared (raising when that fails), then writes the pages:
    // SaveToFile through the save filter the name's extension selects (a live one, else a new
    // one from the table of save formats), a prepared-report file for any other extension.
    void SaveToStream(TStream& stream);
    void SaveToFile(const std::string& fileName);

    // Output entry points (prepared first when nothing is prepared; ForcePrepare prepares again
    // for every Preview). The window and the print dialog come through the output service
    // (report/outputservice.h); without it Preview says so through the message service and
    // answers false, and ShowPrintDialog answers true with nothing asked.
    bool Preview(TVQPreview* Dest = nullptr);
    bool PreviewModal();
    void ClosePreview();
    bool ShowPrintDialog();
    void LoadFromFile(const std::string& fileName);
    void LoadFromStream(TStream& stream);

    void SetProgressPhase(const std::string& phase);
    void SetProgressSize(int max);
    void StepProgress(int step);
    void DataFirst() override;
    void DataNext() override;

    // The master's current page number.
    int32_t GetPageNumber() const override;
    // Position in the chain counted from the master (0 for the master).
    int32_t CompositeIndex() const override;
    TVQCustomReport& Master() const;
    // The printer's unprintable borders in layout pixels, turned with the page; and the page
    // less them.
    TRect GetOrientedUnprintablePixels() const;
    TRect GetOrientedUnprintableRect() const;
    // Whether the chain of this report is preparing.
    bool IsChainPreparing() const { return Master().FPreparing; }

    void CalcSize(int32_t& width, int32_t& height) override;
    void CalcSizeRect(TRect& rect) const override;
    void Paint(TCanvas& canvas) override;
    void Notification(TComponent* component, TOperation operation) override;
    // The expression evaluated by the linked parser on behalf of sender.
    Variant Parse(TPersistent* sender, const std::string& expression) override;
    TVQExpressionParser* GetExpressionParser() const { return FExpressions.GetParser(); }
    void SetExpressionParser(TVQExpressionParser* value) { FExpressions.SetParser(value); }

    // Properties.
    TVQGraphicStorage& GetPages() const { return *FPages; }
    TVQCustomReport* GetNextReportLink() const { return FNextReport; }
    // Refuses a link that would make the chain loop; the moved report leaves its old
    // neighbour.
    void SetNextReport(TVQCustomReport* value);
    void SetPriorReport(TVQCustomReport* value);
    int32_t GetFirstPageNumber() const { return FFirstPageNumber; }
    void SetFirstPageNumber(int32_t value) { FFirstPageNumber = value; }
    int32_t GetCurrentPageNumber() const { return FCurrentPageNumber; }
    int32_t GetPageIndex() const { return FPageIndex; }
    TVQPageSetup& GetPageSetup() const { return *FPageSetup; }
    void SetPageSetup(const TVQPageSetup& value) { FPageSetup->Assign(value); }
    bool GetPrintDialog() const { return FPrintDialog; }
    void SetPrintDialog(bool value) { FPrintDialog = value; }
    bool GetPrintEmpty() const { return FPrintEmpty; }
    void SetPrintEmpty(bool value) { FPrintEmpty = value; }
    const TVQPrinterMetrics& GetPrinterMetrics() const;
    void SetShowDesigners(bool value);
    void SetShowTracks(bool value);
    bool GetShowExplosion() const { return FShowExplosion; }
    void SetShowExplosion(bool value);
    const std::string& GetTitle() const { return FTitle; }
    void SetTitle(const std::string& value);
    const std::string& GetJobTitle() const { return FJobTitle; }
    void SetJobTitle(const std::string& value);
    bool IsJobTitleStored() const { return !FJobTitle.empty() && FJobTitle != FTitle; }
    TDateTime GetReportDateTime() const override { return FReportDateTime; }
    std::string GetReportTitle() const override { return FTitle; }
    TVQCustomPrintFilter* GetDefaultFilter() const { return FDefaultFilter; }
    void SetDefaultFilter(TVQCustomPrintFilter* value);
    bool GetShowProgress() const { return FShowProgress; }
    void SetShowProgress(bool value) { FShowProgress = value; }
    void SetPrintQuality(TVQPrintQuality value);
    bool GetAdjustableMargins() const { return FAdjustableMargins; }
    void SetAdjustableMargins(bool value);
    TVQPreviewOptions& GetPreviewOptions() const { return *FPreviewOptions; }
    void SetPreviewOptions(const TVQPreviewOptions& value) { FPreviewOptions->Assign(value); }
    bool GetForcePrepare() const { return FForcePrepare; }
    void SetForcePrepare(bool value) { FForcePrepare = value; }
    TVQCompositeOptions& GetCompositeOptions() const { return *FCompositeOptions; }
    void SetCompositeOptions(const TVQCompositeOptions& value) { FCompositeOptions->Assign(value); }
    TProgress* GetProgressForm() const { return ProgressForm.get(); }

    TVQNotifyEvent OnPageEnding;
    TVQNotifyEvent OnPageStarting;
    TVQBeforeTextEvent OnFilterText;

    std::unique_ptr<TProgress> ProgressForm;
    bool PreviewClosed = false;
    TVQPrintDialogParams DialogParams;

protected:
    // The printer's metrics are read again when next asked for: most reports never ask, and
    // asking the print system costs a few milliseconds a run.
    void ReloadPrinter();
    void CreateProgress();
    void DestroyProgress();
    void CheckCloseSurface();
    void DoPageStarting();
    void DoPageEnding();
    void UpdateMacros();
    void BeforeSave();
    void AfterLoad();
    // Print: the pages (prepared first when needed, after the print dialog) through the selected
    // filter or the printer filter. A cancelled dialog sets the cancel flag and raises EAbort.
    void InternalPrint() override;

    void CalcMarginalPixels(TRect& pixels) const override;
    void DrawBackground(TCanvas& canvas, const TRect& rect) override;
    void SurfaceOpening() override;
    void SurfaceBeginDraw() override;
    void SurfaceEndDraw() override;
    void SurfaceClosed() override;

    TVQReportExpressions FExpressions{*this};
    // Set by Cancel, which another thread (a watchdog) may call while the report prepares.
    std::atomic<bool> FCanceled{false};
    int FProgressPage = -1; // the page the progress's phase names
    TVQGraphicStorage* FPages;
    mutable std::shared_ptr<TVQGraphicSurface> FPageSurface;
    TVQCustomReport* FNextReport = nullptr;
    TVQCustomReport* FPriorReport = nullptr;
    int32_t FFirstPageNumber = 1;
    int32_t FCurrentPageNumber = 0;
    int32_t FPageIndex = -1;
    std::unique_ptr<TVQPageSetup> FPageSetup;
    bool FPrintDialog = true;
    bool FPrintEmpty = true;
    mutable TVQPrinterMetrics FPrinterMetrics;
    mutable bool FPrinterMetricsStale = false;
    // The page in layout pixels, kept with the millimetres it came from: the page-break test
    // asks for it with every record.
    struct TPagePixels {
        double WidthMm = 0, HeightMm = 0;
        TPoint Size;
        bool Valid = false;
    };
    mutable TPagePixels FPagePixels;
    TPoint PagePixels() const;
    TVQReportState FReportState = rsAbout;
    bool FShowDesigners = true;
    bool FShowTracks = true;
    bool FShowExplosion = false;
    std::string FTitle;
    std::string FJobTitle;
    TDateTime FReportDateTime = 0;
    TVQCustomPrintFilter* FDefaultFilter = nullptr;
    bool FShowProgress = true;
    TVQPrintQuality FPrintQuality = pqFullFeature;
    bool FAdjustableMargins = false;
    std::unique_ptr<TVQPreviewOptions> FPreviewOptions;
    bool FForcePrepare = true;
    bool FPreviewModal = false;
    std::unique_ptr<TVQCompositeOptions> FCompositeOptions;

private:
    // The steps of one report's preparation; errors propagate. False for a veto or a
    // chained report that gave false.
    bool PrepareSteps();
    // The whole chain from the master, with the error reporting of the master.
    bool PrepareChain();
    void ResetPageNumber();
    // Closes and empties every surface of the tree without printing, and pops what the pagers
    // pushed: what a failed or cancelled run left behind never reaches the next one.
    void AbandonSurfaces();
    void CheckNotPreparing() const;
    void ReportError(const std::string& className, const std::string& message) const;
    // Forgets the current page surface without adding it.
    void DropPageSurface();
    void SetDesignSwitch(bool& field, bool value);
    void ClearPages();

    bool FPreparing = false;
};

class TVQReport : public TVQCustomReport {
public:
    using TVQCustomReport::TVQCustomReport;
    std::string ClassName() const override { return "TVQReport"; }
};

// Publishes skippers, sub-details and reports (part of RegisterReportClasses).
void RegisterDriverClasses();

} // namespace vq
