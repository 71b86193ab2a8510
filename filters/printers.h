// VQPrinters: the shared printer wrapper the report and the filters print through: printers and
// the current one, copies and the odd/even choice, device metrics, paper selection, the printer
// settings dialog, the print job with its canvas, and raw jobs for printer codes.
#pragma once

#include "kolvex/filters/types.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vq {

class TCanvas;
class TRawPrintJob;

// Lets SelectSystemPaperSize switch the paper source to manual feed (initially false).
extern bool AllowSetPaperBin;

// Failures end calls with EPrinter carrying a text of LocaleStrings (LS_PrinterNotFoundStr,
// LS_PrinterDriverErrorStr) and the print system's detail; never with the silent abort.
class TVQPrinterWrapper {
public:
    TVQPrinterWrapper();
    ~TVQPrinterWrapper();
    TVQPrinterWrapper(const TVQPrinterWrapper&) = delete;
    TVQPrinterWrapper& operator=(const TVQPrinterWrapper&) = delete;

    // One entry per installed printer: its name, "|" and its port ("?" until looked up).
    const std::vector<std::string>& Printers();
    std::string GetPrinterNames(int index);
    std::string GetPrinterPorts(int index);
    // Makes the first printer current when none is; answers whether one is.
    bool AnyPrinter();

    // -1 without a printer. Setting an index outside the list is ignored.
    int GetPrinterIndex();
    void SetPrinterIndex(int index);
    // Empty without a current printer. Setting takes the text before the first "|" and before
    // the first " on ", and selects the first printer of that name (letter case ignored); an
    // unknown name changes nothing.
    std::string GetPrinterName();
    void SetPrinterName(const std::string& name);
    // The current printer's device URI, looked up once and kept in its entry; empty without a
    // current printer.
    std::string GetPrinterPort();
    // The name, and LS_AtStr and the port once the port is known and differs from the name.
    std::string GetPrinterDisplays(int index);
    // Reads the printers again and selects the previous printer by name, or by its index
    // (lowered to the last entry) when that name is gone.
    void Refresh();

    int GetCopies() const;
    void SetCopies(int copies);
    TVQPrintOddEvenPages GetOddEven() const { return FOddEven; }
    void SetOddEven(TVQPrintOddEvenPages value) { FOddEven = value; }

    bool SetupEnabled() const { return true; }
    // Refresh, then the print system's dialog for the current printer. False when no printer
    // exists, the dialog is cancelled, or windows cannot be shown (headless).
    bool ExecuteSetup();
    // "name (number)" per paper bin of the current printer; the list is replaced only when the
    // printer reports bins.
    void GetBinNames(std::vector<std::string>& list);

    // DetectPaperSize, then SelectSystemPaperSize.
    void SetPaperSize(double widthMM, double heightMM, bool landscape, bool forceEmulation,
                      bool setPaperBin);
    // The device's own paper of that size when it offers one (for a system paper code), a
    // custom size otherwise; then the orientation (1 portrait, else landscape).
    void SelectSystemPaperSize(int32_t paperCode, double widthMM, double heightMM,
                               int32_t orientation, bool setPaperBin);
    // The current printer's metrics; the 300-dpi Letter defaults without a printer or when the
    // device cannot be measured. Never fails.
    void LoadMetrics(TVQPrinterMetrics& metrics);
    static TVQPrinterMetrics DefaultMetrics();

    // The job on the current printer. BeginDoc fails (and prints nothing) without a printer,
    // when the printer is gone, or when its device metrics cannot be read.
    void BeginDoc(const std::string& title);
    void NewPage();
    // Hands the job to the print system; the current printer stays selected.
    void EndDoc();
    void Abort();
    bool Printing() const;
    // The canvas of the running job (nullptr when none runs); its font resolution is the
    // device's vertical resolution.
    TCanvas* GetCanvas();

    // Raw output: bytes that go to the current printer unchanged.
    void BeginRawDoc(const std::string& title, int copies = 1);
    void WriteRaw(std::string_view bytes);
    // Answers the print system's job id.
    std::string EndRawDoc();
    void AbortRawDoc();

private:
    std::string EntryName(int index);

    std::vector<std::string> FPrinters;
    bool FLoaded = false;
    TVQPrintOddEvenPages FOddEven = odAllPages;
    std::unique_ptr<TRawPrintJob> FRawJob;
};

// The shared wrapper, created on first call.
TVQPrinterWrapper& VQPrinter();

} // namespace vq
