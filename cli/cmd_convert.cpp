// kolvex convert: a prepared report to another file version, one page to a PNG image, or the
// pages to any format of the table of save formats.
#include "kolvex/cli/clock.h"
#include "kolvex/cli/command.h"
#include "kolvex/cli/fileerror.h"
#include "kolvex/cli/filtersettings.h"
#include "kolvex/cli/outputguard.h"
#include "kolvex/cli/storefile.h"
#include "kolvex/filters/filter.h"
#include "kolvex/filters/saveformats.h"
#include "kolvex/metafile/pagerender.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/stringlist.h"
#include "kolvex/utils/internal/rounding.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

using namespace vq::cli;

// Writes a prepared report in a form chosen by the output name's ending: .png goes to WritePng,
// .rpf saves the store itself, and any other ending needs a filter from CreateSaveFilter.
// RunConvert settles the form first, then checks each option against it, and only then loads the
// input. Checks that need the pages, such as the size of a PNG or the presence of selected pages,
// follow the loading. OnFiles surrounds each write and is given the input's and the output's name.
bool EndsWithNoCase(std::string_view AText, std::string_view ASuffix) {
    return AText.size() >= ASuffix.size() &&
           vq::SameText(AText.substr(AText.size() - ASuffix.size()), ASuffix);
}

void WritePng(vq::TVQGraphicStorage& AStorage, const std::string& AInput,
              const std::string& AOutput, int APage, int ADpi) {
    // APage counts from 1 as the user gives it; from here on the index counts from 0, hence the
    // index + 1 in the messages.
    const int index = PageIndex(AStorage, APage);
    const auto page = Page(AStorage, index, AInput);
    // A PNG is bounded as any picture is: a few bytes may declare an enormous page.
    const int64_t w = std::max(1, vq::RoundToInt32(page->GetWidth() * ADpi / 96.0));
    const int64_t h = std::max(1, vq::RoundToInt32(page->GetHeight() * ADpi / 96.0));
    // Page sizes are in 1/96 inch, so 800 x 1000 at 300 dpi becomes 2500 x 3125, or 7,812,500
    // pixels. The size is judged before SavePagePng is called, so a refused page leaves the output
    // alone.
    if (static_cast<uint64_t>(w * h) > vq::kMaxPicturePixels)
        throw EUsageError(AInput + ": page " + std::to_string(index + 1) + " at " +
                          std::to_string(ADpi) + " dpi would be a PNG of " + std::to_string(w) +
                          " x " + std::to_string(h) + " pixels, more than " +
                          std::to_string(vq::kMaxPicturePixels) + "; choose a lower --dpi");
    // What the page cannot be painted from (a damaged picture) is the input's.
    const std::string pageName = AInput + ": page " + std::to_string(index + 1);
    OnFiles(pageName, AOutput, [&] {
        try {
            vq::SavePagePng(*page, AOutput, ADpi);
        } catch (const vq::EStreamError&) {
            // Stream errors pass through unchanged for OnFiles to handle; other library exceptions
            // raised while painting are put down to the input. The order matters, as the broader
            // handler below would otherwise take both.
            throw;
        } catch (const vq::Exception& e) {
            throw EFileError(TFileSide::Input, pageName + ": " + Printable(e.what()));
        }
    });
}

