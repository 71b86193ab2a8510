// kolvex render's steps over one definition.
#include "kolvex/cli/renderjob.h"

#include "kolvex/barcode/barcode.h"
#include "kolvex/data/memorydataset.h"
#include "kolvex/data/sqldataset.h"
#include "kolvex/definitions/defaultparser.h"
#include "kolvex/filters/filter.h"
#include "kolvex/platform/dataset.h"
#include "kolvex/platform/stringlist.h"
#include "kolvex/report/chart.h"
#include "kolvex/report/report.h"
#include "kolvex/utils/consts.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace vq::cli {

namespace {

// An error found before preparing, in the form of the report's own errors.
Exception EPrepare(const TVQCustomReport& AReport, const std::string& AMessage) {
    return Exception(AReport.GetName() + ": " + LocaleStrings.LS_PrepareErrorStr + "\r" + AMessage);
}

} // namespace

// Loads the definition and settles which report is rendered. The loader gets pointers to FOutputs
// and FCheck.Paths, which RenderDocuments and the error messages use later. Throws when the file
// holds no report or not the one asked for.
TRenderJob::TRenderJob(const TRenderOptions& AOptions) : FOptions(AOptions) {
    TDefinitionLoadOptions load;
    load.DatabaseFile = FOptions.Database;
    load.Outputs = &FOutputs;
    load.Paths = &FCheck.Paths;
    FCheck.File = FOptions.Definition;
    FCheck.Components = LoadReportDefinition(FOptions.Definition, FForm, load);
    FDefaultParser = LinkDefaultParser(FForm, FCheck.Components);
    std::vector<TVQCustomReport*> reports;
    for (TComponent* c : FCheck.Components)
        if (auto* r = dynamic_cast<TVQCustomReport*>(c)) reports.push_back(r);
    // Collected in advance for the message at the end, which lists the names that would have
    // worked.
    std::string names;
    for (const auto* r : reports)
        names += (names.empty() ? "" : ", ") + r->GetName();
    if (reports.empty()) throw Exception(FOptions.Definition + ": the file holds no report");
    if (FOptions.ReportName.empty()) {
        FReport = reports.front();
        // Without --report the first report that follows no other is taken, even if a follower
        // stands earlier in the file: with B (prior report A) before A, A is chosen. If each has a
        // prior report, the first one stays.
        for (auto* r : reports)
            if (r->GetPriorReport() == nullptr) {
                FReport = r;
                break;
            }
        return;
    }
    for (auto* r : reports)
        if (SameText(r->GetName(), FOptions.ReportName)) {
            FReport = r;
            return;
        }
    throw Exception(FOptions.Definition + ": no report named \"" + FOptions.ReportName +
                    "\"; the reports are " + names);
}

TRenderJob::~TRenderJob() = default;

// Built anew on each call, in the order of the components; the pointers refer to components of the
// loaded definition.
std::vector<TVQSqlDataSet*> TRenderJob::Queries() const {
    std::vector<TVQSqlDataSet*> queries;
    for (TComponent* c : FCheck.Components)
        if (auto* q = dynamic_cast<TVQSqlDataSet*>(c)) queries.push_back(q);
    return queries;
}

// The union over all queries, so a parameter used by two queries appears once.
std::set<std::string> TRenderJob::ParamNames() const {
    std::set<std::string> declared;
    for (const TVQSqlDataSet* q : Queries())
        for (const std::string& name : q->GetParamNames())
            declared.insert(name);
    return declared;
}

// Lists what rendering reads, so that an output can be refused when it would overwrite one of
// these. Entries may be empty, as with no --db, and may repeat.
std::vector<std::string> TRenderJob::InputFiles() const {
    std::vector<std::string> files{FOptions.Definition, FOptions.Database};
    for (TComponent* c : FCheck.Components) {
        if (auto* q = dynamic_cast<TVQSqlDataSet*>(c)) files.push_back(q->GetDatabaseFile());
        if (auto* m = dynamic_cast<TVQMemoryDataSet*>(c)) files.push_back(m->GetFileName());
    }
    return files;
}

