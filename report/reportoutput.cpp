// The report's output entry points: preview, print, the print dialog, saving through a save
// filter, and the routines that open a prepared-report file in a preview window.
#include "kolvex/report/reportoutput.h"

#include "kolvex/filters/filter.h"
#include "kolvex/filters/printers.h"
#include "kolvex/filters/saveformats.h"
#include "kolvex/filters/spoolfilter.h"
#include "kolvex/platform/dialogs.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/stream.h"
#include "kolvex/report/outputservice.h"
#include "kolvex/report/report.h"
#include "kolvex/utils/consts.h"

#include <algorithm>
#include <climits>

namespace vq {

namespace {

std::unique_ptr<TVQReportOutputService>& Service() {
    static std::unique_ptr<TVQReportOutputService> service;
    return service;
}

// Said when a window cannot be shown.
constexpr const char* NoPreviewMessage =
    "No preview window can be shown: there is no display, or the preview is not linked.";

int ParityCode(TVQPrintOddEvenPages AOddEven) {
    return AOddEven == odOddPagesOnly    ? FilterOddPages
           : AOddEven == odEvenPagesOnly ? FilterEvenPages
                                         : FilterAllPages;
}

} // namespace

TVQReportOutputService* ReportOutputService() {
    return Service().get();
}

std::unique_ptr<TVQReportOutputService>
SetReportOutputService(std::unique_ptr<TVQReportOutputService> AService) {
    std::unique_ptr<TVQReportOutputService> old = std::move(Service());
    Service() = std::move(AService);
    return old;
}

bool TVQCustomReport::Preview(TVQPreview* Dest) {
    if (InState(csDesigning) || FForcePrepare) Clear();
    if (FDefaultFilter != nullptr) SelectedFilter = FDefaultFilter;
    if (FReportState == rsAbout && !Prepare()) return false;
    TVQReportOutputService* service = ReportOutputService();
    if (service == nullptr) {
        ShowMessage(NoPreviewMessage);
        return false;
    }
    if (Dest != nullptr) {
        service->SetPreviewPages(*Dest, *FPages);
        return true;
    }
    const TVQPreviewOptions& o = *FPreviewOptions;
    TVQPreviewRequest request;
    request.UseDefaults = o.GetDefaults() == pdUseDefaults;
    request.ShowModal = o.GetShowModal();
    request.FormStyle = o.GetFormStyle();
    request.Position = o.GetPosition();
    request.WindowState = o.GetWindowState();
    request.BorderIcons = o.GetBorderIcons();
    request.HelpFile = o.GetHelpFile();
    request.HelpContext = o.GetHelpContext();
    request.Caption = o.GetCaption();
    request.ForceModal = FPreviewModal;
    PreviewClosed = false;
    service->PreviewPages(*FPages, request);
    return true;
}

bool TVQCustomReport::PreviewModal() {
    FPreviewModal = true;
    struct Reset {
        bool& Flag;
        ~Reset() { Flag = false; }
    } reset{FPreviewModal};
    return Preview(nullptr);
}

void TVQCustomReport::ClosePreview() {
    if (TVQReportOutputService* service = ReportOutputService()) service->ClosePreviews(*FPages);
    PreviewClosed = true;
}

bool TVQCustomReport::ShowPrintDialog() {
    TVQReportOutputService* service = ReportOutputService();
    // Nothing to ask without a window: the pages print as they are set.
    if (service == nullptr) return true;
    TVQPrintRequest request;
    request.HelpContext = FPreviewOptions->GetHelpContext();
    if (FReportState == rsReady) request.MaxPage = FPages->GetPageCount();
    request.Orientation = FPageSetup->GetOrientation();
    request.FromPage = DialogParams.FromPage1;
    request.ToPage = DialogParams.ToPage1;
    VQPrinter().SetCopies(1);
    if (!service->ShowPrintDialog(request)) return false;
    DialogParams.FromPage1 = request.FromPage;
    DialogParams.ToPage1 = request.ToPage;
    // A typed selection reaches the page loop instead of the whole range.
    DialogParams.Selection = request.Selection;
    return true;
}

void TVQCustomReport::InternalPrint() {
    TVQPrinterWrapper& printer = VQPrinter();
    printer.SetPaperSize(FPageSetup->GetPaperWidth(), FPageSetup->GetPaperHeight(),
                         FPageSetup->GetOrientation() == poLandscape,
                         FPageSetup->GetForceEmulation(), true);
    if (FDefaultFilter != nullptr) SelectedFilter = FDefaultFilter;
    DialogParams.FromPage1 = 1;
    DialogParams.ToPage1 = INT32_MAX;
    DialogParams.Selection.clear();
    printer.SetOddEven(odAllPages);
    printer.SetCopies(1);
    if (FPrintDialog && !ShowPrintDialog()) {
        FCanceled = true;
        throw EAbort();
    }
    if (FReportState == rsAbout && !Prepare()) return;
    DialogParams.FromPage1 = std::max(DialogParams.FromPage1, 1);
    DialogParams.ToPage1 = std::min(DialogParams.ToPage1, FPages->GetPageCount());
    TVQCustomFilter* filter =
        SelectedFilter != nullptr ? SelectedFilter : static_cast<TVQCustomFilter*>(&SpoolFilter());
    filter->SetShowProgress(FShowProgress);
    filter->FilterPages(FPages, DialogParams.FromPage1, DialogParams.ToPage1,
                        DialogParams.Selection, ParityCode(printer.GetOddEven()));
}

void TVQCustomReport::SaveToFile(const std::string& fileName) {
    CheckNotPreparing();
    BeforeSave();
    std::unique_ptr<TVQCustomSaveFilter> own;
    TVQCustomSaveFilter* filter = SaveFilterByFileName(fileName);
    if (filter == nullptr) {
        own = CreateSaveFilter(fileName);
        filter = own.get();
    }
    if (filter == nullptr) {
        FPages->SaveToFile(fileName);
        return;
    }
    filter->SetFileName(fileName);
    filter->FilterPages(FPages, 1, INT_MAX, std::string(), FilterAllPages);
}

void LoadReportFromFile(const std::string& AFileName) {
    if (!FileExists(AFileName))
        throw EFOpenError(LocaleStrings.LS_FileNotFoundStr + " \"" + AFileName + "\"");
    TComponent owner;
    auto* report = new TVQCustomReport(&owner);
    {
        THourGlass hourglass;
        report->LoadFromFile(AFileName);
    }
    // The loaded pages are shown as they are, not prepared over.
    report->SetForcePrepare(false);
    report->Preview(nullptr);
}

void LoadReportDialog() {
    TVQReportOutputService* service = ReportOutputService();
    if (service == nullptr) {
        ShowMessage(NoPreviewMessage);
        return;
    }
    const std::string fileName = service->ChooseReportFile();
    if (!fileName.empty()) LoadReportFromFile(fileName);
}

} // namespace vq
