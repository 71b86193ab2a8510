// kolvex render's steps over one definition: loaded once, then prepared as often as asked with
// other parameter values (one document, or each document of a batch).
#pragma once

#include "kolvex/definitions/checks.h"
#include "kolvex/definitions/definition.h"
#include "kolvex/filters/filter.h"
#include "kolvex/platform/component.h"

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vq {
class TVQCustomReport;
class TVQGraphicStorage;
class TVQSqlDataSet;
} // namespace vq

namespace vq::cli {

using TAssignments = std::vector<std::pair<std::string, std::string>>;

struct TRenderOptions {
    std::string Definition;
    std::string ReportName;
    std::string Database; // --db: in place of every SQL data set's database
};

class TRenderJob {
public:
    // Loads the definition (its components' JSON paths kept for messages), links the default
    // expression parser where formulas need one, and chooses the report: the one named, or the
    // first that no other report chains to.
    explicit TRenderJob(const TRenderOptions& AOptions);
    ~TRenderJob();
    TRenderJob(const TRenderJob&) = delete;
    TRenderJob& operator=(const TRenderJob&) = delete;

    const TRenderOptions& Options() const { return FOptions; }
    const std::vector<TComponent*>& Components() const { return FCheck.Components; }
    // The file, its components and their paths, as the checks see them.
    const TDefinitionCheck& Check() const { return FCheck; }
    // The reports the default parser was linked to.
    const std::vector<TVQCustomReport*>& DefaultParserReports() const { return FDefaultParser; }
    TVQCustomReport& Report() const { return *FReport; }
    // The filters of the definition's "outputs", by format name.
    TDefinitionOutputs& Outputs() { return FOutputs; }
    std::vector<TVQSqlDataSet*> Queries() const;
    // The parameters that the definition's queries declare.
    std::set<std::string> ParamNames() const;
    // The files the definition reads, which an output must not overwrite.
    std::vector<std::string> InputFiles() const;

    // Closes the data sets and sets each NAME=VALUE in every query that declares it; a name no
    // query declares is refused (ASource names the option in the message, "--param"). A value that
    // reads as a number is bound as a number.
    void SetParams(const TAssignments& AParams, const std::string& ASource = "--param");
    // Opens the data sets that are closed, masters before their details; an error names the
    // file and the data set's path.
    void OpenDataSets();
    // Opens the data sets and makes the checks before preparing (EDefinitionError).
    void CheckBeforePreparing();
    // The warnings, one line each on standard error; their number.
    size_t PrintWarnings() const;
    // The checks, the warnings (the first time only) and preparing. False when preparing
    // reported its error through the message service; checks raise Exception.
    bool Prepare();
    // The prepared pages.
    TVQGraphicStorage& Pages() const;

private:
    TRenderOptions FOptions;
    TComponent FForm;
    TDefinitionOutputs FOutputs;
    TDefinitionCheck FCheck;
    std::vector<TVQCustomReport*> FDefaultParser;
    TVQCustomReport* FReport = nullptr;
    bool FWarned = false;
};

} // namespace vq::cli
