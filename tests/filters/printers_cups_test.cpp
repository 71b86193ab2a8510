// The printer wrapper on a real print system: the private CUPS server of scripts/start-cups.sh
// with its PDF queue. Skipped where that server could not be started.
#include "kolvex/filters/printers.h"
#include "kolvex/platform/ansi.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/printer.h"
#include "kolvex/utils/consts.h"
#include "print_test_util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace vq;
using namespace vq::test;

// Driver file that AddQueue passes to lpadmin for its extra queues. It has to exist on the
// machine: without it lpadmin fails and AddQueue reports its error text.
const char* const kPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

// Fixture whose tests all start with Queue as the current printer. VQPrinter() keeps its selection
// between calls and so between tests of one process, and some tests leave another printer
// selected, which is why SetUp selects by name each time.
class CupsPrinting : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and keeps the test body from running. TearDown still runs,
        // but finds no added queues then.
        if (const std::string missing = MissingForPrinting(); !missing.empty())
            GTEST_SKIP() << missing;
        Queue = Env("KOLVEX_CUPS_PRINTER");
        VQPrinter().SetPrinterName(Queue);
        // A fatal failure here also keeps the body from running, so no test prints on a printer
        // other than Queue.
        ASSERT_EQ(VQPrinter().GetPrinterName(), Queue);
    }
    void TearDown() override {
        // The exit code is ignored on purpose: a queue that a test already took away with
        // RemoveQueue is still in the list, and deleting it a second time fails.
        for (const std::string& queue : FAddedQueues)
            RunProgram("lpadmin", {"-x", queue});
    }

    // A queue of this test process, removed again at the end.
    std::string AddQueue(const std::string& prefix) {
        // The process number keeps test processes that share the server apart, and the prefix
        // decides where the queue sorts. In process 4711 "AAKolvex" gives "AAKolvex4711"; the same
        // prefix used twice in one process gives the same queue.
        const std::string queue = prefix + std::to_string(getpid());
        // The place of -E matters: after -p it enables the queue and lets it accept jobs, before
        // it the option would ask for an encrypted connection.
        const TRun run = RunProgram("lpadmin", {"-p", queue, "-E", "-v", "cups-pdf:/", "-P", kPpd});
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        FAddedQueues.push_back(queue);
        return queue;
    }
    // Takes a queue away in the middle of a test, behind the wrapper's back: the wrapper is not
    // told until the test calls Refresh.
    void RemoveQueue(const std::string& queue) {
        EXPECT_EQ(RunProgram("lpadmin", {"-x", queue}).ExitCode, 0);
    }

    // A word to look for in printed text that no other running test process prints, such as
    // "kolvexjob4711" for "job" in process 4711. Repeated calls give the same word, so a test may
    // call this again instead of storing it.
    static std::string Marker(const std::string& what) {
        return "kolvex" + what + std::to_string(getpid());
    }

    std::string Queue;

private:
    std::vector<std::string> FAddedQueues;
};

// Reads in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// string, which then fails the caller's comparison.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Millimetres to PDF points, 72 to the inch: 210 mm is 595.28 points and 148 mm is 419.53.
double Points(double mm) {
    return mm * 72 / 25.4;
}

