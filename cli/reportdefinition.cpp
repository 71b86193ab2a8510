// Loading a definition's report for the commands that prepare one.
#include "kolvex/cli/reportdefinition.h"

#include "kolvex/data/sqldataset.h"
#include "kolvex/definitions/definition.h"
#include "kolvex/platform/ansi.h"
#include "kolvex/platform/dataset.h"
#include "kolvex/report/report.h"
#include "kolvex/report/textcontrols.h"
#include "kolvex/utils/consts.h"

#include <algorithm>
#include <exception>
#include <set>
#include <string>
#include <vector>

namespace vq::cli {

namespace {

// The report to prepare: the one named, or the first that no other report chains to.
vq::TVQCustomReport* ChooseReport(const std::vector<vq::TComponent*>& AComponents,
                                  const TDefinitionReport& AOptions) {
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
void ApplyParams(const std::vector<vq::TComponent*>& AComponents,
                 const TDefinitionReport& AOptions) {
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

} // namespace

TVQCustomReport* LoadDefinitionReport(const TDefinitionReport& AOptions, TComponent& AForm) {
    TDefinitionLoadOptions load;
    load.DatabaseFile = AOptions.Database;
    const std::vector<TComponent*> components =
        LoadReportDefinition(AOptions.Definition, AForm, load);
    TVQCustomReport* report = ChooseReport(components, AOptions);
    ApplyParams(components, AOptions);
    OpenDataSets(components, *report);
    CheckFields(components, *report);
    return report;
}

} // namespace vq::cli