int RunConvert(const TParsedArgs& AArgs) {
    const std::string& input = AArgs.Arguments[0];
    const std::string& output = AArgs.Arguments[1];
    ApplyForceOption(AArgs);
    // This command has no --now, so only SOURCE_DATE_EPOCH can fix the clock. It is applied before
    // any output is made.
    ApplyFixedClock(std::nullopt);
    const bool png = EndsWithNoCase(output, ".png");
    const bool rpf = EndsWithNoCase(output, ".rpf");
    // Another version of a prepared report may take its place (the store is read whole before
    // the new file replaces it); any other format written there would destroy it.
    if (!rpf) RefuseOutputOverInputs(output, {input});
    std::unique_ptr<vq::TVQCustomSaveFilter> filter;
    if (!png && !rpf) {
        // Null for an unknown ending, hence the test around the defaults and the error after it.
        filter = vq::CreateSaveFilter(output);
        if (filter) ApplyCommandDefaults(*filter);
        if (!filter)
            throw EUsageError(output + ": no output format for this file extension (.rpf, .png, " +
                              vq::SaveFormatExtensions() + ")");
        filter->SetShowProgress(false);
        // The user's settings come after the command's defaults, so that --set has the last word.
        ApplyFilterSettings(*filter, AArgs.Assignments("set"));
    } else if (AArgs.Has("set")) {
        throw EUsageError("--set applies to an output written by a save filter, such as a PDF");
    }
    const auto version = AArgs.Int("version");
    const auto pageNumber = AArgs.Int("page");
    const auto dpiOption = AArgs.Int("dpi");
    const auto pages = AArgs.Value("pages");
    // An option that does not fit the output is refused and not silently ignored: --dpi 300 with
    // OUT.pdf is an error, even though 300 is within range.
    if (!rpf && version) throw EUsageError("--version applies to a prepared-report output");
    if (!png && (pageNumber || dpiOption))
        throw EUsageError("--page and --dpi apply to a PNG output");
    // The filter is null for both .png and .rpf, so this one test covers the two.
    if (!filter && pages)
        throw EUsageError("--pages applies to an output written by a save filter, such as a PDF");
    if (version && (*version < 1 || *version > 4))
        throw EUsageError("--version must be 1, 2, 3 or 4");
    const int dpi = dpiOption.value_or(96);
    if (dpi < 1 || dpi > 2400) throw EUsageError("--dpi must lie between 1 and 2400");
    // Checks the selection's text before the input is read; RequireSelectedPages later holds it
    // against the loaded pages.
    if (pages) CheckPageSelection(*pages);

    // Loading waits until the options have passed, so a wrong option is reported without reading a
    // large report.
    TStoreHold storage;
    LoadStore(input, *storage);
    if (png) {
        WritePng(*storage, input, output, pageNumber.value_or(1), dpi);
    } else if (rpf) {
        // Without a version, 3 unless the pages hold text beyond Windows-1252.
        storage->SetFileVersion(version.value_or(0));
        OnFiles(input, output, [&] { storage->SaveToFile(output); });
        // The count is read after saving, as the replacements happen while writing. The note goes
        // to stderr and the command still returns 0.
        if (const size_t n = storage->GetReplacedCharacters())
            std::fprintf(stderr, "%s: %zu character%s outside Windows-1252 written as \"?\"\n",
                         output.c_str(), n, n == 1 ? "" : "s");
    } else {
        if (pages) RequireSelectedPages(*storage, *pages);
        OnFiles(input, output, [&] {
            filter->FilterPages(storage.Get(), 1, -1, pages.value_or(""), vq::FilterAllPages);
        });
    }
    return 0;
}

// The limits and defaults in these help texts repeat those in RunConvert (versions 1 to 4, 1 to
// 2400 dpi, page 1, 96 dpi), so change both together.
const CommandRegistration reg{
    {{"convert",
      "IN.rpf OUT",
      "a prepared report to another version (OUT.rpf), one page as a PNG image (OUT.png) or the "
      "pages in an output format",
      {{"version", "V",
        "the version of an OUT.rpf: 1, 2, 3 or 4 (default 3, or 4 for text beyond Windows-1252)"},
       {"page", "N", "the page of an OUT.png (from 1, default 1)"},
       {"dpi", "D", "the resolution of an OUT.png (1 to 2400, default 96)"},
       {"pages", "TEXT", "the pages of an output format, such as \"1;3;5-12\""},
       {"set", "NAME=VALUE", "a setting of the output format's filter (EmbedFonts=true)", true},
       kForceOption},
      2,
      2},
     &RunConvert,
     [] { return "output formats:\n" + SaveFormatsHelp(); }}};

} // namespace
