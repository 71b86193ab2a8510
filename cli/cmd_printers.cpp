// kolvex printers: the installed printers with the current one marked, each with its display
// name, resolution and paper formats; with no printer, the defaults the layout then uses.
#include "kolvex/cli/command.h"
#include "kolvex/cli/json.h"
#include "kolvex/cli/output.h"
#include "kolvex/filters/printers.h"
#include "kolvex/filters/types.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/printer.h"

#include <QString>
#include <QtGlobal>

#include <charconv>
#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using vq::cli::Fail;

// What Collect reads about one printer while that printer is selected. RunPrinters formats these
// records afterwards without selecting a printer again.
struct TPrinterReport {
    // Position in the wrapper's printer list, counted from 0. It is shown to the user unchanged.
    int Index = 0;
    // True for the printer that was selected before Collect began its walk.
    bool Current = false;
    std::string Name;
    std::string Display;
    vq::TVQPrinterMetrics Metrics;
    std::vector<vq::TDevicePaper> Papers;
};

// The values are integers and go out unquoted. The same function writes a printer's metrics and
// the defaults, so both have the same shape in the JSON.
std::string MetricsJson(const vq::TVQPrinterMetrics& m) {
    return "{\"ppix\":" + std::to_string(m.PPIX) + ",\"ppiy\":" + std::to_string(m.PPIY) +
           ",\"physicalWidth\":" + std::to_string(m.PhysicalWidth) +
           ",\"physicalHeight\":" + std::to_string(m.PhysicalHeight) +
           ",\"marginLeft\":" + std::to_string(m.MarginLeft) +
           ",\"marginTop\":" + std::to_string(m.MarginTop) +
           ",\"marginRight\":" + std::to_string(m.MarginRight) +
           ",\"marginBottom\":" + std::to_string(m.MarginBottom) +
           ",\"clientWidth\":" + std::to_string(m.ClientWidth) +
           ",\"clientHeight\":" + std::to_string(m.ClientHeight) + "}";
}

// Reads like "300 x 300 dpi, sheet 2550 x 3300 pixels, printable 2400 x 3150 at 75, 75". The last
// pair is the left and top margin; the right and bottom margins appear in the JSON form but not
// here.
std::string MetricsText(const vq::TVQPrinterMetrics& m) {
    return std::to_string(m.PPIX) + " x " + std::to_string(m.PPIY) + " dpi, sheet " +
           std::to_string(m.PhysicalWidth) + " x " + std::to_string(m.PhysicalHeight) +
           " pixels, printable " + std::to_string(m.ClientWidth) + " x " +
           std::to_string(m.ClientHeight) + " at " + std::to_string(m.MarginLeft) + ", " +
           std::to_string(m.MarginTop);
}

// The name is looked up by the paper's width and height, not by the name the device gives it, so a
// paper with a driver's own name can still be shown with its table format.
std::string TableName(const vq::TDevicePaper& paper) {
    return std::string(vq::PaperSizeName(vq::PaperSizeBySize(paper.Width, paper.Height)));
}

// Visits every printer (each one current in turn, for its port and metrics) and selects the
// one that was current again.
std::vector<TPrinterReport> Collect() {
    vq::TVQPrinterWrapper& wrapper = vq::VQPrinter();
    std::vector<TPrinterReport> reports;
    // Read before the loop, because the loop itself changes the selected printer.
    const int current = wrapper.GetPrinterIndex();
    const int count = static_cast<int>(wrapper.Printers().size());
    for (int i = 0; i < count; ++i) {
        // The port, metrics and paper calls below take no index and answer for the selected
        // printer, so the selection has to come first in each round.
        wrapper.SetPrinterIndex(i);
        TPrinterReport report;
        report.Index = i;
        report.Current = i == current;
        report.Name = wrapper.GetPrinterNames(i);
        try {
            // The returned port is not kept. A failure is swallowed so that one printer without a
            // readable port does not end the whole listing.
            wrapper.GetPrinterPort();
        } catch (const vq::Exception&) {
            // Shown without its port.
        }
        report.Display = wrapper.GetPrinterDisplays(i);
        wrapper.LoadMetrics(report.Metrics);
        report.Papers = vq::Printer().SupportedPapers();
        // Moved, so the name strings and the paper list are handed over without copying; report is
        // not used after this.
        reports.push_back(std::move(report));
    }
    wrapper.SetPrinterIndex(current);
    return reports;
}

