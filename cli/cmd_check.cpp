// kolvex check: every check render makes before preparing, and the warnings, without
// preparing or writing anything.
#include "kolvex/cli/command.h"
#include "kolvex/cli/definitionrun.h"
#include "kolvex/cli/messageline.h"
#include "kolvex/cli/output.h"

#include <exception>

namespace {

using namespace vq::cli;

// Exit codes: 0 nothing to say, 1 a refusal (render would fail), 3 warnings only.
constexpr int kWarnings = 3;

int Check(const TParsedArgs& AArgs) {
    TRenderJob job(DefinitionOptionsOf(AArgs));
    job.SetParams(AArgs.Assignments("param"));
    job.CheckBeforePreparing();
    return job.PrintWarnings() == 0 ? 0 : kWarnings;
}

int RunCheck(const TParsedArgs& AArgs) {
    try {
        return Check(AArgs);
    } catch (const EOutputError&) {
        throw;
    } catch (const EUsageError&) {
        throw;
    } catch (const std::exception& e) {
        return Fail(MessageLine(e.what()));
    }
}

const CommandRegistration reg{
    {{"check", "REPORT.json",
      "the checks and warnings of render, without preparing (exit 0: nothing to say, 3: "
      "warnings only)",
      DefinitionOptionTable(), 1, 1},
     &RunCheck}};

} // namespace
