// The one JSON string escaper.
#include "kolvex/utils/jsontext.h"

#include "kolvex/platform/ansi.h"

namespace vq {

// Appends UTF-8 text to AOut as a quoted JSON string, keeping what AOut already holds; JsonString
// does the same into a new string. At each position the length from DecodeUtf8 picks the path: 0
// is replaced, more than 1 is copied unchanged, and 1 goes through the escapes.
void AppendJsonString(std::string& AOut, std::string_view AUtf8) {
    static const char kHex[] = "0123456789abcdef";
    AOut += '"';
    for (size_t i = 0; i < AUtf8.size();) {
        char32_t cp = 0;
        const size_t n = DecodeUtf8(AUtf8, i, cp);
        if (n == 0) {
            // U+FFFD stands in for one undecodable byte; stepping a single byte lets decoding
            // resume at the next.
            AOut += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        if (n > 1) {
            AOut.append(AUtf8.substr(i, n));
            i += n;
            continue;
        }
        const char c = AUtf8[i++];
        switch (c) {
        case '"':
            AOut += "\\\"";
            break;
        case '\\':
            AOut += "\\\\";
            break;
        case '\b':
            AOut += "\\b";
            break;
        case '\f':
            AOut += "\\f";
            break;
        case '\n':
            AOut += "\\n";
            break;
        case '\r':
            AOut += "\\r";
            break;
        case '\t':
            AOut += "\\t";
            break;
        default:
            if (cp < 0x20 || cp == 0x7F) {
                AOut += "\\u00";
                AOut += kHex[cp >> 4];
                AOut += kHex[cp & 0xF];
            } else {
                AOut += c;
            }
        }
    }
    AOut += '"';
}

std::string JsonString(std::string_view AUtf8) {
    std::string out;
    AppendJsonString(out, AUtf8);
    return out;
}

} // namespace vq
