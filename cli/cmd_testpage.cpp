// kolvex testpage: one page through the printer wrapper, on the chosen paper and orientation: a
// frame along the printable area and the printer, paper, orientation and resolution as text.
#include "kolvex/cli/command.h"
#include "kolvex/cli/json.h"
#include "kolvex/cli/output.h"
#include "kolvex/cli/printerchoice.h"
#include "kolvex/filters/printers.h"
#include "kolvex/filters/types.h"
#include "kolvex/platform/ansi.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/platform/printer.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

namespace {

using vq::cli::Fail;

// A value name ("fpA4", letter case ignored) or a position in the paper table.
std::optional<vq::TVQPaperSize> ParsePaper(const std::string& text) {
    vq::TVQPaperSize size;
    // The name lookup comes first, so digits count as a position only when no paper has that name.
    if (vq::PaperSizeByName(text, size)) return size;
    int index = -1;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), index);
    // The whole text must be the number: for "12x" the parse yields 12 but stops at the x, so the
    // text is refused. Empty text fails with an error code, and "-1" parses but falls to the range
    // test, which keeps the cast inside the paper table.
    if (ec == std::errc() && end == text.data() + text.size() && index >= 0 &&
        index < vq::PaperSizeCount)
        return static_cast<vq::TVQPaperSize>(index);
    return std::nullopt;
}

// Errors in the arguments return through Fail before BeginDoc, so a wrong printer or paper starts
// no print job.
int RunTestPage(const vq::cli::TParsedArgs& AArgs) {
    vq::cli::QuietQtMessages();
    const std::optional<std::string> printerName = AArgs.Value("printer");
    const std::optional<std::string> paperText = AArgs.Value("paper");
    const bool landscape = AArgs.Has("landscape");

    if (const std::string error = vq::cli::ChoosePrinter(printerName); !error.empty())
        return Fail(error);
    vq::TVQPrinterWrapper& wrapper = vq::VQPrinter();

    std::string paperLine;
    double width = 0;
    double height = 0;
    if (paperText) {
        const auto paper = ParsePaper(*paperText);
        if (!paper) return Fail("unknown paper \"" + *paperText + "\" (see kolvex papers)");
        // ParsePaper can return fpCustom like any other value, but it brings no width or height,
        // so it is turned away before the size is read.
        if (*paper == vq::fpCustom)
            return Fail("fpCustom has no size; choose a paper format (see kolvex papers)");
        const vq::TVQPaperInfo& info = vq::GetPaperInfo(*paper);
        width = info.Width;
        height = info.Height;
        paperLine = std::string(vq::PaperSizeName(*paper)) + " - " + std::string(info.Description);
    } else {
        // Without --paper the size comes from the printer chosen above, and the paper's name is
        // then looked up from that size.
        const vq::TDevicePaper current = vq::Printer().CurrentPaper();
        width = current.Width;
        height = current.Height;
        paperLine = std::string(vq::PaperSizeName(vq::PaperSizeBySize(width, height))) +
                    " - the printer's paper " + current.Name + " " + vq::cli::JsonNumber(width) +
                    " x " + vq::cli::JsonNumber(height) + " mm";
    }
    // Both branches end in a width and height, so one call serves them. It precedes LoadMetrics
    // because the frame and the text positions are computed from those metrics.
    wrapper.SetPaperSize(width, height, landscape, false, false);

    vq::TVQPrinterMetrics metrics;
    wrapper.LoadMetrics(metrics);
    const std::string name = wrapper.GetPrinterName();
    wrapper.BeginDoc("KolvexReport test page");
    try {
        vq::TCanvas& canvas = *wrapper.GetCanvas();
        // The origin is the top-left corner of the printable area.
        canvas.Brush().SetStyle(vq::bsClear);
        // A hundredth of an inch: 600 dpi gives 6 pixels. Below 100 dpi the division gives 0, and
        // max keeps the pen at 1.
        canvas.Pen().SetWidth(std::max(1, metrics.PPIX / 100));
        canvas.Rectangle(0, 0, metrics.ClientWidth, metrics.ClientHeight);
        canvas.Font().SetName("Arial");
        canvas.Font().SetSize(14);
        const std::vector<std::string> lines = {
            "KolvexReport test page",
            "Printer: " + name,
            "Paper: " + paperLine,
            std::string("Orientation: ") + (landscape ? "landscape" : "portrait"),
            "Resolution: " + std::to_string(metrics.PPIX) + " x " + std::to_string(metrics.PPIY) +
                " dpi",
            "Printable area: " + std::to_string(metrics.ClientWidth) + " x " +
                std::to_string(metrics.ClientHeight) + " pixels",
        };
        // Half an inch in from the corner on each axis, with its own resolution: 600 x 300 dpi
        // starts at 300, 150.
        const int x = metrics.PPIX / 2;
        int y = metrics.PPIY / 2;
        for (const std::string& line : lines) {
            canvas.TextOut(x, y, line);
            // One and a half text heights per line. Multiplying first matters in integers: a
            // height of 25 advances 37, while 3 / 2 taken first would be 1.
            y += canvas.TextHeight(line) * 3 / 2;
        }
    } catch (...) {
        // A failure while drawing drops the started document and travels on to the caller, so
        // EndDoc and the success message are not reached.
        wrapper.Abort();
        throw;
    }
    wrapper.EndDoc();
    vq::cli::Out("Printed a test page on " + name + " (" + paperLine + ", " +
                 (landscape ? "landscape" : "portrait") + "), job " + vq::Printer().LastJobId() +
                 ".\n");
    return 0;
}

// Constructing this object adds the command to Commands() before main uses it; the list is a local
// static, so it exists whichever source file is initialized first.
const vq::cli::CommandRegistration reg{
    {{"testpage",
      "",
      "print a test page",
      {{"printer", "NAME", "the printer (default: the current one)"},
       {"paper", "VALUE", "a paper of kolvex papers, by name (fpA4) or number"},
       {"landscape", nullptr, "the page across"}},
      0,
      0},
     &RunTestPage}};

} // namespace
