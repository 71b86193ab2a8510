// Messages of the library as single lines on standard error, never a modal window.
#include "kolvex/cli/messageline.h"

#include "kolvex/cli/progressbar.h"
#include "kolvex/platform/dialogs.h"

#include <iostream>
#include <memory>

namespace vq::cli {

std::string MessageLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            // Takes the line feed along, so "A\r\nB" becomes "A: B" with no extra space.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += ": ";
        } else if (c == '\n') {
            // Only the unsigned value is compared above: where char is signed, UTF-8 bytes would
            // otherwise count as control characters.
            out += ' ';
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            out += '?';
        } else {
            out += c;
        }
    }
    return out;
}

namespace {

class TLineMessageService : public TMessageService {
public:
    TModalResult MessageDlg(const TMessageRequest& request) override {
        // The progress bar is ended first, so the message does not mix with it on the terminal.
        EndProgressBar();
        std::cerr << "kolvex: " << MessageLine(request.Text) << '\n';
        // Nothing is read from the user; the caller gets the default button's result at once.
        return ModalResultOf(DefaultButtonOf(request.Buttons));
    }
    // The cursor is only remembered, so callers can read back and restore what they set.
    void SetCursor(TCursor cursor) override { FCursor = cursor; }
    TCursor GetCursor() const override { return FCursor; }

private:
    TCursor FCursor = crDefault;
};

} // namespace

void InstallMessageLine() {
    SetMessageService(std::make_unique<TLineMessageService>());
}

} // namespace vq::cli
