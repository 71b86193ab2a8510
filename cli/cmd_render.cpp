// kolvex render: loads a report definition, opens its data sets, prepares a report of it and
// writes the pages as a PDF (or any format a save filter writes) or as a prepared-report file.
#include "kolvex/cli/clock.h"
#include "kolvex/cli/command.h"
#include "kolvex/cli/definitionrun.h"
#include "kolvex/cli/filtersettings.h"
#include "kolvex/cli/messageline.h"
#include "kolvex/cli/output.h"
#include "kolvex/cli/outputguard.h"
#include "kolvex/cli/renderbatch.h"
#include "kolvex/cli/renderjob.h"
#include "kolvex/cli/storefile.h"
#include "kolvex/cli/watchdog.h"
#include "kolvex/data/sqldataset.h"
#include "kolvex/filters/filter.h"
#include "kolvex/filters/saveformats.h"
#include "kolvex/platform/ansi.h"
#include "kolvex/report/report.h"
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

// The size test must come first: for a text shorter than the suffix the subtraction would wrap
// around and substr would throw. With ".rpf", "OUT.RPF" matches and "rpf" does not.
bool EndsWithNoCase(std::string_view AText, std::string_view ASuffix) {
    return AText.size() >= ASuffix.size() &&
           vq::SameText(AText.substr(AText.size() - ASuffix.size()), ASuffix);
}

// A --timeout value: seconds above zero, fractions allowed.
double TimeoutSeconds(const std::string& AText) {
    double seconds = 0;
    const auto [end, error] = std::from_chars(AText.data(), AText.data() + AText.size(), seconds);
    // end must reach the end of the text, so "1.5" is accepted and "2s" is refused. Writing
    // !(seconds > 0) instead of seconds <= 0 also refuses "nan", which from_chars parses; "inf"
    // falls to the upper bound.
    if (error != std::errc() || end != AText.data() + AText.size() || !(seconds > 0) ||
        seconds > 1e9)
        throw EUsageError("--timeout needs a number of seconds above 0, not \"" + AText + "\"");
    return seconds;
}