TEST_F(CupsPrinting, PrinterListNamesAndPorts) {
    TVQPrinterWrapper& wrapper = VQPrinter();
    const auto& printers = wrapper.Printers();
    const int index = wrapper.GetPrinterIndex();
    ASSERT_GE(index, 0);
    // The order of the checks matters: the port stays "?" until GetPrinterPort below looks it up,
    // and from then on the list functions show the real one. Calling it any earlier in this test
    // would break the checks before it.
    EXPECT_EQ(printers.at(static_cast<size_t>(index)), Queue + "|?");
    EXPECT_EQ(wrapper.GetPrinterNames(index), Queue);
    EXPECT_EQ(wrapper.GetPrinterPorts(index), "?");
    // The plain name until the port has been looked up.
    EXPECT_EQ(wrapper.GetPrinterDisplays(index), Queue);
    EXPECT_EQ(wrapper.GetPrinterPort(), "cups-pdf:/");
    EXPECT_EQ(wrapper.GetPrinterPorts(index), "cups-pdf:/");
    EXPECT_EQ(wrapper.GetPrinterDisplays(index),
              Queue + " " + LocaleStrings.LS_AtStr + " cups-pdf:/");

    const std::string lower = QString::fromStdString(Queue).toLower().toStdString();
    // Three ways to write the same printer: lower case with a port suffix, the list's own
    // "name|port" form, and the bare name in lower case. Each must lead back to the exact spelling
    // in Queue.
    for (const std::string& name : {lower + " on LPT1:", Queue + "|cups-pdf:/", lower}) {
        wrapper.SetPrinterIndex(-1);
        wrapper.SetPrinterName(name);
        EXPECT_EQ(wrapper.GetPrinterName(), Queue) << name;
    }
    // Queue is still current from the loop, so a name that matches no printer must leave the
    // selection alone rather than clear it.
    wrapper.SetPrinterName("NoSuchPrinter on " + Queue);
    EXPECT_EQ(wrapper.GetPrinterName(), Queue);
    // The list's size is one past the last valid index. Neither this nor a negative index such as
    // -5 may move the selection.
    wrapper.SetPrinterIndex(static_cast<int>(printers.size()));
    wrapper.SetPrinterIndex(-5);
    EXPECT_EQ(wrapper.GetPrinterIndex(), index);
}

TEST_F(CupsPrinting, MetricsAreMeasuredOnTheDevice) {
    TVQPrinterWrapper& wrapper = VQPrinter();
    wrapper.SetPaperSize(210, 297, false, false, false);
    TVQPrinterMetrics portrait;
    wrapper.LoadMetrics(portrait);
    // Makes sure the numbers were really measured, because the fixed default metrics could satisfy
    // the sums below too.
    EXPECT_NE(portrait, TVQPrinterWrapper::DefaultMetrics());
    ASSERT_GT(portrait.PPIX, 0);
    EXPECT_EQ(portrait.PhysicalWidth,
              portrait.MarginLeft + portrait.ClientWidth + portrait.MarginRight);
    EXPECT_EQ(portrait.PhysicalHeight,
              portrait.MarginTop + portrait.ClientHeight + portrait.MarginBottom);
    // The tolerance is one millimetre in pixels. At 600 pixels per inch, 210 mm is 4960.6 pixels
    // and may be off by 23.6.
    EXPECT_NEAR(portrait.PhysicalWidth, 210 / 25.4 * portrait.PPIX, portrait.PPIX / 25.4);
    EXPECT_NEAR(portrait.PhysicalHeight, 297 / 25.4 * portrait.PPIY, portrait.PPIY / 25.4);
    EXPECT_GT(portrait.MarginLeft, 0); // the queue's driver declares unprintable borders

    // The size is passed in portrait order again and only the flag changes; the wrapper does the
    // swapping of the sides.
    wrapper.SetPaperSize(210, 297, true, false, false);
    TVQPrinterMetrics landscape;
    wrapper.LoadMetrics(landscape);
    EXPECT_EQ(landscape.PhysicalWidth, portrait.PhysicalHeight);
    EXPECT_EQ(landscape.PhysicalHeight, portrait.PhysicalWidth);
}

