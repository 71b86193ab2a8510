// Device-independent drawing attributes of recorded pages: colours, points, rectangles, pens,
// brushes and fonts with fixed byte forms, their code tables, and the module's free routines.
#pragma once

#include "kolvex/platform/types.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vq {

class TStream;
class TGraphic;
class TBitmap;
class TVQGraphicObject;
class TVQGraphicSurface;

// Byte form: red, green, blue (3 bytes).
struct TVQMetaColor {
    uint8_t Red = 0;
    uint8_t Green = 0;
    uint8_t Blue = 0;
    friend bool operator==(const TVQMetaColor&, const TVQMetaColor&) = default;
};

// Byte form: X, Y (4 bytes each, signed little-endian).
struct TVQMetaPoint {
    int32_t X = 0;
    int32_t Y = 0;
    friend bool operator==(const TVQMetaPoint&, const TVQMetaPoint&) = default;
};

// Byte form: left, top, right, bottom (4 bytes each). Right and bottom are one past the last
// pixel.
struct TVQMetaRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    friend bool operator==(const TVQMetaRect&, const TVQMetaRect&) = default;
};

using TVQMetaPointArray = std::vector<TVQMetaPoint>;

// Outline metrics of one font for the PDF writer; lengths in thousandths of the em.
struct TVQMetaFontDescriptor {
    AnsiString Name;
    AnsiString Styles; // "Bold", "Italic", "Underline", "StrikeOut" joined, in that order
    int32_t Flags = 0;
    TVQMetaRect FontBBox;
    int32_t MissingWidth = 0;
    int32_t StemV = 0;
    int32_t StemH = 0;
    int32_t ItalicAngle = 0; // tenths of a degree
    int32_t CapHeight = 0;
    int32_t XHeight = 0;
    int32_t Ascent = 0;
    int32_t Descent = 0;
    int32_t Leading = 0;
    int32_t MaxWidth = 0;
    int32_t AvgWidth = 0;
};

struct TVQMetaFontMetrics {
    bool TrueType = false;
    AnsiString BaseFont;
    int32_t FirstChar = 0;
    int32_t LastChar = 0;
    std::array<int32_t, 256> Widths{}; // by character code
    TVQMetaFontDescriptor FontDescriptor;
};

// Code tables: the platform's ordinal values plus one; 0 is never written.

// Pen mode codes: raster operations of the pen.
constexpr uint8_t mpmBlack = 1, mpmWhite = 2, mpmNop = 3, mpmNot = 4, mpmCopy = 5, mpmNotCopy = 6,
                  mpmMergePenNot = 7, mpmMaskPenNot = 8, mpmMergeNotPen = 9, mpmMaskNotPen = 10,
                  mpmMerge = 11, mpmNotMerge = 12, mpmMask = 13, mpmNotMask = 14, mpmXor = 15,
                  mpmNotXor = 16;
// Pen style codes.
constexpr uint8_t mpsSolid = 1, mpsDash = 2, mpsDot = 3, mpsDashDot = 4, mpsDashDotDot = 5,
                  mpsClear = 6, mpsInsideFrame = 7;
// Brush style codes.
constexpr uint8_t mbsSolid = 1, mbsClear = 2, mbsHorizontal = 3, mbsVertical = 4, mbsFDiagonal = 5,
                  mbsBDiagonal = 6, mbsCross = 7, mbsDiagCross = 8;
// Font pitch codes.
constexpr uint8_t mfpDefault = 1, mfpVariable = 2, mfpFixed = 3;
// Font style bits; other bits are zero.
constexpr uint8_t mfsBold = 1, mfsItalic = 2, mfsUnderline = 4, mfsStrikeOut = 8;
constexpr uint8_t mfsAllStyles = mfsBold | mfsItalic | mfsUnderline | mfsStrikeOut;

// Placement codes of recorded text.
// Alignment: justified widens the blanks until the line fills its rectangle.
constexpr uint8_t mtaLeft = 1, mtaRight = 2, mtaCenter = 3, mtaJustify = 4;
// Layout: justified is placed like top at canvas playback.
constexpr uint8_t mtlTop = 1, mtlBottom = 2, mtlCenter = 3, mtlJustify = 4;
// Text flags: drawn without clipping to the rectangle; a line a page break must not cut.
constexpr uint16_t mtfUnclipped = 1, mtfWholeLine = 4;

// Sizes of the attribute byte forms.
constexpr int kMetaPenBytes = 9, kMetaBrushBytes = 4, kMetaFontBytes = 22;

// Attribute objects belong to one drawing object (their user) and are freed with it. They are
// copied with Assign only, so a copy never carries another object's user.

class TVQMetaPen {
public:
    explicit TVQMetaPen(TVQGraphicObject* AUser) : FUser(AUser) {}
    TVQMetaPen(const TVQMetaPen&) = delete;
    TVQMetaPen& operator=(const TVQMetaPen&) = delete;

    TVQGraphicObject* GetUser() const { return FUser; }
    TVQMetaColor GetColor() const { return FColor; }
    void SetColor(const TVQMetaColor& v) { FColor = v; }
    uint8_t GetMode() const { return FMode; }
    void SetMode(uint8_t v) { FMode = v; }
    uint8_t GetStyle() const { return FStyle; }
    void SetStyle(uint8_t v) { FStyle = v; }
    int32_t GetWidth() const { return FWidth; }
    void SetWidth(int32_t v) { FWidth = v; }

