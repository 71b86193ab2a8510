// Escaping of the texts that go into HTML documents, one routine per place.
#include "kolvex/filters/html/htmltext.h"

#include "kolvex/platform/ansi.h"

namespace vq {

namespace {

// The HTML 4 names of U+00A0 to U+00FF, the upper half of ISO 8859-1.
constexpr const char* kLatin1Names[96] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",
    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn",
    "sup2",   "sup3",   "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",
    "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde",
    "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave",
    "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde",
    "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",
    "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
    "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",   "eth",
    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
    "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

// Characters a document may not hold as text (HTML's control characters and noncharacters).
bool Forbidden(char32_t c) {
    // These four controls are let through first, because the range test on the next line would
    // otherwise drop them along with the rest below 0x20.
    if (c == '\t' || c == '\n' || c == '\f' || c == '\r') return false;
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
    // The mask clears the lowest bit of the low 16, so the last two code points of every plane
    // match: U+FFFE and U+FFFF, but also U+1FFFE and U+1FFFF.
    return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
}

constexpr char kHex[] = "0123456789ABCDEF";

} // namespace

std::string HTMLRecordedText(const AnsiString& AText) {
    return ValidUtf8(AText);
}

std::string ColorToHex(const TVQMetaColor& AColor) {
    std::string hex(6, '0');
    const uint8_t parts[3] = {AColor.Red, AColor.Green, AColor.Blue};
    for (int i = 0; i < 3; ++i) {
        // The high half of the byte comes first, so 10 gives "0A" and the result has six digits
        // whatever the values: 255, 128, 0 gives "FF8000". No "#" is included.
        hex[2 * i] = kHex[parts[i] >> 4];
        hex[2 * i + 1] = kHex[parts[i] & 15];
    }
    return hex;
}

void AppendEncodeISO(std::string& AOut, std::string_view AText) {
    for (size_t i = 0; i < AText.size();) {
        const auto b = static_cast<unsigned char>(AText[i]);
        // Plain ASCII, the bulk of every report, goes through without decoding.
        if (b >= 0x20 && b < 0x7F) {
            switch (b) {
            case '&':
                AOut += "&amp;";
                break;
            case '<':
                AOut += "&lt;";
                break;
            case '>':
                AOut += "&gt;";
                break;
            default:
                AOut += static_cast<char>(b);
            }
            ++i;
            continue;
        }
        // Control bytes below 0x20 and 0x7F come here too, so that Forbidden decides on them as on
        // any decoded character.
        char32_t c = 0;
        const size_t len = DecodeUtf8(AText, i, c);
        if (len == 0) {
            AOut += "\xEF\xBF\xBD"; // U+FFFD for a byte that starts no character
            // Only the one byte is skipped, so decoding resumes at the very next one. Without this
            // step a zero length would keep the loop in place.
            ++i;
            continue;
        }
        // The table starts at U+00A0, hence the offset: U+00E9 is entry 73, "eacute".
        if (c >= 0xA0 && c <= 0xFF) {
            AOut += '&';
            AOut += kLatin1Names[c - 0xA0];
            AOut += ';';
        } else if (!Forbidden(c)) {
            // The source bytes are copied as they stand. A forbidden character adds nothing, yet
            // is still stepped over below.
            AOut.append(AText.substr(i, len));
        }
        i += len;
    }
}

std::string EncodeISO(std::string_view AText) {
    std::string out;
    out.reserve(AText.size());
    AppendEncodeISO(out, AText);
    return out;
}

std::string HTMLAttributeText(std::string_view AText) {
    // The quotes are replaced after EncodeISO; the other way round, the ampersand of "&quot;"
    // would itself be escaped. An apostrophe stays as it is, so the value belongs between double
    // quotes.
    const std::string text = EncodeISO(AText);
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c == '"')
            out += "&quot;";
        else
            out += c;
    return out;
}

std::string HTMLFileURL(std::string_view AFileName) {
    std::string out;
    out.reserve(AFileName.size());
    for (char ch : AFileName) {
        // Where char is signed, a byte from 0x80 on would be negative and its shifted value would
        // index outside kHex. As unsigned, the UTF-8 bytes C3 A9 become "%C3%A9".
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string CSSFontFamily(std::string_view AName) {
    // The surrounding quotes are part of the result, so callers add none. Bytes from 0x80 on are
    // kept, which leaves UTF-8 names whole; an empty name gives just the two quotes.
    std::string out = "\"";
    for (char ch : AName) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F || ch == '"' || ch == '\'' || ch == '\\' || ch == '<' ||
            ch == '>' || ch == '{' || ch == '}' || ch == ';')
            continue;
        out += ch;
    }
    out += '"';
    return out;
}

} // namespace vq