TEST_F(CupsPrinting, PaperIsTheDevicesOwnOrACustomSize) {
    TVQPrinterWrapper& wrapper = VQPrinter();
    const struct {
        const char* Case;
        double Width;
        double Height;
        const char* Key; // the device's media, empty for a custom size; nullptr: either
        double TakenWidth;
        double TakenHeight;
    } rows[] = {
        {"A4 is a system paper", 210, 297, "A4", 210, 297},
        {"Letter", 215.9, 279.4, "Letter", 215.9, 279.4},
        {"user size", 100, 150, "", 100, 150},
        {"user size in tenths of a millimetre", 100.04, 150.06, "", 100, 150.1},
        // The device's Executive is 184.2 x 266.7; the table's size is what was laid out.
        {"a system code the device has in another size", 190.5, 254, nullptr, 190.5, 254},
        {"emulated A0", 841, 1189, nullptr, 841, 1189},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        wrapper.SetPaperSize(row.Width, row.Height, false, false, false);
        const TDevicePaper paper = Printer().CurrentPaper();
        if (row.Key != nullptr) {
            EXPECT_EQ(paper.Key, row.Key);
        }
        // The tolerance is finer than the rounding to tenths of a millimetre: 150.06 taken over
        // unrounded would miss the expected 150.1 by 0.04 and fail.
        EXPECT_NEAR(paper.Width, row.TakenWidth, 0.01);
        EXPECT_NEAR(paper.Height, row.TakenHeight, 0.01);
    }
    // A system code the device offers no paper for: its paper of the same size.
    wrapper.SelectSystemPaperSize(10 /* A4 Small */, 210, 297, 1, false);
    // The loop's last row left 841 x 1189 selected, so "A4" can only come from the call above.
    EXPECT_EQ(Printer().CurrentPaper().Key, "A4");
}

TEST_F(CupsPrinting, APrintedJobArrivesAsPdfWithItsPaperAndText) {
    // Declared before the job is printed because its start time decides which output files count.
    // While Job is empty the destructor does nothing, so a failure before the job exists costs no
    // waiting.
    TQueueOutputCleanup cleanup;
    TVQPrinterWrapper& wrapper = VQPrinter();
    const std::string title = Marker("job");
    wrapper.SetPaperSize(148, 210, true, false, false); // A5 landscape
    TVQPrinterMetrics metrics;
    // Read after the paper is set, since the client area used for drawing below depends on paper
    // and orientation.
    wrapper.LoadMetrics(metrics);
    wrapper.BeginDoc(title);
    ASSERT_TRUE(wrapper.Printing());
    TCanvas* canvas = wrapper.GetCanvas();
    ASSERT_NE(canvas, nullptr);
    // The font must count in device pixels for point sizes to come out right: at 600 pixels per
    // inch, 12 points are 100 pixels high.
    EXPECT_EQ(canvas->Font().GetPixelsPerInch(), metrics.PPIY);
    canvas->Font().SetSize(12);
    canvas->Rectangle(0, 0, metrics.ClientWidth, metrics.ClientHeight);
    canvas->TextOut(metrics.PPIX, metrics.PPIY, "first " + title);
    wrapper.NewPage();
    // Draws through the pointer fetched before NewPage, so the canvas has to stay the same object
    // for the whole document. The umlaut checks that text beyond ASCII can be read back from the
    // PDF.
    canvas->TextOut(metrics.PPIX, metrics.PPIY, "second " + title + " Überschrift");
    wrapper.EndDoc();
    EXPECT_FALSE(wrapper.Printing());
    EXPECT_EQ(wrapper.GetPrinterName(), Queue);

    const std::string job = Printer().LastJobId();
    cleanup.Job = job;
    // The id must start with the queue's name and a dash; SpoolDocument takes the job number from
    // what follows the last dash.
    ASSERT_EQ(job.rfind(Queue + "-", 0), 0u) << job;
    const std::string document = SpoolDocument(job);
    ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(document))) << document;
    auto info = PdfInfo(document);
    EXPECT_EQ(info["Pages"], "2");
    EXPECT_EQ(info["Title"], title);
    double width = 0, height = 0;
    ASSERT_TRUE(PageSizePoints(document, width, height));
    EXPECT_NEAR(width, Points(210), 1);
    EXPECT_NEAR(height, Points(148), 1);
    const std::string text = PdfText(document);
    EXPECT_NE(text.find("first " + title), std::string::npos) << text;
    EXPECT_NE(text.find("second " + title + " Überschrift"), std::string::npos) << text;

    // The PDF queue's own output, where its backend writes for this user.
    if (Env("KOLVEX_CUPS_PDF_OUT").empty()) return;
    const QString produced = AwaitQueueOutput(job, cleanup.Since);
    ASSERT_FALSE(produced.isEmpty())
        << "the PDF queue wrote nothing to " << Env("KOLVEX_CUPS_PDF_OUT");
    double outWidth = 0, outHeight = 0;
    ASSERT_TRUE(PageSizePoints(produced.toStdString(), outWidth, outHeight));
    // Compares the longer and the shorter side, so the backend may deliver the page turned either
    // way.
    EXPECT_NEAR(std::max(outWidth, outHeight), Points(210), 2);
    EXPECT_NEAR(std::min(outWidth, outHeight), Points(148), 2);
    EXPECT_EQ(PdfInfo(produced.toStdString())["Pages"], "2");
    QFile::remove(produced);
    // With the file already deleted, a job left in here would make the destructor wait up to ten
    // seconds for output that cannot appear again.
    cleanup.Job.clear();
}