// Sets the given values and leaves other parameters as they were; so a batch sets --param once and
// then just the row's columns. An unknown name throws, with the data sets already closed and the
// assignments before it already made.
void TRenderJob::SetParams(const TAssignments& AParams, const std::string& ASource) {
    // Parameters change only while closed; a query runs again with them once opened again.
    for (TComponent* c : FCheck.Components)
        if (auto* d = dynamic_cast<TDataSet*>(c); d && d->GetActive()) d->Close();
    const std::set<std::string> declared = ParamNames();
    for (const auto& [name, value] : AParams) {
        if (!declared.count(name)) {
            std::string known;
            for (const std::string& n : declared)
                known += (known.empty() ? "" : ", ") + n;
            throw Exception(
                ASource + " " + name + ": no query of " + FOptions.Definition +
                " has this parameter" +
                (known.empty() ? std::string(" (they have none)") : "; expected one of " + known));
        }
        // A value goes to every query that declares the name. With id in both Orders and Items,
        // one assignment reaches both; queries without it are passed over.
        for (TVQSqlDataSet* q : Queries()) {
            const auto names = q->GetParamNames();
            if (std::find(names.begin(), names.end(), name) != names.end())
                q->SetParam(name, ParamValueFromText(value));
        }
    }
}

// Opens the closed data sets, masters before their details. Each round removes one entry from
// pending, so the loop ends even when masters form a circle.
void TRenderJob::OpenDataSets() {
    std::vector<TDataSet*> pending;
    for (TComponent* c : FCheck.Components)
        if (auto* d = dynamic_cast<TDataSet*>(c)) pending.push_back(d);
    auto masterOf = [](const TDataSet* d) -> TDataSet* {
        const TDataSource* source = d->GetMasterSource();
        return source ? source->GetDataSet() : nullptr;
    };
    // A detail opens once its master is open; a loop of masters opens in file order.
    while (!pending.empty()) {
        // Ready means no master, an open master, or a master no longer waiting. If Items comes
        // first but depends on the closed Orders, Orders is opened first and Items in the next
        // round.
        auto next = std::find_if(pending.begin(), pending.end(), [&](TDataSet* d) {
            TDataSet* m = masterOf(d);
            return m == nullptr || m->GetActive() ||
                   std::find(pending.begin(), pending.end(), m) == pending.end();
        });
        if (next == pending.end()) next = pending.begin();
        // Copied out before erase, which invalidates next.
        TDataSet* d = *next;
        pending.erase(next);
        if (d->GetActive()) continue;
        try {
            d->Open();
        } catch (const std::exception& e) {
            // Data-set errors mostly start with the data set's name, which the path names.
            std::string message = e.what();
            // "Orders: no such table" becomes "no such table", so the name does not appear twice
            // in the final message.
            if (message.starts_with(d->GetName() + ": ")) message.erase(0, d->GetName().size() + 2);
            // A data set without a recorded path cannot be located in the definition, so its name
            // is put back and the error takes the report's form.
            if (FCheck.Paths.find(d) == FCheck.Paths.end())
                throw EPrepare(*FReport, d->GetName() + ": " + message);
            throw EDefinitionError(FCheck.Line({FCheck.Where(*d), message}));
        }
    }
}

void TRenderJob::CheckBeforePreparing() {
    OpenDataSets();
    // The qualifier is needed: inside the class the plain name finds this method, which takes no
    // argument, and not the function of the namespace.
    vq::CheckBeforePreparing(FCheck);
}

size_t TRenderJob::PrintWarnings() const {
    const std::vector<TDefinitionWarning> warnings = DefinitionWarnings(FCheck);
    for (const TDefinitionWarning& w : warnings) {
        // Joined first and written in one call, so the parts of a line are not spread over several
        // writes when workers share standard error.
        const std::string line = "kolvex: warning: " + FCheck.Line(w) + "\n";
        std::fputs(line.c_str(), stderr);
    }
    return warnings.size();
}

// Opens and checks the data, then builds the pages. Problems found by the checks are thrown, while
// a false result means preparing itself failed; RenderDocuments handles both as a failed document.
bool TRenderJob::Prepare() {
    CheckBeforePreparing();
    // Warnings never change the outcome, and a batch says them once.
    if (!FWarned) PrintWarnings();
    // Kept for each job object, so with --jobs every worker process that prepares a document
    // prints the warnings once.
    FWarned = true;
    // A chart's values that are not finite numbers are skipped; it says so once a collection.
    for (TComponent* c : FCheck.Components)
        if (auto* chart = dynamic_cast<TVQCustomChart*>(c); chart && !chart->OnWarning)
            chart->OnWarning = [](TVQCustomControl*, const std::string& message) {
                const std::string line = "kolvex: warning: " + message + "\n";
                std::fputs(line.c_str(), stderr);
            };
    // Errors while preparing reach the message service, which writes their one line.
    return FReport->Prepare();
}

// The pages belong to the report's master, not to this job. RenderDocuments asks for them after
// Prepare has returned true.
TVQGraphicStorage& TRenderJob::Pages() const {
    return FReport->Master().GetPages();
}

} // namespace vq::cli
