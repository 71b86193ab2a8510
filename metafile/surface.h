// The recording surface: canvas-like calls append drawing objects to a page, which is saved in
// the page stream and replayed onto any canvas at any scale.
#pragma once

#include "kolvex/metafile/graphicobjects.h"
#include "kolvex/metafile/metarecords.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/graphics.h"
#include "kolvex/platform/stringlist.h"
#include "kolvex/platform/types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vq {

class TCanvas;
class TGraphic;
class TStream;
// The page store (metafile/storage.h). The surface calls:
//   TStringList& TVQGraphicStorage::GetMacros();            macro look-up of text objects
//   void TVQGraphicStorage::DetachSurface(TVQGraphicSurface*); leave the store's page cache
//                                                            without being freed
class TVQGraphicStorage;

// A damaged page stream or prepared-report file.
class EVQCorruptedFile : public Exception {
public:
    EVQCorruptedFile() : Exception("File is corrupted!") {}
    explicit EVQCorruptedFile(const std::string& AMessage) : Exception(AMessage) {}
};
[[noreturn]] void RaiseCorruptedFile();

// The page stream's signature: "VQGraphicSurface3" and 0x1A (version 4, of texts beyond
// Windows-1252, has "VQGraphicSurface4").
extern const char GraphicSurfaceSignature[18];

// Text is UTF-8 throughout: every operation records and measures it as the host gave it.
class TVQGraphicSurface {
public:
    TVQGraphicSurface();
    // Leaves the store's page cache (SetStorage(nullptr)), then frees the objects.
    ~TVQGraphicSurface();
    TVQGraphicSurface(const TVQGraphicSurface&) = delete;
    TVQGraphicSurface& operator=(const TVQGraphicSurface&) = delete;

    // Life cycle.
    void Open();
    void Close() { FOpened = false; }
    // Frees all objects, empties Fonts and Macros, pen to (0, 0), Modified, GeneratorId 0.
    void Clear();

    // The page stream. Loading clears first; damaged streams raise EVQCorruptedFile (or the
    // stream read error when the stream ends early) and the surface keeps what was read.
    void SaveToStream(TStream& AStream) const;
    void LoadFromStream(TStream& AStream);
    // A whole page stream already in memory (a store's page record), read in place.
    void LoadFromBytes(const uint8_t* AData, size_t ASize);
    void SaveToFile(const std::string& AFileName) const;
    void LoadFromFile(const std::string& AFileName);

    // Recording. Each opens the surface and sets Modified.
    void MoveTo(int32_t AX, int32_t AY);
    void LineTo(int32_t AX, int32_t AY);
    void Rectangle(int32_t ALeft, int32_t ATop, int32_t ARight, int32_t ABottom);
    void Rectangle(const TRect& ARect);
    void Ellipse(int32_t AX1, int32_t AY1, int32_t AX2, int32_t AY2);
    void Ellipse(const TRect& ARect);
    void FillRect(const TRect& ARect);
    void Polygon(const TPointArray& APoints);
    void Polyline(const TPointArray& APoints);
    // Records a pixel object; reading answers the brush colour (there is no raster).
    void SetPixels(int32_t AX, int32_t AY, TColor AColor);
    TColor GetPixels(int32_t AX, int32_t AY) const;
    void TextOutEx(int32_t ALeft, int32_t ATop, const AnsiString& AText, uint16_t ATextFlags);
    void TextOut(int32_t ALeft, int32_t ATop, const AnsiString& AText);
    void TextRectEx(const TRect& ARect, int32_t ALeft, int32_t ATop, const AnsiString& AText,
                    uint8_t AAlignment, uint8_t ALayout, uint16_t ATextFlags);
    void TextRect(const TRect& ARect, int32_t ALeft, int32_t ATop, const AnsiString& AText);
    // UTF-8 host text at the pen position.
    void Write(const std::string& AText);
    void Writeln(const std::string& AText);
    // AGraphic may be nullptr (recorded as "NIL").
    void Draw(int32_t AX, int32_t AY, const TGraphic* AGraphic, bool AParity = false);
    void StretchDraw(const TRect& ARect, const TGraphic* AGraphic, bool AParity = false);
    void SetClipRect(const TRect& ARect);
    // Records a reset-clip object; with an empty clip stack the list index error (and nothing
    // is recorded).
    void ResetClipRect();

