// Loading a definition for the commands that prepare, check or describe it.
#include "kolvex/cli/definitionrun.h"

#include "kolvex/data/sqldataset.h"
#include "kolvex/definitions/defaultparser.h"
#include "kolvex/definitions/definition.h"
#include "kolvex/platform/dataset.h"
#include "kolvex/platform/stringlist.h"
#include "kolvex/report/report.h"
#include "kolvex/utils/consts.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <set>

namespace vq::cli {

namespace {

// An error found before preparing, in the form of the report's own errors.
Exception EPrepare(const TVQCustomReport& AReport, const std::string& AMessage) {
    return Exception(AReport.GetName() + ": " + LocaleStrings.LS_PrepareErrorStr + "\r" + AMessage);
}

} // namespace

std::vector<TOption> DefinitionOptionTable() {
    return {
        {"report", "NAME", "the report (default: the first no other report chains to)"},
        {"db", "FILE.sqlite", "the database of every SQL data set"},
        {"param", "NAME=VALUE", "a parameter of every query that declares it", true},
    };
}

std::vector<TOption> WithDefinitionOptions(std::vector<TOption> AOwn) {
    std::vector<TOption> options = DefinitionOptionTable();
    options.insert(options.end(), AOwn.begin(), AOwn.end());
    return options;
}

TDefinitionOptions DefinitionOptionsOf(const TParsedArgs& AArgs) {
    TDefinitionOptions options;
    options.Definition = AArgs.Arguments.at(0);
    options.ReportName = AArgs.Value("report").value_or("");
    options.Database = AArgs.Value("db").value_or("");
    options.Params = AArgs.Assignments("param");
    return options;
}

TLoadedDefinition::TLoadedDefinition(const TDefinitionOptions& AOptions) : FOptions(AOptions) {
    TDefinitionLoadOptions load;
    load.DatabaseFile = FOptions.Database;
    load.Paths = &FCheck.Paths;
    load.Outputs = &FOutputs;
    FCheck.File = FOptions.Definition;
    FCheck.Components = LoadReportDefinition(FOptions.Definition, FForm, load);
    ApplyParams();
    FDefaultParser = LinkDefaultParser(FForm, FCheck.Components);
}

TVQCustomReport& TLoadedDefinition::ChooseReport() const {
    std::vector<TVQCustomReport*> reports;
    for (TComponent* c : FCheck.Components)
        if (auto* r = dynamic_cast<TVQCustomReport*>(c)) reports.push_back(r);
    std::string names;
    for (const auto* r : reports)
        names += (names.empty() ? "" : ", ") + r->GetName();
    if (reports.empty()) throw Exception(FOptions.Definition + ": the file holds no report");
    if (FOptions.ReportName.empty()) {
        for (auto* r : reports)
            if (r->GetPriorReport() == nullptr) return *r;
        return *reports.front();
    }
    for (auto* r : reports)
        if (SameText(r->GetName(), FOptions.ReportName)) return *r;
    throw Exception(FOptions.Definition + ": no report named \"" + FOptions.ReportName +
                    "\"; the reports are " + names);
}

// Sets every --param in each SQL data set whose query declares it; a name that no query
// declares is refused. A value that reads as a number is bound as a number.
void TLoadedDefinition::ApplyParams() const {
    std::set<std::string> declared;
    for (TComponent* c : FCheck.Components)
        if (auto* q = dynamic_cast<TVQSqlDataSet*>(c))
            for (const std::string& name : q->GetParamNames())
                declared.insert(name);
    for (const auto& [name, value] : FOptions.Params) {
        if (!declared.count(name)) {
            std::string known;
            for (const std::string& n : declared)
                known += (known.empty() ? "" : ", ") + n;
            throw Exception(
                "--param " + name + ": no query of " + FOptions.Definition + " has this parameter" +
                (known.empty() ? std::string(" (they have none)") : "; expected one of " + known));
        }
        for (TComponent* c : FCheck.Components)
            if (auto* q = dynamic_cast<TVQSqlDataSet*>(c)) {
                const auto names = q->GetParamNames();
                if (std::find(names.begin(), names.end(), name) != names.end())
                    q->SetParam(name, ParamValueFromText(value));
            }
    }
}

void TLoadedDefinition::OpenDataSets(const TVQCustomReport& AReport) const {
    std::vector<TDataSet*> pending;
    for (TComponent* c : FCheck.Components)
        if (auto* d = dynamic_cast<TDataSet*>(c)) pending.push_back(d);
    auto masterOf = [](const TDataSet* d) -> TDataSet* {
        const TDataSource* source = d->GetMasterSource();
        return source ? source->GetDataSet() : nullptr;
    };
    // A detail opens once its master is open; a loop of masters opens in file order.
    while (!pending.empty()) {
        auto next = std::find_if(pending.begin(), pending.end(), [&](TDataSet* d) {
            TDataSet* m = masterOf(d);
            return m == nullptr || m->GetActive() ||
                   std::find(pending.begin(), pending.end(), m) == pending.end();
        });
        if (next == pending.end()) next = pending.begin();
        TDataSet* d = *next;
        pending.erase(next);
        if (d->GetActive()) continue;
        try {
            d->Open();
        } catch (const std::exception& e) {
            // Data-set errors mostly start with the data set's name, which the path names.
            std::string message = e.what();
            if (message.starts_with(d->GetName() + ": ")) message.erase(0, d->GetName().size() + 2);
            const auto path = FCheck.Paths.find(d);
            if (path == FCheck.Paths.end()) throw EPrepare(AReport, d->GetName() + ": " + message);
            throw EDefinitionError(FCheck.Line({FCheck.Where(*d), message}));
        }
    }
}

size_t TLoadedDefinition::PrintWarnings() const {
    const std::vector<TDefinitionWarning> warnings = DefinitionWarnings(FCheck);
    for (const TDefinitionWarning& w : warnings) {
        const std::string line = "kolvex: warning: " + FCheck.Line(w) + "\n";
        std::fputs(line.c_str(), stderr);
    }
    return warnings.size();
}

} // namespace vq::cli
