// Recorded drawing objects: the eleven kinds a page surface holds, with their byte forms, copying,
// moving, scaling and playback onto a platform canvas.
#pragma once

#include "kolvex/metafile/metarecords.h"
#include "kolvex/platform/stringlist.h"
#include "kolvex/platform/types.h"

#include <cstdint>
#include <memory>

namespace vq {

class TCanvas;
class TStream;
class TVQGraphicSurface;

// Kind codes, the byte written before each object in the page stream. Every payload starts with
// the common header: bounds left, top, right, bottom, group id, generator id (6 x int32).
constexpr uint8_t gkPixel = 1;     // header; colour (3)
constexpr uint8_t gkLine = 2;      // header; from X, Y; to X, Y (4 x int32); pen (9); brush (4)
constexpr uint8_t gkRectangle = 3; // header; pen; brush
constexpr uint8_t gkText = 4;      // header; alignment (1); layout (1); origin X, Y; text flags
                                   // (uint16); text length n (int32) and n bytes; brush; font (22)
constexpr uint8_t gkFillRect = 5;  // header; brush
constexpr uint8_t gkEllipse = 6;   // header; pen; brush
constexpr uint8_t gkPolygon = 7;   // header; pen; brush; point count n (int32); n x (X, Y)
constexpr uint8_t gkPolyline = 8;  // header; pen; point count n; n x (X, Y)
constexpr uint8_t gkImage = 9;     // header; data length n (int32) and n bytes; parity (1)
constexpr uint8_t gkSetClipRect = 10;   // header only
constexpr uint8_t gkResetClipRect = 11; // header only
constexpr uint8_t gkFirst = gkPixel, gkLast = gkResetClipRect;

// Size of the common header in bytes.
constexpr int32_t GraphicObjectHeaderSize = 24;

// Text object codes (the same values as mta*, mtl*, mtf* of metarecords.h).
constexpr uint8_t gtaLeft = mtaLeft, gtaRight = mtaRight, gtaCenter = mtaCenter,
                  gtaJustify = mtaJustify; // Alignment
constexpr uint8_t gtlTop = mtlTop, gtlBottom = mtlBottom, gtlCenter = mtlCenter,
                  gtlJustify = mtlJustify;      // Layout
constexpr uint16_t gtfUnclipped = mtfUnclipped; // drawn without clipping to its rectangle
constexpr uint16_t gtfWholeLine = mtfWholeLine; // a line a page break must not cut

class TVQGraphicObject;
// Creates an object of one kind, not yet on any surface's list (the class reference of a kind).
using TVQGraphicObjectClass = std::unique_ptr<TVQGraphicObject> (*)(TVQGraphicSurface* ASurface);
// The class of a kind code, or nullptr for codes outside 1..11.
TVQGraphicObjectClass GraphicObjectClass(uint8_t AKind);

// Base of all recorded objects. An object lives in the object list of its surface, which owns it;
// construct one with TVQGraphicSurface::NewObject<T>() (or Create below), which appends it.
class TVQGraphicObject {
public:
    TVQGraphicObject(TVQGraphicSurface* ASurface, uint8_t AKind);
    virtual ~TVQGraphicObject();
    TVQGraphicObject(const TVQGraphicObject&) = delete;
    TVQGraphicObject& operator=(const TVQGraphicObject&) = delete;

    // Creates an object of kind AKind on ASurface, appended to its list; nullptr for an unknown
    // kind.
    static TVQGraphicObject* Create(uint8_t AKind, TVQGraphicSurface& ASurface);

    // Kept in the object rather than asked of a virtual call: the page stream and the surface
    // ask it of every object.
    uint8_t Kind() const { return FKind; }

    // The payload (common header and the kind's fields), without kind byte and size; one writer
    // and one reader serve every kind (metafile/pagestream.cpp).
    void SaveToStream(TStream& AStream) const;
    virtual void LoadFromStream(TStream& AStream);
    // Draws the object: a surface x maps to AXDesloc + round(x * AXFactor), clamped to int32.
    virtual void PaintTo(TCanvas& ACanvas, double AXFactor, double AYFactor, int32_t AXDesloc,
                         int32_t AYDesloc) const = 0;
    // Copies bounds, group id and generator id (not Tag, not Surface); kinds copy their fields
    // when AObject is of the same kind.
    virtual void Assign(const TVQGraphicObject& AObject);
    virtual void Offset(int32_t AXDesloc, int32_t AYDesloc);
    virtual void Inflate(double AXFactor, double AYFactor);

