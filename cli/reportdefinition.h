// A report of a definition file made ready to prepare, as render and preview take it: loaded
// (with --db in place of every SQL data set's database), chosen (--report), with --param set in
// every query that declares it, its data sets opened and its bound fields checked.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vq {
class TComponent;
class TVQCustomReport;
} // namespace vq

namespace vq::cli {

struct TDefinitionReport {
    std::string Definition;
    std::string ReportName;
    std::string Database;
    std::vector<std::pair<std::string, std::string>> Params;
};

// Loads the file into AForm (which owns every component) and answers the report to prepare:
// the one named, or the first that no other report chains to. Errors name the file, the
// parameter or the report and data set.
TVQCustomReport* LoadDefinitionReport(const TDefinitionReport& AOptions, TComponent& AForm);

} // namespace vq::cli
