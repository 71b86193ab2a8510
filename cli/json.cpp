// JSON output of the kolvex commands.
#include "kolvex/cli/json.h"

#include "kolvex/platform/ansi.h"

#include <charconv>

namespace vq::cli {

namespace {

// Length of the valid UTF-8 sequence at s[i] (overlong forms and surrogates excluded), 0 when
// there is none.
size_t Utf8Length(std::string_view s, size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The high bits of the first byte give the length: 0xC3 >> 5 is 6, so 2 bytes. A continuation
    // byte such as 0x80 matches no row and yields 0.
    const size_t n = b < 0x80           ? 1
                     : (b >> 5) == 0x6  ? 2
                     : (b >> 4) == 0xE  ? 3
                     : (b >> 3) == 0x1E ? 4
                                        : 0;
    // Also refuses a sequence cut off by the end of the text, which keeps the loop below within
    // bounds.
    if (n == 0 || i + n > s.size()) return 0;
    // Keeps the payload bits of the first byte; each continuation byte then adds six. E2 82 AC
    // goes from 0x2 to 0x82 to 0x20AC.
    uint32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    // Indexed by length: the smallest code point that needs that many bytes. C0 80 decodes to 0,
    // below 0x80, and is refused as overlong.
    static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

} // namespace

void AppendJsonString(std::string& out, std::string_view utf8) {
    static const char kHex[] = "0123456789abcdef";
    out += '"';
    for (size_t i = 0; i < utf8.size();) {
        const size_t n = Utf8Length(utf8, i);
        // Only one byte is skipped, so reading resumes at the next possible start; a cut-off E2 82
        // at the end gives two replacement characters.
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        // Valid multi-byte characters are copied unchanged, as JSON requires no escape for them.
        if (n > 1) {
            out.append(utf8.substr(i, n));
            i += n;
            continue;
        }
        const char c = utf8[i++];
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                out += "\\u00";
                out += kHex[(c >> 4) & 0xF];
                out += kHex[c & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// Quotes and backslashes stay as they are, because this text is read by people and not parsed.
void AppendTerminalText(std::string& out, std::string_view utf8) {
    static const char kHex[] = "0123456789abcdef";
    // Two hex digits suffice, as the codes passed in are all below 0x100.
    auto escape = [&out](unsigned code) {
        out += "\\u00";
        out += kHex[(code >> 4) & 0xF];
        out += kHex[code & 0xF];
    };
    for (size_t i = 0; i < utf8.size();) {
        const size_t n = Utf8Length(utf8, i);
        const auto b = static_cast<unsigned char>(utf8[i]);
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

std::string JsonString(std::string_view utf8) {
    std::string out;
    AppendJsonString(out, utf8);
    return out;
}

std::string JsonNumber(double value) {
    // The shortest form of a double takes at most 24 characters, so the conversion always fits and
    // its error code is not read.
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

std::string JsonInt(int64_t value) {
    // The longest value, the negative limit, has 20 characters with its sign.
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

// The comma belongs before the key; the flag then tells the next Separate that the value follows a
// colon and needs none.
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
    // String calls Separate, so calling it here as well would consume the key flag or the
    // first-element mark twice.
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

// The container is itself an element of its parent, so the parent's comma is settled before a new
// level is pushed.
void TJsonWriter::Open(char c) {
    Separate();
    FOut += c;
    FFirst.push_back(true);
}

// Needs a matching Open, since popping an empty stack is undefined. The parent's mark was already
// cleared by Open, so the next sibling gets its comma.
void TJsonWriter::Close(char c) {
    FOut += c;
    FFirst.pop_back();
}

// FFirst holds one mark per open level, true until its first element. In {"a":1,"b":2} the key a
// clears the mark, 1 only resets FAfterKey, and the key b adds the comma.
void TJsonWriter::Separate() {
    if (FAfterKey) {
        FAfterKey = false;
        return;
    }
    // Outside any container the stack is empty and no comma is written.
    if (!FFirst.empty()) {
        if (!FFirst.back()) FOut += ',';
        FFirst.back() = false;
    }
}

} // namespace vq::cli
