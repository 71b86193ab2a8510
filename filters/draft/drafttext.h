// Page text on its way to the printer: decoded from the recorded form at one point, then encoded
// for the printer's character table with control bytes sent as blanks.
#pragma once

#include "kolvex/filters/draft/drafttypes.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vq {

// Recorded page text (UTF-8) as Unicode; the only place that knows the recorded form.
std::u32string DecodeRecordedText(const AnsiString& AText);

// The printer bytes of one character: control characters (C0, DEL, C1) become a blank, so data
// cannot move the head or reset the printer; a character the table lacks becomes '?'. Under
// cpSystem the line-drawing characters ─ ═ │ ║ █ become the graphic-table bytes 196, 205, 179,
// 186 and 219.
std::string EncodeForPrinter(char32_t AChar, TVQDraftCodePage ACodePage);

// A text piece's bytes by the accent method: under amOverwrite an accented letter goes as its
// mark, ABackspace and its base letter; under amTakeOut as its base letter; amSustain keeps it.
std::string FormDraftText(std::u32string_view AText, TVQDraftAccentMethod AMethod,
                          const std::string& ABackspace, TVQDraftCodePage ACodePage);

// The text widened by ABlanks blanks in its inner gaps, as justified lines are.
std::u32string JustifiedDraftText(const std::u32string& AText, int64_t ABlanks);

} // namespace vq