// One document runs through fixed stages: settle the format and the settings, build the job,
// prepare it under the watchdog, then write. A preparation that reports failure gives exit code 1,
// and exceptions are left to RunRender.
int Render(const TParsedArgs& AArgs) {
    ApplyForceOption(AArgs);
    ApplyFixedClock(AArgs.Value("now"));
    TRenderOptions options = DefinitionOptionsOf(AArgs);
    const TAssignments params = AArgs.Assignments("param");
    // Dereferenced without a check, so it relies on the command's registration making --output
    // mandatory.
    const std::string output = *AArgs.Value("output");
    const std::optional<std::string> selection = AArgs.Value("pages");
    // The batch takes over here with the force option, the clock and the definition options
    // already applied. Everything below handles a single document.
    if (AArgs.Has("each")) return RenderEach(AArgs, options);

    // The output's format is settled before anything is loaded or prepared.
    const bool rpf = EndsWithNoCase(output, ".rpf");
    // A null filter has two meanings, a prepared report or an unknown extension, and the test on
    // rpf below tells them apart.
    std::unique_ptr<vq::TVQCustomSaveFilter> filter = rpf ? nullptr : vq::CreateSaveFilter(output);
    if (filter) ApplyCommandDefaults(*filter);
    if (!rpf && filter == nullptr)
        return Fail(output + ": no output format for this file extension (" +
                    vq::SaveFormatExtensions() + ", .rpf)");
    if (rpf && selection)
        return Fail("--pages applies to an output written by a save filter, such as a PDF");
    if (rpf && AArgs.Has("set"))
        return Fail("--set applies to an output written by a save filter, such as a PDF");
    const TFilterSettings settings = AArgs.Assignments("set");
    // Applied now, after the command's defaults, so that a setting the filter refuses shows up
    // before the report is loaded. If the definition brings its own filter, the settings are
    // applied again to that one.
    if (filter) ApplyFilterSettings(*filter, settings);
    if (selection) CheckPageSelection(*selection);

    // --timeout counts from here: once it passes, the report stops at its next record and SQLite
    // within its running statement; what cannot be stopped (loading) is checked after it.
    struct TStopTargets {
        // Guards the two members below: the expiry callback may run while Render is still filling
        // them in.
        std::mutex Lock;
        // Null until the job exists. An expiry before that cancels nothing and is found by the
        // first expired() check instead.
        vq::TVQCustomReport* Report = nullptr;
        // Pointers to the job's data sets, not owned here.
        std::vector<vq::TVQSqlDataSet*> Queries;
    } targets;
    // Declared after targets and so destroyed before it, because the callback refers to targets by
    // reference.
    std::unique_ptr<TWatchdog> watchdog;
    const std::optional<std::string> timeout = AArgs.Value("timeout");
    if (timeout)
        watchdog = std::make_unique<TWatchdog>(TimeoutSeconds(*timeout), [&targets] {
            const std::lock_guard<std::mutex> hold(targets.Lock);
            if (targets.Report) targets.Report->Cancel();
            for (vq::TVQSqlDataSet* q : targets.Queries)
                q->Interrupt();
        });
    // False when --timeout was not given, as there is no watchdog then. That is also why timedOut
    // may dereference timeout: it is called after expired() has returned true.
    auto expired = [&] { return watchdog && watchdog->Expired(); };
    auto timedOut = [&] {
        return Fail(options.Definition + ": the report took longer than --timeout " + *timeout +
                    " seconds");
    };

    TRenderJob job(options);
    // The job already knows its input files once constructed, so a clash with the output is found
    // before any preparing or writing.
    RefuseOutputOverInputs(output, job.InputFiles());
    job.SetParams(params);
    {
        // Publishes both targets in one step under the lock; from here on an expiry can stop the
        // report and its queries.
        const std::lock_guard<std::mutex> hold(targets.Lock);
        targets.Report = &job.Report();
        targets.Queries = job.Queries();
    }
    // If the time ran out while the job was being built, the callback found nothing to stop, and
    // this check ends the run.
    if (expired()) return timedOut();
    bool prepared = false;
    try {
        prepared = job.Prepare();
    } catch (const std::exception&) {
        // Interrupting a query can surface as an exception from Prepare. The timeout is then
        // reported as the cause, and any other error goes on to RunRender.
        if (expired()) return timedOut();
        throw;
    }
    // A cancelled report may also return normally, so the time is checked again before the pages
    // are used.
    if (expired()) return timedOut();
    // Ends the time limit: writing the file is not bounded by --timeout.
    watchdog.reset();
    if (!prepared) return 1;
    vq::TVQGraphicStorage& pages = job.Pages();
    if (rpf) {
        pages.SaveToFile(output);
    } else {
        // CheckPageSelection above looked at the text alone; this check needs the prepared pages.
        if (selection) RequireSelectedPages(pages, *selection);
        // The definition's settings for the format, then the command line's over them.
        const vq::TVQSaveFormat* format = vq::SaveFormatByFileName(output);
        // A filter from the definition replaces the one made at the start, together with the
        // defaults and settings given to it. The file name and the --set values must therefore be
        // set again.
        if (auto own = job.Outputs().find(format->Name); own != job.Outputs().end()) {
            filter = std::move(own->second);
            filter->SetFileName(output);
            ApplyFilterSettings(*filter, settings);
        }
        filter->FilterPages(&pages, 1, -1, selection.value_or(""), vq::FilterAllPages);
    }
    return 0;
}

// Output and usage errors pass through unchanged and must be caught ahead of the general handler,
// which turns everything else derived from std::exception into a Fail message.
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

// The list of formats is given as a function, so it is built when that function is called and not
// when the command registers.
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
           {"now", "DATE-TIME",
            "the report's date and time, such as 2027-01-31T18:00:00 "
            "(reproducible output; SOURCE_DATE_EPOCH does the same)"},
           {"each", "SQL", "one document per row of this query; -o names each with {column}"},
           {"shard", "K/N", "with --each: only the rows whose position modulo N is K"},
           {"shards", "N", "with --each: the shard is JOB_COMPLETION_INDEX of N"},
           {"jobs", "J", "with --each: render in J worker processes"},
           {"manifest", "FILE", "with --each: the manifest (default manifest.jsonl beside -o)"},
           {"worker", "J/N", "(used by --jobs) worker J of N"},
           kForceOption}),
      1, 1},
     &RunRender,
     [] { return "output formats (and .rpf):\n" + SaveFormatsHelp(); }}};

} // namespace
