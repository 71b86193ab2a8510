// A definition loaded as render, check and info use it: its components with their JSON paths,
// --param values set, a default parser linked, the report chosen and its data sets opened.
#pragma once

#include "kolvex/cli/command.h"
#include "kolvex/definitions/checks.h"
#include "kolvex/platform/component.h"

#include <functional>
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

// A command's own options beside the definition's, each taking a value: the handler gets the
// option and its value.
struct TExtraOptions {
    std::vector<std::string> Names;
    std::function<void(const std::string& option, const std::string& value)> Take;
};

// Reads REPORT.json [--report NAME] [--db FILE] [--param NAME=VALUE ...] and the extra options;
// false with the error (ending in usage) for anything else.
bool ParseDefinitionArgs(const Args& AArgs, const char* AUsage, TDefinitionOptions& AOptions,
                         std::string& AError, const TExtraOptions& AExtra = {});
// Adds one --param NAME=VALUE; false with the error for a malformed or repeated one.
bool AddParam(const std::string& AValue, TDefinitionOptions& AOptions, std::string& AError);

class TLoadedDefinition {
public:
    // Loads the file (EDefinitionError naming file and path), sets the parameters in every
    // query that declares them and links the default parser where formulas need one.
    explicit TLoadedDefinition(const TDefinitionOptions& AOptions);

    // The report to prepare: the one named, or the first that no other report chains to.
    TVQCustomReport& ChooseReport() const;
    // Opens the data sets, masters before their details, each error in the report's form.
    void OpenDataSets(const TVQCustomReport& AReport) const;
    // The warnings, one line each on standard error; their number.
    size_t PrintWarnings() const;

    const std::vector<TComponent*>& Components() const { return FCheck.Components; }
    const TDefinitionCheck& Check() const { return FCheck; }
    // The reports the default parser was linked to.
    const std::vector<TVQCustomReport*>& DefaultParserReports() const { return FDefaultParser; }

private:
    void ApplyParams() const;

    TDefinitionOptions FOptions;
    TComponent FForm;
    TDefinitionCheck FCheck;
    std::vector<TVQCustomReport*> FDefaultParser;
};

} // namespace vq::cli
