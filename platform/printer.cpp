// The platform printer on Qt PrintSupport and CUPS. Qt describes the printers and their devices;
// jobs are rendered by Qt to a PDF file and handed to CUPS with "lp", so that a refused job is
// reported (Qt's own CUPS engine drops the print system's answer) and an aborted job never
// reaches the queue.
#include "kolvex/platform/printer.h"

#include "kolvex/platform/application.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/platform/dialogs.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/exitcleanup.h"
#include "kolvex/platform/stream.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryFile>

#include <cmath>

namespace vq {

namespace {

// Two minutes in milliseconds, applied to each single wait: for a tool to start, to finish, or to
// take more data. These waits block the calling thread, so one print call can hold its caller for
// several such periods.
constexpr int kToolTimeoutMs = 120000;

// ExitCode keeps its -1 when a tool times out or crashes, so a plain test for non-zero covers
// those cases as well as a refusal by the tool itself.
struct TToolResult {
    int ExitCode = -1;
    std::string Output;
    std::string Errors;
};

// Drops the line end that tools put after a message, so that the text can stand inside an
// exception message.
std::string Trimmed(const QByteArray& bytes) {
    return bytes.trimmed().toStdString();
}

// The print system's command-line tools, run with their messages in the C locale so that they
// can be read, and with their arguments as a list (never through a shell).
std::unique_ptr<QProcess> StartTool(const char* program, const QStringList& arguments) {
    // Looking the program up on the search path first lets a missing tool be told apart from one
    // that is there but fails to start.
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(program));
    if (path.isEmpty())
        throw EPrinter(std::string("The print system's program \"") + program +
                       "\" is not installed");
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL overrides the other locale variables, and the rest of the environment is passed on.
    // JobIdOf and DeviceUri search the output for English phrases, which a translated answer would
    // not contain.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process->setProcessEnvironment(environment);
    process->start(path, arguments);
    if (!process->waitForStarted(kToolTimeoutMs))
        throw EPrinter(std::string("The print system's program \"") + program +
                       "\" cannot be started");
    return process;
}

// Waits for a started tool and collects what it said. It reports failure through the result and
// does not throw; SubmitResult and DeviceUri turn a bad result into an EPrinter, while Bins
// answers with an empty list.
TToolResult FinishTool(QProcess& process) {
    // End of input is what makes lp submit a raw job. Without this a tool reading its standard
    // input would wait for more data until the timeout.
    process.closeWriteChannel();
    TToolResult result;
    if (!process.waitForFinished(kToolTimeoutMs)) {
        process.kill();
        // Gives the killed process a second to go away before its QProcess is destroyed by the
        // caller.
        process.waitForFinished(1000);
        result.Errors = "the print system did not answer";
        return result;
    }
    // The output stays untrimmed because its readers look for the line end themselves.
    result.Output = process.readAllStandardOutput().toStdString();
    result.Errors = Trimmed(process.readAllStandardError());
    // The exit code means nothing after a crash, so a crash is mapped to -1 and cannot pass for
    // success.
    result.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

TToolResult RunTool(const char* program, const QStringList& arguments) {
    auto process = StartTool(program, arguments);
    return FinishTool(*process);
}

// "request id is Queue-12 (1 file(s))" -> "Queue-12".
std::string JobIdOf(const std::string& output) {
    // For "request id is Queue-12 (1 file(s))" the marker is found at 0 and is 14 characters long,
    // so start is 14, the next space is at 22, and the 8 characters between them are "Queue-12".
    const std::string marker = "request id is ";
    const size_t at = output.find(marker);
    if (at == std::string::npos) return {};
    const size_t start = at + marker.size();
    const size_t end = output.find_first_of(" \n", start);
    return output.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The exit code alone decides whether the job was accepted. An accepted job whose output lacks the
// expected phrase gives an empty id, not an error.
std::string SubmitResult(const TToolResult& result) {
    if (result.ExitCode != 0)
        throw EPrinter("The print system refused the job" +
                       (result.Errors.empty() ? std::string() : ": " + result.Errors));
    return JobIdOf(result.Output);
}

QPageLayout::Orientation QtOrientation(TPrinterOrientation orientation) {
    return orientation == TPrinterOrientation::Landscape ? QPageLayout::Landscape
                                                         : QPageLayout::Portrait;
}

TDevicePaper PaperOf(const QPageSize& size) {
    TDevicePaper paper;
    // An empty Key marks a custom size, and SystemPaperKey skips such entries.
    if (size.id() != QPageSize::Custom) paper.Key = size.key().toStdString();
    paper.Name = size.name().toStdString();
    // A format defined in millimetres gives its exact figures, such as 210 x 297 for A4. Others
    // are converted: Letter, 8.5 x 11 inches, becomes about 215.9 x 279.4.
    const QSizeF mm = size.definitionUnits() == QPageSize::Millimeter
                          ? size.definitionSize()
                          : size.size(QPageSize::Millimeter);
    paper.Width = mm.width();
    paper.Height = mm.height();
    paper.SystemCode = size.windowsId();
    return paper;
}

// Windows bin numbers of the usual CUPS input-slot choices.
int32_t BinNumberOf(const std::string& key, int32_t other) {
    // Keys are compared exactly, including case. Several keys share a number, for example "Manual"
    // and "ManualFeed" with 4, so a number does not lead back to one key.
    static const struct {
        const char* Key;
        int32_t Number;
    } kBins[] = {
        {"Upper", 1},        {"Only", 1},           {"Lower", 2},     {"Middle", 3},
        {"Manual", 4},       {"ManualFeed", 4},     {"Envelope", 5},  {"ManualEnvelope", 6},
        {"EnvManual", 6},    {"Auto", 7},           {"Tractor", 8},   {"SmallFormat", 9},
        {"LargeFormat", 10}, {"LargeCapacity", 11}, {"Cassette", 14}, {"FormSource", 15}};
    for (const auto& bin : kBins)
        if (key == bin.Key) return bin.Number;
    return other;
}

} // namespace

TPrinter::TPrinter() = default;

// A job still running is dropped, not printed; Abort ends its painter while the device it paints
// on still exists.
TPrinter::~TPrinter() {
    if (FPrinting) Abort();
}

// Fills the name list but leaves FIndex alone, so a caller must afterwards select a printer or
// find the current one again in the new list.
void TPrinter::LoadPrinters() {
    if (FLoaded) return;
    EnsureApplication();
    FPrinters.clear();
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        FPrinters.push_back(name.toStdString());
    FLoaded = true;
}

// The returned reference is to the member itself, so its contents change when Refresh reads the
// list again.
const std::vector<std::string>& TPrinter::Printers() {
    if (!FLoaded) {
        LoadPrinters();
        SelectPrinter(-1);
    }
    return FPrinters;
}

int TPrinter::GetPrinterIndex() {
    Printers();
    return FIndex;
}

void TPrinter::SetPrinterIndex(int index) {
    // Loads the list before the range check; with three printers, -1 to 2 are accepted.
    Printers();
    if (index < -1 || index >= static_cast<int>(FPrinters.size()))
        throw EPrinter("Printer selected is not valid");
    SelectPrinter(index);
}

std::string TPrinter::DefaultPrinterName() {
    EnsureApplication();
    return QPrinterInfo::defaultPrinterName().toStdString();
}

// A negative index is resolved to the position of the system's default printer. If that name is
// not in the list, the index stays -1 and there is no current printer.
void TPrinter::SelectPrinter(int index) {
    if (index < 0) {
        index = -1;
        const std::string standard = DefaultPrinterName();
        for (size_t i = 0; i < FPrinters.size(); ++i)
            if (FPrinters[i] == standard) index = static_cast<int>(i);
    }
    // Choosing the current printer again keeps its device, and with it the paper and bin already
    // set.
    if (index == FIndex && FDevice) return;
    FIndex = index;
    // The new device is made later, by the first call of Device. The input slot goes too, because
    // its name belongs to the previous printer's choices.
    FDevice.reset();
    FInputSlot.clear();
}

void TPrinter::Refresh() {
    // The name is copied before LoadPrinters clears the list. The match is by name because
    // positions can shift: a printer at 1 moves to 0 when the one before it is removed.
    const std::string current =
        FIndex >= 0 && FIndex < static_cast<int>(FPrinters.size()) ? FPrinters[FIndex] : "";
    FLoaded = false;
    LoadPrinters();
    for (size_t i = 0; i < FPrinters.size(); ++i)
        if (!current.empty() && FPrinters[i] == current) {
            FIndex = static_cast<int>(i);
            return;
        }
    // If the printer at 0 is gone and the default is now at 0, SelectPrinter would otherwise see
    // an unchanged index and keep the old printer's device.
    FIndex = -2; // forces a new device below
    SelectPrinter(-1);
}

// Creates the device on demand and keeps it until the selection changes or ReloadDevice drops it.
// A failed attempt is not remembered, so the next call tries again.
QPrinter* TPrinter::Device() {
    Printers();
    if (FDevice || FIndex < 0) return FDevice.get();
    const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(FPrinters[FIndex]));
    if (info.isNull()) return nullptr;
    auto device = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    // Qt falls back to the default printer for a name it does not know.
    if (device->printerName().toStdString() != FPrinters[FIndex] ||
        device->outputFormat() != QPrinter::NativeFormat)
        return nullptr;
    // Stored before ApplySettings, which works on FDevice and does nothing while it is null.
    FDevice = std::move(device);
    ApplySettings();
    return FDevice.get();
}

// A running job keeps its device. Otherwise the paper returns to the printer's default, while the
// remembered orientation and copies are applied again by Device.
bool TPrinter::ReloadDevice() {
    if (FPrinting) return FDevice != nullptr;
    FDevice.reset();
    return Device() != nullptr;
}

// Looks the name up afresh instead of in FPrinters, so the answer does not depend on when the list
// was last read.
bool TPrinter::PrinterExists(const std::string& name) {
    EnsureApplication();
    return !name.empty() && !QPrinterInfo::printerInfo(QString::fromStdString(name)).isNull();
}

void TPrinter::ApplySettings() {
    if (!FDevice) return;
    FDevice->setPageOrientation(QtOrientation(FOrientation));
    FDevice->setCopyCount(FCopies);
}

std::string TPrinter::DeviceUri(const std::string& name) {
    const TToolResult result =
        RunTool("lpstat", {QStringLiteral("-v"), QString::fromStdString(name)});
    // "device for Queue: cups-pdf:/"
    const std::string marker = "device for " + name + ": ";
    const size_t at = result.Output.find(marker);
    if (result.ExitCode != 0 || at == std::string::npos)
        throw EPrinter("The print system does not know the printer \"" + name + "\"" +
                       (result.Errors.empty() ? std::string() : ": " + result.Errors));
    // For "device for Queue: cups-pdf:/" the marker takes 18 characters and the line end is at 28,
    // which leaves the 10 characters "cups-pdf:/". With no line end the count is merely larger
    // than the rest, and substr stops at the end of the text.
    const size_t start = at + marker.size();
    return result.Output.substr(start, result.Output.find('\n', start) - start);
}

namespace {

// An index outside the list gives a null info, so the description, location and model come out
// empty and the paper list has no entries, without an exception.
QPrinterInfo InfoOf(const std::vector<std::string>& printers, int index) {
    if (index < 0 || index >= static_cast<int>(printers.size())) return {};
    return QPrinterInfo::printerInfo(QString::fromStdString(printers[index]));
}

} // namespace

std::string TPrinter::Description(int index) {
    return InfoOf(Printers(), index).description().toStdString();
}

std::string TPrinter::Location(int index) {
    return InfoOf(Printers(), index).location().toStdString();
}

std::string TPrinter::MakeAndModel(int index) {
    return InfoOf(Printers(), index).makeAndModel().toStdString();
}

std::vector<TDevicePaper> TPrinter::SupportedPapers(int index) {
    std::vector<TDevicePaper> papers;
    for (const QPageSize& size : InfoOf(Printers(), index).supportedPageSizes())
        papers.push_back(PaperOf(size));
    return papers;
}

// Asks for the device first, so a printer that is listed but cannot be opened offers no papers
// here, although the overload with an index may still list them.
std::vector<TDevicePaper> TPrinter::SupportedPapers() {
    return Device() != nullptr ? SupportedPapers(FIndex) : std::vector<TDevicePaper>{};
}

bool TPrinter::SupportsCustomPaper() {
    // Device has to come first: it loads the list and the index that InfoOf then reads directly.
    return Device() != nullptr && InfoOf(FPrinters, FIndex).supportsCustomPageSizes();
}

std::string TPrinter::SystemPaperKey(int32_t systemCode, double widthMM, double heightMM) {
    if (Device() == nullptr) return {};
    // Several names may share a size and an id ("AnsiA" and "Letter"): the code's own name
    // first, then its id, then the first of that size.
    const QPageSize::PageSizeId own = QPageSize::id(systemCode);
    // A code without a known format maps to Custom. ownKey is then empty, which leaves the choice
    // to size alone.
    const std::string ownKey = own != QPageSize::Custom ? QPageSize::key(own).toStdString() : "";
    std::string sameId;
    std::string first;
    for (const QPageSize& size : InfoOf(FPrinters, FIndex).supportedPageSizes()) {
        const TDevicePaper paper = PaperOf(size);
        // Both sides must differ by less than half a millimetre: 210.2 x 296.8 still matches A4,
        // 210.5 x 297 does not.
        if (paper.Key.empty() || std::fabs(paper.Width - widthMM) >= 0.5 ||
            std::fabs(paper.Height - heightMM) >= 0.5)
            continue;
        if (!ownKey.empty() && paper.Key == ownKey) return paper.Key;
        // A format with the code's own key ends the search at once. This weaker match and the
        // first of the right size are only noted, since a better one may follow.
        if (own != QPageSize::Custom && size.id() == own && sameId.empty()) sameId = paper.Key;
        if (first.empty()) first = paper.Key;
    }
    return !sameId.empty() ? sameId : first;
}

// Success needs more than an accepted call: the page size is read back and compared, because the
// device may keep another paper. During a job the paper is left alone and the answer is false.
bool TPrinter::SetSystemPaper(const std::string& key) {
    QPrinter* device = Device();
    if (device == nullptr || FPrinting) return false;
    for (const QPageSize& size : InfoOf(FPrinters, FIndex).supportedPageSizes())
        if (size.key().toStdString() == key)
            return device->setPageSize(size) &&
                   device->pageLayout().pageSize().isEquivalentTo(size);
    return false;
}

bool TPrinter::SetCustomPaper(double widthMM, double heightMM) {
    QPrinter* device = Device();
    // Written as "not greater than zero" so that a NaN is refused along with zero and negative
    // sizes.
    if (device == nullptr || FPrinting || !(widthMM > 0) || !(heightMM > 0)) return false;
    // ExactMatch stops Qt from snapping to a nearby standard format; its default fuzzy matching
    // could turn 210.3 x 297 into A4.
    const QPageSize size(QSizeF(widthMM, heightMM), QPageSize::Millimeter, QString(),
                         QPageSize::ExactMatch);
    if (!size.isValid() || !device->setPageSize(size)) return false;
    const QSizeF taken = device->pageLayout().pageSize().size(QPageSize::Millimeter);
    // The device may round to its own units; more than half a millimetre is another paper.
    return std::fabs(taken.width() - widthMM) < 0.5 && std::fabs(taken.height() - heightMM) < 0.5;
}

TDevicePaper TPrinter::CurrentPaper() {
    QPrinter* device = Device();
    return device != nullptr ? PaperOf(device->pageLayout().pageSize()) : TDevicePaper{};
}

// The value is remembered even without a device, and ApplySettings passes it on when one is made.
// During a job the device and the job's own layout stay as they are.
void TPrinter::SetOrientation(TPrinterOrientation orientation) {
    FOrientation = orientation;
    if (FDevice && !FPrinting) FDevice->setPageOrientation(QtOrientation(orientation));
}

void TPrinter::SetCopies(int copies) {
    // Zero and negative counts become 1. EndDoc reads FCopies, so a change made during a job still
    // counts for that job.
    FCopies = copies < 1 ? 1 : copies;
    if (FDevice && !FPrinting) FDevice->setCopyCount(FCopies);
}

// Measures into a local structure and copies it out after the checks, which is what leaves the
// caller's caps untouched on failure.
bool TPrinter::GetDeviceCaps(TDeviceCaps& caps) {
    QPrinter* device = Device();
    if (device == nullptr) return false;
    const int resolution = device->resolution();
    if (resolution <= 0) return false;
    const QPageLayout layout = device->pageLayout();
    // The full sheet and the paintable part are taken at the same resolution, so the offsets and
    // sizes below share one pixel unit.
    const QRect full = layout.fullRectPixels(resolution);
    const QRect paint = layout.paintRectPixels(resolution);
    TDeviceCaps measured;
    measured.LogPixelsX = device->logicalDpiX();
    measured.LogPixelsY = device->logicalDpiY();
    measured.PhysicalWidth = full.width();
    measured.PhysicalHeight = full.height();
    measured.PhysicalOffsetX = paint.left();
    measured.PhysicalOffsetY = paint.top();
    measured.HorzRes = device->width();
    measured.VertRes = device->height();
    // The printable area must lie within the sheet. With a physical width of 4960 and a left
    // offset of 100, for example, HorzRes may be at most 4860.
    if (measured.LogPixelsX <= 0 || measured.LogPixelsY <= 0 || measured.HorzRes <= 0 ||
        measured.VertRes <= 0 || measured.PhysicalOffsetX < 0 || measured.PhysicalOffsetY < 0 ||
        measured.PhysicalOffsetX + measured.HorzRes > measured.PhysicalWidth ||
        measured.PhysicalOffsetY + measured.VertRes > measured.PhysicalHeight)
        return false;
    caps = measured;
    return true;
}

// Asks the print system on each call. A missing tool, a failed run or a printer without an
// InputSlot line all lead to an empty list.
std::vector<TPaperBin> TPrinter::Bins() {
    std::vector<TPaperBin> bins;
    if (Device() == nullptr) return bins;
    TToolResult result;
    try {
        result =
            RunTool("lpoptions", {QStringLiteral("-p"), QString::fromStdString(FPrinters[FIndex]),
                                  QStringLiteral("-l")});
    } catch (const EPrinter&) {
        return bins;
    }
    if (result.ExitCode != 0) return bins;
    // "InputSlot/Media Source: Default *Auto Tray1 Manual"
    const QString output = QString::fromStdString(result.Output);
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1String("InputSlot/"))) continue;
        const QString choices = line.mid(line.indexOf(QLatin1Char(':')) + 1);
        // Numbers for unlisted choices start above those in the table, so the two cannot collide.
        // "Default *Auto Tray1 Manual" gives 256, 7, 257 and 4.
        int32_t other = 256;
        for (QString choice : choices.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // The asterisk marks the choice now in force and is not part of its name.
            if (choice.startsWith(QLatin1Char('*'))) choice.remove(0, 1);
            const std::string key = choice.toStdString();
            const int32_t number = BinNumberOf(key, other);
            // Getting the fallback back means the key was not in the table, so that number is used
            // up.
            if (number == other) ++other;
            bins.push_back({key, key, number});
        }
    }
    return bins;
}

