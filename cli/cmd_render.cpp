// kolvex render: loads a report definition, opens its data sets, prepares a report of it and
// writes the pages as a PDF (or any format a save filter writes) or as a prepared-report file.
#include "kolvex/cli/command.h"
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
#include "kolvex/report/band.h"
#include "kolvex/report/report.h"
#include "kolvex/report/textcontrols.h"
#include "kolvex/utils/consts.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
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

struct TRenderOptions {
    std::string Definition;
    std::string ReportName;
    std::string Database;
    std::vector<std::pair<std::string, std::string>> Params;
    std::string Output;
    std::optional<std::string> Pages;
};

bool EndsWithNoCase(std::string_view AText, std::string_view ASuffix) {
    return AText.size() >= ASuffix.size() &&
           vq::SameText(AText.substr(AText.size() - ASuffix.size()), ASuffix);
}

// The report to prepare: the one named, or the first that no other report chains to.
vq::TVQCustomReport* ChooseReport(const std::vector<vq::TComponent*>& AComponents,
                                  const TRenderOptions& AOptions) {
    std::vector<vq::TVQCustomReport*> reports;
    for (vq::TComponent* c : AComponents)
        if (auto* r = dynamic_cast<vq::TVQCustomReport*>(c)) reports.push_back(r);
    std::string names;
    for (const auto* r : reports)
        names += (names.empty() ? "" : ", ") + r->GetName();
    if (reports.empty()) throw vq::Exception(AOptions.Definition + ": the file holds no report");
    if (AOptions.ReportName.empty()) {
        for (auto* r : reports)
            if (r->GetPriorReport() == nullptr) return r;
        return reports.front();
    }
    for (auto* r : reports)
        if (vq::SameText(r->GetName(), AOptions.ReportName)) return r;
    throw vq::Exception(AOptions.Definition + ": no report named \"" + AOptions.ReportName +
                        "\"; the reports are " + names);
}

// Sets every --param in each SQL data set whose query declares it; a name that no query
// declares is refused. A value that reads as a number is bound as a number.
void ApplyParams(const std::vector<vq::TComponent*>& AComponents, const TRenderOptions& AOptions) {
    std::set<std::string> declared;
    for (vq::TComponent* c : AComponents)
        if (auto* q = dynamic_cast<vq::TVQSqlDataSet*>(c))
            for (const std::string& name : q->GetParamNames())
                declared.insert(name);
    for (const auto& [name, value] : AOptions.Params) {
        if (!declared.count(name)) {
            std::string known;
            for (const std::string& n : declared)
                known += (known.empty() ? "" : ", ") + n;
            throw vq::Exception(
                "--param " + name + ": no query of " + AOptions.Definition + " has this parameter" +
                (known.empty() ? std::string(" (they have none)") : "; expected one of " + known));
        }
        for (vq::TComponent* c : AComponents)
            if (auto* q = dynamic_cast<vq::TVQSqlDataSet*>(c)) {
                const auto names = q->GetParamNames();
                if (std::find(names.begin(), names.end(), name) != names.end())
                    q->SetParam(name, vq::ParamValueFromText(value));
            }
    }
}

// An error found before preparing, in the form of the report's own errors.
vq::Exception EPrepare(const vq::TVQCustomReport& AReport, const std::string& AMessage) {
    return vq::Exception(AReport.GetName() + ": " + vq::LocaleStrings.LS_PrepareErrorStr + "\r" +
                         AMessage);
}

// Opens the data sets of the file, masters before their details, each error naming the report
// and the data set.
void OpenDataSets(const std::vector<vq::TComponent*>& AComponents,
                  const vq::TVQCustomReport& AReport) {
    std::vector<vq::TDataSet*> pending;
    for (vq::TComponent* c : AComponents)
        if (auto* d = dynamic_cast<vq::TDataSet*>(c)) pending.push_back(d);
    auto masterOf = [](const vq::TDataSet* d) -> vq::TDataSet* {
        const vq::TDataSource* source = d->GetMasterSource();
        return source ? source->GetDataSet() : nullptr;
    };
    // A detail opens once its master is open; a loop of masters opens in file order.
    while (!pending.empty()) {
        auto next = std::find_if(pending.begin(), pending.end(), [&](vq::TDataSet* d) {
            vq::TDataSet* m = masterOf(d);
            return m == nullptr || m->GetActive() ||
                   std::find(pending.begin(), pending.end(), m) == pending.end();
        });
        if (next == pending.end()) next = pending.begin();
        vq::TDataSet* d = *next;
        pending.erase(next);
        if (d->GetActive()) continue;
        try {
            d->Open();
        } catch (const std::exception& e) {
            // Data-set errors mostly start with the data set's name already.
            const std::string message = e.what();
            throw EPrepare(AReport, message.starts_with(d->GetName() + ": ")
                                        ? message
                                        : d->GetName() + ": " + message);
        }
    }
}

