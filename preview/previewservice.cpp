// The report's output service on the preview window and the print dialog.
#include "kolvex/preview/previewform.h"

#include "kolvex/platform/application.h"
#include "kolvex/platform/dialogs.h"
#include "kolvex/preview/preview.h"
#include "kolvex/preview/printdialog.h"
#include "kolvex/report/outputservice.h"
#include "kolvex/utils/consts.h"
#include "kolvex/utils/tokens.h"

#include <QApplication>
#include <QFileDialog>

namespace vq {

namespace {

// Connects a report's preview, close, print-dialog and file-choice requests to the Qt windows.
// InstallPreviewService registers one instance, and the report side then reaches it through the
// TVQReportOutputService interface. The methods that open a window or dialog call
// EnsureApplication first and then check for a display, each with its own fallback when there is
// none. The object keeps no state: settings come from the request or the global window defaults,
// and dialog answers go back through the request.
class TPreviewOutputService : public TVQReportOutputService {
public:
    void PreviewPages(TVQGraphicStorage& APages, const TVQPreviewRequest& ARequest) override {
        EnsureApplication();
        if (!CanShowWindows()) {
            ShowMessage("No preview window can be shown: there is no display.");
            return;
        }
        // ForceModal overrides either source: with ForceModal true and DefaultShowModal false, the
        // window still opens modal.
        if (ARequest.UseDefaults)
            PreviewPagesWithOptions(&APages, ARequest.ForceModal || DefaultShowModal,
                                    DefaultFormStyle, DefaultPosition, DefaultWindowState,
                                    DefaultBorderIcons, DefaultHelpFile, DefaultHelpContext,
                                    DefaultCaption);
        else
            PreviewPagesWithOptions(&APages, ARequest.ForceModal || ARequest.ShowModal,
                                    ARequest.FormStyle, ARequest.Position, ARequest.WindowState,
                                    ARequest.BorderIcons, ARequest.HelpFile, ARequest.HelpContext,
                                    ARequest.Caption);
    }

    void SetPreviewPages(TVQPreview& ADest, TVQGraphicStorage& APages) override {
        ADest.SetPages(&APages);
    }

    void ClosePreviews(TVQGraphicStorage& APages) override {
        // Windows are matched by the address of the page store in their active preview, so an
        // equal copy of the pages doesn't count. topLevelWidgets returns its own list, so closing
        // a form doesn't disturb the loop.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* form = dynamic_cast<TVQPreviewForm*>(window))
                if (form->ActivePreview()->GetPages() == &APages) form->close();
    }

    bool ShowPrintDialog(TVQPrintRequest& ARequest) override {
        EnsureApplication();
        // Without a display the request counts as accepted and keeps its values. A hook skips this
        // check, since it may answer without showing anything.
        if (!ExecutePrintDialogHook && !CanShowWindows()) return true;
        TVQPrintDialog dialog;
        if (ARequest.HelpContext != 0) {
            TVQPrintDialogOptions options = dialog.GetOptions();
            options.Include(rpoHelp);
            dialog.SetOptions(options);
        }
        if (ARequest.MaxPage > 0) dialog.SetMaxPage(ARequest.MaxPage);
        dialog.SetOrientation(ARequest.Orientation);
        dialog.SetCopies(1);
        // A refusal returns before anything is written to the request.
        if (!(ExecutePrintDialogHook ? ExecutePrintDialogHook(dialog) : dialog.Execute()))
            return false;
        ARequest.FromPage = dialog.GetFromPage();
        ARequest.ToPage = dialog.GetToPage();
        // Any range other than a selection clears text left from an earlier request.
        ARequest.Selection =
            dialog.GetPrintRange() == rprSelection ? dialog.GetPageRanges() : std::string();
        return true;
    }

    std::string ChooseReportFile() override {
        EnsureApplication();
        // Empty also stands for a cancelled dialog, so callers can't tell the two apart.
        if (!CanShowWindows()) return {};
        const std::string filter = AddFileFilter("", "KolvexReport (Open Source)", ".rpf");
        return QFileDialog::getOpenFileName(nullptr,
                                            QString::fromStdString(LocaleStrings.LS_LoadReportStr),
                                            QString(), QString::fromStdString(Token(filter, 1)))
            .toStdString();
    }
};

} // namespace

std::function<bool(TVQPrintDialog&)> ExecutePrintDialogHook;

void InstallPreviewService() {
    // The cast also gives null when no service is set, so the first call installs, a repeat keeps
    // the existing object, and a service of another type is replaced.
    if (dynamic_cast<TPreviewOutputService*>(ReportOutputService()) != nullptr) return;
    SetReportOutputService(std::make_unique<TPreviewOutputService>());
}

} // namespace vq
