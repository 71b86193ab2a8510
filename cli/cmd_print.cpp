// kolvex print: a prepared report (".rpf") on a printer through the printer filter, with a page
// selection and copies.
#include "kolvex/cli/command.h"
#include "kolvex/cli/output.h"
#include "kolvex/cli/printerchoice.h"
#include "kolvex/cli/progressbar.h"
#include "kolvex/filters/filter.h"
#include "kolvex/filters/printers.h"
#include "kolvex/filters/spoolfilter.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/platform/exception.h"
#include "kolvex/utils/consts.h"

#include <charconv>
#include <optional>
#include <string>

namespace {

using vq::cli::Args;
using vq::cli::Fail;

// Loads a prepared report and sends the chosen pages to a printer. RunPrint reads the options,
// loads the file into a store, chooses the printer, sets the copies on the printer wrapper and
// then lets FilterPages run the store through the spool filter. The job ids in the closing message
// are read from that filter, so they can be collected only after the run. Each failure it handles
// returns through Fail with its own message.
constexpr const char* Usage =
    "usage: kolvex print FILE.rpf [--printer NAME] [--pages TEXT] [--copies N]";

// Releases the command's hold on the store, also on errors.
struct TStoreHold {
    vq::TVQGraphicStorage* Store;
    // Runs on each return once the hold exists, so the returns in RunPrint need no release of
    // their own.
    ~TStoreHold() { Store->Unlink(nullptr); }
};

int RunPrint(const Args& args) {
    vq::cli::QuietQtMessages();
    std::optional<std::string> file;
    std::optional<std::string> printerName;
    std::string pages;
    int copies = 1;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option counts only if a value follows. As the last argument it fails this test, and
        // its leading "-" keeps it from being taken as the file, so it ends in the error below.
        if ((a == "--printer" || a == "--pages" || a == "--copies") && i + 1 < args.size()) {
            const std::string& value = args[++i];
            if (a == "--printer") {
                printerName = value;
            } else if (a == "--pages") {
                pages = value;
            } else {
                const auto [end, ec] =
                    std::from_chars(value.data(), value.data() + value.size(), copies);
                // The whole value must be a number: "2x" stops early, a number too large for int
                // sets ec, and "0" fails the last test.
                if (ec != std::errc() || end != value.data() + value.size() || copies < 1)
                    return Fail("--copies needs a whole number of at least 1, not \"" + value +
                                "\"");
            }
        } else if (!a.empty() && a[0] != '-' && !file) {
            file = a;
        } else {
            // Also reached by a second file name, since only the first is accepted.
            return Fail("unknown or incomplete option \"" + a + "\" (" + Usage + ")");
        }
    }
    if (!file) return Fail(Usage);

    // Unattended: no version message box.
    vq::ReportServiceMode = true;
    auto* store = new vq::TVQGraphicStorage();
    // Takes over right after the allocation, before loading can fail.
    TStoreHold hold{store};
    try {
        store->LoadFromFile(*file);
    } catch (const vq::Exception& e) {
        return Fail(*file + ": " + e.what());
    }
    // An empty string means a printer was chosen; other text is the error to show.
    if (const std::string error = vq::cli::ChoosePrinter(printerName); !error.empty())
        return Fail(error);
    vq::TVQPrinterWrapper& printer = vq::VQPrinter();
    printer.SetCopies(copies);

    vq::cli::CancelOnInterrupt();
    vq::TVQSpoolFilter& filter = vq::SpoolFilter();
    int printed = 0;
    try {
        // Only EAbort is turned into a message here; other exceptions pass on to the caller.
        printed = vq::FilterPages(store, &filter, 1, -1, pages, vq::FilterAllPages);
    } catch (const vq::EAbort&) {
        // The bar is ended on this path as well as on the normal one, before a message is written.
        vq::cli::EndProgressBar();
        return Fail("printing cancelled; nothing more was sent");
    }
    vq::cli::EndProgressBar();
    // A selection that matches nothing is treated as a failure, and the message gives the page
    // count to help correct it.
    if (printed == 0)
        return Fail("no page of " + *file + " (" + std::to_string(store->GetPageCount()) +
                    " pages) matches \"" + pages + "\"; nothing was printed");
    // With the copies made by the printer each page is sent once; made here, once a copy.
    std::string line = "sent " + std::to_string(printed) + (printed == 1 ? " page" : " pages") +
                       " to " + printer.GetPrinterName() + ", jobs:";
    // One run can yield several jobs, so their ids are listed one after the other.
    for (const std::string& job : filter.GetJobIds())
        line += " " + job;
    vq::cli::Out(line + "\n");
    return 0;
}

const vq::cli::CommandRegistration registration{
    {"print",
     "print FILE.rpf [--printer NAME] [--pages TEXT] [--copies N]   print a prepared report",
     RunPrint}};

} // namespace
