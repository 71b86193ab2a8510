// Colours as text: the names of the colour constants ("clRed", "clBtnFace") and "#RRGGBB".
#pragma once

#include "kolvex/platform/types.h"

#include <string>
#include <string_view>
#include <vector>

namespace vq {

// The constant's name for colours that have one (standard, system, clNone, clDefault), else
// "#RRGGBB" (red first, unlike the 0x00BBGGRR value).
std::string ColorToString(TColor color);
// A constant's name (case ignored), "#RRGGBB", or a decimal or "$"/"0x" hexadecimal value in
// the host form; false, leaving color unchanged, for anything else.
bool StringToColor(std::string_view text, TColor& color);
// Only the constants' names; false for other texts.
bool IdentToColor(std::string_view name, TColor& color);
bool ColorToIdent(TColor color, std::string& name);
// The constants' names in table order (standard colours, system colours, clNone, clDefault).
std::vector<std::string> ColorIdents();

} // namespace vq