// Takes the first bin with that number in the device's order. The slot stays set for later jobs
// until another printer is selected; an unknown number leaves the earlier choice in place.
bool TPrinter::SelectBin(int32_t number) {
    for (const TPaperBin& bin : Bins())
        if (bin.Number == number) {
            FInputSlot = bin.Key;
            return true;
        }
    return false;
}

// A print job: Qt paints into a PDF file with the device's page layout and resolution, which
// EndDoc hands to the queue.
struct TPrintJob {
    std::string Printer; // where it goes, whatever becomes current meanwhile
    // Removes the file when the job is destroyed. It is declared before Target, so the QPrinter
    // that writes the file is destroyed first.
    QTemporaryFile File;
    std::string Noted; // the file's name while it is in the exit-cleanup table
    QPrinter Target{QPrinter::HighResolution};
    ~TPrintJob() {
        // Runs before the members are destroyed, so the name leaves the cleanup table before the
        // file itself is deleted.
        if (!Noted.empty()) UnregisterExitCleanupFile(Noted);
    }
};

// Builds the job and canvas in local variables and hands them to the members at the end. An
// exception on the way therefore leaves no half-started job, and the temporary file goes with the
// local job.
void TPrinter::BeginDoc() {
    if (FPrinting) throw EPrinter("Printing in progress");
    QPrinter* device = Device();
    if (device == nullptr) throw EPrinter("There is no printer to print on");
    TDeviceCaps caps;
    // The values are not used here; a device whose metrics fail the checks is refused before
    // anything is created.
    if (!GetDeviceCaps(caps))
        throw EPrinter("The device metrics of printer \"" + FPrinters[FIndex] +
                       "\" cannot be read");
    auto job = std::make_unique<TPrintJob>();
    job->Printer = FPrinters[FIndex];
    job->File.setFileTemplate(QString::fromStdString(SystemTempPath()) +
                              QStringLiteral("/kolvex-job-XXXXXX.pdf"));
    {
        const TExitCleanupSignalsHeld held; // until the job's file is noted for removal
        if (!job->File.open()) throw EPrinter("The print job cannot be started: no temporary file");
        // Closing keeps the file and its unique name, which Qt then opens by path to write the
        // PDF.
        job->File.close();
        // Noted stays empty if registration fails, so the destructor does not remove an entry that
        // was never made.
        if (RegisterExitCleanupFile(job->File.fileName().toStdString()))
            job->Noted = job->File.fileName().toStdString();
    }
    QPrinter& target = job->Target;
    target.setOutputFormat(QPrinter::PdfFormat);
    target.setOutputFileName(job->File.fileName());
    // Resolution and page layout are copied from the device, so positions worked out from
    // GetDeviceCaps fit the PDF page as well.
    target.setResolution(device->resolution());
    target.setPageLayout(device->pageLayout());
    target.setDocName(QString::fromStdString(FTitle));
    target.setCreator(QStringLiteral("KolvexReport"));
    auto canvas = std::make_unique<TCanvas>(&target);
    // NewPage and EndDoc rely on a painter that is already active, so a canvas that could not
    // begin painting ends the attempt here.
    if (!canvas->Painter().isActive())
        throw EPrinter("The print job cannot be started on printer \"" + FPrinters[FIndex] + "\"");
    FJob = std::move(job);
    FCanvas = std::move(canvas);
    FPrinting = true;
    FPageNumber = 1;
}

