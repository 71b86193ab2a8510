// The printer filter on a real print system: prepared pages sent through the private CUPS PDF
// queue of scripts/start-cups.sh arrive as jobs with the right pages, paper, orientation and
// text (read back from the job documents CUPS keeps in its spool). Skipped without that queue.
#include "../metafile/storage_test_util.h"
#include "kolvex/filters/filter.h"
#include "kolvex/filters/printers.h"
#include "kolvex/filters/spoolfilter.h"
#include "kolvex/metafile/graphicobjects.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/printer.h"
#include "kolvex/utils/consts.h"
#include "print_test_util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <sys/types.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

using namespace vq;
using namespace vq::test;

double Points(double mm) {
    return mm * 72 / 25.4;
}

struct TSheet {
    double Width, Height; // paper in millimetres, portrait; 0 x 0: no paper macros
    int Orientation;
};

// Pages laid out at 96 per inch, each naming itself near its top left and bottom right corners.
TVQGraphicStorage* Store(const std::vector<TSheet>& pages, const std::string& marker) {
    auto* store = new TVQGraphicStorage();
    store->SetJobTitle(marker);
    for (size_t i = 0; i < pages.size(); ++i) {
        const TSheet& sheet = pages[i];
        auto page = std::make_shared<TVQGraphicSurface>();
        const double w = sheet.Width != 0 ? sheet.Width : 210;
        const double h = sheet.Height != 0 ? sheet.Height : 297;
        const int across = static_cast<int>((sheet.Orientation == 2 ? h : w) * 96 / 25.4);
        const int down = static_cast<int>((sheet.Orientation == 2 ? w : h) * 96 / 25.4);
        page->SetWidth(across);
        page->SetHeight(down);
        if (sheet.Width != 0) {
            page->SetPaperWidth(sheet.Width);
            page->SetPaperHeight(sheet.Height);
        }
        if (sheet.Orientation == 2) page->SetOrientation(2);
        const std::string name = marker + "p" + std::to_string(i + 1);
        page->TextOut(60, 60, name + "top");
        page->TextOut(across - 300, down - 80, name + "end");
        store->Add(page);
    }
    return store;
}

struct TStoreHold {
    TVQGraphicStorage* Store;
    ~TStoreHold() { Store->Unlink(nullptr); }
};

// Where pdftotext finds a word on the first page it occurs: its left and top in points.
bool WordPosition(const std::string& document, const std::string& word, double& x, double& y) {
    const std::string html = RunProgram("pdftotext", {"-bbox", document, "-"}).Out;
    const size_t at = html.find(">" + word + "<");
    if (at == std::string::npos) return false;
    const size_t start = html.rfind("<word", at);
    const size_t xMin = html.find("xMin=\"", start), yMin = html.find("yMin=\"", start);
    return xMin < at && yMin < at && ReadNumber(html, xMin + 6, x) && ReadNumber(html, yMin + 6, y);
}

class SpoolFilterCups : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = MissingForPrinting(); !missing.empty())
            GTEST_SKIP() << missing;
        ReportServiceMode = true;
        Queue = Env("KOLVEX_CUPS_PRINTER");
        VQPrinter().SetPrinterName(Queue);
        ASSERT_EQ(VQPrinter().GetPrinterName(), Queue);
        VQPrinter().SetCopies(1);
        SpoolFilter().SetShowProgress(false);
        Earlier = SpoolFilter().GetJobIds();
    }
    void TearDown() override {
        VQPrinter().SetCopies(1);
        ReportServiceMode = false;
        // The jobs of this test only: waiting for an earlier test's output would time out.
        if (SpoolFilter().GetJobIds() != Earlier)
            for (const std::string& job : SpoolFilter().GetJobIds())
                RemoveQueueOutput(job, Since);
    }

    std::string Marker(const std::string& what) {
        return "kolvex" + what + std::to_string(getpid());
    }

    struct TJob {
        std::string Document;
        int Pages = 0;
        double Width = 0, Height = 0; // points
        std::string Title;
        std::string Text;
    };
    std::vector<TJob> Jobs() {
        std::vector<TJob> jobs;
        for (const std::string& id : SpoolFilter().GetJobIds()) {
            TJob job;
            job.Document = SpoolDocument(id);
            EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(job.Document))) << id;
            auto info = PdfInfo(job.Document);
            job.Pages = std::atoi(info["Pages"].c_str());
            job.Title = info["Title"];
            PageSizePoints(job.Document, job.Width, job.Height);
            job.Text = PdfText(job.Document);
            jobs.push_back(job);
        }
        return jobs;
    }

    std::string Queue;
    std::vector<std::string> Earlier;
    QDateTime Since = QDateTime::currentDateTime();
};

