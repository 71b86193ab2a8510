// kolvex render's steps over one definition: loaded once, then prepared as often as asked with
// other parameter values (one document, or each document of a batch).
#pragma once

#include "kolvex/definitions/definition.h"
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
    // Loads the definition and chooses the report: the one named, or the first that no other
    // report chains to.
    explicit TRenderJob(const TRenderOptions& AOptions);
    ~TRenderJob();
    TRenderJob(const TRenderJob&) = delete;
    TRenderJob& operator=(const TRenderJob&) = delete;

    const TRenderOptions& Options() const { return FOptions; }
    const std::vector<TComponent*>& Components() const { return FComponents; }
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
    // Checks the bands, opens the data sets that are closed (masters before their details),
    // checks the data fields and prepares. False when preparing
    // reported its error through the message service; checks raise Exception.
    bool Prepare();
    // The prepared pages.
    TVQGraphicStorage& Pages() const;

private:
    TRenderOptions FOptions;
    TComponent FForm;
    TDefinitionOutputs FOutputs;
    std::vector<TComponent*> FComponents;
    TVQCustomReport* FReport = nullptr;
};

} // namespace vq::cli