    // A new object of the same kind on ASurface (appended there) with this object's fields.
    TVQGraphicObject* Clone(TVQGraphicSurface& ASurface) const;
    // Removes the object from its surface's list and frees it; an object on no list is left to
    // its owner.
    void Destroy();

    TVQGraphicSurface* GetSurface() const { return FSurface; }
    const TVQMetaRect& GetBoundsRect() const { return FBoundsRect; }
    void SetBoundsRect(const TVQMetaRect& v) { FBoundsRect = v; }
    int32_t GetGroupId() const { return FGroupId; }
    void SetGroupId(int32_t v) { FGroupId = v; }
    int32_t GetGeneratorId() const { return FGeneratorId; }
    void SetGeneratorId(int32_t v) { FGeneratorId = v; }
    int32_t GetTag() const { return FTag; }
    void SetTag(int32_t v) { FTag = v; }

protected:
    friend class TVQGraphicSurface;
    TVQGraphicSurface* FSurface;
    TVQMetaRect FBoundsRect{};
    int32_t FGroupId;
    int32_t FGeneratorId = 0;
    int32_t FTag = 0;
    const uint8_t FKind;
};

class TVQPixelObject : public TVQGraphicObject {
public:
    explicit TVQPixelObject(TVQGraphicSurface* ASurface) : TVQGraphicObject(ASurface, gkPixel) {}
    void PaintTo(TCanvas& ACanvas, double AXFactor, double AYFactor, int32_t AXDesloc,
                 int32_t AYDesloc) const override;
    void Assign(const TVQGraphicObject& AObject) override;

    const TVQMetaColor& GetColor() const { return FColor; }
    void SetColor(const TVQMetaColor& v) { FColor = v; }

private:
    TVQMetaColor FColor{};
};

class TVQLineObject : public TVQGraphicObject {
public:
    explicit TVQLineObject(TVQGraphicSurface* ASurface);
    void PaintTo(TCanvas& ACanvas, double AXFactor, double AYFactor, int32_t AXDesloc,
                 int32_t AYDesloc) const override;
    void Assign(const TVQGraphicObject& AObject) override;
    void Offset(int32_t AXDesloc, int32_t AYDesloc) override;
    void Inflate(double AXFactor, double AYFactor) override;

    const TVQMetaPoint& GetFromPoint() const { return FFromPoint; }
    void SetFromPoint(const TVQMetaPoint& v) { FFromPoint = v; }
    const TVQMetaPoint& GetToPoint() const { return FToPoint; }
    void SetToPoint(const TVQMetaPoint& v) { FToPoint = v; }
    TVQMetaPen& GetPen() { return FPen; }
    const TVQMetaPen& GetPen() const { return FPen; }
    void SetPen(const TVQMetaPen& v) { FPen.Assign(v); }
    TVQMetaBrush& GetBrush() { return FBrush; }
    const TVQMetaBrush& GetBrush() const { return FBrush; }
    void SetBrush(const TVQMetaBrush& v) { FBrush.Assign(v); }

private:
    TVQMetaPoint FFromPoint{};
    TVQMetaPoint FToPoint{};
    TVQMetaPen FPen;
    TVQMetaBrush FBrush;
};

// Outlined and filled shapes share pen and brush: rectangle and ellipse.
class TVQShapeObject : public TVQGraphicObject {
public:
    TVQShapeObject(TVQGraphicSurface* ASurface, uint8_t AKind);
    void Assign(const TVQGraphicObject& AObject) override;
    void Inflate(double AXFactor, double AYFactor) override;