    // Colour (3), mode (1), style (1), width (4): 9 bytes.
    void SaveToStream(TStream& AStream) const;
    void LoadFromStream(TStream& AStream);
    void Assign(const TVQMetaPen& AObject);
    // Scales a non-zero width, keeping at least 1; a width of 0 stays 0.
    void Inflate(double AFactor);

private:
    TVQGraphicObject* FUser;
    TVQMetaColor FColor;
    uint8_t FMode = mpmCopy;
    uint8_t FStyle = mpsSolid;
    int32_t FWidth = 0;
};

class TVQMetaBrush {
public:
    explicit TVQMetaBrush(TVQGraphicObject* AUser) : FUser(AUser) {}
    TVQMetaBrush(const TVQMetaBrush&) = delete;
    TVQMetaBrush& operator=(const TVQMetaBrush&) = delete;

    TVQGraphicObject* GetUser() const { return FUser; }
    TVQMetaColor GetColor() const { return FColor; }
    void SetColor(const TVQMetaColor& v) { FColor = v; }
    uint8_t GetStyle() const { return FStyle; }
    void SetStyle(uint8_t v) { FStyle = v; }

    // Colour (3), style (1): 4 bytes.
    void SaveToStream(TStream& AStream) const;
    void LoadFromStream(TStream& AStream);
    void Assign(const TVQMetaBrush& AObject);

private:
    TVQGraphicObject* FUser;
    TVQMetaColor FColor;
    uint8_t FStyle = mbsSolid;
};

// The font name is not stored here: the name id indexes the Fonts list of the surface that
// holds the user object, so a meta font is only usable while its user sits on a surface.
class TVQMetaFont {
public:
    explicit TVQMetaFont(TVQGraphicObject* AUser) : FUser(AUser) {}
    TVQMetaFont(const TVQMetaFont&) = delete;
    TVQMetaFont& operator=(const TVQMetaFont&) = delete;

    TVQGraphicObject* GetUser() const { return FUser; }
    int32_t GetPixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int32_t v) { FPixelsPerInch = v; }
    uint8_t GetCharset() const { return FCharset; }
    void SetCharset(uint8_t v) { FCharset = v; }
    TVQMetaColor GetColor() const { return FColor; }
    void SetColor(const TVQMetaColor& v) { FColor = v; }
    int32_t GetHeight() const { return FHeight; }
    void SetHeight(int32_t v) { FHeight = v; }
    int32_t GetNameId() const { return FNameId; }
    void SetNameId(int32_t v) { FNameId = v; }
    uint8_t GetPitch() const { return FPitch; }
    void SetPitch(uint8_t v) { FPitch = v; }
    int32_t GetSize() const { return FSize; }
    void SetSize(int32_t v) { FSize = v; }
    uint8_t GetStyle() const { return FStyle; }
    void SetStyle(uint8_t v) { FStyle = v; }

    // The entry of the surface's font list; an id outside the list raises EListError.
    std::string GetName() const;
    // Looks the name up in the surface's font list (letter case ignored), appending it when
    // absent, and keeps its index.
    void SetName(const std::string& AName);

    // Pixels per inch (4), charset (1), colour (3), height (4), name id (4), pitch (1),
    // size (4), style (1): 22 bytes.
    void SaveToStream(TStream& AStream) const;
    void LoadFromStream(TStream& AStream);
    // The name goes through Name, so it is registered in this font's own surface list.
    void Assign(const TVQMetaFont& AObject);

private:
    TVQGraphicObject* FUser;
    int32_t FPixelsPerInch = 72;
    uint8_t FCharset = 0;
    TVQMetaColor FColor;
    int32_t FHeight = 0;
    int32_t FNameId = 0;
    uint8_t FPitch = mfpDefault;
    int32_t FSize = 0;
    uint8_t FStyle = 0;
};

// Record constructors.
inline TVQMetaPoint MetaPoint(int32_t X, int32_t Y) {
    return {X, Y};
}
inline TVQMetaRect MetaRect(int32_t ALeft, int32_t ATop, int32_t ARight, int32_t ABottom) {
    return {ALeft, ATop, ARight, ABottom};
}
inline TVQMetaColor MetaColor(uint8_t Red, uint8_t Green, uint8_t Blue) {
    return {Red, Green, Blue};
}

// The smallest rectangle holding all points, widened by one pixel on every side;
// (-1, -1, 1, 1) for no points.
TVQMetaRect GetPointsBounds(const TVQMetaPointArray& APoints);

// The group counter: NewGroupId advances it and answers the new value; every graphic object
// takes CurrentGroupId() when it is created, so one element's objects share one id.
int32_t NewGroupId();
int32_t CurrentGroupId();

// Fixed notation with four decimals and a point, independent of the locale: 210 -> "210.0000".
AnsiString FloatToPtStr(double AValue);
// [sign] digits [. digits] [e [sign] digits], finite; anything else gives ADefault.
double PtStrToFloat(const AnsiString& AText, double ADefault);

// The part of AGraphic that falls inside ARect, the graphic placed at ARect's top-left corner
// or centred in it, as a new 32-bit bitmap; ARect is narrowed to that part. Nothing (and an
// empty ARect) when the graphic falls wholly outside.
std::unique_ptr<TBitmap> ClipGraphic(const TGraphic& AGraphic, TRect& ARect, bool ACenter);

} // namespace vq
