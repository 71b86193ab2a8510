// The event pump on Qt's event loop of the calling thread.
#include "kolvex/platform/eventpump.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace vq {

void ProcessMessages() {
    if (QCoreApplication::instance() == nullptr) return;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void ProcessMessagesUntil(const std::function<bool()>& done) {
    if (QCoreApplication::instance() == nullptr) return;
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

} // namespace vq
