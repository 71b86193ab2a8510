// kolvex info for a definition file (the command's own form reads prepared reports).
#pragma once

#include "kolvex/cli/command.h"

#include <string>

namespace vq::cli {

// Whether info's file is a definition (FILE.json) rather than a prepared report.
bool NamesDefinition(const std::string& AFile);
// info REPORT.json [--report NAME] [--db FILE] [--param NAME=VALUE ...]: the reports, chains,
// data sets with their queries, parameters and fields; nothing is prepared or written.
int RunDefinitionInfo(const TParsedArgs& AArgs);

} // namespace vq::cli
