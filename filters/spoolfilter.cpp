// The printer filter: recorded pages replayed onto the printer canvas, one job per paper.
#include "kolvex/filters/spoolfilter.h"

#include "kolvex/filters/printers.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/ansi.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/platform/printer.h"
#include "kolvex/utils/consts.h"

#include <cmath>
#include <memory>

namespace vq {

namespace {

constexpr double MMPerInch = 25.4;
constexpr double LayoutPixelsPerInch = 96;

int32_t RoundPixels(double v) {
    return static_cast<int32_t>(std::nearbyint(v));
}

} // namespace

void PagePaper(const TVQGraphicSurface& APage, double& AWidth, double& AHeight) {
    AWidth = APage.GetPaperWidth();
    AHeight = APage.GetPaperHeight();
    if (AWidth > 0 && AHeight > 0) return;
    AWidth = APage.GetOrientedWidth() * MMPerInch / LayoutPixelsPerInch;
    AHeight = APage.GetOrientedHeight() * MMPerInch / LayoutPixelsPerInch;
}

TVQSpoolFilter::TVQSpoolFilter(TComponent* AOwner) : TVQCustomPrintFilter(AOwner) {}

TVQSpoolFilter::~TVQSpoolFilter() {
    if (FDocStarted) InternalAbortDoc();
    RestoreCopies();
}

void TVQSpoolFilter::InternalBeginDoc() {
    FDocStarted = false;
    FPendingNewPage = false;
    FJobIds.clear();
    // A missing printer is an error now, not at the first page.
    TVQPrinterWrapper& printer = VQPrinter();
    if (!printer.AnyPrinter()) throw EPrinter(LocaleStrings.LS_PrinterNotFoundStr);
    std::string title;
    if (TVQGraphicStorage* pages = GetPages()) {
        title = pages->GetJobTitle();
        if (title.empty()) title = pages->GetTitle();
    }
    FTitle = title.empty() ? "Sem título" : title;
    if (FEmulatingCopies) {
        // The loop makes the copies; each job goes out once.
        FSavedCopies = printer.GetCopies();
        printer.SetCopies(1);
    }
    // The job itself starts with the first page, on that page's paper.
}

void TVQSpoolFilter::SetDocBounds(double APaperWidth, double APaperHeight, uint8_t AOrientation) {
    if (FDocStarted && APaperWidth == FPaperWidth && APaperHeight == FPaperHeight &&
        AOrientation == FOrientation)
        return;
    FPaperWidth = APaperWidth;
    FPaperHeight = APaperHeight;
    FOrientation = AOrientation;
    // The page that asked for the new paper opens the next job; its NewPage belonged to the
    // ended one and is dropped, so that job gets no empty trailing sheet.
    FPendingNewPage = false;
    if (FDocStarted) EndJob();

    TVQPrinterWrapper& printer = VQPrinter();
    const bool landscape = AOrientation == 2;
    printer.SetPaperSize(APaperWidth, APaperHeight, landscape, false, true);
    TVQPrinterMetrics metrics;
    printer.LoadMetrics(metrics);
    const double across = landscape ? APaperHeight : APaperWidth;
    const double down = landscape ? APaperWidth : APaperHeight;
    // The device's origin is the corner of the printable area.
    FPrinterRect = Rect(-metrics.MarginLeft, -metrics.MarginTop,
                        RoundPixels(metrics.PPIX * across / MMPerInch) - metrics.MarginLeft,
                        RoundPixels(metrics.PPIY * down / MMPerInch) - metrics.MarginTop);

    printer.BeginDoc(FTitle);
    FDocStarted = true;
}

void TVQSpoolFilter::EndJob() {
    FDocStarted = false;
    VQPrinter().EndDoc();
    FJobIds.push_back(Printer().LastJobId());
}

void TVQSpoolFilter::InternalNewPage() {
    FPendingNewPage = true;
}

void TVQSpoolFilter::InternalDrawPage(TVQGraphicSurface& APage) {
    double width = 0;
    double height = 0;
    PagePaper(APage, width, height);
    SetDocBounds(width, height, APage.GetOrientation() == 2 ? 2 : 1);
    TVQPrinterWrapper& printer = VQPrinter();
    if (FPendingNewPage) {
        FPendingNewPage = false;
        printer.NewPage();
    }
    TCanvas* canvas = printer.GetCanvas();
    if (canvas == nullptr) throw EPrinter(LocaleStrings.LS_PrinterDriverErrorStr);
    APage.PaintTo(*canvas, FPrinterRect);
}

void TVQSpoolFilter::InternalEndDoc() {
    FPendingNewPage = false;
    if (FDocStarted) EndJob();
    RestoreCopies();
}

void TVQSpoolFilter::InternalAbortDoc() noexcept {
    FPendingNewPage = false;
    if (FDocStarted) {
        FDocStarted = false;
        try {
            VQPrinter().Abort();
        } catch (...) {
            // The job is gone either way; the original error is what the caller must see.
        }
    }
    RestoreCopies();
}

bool TVQSpoolFilter::EmulatesCopies(TVQGraphicStorage& APages, int AFirstPage, int ALastPage,
                                    const std::string& APageSelection, int AOddPages) {
    FEmulatingCopies = false;
    if (VQPrinter().GetCopies() <= 1) return false;
    bool first = true;
    double width0 = 0, height0 = 0;
    int orientation0 = 1;
    bool mixed = false;
    for (int n = AFirstPage; n <= ALastPage && !mixed; ++n) {
        if (!PageWanted(n, APageSelection, AOddPages)) continue;
        const std::shared_ptr<TVQGraphicSurface> page = APages.GetPages(n - 1);
        if (!page) break;
        double width = 0, height = 0;
        PagePaper(*page, width, height);
        const int orientation = page->GetOrientation() == 2 ? 2 : 1;
        if (first) {
            width0 = width;
            height0 = height;
            orientation0 = orientation;
            first = false;
        } else {
            mixed = width != width0 || height != height0 || orientation != orientation0;
        }
    }
    FEmulatingCopies = mixed;
    return mixed;
}

void TVQSpoolFilter::RestoreCopies() noexcept {
    FEmulatingCopies = false;
    if (FSavedCopies == 0) return;
    try {
        VQPrinter().SetCopies(FSavedCopies);
    } catch (...) {
    }
    FSavedCopies = 0;
}

TVQSpoolFilter& SpoolFilter() {
    static std::unique_ptr<TVQSpoolFilter> filter = std::make_unique<TVQSpoolFilter>();
    return *filter;
}

} // namespace vq
