// kolvex render: loads a report definition, opens its data sets, prepares a report of it and
// writes the pages as a PDF (or any format a save filter writes) or as a prepared-report file.
#include "kolvex/cli/command.h"
#include "kolvex/cli/messageline.h"
#include "kolvex/cli/output.h"
#include "kolvex/data/sqldataset.h"
#include "kolvex/definitions/definition.h"
#include "kolvex/filters/filter.h"
#include "kolvex/filters/pdf/pdffilter.h"
#include "kolvex/filters/xls/xlsfilter.h"
#include "kolvex/platform/ansi.h"
#include "kolvex/platform/dataset.h"
#include "kolvex/report/report.h"
#include "kolvex/report/textcontrols.h"
#include "kolvex/utils/consts.h"

#include <algorithm>
#include <exception>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using vq::cli::Args;
using vq::cli::Fail;

constexpr const char* kUsage =
    "usage: kolvex render REPORT.json [--report NAME] [--db FILE.sqlite] "
    "[--param NAME=VALUE ...] -o OUT.pdf|OUT.xls|OUT.xlsx|OUT.rpf [--pages TEXT]";

struct TRenderOptions {
    std::string Definition;
    std::string ReportName;
    std::string Database;
    std::vector<std::pair<std::string, std::string>> Params;
    std::string Output;
    std::optional<std::string> Pages;
};

bool ParseRenderArgs(const Args& AArgs, TRenderOptions& AOptions, std::string& AError) {
    for (size_t i = 0; i < AArgs.size(); ++i) {
        std::string a = AArgs[i];
        if (a.size() < 2 || a[0] != '-') {
            if (!AOptions.Definition.empty()) {
                AError = "more than one definition file (\"" + AOptions.Definition + "\", \"" + a +
                         "\"); " + kUsage;
                return false;
            }
            AOptions.Definition = a;
            continue;
        }
        std::string value;
        bool hasValue = false;
        if (const auto eq = a.find('='); a.starts_with("--") && eq != std::string::npos) {
            value = a.substr(eq + 1);
            a.resize(eq);
            hasValue = true;
        }
        if (a != "-o" && a != "--output" && a != "--report" && a != "--db" && a != "--param" &&
            a != "--pages") {
            AError = "unknown option " + a + "; " + kUsage;
            return false;
        }
        if (!hasValue) {
            if (i + 1 < AArgs.size()) {
                value = AArgs[++i];
            } else {
                AError = "option " + a + " needs a value";
                return false;
            }
        }
        if (a == "-o" || a == "--output") {
            AOptions.Output = value;
        } else if (a == "--report") {
            AOptions.ReportName = value;
        } else if (a == "--db") {
            AOptions.Database = value;
        } else if (a == "--pages") {
            AOptions.Pages = value;
        } else {
            const size_t eq = value.find('=');
            if (eq == std::string::npos || eq == 0) {
                AError = "--param needs NAME=VALUE, not \"" + value + "\"";
                return false;
            }
            const std::string name = value.substr(0, eq);
            for (const auto& [n, v] : AOptions.Params)
                if (n == name) {
                    AError = "--param " + name + " is given twice";
                    return false;
                }
            AOptions.Params.emplace_back(name, value.substr(eq + 1));
        }
    }
    if (AOptions.Definition.empty() || AOptions.Output.empty()) {
        AError = kUsage;
        return false;
    }
    return true;
}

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

// The save filters the command offers, alive while one is looked up by extension.
struct TRenderFilters {
    vq::TVQPDFFilter Pdf;
    vq::TVQXLSFilter Xls;
    vq::TVQXLSXFilter Xlsx;
};

int Render(const Args& AArgs) {
    TRenderOptions options;
    std::string error;
    if (!ParseRenderArgs(AArgs, options, error)) return Fail(error);

    // The output's format is settled before anything is loaded or prepared.
    TRenderFilters filters;
    const bool rpf = EndsWithNoCase(options.Output, ".rpf");
    vq::TVQCustomSaveFilter* filter = rpf ? nullptr : vq::SaveFilterByFileName(options.Output);
    if (!rpf && filter == nullptr)
        return Fail(options.Output + ": no output format for this file extension (.pdf, .xls, .xlsx, .rpf)");
    if (rpf && options.Pages)
        return Fail("--pages applies to an output written by a save filter, such as a PDF");

    vq::TComponent form;
    vq::TDefinitionLoadOptions load;
    load.DatabaseFile = options.Database;
    const std::vector<vq::TComponent*> components =
        vq::LoadReportDefinition(options.Definition, form, load);
    vq::TVQCustomReport* report = ChooseReport(components, options);
    ApplyParams(components, options);
    OpenDataSets(components, *report);
    CheckFields(components, *report);

    // Errors while preparing reach the message service, which writes their one line.
    if (!report->Prepare()) return 1;
    vq::TVQGraphicStorage& pages = report->Master().GetPages();
    if (rpf) {
        pages.SaveToFile(options.Output);
    } else {
        filter->SetFileName(options.Output);
        filter->FilterPages(&pages, 1, -1, options.Pages.value_or(""), vq::FilterAllPages);
    }
    return 0;
}

int RunRender(const Args& AArgs) {
    try {
        return Render(AArgs);
    } catch (const vq::cli::EOutputError&) {
        throw;
    } catch (const std::exception& e) {
        return Fail(vq::cli::MessageLine(e.what()));
    }
}

vq::cli::CommandRegistration reg{
    {"render",
     "render REPORT.json [--report NAME] [--db FILE.sqlite] [--param NAME=VALUE ...] "
     "-o OUT.pdf|OUT.xls|OUT.xlsx|OUT.rpf [--pages TEXT]   prepare a report of a definition file into a file",
     &RunRender}};

} // namespace
