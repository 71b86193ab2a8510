// User interaction of the platform layer: message boxes and the hourglass cursor go through a
// replaceable service, so that a headless run or a test never blocks on a modal window.
#pragma once

#include "kolvex/platform/types.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace vq {

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
    mbClose
};
using TMsgDlgButtons = TSet<TMsgDlgBtn>;

// The answer of a dialog: the button that closed it.
using TModalResult = int;
constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
                       mrYes = 6, mrNo = 7, mrClose = 8, mrHelp = 9, mrAll = 12, mrNoToAll = 13,
                       mrYesToAll = 14;

using TCursor = int;
constexpr TCursor crDefault = 0, crArrow = -2, crHourGlass = -11;

// The result a button gives.
TModalResult ModalResultOf(TMsgDlgBtn button);
// The button a dialog with these buttons answers when the user just presses Enter:
// OK, else Yes, else Retry, else the first button of the set (OK for an empty set).
TMsgDlgBtn DefaultButtonOf(TMsgDlgButtons buttons);

struct TMessageRequest {
    std::string Text;
    TMsgDlgType Type = mtInformation;
    TMsgDlgButtons Buttons;
};

class TMessageService {
public:
    virtual ~TMessageService() = default;
    // Shows the message and answers the button pressed.
    virtual TModalResult MessageDlg(const TMessageRequest& request) = 0;
    virtual void SetCursor(TCursor cursor) = 0;
    virtual TCursor GetCursor() const = 0;
};

// Never blocks: keeps every request and answers the default button, or a preset answer.
class TRecordingMessageService : public TMessageService {
public:
    TModalResult MessageDlg(const TMessageRequest& request) override;
    void SetCursor(TCursor cursor) override;
    TCursor GetCursor() const override { return FCursor; }

    const std::vector<TMessageRequest>& Messages() const { return FMessages; }
    void Clear() { FMessages.clear(); }
    // mrNone (the initial value) answers each dialog's default button.
    void SetAnswer(TModalResult answer) { FAnswer = answer; }
    // Every cursor set, in order.
    const std::vector<TCursor>& CursorChanges() const { return FCursorChanges; }

protected:
    // Forgets all but the latest count messages.
    void KeepLatest(size_t count);

private:
    std::vector<TMessageRequest> FMessages;
    std::vector<TCursor> FCursorChanges;
    TModalResult FAnswer = mrNone;
    TCursor FCursor = crDefault;
};

// True when windows can be shown to a user: a widgets application exists on a real display
// (not the offscreen or minimal platform).
bool CanShowWindows();

// The current service: the one installed with SetMessageService, else the built-in one, which
// shows a message box when CanShowWindows() and otherwise records like
// TRecordingMessageService.
TMessageService& MessageService();
// Installs a service (nullptr restores the built-in one); answers the one it replaces (nullptr
// when that was the built-in one).
std::unique_ptr<TMessageService> SetMessageService(std::unique_ptr<TMessageService> service);

// Message boxes through the current service.
TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons);
void ShowMessage(const std::string& text);

// The screen cursor through the current service.
void SetScreenCursor(TCursor cursor);
TCursor GetScreenCursor();

// Shows the hourglass while it lives and restores the cursor it found, also on errors.
class THourGlass {
public:
    THourGlass();
    ~THourGlass();
    THourGlass(const THourGlass&) = delete;
    THourGlass& operator=(const THourGlass&) = delete;

private:
    TCursor FSaved;
};

} // namespace vq