void TPrinter::NewPage() {
    if (!FPrinting) throw EPrinter("Printer is not currently printing");
    if (!FJob->Target.newPage()) throw EPrinter("The printer cannot start a new page");
    // Counted after the device has accepted the page, so a failed call leaves the number
    // unchanged.
    ++FPageNumber;
}

std::string TPrinter::EndDoc() {
    if (!FPrinting) throw EPrinter("Printer is not currently printing");
    // The job moves to a local variable and the state is reset before anything below can throw.
    // Whether lp accepts or refuses, the printer is ready for another BeginDoc and the file is
    // deleted on leaving.
    std::unique_ptr<TPrintJob> job = std::move(FJob);
    // Ending the painter completes the PDF, so it must come before lp reads the file. The canvas
    // is released while the job's Target still exists.
    const bool painted = FCanvas->Painter().end();
    FCanvas.reset();
    FPrinting = false;
    FPageNumber = 0;
    if (!painted) throw EPrinter("The print job could not be written");
    QStringList arguments{QStringLiteral("-d"), QString::fromStdString(job->Printer),
                          QStringLiteral("-t"), QString::fromStdString(FTitle)};
    if (FCopies > 1) arguments << QStringLiteral("-n") << QString::number(FCopies);
    const QPageLayout layout = job->Target.pageLayout();
    // Without a media key the option is left out and the queue uses its own default.
    const QString media = layout.pageSize().key();
    if (!media.isEmpty()) arguments << QStringLiteral("-o") << QStringLiteral("media=") + media;
    if (layout.orientation() == QPageLayout::Landscape)
        arguments << QStringLiteral("-o") << QStringLiteral("landscape");
    if (!FInputSlot.empty())
        arguments << QStringLiteral("-o")
                  << QStringLiteral("InputSlot=") + QString::fromStdString(FInputSlot);
    // The double dash ends the options, so what follows is taken as a file name.
    arguments << QStringLiteral("--") << job->File.fileName();
    // RunTool waits for lp to end, so the file is still there while lp reads it. A refusal throws
    // before the assignment, and LastJobId keeps the previous job's id.
    FLastJobId = SubmitResult(RunTool("lp", arguments));
    return FLastJobId;
}

