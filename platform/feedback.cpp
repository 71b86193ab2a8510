// The progress window on Qt Widgets.
#include "kolvex/platform/feedback.h"

#include "kolvex/platform/application.h"
#include "kolvex/platform/dialogs.h"
#include "kolvex/platform/eventpump.h"
#include "kolvex/platform/exception.h"

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace vq {

namespace {

// Builds a fixed-size progress window and keeps a plain state record in step with its bars and
// caption. The constructor lays out and shows the widgets; the owner then calls SetMax for a
// phase, Tick for a unit of work and NextLevel between phases. Tick runs the message pump, which
// is what lets a click get through during the work. The click arrives in ButtonClicked, which
// requests a cancel while work runs and ends the wait loop of Finish afterwards.
constexpr int FormWidth = 393, FormHeight = 129;
constexpr int BarLeft = 14, BarTop = 28, BarWidth = 355, BarHeight = 17;
constexpr int ButtonLeft = 151, ButtonTop = 65, ButtonWidth = 85, ButtonHeight = 25;
constexpr int BlinkInterval = 300;

// Escape and the close box act as the button, so a user can always leave the window and the
// owner always learns of it.
class TFeedBackDialog : public QDialog {
public:
    std::function<void()> OnButton;

    // QDialog::reject is not called, so the window stays visible after Escape or the close box; it
    // goes away when its owner is destroyed.
    void reject() override {
        if (OnButton) OnButton();
    }
};

} // namespace

struct TfrmVQFeedBack::TWidgets {
    std::unique_ptr<TFeedBackDialog> Form;
    // This and the pointers below do not own: the widgets are children of Form, which deletes
    // them.
    QPushButton* BitBtnCancel = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QProgressBar* ProgressBarStage = nullptr;
    QLabel* LabelStepName = nullptr;
    QTimer* TimerBlink = nullptr;
};

TfrmVQFeedBack::TfrmVQFeedBack(const std::string& ATitle, int ALevels, const TProgressTexts& ATexts)
    : FTexts(ATexts), FWidgets(std::make_unique<TWidgets>()) {
    EnsureApplication();
    // A host's own non-widgets application cannot hold the window.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        throw EInvalidOperation("The progress window needs a widgets application");
    FState.Title = ATitle;
    FState.Caption = FTexts.Wait;
    // One level needs no stage bar: ALevels of 1 gives 0 stages, ALevels of 3 gives 3.
    FState.Stages = ALevels >= 2 ? ALevels : 0;

    auto& w = *FWidgets;
    w.Form = std::make_unique<TFeedBackDialog>();
    TFeedBackDialog& form = *w.Form;
    // Capturing this is sound because the form belongs to FWidgets and dies with this object.
    form.OnButton = [this] { ButtonClicked(); };
    form.setModal(false);
    form.setWindowTitle(QString::fromStdString(ATitle));
    form.setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    form.setBackgroundRole(QPalette::Button);
    form.setAutoFillBackground(true);

    w.LabelStepName = new QLabel(QString::fromStdString(FState.Caption), &form);
    w.LabelStepName->move(BarLeft, 12);
    w.LabelStepName->resize(BarWidth, BarTop - 12);
    w.ProgressBar = new QProgressBar(&form);
    w.ProgressBar->setGeometry(BarLeft, BarTop, BarWidth, BarHeight);
    w.ProgressBar->setRange(0, 100);
    w.ProgressBar->setValue(0);
    int height = FormHeight;
    int buttonTop = ButtonTop;
    if (FState.Stages != 0) {
        w.ProgressBarStage = new QProgressBar(&form);
        w.ProgressBarStage->setGeometry(BarLeft, BarTop + BarHeight + 2, BarWidth, BarHeight);
        w.ProgressBarStage->setRange(0, FState.Stages);
        w.ProgressBarStage->setValue(0);
        // The extra row is 17 + 2 = 19 pixels: the height goes from 129 to 148 and the button top
        // from 65 to 84.
        height += BarHeight + 2;
        buttonTop += BarHeight + 2;
    }
    w.BitBtnCancel = new QPushButton(QString::fromStdString(FTexts.Cancel), &form);
    w.BitBtnCancel->setGeometry(ButtonLeft, buttonTop, ButtonWidth, ButtonHeight);
    QObject::connect(w.BitBtnCancel, &QPushButton::clicked, [this] { ButtonClicked(); });
    w.TimerBlink = new QTimer(&form);
    w.TimerBlink->setInterval(BlinkInterval);
    // The timer is only wired here; it stays idle until Finish starts it.
    QObject::connect(w.TimerBlink, &QTimer::timeout,
                     [label = w.LabelStepName] { label->setVisible(!label->isVisible()); });

    form.setFixedSize(FormWidth, height);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        form.move(area.center() - QPoint(FormWidth / 2, height / 2));
    }
    form.show();
    if (CanShowWindows()) {
        form.raise();
        form.activateWindow();
    }
    w.BitBtnCancel->setFocus();
    // Gives the window its first paint before the caller begins its work.
    ProcessMessages();
}

