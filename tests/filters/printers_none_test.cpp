// The printer wrapper where no print system answers: the 300-dpi Letter defaults for layout,
// an empty printer name, and clear errors (never the silent abort) for anything that prints.
#include "kolvex/filters/printers.h"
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
const bool kNoPrintSystem = [] {
    setenv("CUPS_SERVER", kNoServer.c_str(), 1);
    return true;
}();

TEST(NoPrinter, LayoutUsesTheLetterDefaults) {
    ASSERT_TRUE(kNoPrintSystem);
    TVQPrinterWrapper& wrapper = VQPrinter();
    EXPECT_TRUE(wrapper.Printers().empty());
    EXPECT_FALSE(wrapper.AnyPrinter());
    EXPECT_EQ(wrapper.GetPrinterIndex(), -1);
    EXPECT_EQ(wrapper.GetPrinterName(), "");
    EXPECT_EQ(wrapper.GetPrinterPort(), "");
    EXPECT_EQ(wrapper.GetPrinterDisplays(-1), "");
    EXPECT_EQ(wrapper.GetPrinterDisplays(0), "");

    TVQPrinterMetrics metrics;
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
    wrapper.SetPrinterIndex(0);
    wrapper.SetPrinterName("Laser on LPT1:");
    EXPECT_EQ(wrapper.GetPrinterIndex(), -1);
    wrapper.Refresh();
    EXPECT_EQ(wrapper.GetPrinterIndex(), -1);
    EXPECT_FALSE(wrapper.ExecuteSetup());

    std::vector<std::string> bins = {"kept"};
    wrapper.GetBinNames(bins);
    EXPECT_EQ(bins, std::vector<std::string>{"kept"});

    // Only the orientation is kept for a printer that may come.
    EXPECT_NO_THROW(wrapper.SetPaperSize(100, 150, true, false, true));
    EXPECT_EQ(Printer().GetOrientation(), TPrinterOrientation::Landscape);
    TVQPrinterMetrics metrics;
    wrapper.LoadMetrics(metrics);
    EXPECT_EQ(metrics, TVQPrinterWrapper::DefaultMetrics());
}

TEST(NoPrinter, PrintingFailsWithTheLocaleText) {
    TVQPrinterWrapper& wrapper = VQPrinter();
    const struct {
        const char* Case;
        void (*Call)(TVQPrinterWrapper&);
    } rows[] = {
        {"BeginDoc", [](TVQPrinterWrapper& w) { w.BeginDoc("job"); }},
        {"BeginRawDoc", [](TVQPrinterWrapper& w) { w.BeginRawDoc("job"); }},
    };
    LocaleStrings.LS_PrinterNotFoundStr = "No printer here";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        try {
            row.Call(wrapper);
            ADD_FAILURE() << "no error";
        } catch (const EAbort&) {
            ADD_FAILURE() << "silent abort";
        } catch (const EPrinter& e) {
            EXPECT_EQ(std::string(e.what()).rfind("No printer here", 0), 0u) << e.what();
        }
    }
    EXPECT_FALSE(wrapper.Printing());
    EXPECT_EQ(wrapper.GetCanvas(), nullptr);
    DetectLocale();
}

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

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"testpage"},
          std::vector<std::string>{"testpage", "--printer", "Anything"}}) {
        const TRun testpage = RunProgram(KolvexProgram(), args, env);
        EXPECT_NE(testpage.ExitCode, 0);
        EXPECT_EQ(testpage.Out, "");
        EXPECT_EQ(testpage.Err, "kolvex: no printer installed (is the print system running?)\n");
    }
}

} // namespace