// Does nothing when no job runs, so it can be called at any time. The local job outlives the
// canvas that paints on it, then takes the temporary file with it; nothing has been sent to the
// queue by then.
void TPrinter::Abort() {
    if (!FPrinting) return;
    std::unique_ptr<TPrintJob> job = std::move(FJob);
    if (FCanvas) FCanvas->Painter().end();
    FCanvas.reset();
    FPrinting = false;
    FPageNumber = 0;
}

bool TPrinter::ExecuteSetupDialog() {
    QPrinter* device = Device();
    if (device == nullptr || FPrinting || !CanShowWindows()) return false;
    // The dialog edits the current device itself, so accepted settings such as the paper are
    // already in place when it closes.
    QPrintDialog dialog(device);
    if (dialog.exec() != QDialog::Accepted) return false;
    // The user may have chosen another printer in the dialog.
    const std::string chosen = device->printerName().toStdString();
    // FIndex is set directly because SelectPrinter would discard the device that holds the
    // settings just chosen.
    for (size_t i = 0; i < FPrinters.size(); ++i)
        if (FPrinters[i] == chosen) FIndex = static_cast<int>(i);
    // Copied back because EndDoc takes the copies from FCopies, and a device made later takes both
    // values from these members.
    FCopies = device->copyCount();
    FOrientation = device->pageLayout().orientation() == QPageLayout::Landscape
                       ? TPrinterOrientation::Landscape
                       : TPrinterOrientation::Portrait;
    return true;
}

