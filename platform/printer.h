// The platform printer on Qt PrintSupport over CUPS: installed printers, the current one with its
// device, paper, orientation and copies, the print job with its canvas, and raw jobs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QPrinter;
class QProcess;

namespace vq {

class TCanvas;
struct TPrintJob;

enum class TPrinterOrientation { Portrait, Landscape };

// A paper format the device offers, or the device's current paper.
struct TDevicePaper {
    std::string Key;        // the print system's name for the media ("A4"); empty for a custom size
    std::string Name;       // for people ("A4", "US Letter")
    double Width = 0;       // millimetres, portrait
    double Height = 0;      // millimetres, portrait
    int32_t SystemCode = 0; // Windows paper code where the format has one, else 0
};

// What the device measures for the current paper and orientation, in device pixels: the
// Windows GetDeviceCaps values the layout needs.
struct TDeviceCaps {
    int32_t LogPixelsX = 0;
    int32_t LogPixelsY = 0;
    int32_t PhysicalWidth = 0;
    int32_t PhysicalHeight = 0;
    int32_t PhysicalOffsetX = 0; // unprintable border left and top
    int32_t PhysicalOffsetY = 0;
    int32_t HorzRes = 0; // printable area
    int32_t VertRes = 0;
};

// A paper source of the device.
struct TPaperBin {
    std::string Name;
    std::string Key;    // the print system's choice name
    int32_t Number = 0; // Windows bin number (4 manual feed); 256 and up for other sources
};
constexpr int32_t DMBIN_MANUAL = 4;

class TPrinter {
public:
    TPrinter();
    ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    // Names of the installed printers, read on first use and by Refresh.
    const std::vector<std::string>& Printers();
    // The current printer (-1 for none). On first use the system's default printer is current.
    int GetPrinterIndex();
    // -1 selects the default printer. Raises EPrinter for an index outside the list.
    void SetPrinterIndex(int index);
    // Reads the list again. The current printer stays current while it exists (its device and
    // settings are kept); otherwise the default printer becomes current.
    void Refresh();
    std::string DefaultPrinterName();

    // The current printer's device; nullptr without a current printer.
    QPrinter* Device();
    // Makes a fresh device for the current printer with the print system's defaults for it.
    bool ReloadDevice();
    // Whether the named printer is still installed (asks the print system).
    bool PrinterExists(const std::string& name);

    // The device URI of a printer, its "port" ("cups-pdf:/", "ipp://host/printers/q").
    // Raises EPrinter when the print system does not know the printer.
    std::string DeviceUri(const std::string& name);
    std::string Description(int index);
    std::string Location(int index);
    std::string MakeAndModel(int index);

    // Paper formats of the current device (empty without one) and of printer index.
    std::vector<TDevicePaper> SupportedPapers();
    std::vector<TDevicePaper> SupportedPapers(int index);
    bool SupportsCustomPaper();
    // The Key of the device's format of that size (portrait millimetres, within half a
    // millimetre), preferring the one that is the system paper code's own; empty when the device
    // has none.
    std::string SystemPaperKey(int32_t systemCode, double widthMM, double heightMM);
    // Selects a format the device offers (by Key), or a custom size in millimetres (portrait).
    // False when there is no device or it refuses the paper.
    bool SetSystemPaper(const std::string& key);
    bool SetCustomPaper(double widthMM, double heightMM);
    TDevicePaper CurrentPaper();

    TPrinterOrientation GetOrientation() const { return FOrientation; }
    void SetOrientation(TPrinterOrientation orientation);
    int GetCopies() const { return FCopies; }
    void SetCopies(int copies);
    const std::string& GetTitle() const { return FTitle; }
    void SetTitle(const std::string& title) { FTitle = title; }

    // False (and caps untouched) without a device or when its metrics make no sense.
    bool GetDeviceCaps(TDeviceCaps& caps);

    // Paper sources the device offers, in its order; empty where the print system does not tell.
    std::vector<TPaperBin> Bins();
    // Feeds the next jobs from the bin of that number; false when the device has no such bin.
    bool SelectBin(int32_t number);

    // The job. BeginDoc raises EPrinter without a device, when the device's metrics cannot be
    // read or the job cannot start; NewPage and EndDoc raise EPrinter when the device fails.
    void BeginDoc();
    void NewPage();
    // Answers the print system's job id ("Queue-12"), also kept as LastJobId.
    std::string EndDoc();
    const std::string& LastJobId() const { return FLastJobId; }
    // Ends the job without printing it.
    void Abort();
    bool Printing() const { return FPrinting; }
    int PageNumber() const { return FPageNumber; }
    // The canvas of the running job; nullptr when none runs.
    TCanvas* Canvas() { return FCanvas.get(); }

    // The print system's settings dialog for the current device. Never shown without a display;
    // false then, and when there is no device. True when the user accepted it.
    bool ExecuteSetupDialog();

private:
    void LoadPrinters();
    void SelectPrinter(int index);
    void ApplySettings();

    std::vector<std::string> FPrinters;
    bool FLoaded = false;
    int FIndex = -1;
    std::unique_ptr<QPrinter> FDevice;
    std::unique_ptr<TPrintJob> FJob;
    std::unique_ptr<TCanvas> FCanvas;
    TPrinterOrientation FOrientation = TPrinterOrientation::Portrait;
    int FCopies = 1;
    std::string FTitle;
    std::string FInputSlot;
    std::string FLastJobId;
    bool FPrinting = false;
    int FPageNumber = 0;
};

// The shared platform printer, created on first use.
TPrinter& Printer();

// A job of bytes that go to the printer unchanged (printer codes of a dot-matrix printer):
// a CUPS raw job through "lp". The job is submitted by Finish; destroyed unfinished, it is
// cancelled and nothing is printed.
class TRawPrintJob {
public:
    TRawPrintJob();
    ~TRawPrintJob();
    TRawPrintJob(const TRawPrintJob&) = delete;
    TRawPrintJob& operator=(const TRawPrintJob&) = delete;

    // Raises EPrinter when the job cannot be started.
    void Start(const std::string& printer, const std::string& title, int copies = 1);
    // Raises EPrinter when the bytes cannot be handed over.
    void Write(std::string_view bytes);
    // Submits the job and answers its id ("Queue-12"); raises EPrinter with the print system's
    // message when it refuses the job.
    std::string Finish();
    void Cancel();
    bool Active() const { return FProcess != nullptr; }

private:
    std::unique_ptr<QProcess> FProcess;
};

} // namespace vq
