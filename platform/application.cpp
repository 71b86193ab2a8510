// The Qt application object: created on demand, on the offscreen platform when there is no display.
#include "platform/application.h"

#include <QApplication>
#include <QByteArray>
#include <QGuiApplication>

namespace vq {

void EnsureApplication() {
    if (QCoreApplication::instance() != nullptr) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt keeps references to argc and argv for the application's lifetime.
    static int argc = 1;
    static char name[] = "kolvex";
    static char* argv[] = {name, nullptr};
    // Lives until the process ends; hosts that bring their own application object are used as is.
    new QApplication(argc, argv);
}

bool IsHeadless() {
    EnsureApplication();
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

} // namespace vq
