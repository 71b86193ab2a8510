// The one place where the spreadsheet writers learn how recorded text is encoded: both store
// Unicode, taken from here.
#pragma once

#include "kolvex/platform/types.h"

#include <string>
#include <string_view>

namespace vq {

// A recorded text (UTF-8) with a malformed byte made its Latin-1 character.
std::string XLSRecordedText(const AnsiString& AText);

// UTF-8 as UTF-16 code units, at most AMaxUnits of them (a pair is never cut). Malformed bytes
// are taken as Latin-1, so no byte is lost silently.
std::u16string XLSUtf16(std::string_view AUtf8, size_t AMaxUnits);
// The UTF-8 of the same text cut to at most AMaxUnits UTF-16 code units.
std::string XLSCutUtf8(std::string_view AUtf8, size_t AMaxUnits);

} // namespace vq
