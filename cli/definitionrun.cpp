// The shared options of the commands that load a definition.
#include "kolvex/cli/definitionrun.h"

namespace vq::cli {

// Keeps the options shared by the definition commands in one table, puts that table ahead of a
// command's own options, and turns the parsed arguments into render options.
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

TRenderOptions DefinitionOptionsOf(const TParsedArgs& AArgs) {
    TRenderOptions options;
    // at() throws when there is no first argument, so the command's table has to require one.
    options.Definition = AArgs.Arguments.at(0);
    // An option that was not given becomes an empty string here.
    options.ReportName = AArgs.Value("report").value_or("");
    options.Database = AArgs.Value("db").value_or("");
    return options;
}

} // namespace vq::cli
