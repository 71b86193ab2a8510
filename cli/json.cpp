// JSON output of the kolvex commands.
#include "kolvex/cli/json.h"

#include "kolvex/platform/ansi.h"

#include <charconv>

namespace vq::cli {

// Formats text and numbers for the commands' output and builds JSON piece by piece in one string.
// In the writer, keys, values and opening brackets first pass through Separate, which decides
// whether a comma is due. It relies on a stack with one flag per open container and on a mark left
// by Key, so calls must come in document order, with each Close matching an Open.
void AppendTerminalText(std::string& out, std::string_view utf8) {
    static const char kHex[] = "0123456789abcdef";
    auto escape = [&out](unsigned code) {
        out += "\\u00";
        out += kHex[(code >> 4) & 0xF];
        out += kHex[code & 0xF];
    };
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        const size_t n = DecodeUtf8(utf8, i, cp);
        const auto b = static_cast<unsigned char>(utf8[i]);
        // A byte that does not decode becomes U+FFFD, and only that byte is skipped, so decoding
        // resumes at the next one.
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else if (n == 2 && b == 0xC2 && static_cast<unsigned char>(utf8[i + 1]) < 0xA0) {
            escape(static_cast<unsigned char>(utf8[i + 1])); // C1: U+0080 to U+009F
            i += 2;
        } else if (n > 1) {
            out.append(utf8.substr(i, n));
            i += n;
        } else {
            ++i;
            if (b == '\t')
                out += "\\t";
            else if (b == '\n')
                out += "\\n";
            else if (b == '\r')
                out += "\\r";
            else if (b < 0x20 || b == 0x7F)
                escape(b);
            else
                out += static_cast<char>(b);
        }
    }
}

std::string JsonNumber(double value) {
    char buffer[32];
    // Without a precision, to_chars writes the shortest text that reads back as the same double:
    // 210.0 becomes "210" and 0.1 stays "0.1".
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

std::string JsonInt(int64_t value) {
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

void TJsonWriter::Key(std::string_view name) {
    Separate();
    AppendJsonString(FOut, name);
    FOut += ':';
    FAfterKey = true;
}

void TJsonWriter::String(std::string_view utf8) {
    Separate();
    AppendJsonString(FOut, utf8);
}

void TJsonWriter::Ansi(std::string_view ansi) {
    String(AnsiToUtf8(ansi));
}

void TJsonWriter::Int(int64_t value) {
    Separate();
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    FOut.append(buffer, end);
}

void TJsonWriter::Bool(bool value) {
    Separate();
    FOut += value ? "true" : "false";
}

void TJsonWriter::Null() {
    Separate();
    FOut += "null";
}

void TJsonWriter::Open(char c) {
    // The comma belongs to the enclosing container, so this runs before the new container's flag
    // is pushed.
    Separate();
    FOut += c;
    FFirst.push_back(true);
}

void TJsonWriter::Close(char c) {
    FOut += c;
    FFirst.pop_back();
}

void TJsonWriter::Separate() {
    // A value right after its key takes no comma. In {"a":1,"b":2} the key a clears the first
    // flag, 1 only clears the key mark, and b then gets the comma.
    if (FAfterKey) {
        FAfterKey = false;
        return;
    }
    if (!FFirst.empty()) {
        if (!FFirst.back()) FOut += ',';
        FFirst.back() = false;
    }
}

} // namespace vq::cli