    // Measured in the current font on the shared auxiliary bitmap; nothing is recorded.
    int32_t TextWidth(const std::string& AText);
    int32_t TextHeight(const std::string& AText);
    int32_t AnsiTextWidth(const AnsiString& AText);
    int32_t AnsiTextHeight(const AnsiString& AText);

    // Composite operations with pictures. An empty picture or source area records nothing, and
    // so does ClipDraw into an empty target.
    void ScaleDraw(const TRect& ARect, const TGraphic* AGraphic, bool ACenter);
    void ClipDraw(const TRect& ARect, const TGraphic* AGraphic, bool ACenter);
    void CopyRect(const TRect& ADest, TCanvas& ACanvas, const TRect& ASource);
    // Composite operations with surfaces: clones of the source's objects, offset and scaled,
    // inside a recorded clip pair (Draw: no clip pair, macros appended).
    void Draw(int32_t AX, int32_t AY, const TVQGraphicSurface& ASurface);
    void CopyRect(const TRect& ADest, const TVQGraphicSurface& ASurface, const TRect& ASource);
    void StretchDraw(const TRect& ARect, const TVQGraphicSurface& ASurface);
    void ScaleDraw(const TRect& ARect, const TVQGraphicSurface& ASurface, bool ACenter);
    void ClipDraw(const TRect& ARect, const TVQGraphicSurface& ASurface, bool ACenter);
    // Draw and CopyRect for a source that is emptied right after (a band's surface): the
    // objects are moved here instead of cloned, with the same result on this surface, and
    // ASurface is left cleared (Clear). On itself they copy as Draw and CopyRect do.
    void MoveDraw(int32_t AX, int32_t AY, TVQGraphicSurface& ASurface);
    void MoveRect(const TRect& ADest, TVQGraphicSurface& ASurface, const TRect& ASource);

    // The nearest row at or above ANearRow that cuts no whole-line text; false when none is > 0.
    bool FindFreeRow(int32_t ANearRow, int32_t& ARow) const;

    // Replays the page into ARect of ACanvas.
    void PaintTo(TCanvas& ACanvas, const TRect& ARect);

    // Objects, owned by the surface in drawing order.
    int GetObjectCount() const { return static_cast<int>(FObjects.size()); }
    // Index errors raise EListError.
    TVQGraphicObject* GetObjects(int AIndex) const;
    // Unchecked, for loops over 0..ObjectCount-1.
    TVQGraphicObject* ObjectAt(int AIndex) const {
        return FObjects[static_cast<size_t>(AIndex)].get();
    }
    // Appends an object and takes ownership; answers it.
    TVQGraphicObject* AddObject(std::unique_ptr<TVQGraphicObject> AObject);
    template <typename T> T* NewObject() {
        auto p = std::make_unique<T>(this);
        T* raw = p.get();
        AddObject(std::move(p));
        return raw;
    }
    // Removes an object from the list and frees it.
    void DeleteObject(int AIndex);
    void RemoveObject(TVQGraphicObject* AObject);
    int IndexOfObject(const TVQGraphicObject* AObject) const;

    // Playback clip stack (set-clip and reset-clip objects use it while PaintTo replays).
    void PushClipRect(const TRect& ARect);
    // False when the stack was empty (ClipRect is left as it was).
    bool PopClipRect();
    // The rectangle PaintTo replays into; a reset-clip on an empty stack restores it.
    const TRect& GetPlaybackRect() const { return FPlaybackRect; }
    void RestorePlaybackClip() { FClipRect = FPlaybackRect; }