// Defined here because unique_ptr needs the complete TWidgets to delete it, and the header only
// declares that type.
TfrmVQFeedBack::~TfrmVQFeedBack() = default;

void TfrmVQFeedBack::ButtonClicked() {
    if (FState.Finished)
        FFinished = true;
    else
        RequestCancel();
}

void TfrmVQFeedBack::SetMax(int N) {
    // A negative N counts as 0. The range 0 to 0 makes Qt draw a busy indicator instead of a
    // percentage.
    FState.Max = std::max(N, 0);
    FState.Position = 0;
    FWidgets->ProgressBar->setRange(0, FState.Max);
    FWidgets->ProgressBar->setValue(0);
}

void TfrmVQFeedBack::StepCaption(const std::string& ACaption) {
    FState.Caption = ACaption;
    FWidgets->LabelStepName->setText(QString::fromStdString(ACaption));
    // Paints at once, so the new text shows even if the caller does not pump messages for a while.
    FWidgets->LabelStepName->repaint();
}

void TfrmVQFeedBack::Tick() {
    // Surplus ticks are harmless: after SetMax(3) a fourth Tick leaves the position at 3, but
    // still pumps messages.
    if (FState.Position < FState.Max) ++FState.Position;
    FWidgets->ProgressBar->setValue(FState.Position);
    ProcessMessages();
}

void TfrmVQFeedBack::NextLevel() {
    if (FState.Stage < FState.Stages) ++FState.Stage;
    if (FWidgets->ProgressBarStage != nullptr) FWidgets->ProgressBarStage->setValue(FState.Stage);
    FState.Position = 0;
    FWidgets->ProgressBar->setValue(0);
}

void TfrmVQFeedBack::Finish() {
    // Must be set before messages are processed, since it turns the button from cancel into close.
    FState.Finished = true;
    auto& w = *FWidgets;
    w.LabelStepName->setText(QString::fromStdString(FTexts.Finished));
    FState.Caption = FTexts.Finished;
    w.BitBtnCancel->setText(QString::fromStdString(FTexts.Close));
    w.BitBtnCancel->setDefault(true);
    w.BitBtnCancel->setFocus();
    w.TimerBlink->start();
    ProcessMessagesUntil([this] { return FFinished; });
    w.TimerBlink->stop();
    // The blinking may have stopped while the label was hidden.
    w.LabelStepName->setVisible(true);
}

QDialog* TfrmVQFeedBack::Form() const {
    return FWidgets->Form.get();
}
QPushButton* TfrmVQFeedBack::BitBtnCancel() const {
    return FWidgets->BitBtnCancel;
}
QProgressBar* TfrmVQFeedBack::ProgressBar() const {
    return FWidgets->ProgressBar;
}
QProgressBar* TfrmVQFeedBack::ProgressBarStage() const {
    return FWidgets->ProgressBarStage;
}
QLabel* TfrmVQFeedBack::LabelStepName() const {
    return FWidgets->LabelStepName;
}
QTimer* TfrmVQFeedBack::TimerBlink() const {
    return FWidgets->TimerBlink;
}

} // namespace vq
