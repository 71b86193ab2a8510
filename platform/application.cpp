// The Qt application object: created on demand, on the offscreen platform when there is no display.
#include "platform/application.h"

#include <QApplication>
#include <QByteArray>
#include <QGuiApplication>

#include <cstdlib>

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
    // Hosts that bring their own application object are used as is; ours lives until the
    // process ends and is then destroyed, so Qt releases its font and platform resources.
    new QApplication(argc, argv);
    std::atexit([] { delete QCoreApplication::instance(); });
}

bool IsHeadless() {
    EnsureApplication();
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

} // namespace vq
