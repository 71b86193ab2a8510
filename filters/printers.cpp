// VQPrinters: the printer wrapper over the platform printer.
#include "kolvex/filters/printers.h"

#include "kolvex/platform/canvas.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/printer.h"
#include "kolvex/utils/consts.h"

#include <QString>

#include <charconv>
#include <cmath>

namespace vq {

// Keeps a cached list of "name|port" entries over the platform printer, which itself holds the
// selected index, paper and document state. Ports start as "?" and are looked up only when the
// selected printer's port is requested. Most operations first go through AnyPrinter, which picks
// the first printer if none is selected. Canvas documents run on the platform printer, while raw
// documents run on a separate job object owned here from BeginRawDoc until it is finished, aborted
// or fails in a write.
bool AllowSetPaperBin = false;

namespace {

[[noreturn]] void Fail(const std::string& text, const std::string& detail) {
    // Never returns, which is why callers with a result can end in a catch block that only calls
    // this.
    throw EPrinter(detail.empty() ? text : text + ": " + detail);
}

std::string NamePart(const std::string& entry) {
    // Without a bar, find gives npos and substr returns the whole text, so plain names pass
    // through unchanged.
    return entry.substr(0, entry.find('|'));
}

std::string PortPart(const std::string& entry) {
    const size_t bar = entry.find('|');
    return bar == std::string::npos ? std::string() : entry.substr(bar + 1);
}

// A printer name as the user may write it: without "|port" and without " on port".
std::string PlainName(const std::string& text) {
    std::string name = NamePart(text);
    // "Laser on LPT1" becomes "Laser". SetPrinterName cuts both the wanted name and the list
    // entries this way, so they are compared in the same form.
    const size_t on = name.find(" on ");
    if (on != std::string::npos) name.erase(on);
    return name;
}

// Millimetres as the print system takes them, in tenths (the Windows paper-size unit).
double Tenths(double mm) {
    // For example, 215.94 becomes 2159 tenths and comes back as 215.9.
    return std::nearbyint(mm * 10) / 10;
}

std::string Number(double value) {
    char buffer[32];
    // Gives the shortest text that reads back as the same value, with a point whatever the locale;
    // 32 characters are enough for any double. No terminator is written, so the end pointer sets
    // the length.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

// At most count characters of UTF-8 text.
std::string Truncated(const std::string& text, size_t count) {
    size_t at = 0;
    for (size_t chars = 0; at < text.size() && chars < count; ++chars) {
        ++at;
        // Bytes of the form 10xxxxxx continue a character, so they are skipped with their lead
        // byte and the cut never splits a character.
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            ++at;
    }
    return text.substr(0, at);
}

} // namespace

TVQPrinterWrapper::TVQPrinterWrapper() = default;
TVQPrinterWrapper::~TVQPrinterWrapper() = default;

const std::vector<std::string>& TVQPrinterWrapper::Printers() {
    // Loaded on first use and kept until Refresh clears the flag. Entry positions follow the
    // platform's list, so one index serves both.
    if (!FLoaded) {
        FPrinters.clear();
        for (const std::string& name : Printer().Printers())
            FPrinters.push_back(name + "|?");
        FLoaded = true;
    }
    return FPrinters;
}

std::string TVQPrinterWrapper::EntryName(int index) {
    const auto& printers = Printers();
    if (index < 0 || index >= static_cast<int>(printers.size())) return {};
    return NamePart(printers[static_cast<size_t>(index)]);
}

std::string TVQPrinterWrapper::GetPrinterNames(int index) {
    return EntryName(index);
}

std::string TVQPrinterWrapper::GetPrinterPorts(int index) {
    const auto& printers = Printers();
    if (index < 0 || index >= static_cast<int>(printers.size())) return {};
    return PortPart(printers[static_cast<size_t>(index)]);
}

bool TVQPrinterWrapper::AnyPrinter() {
    // Asking has a side effect: with nothing selected and a non-empty list, printer 0 becomes the
    // selected one.
    if (Printer().GetPrinterIndex() < 0 && !Printers().empty()) Printer().SetPrinterIndex(0);
    return Printer().GetPrinterIndex() >= 0;
}

int TVQPrinterWrapper::GetPrinterIndex() {
    AnyPrinter();
    return Printer().GetPrinterIndex();
}

void TVQPrinterWrapper::SetPrinterIndex(int index) {
    // An index outside the cached list is ignored and the selection stays. The second check covers
    // a platform list that is shorter than the cached one.
    if (index < 0 || index >= static_cast<int>(Printers().size())) return;
    if (index < static_cast<int>(Printer().Printers().size())) Printer().SetPrinterIndex(index);
}

std::string TVQPrinterWrapper::GetPrinterName() {
    if (!AnyPrinter()) return {};
    return EntryName(Printer().GetPrinterIndex());
}

void TVQPrinterWrapper::SetPrinterName(const std::string& name) {
    // QString compares without regard to case beyond ASCII too. The first match wins, and an
    // unknown name leaves the selection as it was.
    const QString wanted = QString::fromStdString(PlainName(name));
    const auto& printers = Printers();
    for (size_t i = 0; i < printers.size(); ++i)
        if (QString::fromStdString(PlainName(printers[i])).compare(wanted, Qt::CaseInsensitive) ==
            0) {
            SetPrinterIndex(static_cast<int>(i));
            return;
        }
}

std::string TVQPrinterWrapper::GetPrinterPort() {
    if (!AnyPrinter()) return {};
    const int index = Printer().GetPrinterIndex();
    if (index >= static_cast<int>(Printers().size())) return {};
    // A reference into the cache, so that the port found below is stored and the device is not
    // asked again before the next Refresh.
    std::string& entry = FPrinters[static_cast<size_t>(index)];
    std::string port = PortPart(entry);
    if (port == "?") {
        // Copied out first, because the entry is overwritten once the port is known.
        const std::string name = NamePart(entry);
        try {
            port = Printer().DeviceUri(name);
        } catch (const EPrinter& e) {
            Fail(LocaleStrings.LS_PrinterNotFoundStr, e.what());
        }
        entry = name + "|" + port;
    }
    return port;
}

std::string TVQPrinterWrapper::GetPrinterDisplays(int index) {
    const std::string name = GetPrinterNames(index);
    if (name.empty()) return {};
    const std::string port = GetPrinterPorts(index);
    // Listing printers does not trigger a port lookup, so an entry still at "?" shows its name
    // alone.
    if (port == "?" || port.empty() || port == name) return name;
    return name + " " + LocaleStrings.LS_AtStr + " " + port;
}

void TVQPrinterWrapper::Refresh() {
    const int previousIndex = Printer().GetPrinterIndex();
    // Read before the cache is dropped, since afterwards the old index may belong to another
    // printer.
    const std::string previousName = EntryName(previousIndex);
    FLoaded = false;
    FPrinters.clear();
    Printer().Refresh();
    const auto& printers = Printers();
    if (!previousName.empty())
        for (size_t i = 0; i < printers.size(); ++i)
            if (NamePart(printers[i]) == previousName) {
                SetPrinterIndex(static_cast<int>(i));
                return;
            }
    // The former printer is gone, so the nearest valid position is taken: index 4 with three
    // printers left becomes 2.
    if (previousIndex >= 0 && !printers.empty())
        SetPrinterIndex(std::min(previousIndex, static_cast<int>(printers.size()) - 1));
}

int TVQPrinterWrapper::GetCopies() const {
    return Printer().GetCopies();
}

void TVQPrinterWrapper::SetCopies(int copies) {
    Printer().SetCopies(copies);
}

bool TVQPrinterWrapper::ExecuteSetup() {
    // Brings the list up to date before the dialog opens, keeping the selection where possible.
    Refresh();
    if (!AnyPrinter()) return false;
    return Printer().ExecuteSetupDialog();
}

void TVQPrinterWrapper::GetBinNames(std::vector<std::string>& list) {
    // With no printer, or with no bins below, the caller's list keeps its former contents; it is
    // cleared only once there is something to put in it.
    if (!AnyPrinter()) return;
    if (Printer().Device() == nullptr && !Printer().ReloadDevice())
        Fail(LocaleStrings.LS_PrinterDriverErrorStr, GetPrinterName());
    const std::vector<TPaperBin> bins = Printer().Bins();
    if (bins.empty()) return;
    list.clear();
    for (const TPaperBin& bin : bins)
        list.push_back(Truncated(bin.Name, 24) + " (" + std::to_string(bin.Number) + ")");
}

void TVQPrinterWrapper::SetPaperSize(double widthMM, double heightMM, bool landscape,
                                     bool forceEmulation, bool setPaperBin) {
    // Turns the measured size into a paper code, size and orientation, which the next call applies
    // to the printer.
    const TVQPaperRequest request = DetectPaperSize(widthMM, heightMM, landscape, forceEmulation);
    SelectSystemPaperSize(request.PaperCode, request.Width, request.Height, request.Orientation,
                          setPaperBin);
}

void TVQPrinterWrapper::SelectSystemPaperSize(int32_t paperCode, double widthMM, double heightMM,
                                              int32_t orientation, bool setPaperBin) {
    TPrinter& printer = Printer();
    if (AnyPrinter()) {
        if (printer.Device() == nullptr && !printer.ReloadDevice())
            Fail(LocaleStrings.LS_PrinterDriverErrorStr, GetPrinterName());
        const TDevicePaper current = printer.CurrentPaper();
        // A size of 0 keeps the current paper's size along that side.
        const double width = widthMM != 0 ? Tenths(widthMM) : current.Width;
        const double height = heightMM != 0 ? Tenths(heightMM) : current.Height;
        bool done = false;
        // A known code is tried as a system paper first. If it has no key or the printer refuses
        // it, done stays false and the size is set as custom paper; a user-defined code goes there
        // directly.
        if (paperCode != DMPAPER_USER) {
            const std::string key = printer.SystemPaperKey(paperCode, width, height);
            done = !key.empty() && printer.SetSystemPaper(key);
        }
        if (!done && !printer.SetCustomPaper(width, height))
            Fail(LocaleStrings.LS_PrinterDriverErrorStr,
                 GetPrinterName() + " (" + Number(width) + " x " + Number(height) + " mm)");
        // Needs both the global switch, off by default, and the caller's flag.
        if (AllowSetPaperBin && setPaperBin) printer.SelectBin(DMBIN_MANUAL);
    }
    // Applied even when there is no printer. Only 1 means portrait; every other value gives
    // landscape.
    printer.SetOrientation(orientation == 1 ? TPrinterOrientation::Portrait
                                            : TPrinterOrientation::Landscape);
}

TVQPrinterMetrics TVQPrinterWrapper::DefaultMetrics() {
    // Letter paper at 300 dots per inch: 2550 x 3300 is 8.5 x 11 inches. Margins of 75 are a
    // quarter inch, leaving 2550 - 150 = 2400 by 3300 - 150 = 3150.
    TVQPrinterMetrics m;
    m.PPIX = 300;
    m.PPIY = 300;
    m.PhysicalWidth = 2550;
    m.PhysicalHeight = 3300;
    m.MarginLeft = m.MarginTop = m.MarginRight = m.MarginBottom = 75;
    m.ClientWidth = 2400;
    m.ClientHeight = 3150;
    return m;
}

void TVQPrinterWrapper::LoadMetrics(TVQPrinterMetrics& metrics) {
    // Set first, so every early return below leaves a complete, usable set.
    metrics = DefaultMetrics();
    try {
        if (!AnyPrinter()) return;
        TPrinter& printer = Printer();
        if (printer.Device() == nullptr && !printer.ReloadDevice()) return;
        TDeviceCaps caps;
        if (!printer.GetDeviceCaps(caps)) return;
        metrics.PPIX = caps.LogPixelsX;
        metrics.PPIY = caps.LogPixelsY;
        metrics.PhysicalWidth = caps.PhysicalWidth;
        metrics.PhysicalHeight = caps.PhysicalHeight;
        metrics.MarginLeft = caps.PhysicalOffsetX;
        metrics.MarginTop = caps.PhysicalOffsetY;
        metrics.ClientWidth = caps.HorzRes;
        metrics.ClientHeight = caps.VertRes;
        // The device reports only the left and top offsets, so the far margins are what remains:
        // with the default figures, 2550 - 75 - 2400 = 75.
        metrics.MarginRight = caps.PhysicalWidth - caps.PhysicalOffsetX - caps.HorzRes;
        metrics.MarginBottom = caps.PhysicalHeight - caps.PhysicalOffsetY - caps.VertRes;
    } catch (const std::exception&) {
        metrics = DefaultMetrics();
    }
}

void TVQPrinterWrapper::BeginDoc(const std::string& title) {
    if (!AnyPrinter()) Fail(LocaleStrings.LS_PrinterNotFoundStr, {});
    TPrinter& printer = Printer();
    const std::string name = GetPrinterName();
    // The name comes from the cached list, so the platform is asked whether that printer still
    // exists before a document starts.
    if (!printer.PrinterExists(name)) Fail(LocaleStrings.LS_PrinterNotFoundStr, name);
    printer.SetTitle(title);
    try {
        printer.BeginDoc();
    } catch (const EPrinter& e) {
        Fail(LocaleStrings.LS_PrinterDriverErrorStr, e.what());
    }
    TDeviceCaps caps;
    // Matches the font to the device's vertical resolution, so that point sizes come out right on
    // paper. If the capabilities can't be read, the font is left alone.
    if (printer.GetDeviceCaps(caps)) printer.Canvas()->Font().SetPixelsPerInch(caps.LogPixelsY);
}

void TVQPrinterWrapper::NewPage() {
    try {
        Printer().NewPage();
    } catch (const EPrinter& e) {
        Fail(LocaleStrings.LS_PrinterDriverErrorStr, e.what());
    }
}

void TVQPrinterWrapper::EndDoc() {
    TPrinter& printer = Printer();
    // Remembered so the same printer can be selected again after the document ends; the range
    // check covers a list that has shrunk. A failing EndDoc raises before that step.
    const int index = printer.GetPrinterIndex();
    try {
        printer.EndDoc();
    } catch (const EPrinter& e) {
        Fail(LocaleStrings.LS_PrinterDriverErrorStr, e.what());
    }
    if (index >= 0 && index < static_cast<int>(printer.Printers().size()))
        printer.SetPrinterIndex(index);
}

void TVQPrinterWrapper::Abort() {
    Printer().Abort();
}

bool TVQPrinterWrapper::Printing() const {
    return Printer().Printing();
}

TCanvas* TVQPrinterWrapper::GetCanvas() {
    return Printer().Canvas();
}

void TVQPrinterWrapper::BeginRawDoc(const std::string& title, int copies) {
    if (!AnyPrinter()) Fail(LocaleStrings.LS_PrinterNotFoundStr, {});
    // Held locally until Start succeeds, so a failed start leaves FRawJob unchanged.
    auto job = std::make_unique<TRawPrintJob>();
    try {
        job->Start(GetPrinterName(), title, copies);
    } catch (const EPrinter& e) {
        Fail(LocaleStrings.LS_PrinterDriverErrorStr, e.what());
    }
    FRawJob = std::move(job);
}

void TVQPrinterWrapper::WriteRaw(std::string_view bytes) {
    if (!FRawJob) Fail(LocaleStrings.LS_PrinterDriverErrorStr, "no raw job");
    try {
        FRawJob->Write(bytes);
    } catch (const EPrinter& e) {
        // A job that failed once is dropped, so later WriteRaw or EndRawDoc calls report that
        // there is no raw job.
        FRawJob.reset();
        Fail(LocaleStrings.LS_PrinterDriverErrorStr, e.what());
    }
}

std::string TVQPrinterWrapper::EndRawDoc() {
    if (!FRawJob) Fail(LocaleStrings.LS_PrinterDriverErrorStr, "no raw job");
    // Taken out of the member before finishing, so no job remains open whether Finish returns or
    // throws.
    std::unique_ptr<TRawPrintJob> job = std::move(FRawJob);
    try {
        return job->Finish();
    } catch (const EPrinter& e) {
        Fail(LocaleStrings.LS_PrinterDriverErrorStr, e.what());
    }
}

void TVQPrinterWrapper::AbortRawDoc() {
    // Destroys the job without calling Finish; does nothing when there is none.
    FRawJob.reset();
}

TVQPrinterWrapper& VQPrinter() {
    // Created on the first call and shared by all callers, along with its printer cache and raw
    // job.
    static TVQPrinterWrapper wrapper;
    return wrapper;
}

} // namespace vq
