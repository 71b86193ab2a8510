// The bar-data alphabet and the width classes.
#include "kolvex/barcode/bardata.h"

#include "kolvex/utils/internal/rounding.h"

namespace vq {

// Defines what each character of bar data means: a line type and one of four width classes.
// MakeBarcodeModules turns module and ratio into pixel widths, which BarInfo looks up for
// measuring and drawing alike.
double LimitedRatio(TVQBarcodeType type, double ratio) {
    double low = 0, high = 0;
    if (!RatioLimits(type, low, high)) return ratio;
    if (ratio < low) return low;
    if (ratio > high) return high;
    return ratio;
}

TVQBarcodeModules MakeBarcodeModules(TVQBarcodeType type, int32_t module, double ratio) {
    if (HasWholeModuleWidths(type)) return {module, module * 2, module * 3, module * 4};
    // Symbologies without a ratio limit take any ratio: the classes are clamped to 32 bits.
    const int64_t wide = RoundToInt32(static_cast<double>(module) * ratio);
    // Module 2 with ratio 2.5 gives 2, 5, 7 and 10, as 15 / 2 is cut to 7. The products are formed
    // in 64 bits, before the clamp.
    return {module, ClampToInt32(wide), ClampToInt32((wide * 3) / 2), ClampToInt32(wide * 2)};
}

TVQBarInfo BarInfo(char c, const TVQBarcodeModules& modules) {
    if (c >= '0' && c <= '3') return {modules[c - '0'], blFilled};
    if (c >= '5' && c <= '8') return {modules[c - '5'], blNotFilled};
    if (c >= 'A' && c <= 'D') return {modules[c - 'A'], blHalfFilled};
    // Any other character counts as a bar of class bw100.
    return {modules[bw100], blNotFilled};
}

int64_t BarDataWidth(std::string_view bars, const TVQBarcodeModules& modules) {
    int64_t width = 0;
    for (char c : bars)
        width += BarInfo(c, modules).Width;
    return width;
}

void AppendModuleWidths(std::string& bars, std::string_view widths, bool startWithSpace) {
    bool bar = !startWithSpace;
    for (char w : widths) {
        // Widths are the digits 1 to 4, alternating between bar and space: "121" starting with a
        // bar becomes "515".
        bars += static_cast<char>((bar ? '5' : '0') + (w - '1'));
        bar = !bar;
    }
}

std::string BarDataModules(std::string_view bars, int wideModules) {
    const TVQBarcodeModules modules = {1, wideModules, (wideModules * 3) / 2, wideModules * 2};
    std::string out;
    for (char c : bars) {
        const TVQBarInfo info = BarInfo(c, modules);
        const char mark = info.LineType == blFilled       ? '0'
                          : info.LineType == blHalfFilled ? 'h'
                                                          : '1';
        // One character per module: "515" with wideModules 2 gives "1001".
        out.append(static_cast<size_t>(info.Width), mark);
    }
    return out;
}

} // namespace vq
