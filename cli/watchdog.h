// A time limit for a whole command (--timeout): once it passes, the command's work is asked to
// stop, again every tenth of a second, until the watchdog goes.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace vq::cli {

class TWatchdog {
public:
    // AStop is called on the watchdog's own thread: it must only do what is safe from there
    // (cancel flags, sqlite3_interrupt).
    TWatchdog(double ASeconds, std::function<void()> AStop);
    ~TWatchdog();
    TWatchdog(const TWatchdog&) = delete;
    TWatchdog& operator=(const TWatchdog&) = delete;

    bool Expired() const { return FExpired.load(); }

private:
    std::function<void()> FStop;
    std::mutex FLock;
    std::condition_variable FWake;
    bool FDone = false;
    std::atomic<bool> FExpired{false};
    std::thread FThread;
};

} // namespace vq::cli
