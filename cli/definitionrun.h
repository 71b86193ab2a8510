// A definition loaded as render, check and info use it: its components with their JSON paths,
// --param values set, a default parser linked, the report chosen and its data sets opened.
#pragma once

#include "kolvex/cli/command.h"
#include "kolvex/definitions/checks.h"
#include "kolvex/filters/filter.h"
#include "kolvex/platform/component.h"

#include <string>
#include <utility>
#include <vector>

namespace vq {
class TVQCustomReport;
}

namespace vq::cli {

struct TDefinitionOptions {
    std::string Definition;
    std::string ReportName;
    std::string Database;
    std::vector<std::pair<std::string, std::string>> Params;
};

// The options of the commands that load a definition: --report, --db and --param.
std::vector<TOption> DefinitionOptionTable();
// Those options, then a command's own.
std::vector<TOption> WithDefinitionOptions(std::vector<TOption> AOwn);
// Their values, with the definition as the first argument.
TDefinitionOptions DefinitionOptionsOf(const TParsedArgs& AArgs);

class TLoadedDefinition {
public:
    // Loads the file (EDefinitionError naming file and path), sets the parameters in every
    // query that declares them and links the default parser where formulas need one.
    explicit TLoadedDefinition(const TDefinitionOptions& AOptions);

    // The report to prepare: the one named, or the first that no other report chains to.
    TVQCustomReport& ChooseReport() const;
    // Opens the data sets, masters before their details; an error names the file and the data
    // set's path.
    void OpenDataSets(const TVQCustomReport& AReport) const;
    // The warnings, one line each on standard error; their number.
    size_t PrintWarnings() const;

    const std::vector<TComponent*>& Components() const { return FCheck.Components; }
    // The filters of the definition's "outputs", by format name.
    TDefinitionOutputs& Outputs() { return FOutputs; }
    const TDefinitionCheck& Check() const { return FCheck; }
    // The reports the default parser was linked to.
    const std::vector<TVQCustomReport*>& DefaultParserReports() const { return FDefaultParser; }

private:
    void ApplyParams() const;

    TDefinitionOptions FOptions;
    TComponent FForm;
    TDefinitionOutputs FOutputs;
    TDefinitionCheck FCheck;
    std::vector<TVQCustomReport*> FDefaultParser;
};

} // namespace vq::cli