    // Properties.
    TVQGraphicStorage* GetStorage() const { return FStorage; }
    // For the store only: leaves the old store's page cache when the store changes.
    void SetStorage(TVQGraphicStorage* AStorage);
    int32_t GetPageIndex() const { return FPageIndex; }
    // For the store only.
    void SetPageIndex(int32_t v) { FPageIndex = v; }
    TPoint GetPenPos() const { return FPenPos; }
    void SetPenPos(TPoint v) { FPenPos = v; }
    int32_t GetWidth() const { return FWidth; }
    void SetWidth(int32_t v) { FWidth = v; }
    int32_t GetHeight() const { return FHeight; }
    void SetHeight(int32_t v) { FHeight = v; }
    TBrush& GetBrush() { return FBrush; }
    TFont& GetFont() { return FFont; }
    TPen& GetPen() { return FPen; }
    void SetBrush(const TBrush& v) { FBrush.Assign(v); }
    void SetFont(const TFont& v) { FFont.Assign(v); }
    void SetPen(const TPen& v) { FPen.Assign(v); }
    const TRect& GetMargins() const { return FMargins; }
    void SetMargins(const TRect& v) { FMargins = v; }
    bool GetOpened() const { return FOpened; }
    bool GetModified() const { return FModified; }
    void SetModified(bool v) { FModified = v; }
    TStringList& GetFonts() { return FFonts; }
    const TStringList& GetFonts() const { return FFonts; }
    const TRect& GetClipRect() const { return FClipRect; }
    int ClipStackDepth() const { return static_cast<int>(FClipStack.size()); }
    int32_t GetTag() const { return FTag; }
    void SetTag(int32_t v) { FTag = v; }
    intptr_t GetGeneratorId() const { return FGeneratorId; }
    void SetGeneratorId(intptr_t v) { FGeneratorId = v; }
    TStringList& GetMacros() { return FMacros; }
    const TStringList& GetMacros() const { return FMacros; }

    // Page macros: "Orientation" (1 portrait, 2 landscape), "PaperWidth"/"PaperHeight" (mm).
    int32_t GetOrientation() const;
    void SetOrientation(int32_t v);
    double GetPaperWidth() const;
    void SetPaperWidth(double v);
    double GetPaperHeight() const;
    void SetPaperHeight(double v);
    int32_t GetOrientedWidth() const;
    int32_t GetOrientedHeight() const;
    double GetOrientedPaperWidth() const;
    double GetOrientedPaperHeight() const;

private:
    struct TAttrCache;
    void Record();
    void ConvertPen(TVQMetaPen& ATarget);
    void ConvertBrush(TVQMetaBrush& ATarget);
    void ConvertFont(TVQMetaFont& ATarget);
    TVQTextObject* NewText(const TRect& ABounds, const AnsiString& AText);
    TVQTextObject* RecordTextOut(int32_t ALeft, int32_t ATop, const AnsiString& AText,
                                 uint16_t ATextFlags);
    // Loading from bytes in memory or from a stream (both in pagestream.cpp).
    template <typename TIn> void LoadPage(TIn& AIn);
    TVQGraphicObject* TakeObject(std::unique_ptr<TVQGraphicObject> AObject,
                                 const TVQGraphicSurface& AFrom, std::vector<int32_t>& AFontIds);
    // AKeep: the text and clip objects may be kept for those recorded later on this thread.
    void FreeObjects(bool AKeep);
    TCanvas& MeasureCanvas();

    TVQGraphicStorage* FStorage = nullptr;
    int32_t FPageIndex = -1;
    std::vector<std::unique_ptr<TVQGraphicObject>> FObjects;
    TPoint FPenPos;
    int32_t FWidth = 0;
    int32_t FHeight = 0;
    TBrush FBrush;
    TFont FFont;
    TPen FPen;
    TRect FMargins;
    bool FOpened = false;
    bool FModified = false;
    TStringList FFonts;
    uint32_t FFontsEpoch = 0;      // advanced whenever Fonts is emptied
    std::vector<TRect> FClipStack; // top of stack at the back
    TRect FClipRect;
    int32_t FTag = 0;
    intptr_t FGeneratorId = 0;
    TStringList FMacros;
    TRect FPlaybackRect;
    std::unique_ptr<TAttrCache> FCache;
};

// The part of ASurface, placed at ARect's top-left corner (or centred in ARect), that falls
// inside ARect, as a new surface of ARect's narrowed size holding offset clones; nullptr (and
// ARect empty) when nothing falls inside.
std::unique_ptr<TVQGraphicSurface> ClipSurface(const TVQGraphicSurface& ASurface, TRect& ARect,
                                               bool ACenter);

} // namespace vq
