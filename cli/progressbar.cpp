// The progress bar on standard error; an interrupt (Ctrl+C) during a run cancels it.
#include "kolvex/cli/progressbar.h"

#include "kolvex/platform/progress.h"

#include <chrono>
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

// Asked once: a check per record is a system call per record.
bool Terminal = false;
// Redrawn at most ten times a second, and when the figures shown change; the first step always
// shows (a short run is seen to move), and figures the limit held back show when the bar ends.
std::chrono::steady_clock::time_point NextDraw;
std::string Shown;
bool StepShown = false;
bool HavePending = false;
TProgressState Pending;

std::string BarLine(const TProgressState& AState) {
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
    return line;
}

void Show(const std::string& ALine) {
    if (ALine == Shown) return;
    Shown = ALine;
    std::fputs(ALine.c_str(), stderr);
    std::fflush(stderr);
    LineOpen = true;
}

void Draw(const TProgressState& AState, bool& ACancel) {
    if (Interrupted) ACancel = true;
    if (!Terminal) return;
    const auto now = std::chrono::steady_clock::now();
    const bool last = AState.Finished || (AState.Max > 0 && AState.Position >= AState.Max);
    const bool firstStep = AState.Position > 0 && !StepShown;
    if (!last && !firstStep && now < NextDraw) {
        Pending = AState;
        HavePending = true;
        return;
    }
    NextDraw = now + std::chrono::milliseconds(100);
    HavePending = false;
    if (AState.Position > 0) StepShown = true;
    Show(BarLine(AState));
}

} // namespace

void InstallProgressBar() {
    SetProgressWindowsAllowed(false);
    Terminal = isatty(STDERR_FILENO) != 0;
    // Installed either way: the callback also carries an interrupt to the run as a cancel.
    SetProgressCallback(Draw, Terminal);
}

void CancelOnInterrupt() {
    void (*previous)(int) = std::signal(SIGINT, OnInterrupt);
    if (previous == SIG_IGN)
        std::signal(SIGINT, SIG_IGN); // started to ignore interrupts: keep it so
    else if (previous != SIG_ERR && previous != OnInterrupt)
        PreviousHandler = previous;
}

void EndProgressBar() {
    if (HavePending) Show(BarLine(Pending));
    HavePending = false;
    StepShown = false;
    Shown.clear();
    NextDraw = {};
    if (!LineOpen) return;
    std::fputs("\n", stderr);
    LineOpen = false;
}

} // namespace vq::cli
