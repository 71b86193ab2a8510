// Pens, brushes and fonts of the platform layer with their enumerations.
#pragma once

#include "kolvex/platform/persistent.h"
#include "kolvex/platform/types.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vq {

enum TPenMode {
    pmBlack,
    pmWhite,
    pmNop,
    pmNot,
    pmCopy,
    pmNotCopy,
    pmMergePenNot,
    pmMaskPenNot,
    pmMergeNotPen,
    pmMaskNotPen,
    pmMerge,
    pmNotMerge,
    pmMask,
    pmNotMask,
    pmXor,
    pmNotXor
};
enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TBrushStyle {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};
enum TFontPitch { fpDefault, fpVariable, fpFixed };
enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>; // Bits(): bold 1, italic 2, underline 4, strike-out 8
using TFontCharset = uint8_t;
constexpr TFontCharset ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SYMBOL_CHARSET = 2;

// Horizontal alignment of text in a box; the fourth value widens blanks to fill the line.
enum TAlignment { taLeftJustify, taRightJustify, taCenter, taJustify };
// The fourth value spreads lines over the height (report elements use it).
enum TTextLayout { tlTop, tlCenter, tlBottom, tlJustify };

// Every attribute object counts its changes, so a canvas can tell cheaply whether the backend
// objects it derived from it are still current. Setting an equal value is no change.
class TGraphicsObject : public TPersistent {
public:
    TGraphicsObject() = default;
    // A copy has no change handler of its own: it must not notify the original's owner.
    TGraphicsObject(const TGraphicsObject& other)
        : TPersistent(), FChangeCount(other.FChangeCount) {}
    // The own count moves on, so caches keyed on it see the new values. Use Assign where the
    // owner must hear of the change.
    TGraphicsObject& operator=(const TGraphicsObject& other) {
        if (this != &other) ++FChangeCount;
        return *this;
    }
    uint32_t ChangeCount() const { return FChangeCount; }
    // Called after every change (controls follow their font this way).
    void SetOnChange(std::function<void()> handler) { FOnChange = std::move(handler); }

protected:
    void Changed() {
        ++FChangeCount;
        if (FOnChange) FOnChange();
    }

private:
    uint32_t FChangeCount = 0;
    std::function<void()> FOnChange;
};

class TPen : public TGraphicsObject {
public:
    std::string ClassName() const override { return "TPen"; }
    TColor GetColor() const { return FColor; }
    void SetColor(TColor v) {
        if (FColor == v) return;
        FColor = v;
        Changed();
    }
    TPenMode GetMode() const { return FMode; }
    void SetMode(TPenMode v) {
        if (FMode == v) return;
        FMode = v;
        Changed();
    }
    TPenStyle GetStyle() const { return FStyle; }
    void SetStyle(TPenStyle v) {
        if (FStyle == v) return;
        FStyle = v;
        Changed();
    }
    int32_t GetWidth() const { return FWidth; }
    void SetWidth(int32_t v) {
        if (FWidth == v) return;
        FWidth = v;
        Changed();
    }
    void Assign(const TPen& other);

private:
    TColor FColor = clBlack;
    TPenMode FMode = pmCopy;
    TPenStyle FStyle = psSolid;
    int32_t FWidth = 1;
};

class TBrush : public TGraphicsObject {
public:
    std::string ClassName() const override { return "TBrush"; }
    TColor GetColor() const { return FColor; }
    void SetColor(TColor v) {
        if (FColor == v) return;
        FColor = v;
        Changed();
    }
    TBrushStyle GetStyle() const { return FStyle; }
    void SetStyle(TBrushStyle v) {
        if (FStyle == v) return;
        FStyle = v;
        Changed();
    }
    void Assign(const TBrush& other);

private:
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
};

// A logical font. Size (points) and Height (pixels at PixelsPerInch; negative for the
// character height) are two views of one value: setting one recomputes the other.
// Names are resolved to installed faces when drawn ("Arial", "Helvetica" -> Liberation Sans,
// "Times New Roman", "Times" -> Liberation Serif, "Courier New", "Courier" -> Liberation Mono).
class TFont : public TGraphicsObject {
public:
    TFont();
    std::string ClassName() const override { return "TFont"; }
    const std::string& GetName() const { return FName; }
    void SetName(const std::string& v) {
        if (FName == v) return;
        FName = v;
        Changed();
    }
    int32_t GetSize() const;
    void SetSize(int32_t points);
    int32_t GetHeight() const { return FHeight; }
    void SetHeight(int32_t v) {
        if (FHeight == v && !FSizeExact) return;
        FHeight = v;
        FSizeExact = false;
        Changed();
    }
    int32_t GetPixelsPerInch() const { return FPixelsPerInch; }
    // Keeps the point size; the height follows the new resolution.
    void SetPixelsPerInch(int32_t v);
    TColor GetColor() const { return FColor; }
    void SetColor(TColor v) {
        if (FColor == v) return;
        FColor = v;
        Changed();
    }
    TFontStyles GetStyle() const { return FStyle; }
    void SetStyle(TFontStyles v) {
        if (FStyle == v) return;
        FStyle = v;
        Changed();
    }
    TFontPitch GetPitch() const { return FPitch; }
    void SetPitch(TFontPitch v) {
        if (FPitch == v) return;
        FPitch = v;
        Changed();
    }
    TFontCharset GetCharset() const { return FCharset; }
    void SetCharset(TFontCharset v) {
        if (FCharset == v) return;
        FCharset = v;
        Changed();
    }
    void Assign(const TFont& other);
    // Character height in pixels at the font's own resolution (always > 0). A font whose size
    // was set in points is drawn at that exact size (10 points are 13.33 pixels at 96 pixels per
    // inch, though Height reads -13), so text scales linearly between resolutions and matches
    // the point size written to PDF; a font set by Height uses the pixel height.
    double PixelHeight() const;

private:
    std::string FName = "Arial";
    int32_t FHeight = -13; // 10 points at 96 pixels per inch
    int32_t FPixelsPerInch = 96;
    // The point size last set through SetSize, while no height was set since.
    int32_t FExactSize = 10;
    bool FSizeExact = true;
    TColor FColor = clBlack;
    TFontStyles FStyle;
    TFontPitch FPitch = fpDefault;
    TFontCharset FCharset = DEFAULT_CHARSET;
};

// The installed family that stands for a font name (see TFont).
std::string ResolveFontFamily(const std::string& name);

} // namespace vq
