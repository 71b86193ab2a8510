// kolvex print: a prepared report (".rpf") on a printer through the printer filter, with a page
// selection and copies.
#include "kolvex/cli/command.h"
#include "kolvex/cli/output.h"
#include "kolvex/cli/printerchoice.h"
#include "kolvex/cli/progressbar.h"
#include "kolvex/cli/storefile.h"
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

using namespace vq::cli;

int RunPrint(const TParsedArgs& AArgs) {
    QuietQtMessages();
    const std::string& file = AArgs.Arguments[0];
    const std::optional<std::string> printerName = AArgs.Value("printer");
    const std::string pages = AArgs.Value("pages").value_or("");
    CheckPageSelection(pages);
    int copies = 1;
    if (const auto text = AArgs.Value("copies")) {
        const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), copies);
        if (ec != std::errc() || end != text->data() + text->size() || copies < 1)
            return Fail("--copies needs a whole number of at least 1, not \"" + *text + "\"");
    }

    // Unattended: no version message box.
    vq::ReportServiceMode = true;
    TStoreHold store;
    LoadStore(file, *store);
    if (const std::string error = vq::cli::ChoosePrinter(printerName); !error.empty())
        return Fail(error);
    vq::TVQPrinterWrapper& printer = vq::VQPrinter();
    printer.SetCopies(copies);

    vq::cli::CancelOnInterrupt();
    vq::TVQSpoolFilter& filter = vq::SpoolFilter();
    int printed = 0;
    try {
        printed = vq::FilterPages(store.Get(), &filter, 1, -1, pages, vq::FilterAllPages);
    } catch (const vq::EAbort&) {
        vq::cli::EndProgressBar();
        return Fail("printing cancelled; nothing more was sent");
    }
    vq::cli::EndProgressBar();
    if (printed == 0)
        return Fail("no page of " + file + " (" + std::to_string(store->GetPageCount()) +
                    " pages) matches \"" + pages + "\"; nothing was printed");
    // With the copies made by the printer each page is sent once; made here, once a copy.
    std::string line = "sent " + std::to_string(printed) + (printed == 1 ? " page" : " pages") +
                       " to " + printer.GetPrinterName() + ", jobs:";
    for (const std::string& job : filter.GetJobIds())
        line += " " + job;
    vq::cli::Out(line + "\n");
    return 0;
}

const CommandRegistration registration{
    {{"print",
      "FILE.rpf",
      "print a prepared report",
      {{"printer", "NAME", "the printer (default: the current one)"},
       {"pages", "TEXT", "the pages to print, such as \"1;3;5-12\""},
       {"copies", "N", "copies of each page (default 1)"}},
      1,
      1},
     &RunPrint}};

} // namespace
