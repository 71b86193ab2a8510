// kolvex info REPORT.json: what a definition holds, for its author.
#include "kolvex/cli/definitioninfo.h"

#include "kolvex/cli/definitionrun.h"
#include "kolvex/cli/json.h"
#include "kolvex/cli/messageline.h"
#include "kolvex/cli/output.h"
#include "kolvex/data/memorydataset.h"
#include "kolvex/data/sqldataset.h"
#include "kolvex/parser/parser.h"
#include "kolvex/platform/dataset.h"
#include "kolvex/platform/field.h"
#include "kolvex/platform/stringlist.h"
#include "kolvex/report/report.h"

#include <algorithm>
#include <exception>

namespace vq::cli {

namespace {

// Builds a plain-text summary of a report definition in one string and prints it in one go.
// RunDefinitionInfo creates the render job, sets its parameters, asks for the default report and
// tries to open the data sets; Reports and DataSets then walk the job's components and append
// their sections. The data sets must be opened before DataSets runs, because a closed one has no
// field list to show. Components are picked by dynamic_cast, so entries appear in component order.
std::string Text(std::string_view AText) {
    std::string out;
    AppendTerminalText(out, AText);
    return out;
}

// Accepts null, so an unset data source or parser can be passed in without a check.
std::string NameOf(const TComponent* AComponent) {
    return AComponent ? AComponent->GetName() : std::string("none");
}

void Reports(const TRenderJob& ADefinition, const TVQCustomReport& ADefault, std::string& AOut) {
    AOut += "reports:\n";
    const auto& linked = ADefinition.DefaultParserReports();
    for (TComponent* c : ADefinition.Components()) {
        const auto* r = dynamic_cast<const TVQCustomReport*>(c);
        if (!r) continue;
        AOut += "  " + r->GetName();
        // Compared by address, so the mark appears only if ADefault is itself one of the job's
        // components.
        if (r == &ADefault) AOut += " (render prepares it by default)";
        AOut += ": data source " + NameOf(r->GetDataSource()) + ", expression parser ";
        if (std::find(linked.begin(), linked.end(), r) != linked.end())
            AOut += "the default (its formulas need one, so render links it)";
        else
            AOut += NameOf(r->GetExpressionParser());
        AOut += "\n";
    }
    std::string chains;
    for (TComponent* c : ADefinition.Components()) {
        const auto* r = dynamic_cast<const TVQCustomReport*>(c);
        // A chain is printed from its head: a report with a prior one belongs to a chain already,
        // and one without a next link stands alone. For A -> B -> C just A gets past this line,
        // and the loop below follows the links to B and C.
        if (!r || r->GetPriorReport() || !r->GetNextReportLink()) continue;
        chains += "  " + r->GetName();
        for (const TVQCustomReport* n = r->GetNextReportLink(); n; n = n->GetNextReportLink())
            chains += " -> " + n->GetName();
        chains += "\n";
    }
    if (!chains.empty()) AOut += "chains:\n" + chains;
}

void Fields(const TDataSet& AData, std::string& AOut) {
    // The return keeps the loop below from asking a closed data set for its fields.
    if (!AData.GetActive()) {
        AOut += "    fields: not opened\n";
        return;
    }
    AOut += "    fields:";
    for (int i = 0; i < AData.GetFieldCount(); ++i) {
        const TField& f = AData.GetField(i);
        AOut += std::string(i ? ", " : " ") + Text(f.GetFieldName()) + " (" +
                FieldTypeName(f.GetDataType()) + ")";
    }
    AOut += "\n";
}

void DataSets(const TRenderJob& ADefinition, std::string& AOut) {
    AOut += "data sets:\n";
    for (TComponent* c : ADefinition.Components()) {
        const auto* d = dynamic_cast<const TDataSet*>(c);
        if (!d) continue;
        AOut += "  " + d->GetName() + " (" + d->ClassName() + ")";
        if (d->GetMasterSource()) AOut += ", detail of " + d->GetMasterSource()->GetName();
        AOut += "\n";
        if (const auto* q = dynamic_cast<const TVQSqlDataSet*>(d)) {
            if (!q->GetDatabaseFile().empty())
                AOut += "    database: " + Text(q->GetDatabaseFile()) + "\n";
            AOut += "    query: " + Text(q->GetSQL()) + "\n";
            const auto names = q->GetParamNames();
            if (!names.empty()) {
                AOut += "    parameters:";
                for (size_t i = 0; i < names.size(); ++i) {
                    // A name without a stored value is no error here. It is shown as coming from
                    // the master record if the data set has a master source, and as having no
                    // value otherwise.
                    const auto it = q->GetParams().find(names[i]);
                    AOut += std::string(i ? ", " : " ") + names[i] + " = " +
                            (it != q->GetParams().end()
                                 ? Text(ParamValueToText(it->second))
                                 : std::string(d->GetMasterSource() ? "(from the master record)"
                                                                    : "(no value)"));
                }
                AOut += "\n";
            }
        } else if (const auto* m = dynamic_cast<const TVQMemoryDataSet*>(d)) {
            if (!m->GetFileName().empty()) AOut += "    file: " + Text(m->GetFileName()) + "\n";
        }
        Fields(*d, AOut);
    }
}

} // namespace

bool NamesDefinition(const std::string& AFile) {
    // The length test comes first because the substr start would wrap below zero for a shorter
    // name. The bare name ".json" has exactly 5 characters and does not count; "a.json" does.
    return AFile.size() > 5 && SameText(std::string_view(AFile).substr(AFile.size() - 5), ".json");
}

// Returns 0 when the data sets opened and 1 when opening failed, in which case the listing is
// still printed with the error below it. Other failures end in Fail without a listing.
int RunDefinitionInfo(const TParsedArgs& AArgs) {
    const TRenderOptions options = DefinitionOptionsOf(AArgs);
    try {
        TRenderJob definition(options);
        definition.SetParams(AArgs.Assignments("param"));
        // Called outside the inner try, so a failure here ends the command instead of being noted
        // under the listing.
        const TVQCustomReport& report = definition.Report();
        std::string out = "file: " + Text(options.Definition) + "\n";
        // The fields come from opening the queries; one that fails is named, the rest listed.
        std::string openError;
        try {
            definition.OpenDataSets();
        } catch (const std::exception& e) {
            openError = MessageLine(e.what());
        }
        Reports(definition, report, out);
        DataSets(definition, out);
        if (!openError.empty()) out += "error opening the data sets: " + Text(openError) + "\n";
        Out(out);
        return openError.empty() ? 0 : 1;
    } catch (const EOutputError&) {
        // Output and usage errors must leave this function as they are. Their handlers stand
        // before the general one, which would otherwise turn them into a plain failure message.
        throw;
    } catch (const EUsageError&) {
        throw;
    } catch (const std::exception& e) {
        return Fail(MessageLine(e.what()));
    }
}

} // namespace vq::cli
