// VQSpoolFilter: the print filter that plays recorded pages onto the current system printer,
// scaled so that each page's paper fills the sheet, with a new print job whenever the paper size
// or orientation changes from one page to the next.
#pragma once

#include "kolvex/filters/filter.h"
#include "kolvex/platform/types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vq {

class TVQSpoolFilter : public TVQCustomPrintFilter {
public:
    explicit TVQSpoolFilter(TComponent* AOwner = nullptr);
    ~TVQSpoolFilter() override;
    std::string ClassName() const override { return "TVQSpoolFilter"; }

    // Starts the job for a paper (millimetres, portrait; orientation 1 portrait, 2 landscape),
    // ending the running one first when its paper differs; nothing when it is the same.
    void SetDocBounds(double APaperWidth, double APaperHeight, uint8_t AOrientation);

    // The sheet of the running job's paper in printer pixels, relative to the printable area.
    const TRect& GetPrinterRect() const { return FPrinterRect; }
    bool GetDocStarted() const { return FDocStarted; }
    // The ids the print system gave the jobs of the last run, in order.
    const std::vector<std::string>& GetJobIds() const { return FJobIds; }

protected:
    void InternalBeginDoc() override;
    void InternalEndDoc() override;
    void InternalNewPage() override;
    void InternalDrawPage(TVQGraphicSurface& APage) override;
    void InternalAbortDoc() noexcept override;
    // Several copies of a document that spans several jobs are made in the loop, so that the
    // sets come out collated; otherwise the printer makes them.
    bool EmulatesCopies(TVQGraphicStorage& APages, int AFirstPage, int ALastPage,
                        const std::string& APageSelection, int AOddPages) override;

private:
    void EndJob();
    void RestoreCopies() noexcept;

    TRect FPrinterRect;
    bool FDocStarted = false;
    double FPaperWidth = 0;
    double FPaperHeight = 0;
    uint8_t FOrientation = 1;
    std::string FTitle;
    bool FPendingNewPage = false;
    bool FEmulatingCopies = false;
    int FSavedCopies = 0; // the printer's copies while the loop makes them, else 0
    std::vector<std::string> FJobIds;
};

// The shared printer filter, created without an owner on first use.
TVQSpoolFilter& SpoolFilter();

// The paper a page prints on (millimetres, portrait): its own, or, where it records none (old
// files, hosts without paper macros), its pixel size at 96 per inch.
void PagePaper(const TVQGraphicSurface& APage, double& AWidth, double& AHeight);

} // namespace vq
