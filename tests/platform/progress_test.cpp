// The progress service: the windowless callback path, and the progress window under the
// offscreen platform (built, steps shown, a posted click on cancel arriving through the pump,
// Finish waiting for the close button).
#include "kolvex/platform/application.h"
#include "kolvex/platform/dialogs.h"
#include "kolvex/platform/eventpump.h"
#include "kolvex/platform/feedback.h"
#include "kolvex/platform/progress.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace vq;

// A click as the window system would deliver it: queued, so only the pump hands it over.
void PostClick(QWidget* widget) {
    // The centre of the widget, half a pixel exact: the 85 by 25 cancel button gives (42.5, 12.5).
    // A button counts a click only when press and release both land inside it.
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    const QPointF global = widget->mapToGlobal(at);
    // The event queue takes ownership of a posted event and deletes it after delivery, so the
    // events are made with new and not freed here.
    QCoreApplication::postEvent(widget,
                                new QMouseEvent(QEvent::MouseButtonPress, at, global,
                                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    // The buttons argument is the state after the event, hence LeftButton for the press and
    // NoButton here. The button emits its click on the release, so the release has to be queued
    // second.
    QCoreApplication::postEvent(widget,
                                new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

int VisibleWindows() {
    int n = 0;
    for (const QWidget* w : QApplication::topLevelWidgets())
        n += w->isVisible();
    return n;
}

// Callback, window permission and service are process-wide, so each test hands them back in their
// default state.
class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureApplication(); }
    void TearDown() override {
        // The callbacks capture locals of a test by reference; one left installed would write to
        // dead variables during the next test.
        SetProgressCallback(nullptr);
        SetProgressWindowsAllowed(true);
        SetProgressService(nullptr);
    }
};

TEST_F(ProgressTest, HeadlessProgressReachesTheCallbackAndItsCancel) {
    ASSERT_FALSE(CanShowWindows());
    std::vector<TProgressState> seen;
    // Keeps a copy of every report and sets cancel from the position, so the request is true just
    // while the position is 2.
    SetProgressCallback([&](const TProgressState& state, bool& cancel) {
        seen.push_back(state);
        cancel = state.Position == 2;
    });
    // Compared with the count before creation, so the check does not depend on windows that exist
    // for other reasons.
    const int before = VisibleWindows();
    std::unique_ptr<TProgress> progress =
        ProgressService().CreateProgress("Exporting", 2, TProgressTexts{});
    EXPECT_EQ(VisibleWindows(), before) << "no window without a display";
    int cancels = 0;
    progress->OnCancel = [&](TProgress& sender, bool& cancelIt) {
        EXPECT_EQ(&sender, progress.get());
        // The handler receives the request already set to true and leaves it so, which lets the
        // cancel stand.
        EXPECT_TRUE(cancelIt);
        ++cancels;
    };
    // Creation alone makes one report, before any tick, with the caption taken from the default
    // texts.
    ASSERT_EQ(seen.size(), 1U);
    EXPECT_EQ(seen[0].Title, "Exporting");
    EXPECT_EQ(seen[0].Caption, "Wait...");
    EXPECT_EQ(seen[0].Stages, 2);

    progress->SetMax(-5);
    EXPECT_EQ(progress->State().Max, 0) << "a negative maximum counts as 0";
    progress->Tick();
    EXPECT_EQ(progress->State().Position, 0) << "a bar of no steps does not move";
    // With a maximum of 3 the four ticks below give the positions 1, 2, 3 and 3. The callback asks
    // for a cancel at 2, so GetCanceled turns true on the second tick.
    progress->SetMax(3);
    progress->StepCaption("Page 1");
    progress->Tick();
    EXPECT_FALSE(progress->GetCanceled());
    progress->Tick();
    EXPECT_TRUE(progress->GetCanceled());
    progress->Tick();
    progress->Tick(); // the position stops at the maximum and the cancel is not repeated
    EXPECT_EQ(progress->State().Position, 3);
    EXPECT_EQ(cancels, 1);
    // The next stage starts its steps again at 0, while the caption set by StepCaption stays.
    progress->NextLevel();
    EXPECT_EQ(progress->State().Stage, 1);
    EXPECT_EQ(progress->State().Position, 0);
    EXPECT_EQ(seen.back().Caption, "Page 1");

    progress->Finish(); // returns at once: nobody could press close
    EXPECT_TRUE(progress->GetFinished());
    EXPECT_TRUE(seen.back().Finished);
    EXPECT_EQ(seen.back().Caption, "Finished");
}

TEST_F(ProgressTest, AWindowlessHostGetsTheCallback) {
    // Allowed or not, offscreen shows none; the request is kept for displays.
    SetProgressWindowsAllowed(false);
    EXPECT_FALSE(GetProgressWindowsAllowed());
    int reports = 0;
    SetProgressCallback([&](const TProgressState&, bool&) { ++reports; });
    // The progress is a temporary that dies at the end of the statement. The two reports are
    // creation and tick; destruction adds none.
    ProgressService().CreateProgress("t", 1, {})->Tick();
    EXPECT_EQ(reports, 2);

    struct TCounting : TProgressService {
        // A pointer to a counter in the test, because the service object itself is moved away and
        // the test keeps no handle to it.
        int* Created;
        explicit TCounting(int* created) : Created(created) {}
        std::unique_ptr<TProgress> CreateProgress(const std::string& title, int levels,
                                                  const TProgressTexts& texts) override {
            ++*Created;
            // A null callback makes a progress that reports to nobody, so the count of reports has
            // to stay at 2.
            return CreateCallbackProgress(title, levels, texts, nullptr);
        }
    };
    int created = 0;
    // The call returns the service installed before, here none.
    EXPECT_EQ(SetProgressService(std::make_unique<TCounting>(&created)), nullptr);
    ProgressService().CreateProgress("t", 1, {})->Tick();
    EXPECT_EQ(created, 1);
    EXPECT_EQ(reports, 2) << "the installed service replaces the built-in one";
}

TEST_F(ProgressTest, WindowLayoutAndTexts) {
    // Other words than the defaults, so a window that ignored its argument would fail the text
    // checks.
    const TProgressTexts texts{"Espere...", "Cancelar", "Fechar", "Terminado"};
    TfrmVQFeedBack one("Filtering", 1, texts);
    EXPECT_TRUE(one.Form()->isVisible());
    EXPECT_FALSE(one.Form()->isModal());
    EXPECT_EQ(one.Form()->windowTitle(), "Filtering");
    EXPECT_EQ(one.Form()->size(), QSize(393, 129));
    EXPECT_EQ(one.ProgressBarStage(), nullptr);
    EXPECT_EQ(one.ProgressBar()->geometry(), QRect(14, 28, 355, 17));
    EXPECT_EQ(one.BitBtnCancel()->geometry(), QRect(151, 65, 85, 25));
    EXPECT_EQ(one.BitBtnCancel()->text(), "Cancelar");
    EXPECT_EQ(one.LabelStepName()->text(), "Espere...");
    EXPECT_EQ(one.TimerBlink()->interval(), 300);
    EXPECT_FALSE(one.TimerBlink()->isActive());

    // More than one stage adds a second bar 19 pixels below the first (28 + 19 = 47). The form
    // grows and the button moves down by the same 19.
    TfrmVQFeedBack staged("Printing", 3, texts);
    ASSERT_NE(staged.ProgressBarStage(), nullptr);
    EXPECT_EQ(staged.ProgressBarStage()->geometry(), QRect(14, 47, 355, 17));
    EXPECT_EQ(staged.ProgressBarStage()->maximum(), 3);
    EXPECT_EQ(staged.Form()->height(), 129 + 19);
    EXPECT_EQ(staged.BitBtnCancel()->y(), 65 + 19) << "keeps its distance from the bottom";
    staged.SetMax(10);
    staged.Tick();
    staged.NextLevel();
    EXPECT_EQ(staged.ProgressBarStage()->value(), 1);
    EXPECT_EQ(staged.ProgressBar()->value(), 0);

    // What a user sees: the grabbed window shows the texts and bars, not a blank form.
    staged.StepCaption("Page 7");
    staged.SetMax(4);
    staged.Tick();
    staged.Tick();
    const QImage shot = staged.Form()->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(393, 148));
    // Every second pixel in both directions is compared with the top left one: 197 by 74 samples,
    // 14578 in all. A blank form of one colour would give 0.
    int differing = 0;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2)
            differing += shot.pixel(x, y) != shot.pixel(0, 0);
    EXPECT_GT(differing, 200);
    EXPECT_EQ(staged.ProgressBar()->value(), 2);
    EXPECT_EQ(staged.LabelStepName()->text(), "Page 7");
}

