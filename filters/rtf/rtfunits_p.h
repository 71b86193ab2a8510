// Pieces of the RTF writer shared by its files: units, escapes, the picture payload.
#pragma once

#include "kolvex/platform/types.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vq::rtf {

// Twips of a length in pixels (96 per inch): 1440 / 96 = 15 per pixel.
inline int64_t Twips(int64_t APixels) {
    return APixels * 15;
}
// Hundredths of a millimetre of a length in pixels (26.46875 per pixel), halves to even.
int64_t HundredthsOfMm(int64_t APixels);

// Recorded text (UTF-8) as RTF body text: "\", "{" and "}" escaped, a line break as \line, a
// tab as \tab, other control characters as a blank, Windows-1252 characters beyond ASCII as
// \'hh and every other character as \uN followed by '?'.
void AppendEscapedText(std::string& AOut, const AnsiString& AText);
// A font name for the font table: the characters that end or open an entry become blanks.
std::string FontTableName(std::string_view AName);

// The Windows language identifier of a primary language (the default sublanguage).
int LanguageId(int APrimaryLanguage);

// Appends AData (hexadecimal text) in pieces, starting a new line once a line passes
// 128 characters.
class THexLines {
public:
    explicit THexLines(std::string& AOut) : FOut(AOut) {}
    void Write(std::string_view AText);

private:
    std::string& FOut;
    size_t FCount = 0;
};

// A number's bytes as 2 * ABytes upper-case hexadecimal digits, least significant byte first.
std::string LittleEndianHex(uint32_t AValue, int ABytes);
// Every byte as two upper-case hexadecimal digits.
void AppendHexBytes(THexLines& AOut, std::string_view ABytes);

// The placeable form of the described picture: a Windows metafile of one stretch-DIB record
// around the 8-bit bitmap file ABmp (its 14-byte file header included), as hexadecimal text.
void AppendMetafileHex(THexLines& AOut, std::string_view ABmp, int32_t AWidth, int32_t AHeight);

} // namespace vq::rtf
