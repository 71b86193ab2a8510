// The options of the commands that load a definition (render, check, info): --report, --db and
// --param, declared once for their command-line tables.
#pragma once

#include "kolvex/cli/options.h"
#include "kolvex/cli/renderjob.h"

#include <vector>

namespace vq::cli {

std::vector<TOption> DefinitionOptionTable();
// Those options, then a command's own.
std::vector<TOption> WithDefinitionOptions(std::vector<TOption> AOwn);
// The definition (the first argument), --report and --db; --param is read with
// AArgs.Assignments("param") and set through TRenderJob::SetParams.
TRenderOptions DefinitionOptionsOf(const TParsedArgs& AArgs);

} // namespace vq::cli
