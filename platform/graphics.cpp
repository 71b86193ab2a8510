// Pens, brushes and fonts: assignment, the point-size/height conversion and font-name resolution.
#include "kolvex/platform/graphics.h"

#include "kolvex/platform/textmeasure_p.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <strings.h>

namespace vq {

namespace {

// a * b / c rounded half away from zero, as the host's MulDiv (which answers -1 for c = 0).
// Results beyond the int32 range are clamped to +-INT32_MAX, so that negating one is defined.
int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
    if (c == 0) return -1;
    // The product of two 32-bit values always fits in 64 bits, so only the quotient needs
    // clamping.
    const int64_t p = static_cast<int64_t>(a) * b;
    const int64_t q = c;
    const int64_t absQ = q < 0 ? -q : q;
    const int64_t absP = p < 0 ? -p : p;
    // Adding half the divisor before dividing rounds to nearest: 10 * 96 / 72 is (960 + 36) / 72 =
    // 13. Working on absolute values makes negative results round the same way.
    const int64_t r = std::min<int64_t>((absP + absQ / 2) / absQ, INT32_MAX);
    return static_cast<int32_t>(((p < 0) != (q < 0)) ? -r : r);
}

} // namespace

void TPen::Assign(const TPen& other) {
    // Assigning equal values must neither move the change count nor call the handler. Otherwise
    // all fields are set first and Changed runs once, so the handler never sees a half-copied pen.
    if (FColor == other.FColor && FMode == other.FMode && FStyle == other.FStyle &&
        FWidth == other.FWidth)
        return;
    FColor = other.FColor;
    FMode = other.FMode;
    FStyle = other.FStyle;
    FWidth = other.FWidth;
    Changed();
}

void TBrush::Assign(const TBrush& other) {
    if (FColor == other.FColor && FStyle == other.FStyle) return;
    FColor = other.FColor;
    FStyle = other.FStyle;
    Changed();
}

TFont::TFont() = default;

int32_t TFont::GetSize() const {
    // The exact size is kept because the height is rounded: at 48 pixels per inch 10 points give
    // height -7, which would read back as 11. A positive height gives a negative size.
    return FSizeExact ? FExactSize : -MulDiv(FHeight, 72, FPixelsPerInch);
}

void TFont::SetSize(int32_t points) {
    const int32_t height = -MulDiv(points, FPixelsPerInch, 72);
    if (FSizeExact && FExactSize == points && FHeight == height) return;
    FHeight = height;
    FExactSize = points;
    FSizeExact = true;
    Changed();
}

void TFont::SetPixelsPerInch(int32_t v) {
    if (v <= 0 || v == FPixelsPerInch) return;
    // Must be read before the resolution changes, since a size derived from the height depends on
    // it. Height -13 at 96 is 10 points, which at 192 becomes -27. The font counts as sized in
    // points afterwards.
    const int32_t size = GetSize();
    FPixelsPerInch = v;
    SetSize(size);
}

void TFont::Assign(const TFont& other) {
    // With different resolutions, the fonts match when this one already holds the point size and
    // height that the copy below would give it.
    const bool sameHeight = other.FPixelsPerInch == FPixelsPerInch
                                ? FSizeExact == other.FSizeExact &&
                                      FExactSize == other.FExactSize && FHeight == other.FHeight
                                : FSizeExact && FExactSize == other.GetSize() &&
                                      FHeight == -MulDiv(FExactSize, FPixelsPerInch, 72);
    if (sameHeight && FName == other.FName && FColor == other.FColor &&
        FStyle.Bits() == other.FStyle.Bits() && FPitch == other.FPitch &&
        FCharset == other.FCharset)
        return;
    FName = other.FName;
    FColor = other.FColor;
    FStyle = other.FStyle;
    FPitch = other.FPitch;
    FCharset = other.FCharset;
    // The target keeps its own resolution; across resolutions the point size is what carries.
    FSizeExact = other.FSizeExact;
    FExactSize = other.FExactSize;
    if (other.FPixelsPerInch == FPixelsPerInch) {
        FHeight = other.FHeight;
    } else {
        // A source set by height is carried over as its rounded point size: -16 at 96 is 12
        // points, which gives -20 at 120.
        FExactSize = other.GetSize();
        FSizeExact = true;
        FHeight = -MulDiv(FExactSize, FPixelsPerInch, 72);
    }
    Changed();
}

double TFont::PixelHeight() const {
    if (FSizeExact && FExactSize > 0)
        return FExactSize * static_cast<double>(FPixelsPerInch) / 72.0;
    if (FHeight < 0) return -static_cast<double>(FHeight);
    // Height 0 stands for a default of 10 points, 13 pixels at 96 pixels per inch.
    if (FHeight == 0) return static_cast<double>(MulDiv(10, FPixelsPerInch, 72));
    return FHeight * detail::EmPerCellHeight(*this);
}

std::string ResolveFontFamily(const std::string& name) {
    static const struct {
        const char* Alias;
        const char* Family;
    } kAliases[] = {
        {"Arial", "Liberation Sans"},
        {"Helvetica", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Times", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"Courier", "Liberation Mono"},
    };
    // The whole name is compared without regard to case: "ARIAL" is replaced, while "Arial Narrow"
    // is returned unchanged.
    for (const auto& a : kAliases)
        if (strcasecmp(name.c_str(), a.Alias) == 0) return a.Family;
    return name;
}

} // namespace vq
