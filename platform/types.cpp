// Rectangle arithmetic and the resolution of system colours to RGB.
#include "kolvex/platform/types.h"

#include <algorithm>

namespace vq {

bool IntersectRect(TRect& result, const TRect& a, const TRect& b) {
    TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
    if (r.IsEmpty() || a.IsEmpty() || b.IsEmpty()) {
        result = TRect{};
        return false;
    }
    result = r;
    return true;
}

namespace {

// The default desktop scheme of the host (index = system colour number). Fixed here so that
// headless runs resolve every system colour to the same bytes on every machine.
constexpr TColor kSystemPalette[] = {
    RGB(200, 200, 200), // 0 scroll bar
    RGB(0, 0, 0),       // 1 desktop background
    RGB(153, 180, 209), // 2 active caption
    RGB(191, 205, 219), // 3 inactive caption
    RGB(240, 240, 240), // 4 menu
    RGB(255, 255, 255), // 5 window
    RGB(100, 100, 100), // 6 window frame
    RGB(0, 0, 0),       // 7 menu text
    RGB(0, 0, 0),       // 8 window text
    RGB(0, 0, 0),       // 9 caption text
    RGB(180, 180, 180), // 10 active border
    RGB(244, 247, 252), // 11 inactive border
    RGB(171, 171, 171), // 12 application work space
    RGB(51, 153, 255),  // 13 highlight
    RGB(255, 255, 255), // 14 highlight text
    RGB(240, 240, 240), // 15 button face
    RGB(160, 160, 160), // 16 button shadow
    RGB(109, 109, 109), // 17 grey text
    RGB(0, 0, 0),       // 18 button text
    RGB(67, 78, 84),    // 19 inactive caption text
    RGB(255, 255, 255), // 20 button highlight
    RGB(105, 105, 105), // 21 3-D dark shadow
    RGB(227, 227, 227), // 22 3-D light
    RGB(0, 0, 0),       // 23 tool-tip text
    RGB(255, 255, 225), // 24 tool-tip background
    RGB(0, 0, 0),       // 25 (unused)
    RGB(0, 102, 204),   // 26 hot-tracked item
    RGB(185, 209, 234), // 27 active caption gradient
    RGB(215, 228, 242), // 28 inactive caption gradient
    RGB(51, 153, 255),  // 29 menu highlight
    RGB(240, 240, 240), // 30 menu bar
};

} // namespace

TColor ColorToRGB(TColor color) {
    if (color < 0) {
        const unsigned index = static_cast<uint32_t>(color) & 0xFFu;
        if (index < std::size(kSystemPalette)) return kSystemPalette[index];
        return clBlack;
    }
    // The high byte carries flags (palette-relative, clNone, clDefault) that have no colour.
    return color & 0x00FFFFFF;
}

} // namespace vq