TEST_F(SpoolFilterCups, OneJobPerRunOfEqualPaperWithEachPagesTextOnItsSheet) {
    const std::string marker = Marker("mixed");
    TVQGraphicStorage* store =
        Store({{210, 297, 1}, {210, 297, 1}, {210, 297, 2}, {210, 297, 1}, {148, 210, 1}}, marker);
    TStoreHold hold{store};
    EXPECT_EQ(FilterPages(store), 5) << "no filter named or selected: the printer filter";
    const std::vector<TJob> jobs = Jobs();
    ASSERT_EQ(jobs.size(), 4U);
    const struct {
        int Pages;
        double Width, Height;
        std::vector<int> PageNumbers;
    } expected[] = {
        {2, 210, 297, {1, 2}}, {1, 297, 210, {3}}, {1, 210, 297, {4}}, {1, 148, 210, {5}}};
    for (size_t j = 0; j < jobs.size(); ++j) {
        SCOPED_TRACE("job " + std::to_string(j + 1));
        EXPECT_EQ(jobs[j].Pages, expected[j].Pages);
        EXPECT_NEAR(jobs[j].Width, Points(expected[j].Width), 1);
        EXPECT_NEAR(jobs[j].Height, Points(expected[j].Height), 1);
        EXPECT_EQ(jobs[j].Title, marker);
        for (int n : expected[j].PageNumbers) {
            // Both corners of the page made it onto the sheet: the page fills it.
            const std::string name = marker + "p" + std::to_string(n);
            EXPECT_NE(jobs[j].Text.find(name + "top"), std::string::npos) << jobs[j].Text;
            EXPECT_NE(jobs[j].Text.find(name + "end"), std::string::npos) << jobs[j].Text;
        }
    }
    // Page positions map to the same place on the sheet (scaled from 96 per inch, from the
    // sheet's corner, not the printable area's): the texts sit where the page put them.
    for (const auto& [job, word, px, py] : std::vector<std::tuple<size_t, std::string, int, int>>{
             {0, marker + "p1top", 60, 60},
             {1, marker + "p3end", 1122 - 300, 793 - 80},
             {3, marker + "p5end", 559 - 300, 793 - 80}}) {
        double x = 0, y = 0;
        ASSERT_TRUE(WordPosition(jobs[job].Document, word, x, y)) << word;
        EXPECT_NEAR(x, px * 72.0 / 96, 2) << word;
        EXPECT_NEAR(y, py * 72.0 / 96, 4) << word;
    }
    // Pages in job order: page 2 follows page 1 on the next sheet.
    const std::string& first = jobs[0].Text;
    EXPECT_LT(first.find(marker + "p1top"), first.find('\f'));
    EXPECT_GT(first.find(marker + "p2top"), first.find('\f'));
}

