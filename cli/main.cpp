// Entry point of the kolvex program: --version, --help, and the registered sub-commands.
#include "kolvex/cli/command.h"
#include "kolvex/cli/messageline.h"
#include "kolvex/cli/output.h"
#include "kolvex/cli/progressbar.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/exitcleanup.h"
#include "kolvex/utils/consts.h"
#include "kolvex/utils/log.h"

#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace vq::cli {

std::vector<Command>& Commands() {
    static std::vector<Command> commands;
    return commands;
}

int Fail(const std::string& message) {
    std::cerr << "kolvex: " << message << "\n";
    return 1;
}

namespace {
void CriticalOnly(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::cerr << message.toStdString() << '\n';
}
} // namespace

void QuietQtMessages() {
    qInstallMessageHandler(CriticalOnly);
}

} // namespace vq::cli

namespace {

void PrintHelp() {
    std::string text = "usage: kolvex --version | --help | COMMAND [ARGS...]\n";
    auto commands = vq::cli::Commands();
    std::sort(commands.begin(), commands.end(),
              [](const auto& a, const auto& b) { return std::strcmp(a.Name, b.Name) < 0; });
    for (const auto& c : commands)
        text += std::string("  ") + c.Usage + "\n";
    vq::cli::Out(text);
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
        if (first == c.Name) return c.Run(args);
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
