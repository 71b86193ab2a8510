// Progress of a long operation on the user-interface thread (preparing a report, writing pages):
// a replaceable service that shows a modeless window with a cancel button where a user can see
// it, and otherwise hands the same progress to a callback, so that headless runs never need a
// window.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace vq {

// The texts a progress shows; the library passes its locale's.
struct TProgressTexts {
    std::string Wait = "Wait...";
    std::string Cancel = "Cancel";
    std::string Close = "Close";
    std::string Finished = "Finished";
};

// What a progress shows at one moment.
struct TProgressState {
    std::string Title;
    std::string Caption; // the phase text
    int Position = 0;
    int Max = 100;
    int Stage = 0;
    int Stages = 0; // 0 without a stage bar (fewer than two levels)
    bool Finished = false;
};

class TProgress;
using TProgressCancelEvent = std::function<void(TProgress& Sender, bool& CancelIt)>;

// One run's progress. The owner creates it, connects OnCancel, calls the steps and frees it.
// Nothing here stops the work: the owner's loop tests its own cancel flag.
class TProgress {
public:
    virtual ~TProgress() = default;

    // The step count of the current phase (negative counts as 0); the position returns to 0.
    virtual void SetMax(int N) = 0;
    virtual void StepCaption(const std::string& ACaption) = 0;
    // One step, then pending window messages are processed (so a cancel click arrives here).
    virtual void Tick() = 0;
    // The next stage; the step position returns to 0.
    virtual void NextLevel() = 0;
    // Shows that the work is done and waits until the user closes (a window); returns at once
    // where no user can answer.
    virtual void Finish() = 0;

    virtual const TProgressState& State() const = 0;
    // Whether anyone sees the figures (a window, a terminal): work done only for them, such as
    // counting the records for the maximum, is skipped otherwise.
    virtual bool Shown() const { return true; }
    // The user (or the callback) asked to cancel.
    bool GetCanceled() const { return FCanceled; }
    bool GetFinished() const { return FFinished; }

    TProgressCancelEvent OnCancel;

protected:
    // Sets Canceled and calls OnCancel, once per request.
    void RequestCancel();
    bool FCanceled = false;
    bool FFinished = false;
};

// The headless form: every change reaches the callback, which may ask to cancel by setting its
// flag (the same path as the window's button).
using TProgressCallback = std::function<void(const TProgressState& AState, bool& ACancel)>;

class TProgressService {
public:
    virtual ~TProgressService() = default;
    virtual std::unique_ptr<TProgress> CreateProgress(const std::string& ATitle, int ALevels,
                                                      const TProgressTexts& ATexts) = 0;
};

// The current service: the one installed with SetProgressService, else the built-in one, which
// makes a progress window when CanShowWindows() and windows are allowed, and otherwise a
// progress that reports to the progress callback (nothing when there is none).
TProgressService& ProgressService();
// Installs a service (nullptr restores the built-in one); answers the one it replaces.
std::unique_ptr<TProgressService> SetProgressService(std::unique_ptr<TProgressService> service);

// The host's wish for no progress windows even where they could be shown (initially allowed).
void SetProgressWindowsAllowed(bool allowed);
bool GetProgressWindowsAllowed();
// The callback of the built-in service's windowless progress; answers the previous one. AShown
// says whether the callback shows the figures to anyone (false: it only watches for a cancel).
TProgressCallback SetProgressCallback(TProgressCallback callback, bool AShown = true);

// The two forms, for services and tests. The window needs an application object (it creates
// one, offscreen when there is no display) and is shown at once.
std::unique_ptr<TProgress> CreateProgressWindow(const std::string& ATitle, int ALevels,
                                                const TProgressTexts& ATexts);
std::unique_ptr<TProgress> CreateCallbackProgress(const std::string& ATitle, int ALevels,
                                                  const TProgressTexts& ATexts,
                                                  TProgressCallback ACallback);

} // namespace vq
