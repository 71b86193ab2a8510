// Conversion between host text (UTF-8) and 8-bit recorded text (Windows-1252).
#pragma once

#include "kolvex/platform/types.h"

#include <string_view>

namespace vq {

// Characters outside Windows-1252 become '?' (one byte per code point); malformed UTF-8
// bytes are taken as Latin-1 so that no input byte is lost silently.
AnsiString Utf8ToAnsi(std::string_view utf8);
std::string AnsiToUtf8(std::string_view ansi);
// The Unicode code point of one Windows-1252 byte (the five unassigned bytes map to themselves).
char32_t AnsiCharToUnicode(unsigned char c);
// Decodes one well-formed UTF-8 sequence at s[i] (i < s.size()) into cp; answers its length, or
// 0 when malformed (overlong forms, surrogates and values beyond U+10FFFF count as malformed).
size_t DecodeUtf8(std::string_view s, size_t i, char32_t& cp);
// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, char32_t cp);

} // namespace vq
