// The registry of the kolvex commands and what they share: the one line of error, quiet Qt
// messages, the list of output formats.
#include "kolvex/cli/command.h"

#include "kolvex/filters/saveformats.h"

#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>

#include <iostream>

namespace vq::cli {

std::vector<Command>& Commands() {
    static std::vector<Command> commands;
    return commands;
}

int Fail(const std::string& AMessage) {
    std::cerr << "kolvex: " << AMessage << "\n";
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

std::string SaveFormatsHelp() {
    std::string text;
    for (const vq::TVQSaveFormat& format : vq::SaveFormats()) {
        std::string extensions;
        for (const std::string& ext : format.Extensions)
            extensions += (extensions.empty() ? "" : " ") + ext;
        text += "  " + extensions +
                std::string(extensions.size() < 14 ? 14 - extensions.size() : 1, ' ') +
                format.Description + "\n";
    }
    return text;
}

} // namespace vq::cli
