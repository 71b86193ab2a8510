// The name table of the colour constants.
#include "kolvex/platform/colornames.h"

#include "kolvex/platform/stringlist.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace vq {

namespace {

// Converts colour values to text and back through one constant table of names, which is searched
// from the front. Going out, a value found in the table gives its name and other values give a "#"
// or "$" form. Going in, the name is tried first, then the "#", "$", "0x" and decimal forms, so
// StringToColor reads back what ColorToString writes. Apart from the table nothing is shared, and
// calls can come in any order.
struct TColorName {
    TColor Value;
    const char* Name;
};

// The order here is the order ColorIdents returns. The array size must match the number of
// entries: with too few, the last ones would have a null Name, which the lookups read.
constexpr std::array<TColorName, 43> kColors{{
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clScrollBar, "clScrollBar"},
    {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"},
    {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"},
    {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"},
    {clActiveBorder, "clActiveBorder"},
    {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"},
    {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
}};

// Accepts one to eight hex digits, which fit 32 bits. The end check rejects a partial parse such
// as "12G4", but value may already hold 0x12 by then, so callers pass a local.
bool HexValue(std::string_view digits, uint32_t& value) {
    if (digits.empty() || digits.size() > 8) return false;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    return ec == std::errc() && end == digits.data() + digits.size();
}

} // namespace

bool ColorToIdent(TColor color, std::string& name) {
    for (const auto& entry : kColors)
        if (entry.Value == color) {
            name = entry.Name;
            return true;
        }
    return false;
}

std::vector<std::string> ColorIdents() {
    std::vector<std::string> names;
    for (const auto& entry : kColors)
        names.emplace_back(entry.Name);
    return names;
}

bool IdentToColor(std::string_view name, TColor& color) {
    for (const auto& entry : kColors)
        if (SameText(entry.Name, name)) {
            color = entry.Value;
            return true;
        }
    return false;
}

std::string ColorToString(TColor color) {
    std::string name;
    if (ColorToIdent(color, name)) return name;
    if ((color & 0xFF000000) != 0) {
        // Not an RGB value: keep the host form so it reads back unchanged.
        char buffer[16];
        // Formatted as unsigned so that the bits survive: an unnamed 0x02000001 becomes
        // "$02000001", and StringToColor casts it back.
        std::snprintf(buffer, sizeof buffer, "$%08X", static_cast<uint32_t>(color));
        return buffer;
    }
    // Exactly "#", six digits and the terminating zero.
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", GetRValue(color), GetGValue(color),
                  GetBValue(color));
    return buffer;
}

bool StringToColor(std::string_view text, TColor& color) {
    text = TrimBlanks(text);
    if (IdentToColor(text, color)) return true;
    uint32_t value = 0;
    // The length must be 7, so "#FFF" falls through to the decimal parse and fails there.
    if (text.size() == 7 && text[0] == '#') {
        if (!HexValue(text.substr(1), value)) return false;
        // Red is the high byte in the text but the low byte in the value: "#FF8000" gives RGB(255,
        // 128, 0), stored as 0x000080FF.
        color = RGB(static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
                    static_cast<uint8_t>(value));
        return true;
    }
    if (text.size() > 1 && text[0] == '$') {
        if (!HexValue(text.substr(1), value)) return false;
        color = static_cast<TColor>(value);
        return true;
    }
    // from_chars takes no "0x" prefix in base 16, so it is cut off first.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        if (!HexValue(text.substr(2), value)) return false;
        color = static_cast<TColor>(value);
        return true;
    }
    // Parsed into a local so that "12abc", which stops after 12, leaves color alone. A leading
    // minus is accepted, a plus is not.
    int32_t decimal = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(first, last, decimal);
    if (text.empty() || ec != std::errc() || end != last) return false;
    color = decimal;
    return true;
}

} // namespace vq
