// The printer wrapper where no print system answers: the 300-dpi Letter defaults for layout,
// an empty printer name, and clear errors (never the silent abort) for anything that prints.
#include "../metafile/storage_test_util.h"
#include "kolvex/filters/filter.h"
#include "kolvex/filters/printers.h"
#include "kolvex/filters/spoolfilter.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/printer.h"
#include "kolvex/utils/consts.h"
#include "print_test_util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace vq;

// Set before anything asks the print system: a server socket that does not exist.
const std::string kNoServer = "/nonexistent/kolvex-no-print-system.sock";
// The lambda runs while the program's globals are being set up, so the variable is in place before
// the first test body starts. It has to stay below kNoServer: globals of one source file are built
// from top to bottom, and setenv reads that string. The last argument, 1, replaces a CUPS_SERVER
// that the caller's environment already has.
const bool kNoPrintSystem = [] {
    setenv("CUPS_SERVER", kNoServer.c_str(), 1);
    return true;
}();

// The expected numbers hang together: 8.5 x 11 inches at 300 dpi is 2550 x 3300, each margin of 75
// is a quarter inch, and the client area is the sheet less two margins, 2550 - 150 = 2400 and 3300
// - 150 = 3150.
TEST(NoPrinter, LayoutUsesTheLetterDefaults) {
    ASSERT_TRUE(kNoPrintSystem);
    TVQPrinterWrapper& wrapper = VQPrinter();
    EXPECT_TRUE(wrapper.Printers().empty());
    EXPECT_FALSE(wrapper.AnyPrinter());
    EXPECT_EQ(wrapper.GetPrinterIndex(), -1);
    EXPECT_EQ(wrapper.GetPrinterName(), "");
    EXPECT_EQ(wrapper.GetPrinterPort(), "");
    // Both the "nothing selected" index and the first index past an empty list give an empty text
    // instead of an error.
    EXPECT_EQ(wrapper.GetPrinterDisplays(-1), "");
    EXPECT_EQ(wrapper.GetPrinterDisplays(0), "");

    TVQPrinterMetrics metrics;
    // A wrong value goes in first, so the check for 300 passes only if LoadMetrics really writes
    // the field.
    metrics.PPIX = 1;
    wrapper.LoadMetrics(metrics);
    EXPECT_EQ(metrics.PPIX, 300);
    EXPECT_EQ(metrics.PPIY, 300);
    EXPECT_EQ(metrics.PhysicalWidth, 2550);
    EXPECT_EQ(metrics.PhysicalHeight, 3300);
    EXPECT_EQ(metrics.MarginLeft, 75);
    EXPECT_EQ(metrics.MarginTop, 75);
    EXPECT_EQ(metrics.MarginRight, 75);
    EXPECT_EQ(metrics.MarginBottom, 75);
    EXPECT_EQ(metrics.ClientWidth, 2400);
    EXPECT_EQ(metrics.ClientHeight, 3150);
}

TEST(NoPrinter, SelectingAndSettingUpChangeNothing) {
    TVQPrinterWrapper& wrapper = VQPrinter();
    // With an empty list there is nothing to select: the index and the name are dropped without an
    // error, and the index stays -1, also after Refresh has asked again.
    wrapper.SetPrinterIndex(0);
    wrapper.SetPrinterName("Laser on LPT1:");
    EXPECT_EQ(wrapper.GetPrinterIndex(), -1);
    wrapper.Refresh();
    EXPECT_EQ(wrapper.GetPrinterIndex(), -1);
    EXPECT_FALSE(wrapper.ExecuteSetup());

    // The list starts with an entry to show that GetBinNames neither clears nor extends the
    // caller's vector when there is no printer.
    std::vector<std::string> bins = {"kept"};
    wrapper.GetBinNames(bins);
    EXPECT_EQ(bins, std::vector<std::string>{"kept"});

    // Only the orientation is kept for a printer that may come.
    EXPECT_NO_THROW(wrapper.SetPaperSize(100, 150, true, false, true));
    // The wrapper passes the orientation on to the platform printer, yet the metrics below stay at
    // the defaults: neither the 100 x 150 size nor the landscape turn reaches them.
    EXPECT_EQ(Printer().GetOrientation(), TPrinterOrientation::Landscape);
    TVQPrinterMetrics metrics;
    wrapper.LoadMetrics(metrics);
    EXPECT_EQ(metrics, TVQPrinterWrapper::DefaultMetrics());
}

