// kolvex print: a prepared report (".rpf") on a printer through the printer filter, with a page
// selection and copies; with --draft as dot-matrix text through the draft filter, raw to the
// printer or into a file.
#include "kolvex/cli/command.h"
#include "kolvex/cli/output.h"
#include "kolvex/cli/printerchoice.h"
#include "kolvex/cli/progressbar.h"
#include "kolvex/cli/storefile.h"
#include "kolvex/filters/draft/draftfilter.h"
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

// A choice among named values ("--form 132"); raises EUsageError naming the choices.
template <class E>
E Choice(const TParsedArgs& AArgs, const std::string& AName,
         std::initializer_list<std::pair<const char*, E>> AChoices, E ADefault) {
    // An option that was not given yields the default. A given text must equal a name exactly,
    // case included: "132" for --form passes "auto" and "80" and returns fs132Cols, while "Epson"
    // for --family matches nothing and ends in the error.
    const std::optional<std::string> text = AArgs.Value(AName);
    if (!text) return ADefault;
    // Collects the names passed over, so that after a loop without a match it holds the complete
    // list, such as "epson, escp2".
    std::string names;
    for (const auto& [name, value] : AChoices) {
        if (*text == name) return value;
        names += (names.empty() ? "" : ", ") + std::string(name);
    }
    throw EUsageError("--" + AName + " takes one of " + names + ", not \"" + *text + "\"");
}

// The draft filter as the command line sets it: raw to the current printer, or into OUT.
void SetUpDraft(const TParsedArgs& AArgs, vq::TVQDraftFilter& AFilter) {
    // An unknown word for any of these settings raises EUsageError from Choice, which in RunPrint
    // happens before the store is loaded or a printer is chosen.
    AFilter.SetPrinterFamily(Choice(
        AArgs, "family", {{"epson", vq::fmEpsonLike}, {"escp2", vq::fmESCP2}}, vq::fmEpsonLike));
    AFilter.SetFormSelection(Choice(
        AArgs, "form",
        {{"auto", vq::fsAccordingToOrientation}, {"80", vq::fs80Cols}, {"132", vq::fs132Cols}},
        vq::fsAccordingToOrientation));
    AFilter.SetAccentMethod(Choice(
        AArgs, "accents",
        {{"overwrite", vq::amOverwrite}, {"takeout", vq::amTakeOut}, {"sustain", vq::amSustain}},
        vq::amOverwrite));
    using CP = vq::TVQDraftCodePage;
    AFilter.SetCodePage(Choice(AArgs, "codepage",
                               {{"system", CP::cpSystem},
                                {"437", CP::cpPC437},
                                {"850", CP::cpPC850},
                                {"858", CP::cpPC858}},
                               CP::cpSystem));
    // The presence of --output alone decides the device: a file with its path, or the printer.
    if (const auto out = AArgs.Value("output")) {
        AFilter.SetDeviceKind(vq::dkFileName);
        AFilter.SetDevicePath(*out);
    } else {
        AFilter.SetDeviceKind(vq::dkPrinter);
    }
}

