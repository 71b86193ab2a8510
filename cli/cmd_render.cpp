// kolvex render: loads a report definition, opens its data sets, prepares a report of it and
// writes the pages as a PDF (or any format a save filter writes) or as a prepared-report file.
#include "kolvex/cli/command.h"
#include "kolvex/cli/definitionrun.h"
#include "kolvex/cli/filtersettings.h"
#include "kolvex/cli/messageline.h"
#include "kolvex/cli/output.h"
#include "kolvex/cli/outputguard.h"
#include "kolvex/cli/storefile.h"
#include "kolvex/cli/watchdog.h"
#include "kolvex/data/memorydataset.h"
#include "kolvex/data/sqldataset.h"
#include "kolvex/definitions/definition.h"
#include "kolvex/filters/filter.h"
#include "kolvex/filters/saveformats.h"
#include "kolvex/platform/ansi.h"
#include "kolvex/platform/dataset.h"
#include "kolvex/report/report.h"
#include "kolvex/report/textcontrols.h"
#include "kolvex/utils/consts.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace vq::cli;

struct TRenderOptions : TDefinitionOptions {
    std::string Output;
    std::optional<std::string> Pages;
};

bool EndsWithNoCase(std::string_view AText, std::string_view ASuffix) {
    return AText.size() >= ASuffix.size() &&
           vq::SameText(AText.substr(AText.size() - ASuffix.size()), ASuffix);
}

// A --timeout value: seconds above zero, fractions allowed.
double TimeoutSeconds(const std::string& AText) {
    double seconds = 0;
    const auto [end, error] = std::from_chars(AText.data(), AText.data() + AText.size(), seconds);
    if (error != std::errc() || end != AText.data() + AText.size() || !(seconds > 0) ||
        seconds > 1e9)
        throw EUsageError("--timeout needs a number of seconds above 0, not \"" + AText + "\"");
    return seconds;
}

// The files the definition reads, which the output must not overwrite.
std::vector<std::string> InputFiles(const std::vector<vq::TComponent*>& AComponents,
                                    const TRenderOptions& AOptions) {
    std::vector<std::string> files{AOptions.Definition, AOptions.Database};
    for (vq::TComponent* c : AComponents) {
        if (auto* q = dynamic_cast<vq::TVQSqlDataSet*>(c)) files.push_back(q->GetDatabaseFile());
        if (auto* m = dynamic_cast<vq::TVQMemoryDataSet*>(c)) files.push_back(m->GetFileName());
    }
    return files;
}

int Render(const TParsedArgs& AArgs) {
    ApplyForceOption(AArgs);
    TRenderOptions options;
    static_cast<TDefinitionOptions&>(options) = DefinitionOptionsOf(AArgs);
    options.Output = *AArgs.Value("output");
    options.Pages = AArgs.Value("pages");

    // The output's format is settled before anything is loaded or prepared.
    const bool rpf = EndsWithNoCase(options.Output, ".rpf");
    std::unique_ptr<vq::TVQCustomSaveFilter> filter =
        rpf ? nullptr : vq::CreateSaveFilter(options.Output);
    if (!rpf && filter == nullptr)
        return Fail(options.Output + ": no output format for this file extension (" +
                    vq::SaveFormatExtensions() + ", .rpf)");
    if (rpf && options.Pages)
        return Fail("--pages applies to an output written by a save filter, such as a PDF");
    if (rpf && AArgs.Has("set"))
        return Fail("--set applies to an output written by a save filter, such as a PDF");
    const TFilterSettings settings = AArgs.Assignments("set");
    if (filter) ApplyFilterSettings(*filter, settings);
    if (options.Pages) CheckPageSelection(*options.Pages);

    // --timeout counts from here: once it passes, the report stops at its next record and SQLite
    // within its running statement; what cannot be stopped (loading) is checked after it.
    struct TStopTargets {
        std::mutex Lock;
        vq::TVQCustomReport* Report = nullptr;
        std::vector<vq::TVQSqlDataSet*> Queries;
    } targets;
    std::unique_ptr<TWatchdog> watchdog;
    const std::optional<std::string> timeout = AArgs.Value("timeout");
    if (timeout)
        watchdog = std::make_unique<TWatchdog>(TimeoutSeconds(*timeout), [&targets] {
            const std::lock_guard<std::mutex> hold(targets.Lock);
            if (targets.Report) targets.Report->Cancel();
            for (vq::TVQSqlDataSet* q : targets.Queries)
                q->Interrupt();
        });
    auto expired = [&] { return watchdog && watchdog->Expired(); };
    auto timedOut = [&] {
        return Fail(options.Definition + ": the report took longer than --timeout " + *timeout +
                    " seconds");
    };

    TLoadedDefinition definition(options);
    const std::vector<vq::TComponent*>& components = definition.Components();
    RefuseOutputOverInputs(options.Output, InputFiles(components, options));
    vq::TVQCustomReport* report = &definition.ChooseReport();

    {
        const std::lock_guard<std::mutex> hold(targets.Lock);
        targets.Report = report;
        for (vq::TComponent* c : components)
            if (auto* q = dynamic_cast<vq::TVQSqlDataSet*>(c)) targets.Queries.push_back(q);
    }
    if (expired()) return timedOut();
    bool prepared = false;
    try {
        definition.OpenDataSets(*report);
        vq::CheckBeforePreparing(definition.Check());
        // Warnings never change the outcome: the report is prepared as written.
        definition.PrintWarnings();
        // Errors while preparing reach the message service, which writes their one line.
        prepared = report->Prepare();
    } catch (const std::exception&) {
        if (expired()) return timedOut();
        throw;
    }
    if (expired()) return timedOut();
    watchdog.reset();
    if (!prepared) return 1;
    vq::TVQGraphicStorage& pages = report->Master().GetPages();
    if (rpf) {
        pages.SaveToFile(options.Output);
    } else {
        if (options.Pages) RequireSelectedPages(pages, *options.Pages);
        // The definition's settings for the format, then the command line's over them.
        const vq::TVQSaveFormat* format = vq::SaveFormatByFileName(options.Output);
        vq::TDefinitionOutputs& outputs = definition.Outputs();
        if (auto own = outputs.find(format->Name); own != outputs.end()) {
            filter = std::move(own->second);
            filter->SetFileName(options.Output);
            ApplyFilterSettings(*filter, settings);
        }
        filter->FilterPages(&pages, 1, -1, options.Pages.value_or(""), vq::FilterAllPages);
    }
    return 0;
}

int RunRender(const TParsedArgs& AArgs) {
    try {
        return Render(AArgs);
    } catch (const EOutputError&) {
        throw;
    } catch (const EUsageError&) {
        throw;
    } catch (const std::exception& e) {
        return Fail(vq::cli::MessageLine(e.what()));
    }
}

const CommandRegistration reg{
    {{"render", "REPORT.json",
      "prepare a report of a definition file into a file of an output format or a prepared "
      "report (OUT.rpf)",
      WithDefinitionOptions(
          {{"output", "OUT", "the file to write; its extension chooses the format", false, "o",
            true},
           {"pages", "TEXT", "the pages to write, such as \"1;3;5-12\""},
           {"set", "NAME=VALUE", "a setting of the output format's filter (EmbedFonts=true)", true},
           {"timeout", "SECONDS", "stop the whole render after this many seconds"},
           kForceOption}),
      1, 1},
     &RunRender,
     [] { return "output formats (and .rpf):\n" + SaveFormatsHelp(); }}};

} // namespace