TPrinter& Printer() {
    static TPrinter printer;
    return printer;
}

TRawPrintJob::TRawPrintJob() = default;

TRawPrintJob::~TRawPrintJob() {
    Cancel();
}

void TRawPrintJob::Start(const std::string& printer, const std::string& title, int copies) {
    // A job left unfinished on this object is dropped, not submitted, before the new one starts.
    Cancel();
    // No file name is given, so lp reads the job from its standard input; "raw" has CUPS pass the
    // bytes on without converting them.
    QStringList arguments{QStringLiteral("-d"), QString::fromStdString(printer),
                          QStringLiteral("-t"), QString::fromStdString(title),
                          QStringLiteral("-o"), QStringLiteral("raw")};
    if (copies > 1) arguments << QStringLiteral("-n") << QString::number(copies);
    // lp keeps the bytes from its standard input until it is closed, then submits them.
    FProcess = StartTool("lp", arguments);
}

void TRawPrintJob::Write(std::string_view bytes) {
    if (!FProcess) throw EPrinter("Printer is not currently printing");
    size_t done = 0;
    // One write may take just part of the data, so the loop goes on from what was accepted.
    // Waiting after each write keeps the data from piling up in memory; an empty view does
    // nothing.
    while (done < bytes.size()) {
        const qint64 written =
            FProcess->write(bytes.data() + done, static_cast<qint64>(bytes.size() - done));
        if (written < 0 || !FProcess->waitForBytesWritten(kToolTimeoutMs)) {
            // The job is killed before the exception, so a partly delivered job is not submitted
            // and Active answers false afterwards.
            Cancel();
            throw EPrinter("The printer job stopped taking data");
        }
        done += static_cast<size_t>(written);
    }
}

std::string TRawPrintJob::Finish() {
    if (!FProcess) throw EPrinter("Printer is not currently printing");
    // Taken out of the member first, so the object is free for a new Start even when the print
    // system refuses this job.
    std::unique_ptr<QProcess> process = std::move(FProcess);
    return SubmitResult(FinishTool(*process));
}

void TRawPrintJob::Cancel() {
    if (!FProcess) return;
    // Killed while its input is still open: an ordinary end of input would make lp submit the
    // bytes it has so far. The wait lets the process end before its QProcess is destroyed.
    FProcess->kill();
    FProcess->waitForFinished(5000);
    FProcess.reset();
}

} // namespace vq