// Options are checked first, then the store is loaded, the printer chosen and the pages sent
// through one filter. The number of pages that filter returns decides between success and failure
// and appears in the closing message.
int RunPrint(const TParsedArgs& AArgs) {
    QuietQtMessages();
    const std::string& file = AArgs.Arguments[0];
    const std::optional<std::string> printerName = AArgs.Value("printer");
    const bool draft = AArgs.Has("draft");
    const std::optional<std::string> output = AArgs.Value("output");
    if (output && !draft) return Fail("-o writes a draft; give --draft with it");
    // A draft setting without --draft is refused rather than ignored, so that nobody takes a
    // normal print for one made with it.
    for (const char* option : {"family", "form", "accents", "codepage"})
        if (AArgs.Has(option) && !draft)
            return Fail(std::string("--") + option + " applies to --draft only");
    // Made only for a draft: a live filter is one more candidate for the next output.
    std::optional<vq::TVQDraftFilter> draftFilter;
    // emplace builds the filter inside the optional and returns a reference to it, so SetUpDraft
    // configures the very filter used later. Without --draft the optional stays empty, which is
    // what selects the spool filter below.
    if (draft) SetUpDraft(AArgs, draftFilter.emplace());
    const std::string pages = AArgs.Value("pages").value_or("");
    CheckPageSelection(pages);
    int copies = 1;
    if (const auto text = AArgs.Value("copies")) {
        // The text must be consumed to its end: "3" is accepted, "3x" stops at the x and is
        // refused, "0" parses but is below 1, and a number too large for int sets ec. Without the
        // option copies stays 1.
        const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), copies);
        if (ec != std::errc() || end != text->data() + text->size() || copies < 1)
            return Fail("--copies needs a whole number of at least 1, not \"" + *text + "\"");
    }

    // Unattended: no version message box.
    vq::ReportServiceMode = true;
    // The hold lives until the function returns, because the store is needed once more after
    // printing, for the page count in the message about an empty selection.
    TStoreHold store;
    LoadStore(file, *store);
    vq::TVQPrinterWrapper& printer = vq::VQPrinter();
    // Into a file the printer is optional: it gives the paper and the unprintable border.
    if (!output || printerName) {
        // A returned text is an error and an empty one means success. Without --printer the empty
        // optional is passed on. A draft into a file comes here too when --printer names a
        // printer.
        if (const std::string error = vq::cli::ChoosePrinter(printerName); !error.empty())
            return Fail(error);
        printer.SetCopies(copies);
    } else if (printer.AnyPrinter()) {
        printer.SetCopies(copies);
    }

    vq::cli::CancelOnInterrupt();
    vq::TVQSpoolFilter& filter = vq::SpoolFilter();
    // The cast gives both arms of the conditional the same base type, so chosen refers to the
    // filter itself and not to a copy.
    vq::TVQCustomFilter& chosen =
        draftFilter ? static_cast<vq::TVQCustomFilter&>(*draftFilter) : filter;
    int printed = 0;
    try {
        // pages is empty when --pages was not given.
        printed = vq::FilterPages(store.Get(), &chosen, 1, -1, pages, vq::FilterAllPages);
    } catch (const vq::EAbort&) {
        // The bar is ended on both ways out, cancelled or finished, before any message is written.
        vq::cli::EndProgressBar();
        return Fail("printing cancelled; nothing more was sent");
    }
    vq::cli::EndProgressBar();
    // Printing nothing counts as a failure: the selection "9" on a report of 5 pages gives "no
    // page of FILE (5 pages) matches "9"" instead of a report of 0 pages sent.
    if (printed == 0)
        return Fail("no page of " + file + " (" + std::to_string(store->GetPageCount()) +
                    " pages) matches \"" + pages + "\"; nothing was printed");
    const std::string count = std::to_string(printed) + (printed == 1 ? " page" : " pages");
    // An output without --draft was refused at the start, so this branch can speak of a draft.
    // There is no printer job to name here.
    if (output) {
        vq::cli::Out("wrote " + count + " as draft to " + *output + "\n");
        return 0;
    }
    // A draft has one job id, whereas the spool filter below returns a list of them.
    if (draft) {
        vq::cli::Out("sent " + count + " as draft to " + printer.GetPrinterName() +
                     ", job: " + draftFilter->GetJobId() + "\n");
        return 0;
    }
    // With the copies made by the printer each page is sent once; made here, once a copy.
    std::string line = "sent " + std::to_string(printed) + (printed == 1 ? " page" : " pages") +
                       " to " + printer.GetPrinterName() + ", jobs:";
    for (const std::string& job : filter.GetJobIds())
        line += " " + job;
    vq::cli::Out(line + "\n");
    return 0;
}

// RunPrint reads Arguments[0] unchecked and relies on this entry for the one file. The words
// listed for family, form, accents and codepage must agree with the pairs in SetUpDraft, which are
// what is really accepted.
const CommandRegistration registration{
    {{"print",
      "FILE.rpf",
      "print a prepared report (--draft: as dot-matrix text)",
      {{"printer", "NAME", "the printer (default: the current one)"},
       {"pages", "TEXT", "the pages to print, such as \"1;3;5-12\""},
       {"copies", "N", "copies of each page (default 1)"},
       {"draft", nullptr, "print as dot-matrix text (printer codes, raw)"},
       {"output", "FILE", "with --draft: write the printer's bytes to FILE (for --printer)", false,
        "o"},
       {"family", "epson|escp2", "with --draft: the printer's command set (default epson)"},
       {"form", "auto|80|132", "with --draft: the form width in columns (default auto)"},
       {"accents", "overwrite|takeout|sustain", "with --draft: how accented letters print"},
       {"codepage", "system|437|850|858", "with --draft: the printer's character table"}},
      1,
      1},
     &RunPrint}};

} // namespace
