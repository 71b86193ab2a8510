// Page text for the printer: recorded text decoded once, control bytes made blanks, accents
// overprinted or taken out, and characters encoded in the printer's character table.
#include "kolvex/filters/draft/drafttext.h"

#include "kolvex/platform/ansi.h"
#include "kolvex/utils/justify.h"

#include <array>

namespace vq {

namespace {

// The upper halves (bytes 128 to 255) of the IBM PC code pages, as Unicode.
constexpr std::array<char16_t, 128> kPC437 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// The index is the byte minus 128, and EncodeForPrinter searches for the character to find its
// byte: U+00E9 stands at index 2 and goes out as byte 130. The order of the entries is therefore
// the mapping itself.
constexpr std::array<char16_t, 128> kPC850 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557,
    0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB,
    0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9,
    0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};
// PC858 is PC850 with the euro in place of the dotless i (byte 0xD5).
constexpr std::array<char16_t, 128> kPC858 = [] {
    std::array<char16_t, 128> table = kPC850;
    // Index 85 is the entry replaced; the dotless i is then found nowhere in this table and prints
    // as '?'.
    table[0xD5 - 0x80] = 0x20AC;
    return table;
}();

// A null result is the signal for cpSystem: EncodeForPrinter then goes on to the line-drawing
// bytes and the Windows-1252 conversion.
const std::array<char16_t, 128>* UpperHalf(TVQDraftCodePage ACodePage) {
    switch (ACodePage) {
    case TVQDraftCodePage::cpPC437:
        return &kPC437;
    case TVQDraftCodePage::cpPC850:
        return &kPC850;
    case TVQDraftCodePage::cpPC858:
        return &kPC858;
    default:
        return nullptr;
    }
}

// Line-drawing characters under the system code page: the bytes of the printers' graphic table.
char LineCharByte(char32_t c) {
    // Zero stands for no line-drawing character, which the caller tests as false; none of the
    // bytes returned here is zero.
    switch (c) {
    case U'\u2500':
        return static_cast<char>(196);
    case U'\u2550':
        return static_cast<char>(205);
    case U'\u2502':
        return static_cast<char>(179);
    case U'\u2551':
        return static_cast<char>(186);
    case U'\u2588':
        return static_cast<char>(219);
    default:
        return 0;
    }
}

bool IsControl(char32_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0);
}

// The accented letters, their base letters and their marks (by kind).
constexpr std::u32string_view kAccented =
    U"\u00E1\u00E0\u00E3\u00E2\u00E4\u00C1\u00C0\u00C3\u00C2\u00C4"
    U"\u00E9\u00E8\u00EA\u00EB\u00C9\u00C8\u00CA\u00CB"
    U"\u00ED\u00EC\u00EE\u00EF\u00CD\u00CC\u00CE\u00CF"
    U"\u00F3\u00F2\u00F5\u00F4\u00F6\u00D3\u00D2\u00D5\u00D4\u00D6"
    U"\u00FA\u00F9\u00FB\u00FC\u00DA\u00D9\u00DB\u00DC\u00E7\u00C7\u00BA\u00AA";
// This string, kAccented and kMark run in parallel, 48 characters each, and FormDraftText uses one
// index for all three. Index 12, for example, is U+00EA, 'e' and '^'. A letter added to one must
// be added at the same place in the others.
constexpr std::u32string_view kBase = U"aaaaaAAAAAeeeeEEEEiiiiIIIIoooooOOOOOuuuuUUUUcCoa";
// Acute, grave, tilde, circumflex, diaeresis, cedilla, ordinal: ' ` ~ ^ U+00A8 , _
constexpr std::u32string_view kMark =
    U"'`~^\u00A8'`~^\u00A8'`^\u00A8'`^\u00A8'`^\u00A8'`^\u00A8'`~^\u00A8'`~^\u00A8"
    U"'`^\u00A8'`^\u00A8,,__";

} // namespace

std::u32string DecodeRecordedText(const AnsiString& AText) {
    // Recorded text is UTF-8; a malformed byte is the Latin-1 character of its value.
    std::u32string out;
    out.reserve(AText.size());
    // No increment here: NextCodePoint moves i past what it has read.
    for (size_t i = 0; i < AText.size();)
        out.push_back(NextCodePoint(AText, i));
    return out;
}

std::string EncodeForPrinter(char32_t AChar, TVQDraftCodePage ACodePage) {
    // Tested before the ASCII shortcut, which would otherwise pass codes such as ESC (0x1B)
    // straight through.
    if (IsControl(AChar)) return " ";
    if (AChar < 0x80) return std::string(1, static_cast<char>(AChar));
    if (const auto* upper = UpperHalf(ACodePage)) {
        for (size_t i = 0; i < upper->size(); ++i)
            if ((*upper)[i] == AChar) return std::string(1, static_cast<char>(128 + i));
        // With a code page selected, a character outside its table ends here and does not try the
        // cpSystem steps below.
        return "?";
    }
    // Looked up before the conversion because Windows-1252 has no box-drawing characters.
    if (const char line = LineCharByte(AChar)) return std::string(1, line);
    const AnsiString ansi = Utf8ToAnsi([&] {
        std::string utf8;
        AppendUtf8(utf8, AChar);
        return utf8;
    }());
    // Only a one-byte result is accepted, so like the branches above this one answers exactly one
    // byte for a character.
    return ansi.size() == 1 ? ansi : "?";
}

std::string FormDraftText(std::u32string_view AText, TVQDraftAccentMethod AMethod,
                          const std::string& ABackspace, TVQDraftCodePage ACodePage) {
    std::string out;
    out.reserve(AText.size());
    for (const char32_t c : AText) {
        // npos serves both cases that need no accent work: amSustain, which skips the search, and
        // a character not in kAccented.
        const size_t i = AMethod == amSustain ? std::u32string_view::npos : kAccented.find(c);
        if (i == std::u32string_view::npos) {
            out += EncodeForPrinter(c, ACodePage);
            continue;
        }
        // The mark goes first and ABackspace returns the head, so the base letter lands on it:
        // U+00EA gives '^', ABackspace, 'e'. The mark is encoded too because U+00A8 is not ASCII;
        // under cpPC850 it is byte 249.
        if (AMethod == amOverwrite) out += EncodeForPrinter(kMark[i], ACodePage) + ABackspace;
        out += EncodeForPrinter(kBase[i], ACodePage);
    }
    return out;
}

std::u32string JustifiedDraftText(const std::u32string& AText, int64_t ABlanks) {
    std::string utf8;
    for (const char32_t c : AText)
        AppendUtf8(utf8, c);
    // JustifiedText is given UTF-8, so the text is converted there and back.
    utf8 = JustifiedText(utf8, ABlanks);
    std::u32string out;
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        const size_t n = DecodeUtf8(utf8, i, cp);
        out.push_back(cp);
        // Steps at least one byte even when DecodeUtf8 reports a length of 0, or the loop would
        // never end.
        i += n ? n : 1;
    }
    return out;
}

} // namespace vq