TEST_F(CupsPrinting, RawBytesReachTheQueueUnchanged) {
    TVQPrinterWrapper& wrapper = VQPrinter();
    // Holds control codes, a line end and every byte value including zero, so stopping at a zero
    // byte or converting line ends on the way would show.
    std::string bytes = "\x1B@" + Marker("raw") + "\r\n";
    for (int c = 0; c < 256; ++c)
        bytes += static_cast<char>(c);
    bytes += "\x0C";
    TQueueOutputCleanup cleanup;
    wrapper.BeginRawDoc(Marker("rawjob"));
    // Cuts the data in the middle of the marker to prove that separate writes are joined with
    // nothing between them.
    wrapper.WriteRaw(std::string_view(bytes).substr(0, 10));
    wrapper.WriteRaw(std::string_view(bytes).substr(10));
    const std::string job = wrapper.EndRawDoc();
    cleanup.Job = job;
    ASSERT_EQ(job.rfind(Queue + "-", 0), 0u) << job;
    EXPECT_EQ(ReadFile(SpoolDocument(job)), bytes);
}

TEST_F(CupsPrinting, AnAbortedJobNeverReachesTheQueue) {
    TVQPrinterWrapper& wrapper = VQPrinter();
    const std::string before = Printer().LastJobId();
    // Other processes may print on the same server meanwhile, so a new spool file alone is no
    // failure. The files present before are remembered, and only later ones are searched for this
    // test's marker.
    const std::set<QString> spool = [] {
        const QStringList files =
            QDir(QString::fromStdString(Env("KOLVEX_CUPS_SPOOL"))).entryList({"d*"}, QDir::Files);
        return std::set<QString>(files.begin(), files.end());
    }();
    wrapper.BeginDoc(Marker("aborted"));
    wrapper.GetCanvas()->TextOut(100, 100, Marker("aborted"));
    wrapper.Abort();
    EXPECT_FALSE(wrapper.Printing());
    EXPECT_EQ(wrapper.GetCanvas(), nullptr);
    EXPECT_EQ(Printer().LastJobId(), before);
    const QString dir = QString::fromStdString(Env("KOLVEX_CUPS_SPOOL"));
    for (const QString& file : QDir(dir).entryList({"d*"}, QDir::Files))
        if (!spool.count(file)) {
            EXPECT_EQ(PdfText((dir + "/" + file).toStdString()).find(Marker("aborted")),
                      std::string::npos);
        }

    wrapper.BeginRawDoc(Marker("abortedraw"));
    wrapper.WriteRaw("never printed");
    wrapper.AbortRawDoc();
    // After AbortRawDoc no raw document is open, so ending one is an error and not an empty job.
    EXPECT_THROW(wrapper.EndRawDoc(), EPrinter);
}