// Both forms are built completely in a string stream and written with one Out call, after every
// printer has been visited. A failure in Collect therefore leaves no partial listing.
int RunPrinters(const vq::cli::TParsedArgs& AArgs) {
    vq::cli::QuietQtMessages();
    const bool json = AArgs.Has("json");
    const std::vector<TPrinterReport> reports = Collect();
    const vq::TVQPrinterMetrics defaults = vq::TVQPrinterWrapper::DefaultMetrics();
    std::ostringstream out;

    if (json) {
        out << "{\"printers\":[";
        for (size_t i = 0; i < reports.size(); ++i) {
            const TPrinterReport& r = reports[i];
            // The separator goes before each record: a line break for the first and a comma with a
            // line break for the rest, so no comma is left over after the last.
            out << (i == 0 ? "\n" : ",\n") << "  {\"index\":" << r.Index
                << ",\"name\":" << vq::cli::JsonString(r.Name)
                << ",\"display\":" << vq::cli::JsonString(r.Display)
                << ",\"current\":" << (r.Current ? "true" : "false")
                << ",\"metrics\":" << MetricsJson(r.Metrics) << ",\"papers\":[";
            // Papers stay on their printer's line, separated by plain commas. Widths and heights
            // go through JsonNumber, unlike the integer metrics.
            for (size_t p = 0; p < r.Papers.size(); ++p) {
                const vq::TDevicePaper& paper = r.Papers[p];
                out << (p == 0 ? "" : ",") << "{\"key\":" << vq::cli::JsonString(paper.Key)
                    << ",\"name\":" << vq::cli::JsonString(paper.Name)
                    << ",\"width\":" << vq::cli::JsonNumber(paper.Width)
                    << ",\"height\":" << vq::cli::JsonNumber(paper.Height)
                    << ",\"format\":" << vq::cli::JsonString(TableName(paper)) << "}";
            }
            out << "]}";
        }
        // With no printer the bracket closes at once and the result is
        // {"printers":[],"defaults":{...}}; otherwise it stands on a line of its own.
        out << (reports.empty() ? "]" : "\n]");
        // The defaults key is present just when the list is empty, so a reader of the JSON must
        // treat it as optional.
        if (reports.empty()) out << ",\"defaults\":" << MetricsJson(defaults);
        out << "}\n";
        vq::cli::Out(out.str());
        return 0;
    }

    // Having no printer is a normal answer and returns 0, in this form as in the JSON.
    if (reports.empty()) {
        out << "No printer installed. Pages are laid out on the defaults: " << MetricsText(defaults)
            << " (Letter at 300 dpi).\n";
        vq::cli::Out(out.str());
        return 0;
    }
    // The marker takes two characters either way, "* " or "  ", so the indexes line up.
    for (const TPrinterReport& r : reports) {
        out << (r.Current ? "* " : "  ") << r.Index << '\t' << r.Display << '\n'
            << "    " << MetricsText(r.Metrics) << '\n';
        for (const vq::TDevicePaper& paper : r.Papers)
            out << "    paper " << paper.Name << "\t" << vq::cli::JsonNumber(paper.Width) << " x "
                << vq::cli::JsonNumber(paper.Height) << " mm\t" << TableName(paper) << '\n';
    }
    vq::cli::Out(out.str());
    return 0;
}

// This command takes no positional arguments, and RunPrinters does not look at them.
const vq::cli::CommandRegistration reg{{{"printers",
                                         "",
                                         "the installed printers, their resolution and papers",
                                         {{"json", nullptr, "as JSON"}},
                                         0,
                                         0},
                                        &RunPrinters}};

} // namespace
