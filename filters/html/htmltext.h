// Texts of HTML documents, each escaped for the place it goes: element text, attribute values,
// relative links to sibling files and font names in the style sheet.
#pragma once

#include "kolvex/metafile/metarecords.h"
#include "kolvex/platform/types.h"

#include <string>
#include <string_view>

namespace vq {

// Recorded text (UTF-8) as the documents are written in: a malformed byte becomes the character
// it stands for in Latin-1, so the document is always well-formed UTF-8.
std::string HTMLRecordedText(const AnsiString& AText);

// Red, green and blue as two upper-case hexadecimal digits each: FF0000 for red.
std::string ColorToHex(const TVQMetaColor& AColor);

// UTF-8 text as element text: "&", "<" and ">" become references, every character from U+00A0
// to U+00FF its named entity ("&eacute;"), the double quote and other characters stay. Control
// characters, which no document may hold, are left out, and malformed UTF-8 becomes U+FFFD.
std::string EncodeISO(std::string_view AText);
// As EncodeISO, appended to AOut.
void AppendEncodeISO(std::string& AOut, std::string_view AText);

// UTF-8 text as a double-quoted attribute value: EncodeISO and the double quote as "&quot;".
std::string HTMLAttributeText(std::string_view AText);

// A file name (no folder) as a relative URL: every byte but letters, digits and "-._~" as %XX,
// so blanks, "#", "%", "?", ":" and quotes name the file and nothing else.
std::string HTMLFileURL(std::string_view AFileName);

// A font name as a double-quoted CSS family name: quotes, backslashes, angle brackets, braces,
// semicolons and control characters are left out, so the name can neither end its string nor
// its style sheet.
std::string CSSFontFamily(std::string_view AName);

} // namespace vq
