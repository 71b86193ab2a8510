// kolvex check: every check render makes before preparing, and the warnings, without
// preparing or writing anything.
#include "kolvex/cli/command.h"
#include "kolvex/cli/definitionrun.h"
#include "kolvex/cli/messageline.h"
#include "kolvex/cli/output.h"
#include "kolvex/definitions/checks.h"

#include <exception>

namespace {

using vq::cli::Args;
using vq::cli::Fail;

constexpr const char* kUsage =
    "usage: kolvex check REPORT.json [--report NAME] [--db FILE.sqlite] [--param NAME=VALUE ...]";

// Exit codes: 0 nothing to say, 1 a refusal (render would fail), 3 warnings only.
constexpr int kWarnings = 3;

int Check(const Args& AArgs) {
    vq::cli::TDefinitionOptions options;
    std::string error;
    if (!vq::cli::ParseDefinitionArgs(AArgs, kUsage, options, error)) return Fail(error);
    const vq::cli::TLoadedDefinition definition(options);
    const vq::TVQCustomReport& report = definition.ChooseReport();
    definition.OpenDataSets(report);
    vq::CheckBeforePreparing(definition.Check());
    return definition.PrintWarnings() == 0 ? 0 : kWarnings;
}

int RunCheck(const Args& AArgs) {
    try {
        return Check(AArgs);
    } catch (const vq::cli::EOutputError&) {
        throw;
    } catch (const std::exception& e) {
        return Fail(vq::cli::MessageLine(e.what()));
    }
}

vq::cli::CommandRegistration reg{
    {"check",
     "check REPORT.json [--report NAME] [--db FILE.sqlite] [--param NAME=VALUE ...]   the "
     "checks and warnings of render, without preparing (exit 3: warnings only)",
     &RunCheck}};

} // namespace