    TVQMetaPen& GetPen() { return FPen; }
    const TVQMetaPen& GetPen() const { return FPen; }
    void SetPen(const TVQMetaPen& v) { FPen.Assign(v); }
    TVQMetaBrush& GetBrush() { return FBrush; }
    const TVQMetaBrush& GetBrush() const { return FBrush; }
    void SetBrush(const TVQMetaBrush& v) { FBrush.Assign(v); }

protected:
    TVQMetaPen FPen;
    TVQMetaBrush FBrush;
};

class TVQRectangleObject : public TVQShapeObject {
public:
    explicit TVQRectangleObject(TVQGraphicSurface* ASurface)
        : TVQShapeObject(ASurface, gkRectangle) {}
    void PaintTo(TCanvas& ACanvas, double AXFactor, double AYFactor, int32_t AXDesloc,
                 int32_t AYDesloc) const override;
};

class TVQEllipseObject : public TVQShapeObject {
public:
    explicit TVQEllipseObject(TVQGraphicSurface* ASurface) : TVQShapeObject(ASurface, gkEllipse) {}
    void PaintTo(TCanvas& ACanvas, double AXFactor, double AYFactor, int32_t AXDesloc,
                 int32_t AYDesloc) const override;
};

class TVQTextObject final : public TVQGraphicObject {
public:
    explicit TVQTextObject(TVQGraphicSurface* ASurface);
    void PaintTo(TCanvas& ACanvas, double AXFactor, double AYFactor, int32_t AXDesloc,
                 int32_t AYDesloc) const override;
    void Assign(const TVQGraphicObject& AObject) override;
    void Offset(int32_t AXDesloc, int32_t AYDesloc) override;
    // Scales the origin and the font size by AYFactor (the font height is kept).
    void Inflate(double AXFactor, double AYFactor) override;

    uint8_t GetAlignment() const { return FAlignment; }
    void SetAlignment(uint8_t v) { FAlignment = v; }
    uint8_t GetLayout() const { return FLayout; }
    void SetLayout(uint8_t v) { FLayout = v; }
    const TVQMetaPoint& GetOrigin() const { return FOrigin; }
    void SetOrigin(const TVQMetaPoint& v) { FOrigin = v; }
    uint16_t GetTextFlags() const { return FTextFlags; }
    void SetTextFlags(uint16_t v) { FTextFlags = v; }
    // The text as the host gave it (UTF-8); filters read DisplayText.
    const AnsiString& GetText() const { return FText; }
    void SetText(const AnsiString& v) { FText = v; }
    void SetText(AnsiString&& v) { FText = std::move(v); }
    // Text with every {name} replaced by the macro's value, from the surface's macros first,
    // then from its store's.
    AnsiString GetDisplayText() const;
    TVQMetaBrush& GetBrush() { return FBrush; }
    const TVQMetaBrush& GetBrush() const { return FBrush; }
    void SetBrush(const TVQMetaBrush& v) { FBrush.Assign(v); }
    TVQMetaFont& GetFont() { return FFont; }
    const TVQMetaFont& GetFont() const { return FFont; }
    void SetFont(const TVQMetaFont& v) { FFont.Assign(v); }

private:
    friend class TVQGraphicSurface;
    TVQMetaBrush FBrush;
    TVQMetaFont FFont;
    AnsiString FText;
    TVQMetaPoint FOrigin{};
    uint8_t FAlignment = mtaLeft;
    uint8_t FLayout = mtlTop;
    uint16_t FTextFlags = mtfUnclipped | mtfWholeLine;
};

class TVQFillRectObject : public TVQGraphicObject {
public:
    explicit TVQFillRectObject(TVQGraphicSurface* ASurface);
    void PaintTo(TCanvas& ACanvas, double AXFactor, double AYFactor, int32_t AXDesloc,
                 int32_t AYDesloc) const override;
    void Assign(const TVQGraphicObject& AObject) override;

    TVQMetaBrush& GetBrush() { return FBrush; }
    const TVQMetaBrush& GetBrush() const { return FBrush; }
    void SetBrush(const TVQMetaBrush& v) { FBrush.Assign(v); }

private:
    TVQMetaBrush FBrush;
};

class TVQPolygonObject : public TVQGraphicObject {
public:
    explicit TVQPolygonObject(TVQGraphicSurface* ASurface);
    // Fewer than two points draw nothing.
    void PaintTo(TCanvas& ACanvas, double AXFactor, double AYFactor, int32_t AXDesloc,
                 int32_t AYDesloc) const override;
    void Assign(const TVQGraphicObject& AObject) override;
    void Offset(int32_t AXDesloc, int32_t AYDesloc) override;
    void Inflate(double AXFactor, double AYFactor) override;

