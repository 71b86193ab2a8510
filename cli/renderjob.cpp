// kolvex render's steps over one definition.
#include "kolvex/cli/renderjob.h"

#include "kolvex/barcode/barcode.h"
#include "kolvex/data/memorydataset.h"
#include "kolvex/data/sqldataset.h"
#include "kolvex/filters/filter.h"
#include "kolvex/platform/dataset.h"
#include "kolvex/platform/stringlist.h"
#include "kolvex/report/band.h"
#include "kolvex/report/report.h"
#include "kolvex/report/textcontrols.h"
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

// Opens the data sets of the file, masters before their details, each error naming the report
// and the data set.
void OpenDataSets(const std::vector<TComponent*>& AComponents, const TVQCustomReport& AReport) {
    std::vector<TDataSet*> pending;
    for (TComponent* c : AComponents)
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
            // Data-set errors mostly start with the data set's name already.
            const std::string message = e.what();
            throw EPrepare(AReport, message.starts_with(d->GetName() + ": ")
                                        ? message
                                        : d->GetName() + ": " + message);
        }
    }
}

// A data text, memo or barcode shows nothing for a field its query does not return; the command
// refuses that before preparing, as it would be a wrong report rather than an empty value.
template <class TBound> bool CheckField(TComponent* AComponent, const TVQCustomReport& AReport) {
    auto* bound = dynamic_cast<TBound*>(AComponent);
    if (!bound || bound->GetDataField().empty() || !bound->GetDataSource()) return bound;
    const TDataSet* data = bound->GetDataSource()->GetDataSet();
    if (!data || !data->GetActive() || data->GetFieldCount() == 0) return true;
    if (data->FindField(bound->GetDataField()) == nullptr)
        throw EPrepare(AReport, bound->GetName() + ".DataField: \"" + bound->GetDataField() +
                                    "\" is not a field of " + data->GetName());
    return true;
}

void CheckFields(const std::vector<TComponent*>& AComponents, const TVQCustomReport& AReport) {
    for (TComponent* c : AComponents)
        if (!CheckField<TVQDataBound<TVQCustomLabel>>(c, AReport) &&
            !CheckField<TVQDataBound<TVQCustomMultiLine>>(c, AReport))
            CheckField<TVQDataBound<TVQCustomBarcode>>(c, AReport);
}

// A band without height prints nothing of what it holds (growing with stretched controls,
// AutoExpand, does not give it one); one that sizes itself to its controls (AutoSize) may
// start at 0.
void CheckBandHeights(const std::vector<TComponent*>& AComponents, const TVQCustomReport& AReport) {
    for (TComponent* c : AComponents) {
        auto* band = dynamic_cast<TVQCustomBand*>(c);
        if (!band) continue;
        const int32_t height = band->GetHeight();
        if (height < 0 || (height == 0 && !band->GetAutoSize()))
            throw EPrepare(AReport, band->GetName() +
                                        ".Height: a band needs a height above 0, not " +
                                        std::to_string(height));
    }
}

} // namespace

TRenderJob::TRenderJob(const TRenderOptions& AOptions) : FOptions(AOptions) {
    TDefinitionLoadOptions load;
    load.DatabaseFile = FOptions.Database;
    load.Outputs = &FOutputs;
    FComponents = LoadReportDefinition(FOptions.Definition, FForm, load);
    std::vector<TVQCustomReport*> reports;
    for (TComponent* c : FComponents)
        if (auto* r = dynamic_cast<TVQCustomReport*>(c)) reports.push_back(r);
    std::string names;
    for (const auto* r : reports)
        names += (names.empty() ? "" : ", ") + r->GetName();
    if (reports.empty()) throw Exception(FOptions.Definition + ": the file holds no report");
    if (FOptions.ReportName.empty()) {
        FReport = reports.front();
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

std::vector<TVQSqlDataSet*> TRenderJob::Queries() const {
    std::vector<TVQSqlDataSet*> queries;
    for (TComponent* c : FComponents)
        if (auto* q = dynamic_cast<TVQSqlDataSet*>(c)) queries.push_back(q);
    return queries;
}

std::set<std::string> TRenderJob::ParamNames() const {
    std::set<std::string> declared;
    for (const TVQSqlDataSet* q : Queries())
        for (const std::string& name : q->GetParamNames())
            declared.insert(name);
    return declared;
}

std::vector<std::string> TRenderJob::InputFiles() const {
    std::vector<std::string> files{FOptions.Definition, FOptions.Database};
    for (TComponent* c : FComponents) {
        if (auto* q = dynamic_cast<TVQSqlDataSet*>(c)) files.push_back(q->GetDatabaseFile());
        if (auto* m = dynamic_cast<TVQMemoryDataSet*>(c)) files.push_back(m->GetFileName());
    }
    return files;
}

void TRenderJob::SetParams(const TAssignments& AParams, const std::string& ASource) {
    // Parameters change only while closed; a query runs again with them once opened again.
    for (TComponent* c : FComponents)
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
        for (TVQSqlDataSet* q : Queries()) {
            const auto names = q->GetParamNames();
            if (std::find(names.begin(), names.end(), name) != names.end())
                q->SetParam(name, ParamValueFromText(value));
        }
    }
}

bool TRenderJob::Prepare() {
    CheckBandHeights(FComponents, *FReport);
    OpenDataSets(FComponents, *FReport);
    // A CSV file that is not UTF-8 was read as Windows-1252: the report goes on, the user is
    // told.
    for (TComponent* c : FComponents)
        if (auto* m = dynamic_cast<TVQMemoryDataSet*>(c);
            m != nullptr && !m->GetEncodingWarning().empty())
            std::fprintf(stderr, "kolvex: warning: %s\n", m->GetEncodingWarning().c_str());
    CheckFields(FComponents, *FReport);
    // Errors while preparing reach the message service, which writes their one line.
    return FReport->Prepare();
}

TVQGraphicStorage& TRenderJob::Pages() const {
    return FReport->Master().GetPages();
}

} // namespace vq::cli
