// Self-freeing workers whose work runs on the user-interface thread, one round per event.
#include "kolvex/utils/thread.h"
#include "kolvex/platform/application.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <vector>

namespace vq {

namespace {

// Running threads keep themselves alive here until they end.
std::vector<std::shared_ptr<TInternalThread>>& LiveThreads() {
    static std::vector<std::shared_ptr<TInternalThread>> threads;
    return threads;
}

} // namespace

TInternalThread::TInternalThread(std::function<void()> method, std::function<void()> proc,
                                 bool loop)
    : FMethod(std::move(method)), FProc(std::move(proc)), FLoop(loop) {}

void TInternalThread::Start() {
    EnsureApplication();
    LiveThreads().push_back(shared_from_this());
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [self = shared_from_this()] { self->Round(); },
        Qt::QueuedConnection);
}

void TInternalThread::Round() {
    if (!FLoop || FTerminated) {
        Finish();
        return;
    }
    try {
        if (FProc) FProc();
        if (FMethod) FMethod();
    } catch (...) {
        // An exception must not cross the event loop; it ends the thread as it would end a
        // platform thread.
        Finish();
        return;
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [self = shared_from_this()] { self->Round(); },
        Qt::QueuedConnection);
}

void TInternalThread::Finish() {
    auto& threads = LiveThreads();
    const auto it = std::find_if(threads.begin(), threads.end(),
                                 [this](const auto& thread) { return thread.get() == this; });
    if (it != threads.end()) threads.erase(it);
}

std::weak_ptr<TInternalThread> ThreadIt(std::function<void()> method, bool loop) {
    auto thread = std::make_shared<TInternalThread>(std::move(method), nullptr, loop);
    thread->Start();
    return thread;
}

} // namespace vq
