// kolvex info for a definition file (the command's own form reads prepared reports).
#pragma once

#include "kolvex/cli/command.h"

#include <string>

namespace vq::cli {

// Whether info's argument list names a definition (FILE.json) rather than a prepared report.
bool NamesDefinition(const Args& AArgs);
// info REPORT.json [--report NAME] [--db FILE] [--param NAME=VALUE ...]: the reports, chains,
// data sets with their queries, parameters and fields; nothing is prepared or written.
int RunDefinitionInfo(const Args& AArgs);

} // namespace vq::cli
