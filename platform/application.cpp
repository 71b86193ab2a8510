// The Qt application object: created on demand, on the offscreen platform when there is no display.
#include "kolvex/platform/application.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QByteArray>
#include <QFontDatabase>
#include <QGuiApplication>

// Address-sanitizer builds (GCC names it one way, clang another) check leaks at exit.
#if defined(__SANITIZE_ADDRESS__)
#define KOLVEX_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KOLVEX_LEAK_CHECK 1
#endif
#endif
#ifdef KOLVEX_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace vq {

void EnsureApplication() {
    if (QCoreApplication::instance() != nullptr) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without a session (services, CI, containers) Qt falls back to a private runtime folder
    // and warns on standard error; make that folder ourselves so library runs stay quiet.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QByteArray dir =
            "/tmp/runtime-" + QByteArray::number(static_cast<qulonglong>(::getuid()));
        if (::mkdir(dir.constData(), 0700) == 0 || errno == EEXIST) {
            struct stat st {};
            if (::stat(dir.constData(), &st) == 0 && st.st_uid == ::getuid() &&
                (st.st_mode & 0077) == 0)
                qputenv("XDG_RUNTIME_DIR", dir);
        }
    }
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
#ifdef KOLVEX_LEAK_CHECK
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
