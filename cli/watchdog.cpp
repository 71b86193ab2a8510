// The time limit of a command.
#include "kolvex/cli/watchdog.h"

#include "kolvex/platform/exitcleanup.h"

#include <chrono>

namespace vq::cli {

TWatchdog::TWatchdog(double ASeconds, std::function<void()> AStop) : FStop(std::move(AStop)) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(ASeconds));
    FThread = StartWorkerThread([this, deadline] {
        std::unique_lock<std::mutex> hold(FLock);
        if (FWake.wait_until(hold, deadline, [this] { return FDone; })) return;
        FExpired = true;
        // Asked again and again: a statement that starts after one request would not see it.
        do {
            FStop();
        } while (!FWake.wait_for(hold, std::chrono::milliseconds(100), [this] { return FDone; }));
    });
}

TWatchdog::~TWatchdog() {
    {
        const std::lock_guard<std::mutex> hold(FLock);
        FDone = true;
    }
    FWake.notify_all();
    FThread.join();
}

} // namespace vq::cli