// A data text or memo shows nothing for a field its query does not return; the command
// refuses that before preparing, as it would be a wrong report rather than an empty value.
template <class TBound>
bool CheckField(vq::TComponent* AComponent, const vq::TVQCustomReport& AReport) {
    auto* bound = dynamic_cast<TBound*>(AComponent);
    if (!bound || bound->GetDataField().empty() || !bound->GetDataSource()) return bound;
    const vq::TDataSet* data = bound->GetDataSource()->GetDataSet();
    if (!data || !data->GetActive() || data->GetFieldCount() == 0) return true;
    if (data->FindField(bound->GetDataField()) == nullptr)
        throw EPrepare(AReport, bound->GetName() + ".DataField: \"" + bound->GetDataField() +
                                    "\" is not a field of " + data->GetName());
    return true;
}

void CheckFields(const std::vector<vq::TComponent*>& AComponents,
                 const vq::TVQCustomReport& AReport) {
    for (vq::TComponent* c : AComponents)
        if (!CheckField<vq::TVQDataBound<vq::TVQCustomLabel>>(c, AReport))
            CheckField<vq::TVQDataBound<vq::TVQCustomMultiLine>>(c, AReport);
}

// A band without height prints nothing of what it holds (growing with stretched controls,
// AutoExpand, does not give it one); one that sizes itself to its controls (AutoSize) may
// start at 0.
void CheckBandHeights(const std::vector<vq::TComponent*>& AComponents,
                      const vq::TVQCustomReport& AReport) {
    for (vq::TComponent* c : AComponents) {
        auto* band = dynamic_cast<vq::TVQCustomBand*>(c);
        if (!band) continue;
        const int32_t height = band->GetHeight();
        if (height < 0 || (height == 0 && !band->GetAutoSize()))
            throw EPrepare(AReport, band->GetName() +
                                        ".Height: a band needs a height above 0, not " +
                                        std::to_string(height));
    }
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
    options.Definition = AArgs.Arguments[0];
    options.ReportName = AArgs.Value("report").value_or("");
    options.Database = AArgs.Value("db").value_or("");
    options.Params = AArgs.Assignments("param");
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

    vq::TComponent form;
    vq::TDefinitionLoadOptions load;
    load.DatabaseFile = options.Database;
    vq::TDefinitionOutputs outputs;
    load.Outputs = &outputs;
    const std::vector<vq::TComponent*> components =
        vq::LoadReportDefinition(options.Definition, form, load);
    RefuseOutputOverInputs(options.Output, InputFiles(components, options));
    vq::TVQCustomReport* report = ChooseReport(components, options);
    ApplyParams(components, options);

    {
        const std::lock_guard<std::mutex> hold(targets.Lock);
        targets.Report = report;
        for (vq::TComponent* c : components)
            if (auto* q = dynamic_cast<vq::TVQSqlDataSet*>(c)) targets.Queries.push_back(q);
    }
    if (expired()) return timedOut();
    bool prepared = false;
    try {
        CheckBandHeights(components, *report);
        OpenDataSets(components, *report);
        // A CSV file that is not UTF-8 was read as Windows-1252: the report goes on, the user
        // is told.
        for (vq::TComponent* c : components)
            if (auto* m = dynamic_cast<vq::TVQMemoryDataSet*>(c);
                m != nullptr && !m->GetEncodingWarning().empty())
                std::fprintf(stderr, "kolvex: warning: %s\n", m->GetEncodingWarning().c_str());
        CheckFields(components, *report);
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
    {{"render",
      "REPORT.json",
      "prepare a report of a definition file into a file of an output format or a prepared "
      "report (OUT.rpf)",
      {{"report", "NAME", "the report to prepare (default: the first no other report chains to)"},
       {"db", "FILE.sqlite", "the database of every SQL data set"},
       {"param", "NAME=VALUE", "a parameter of every query that declares it", true},
       {"output", "OUT", "the file to write; its extension chooses the format", false, "o", true},
       {"pages", "TEXT", "the pages to write, such as \"1;3;5-12\""},
       {"set", "NAME=VALUE", "a setting of the output format's filter (EmbedFonts=true)", true},
       {"timeout", "SECONDS", "stop the whole render after this many seconds"},
       kForceOption},
      1,
      1},
     &RunRender,
     [] { return "output formats (and .rpf):\n" + SaveFormatsHelp(); }}};

} // namespace
