// The table of files to remove at an abnormal end. A signal handler may only use what is safe
// there, so the table is fixed in size, its names are stored inline and each entry is claimed
// with one atomic state: no allocation, no lock.
#include "kolvex/platform/exitcleanup.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

#include <unistd.h>

namespace vq {

namespace {

enum : int { kFree = 0, kBusy = 1, kNoted = 2 };

struct TCleanupEntry {
    std::atomic<int> State{kFree};
    char Name[PATH_MAX];
};

constexpr int kEntries = 256;
TCleanupEntry GEntries[kEntries];

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// Program exit (or a library's unload) removes what is still noted; the table itself needs no
// destruction, so this may run in any order with other static destructors.
struct TExitCleanup {
    ~TExitCleanup() { RemoveExitCleanupFiles(); }
} GExitCleanup;

void OnSignal(int ASignal) {
    const int savedErrno = errno;
    RemoveExitCleanupFiles();
    // End as the signal would have, so the parent sees the signal and not an exit code.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(ASignal, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, ASignal);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(ASignal);
    errno = savedErrno;
}

} // namespace

bool RegisterExitCleanupFile(const std::string& AFileName) {
    if (AFileName.empty() || AFileName.size() >= PATH_MAX) return false;
    for (TCleanupEntry& e : GEntries) {
        int expected = kFree;
        if (!e.State.compare_exchange_strong(expected, kBusy, std::memory_order_acquire)) continue;
        std::memcpy(e.Name, AFileName.c_str(), AFileName.size() + 1);
        e.State.store(kNoted, std::memory_order_release);
        return true;
    }
    return false;
}

void UnregisterExitCleanupFile(const std::string& AFileName) {
    for (TCleanupEntry& e : GEntries) {
        int expected = kNoted;
        if (!e.State.compare_exchange_strong(expected, kBusy, std::memory_order_acquire)) continue;
        const bool match = AFileName == e.Name;
        e.State.store(match ? kFree : kNoted, std::memory_order_release);
        if (match) return;
    }
}

void RemoveExitCleanupFiles() noexcept {
    for (TCleanupEntry& e : GEntries) {
        int expected = kNoted;
        if (!e.State.compare_exchange_strong(expected, kBusy, std::memory_order_acquire)) continue;
        ::unlink(e.Name);
        e.State.store(kFree, std::memory_order_release);
    }
}

TExitCleanupSignalsHeld::TExitCleanupSignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : kSignals)
        sigaddset(&set, s);
    ::pthread_sigmask(SIG_BLOCK, &set, &FSaved);
}

TExitCleanupSignalsHeld::~TExitCleanupSignalsHeld() {
    ::pthread_sigmask(SIG_SETMASK, &FSaved, nullptr);
}

void InstallExitCleanupHandlers() {
    for (const int s : kSignals) {
        struct sigaction old {};
        if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        // Every signal of the set waits while one is being handled.
        for (const int other : kSignals)
            sigaddset(&action.sa_mask, other);
        ::sigaction(s, &action, nullptr);
    }
}

} // namespace vq
