// The progress service: windows where a user can see them, a callback everywhere else.
#include "kolvex/platform/progress.h"

#include "kolvex/platform/dialogs.h"
#include "kolvex/platform/feedback.h"

#include <algorithm>
#include <utility>

namespace vq {

// Routes a run's progress either to a window or to a callback, and keeps the program-wide choice
// between them. ProgressService answers the installed service or the built-in one, whose
// CreateProgress picks the form. In the callback form each step changes one state record and hands
// it to Report, which passes a cancel wish on to RequestCancel. The flag is set before OnCancel
// runs, so a nested request returns at once; a handler that sets it back to false refuses, and a
// later request asks again.
void TProgress::RequestCancel() {
    if (FCanceled) return;
    FCanceled = true;
    if (OnCancel) OnCancel(*this, FCanceled);
}

namespace {

bool& CallbackShown() {
    static bool shown = false;
    return shown;
}

class TCallbackProgress : public TProgress {
public:
    TCallbackProgress(const std::string& ATitle, int ALevels, const TProgressTexts& ATexts,
                      TProgressCallback ACallback)
        : FTexts(ATexts), FCallback(std::move(ACallback)) {
        FState.Title = ATitle;
        FState.Caption = FTexts.Wait;
        // One level needs no stage bar: 1 gives 0 stages, 3 gives 3.
        FState.Stages = ALevels >= 2 ? ALevels : 0;
        Report();
    }

    void SetMax(int N) override {
        FState.Max = std::max(N, 0);
        FState.Position = 0;
        Report();
    }
    void StepCaption(const std::string& ACaption) override {
        FState.Caption = ACaption;
        Report();
    }
    void Tick() override {
        // The position stops at Max but the report still goes out, so the callback can cancel on
        // any tick: with Max 2, three ticks report 1, 2, 2.
        if (FState.Position < FState.Max) ++FState.Position;
        Report();
    }
    void NextLevel() override {
        if (FState.Stage < FState.Stages) ++FState.Stage;
        // Max keeps the previous phase's value until SetMax is called.
        FState.Position = 0;
        Report();
    }
    void Finish() override {
        FState.Finished = true;
        FState.Caption = FTexts.Finished;
        Report();
        // Set after the last report: during that callback State().Finished is already true while
        // GetFinished() still answers false.
        FFinished = true;
    }
    const TProgressState& State() const override { return FState; }
    bool Shown() const override { return CallbackShown(); }

private:
    void Report() {
        if (!FCallback) return;
        // Starts false for each report, so leaving it alone never withdraws an earlier cancel.
        bool cancel = false;
        FCallback(FState, cancel);
        if (cancel) RequestCancel();
    }

    TProgressTexts FTexts;
    TProgressState FState;
    TProgressCallback FCallback;
};

bool& WindowsAllowed() {
    static bool allowed = true;
    return allowed;
}

TProgressCallback& Callback() {
    static TProgressCallback callback;
    return callback;
}

class TBuiltInProgressService : public TProgressService {
public:
    std::unique_ptr<TProgress> CreateProgress(const std::string& ATitle, int ALevels,
                                              const TProgressTexts& ATexts) override {
        // Decided once per progress; changing the permission later leaves an existing one in its
        // form.
        if (WindowsAllowed() && CanShowWindows())
            return CreateProgressWindow(ATitle, ALevels, ATexts);
        // The callback is read at each report, so one installed during a run is used too.
        return CreateCallbackProgress(ATitle, ALevels, ATexts,
                                      [](const TProgressState& state, bool& cancel) {
                                          // Calling an empty std::function would throw, hence the
                                          // test.
                                          if (Callback()) Callback()(state, cancel);
                                      });
    }
};

TBuiltInProgressService& BuiltIn() {
    static TBuiltInProgressService service;
    return service;
}

std::unique_ptr<TProgressService>& Installed() {
    static std::unique_ptr<TProgressService> service;
    return service;
}

} // namespace

TProgressService& ProgressService() {
    if (Installed()) return *Installed();
    return BuiltIn();
}

std::unique_ptr<TProgressService> SetProgressService(std::unique_ptr<TProgressService> service) {
    // Ownership passes to the caller, so dropping the result destroys the old service and ends
    // references to it; null means the built-in one was current.
    std::unique_ptr<TProgressService> previous = std::move(Installed());
    Installed() = std::move(service);
    return previous;
}

void SetProgressWindowsAllowed(bool allowed) {
    WindowsAllowed() = allowed;
}

bool GetProgressWindowsAllowed() {
    return WindowsAllowed();
}

TProgressCallback SetProgressCallback(TProgressCallback callback, bool AShown) {
    TProgressCallback previous = std::move(Callback());
    Callback() = std::move(callback);
    // Tested after the new callback is in place: removing it with AShown left true still gives
    // false.
    CallbackShown() = AShown && Callback() != nullptr;
    return previous;
}

std::unique_ptr<TProgress> CreateProgressWindow(const std::string& ATitle, int ALevels,
                                                const TProgressTexts& ATexts) {
    return std::make_unique<TfrmVQFeedBack>(ATitle, ALevels, ATexts);
}

std::unique_ptr<TProgress> CreateCallbackProgress(const std::string& ATitle, int ALevels,
                                                  const TProgressTexts& ATexts,
                                                  TProgressCallback ACallback) {
    return std::make_unique<TCallbackProgress>(ATitle, ALevels, ATexts, std::move(ACallback));
}

} // namespace vq
