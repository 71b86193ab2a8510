// The message service: a recording one for headless runs and tests, and the built-in one that
// shows Qt message boxes only where a user can see and answer them.
#include "kolvex/platform/dialogs.h"

#include "kolvex/platform/dialogs_p.h"

#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QString>

namespace vq {

// Sends message boxes and cursor changes to one current service and maps buttons to results. The
// free functions ask MessageService() at each call, which answers the installed service or else a
// static built-in one. The built-in service extends the recording one: it shows a QMessageBox
// where a user can see it, and otherwise records the request and answers at once. THourGlass sits
// on top, saving the cursor before it sets its own.
TModalResult ModalResultOf(TMsgDlgBtn button) {
    switch (button) {
    case mbYes:
        return mrYes;
    case mbNo:
        return mrNo;
    case mbOK:
        return mrOk;
    case mbCancel:
        return mrCancel;
    case mbAbort:
        return mrAbort;
    case mbRetry:
        return mrRetry;
    case mbIgnore:
        return mrIgnore;
    case mbAll:
        return mrAll;
    case mbNoToAll:
        return mrNoToAll;
    case mbYesToAll:
        return mrYesToAll;
    case mbHelp:
        return mrHelp;
    case mbClose:
        return mrClose;
    }
    // Reached only by a value outside the enum, since the switch has no default.
    return mrNone;
}

TMsgDlgBtn DefaultButtonOf(TMsgDlgButtons buttons) {
    if (buttons.Contains(mbOK)) return mbOK;
    if (buttons.Contains(mbYes)) return mbYes;
    if (buttons.Contains(mbRetry)) return mbRetry;
    // Runs in enum order, so {mbCancel, mbNo} answers mbNo.
    for (int b = mbYes; b <= mbClose; ++b)
        if (buttons.Contains(static_cast<TMsgDlgBtn>(b))) return static_cast<TMsgDlgBtn>(b);
    return mbOK;
}

TModalResult TRecordingMessageService::MessageDlg(const TMessageRequest& request) {
    // Recorded before the answer is chosen, so requests met by a preset answer are kept too.
    FMessages.push_back(request);
    // A preset answer applies to each request, even when its button is not among those offered.
    if (FAnswer != mrNone) return FAnswer;
    TMsgDlgButtons buttons = request.Buttons.Empty() ? TMsgDlgButtons{mbOK} : request.Buttons;
    return ModalResultOf(DefaultButtonOf(buttons));
}

void TRecordingMessageService::KeepLatest(size_t count) {
    // MessageDlg appends, so the oldest are at the front: with 103 messages and a count of 100 the
    // first 3 go. The test also keeps the unsigned difference from wrapping.
    if (FMessages.size() > count)
        FMessages.erase(FMessages.begin(),
                        FMessages.begin() + static_cast<std::ptrdiff_t>(FMessages.size() - count));
}

std::string MessageBoxText(const std::string& text) {
    std::string shown;
    shown.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            shown += text[i];
        } else {
            shown += '\n';
            // Skips the second half of a pair, so "a\r\nb" gets one break and "\r\r\n" two. The
            // bound covers a "\r" at the very end.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        }
    }
    return shown;
}

void TRecordingMessageService::SetCursor(TCursor cursor) {
    FCursor = cursor;
    FCursorChanges.push_back(cursor);
}

bool CanShowWindows() {
    // A message box is a widget, so a plain QCoreApplication or QGuiApplication is not enough;
    // with no application at all the cast gives nullptr too.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return false;
    const QString platform = QGuiApplication::platformName();
    return !platform.isEmpty() && platform != QLatin1String("offscreen") &&
           platform != QLatin1String("minimal") && platform != QLatin1String("minimalegl");
}