TEST_F(SpoolFilterCups, SelectionAndCollatedCopiesOfAMixedDocument) {
    const std::string marker = Marker("copies");
    TVQGraphicStorage* store = Store({{210, 297, 1}, {210, 297, 2}, {210, 297, 1}}, marker);
    TStoreHold hold{store};
    VQPrinter().SetCopies(2);
    // Pages 1 and 2 differ in orientation: the loop makes the copies, so the sets come out in
    // order (1, 2, 1, 2), and every job goes out once.
    EXPECT_EQ(SpoolFilter().FilterPages(store, 1, -1, "1-2", FilterAllPages), 4);
    EXPECT_EQ(VQPrinter().GetCopies(), 2) << "the printer's copies are restored";
    std::vector<TJob> jobs = Jobs();
    ASSERT_EQ(jobs.size(), 4U);
    for (size_t j = 0; j < jobs.size(); ++j) {
        SCOPED_TRACE("job " + std::to_string(j + 1));
        const bool landscape = j % 2 == 1;
        EXPECT_EQ(jobs[j].Pages, 1);
        EXPECT_NEAR(jobs[j].Width, Points(landscape ? 297 : 210), 1);
        const std::string name = marker + "p" + (landscape ? "2" : "1") + "top";
        EXPECT_NE(jobs[j].Text.find(name), std::string::npos) << jobs[j].Text;
    }

    for (const std::string& job : SpoolFilter().GetJobIds())
        RemoveQueueOutput(job, Since);

    // One paper: one job, and the printer makes the copies.
    EXPECT_EQ(SpoolFilter().FilterPages(store, 1, -1, "3;1", FilterAllPages), 2);
    jobs = Jobs();
    ASSERT_EQ(jobs.size(), 1U);
    EXPECT_EQ(jobs[0].Pages, 2);
}

TEST_F(SpoolFilterCups, PagesWithoutPaperUseTheirPixelSize) {
    const std::string marker = Marker("nopaper");
    // The store says Letter, the page has no paper of its own: 794 x 1123 pixels at 96 per inch.
    TVQGraphicStorage* store = Store({{0, 0, 1}}, marker);
    TStoreHold hold{store};
    store->SetPaperWidth(215.9);
    store->SetPaperHeight(279.4);
    store->SetJobTitle("");
    store->SetTitle("");
    EXPECT_EQ(SpoolFilter().FilterPages(store), 1);
    const std::vector<TJob> jobs = Jobs();
    ASSERT_EQ(jobs.size(), 1U) << "no empty job on the store's paper";
    EXPECT_NEAR(jobs[0].Width, Points(794 * 25.4 / 96), 1);
    EXPECT_NEAR(jobs[0].Height, Points(1123 * 25.4 / 96), 1);
    EXPECT_NE(jobs[0].Text.find(marker + "p1end"), std::string::npos) << jobs[0].Text;
    EXPECT_EQ(jobs[0].Title, "Sem título");
}

TEST_F(SpoolFilterCups, ASelectionOfNoPageSendsNoJob) {
    TVQGraphicStorage* store = Store({{210, 297, 1}}, Marker("none"));
    TStoreHold hold{store};
    EXPECT_EQ(SpoolFilter().FilterPages(store, 1, -1, "7-9", FilterAllPages), 0);
    EXPECT_TRUE(SpoolFilter().GetJobIds().empty());
}

// More resets than clips (a reset on an empty clip stack) neither fail nor leave the sheet
// clipped on the printer: the text after them is printed.
TEST_F(SpoolFilterCups, AResetClipOnAnEmptyStackRestoresTheSheet) {
    const std::string marker = Marker("clip");
    TVQGraphicStorage* store = Store({{210, 297, 1}}, marker);
    TStoreHold hold{store};
    {
        std::shared_ptr<TVQGraphicSurface> page = store->GetPages(0);
        page->SetClipRect(Rect(0, 0, 10, 10));
        page->ResetClipRect();
        page->NewObject<TVQResetClipRectObject>();
        page->TextOut(200, 500, marker + "afterreset");
        store->Update(*page);
    }
    EXPECT_EQ(SpoolFilter().FilterPages(store), 1);
    const std::vector<TJob> jobs = Jobs();
    ASSERT_EQ(jobs.size(), 1U);
    EXPECT_NE(jobs[0].Text.find(marker + "afterreset"), std::string::npos) << jobs[0].Text;
}

