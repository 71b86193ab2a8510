// The Qt application object: created on demand, on the offscreen platform when there is no display.
#include "platform/application.h"

#include <QApplication>
#include <QByteArray>
#include <QFontDatabase>
#include <QGuiApplication>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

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
    // Hosts that bring their own application object are used as is. Ours lives until the
    // process ends: destroying it from an exit handler would run Qt's clean-up routines after
    // Qt's own statics are gone.
    new QApplication(argc, argv);
    // Load the font configuration now: fontconfig keeps what it parses for as long as the
    // application lives, which for ours is the whole process, so it is no leak to report.
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler keptForTheProcess;
#endif
    QFontDatabase::families();
}

bool IsHeadless() {
    EnsureApplication();
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

} // namespace vq
