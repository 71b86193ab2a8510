// The report's way to the preview window and the print dialog, which sit above the report
// engine: the preview module installs this service (InstallPreviewService), as the message and
// progress services are installed. Without it a preview is refused through the message service.
#pragma once

#include "kolvex/filters/types.h"
#include "kolvex/platform/control.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vq {

class TVQGraphicStorage;
// The preview control (kolvex/preview/preview.h): the report only hands it on.
class TVQPreview;

// How a report asks for its window: with the window defaults, or with its own settings.
struct TVQPreviewRequest {
    bool UseDefaults = true;
    // Modal in both cases (PreviewModal).
    bool ForceModal = false;
    bool ShowModal = false;
    TFormStyle FormStyle = fsNormal;
    TPosition Position = poScreenCenter;
    TWindowState WindowState = wsMaximized;
    TBorderIcons BorderIcons{biSystemMenu, biMinimize, biMaximize};
    std::string HelpFile;
    int32_t HelpContext = 0;
    std::string Caption;
};

// What the print dialog is given and gives back (pages count from 1).
struct TVQPrintRequest {
    // 0 while the report is not prepared: the dialog keeps its own maximum.
    int32_t MaxPage = 0;
    TVQPageOrientation Orientation = poPortrait;
    int32_t HelpContext = 0;
    int32_t FromPage = 1;
    int32_t ToPage = 0;
    // The page-selection text when the user chose a selection, else empty.
    std::string Selection;
};

class TVQReportOutputService {
public:
    virtual ~TVQReportOutputService() = default;
    // Opens a window for the pages; a window that stays open holds them.
    virtual void PreviewPages(TVQGraphicStorage& APages, const TVQPreviewRequest& ARequest) = 0;
    virtual void SetPreviewPages(TVQPreview& ADest, TVQGraphicStorage& APages) = 0;
    // Closes every window that shows the pages.
    virtual void ClosePreviews(TVQGraphicStorage& APages) = 0;
    // Shows the print dialog; answers whether the user confirmed.
    virtual bool ShowPrintDialog(TVQPrintRequest& ARequest) = 0;
    // Asks for a prepared-report file; empty when none was chosen.
    virtual std::string ChooseReportFile() = 0;
};

// The installed service, or none.
TVQReportOutputService* ReportOutputService();
// Installs a service (none removes it); answers the one it replaces.
std::unique_ptr<TVQReportOutputService>
SetReportOutputService(std::unique_ptr<TVQReportOutputService> AService);

} // namespace vq