TEST_F(CupsPrinting, RefreshSelectsThePrinterAgainByName) {
    TVQPrinterWrapper& wrapper = VQPrinter();
    const int index = wrapper.GetPrinterIndex();
    // Sorts before the PDF queue, so the queue's index moves up by one. (Queues other tests add
    // sort after it.)
    const std::string added = AddQueue("AAKolvex");
    wrapper.Refresh();
    EXPECT_EQ(wrapper.GetPrinterName(), Queue);
    EXPECT_EQ(wrapper.GetPrinterIndex(), index + 1);
    // Holds only if no other queue sorts between the added one and Queue, because the added queue
    // must take exactly the index Queue had.
    EXPECT_EQ(wrapper.GetPrinterNames(index), added);

    // The current printer goes away: the index it had is taken, lowered to the last entry.
    wrapper.SetPrinterName(added);
    ASSERT_EQ(wrapper.GetPrinterName(), added);
    RemoveQueue(added);
    wrapper.Refresh();
    const int count = static_cast<int>(wrapper.Printers().size());
    ASSERT_GT(count, 0);
    EXPECT_GE(wrapper.GetPrinterIndex(), 0);
    EXPECT_LT(wrapper.GetPrinterIndex(), count);
    EXPECT_NE(wrapper.GetPrinterName(), added);
}

