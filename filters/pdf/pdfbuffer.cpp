// Number formats and string escapes of the PDF writer.
#include "kolvex/filters/pdf/pdfbuffer_p.h"

#include "kolvex/platform/datetime.h"

#include "kolvex/platform/ansi.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace vq {

void TVQPDFBuffer::AppendInt(int64_t v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    FData.append(buf, r.ptr);
}

char* TVQPDFBuffer::FormatFloat(char* AOut, double v) {
    // Values that do not fit the scaled integer (or are not numbers) are not coordinates a page
    // can hold; they are written as the largest number the format allows.
    if (!(std::fabs(v) < 9.0e14)) v = std::isnan(v) ? 0.0 : (v < 0 ? -9.0e14 : 9.0e14);
    // Rounded half away from zero (as llround, without the library call: x - trunc(x) is exact).
    const double x = v * 10000.0;
    double r = std::trunc(x);
    if (std::fabs(x - r) >= 0.5) r += x < 0 ? -1.0 : 1.0;
    int64_t scaled = static_cast<int64_t>(r);
    char* p = AOut;
    if (scaled == 0) {
        *p++ = '0';
        return p;
    }
    if (scaled < 0) {
        *p++ = '-';
        scaled = -scaled;
    }
    p = std::to_chars(p, AOut + kFloatChars, scaled / 10000).ptr;
    int frac = static_cast<int>(scaled % 10000);
    if (frac == 0) return p;
    int n = 4;
    while (frac % 10 == 0) {
        frac /= 10;
        --n;
    }
    *p = '.';
    for (int i = n; i >= 1; --i) {
        p[i] = static_cast<char>('0' + frac % 10);
        frac /= 10;
    }
    return p + n + 1;
}

char* TVQPDFBuffer::FormatQuarters(char* AOut, int64_t AQuarters) {
    char* p = AOut;
    if (AQuarters < 0) {
        *p++ = '-';
        AQuarters = -AQuarters;
    }
    p = std::to_chars(p, AOut + kFloatChars, AQuarters / 4).ptr;
    static constexpr std::string_view kFractions[4] = {"", ".25", ".5", ".75"};
    const std::string_view f = kFractions[AQuarters % 4];
    std::memcpy(p, f.data(), f.size());
    return p + f.size();
}

void TVQPDFBuffer::AppendColorByte(uint8_t v) {
    // The 256 fractions are few: formatted once.
    struct Table {
        std::string Text[256];
        Table() {
            for (int i = 0; i < 256; ++i) {
                TVQPDFBuffer b;
                b.AppendFloat(i / 255.0);
                Text[i] = b.Data();
            }
        }
    };
    static const Table table;
    FData.append(table.Text[v]);
}

std::string PDF_FloatToStr(double AValue) {
    TVQPDFBuffer b;
    b.AppendFloat(AValue);
    return b.Data();
}

std::string PDF_IndirectObjStr(int32_t AObject) {
    return std::to_string(AObject) + " 0 R";
}

std::string PDF_Zeros(int64_t AValue, int AWidth) {
    std::string s = std::to_string(AValue);
    if (static_cast<int>(s.size()) < AWidth)
        s.insert(0, static_cast<size_t>(AWidth) - s.size(), '0');
    return s;
}

std::string PDF_CurrentDateTimeStr() {
    // The platform's clock, so a fixed clock fixes the document's date too.
    TDateParts d;
    TTimeParts t;
    DecodeDateTime(Now(), d, t);
    char buf[32];
    std::snprintf(buf, sizeof buf, "D:%04d%02d%02d%02d%02d%02d", d.Year, d.Month, d.Day, t.Hour,
                  t.Minute, t.Second);
    return buf;
}

namespace {

void AppendOctal(unsigned char c, std::string& AOut) {
    const char e[4] = {'\\', static_cast<char>('0' + (c >> 6)),
                       static_cast<char>('0' + ((c >> 3) & 7)), static_cast<char>('0' + (c & 7))};
    AOut.append(e, 4);
}

// PDFDocEncoding codes of the Windows-1252 bytes 0x80..0x9F (PDF 1.7, Annex D.2); 0 where the
// code page leaves the byte unassigned. Bytes from 0xA0 on have the same code in both.
constexpr unsigned char kWinToPdfDoc[32] = {
    0xA0, 0,    0x91, 0x86, 0x8C, 0x83, 0x81, 0x82, 0x1A, 0x8B, 0x97, 0x88, 0x96, 0, 0x99, 0,
    0,    0x8F, 0x90, 0x8D, 0x8E, 0x80, 0x85, 0x84, 0x1F, 0x92, 0x9D, 0x89, 0x9C, 0, 0x9E, 0x98};

bool StartsEscape(std::string_view s, size_t i) {
    if (i + 1 >= s.size()) return false;
    const char n = s[i + 1];
    return n == 'n' || n == 'r' || n == 't' || n == 'b' || n == 'f' || n == '(' || n == ')' ||
           n == '\\' || (n >= '0' && n <= '7');
}

} // namespace

void PDF_EncodeText(std::string_view AText, TVQPDFBuffer& AOut) {
    std::string& out = AOut.Data();
    size_t run = 0;
    for (size_t i = 0; i < AText.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(AText[i]);
        if (c >= 32 && c != 127 && c != '(' && c != ')' && c != '\\') continue;
        out.append(AText.data() + run, i - run);
        run = i + 1;
        if (c < 32 || c == 127) {
            AppendOctal(c, out);
        } else {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        }
    }
    out.append(AText.data() + run, AText.size() - run);
}

std::string PDF_EncodeText(std::string_view AText) {
    TVQPDFBuffer b;
    PDF_EncodeText(AText, b);
    return b.Data();
}

namespace {

// A text beyond Windows-1252 as a UTF-16BE text string with its byte-order mark (PDF 1.7,
// 7.9.2.2); the bytes are escaped, and a backslash is a character like any other.
std::string EncodeUtf16Text(std::string_view AUtf8) {
    std::string out;
    auto byte = [&](unsigned c) {
        if (c == '(' || c == ')' || c == '\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else if (c >= 32 && c < 127) {
            out.push_back(static_cast<char>(c));
        } else {
            AppendOctal(static_cast<unsigned char>(c), out);
        }
    };
    auto unit = [&](unsigned u) {
        byte(u >> 8);
        byte(u & 0xFF);
    };
    unit(0xFEFF);
    for (size_t i = 0; i < AUtf8.size();) {
        const char32_t cp = NextCodePoint(AUtf8, i);
        if (cp >= 0x10000) {
            unit(0xD800 + ((cp - 0x10000) >> 10));
            unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            unit(cp);
        }
    }
    return out;
}

} // namespace

std::string PDF_EncodeInfoText(std::string_view AUtf8) {
    if (!FitsAnsi(AUtf8)) return EncodeUtf16Text(AUtf8);
    const AnsiString text = Utf8ToAnsi(AUtf8);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\\') {
            if (StartsEscape(text, i)) {
                // A valid escape is kept as the caller wrote it, with the byte it escapes.
                out.push_back('\\');
                out.push_back(text[++i]);
            } else {
                out.append("\\\\");
            }
        } else if (c == '(' || c == ')') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else if (c >= 32 && c < 127) {
            out.push_back(static_cast<char>(c));
        } else {
            if (c >= 0x80 && c < 0xA0)
                c = kWinToPdfDoc[c - 0x80] != 0 ? kWinToPdfDoc[c - 0x80] : '?';
            if (c == '?')
                out.push_back('?');
            else
                AppendOctal(c, out);
        }
    }
    return out;
}

} // namespace vq
