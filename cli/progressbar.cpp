// The progress bar on standard error; an interrupt (Ctrl+C) during a run cancels it.
#include "kolvex/cli/progressbar.h"

#include "kolvex/platform/progress.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace vq::cli {

namespace {

constexpr int BarWidth = 30;

volatile std::sig_atomic_t Interrupted = 0;
void (*PreviousHandler)(int) = SIG_DFL;
bool LineOpen = false;

void OnInterrupt(int signal) {
    if (!Interrupted) {
        Interrupted = 1;
        return;
    }
    // A second interrupt is handled as before the run: clean-up and end.
    std::signal(signal, PreviousHandler);
    std::raise(signal);
}

void Draw(const TProgressState& AState, bool& ACancel) {
    if (Interrupted) ACancel = true;
    if (!isatty(STDERR_FILENO)) return;
    const int filled =
        AState.Max > 0
            ? static_cast<int>(static_cast<long long>(AState.Position) * BarWidth / AState.Max)
            : 0;
    std::string line = "\r" + AState.Title + " [";
    line.append(static_cast<size_t>(filled), '#');
    line.append(static_cast<size_t>(BarWidth - filled), '.');
    line += "] " + std::to_string(AState.Position) + "/" + std::to_string(AState.Max);
    if (!AState.Caption.empty()) line += " " + AState.Caption;
    line += "\x1b[K"; // clear what a longer line left
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    LineOpen = true;
}

} // namespace

void InstallProgressBar() {
    SetProgressWindowsAllowed(false);
    SetProgressCallback(Draw);
}

void CancelOnInterrupt() {
    void (*previous)(int) = std::signal(SIGINT, OnInterrupt);
    if (previous == SIG_IGN)
        std::signal(SIGINT, SIG_IGN); // started to ignore interrupts: keep it so
    else if (previous != SIG_ERR && previous != OnInterrupt)
        PreviousHandler = previous;
}

void EndProgressBar() {
    if (!LineOpen) return;
    std::fputs("\n", stderr);
    LineOpen = false;
}

} // namespace vq::cli
