// Conversion between host and recorded text (UTF-8) and the 8-bit text of the older file
// fields (Windows-1252).
#pragma once

#include "kolvex/platform/types.h"

#include <string_view>

namespace vq {

// Characters outside Windows-1252 become '?' (one byte per code point); malformed UTF-8
// bytes are taken as Latin-1 so that no input byte is lost silently.
AnsiString Utf8ToAnsi(std::string_view utf8);
// The same, adding the number of characters written as '?' to AReplaced.
AnsiString Utf8ToAnsi(std::string_view utf8, size_t& AReplaced);
// Whether the text is well-formed UTF-8.
bool IsValidUtf8(std::string_view utf8);
// Whether every character of the UTF-8 text has a byte in Windows-1252 (malformed bytes count
// as Latin-1, which it holds).
bool FitsAnsi(std::string_view utf8);
// The Windows-1252 byte of a code point, or -1 when it has none.
int UnicodeToAnsiChar(char32_t cp);
// Decodes the code point at utf8[AIndex] and moves AIndex past it; a malformed byte is taken
// as the Latin-1 character of its value, as Utf8ToAnsi takes it.
char32_t NextCodePoint(std::string_view utf8, size_t& AIndex);
std::string AnsiToUtf8(std::string_view ansi);
// The same in place; plain ASCII is left untouched without a copy.
void AnsiToUtf8InPlace(std::string& AText);
// AOut := the UTF-8 form of the 8-bit text, or its Windows-1252 form from UTF-8 when every
// character fits (false otherwise, AOut then undefined); AOut's memory is reused.
void AnsiToUtf8Into(std::string_view ansi, std::string& AOut);
bool Utf8ToAnsiExact(std::string_view utf8, std::string& AOut);
// The text with every malformed byte made the UTF-8 form of its Latin-1 character, so that the
// result is valid UTF-8 whatever it came from.
std::string ValidUtf8(std::string_view utf8);
// The Unicode code point of one Windows-1252 byte (the five unassigned bytes map to themselves).
char32_t AnsiCharToUnicode(unsigned char c);
// Decodes one well-formed UTF-8 sequence at s[i] (i < s.size()) into cp; answers its length, or
// 0 when malformed (overlong forms, surrogates and values beyond U+10FFFF count as malformed).
size_t DecodeUtf8(std::string_view s, size_t i, char32_t& cp);
// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, char32_t cp);

} // namespace vq
