// Entry point of the kolvex program: --version, --help, and the registered sub-commands.
#include "kolvex/cli/command.h"
#include "kolvex/cli/messageline.h"
#include "kolvex/cli/output.h"
#include "kolvex/cli/progressbar.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/exitcleanup.h"
#include "kolvex/utils/consts.h"
#include "kolvex/utils/log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <string>

namespace {

void PrintHelp() {
    std::string text = "usage: kolvex --version | --help | COMMAND [ARGS...] | COMMAND --help\n";
    auto commands = vq::cli::Commands();
    std::sort(commands.begin(), commands.end(), [](const auto& a, const auto& b) {
        return std::strcmp(a.Line.Name, b.Line.Name) < 0;
    });
    for (const auto& c : commands) {
        const std::string usage = vq::cli::UsageText(c.Line).substr(std::strlen("usage: kolvex "));
        text += "  " + usage + "\n      " + c.Line.Summary + "\n";
    }
    text += "output formats (convert, render):\n" + vq::cli::SaveFormatsHelp();
    vq::cli::Out(text);
}

int RunCommand(const vq::cli::Command& ACommand, const vq::cli::Args& AArgs) {
    using namespace vq::cli;
    TParsedArgs args;
    try {
        args = ParseCommandLine(ACommand.Line, AArgs);
    } catch (const EUsageError& e) {
        return Fail(e.what());
    }
    if (args.Help) {
        std::string text = HelpText(ACommand.Line);
        if (ACommand.MoreHelp) text += ACommand.MoreHelp();
        Out(text);
        return 0;
    }
    try {
        return ACommand.Run(args);
    } catch (const EUsageError& e) {
        return Fail(e.what());
    } catch (const std::bad_alloc&) {
        EndProgressBar();
        std::string what;
        for (const std::string& a : args.Arguments)
            what += " " + a;
        return Fail("out of memory in kolvex " + std::string(ACommand.Line.Name) + what);
    }
}

int Run(int argc, char** argv) {
    using namespace vq::cli;
    if (argc < 2) {
        PrintHelp();
        return 2;
    }
    std::string first = argv[1];
    if (first == "--version") {
        Out(vq::VQVersionText() + "\n");
        return 0;
    }
    if (first == "--help" || first == "-h") {
        PrintHelp();
        return 0;
    }
    Args args(argv + 2, argv + argc);
    for (const auto& c : Commands())
        if (first == c.Line.Name) return RunCommand(c, args);
    return Fail("unknown command \"" + first + "\" (see kolvex --help)");
}

} // namespace

// The program's log is its own, so no run deletes a "vqib.log" in the user's folder: under the
// user's state folder, written only where that folder exists.
std::string vq::ProgramLogFileName() {
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
        return std::string(state) + "/kolvex/kolvex.log";
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return std::string(home) + "/.local/state/kolvex/kolvex.log";
    return {};
}

int main(int argc, char** argv) {
    using namespace vq::cli;
    // An interrupted command leaves no swap file, no half-written output and no print job.
    vq::InstallExitCleanupHandlers();
    // Library runs show their progress on the terminal, never in a window.
    InstallProgressBar();
    // Messages of the library are one line on standard error, never a window.
    InstallMessageLine();
    // The program is built with this library: no version message.
    vq::SetVersion(vq::VQVersionMajor, vq::VQVersionMinor, std::string(vq::VQVersionRelease));
    int rc;
    try {
        rc = Run(argc, argv);
        EndProgressBar();
        FinishOutput();
    } catch (const std::exception& e) {
        EndProgressBar();
        return Fail(e.what());
    }
    return rc;
}
