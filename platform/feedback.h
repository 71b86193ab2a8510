// TfrmVQFeedBack: the modeless progress window with a cancel button that the report shows while
// it prepares and the filters while they write pages. Created through the progress service
// (platform/progress.h); the widgets are reachable for tests.
#pragma once

#include "kolvex/platform/progress.h"

#include <memory>
#include <string>

class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace vq {

class TfrmVQFeedBack : public TProgress {
public:
    // Builds and shows the window (393 x 129 at 96 per inch, centred); with ALevels >= 2 it
    // has a stage bar of range 0 to ALevels and grows by the bar's height. Creates the
    // application when there is none; raises EInvalidOperation when the host's application is
    // not a widgets one.
    TfrmVQFeedBack(const std::string& ATitle, int ALevels, const TProgressTexts& ATexts);
    ~TfrmVQFeedBack() override;

    void SetMax(int N) override;
    void StepCaption(const std::string& ACaption) override;
    void Tick() override;
    void NextLevel() override;
    // The button becomes a default close button, the phase text blinks, and messages are
    // processed until the user closes the window.
    void Finish() override;
    const TProgressState& State() const override { return FState; }

    QDialog* Form() const;
    QPushButton* BitBtnCancel() const;
    QProgressBar* ProgressBar() const;
    // nullptr with fewer than two levels.
    QProgressBar* ProgressBarStage() const;
    QLabel* LabelStepName() const;
    QTimer* TimerBlink() const;

private:
    struct TWidgets;
    void ButtonClicked();

    TProgressTexts FTexts;
    TProgressState FState;
    std::unique_ptr<TWidgets> FWidgets;
};

} // namespace vq
