// Entry point of the kolvex program: --version, --help, and the registered sub-commands.
#include "kolvex/cli/command.h"
#include "kolvex/platform/exception.h"
#include "kolvex/utils/consts.h"

#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>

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
    std::cout << "usage: kolvex --version | --help | COMMAND [ARGS...]\n";
    auto commands = vq::cli::Commands();
    std::sort(commands.begin(), commands.end(),
              [](const auto& a, const auto& b) { return std::strcmp(a.Name, b.Name) < 0; });
    for (const auto& c : commands)
        std::cout << "  " << c.Usage << "\n";
}

} // namespace

int main(int argc, char** argv) {
    using namespace vq::cli;
    if (argc < 2) {
        PrintHelp();
        return 2;
    }
    std::string first = argv[1];
    if (first == "--version") {
        std::cout << vq::VQVersionText() << "\n";
        return 0;
    }
    if (first == "--help" || first == "-h") {
        PrintHelp();
        return 0;
    }
    Args args(argv + 2, argv + argc);
    for (const auto& c : Commands()) {
        if (first == c.Name) {
            try {
                return c.Run(args);
            } catch (const vq::Exception& e) {
                return Fail(e.what());
            } catch (const std::exception& e) {
                return Fail(e.what());
            }
        }
    }
    return Fail("unknown command \"" + first + "\" (see kolvex --help)");
}