    TVQMetaPen& GetPen() { return FPen; }
    const TVQMetaPen& GetPen() const { return FPen; }
    void SetPen(const TVQMetaPen& v) { FPen.Assign(v); }
    TVQMetaBrush& GetBrush() { return FBrush; }
    const TVQMetaBrush& GetBrush() const { return FBrush; }
    void SetBrush(const TVQMetaBrush& v) { FBrush.Assign(v); }
    const TVQMetaPointArray& GetPoints() const { return FPoints; }
    void SetPoints(const TVQMetaPointArray& v) { FPoints = v; }
    void SetPoints(TVQMetaPointArray&& v) { FPoints = std::move(v); }

private:
    TVQMetaPen FPen;
    TVQMetaBrush FBrush;
    TVQMetaPointArray FPoints;
};

class TVQPolylineObject : public TVQGraphicObject {
public:
    explicit TVQPolylineObject(TVQGraphicSurface* ASurface);
    // Fewer than two points draw nothing.
    void PaintTo(TCanvas& ACanvas, double AXFactor, double AYFactor, int32_t AXDesloc,
                 int32_t AYDesloc) const override;
    void Assign(const TVQGraphicObject& AObject) override;
    void Offset(int32_t AXDesloc, int32_t AYDesloc) override;
    void Inflate(double AXFactor, double AYFactor) override;

    TVQMetaPen& GetPen() { return FPen; }
    const TVQMetaPen& GetPen() const { return FPen; }
    void SetPen(const TVQMetaPen& v) { FPen.Assign(v); }
    const TVQMetaPointArray& GetPoints() const { return FPoints; }
    void SetPoints(const TVQMetaPointArray& v) { FPoints = v; }
    void SetPoints(TVQMetaPointArray&& v) { FPoints = std::move(v); }

private:
    TVQMetaPen FPen;
    TVQMetaPointArray FPoints;
};

// A picture in the image-data form: "BMP", "ICO" or "NIL" followed by the file bytes.
class TVQImageObject : public TVQGraphicObject {
public:
    explicit TVQImageObject(TVQGraphicSurface* ASurface) : TVQGraphicObject(ASurface, gkImage) {}
    void PaintTo(TCanvas& ACanvas, double AXFactor, double AYFactor, int32_t AXDesloc,
                 int32_t AYDesloc) const override;
    void Assign(const TVQGraphicObject& AObject) override;

    const AnsiString& GetData() const { return FData; }
    void SetData(const AnsiString& v) { FData = v; }
    void SetData(AnsiString&& v) { FData = std::move(v); }
    bool GetParity() const { return FParity; }
    void SetParity(bool v) { FParity = v; }

private:
    AnsiString FData;
    bool FParity = false;
};

// Pushes the surface's clip rectangle at playback and clips to the mapped bounds.
class TVQSetClipRectObject final : public TVQGraphicObject {
public:
    explicit TVQSetClipRectObject(TVQGraphicSurface* ASurface)
        : TVQGraphicObject(ASurface, gkSetClipRect) {}
    void PaintTo(TCanvas& ACanvas, double AXFactor, double AYFactor, int32_t AXDesloc,
                 int32_t AYDesloc) const override;
};

// Pops the surface's clip stack at playback; with an empty stack it restores the playback
// rectangle instead of failing.
class TVQResetClipRectObject final : public TVQGraphicObject {
public:
    explicit TVQResetClipRectObject(TVQGraphicSurface* ASurface)
        : TVQGraphicObject(ASurface, gkResetClipRect) {}
    void PaintTo(TCanvas& ACanvas, double AXFactor, double AYFactor, int32_t AXDesloc,
                 int32_t AYDesloc) const override;
};

// Replaces each {name} of AText by the value of the first line named so (letter case ignored) in
// AFirst, else in ASecond (either may be nullptr); unknown references stay; inserted values are
// not scanned again.
AnsiString TranslateMacros(const AnsiString& AText, const TStringList* AFirst,
                           const TStringList* ASecond);

// Mapped coordinates stay within +-2^29, so that widths and heights of mapped rectangles (and
// sums of two coordinates) still fit in int32 on the canvas.
constexpr int32_t MaxPlaybackCoord = 1 << 29;
// Texts whose replayed font would be taller than this many device pixels are not drawn.
constexpr double MaxPlaybackFontPixels = 65536;
// A surface coordinate mapped for playback: ADesloc + round(AValue * AFactor), halves to even,
// clamped to +-MaxPlaybackCoord.
int32_t MapCoord(int32_t AValue, double AFactor, int32_t ADesloc);

} // namespace vq
