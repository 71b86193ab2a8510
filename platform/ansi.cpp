// Windows-1252 <-> UTF-8 conversion with the exact code-page table.
#include "kolvex/platform/ansi.h"

#include <array>

namespace vq {

namespace {

// Bytes 0x80..0x9F; the five unassigned bytes stand for the C1 controls of the same value.
constexpr char32_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

size_t DecodeUtf8(std::string_view s, size_t i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    size_t len;
    char32_t min;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

int UnicodeToAnsiChar(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp) return 0x80 + i;
    return -1;
}

char32_t NextCodePoint(std::string_view utf8, size_t& AIndex) {
    char32_t cp;
    const size_t len = DecodeUtf8(utf8, AIndex, cp);
    if (len == 0) return static_cast<unsigned char>(utf8[AIndex++]);
    AIndex += len;
    return cp;
}

bool IsValidUtf8(std::string_view utf8) {
    for (size_t i = 0; i < utf8.size();) {
        if (static_cast<unsigned char>(utf8[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t cp;
        const size_t len = DecodeUtf8(utf8, i, cp);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

bool FitsAnsi(std::string_view utf8) {
    for (size_t i = 0; i < utf8.size();) {
        if (static_cast<unsigned char>(utf8[i]) < 0x80) {
            ++i;
            continue;
        }
        if (UnicodeToAnsiChar(NextCodePoint(utf8, i)) < 0) return false;
    }
    return true;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

char32_t AnsiCharToUnicode(unsigned char c) {
    return (c >= 0x80 && c < 0xA0) ? kHigh[c - 0x80] : static_cast<char32_t>(c);
}

AnsiString Utf8ToAnsi(std::string_view utf8) {
    size_t replaced = 0;
    return Utf8ToAnsi(utf8, replaced);
}

AnsiString Utf8ToAnsi(std::string_view utf8, size_t& AReplaced) {
    // ASCII is the same in both: copied as it is up to the first other byte.
    size_t ascii = 0;
    while (ascii < utf8.size() && static_cast<unsigned char>(utf8[ascii]) < 0x80)
        ++ascii;
    if (ascii == utf8.size()) return AnsiString(utf8);
    AnsiString out;
    out.reserve(utf8.size());
    out.append(utf8.data(), ascii);
    for (size_t i = ascii; i < utf8.size();) {
        char32_t cp;
        const size_t len = DecodeUtf8(utf8, i, cp);
        if (len == 0) {
            // A stray byte keeps its value: text that was already 8-bit stays intact.
            out += utf8[i];
            ++i;
            continue;
        }
        const int b = UnicodeToAnsiChar(cp);
        if (b < 0) ++AReplaced;
        out += b < 0 ? '?' : static_cast<char>(b);
        i += len;
    }
    return out;
}

std::string AnsiToUtf8(std::string_view ansi) {
    size_t ascii = 0;
    while (ascii < ansi.size() && static_cast<unsigned char>(ansi[ascii]) < 0x80)
        ++ascii;
    if (ascii == ansi.size()) return std::string(ansi);
    std::string out;
    out.reserve(ansi.size() + ansi.size() / 4);
    for (unsigned char c : ansi)
        AppendUtf8(out, AnsiCharToUnicode(c));
    return out;
}

std::string ValidUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();)
        AppendUtf8(out, NextCodePoint(utf8, i));
    return out;
}

void AnsiToUtf8Into(std::string_view ansi, std::string& AOut) {
    AOut.clear();
    AOut.reserve(ansi.size() + ansi.size() / 4);
    for (unsigned char c : ansi)
        if (c < 0x80)
            AOut.push_back(static_cast<char>(c));
        else
            AppendUtf8(AOut, AnsiCharToUnicode(c));
}

bool Utf8ToAnsiExact(std::string_view utf8, std::string& AOut) {
    AOut.clear();
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            AOut.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        const int b = UnicodeToAnsiChar(NextCodePoint(utf8, i));
        if (b < 0) return false;
        AOut.push_back(static_cast<char>(b));
    }
    return true;
}

void AnsiToUtf8InPlace(std::string& AText) {
    for (unsigned char c : AText)
        if (c >= 0x80) {
            AText = AnsiToUtf8(AText);
            return;
        }
}

} // namespace vq