TEST(NoPrinter, PrintingFailsWithTheLocaleText) {
    TVQPrinterWrapper& wrapper = VQPrinter();
    // Lambdas without captures convert to plain function pointers, so both ways of starting a job
    // share the checks in the loop.
    const struct {
        const char* Case;
        void (*Call)(TVQPrinterWrapper&);
    } rows[] = {
        {"BeginDoc", [](TVQPrinterWrapper& w) { w.BeginDoc("job"); }},
        {"BeginRawDoc", [](TVQPrinterWrapper& w) { w.BeginRawDoc("job"); }},
    };
    // A text of the test's own shows that the message is taken from LocaleStrings at the moment of
    // the failure.
    LocaleStrings.LS_PrinterNotFoundStr = "No printer here";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        try {
            row.Call(wrapper);
            ADD_FAILURE() << "no error";
        } catch (const EAbort&) {
            ADD_FAILURE() << "silent abort";
        } catch (const EPrinter& e) {
            // rfind with position 0 tests for a prefix, so the message may carry more after the
            // locale text.
            EXPECT_EQ(std::string(e.what()).rfind("No printer here", 0), 0u) << e.what();
        }
    }
    // A failed start must leave no half-open job behind: not printing, and no canvas to draw on.
    EXPECT_FALSE(wrapper.Printing());
    EXPECT_EQ(wrapper.GetCanvas(), nullptr);
    // LocaleStrings is shared by the tests of this process, so the locale is detected again once
    // the replaced text has served.
    DetectLocale();
}

// Here the platform printer is asked directly, without the wrapper. Questions are answered with
// null, false or an empty list; only starting a job throws.
TEST(NoPrinter, PlatformPrinterRefusesAJob) {
    EXPECT_EQ(Printer().Device(), nullptr);
    TDeviceCaps caps;
    EXPECT_FALSE(Printer().GetDeviceCaps(caps));
    EXPECT_THROW(Printer().BeginDoc(), EPrinter);
    EXPECT_FALSE(Printer().Printing());
    EXPECT_TRUE(Printer().SupportedPapers().empty());
    EXPECT_FALSE(Printer().SetCustomPaper(100, 150));
}