TEST_F(CupsPrinting, APrinterThatDisappearsGivesClearErrors) {
    TVQPrinterWrapper& wrapper = VQPrinter();
    const std::string gone = AddQueue("ZZKolvexGone");
    // The wrapper learns of the new queue only here. After RemoveQueue below there is deliberately
    // no Refresh, so that the wrapper still has the vanished queue as its current printer.
    wrapper.Refresh();
    wrapper.SetPrinterName(gone);
    ASSERT_EQ(wrapper.GetPrinterName(), gone);
    RemoveQueue(gone);

    // Fixed texts make the expected messages independent of the locale. LocaleStrings is shared by
    // the whole process, which is why DetectLocale follows the loop; the loop uses only non-fatal
    // checks, so a failed row does not skip it.
    LocaleStrings.LS_PrinterNotFoundStr = "Printer missing";
    LocaleStrings.LS_PrinterDriverErrorStr = "Driver trouble";
    const struct {
        const char* Case;
        // A plain function pointer, so the lambdas cannot capture anything and get the wrapper as
        // their argument.
        void (*Call)(TVQPrinterWrapper&);
        const char* Message;
    } rows[] = {
        {"paper", [](TVQPrinterWrapper& w) { w.SetPaperSize(210, 297, false, false, false); },
         "Driver trouble: "},
        {"bins",
         [](TVQPrinterWrapper& w) {
             std::vector<std::string> bins;
             w.GetBinNames(bins);
         },
         "Driver trouble: "},
        {"port", [](TVQPrinterWrapper& w) { w.GetPrinterPort(); }, "Printer missing: "},
        {"job", [](TVQPrinterWrapper& w) { w.BeginDoc("job"); }, "Printer missing: "},
        {"raw job",
         [](TVQPrinterWrapper& w) {
             // The row does not say which of the three calls has to throw, only that the sequence
             // ends in this error.
             w.BeginRawDoc("job");
             w.WriteRaw("bytes");
             w.EndRawDoc();
         },
         "Driver trouble: "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        try {
            row.Call(wrapper);
            ADD_FAILURE() << "no error";
        } catch (const EAbort&) {
            ADD_FAILURE() << "silent abort";
        } catch (const EPrinter& e) {
            EXPECT_EQ(std::string(e.what()).rfind(row.Message, 0), 0u) << e.what();
        }
        // A failed call must not leave a document open, or the next row would start in the middle
        // of a job.
        EXPECT_FALSE(wrapper.Printing());
    }
    DetectLocale();

    // Layout goes on with metrics; after Refresh another printer is current.
    TVQPrinterMetrics metrics;
    // Unlike the calls in the table, loading metrics must not throw although the printer is gone.
    EXPECT_NO_THROW(wrapper.LoadMetrics(metrics));
    wrapper.Refresh();
    EXPECT_NE(wrapper.GetPrinterName(), gone);
    EXPECT_FALSE(wrapper.GetPrinterName().empty());
}

TEST_F(CupsPrinting, SetupDialogNeverBlocksHeadless) {
    EXPECT_FALSE(VQPrinter().ExecuteSetup());
    EXPECT_EQ(VQPrinter().GetPrinterName(), Queue);
    // The entry put in beforehand tells a list left untouched from one that was emptied.
    std::vector<std::string> bins = {"kept"};
    VQPrinter().GetBinNames(bins);
    EXPECT_EQ(bins, std::vector<std::string>{"kept"}); // the PDF queue has no paper bins
}

TEST_F(CupsPrinting, TestPageCommandPrintsOnTheChosenPaper) {
    TQueueOutputCleanup cleanup;
    // Named as the wrapper takes it, with a port suffix.
    const TRun run =
        RunProgram(KolvexProgram(), {"testpage", "--printer", Queue + " on LPT1:", "--paper",
                                     "fpA5", "--landscape"});
    const std::string marker = "), job ";
    const size_t at = run.Out.find(marker);
    // The job was printed by another process, so its id is cut out of the output: "), job PDF-12."
    // at a line's end gives "PDF-12". This comes before the assertions so that the output is
    // removed even when the command reported a failure.
    if (at != std::string::npos)
        cleanup.Job =
            run.Out.substr(at + marker.size(), run.Out.find(".\n", at) - at - marker.size());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    ASSERT_NE(at, std::string::npos) << run.Out;
    const std::string job = cleanup.Job;
    const std::string document = SpoolDocument(job);
    double width = 0, height = 0;
    ASSERT_TRUE(PageSizePoints(document, width, height)) << document;
    EXPECT_NEAR(width, Points(210), 1);
    EXPECT_NEAR(height, Points(148), 1);
    const std::string text = PdfText(document);
    // Only the label of the resolution is checked, as its value depends on the device.
    for (const std::string& line :
         {"Printer: " + Queue, std::string("Paper: fpA5"), std::string("Orientation: landscape"),
          std::string("Resolution: ")})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

TEST_F(CupsPrinting, TestPageCommandRefusesUnknownPrintersAndPapers) {
    // Errors are compared in full, including the line end. The second row shows that the command
    // refuses an unknown name even when a real queue stands in the place of the port, where
    // SetPrinterName just keeps the current printer.
    const struct {
        std::vector<std::string> Args;
        std::string Error;
    } rows[] = {
        {{"testpage", "--printer", "NoSuchPrinter"},
         "kolvex: unknown printer \"NoSuchPrinter\" (see kolvex printers)\n"},
        {{"testpage", "--printer", "NoSuchPrinter on " + Env("KOLVEX_CUPS_PRINTER")},
         "kolvex: unknown printer \"NoSuchPrinter on " + Env("KOLVEX_CUPS_PRINTER") +
             "\" (see kolvex printers)\n"},
        {{"testpage", "--paper", "fpA11"}, "kolvex: unknown paper \"fpA11\" (see kolvex papers)\n"},
        {{"testpage", "--paper", "fpCustom"},
         "kolvex: fpCustom has no size; choose a paper format (see kolvex papers)\n"},
        {{"testpage", "--paper"},
         "kolvex: option --paper needs a value (VALUE); usage: kolvex testpage [--printer NAME] "
         "[--paper VALUE] [--landscape]\n"},
    };
    for (const auto& row : rows) {
        const TRun run = RunProgram(KolvexProgram(), row.Args);
        EXPECT_NE(run.ExitCode, 0);
        EXPECT_EQ(run.Err, row.Error);
        EXPECT_EQ(run.Out, "");
    }
}

TEST_F(CupsPrinting, PrintersCommandDescribesEachPrinter) {
    const TRun run = RunProgram(KolvexProgram(), {"printers", "--json"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(run.Out)).object();
    const QJsonArray printers = root["printers"].toArray();
    bool found = false;
    for (const QJsonValue& value : printers) {
        const QJsonObject printer = value.toObject();
        // The server may hold further queues, such as those added by other tests, so only the
        // entry for Queue is examined.
        if (printer["name"].toString().toStdString() != Queue) continue;
        found = true;
        // The command runs in the C locale: English texts.
        EXPECT_EQ(printer["display"].toString().toStdString(), Queue + " at cups-pdf:/");
        EXPECT_GT(printer["metrics"].toObject()["ppix"].toInt(), 0);
        bool a4 = false;
        // One and the same paper must carry both the device's key and the format name; two papers
        // with one each do not count.
        for (const QJsonValue& paper : printer["papers"].toArray())
            a4 = a4 || (paper.toObject()["key"].toString() == "A4" &&
                        paper.toObject()["format"].toString() == "fpA4");
        EXPECT_TRUE(a4);
    }
    EXPECT_TRUE(found) << run.Out;
    EXPECT_FALSE(root.contains("defaults"));
    // Counts over all printers: exactly one has to be marked as current, whichever it is.
    int current = 0;
    for (const QJsonValue& value : printers)
        current += value.toObject()["current"].toBool() ? 1 : 0;
    EXPECT_EQ(current, 1);

    const TRun text = RunProgram(KolvexProgram(), {"printers"});
    ASSERT_EQ(text.ExitCode, 0);
    EXPECT_NE(text.Out.find(Queue + " at cups-pdf:/\n"), std::string::npos) << text.Out;
}

// SIGTERM while the job is being handed to the queue: the job's PDF does not stay behind. A
// stand-in "lp" that never answers holds the command at that point.
TEST_F(CupsPrinting, TestPageCommandEndedBySignalLeavesNoJobFile) {
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    // Two directories: bin holds the script that takes the place of lp, and tmp becomes the
    // command's TMPDIR, so that any file found there at the end was left by this run.
    const QString bin = scratch.filePath("bin"), tmp = scratch.filePath("tmp");
    ASSERT_TRUE(QDir().mkpath(bin) && QDir().mkpath(tmp));
    const QString pidFile = scratch.filePath("lp.pid");
    {
        // The block closes the file before the command starts. Until then the text may still sit
        // in the buffer, and Linux refuses to execute a file that is open for writing.
        QFile lp(bin + "/lp");
        ASSERT_TRUE(lp.open(QIODevice::WriteOnly));
        // With exec, sleep takes over the shell's process number, so the number written to the
        // file is that of the process to kill at the end.
        lp.write("#!/bin/sh\necho $$ > \"$KOLVEX_LP_PID\"\nexec sleep 60\n");
        lp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Put in front of the old PATH, not in its place, because the script itself still needs to
    // find sleep.
    env.insert("PATH", bin + ":" + env.value("PATH"));
    env.insert("TMPDIR", tmp);
    env.insert("KOLVEX_LP_PID", pidFile);
    p.setProcessEnvironment(env);
    p.start(QString::fromStdString(KolvexProgram()),
            {"testpage", "--printer", QString::fromStdString(Queue)});
    ASSERT_TRUE(p.waitForStarted());
    const QStringList jobs{"kolvex-job-*.pdf"};
    bool handedOver = false;
    for (int tries = 0; tries < 600 && !handedOver && p.state() == QProcess::Running; ++tries) {
        // Both conditions are needed: the process number shows that lp was started, and the PDF
        // shows that there is something to clean up. Without the second, the empty directory below
        // would prove nothing. The loop gives up after 600 rounds of 50 ms, about 30 seconds, or
        // when the command ends.
        handedOver = QFileInfo(pidFile).size() > 0 && !QDir(tmp).entryList(jobs).isEmpty();
        if (!handedOver) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(handedOver) << p.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    // lp sleeps for 60 seconds, so ending within ten means that the command does not wait for it.
    EXPECT_TRUE(p.waitForFinished(10000));
    // Qt reports a process ended by a signal as CrashExit. The command therefore has to remove its
    // file and still die from the signal, not exit normally.
    EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(QDir(tmp).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
    QFile pid(pidFile);
    // The script's process is a child of the command, not of this test, and could otherwise go on
    // sleeping after the test is over.
    if (pid.open(QIODevice::ReadOnly)) ::kill(pid.readAll().trimmed().toInt(), SIGKILL);
}

} // namespace
