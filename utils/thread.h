// Repeated work on the user-interface thread.
#pragma once

#include <functional>
#include <memory>

namespace vq {

// A self-freeing worker whose whole work runs on the user-interface thread: while FLoop is set
// and it has not been asked to stop, it calls FProc and then FMethod. Each round is one event of
// the application's event loop, so the interface stays responsive between rounds.
class TInternalThread : public std::enable_shared_from_this<TInternalThread> {
public:
    TInternalThread(std::function<void()> method, std::function<void()> proc, bool loop);
    // Asks the thread to stop after the current round.
    void Terminate() { FTerminated = true; }
    bool GetTerminated() const { return FTerminated; }
    void Start();

private:
    void Round();
    void Finish();

    std::function<void()> FMethod;
    std::function<void()> FProc;
    bool FLoop;
    bool FTerminated = false;
};

// Starts a self-freeing TInternalThread; the handle lets the host stop it and expires when the
// thread has ended. With loop false nothing is called (the loop condition is tested first).
std::weak_ptr<TInternalThread> ThreadIt(std::function<void()> method, bool loop);

} // namespace vq