TEST_F(ProgressTest, ACancelClickArrivesThroughTheTickAndFinishWaitsForClose) {
    TfrmVQFeedBack window("Filtering", 1, TProgressTexts{});
    int cancels = 0;
    window.OnCancel = [&](TProgress&, bool&) { ++cancels; };
    window.SetMax(5);
    window.Tick();
    PostClick(window.BitBtnCancel());
    EXPECT_FALSE(window.GetCanceled()) << "the click waits in the queue until the pump runs";
    // This tick counts to 2 and also runs the pump, which delivers the queued press and release. A
    // cancel does not hold back the count.
    window.Tick();
    EXPECT_TRUE(window.GetCanceled());
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(window.ProgressBar()->value(), 2);
    PostClick(window.BitBtnCancel());
    window.Tick();
    EXPECT_EQ(cancels, 1) << "once";
    EXPECT_TRUE(window.Form()->isVisible()) << "the owner closes it";

    // Finish pumps until the close button is pressed.
    QTimer::singleShot(50, window.BitBtnCancel(), [&] {
        // Runs inside Finish, whose pump fires the timer. The click is posted and not called
        // directly, so the wait has to pick it up from the queue like a real one.
        EXPECT_EQ(window.BitBtnCancel()->text(), "Close");
        EXPECT_EQ(window.LabelStepName()->text(), "Finished");
        EXPECT_TRUE(window.TimerBlink()->isActive());
        PostClick(window.BitBtnCancel());
    });
    // Should the click go astray, the close box ends the wait instead of a hanging test.
    bool closedByGuard = false;
    // The form is the timer's context object: when it is destroyed the pending call is dropped, so
    // the ten seconds cannot run out into a later test.
    QTimer::singleShot(10000, window.Form(), [&] {
        closedByGuard = true;
        window.Form()->reject();
    });
    window.Finish();
    EXPECT_FALSE(closedByGuard);
    EXPECT_TRUE(window.GetFinished());
    // The same button now means close, so its click must not count as another cancel.
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(window.LabelStepName()->isVisible());

    // Escape (or the close box) before Finish counts as cancel.
    TfrmVQFeedBack other("Filtering", 1, TProgressTexts{});
    other.Form()->reject();
    EXPECT_TRUE(other.GetCanceled());
}

TEST_F(ProgressTest, PumpWithoutWorkReturns) {
    ProcessMessages();
    int calls = 0;
    // The predicate turns true on its third call. With an empty queue the loop must go on asking
    // instead of waiting for an event, and must stop at once: one question more would give 4.
    ProcessMessagesUntil([&] { return ++calls >= 3; });
    EXPECT_EQ(calls, 3);
}

} // namespace
