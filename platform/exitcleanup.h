// Files that must not outlive the process: temporary files, unfinished outputs and print jobs are
// removed at program exit and also when a signal ends the program, where no destructor runs.
#pragma once

#include <csignal>
#include <string>
#include <thread>
#include <utility>

namespace vq {

// Notes a file to remove at an abnormal end. A name longer than the system's path limit, or one
// past the table's few hundred entries, is not noted (false); its owner still removes it on the
// normal paths. Thread-safe.
bool RegisterExitCleanupFile(const std::string& AFileName);
// Forgets the first noted file of exactly that name; nothing when absent.
void UnregisterExitCleanupFile(const std::string& AFileName);
// Removes every noted file and forgets them. Safe to call from a signal handler.
void RemoveExitCleanupFiles() noexcept;

// Holds back the cleanup signals of this thread while it lives: a file created and then noted
// under it is never left by a signal that came in between.
class TExitCleanupSignalsHeld {
public:
    TExitCleanupSignalsHeld();
    ~TExitCleanupSignalsHeld();
    TExitCleanupSignalsHeld(const TExitCleanupSignalsHeld&) = delete;
    TExitCleanupSignalsHeld& operator=(const TExitCleanupSignalsHeld&) = delete;

private:
    sigset_t FSaved;
};

// A worker thread of the library, started with the cleanup signals held for good: a signal is
// then handled on a thread of the program, which holds it back while it creates and notes a
// file, and never on this one in between.
template <class F> std::thread StartWorkerThread(F&& AWork) {
    const TExitCleanupSignalsHeld held; // the new thread inherits the mask
    return std::thread(std::forward<F>(AWork));
}

// For programs (the library never installs handlers itself): SIGINT, SIGTERM, SIGHUP and SIGPIPE
// remove the noted files and then end the process as the signal would have. A signal that was
// ignored when this is called stays ignored.
void InstallExitCleanupHandlers();

} // namespace vq