// The queue goes away after the first page; the second page's new paper ends the first job,
// whose hand-over fails: that failure is what the caller sees, and no job is left running.
TEST_F(SpoolFilterCups, AFailureWhileRestartingTheJobSurfacesAsItself) {
    struct TVanishing : TVQSpoolFilter {
        std::string Gone;
        void InternalDrawPage(TVQGraphicSurface& APage) override {
            TVQSpoolFilter::InternalDrawPage(APage);
            if (!Gone.empty()) {
                EXPECT_EQ(RunProgram("lpadmin", {"-x", Gone}).ExitCode, 0);
            }
            Gone.clear();
        }
    } filter;
    filter.SetShowProgress(false);
    const std::string gone = "ZZKolvexVanishing" + std::to_string(getpid());
    ASSERT_EQ(RunProgram("lpadmin", {"-p", gone, "-E", "-v", "cups-pdf:/", "-P",
                                     "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"})
                  .ExitCode,
              0);
    filter.Gone = gone;
    VQPrinter().Refresh();
    VQPrinter().SetPrinterName(gone);
    ASSERT_EQ(VQPrinter().GetPrinterName(), gone);
    TVQGraphicStorage* store = Store({{210, 297, 1}, {210, 297, 2}}, Marker("vanish"));
    TStoreHold hold{store};
    try {
        filter.FilterPages(store);
        ADD_FAILURE() << "the job went to a removed queue";
    } catch (const EPrinter& e) {
        EXPECT_EQ(std::string(e.what()).rfind(LocaleStrings.LS_PrinterDriverErrorStr, 0), 0U)
            << e.what();
    }
    EXPECT_FALSE(filter.GetDocStarted());
    EXPECT_FALSE(VQPrinter().Printing());
    EXPECT_EQ(filter.GetPages(), nullptr);
    if (!filter.Gone.empty()) RunProgram("lpadmin", {"-x", gone});
    VQPrinter().Refresh();
}