TEST(NoPrinter, Commands) {
    using namespace vq::test;
    const std::vector<std::pair<std::string, std::string>> env = {{"CUPS_SERVER", kNoServer}};
    // Listing no printers is a valid answer, so the exit code is 0 and the layout defaults are
    // still reported.
    const TRun printers = RunProgram(KolvexProgram(), {"printers"}, env);
    EXPECT_EQ(printers.ExitCode, 0) << printers.Err;
    EXPECT_NE(printers.Out.find("No printer installed"), std::string::npos) << printers.Out;
    EXPECT_NE(printers.Out.find("300 x 300 dpi, sheet 2550 x 3300 pixels"), std::string::npos)
        << printers.Out;

    const TRun json = RunProgram(KolvexProgram(), {"printers", "--json"}, env);
    EXPECT_EQ(json.ExitCode, 0);
    EXPECT_NE(json.Out.find("{\"printers\":[],\"defaults\":{\"ppix\":300,\"ppiy\":300,"),
              std::string::npos)
        << json.Out;

    // Naming a printer changes nothing: the missing print system is reported before the unknown
    // name could be.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"testpage"},
          std::vector<std::string>{"testpage", "--printer", "Anything"}}) {
        const TRun testpage = RunProgram(KolvexProgram(), args, env);
        EXPECT_NE(testpage.ExitCode, 0);
        EXPECT_EQ(testpage.Out, "");
        EXPECT_EQ(testpage.Err, "kolvex: no printer installed (is the print system running?)\n");
    }

    storetest::TempDirScope temp;
    const std::string file = temp.Path() + "/one.rpf";
    {
        // The storage is given back with Unlink, not delete, after the file is written; the runs
        // below need only the file.
        auto* store = new TVQGraphicStorage();
        store->Add(std::make_shared<TVQGraphicSurface>());
        store->SaveToFile(file);
        store->Unlink(nullptr);
    }
    const TRun print = RunProgram(KolvexProgram(), {"print", file}, env);
    EXPECT_EQ(print.ExitCode, 1);
    EXPECT_EQ(print.Err, "kolvex: no printer installed (is the print system running?)\n");
    const std::string usage =
        "usage: kolvex print FILE.rpf [--printer NAME] [--pages TEXT] [--copies N] [--draft] "
        "[-o FILE] [--family epson|escp2] [--form auto|80|132] "
        "[--accents overwrite|takeout|sustain] [--codepage system|437|850|858]";
    // Each row holds the arguments and the error without its "kolvex: " prefix and line end. Bad
    // options win over the missing printer: "--copies 2x" is reported as such although nothing
    // could print anyway. An empty error marks the row whose message is searched for a part only.
    for (const auto& [args, error] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"print"}, usage},
             {{"print", file, "--copies", "2x"},
              "--copies needs a whole number of at least 1, not \"2x\""},
             {{"print", file, "--pages"}, "option --pages needs a value (TEXT); " + usage},
             // The draft needs no printer for a file, but the spooler needs one.
             {{"print", file, "--draft"}, "no printer installed (is the print system running?)"},
             {{"print", file, "--draft", "--form", "40"},
              "--form takes one of auto, 80, 132, not \"40\""},
             {{"print", file, "-o", temp.Path() + "/x.prn"},
              "-o writes a draft; give --draft with it"},
             {{"print", temp.Path() + "/missing.rpf"}, ""}}) {
        const TRun bad = RunProgram(KolvexProgram(), args, env);
        EXPECT_EQ(bad.ExitCode, 1);
        if (!error.empty())
            EXPECT_EQ(bad.Err, "kolvex: " + error + "\n");
        else
            EXPECT_NE(bad.Err.find("missing.rpf: Cannot open file"), std::string::npos) << bad.Err;
    }
}

// The printer filter names a missing printer before it sends anything.
TEST(NoPrinter, PrinterFilterFailsWithPrinterNotFound) {
    storetest::TempDirScope temp;
    // This switch is global, so the last line of the test turns it off again for the tests that
    // follow.
    ReportServiceMode = true;
    auto* store = new TVQGraphicStorage();
    store->Add(std::make_shared<TVQGraphicSurface>());
    SpoolFilter().SetShowProgress(false);
    try {
        FilterPages(store);
        ADD_FAILURE() << "printed without a printer";
    } catch (const EPrinter& e) {
        EXPECT_EQ(std::string(e.what()), LocaleStrings.LS_PrinterNotFoundStr);
    }
    // The filter must have let go of the pages before Unlink below gives up the storage, and no
    // document may have been started.
    EXPECT_EQ(SpoolFilter().GetPages(), nullptr);
    EXPECT_FALSE(SpoolFilter().GetDocStarted());
    store->Unlink(nullptr);
    ReportServiceMode = false;
}

// Without a paper size, pixels at 96 per inch become millimetres: 794 gives about 210.08 and 1123
// about 297.13. The page is landscape, but the paper comes out portrait, short side first.
TEST(NoPrinter, PagePaperFallsBackToThePixelSize) {
    TVQGraphicSurface page;
    page.SetWidth(1123);
    page.SetHeight(794);
    page.SetOrientation(2);
    double w = 0, h = 0;
    PagePaper(page, w, h);
    EXPECT_NEAR(w, 794 * 25.4 / 96, 1e-9) << "portrait width from the short side";
    EXPECT_NEAR(h, 1123 * 25.4 / 96, 1e-9);
    // Once the page has its own paper size, that is returned exactly, with no conversion from
    // pixels.
    page.SetPaperWidth(210);
    page.SetPaperHeight(297);
    PagePaper(page, w, h);
    EXPECT_EQ(w, 210);
    EXPECT_EQ(h, 297);
}

} // namespace
