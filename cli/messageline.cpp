// Messages of the library as single lines on standard error, never a modal window.
#include "kolvex/cli/messageline.h"

#include "kolvex/cli/progressbar.h"
#include "kolvex/platform/dialogs.h"

#include <iostream>
#include <memory>

namespace vq::cli {

namespace {

// Reduces a library message to one printable line and answers the dialog behind it without waiting
// for the user. The service passes each request's text to MessageLine, which first shortens an
// exception named after the first carriage return and then replaces control characters one by one.
// The shortening has to come first, because it finds the exception by that carriage return.
bool IdentifierChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The report's errors end in "CLASS(MESSAGE)" after their carriage return: a user is told the
// message, not the exception class; running out of memory is said as such.
std::string_view WithoutClassName(std::string_view rest, std::string& storage) {
    // Without a closing bracket at the very end the text stays whole; "EFoo(bar)" gives n = 4 and
    // the message "bar".
    size_t n = 0;
    while (n < rest.size() && IdentifierChar(rest[n]))
        ++n;
    if (n == 0 || n + 1 >= rest.size() || rest[n] != '(' || rest.back() != ')') return rest;
    const std::string_view name = rest.substr(0, n);
    const std::string_view message = rest.substr(n + 1, rest.size() - n - 2);
    if (name == "bad_alloc" || name == "bad_array_new_length") {
        storage = "out of memory";
        return storage;
    }
    // Ordinary text such as "Total(5)" has the same shape, so only names that look like exceptions
    // are cut, "runtime_error" among them.
    if (name.front() != 'E' && name != "Exception" && name.find("error") == std::string_view::npos)
        return rest;
    return message;
}

} // namespace

std::string MessageLine(std::string_view text) {
    // Declared out here because text may become a view into it for the loop below.
    std::string cleaned;
    if (const size_t cr = text.find('\r'); cr != std::string_view::npos) {
        size_t start = cr + 1;
        if (start < text.size() && text[start] == '\n') ++start;
        std::string storage;
        const std::string_view rest = WithoutClassName(text.substr(start), storage);
        if (rest.size() != text.size() - start) {
            cleaned = std::string(text.substr(0, start)) + std::string(rest);
            text = cleaned;
        }
    }
    if (text == "std::bad_alloc") text = "out of memory";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += ": ";
        } else if (c == '\n') {
            out += ' ';
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            // The cast keeps UTF-8 bytes from 0x80 up out of this branch where char is signed.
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
        // Ends an open bar line first, so the message starts on a line of its own.
        EndProgressBar();
        std::cerr << "kolvex: " << MessageLine(request.Text) << '\n';
        return ModalResultOf(DefaultButtonOf(request.Buttons));
    }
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
