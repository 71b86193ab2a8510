// kolvex info: a summary of a prepared report (version, macros, each page's size and objects).
#include "kolvex/cli/command.h"
#include "kolvex/cli/definitioninfo.h"
#include "kolvex/cli/definitionrun.h"
#include "kolvex/cli/output.h"
#include "kolvex/cli/storefile.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/utils/internal/rounding.h"

#include <string>

namespace {

using namespace vq::cli;

// Summarises either of two inputs under one command. RunInfo hands a name ending in .json to
// RunDefinitionInfo; for other names it refuses the definition options, loads the prepared report,
// checks its pages and prints the totals followed by one line per page. OrientationName supplies
// the word for that line, and a value other than 1 or 2 reads as "unknown".
const char* OrientationName(int AOrientation) {
    return AOrientation == 1 ? "portrait" : AOrientation == 2 ? "landscape" : "unknown";
}

int RunInfo(const TParsedArgs& AArgs) {
    if (NamesDefinition(AArgs.Arguments[0])) return RunDefinitionInfo(AArgs);
    // The options are registered for the command as a whole, so they are accepted with a prepared
    // report too and have to be refused here, before the file is loaded.
    for (const TOption& o : DefinitionOptionTable())
        if (AArgs.Has(o.Name))
            throw EUsageError(std::string("--") + o.Name +
                              " applies to a definition (REPORT.json), not a prepared report");
    TStoreHold storage;
    const std::string& file = AArgs.Arguments[0];
    LoadStore(file, *storage);
    // Covers the whole range before any line is printed.
    CheckPages(*storage, 0, storage->GetPageCount() - 1, file);
    std::string out;
    out += "file: " + file + "\n";
    out += "version: " + std::to_string(storage->GetFileVersion()) + "\n";
    out += "pages: " + std::to_string(storage->GetPageCount()) + "\n";
    out += "macros: " + std::to_string(storage->GetMacros().Count()) + "\n";
    for (const std::string& line : storage->GetMacros())
        out += "  " + Printable(line) + "\n";
    for (int i = 0; i < storage->GetPageCount(); ++i) {
        const auto page = Page(*storage, i, file);
        out += "page " + std::to_string(i + 1) + ": " + std::to_string(page->GetWidth()) + " x " +
               std::to_string(page->GetHeight()) + " px, " +
               OrientationName(page->GetOrientation()) + ", paper " +
               vq::FloatToPtStr(page->GetPaperWidth()) + " x " +
               vq::FloatToPtStr(page->GetPaperHeight()) + " mm, " +
               std::to_string(page->GetObjectCount()) + " objects\n";
        // Text goes out whenever it passes 65536 bytes, so a report with many pages does not pile
        // up in memory. The Out after the loop sends the rest.
        if (out.size() > (1 << 16)) {
            Out(out);
            out.clear();
        }
    }
    Out(out);
    return 0;
}

const CommandRegistration reg{
    {{"info", "FILE.rpf|REPORT.json",
      "version, macros and pages of a prepared report; reports, data sets, queries and fields "
      "of a definition",
      DefinitionOptionTable(), 1, 1},
     &RunInfo}};

} // namespace