namespace {

QMessageBox::StandardButton StandardButtonOf(TMsgDlgBtn button) {
    switch (button) {
    case mbYes:
        return QMessageBox::Yes;
    case mbNo:
        return QMessageBox::No;
    case mbOK:
        return QMessageBox::Ok;
    case mbCancel:
        return QMessageBox::Cancel;
    case mbAbort:
        return QMessageBox::Abort;
    case mbRetry:
        return QMessageBox::Retry;
    case mbIgnore:
        return QMessageBox::Ignore;
    case mbAll:
        return QMessageBox::YesAll;
    case mbNoToAll:
        return QMessageBox::NoToAll;
    case mbYesToAll:
        return QMessageBox::YesToAll;
    case mbHelp:
        return QMessageBox::Help;
    case mbClose:
        return QMessageBox::Close;
    }
    return QMessageBox::NoButton;
}

// When a box is shown, the request is not recorded and a preset answer is not consulted; both
// belong to the recording path.
class TBuiltInMessageService : public TRecordingMessageService {
public:
    TModalResult MessageDlg(const TMessageRequest& request) override {
        // Asked at each call, so the same service records before the QApplication exists and shows
        // boxes afterwards.
        if (!CanShowWindows()) {
            const TModalResult result = TRecordingMessageService::MessageDlg(request);
            // Trimmed after recording, so the newest message stays and the 101st pushes out the
            // first.
            KeepLatest(BuiltInMessagesKept);
            return result;
        }
        TMsgDlgButtons buttons = request.Buttons.Empty() ? TMsgDlgButtons{mbOK} : request.Buttons;
        QMessageBox box;
        switch (request.Type) {
        case mtWarning:
            box.setIcon(QMessageBox::Warning);
            break;
        case mtError:
            box.setIcon(QMessageBox::Critical);
            break;
        case mtInformation:
            box.setIcon(QMessageBox::Information);
            break;
        case mtConfirmation:
            box.setIcon(QMessageBox::Question);
            break;
        case mtCustom:
            break;
        }
        box.setText(QString::fromStdString(MessageBoxText(request.Text)));
        // Without this Qt guesses the format, and text that looks like HTML would be shown as
        // markup.
        box.setTextFormat(Qt::PlainText);
        box.setWindowTitle(QApplication::applicationDisplayName());
        for (int b = mbYes; b <= mbClose; ++b)
            if (buttons.Contains(static_cast<TMsgDlgBtn>(b)))
                box.addButton(StandardButtonOf(static_cast<TMsgDlgBtn>(b)));
        // Must follow the addButton calls, as Qt ignores a default button the box does not hold.
        // The choice is the one a headless run answers.
        box.setDefaultButton(StandardButtonOf(DefaultButtonOf(buttons)));
        // Runs a nested event loop, so timers and slots of the program can run before it returns.
        box.exec();
        const auto pressed = box.standardButton(box.clickedButton());
        for (int b = mbYes; b <= mbClose; ++b)
            if (StandardButtonOf(static_cast<TMsgDlgBtn>(b)) == pressed)
                return ModalResultOf(static_cast<TMsgDlgBtn>(b));
        // Closed with Escape or the window's close box.
        return buttons.Contains(mbCancel) ? mrCancel : mrNone;
    }

    void SetCursor(TCursor cursor) override {
        // Must be read before the base call overwrites the stored cursor.
        const bool wasOverridden = GetCursor() != crDefault;
        TRecordingMessageService::SetCursor(cursor);
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
        // Qt stacks override cursors. Removing the old one first means two hourglass calls leave
        // one entry, which a single crDefault clears.
        if (wasOverridden) QGuiApplication::restoreOverrideCursor();
        if (cursor == crHourGlass)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else if (cursor == crArrow)
            QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    }
};

TBuiltInMessageService& BuiltIn() {
    static TBuiltInMessageService service;
    return service;
}

// Owns the installed service; null means the built-in one is in use. Being a function static, it
// exists before its first use.
std::unique_ptr<TMessageService>& Installed() {
    static std::unique_ptr<TMessageService> service;
    return service;
}

} // namespace

// A reference to an installed service lasts only as long as its owner, which SetMessageService
// hands to its caller.
TMessageService& MessageService() {
    if (Installed()) return *Installed();
    return BuiltIn();
}

std::unique_ptr<TMessageService> SetMessageService(std::unique_ptr<TMessageService> service) {
    // Moved out first so that the assignment does not destroy the old service. A caller can keep
    // the result and pass it back to restore it; dropping the result destroys it.
    std::unique_ptr<TMessageService> previous = std::move(Installed());
    Installed() = std::move(service);
    return previous;
}

TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons) {
    return MessageService().MessageDlg(TMessageRequest{text, type, buttons});
}

void ShowMessage(const std::string& text) {
    MessageDlg(text, mtCustom, {mbOK});
}

void SetScreenCursor(TCursor cursor) {
    MessageService().SetCursor(cursor);
}

TCursor GetScreenCursor() {
    return MessageService().GetCursor();
}

// The cursor is read before it is changed. A nested instance saves crHourGlass and puts that back,
// so the first cursor returns only when the outermost one ends.
THourGlass::THourGlass() : FSaved(GetScreenCursor()) {
    SetScreenCursor(crHourGlass);
}

THourGlass::~THourGlass() {
    SetScreenCursor(FSaved);
}

} // namespace vq