TEST_F(SpoolFilterCups, PrintCommand) {
    storetest::TempDirScope temp;
    const std::string marker = Marker("cli");
    const std::string file = temp.Path() + "/report.rpf";
    {
        TVQGraphicStorage* store =
            Store({{210, 297, 1}, {210, 297, 1}, {210, 297, 2}, {210, 297, 1}}, marker);
        TStoreHold hold{store};
        store->SaveToFile(file);
    }
    const TRun run =
        RunProgram(KolvexProgram(), {"print", file, "--printer", Queue, "--pages", "4-2"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Err, "") << "no bar when standard error is not a terminal";
    const std::string prefix = "sent 3 pages to " + Queue + ", jobs: ";
    ASSERT_EQ(run.Out.rfind(prefix, 0), 0U) << run.Out;
    std::vector<std::string> ids;
    std::string rest = run.Out.substr(prefix.size());
    for (size_t at = 0; at < rest.size();) {
        size_t end = rest.find_first_of(" \n", at);
        if (end == std::string::npos) end = rest.size();
        if (end > at) ids.push_back(rest.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_EQ(ids.size(), 3U) << run.Out; // 2, then 3 (landscape), then 4
    for (const std::string& id : ids)
        RemoveQueueOutput(id, Since);
    const std::string second = PdfText(SpoolDocument(ids[1]));
    EXPECT_NE(second.find(marker + "p3top"), std::string::npos) << second;

    // On a terminal the progress shows as a bar on standard error (script gives it one); the
    // maximum is the range, so a selection ends it short.
    if (HaveTool("script")) {
        std::string command = KolvexProgram();
        command.insert(command.begin(), '\'');
        command += "' print '" + file + "' --pages 1";
        const TRun tty = RunProgram("script", {"-qec", command, "/dev/null"});
        EXPECT_EQ(tty.ExitCode, 0) << tty.Out;
        EXPECT_NE(tty.Out.find(LocaleStrings.LS_FilterInProgressStr + " [" + "#######" +
                               std::string(23, '.') + "] 1/4"),
                  std::string::npos)
            << tty.Out;
        const size_t sent = tty.Out.find("sent 1 page to " + Queue + ", jobs: ");
        ASSERT_NE(sent, std::string::npos) << tty.Out;
        const std::string id = tty.Out.substr(sent + 15 + Queue.size() + 8);
        RemoveQueueOutput(id.substr(0, id.find_first_of("\r\n")), Since);
    }

    const TRun none = RunProgram(KolvexProgram(), {"print", file, "--pages", "7;9"});
    EXPECT_EQ(none.ExitCode, 1);
    EXPECT_EQ(none.Out, "");
    EXPECT_EQ(none.Err,
              "kolvex: no page of " + file + " (4 pages) matches \"7;9\"; nothing was printed\n");
    const TRun bad = RunProgram(KolvexProgram(), {"print", file, "--pages", "7;x"});
    EXPECT_EQ(bad.ExitCode, 1);
    EXPECT_EQ(bad.Err, "kolvex: --pages \"7;x\": at character 3: expected a page number\n");

    const TRun unknown = RunProgram(KolvexProgram(), {"print", file, "--printer", "NoSuchQueue"});
    EXPECT_EQ(unknown.ExitCode, 1);
    EXPECT_EQ(unknown.Err, "kolvex: unknown printer \"NoSuchQueue\" (see kolvex printers)\n");
}

// Ctrl+C during kolvex print cancels the run: the job is dropped, none reaches the queue, and
// the command says so. The interrupt is sent when the bar first shows, long before a document
// of this size is done.
TEST_F(SpoolFilterCups, InterruptingPrintCancelsTheJob) {
    if (!HaveTool("script")) GTEST_SKIP() << "script (util-linux) is not installed";
    storetest::TempDirScope temp;
    const std::string file = temp.Path() + "/long.rpf";
    const std::string title = Marker("interrupted");
    {
        TVQGraphicStorage* store = new TVQGraphicStorage();
        TStoreHold hold{store};
        store->SetJobTitle(title);
        for (int i = 0; i < 2000; ++i) {
            auto page = std::make_shared<TVQGraphicSurface>();
            page->SetWidth(794);
            page->SetHeight(1123);
            page->SetPaperWidth(210);
            page->SetPaperHeight(297);
            for (int line = 0; line < 40; ++line)
                page->TextOut(50, 20 + 25 * line, "A line of text on a long report");
            store->Add(page);
        }
        store->SaveToFile(file);
    }
    // Other tests may print meanwhile: only a document with this run's title counts.
    const QString spool = QString::fromStdString(Env("KOLVEX_CUPS_SPOOL"));
    const QStringList before = QDir(spool).entryList({"d*"}, QDir::Files);
    QProcess process;
    std::string command = KolvexProgram();
    command.insert(command.begin(), '\'');
    command += "' print '" + file + "'";
    process.start("script", {"-qec", QString::fromStdString("exec " + command), "/dev/null"});
    ASSERT_TRUE(process.waitForStarted(10000));
    std::string seen;
    pid_t kolvex = 0;
    while (process.state() == QProcess::Running && process.waitForReadyRead(20000)) {
        seen += process.readAllStandardOutput().toStdString();
        if (kolvex == 0 && seen.find("] 1/") != std::string::npos) {
            // script's one child is the command (exec'd by its shell).
            QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(process.processId()));
            ASSERT_TRUE(children.open(QIODevice::ReadOnly));
            kolvex = static_cast<pid_t>(children.readAll().trimmed().toInt());
            ASSERT_GT(kolvex, 0);
            ::kill(kolvex, SIGINT);
        }
    }
    process.waitForFinished(30000);
    seen += process.readAllStandardOutput().toStdString();
    ASSERT_NE(kolvex, 0) << seen;
    EXPECT_NE(seen.find("kolvex: printing cancelled; nothing more was sent"), std::string::npos)
        << seen;
    EXPECT_EQ(seen.find("sent "), std::string::npos) << seen;
    for (const QString& name : QDir(spool).entryList({"d*"}, QDir::Files)) {
        if (before.contains(name)) continue;
        EXPECT_NE(PdfInfo((spool + "/" + name).toStdString())["Title"], title)
            << "the cancelled job reached the queue";
    }
}

} // namespace
