// The recording surface: recording operations, composite copies, page macros, the page stream
// and playback.
#include "kolvex/metafile/surface.h"

#include "kolvex/metafile/graphicobjects_p.h"
#include "kolvex/metafile/metavcl.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/platform/ansi.h"
#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/platform/stream.h"
#include "kolvex/utils/atomicfile.h"
#include "kolvex/utils/auxbitmap.h"
#include "kolvex/utils/geometry.h"
#include "kolvex/utils/rounding_p.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

namespace vq {

const char GraphicSurfaceSignature[18] = {'V', 'Q', 'G', 'r', 'a', 'p', 'h', 'i', 'c',
                                          'S', 'u', 'r', 'f', 'a', 'c', 'e', '3', 0x1A};

void RaiseCorruptedFile() {
    throw EVQCorruptedFile();
}

namespace {

// Page bytes gathered in memory: small writes are plain appends, and the size fields are filled
// in place instead of seeking back in the target stream.
class TPageWriter final : public TStream {
public:
    int64_t Read(void*, int64_t) override { return 0; }
    int64_t Write(const void* buffer, int64_t count) override {
        if (count <= 0) return 0;
        FData.append(static_cast<const char*>(buffer), static_cast<size_t>(count));
        return count;
    }
    // Only the position is asked for: writes always append.
    int64_t Seek(int64_t, TSeekOrigin) override { return static_cast<int64_t>(FData.size()); }
    int64_t GetSize() override { return static_cast<int64_t>(FData.size()); }
    void SetSize(int64_t) override { throw EWriteError(); }
    void PatchInt32(size_t at, int32_t v) {
        const auto u = static_cast<uint32_t>(v);
        const char b[4] = {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                           static_cast<char>((u >> 16) & 0xFF), static_cast<char>(u >> 24)};
        FData.replace(at, 4, b, 4);
    }
    const std::string& Data() const { return FData; }

private:
    std::string FData;
};

// One object's payload, read in one piece: an object that reads past its end gets a read error
// instead of the next object's bytes.
class TPayloadReader final : public TStream {
public:
    TPayloadReader(const uint8_t* AData, int64_t ASize) : FData(AData), FSize(ASize) {}
    int64_t Read(void* buffer, int64_t count) override {
        count = std::min(count, FSize - FPos);
        if (count <= 0) return 0;
        std::memcpy(buffer, FData + FPos, static_cast<size_t>(count));
        FPos += count;
        return count;
    }
    int64_t Write(const void*, int64_t) override { return 0; }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override {
        const int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? FPos : FSize;
        FPos = std::clamp<int64_t>(base + offset, 0, FSize);
        return FPos;
    }
    int64_t GetSize() override { return FSize; }
    void SetSize(int64_t) override { throw EWriteError(); }

private:
    const uint8_t* FData;
    int64_t FSize;
    int64_t FPos = 0;
};

TRect LineBounds(TPoint a, TPoint b) {
    return {ClampToInt32(static_cast<int64_t>(std::min(a.X, b.X)) - 1),
            ClampToInt32(static_cast<int64_t>(std::min(a.Y, b.Y)) - 1),
            ClampToInt32(static_cast<int64_t>(std::max(a.X, b.X)) + 1),
            ClampToInt32(static_cast<int64_t>(std::max(a.Y, b.Y)) + 1)};
}

int32_t Add32(int32_t a, int64_t b) {
    return ClampToInt32(a + b);
}

} // namespace

// Converted attributes, kept while the platform pen, brush and font are unchanged, so recording
// converts each attribute once per change rather than once per object.
struct TVQGraphicSurface::TAttrCache {
    explicit TAttrCache(TVQGraphicSurface* ASurface) : FontHolder(ASurface) {}
    bool PenValid = false;
    uint32_t PenCount = 0;
    TVQMetaPen Pen{nullptr};
    bool BrushValid = false;
    uint32_t BrushCount = 0;
    TVQMetaBrush Brush{nullptr};
    bool FontValid = false;
    uint32_t FontCount = 0;
    // Never on the object list; its font registers names in this surface's Fonts.
    TVQTextObject FontHolder;
    // The measuring canvas's font as this surface last set it.
    TCanvas* MeasureCanvas = nullptr;
    uint32_t MeasureCanvasFontCount = 0;
    uint32_t MeasureFontCount = 0;
};

TVQGraphicSurface::TVQGraphicSurface() : FCache(std::make_unique<TAttrCache>(this)) {
    FBrush.SetColor(clWhite);
    FBrush.SetStyle(bsSolid);
    FFont.SetColor(clBlack);
    FPen.SetColor(clBlack);
}

TVQGraphicSurface::~TVQGraphicSurface() {
    SetStorage(nullptr);
    FreeObjects();
}

void TVQGraphicSurface::FreeObjects() {
    // Detach first: the list is empty and no object points back here while destructors run.
    std::vector<std::unique_ptr<TVQGraphicObject>> objects;
    objects.swap(FObjects);
    for (auto& o : objects)
        o->FSurface = nullptr;
    objects.clear();
}

void TVQGraphicSurface::SetStorage(TVQGraphicStorage* AStorage) {
    if (AStorage == FStorage) return;
    TVQGraphicStorage* old = FStorage;
    FStorage = AStorage;
    if (old) old->DetachSurface(this);
}

void TVQGraphicSurface::Open() {
    if (FOpened) return;
    FOpened = true;
    FPenPos = {FMargins.Left, FMargins.Top};
    FGeneratorId = 0;
    FClipRect = {0, 0, FWidth, FHeight};
    FClipStack.clear();
}

void TVQGraphicSurface::Clear() {
    FreeObjects();
    FFonts.Clear();
    FMacros.Clear();
    FPenPos = {0, 0};
    FModified = true;
    FGeneratorId = 0;
}

// Objects.

TVQGraphicObject* TVQGraphicSurface::GetObjects(int AIndex) const {
    if (AIndex < 0 || AIndex >= GetObjectCount()) RaiseListIndexError(AIndex);
    return FObjects[static_cast<size_t>(AIndex)].get();
}

TVQGraphicObject* TVQGraphicSurface::AddObject(std::unique_ptr<TVQGraphicObject> AObject) {
    TVQGraphicObject* o = AObject.get();
    o->FSurface = this;
    FObjects.push_back(std::move(AObject));
    return o;
}

int TVQGraphicSurface::IndexOfObject(const TVQGraphicObject* AObject) const {
    // Objects are mostly removed right after they were added: search from the end.
    for (size_t i = FObjects.size(); i-- > 0;)
        if (FObjects[i].get() == AObject) return static_cast<int>(i);
    return -1;
}

void TVQGraphicSurface::DeleteObject(int AIndex) {
    if (AIndex < 0 || AIndex >= GetObjectCount()) RaiseListIndexError(AIndex);
    std::unique_ptr<TVQGraphicObject> o = std::move(FObjects[static_cast<size_t>(AIndex)]);
    FObjects.erase(FObjects.begin() + AIndex);
    o->FSurface = nullptr;
}

void TVQGraphicSurface::RemoveObject(TVQGraphicObject* AObject) {
    const int i = IndexOfObject(AObject);
    if (i >= 0) DeleteObject(i);
}

// Attribute conversion.

void TVQGraphicSurface::ConvertPen(TVQMetaPen& ATarget) {
    TAttrCache& c = *FCache;
    if (!c.PenValid || c.PenCount != FPen.ChangeCount()) {
        ToMetaPen(FPen, c.Pen);
        c.PenCount = FPen.ChangeCount();
        c.PenValid = true;
    }
    ATarget.Assign(c.Pen);
}

void TVQGraphicSurface::ConvertBrush(TVQMetaBrush& ATarget) {
    TAttrCache& c = *FCache;
    if (!c.BrushValid || c.BrushCount != FBrush.ChangeCount()) {
        ToMetaBrush(FBrush, c.Brush);
        c.BrushCount = FBrush.ChangeCount();
        c.BrushValid = true;
    }
    ATarget.Assign(c.Brush);
}

void TVQGraphicSurface::ConvertFont(TVQMetaFont& ATarget) {
    TAttrCache& c = *FCache;
    TVQMetaFont& f = c.FontHolder.GetFont();
    // The name id is only good while Fonts still holds the name there (Clear empties it).
    const bool nameValid = f.GetNameId() >= 0 && f.GetNameId() < FFonts.Count() &&
                           SameText(FFonts[f.GetNameId()], FFont.GetName());
    if (!c.FontValid || c.FontCount != FFont.ChangeCount() || !nameValid) {
        ToMetaFont(FFont, f);
        c.FontCount = FFont.ChangeCount();
        c.FontValid = true;
    }
    ATarget.SetPixelsPerInch(f.GetPixelsPerInch());
    ATarget.SetCharset(f.GetCharset());
    ATarget.SetColor(f.GetColor());
    ATarget.SetHeight(f.GetHeight());
    ATarget.SetNameId(f.GetNameId());
    ATarget.SetPitch(f.GetPitch());
    ATarget.SetSize(f.GetSize());
    ATarget.SetStyle(f.GetStyle());
}

// Recording.

void TVQGraphicSurface::Record() {
    Open();
    FModified = true;
}

void TVQGraphicSurface::MoveTo(int32_t AX, int32_t AY) {
    Record();
    FPenPos = {AX, AY};
}

void TVQGraphicSurface::LineTo(int32_t AX, int32_t AY) {
    Record();
    auto* o = NewObject<TVQLineObject>();
    const TPoint to{AX, AY};
    o->SetBoundsRect(ToMetaRect(LineBounds(FPenPos, to)));
    o->SetFromPoint(ToMetaPoint(FPenPos));
    o->SetToPoint(ToMetaPoint(to));
    ConvertPen(o->GetPen());
    ConvertBrush(o->GetBrush());
    FPenPos = to;
}

void TVQGraphicSurface::Rectangle(int32_t ALeft, int32_t ATop, int32_t ARight, int32_t ABottom) {
    Record();
    auto* o = NewObject<TVQRectangleObject>();
    o->SetBoundsRect({ALeft, ATop, ARight, ABottom});
    ConvertPen(o->GetPen());
    ConvertBrush(o->GetBrush());
}

void TVQGraphicSurface::Rectangle(const TRect& ARect) {
    Rectangle(ARect.Left, ARect.Top, ARect.Right, ARect.Bottom);
}

void TVQGraphicSurface::Ellipse(int32_t AX1, int32_t AY1, int32_t AX2, int32_t AY2) {
    Record();
    auto* o = NewObject<TVQEllipseObject>();
    o->SetBoundsRect({AX1, AY1, AX2, AY2});
    ConvertPen(o->GetPen());
    ConvertBrush(o->GetBrush());
}

void TVQGraphicSurface::Ellipse(const TRect& ARect) {
    Ellipse(ARect.Left, ARect.Top, ARect.Right, ARect.Bottom);
}

void TVQGraphicSurface::FillRect(const TRect& ARect) {
    Record();
    auto* o = NewObject<TVQFillRectObject>();
    o->SetBoundsRect(ToMetaRect(ARect));
    ConvertBrush(o->GetBrush());
}

void TVQGraphicSurface::Polygon(const TPointArray& APoints) {
    Record();
    auto* o = NewObject<TVQPolygonObject>();
    o->SetPoints(ToMetaPointArray(APoints));
    o->SetBoundsRect(GetPointsBounds(o->GetPoints()));
    ConvertPen(o->GetPen());
    ConvertBrush(o->GetBrush());
}

void TVQGraphicSurface::Polyline(const TPointArray& APoints) {
    Record();
    auto* o = NewObject<TVQPolylineObject>();
    o->SetPoints(ToMetaPointArray(APoints));
    o->SetBoundsRect(GetPointsBounds(o->GetPoints()));
    ConvertPen(o->GetPen());
}

void TVQGraphicSurface::SetPixels(int32_t AX, int32_t AY, TColor AColor) {
    Record();
    auto* o = NewObject<TVQPixelObject>();
    o->SetBoundsRect({AX, AY, Add32(AX, 1), Add32(AY, 1)});
    o->SetColor(ToMetaColor(AColor));
}

TColor TVQGraphicSurface::GetPixels(int32_t, int32_t) const {
    return FBrush.GetColor();
}

TVQTextObject* TVQGraphicSurface::NewText(const TRect& ABounds, const AnsiString& AText) {
    auto* o = NewObject<TVQTextObject>();
    o->SetBoundsRect(ToMetaRect(ABounds));
    o->SetText(AText);
    ConvertBrush(o->GetBrush());
    ConvertFont(o->GetFont());
    return o;
}

TVQTextObject* TVQGraphicSurface::RecordTextOut(int32_t ALeft, int32_t ATop,
                                                const AnsiString& AText, uint16_t ATextFlags) {
    Record();
    const int32_t w = AnsiTextWidth(AText);
    const int32_t h = AnsiTextHeight(AText);
    TVQTextObject* o = NewText({ALeft, ATop, Add32(ALeft, w), Add32(ATop, h)}, AText);
    o->SetOrigin({ALeft, ATop});
    o->SetAlignment(mtaLeft);
    o->SetLayout(mtlTop);
    o->SetTextFlags(ATextFlags);
    return o;
}

void TVQGraphicSurface::TextOutEx(int32_t ALeft, int32_t ATop, const AnsiString& AText,
                                  uint16_t ATextFlags) {
    RecordTextOut(ALeft, ATop, AText, ATextFlags);
}

void TVQGraphicSurface::TextOut(int32_t ALeft, int32_t ATop, const AnsiString& AText) {
    RecordTextOut(ALeft, ATop, AText, mtfUnclipped | mtfWholeLine);
}

void TVQGraphicSurface::TextRectEx(const TRect& ARect, int32_t ALeft, int32_t ATop,
                                   const AnsiString& AText, uint8_t AAlignment, uint8_t ALayout,
                                   uint16_t ATextFlags) {
    Record();
    TVQTextObject* o = NewText(ARect, AText);
    o->SetOrigin({ALeft, ATop});
    o->SetAlignment(AAlignment);
    o->SetLayout(ALayout);
    o->SetTextFlags(ATextFlags);
}

void TVQGraphicSurface::TextRect(const TRect& ARect, int32_t ALeft, int32_t ATop,
                                 const AnsiString& AText) {
    TextRectEx(ARect, ALeft, ATop, AText, mtaLeft, mtlTop, mtfWholeLine);
}

void TVQGraphicSurface::Write(const std::string& AText) {
    Open();
    TVQTextObject* o =
        RecordTextOut(FPenPos.X, FPenPos.Y, Utf8ToAnsi(AText), mtfUnclipped | mtfWholeLine);
    const TVQMetaRect& b = o->GetBoundsRect();
    FPenPos.X = Add32(FPenPos.X, static_cast<int64_t>(b.Right) - b.Left);
}

void TVQGraphicSurface::Writeln(const std::string& AText) {
    Open();
    TVQTextObject* o =
        RecordTextOut(FPenPos.X, FPenPos.Y, Utf8ToAnsi(AText), mtfUnclipped | mtfWholeLine);
    const TVQMetaRect& b = o->GetBoundsRect();
    FPenPos.X = FMargins.Left;
    FPenPos.Y = Add32(FPenPos.Y, static_cast<int64_t>(b.Bottom) - b.Top);
}

void TVQGraphicSurface::Draw(int32_t AX, int32_t AY, const TGraphic* AGraphic, bool AParity) {
    const int32_t w = AGraphic ? AGraphic->GetWidth() : 0;
    const int32_t h = AGraphic ? AGraphic->GetHeight() : 0;
    StretchDraw({AX, AY, Add32(AX, w), Add32(AY, h)}, AGraphic, AParity);
}

void TVQGraphicSurface::StretchDraw(const TRect& ARect, const TGraphic* AGraphic, bool AParity) {
    Record();
    auto* o = NewObject<TVQImageObject>();
    o->SetBoundsRect(ToMetaRect(ARect));
    o->SetData(ToMetaGraphic(AGraphic));
    o->SetParity(AParity);
}

void TVQGraphicSurface::SetClipRect(const TRect& ARect) {
    Record();
    auto* o = NewObject<TVQSetClipRectObject>();
    o->SetBoundsRect(ToMetaRect(ARect));
    FClipStack.push_back(FClipRect);
    FClipRect = ARect;
}

void TVQGraphicSurface::ResetClipRect() {
    Record();
    if (FClipStack.empty()) RaiseListIndexError(0);
    auto* o = NewObject<TVQResetClipRectObject>();
    o->SetBoundsRect(ToMetaRect(FClipRect));
    FClipRect = FClipStack.back();
    FClipStack.pop_back();
}

// Measuring.

TCanvas& TVQGraphicSurface::MeasureCanvas() {
    TCanvas& canvas = NeedAuxBitmap().Canvas();
    TAttrCache& c = *FCache;
    // Assigning the font costs more than measuring: skip it while neither font has changed.
    if (c.MeasureCanvas != &canvas || c.MeasureFontCount != FFont.ChangeCount() ||
        c.MeasureCanvasFontCount != canvas.Font().ChangeCount()) {
        canvas.Font().Assign(FFont);
        c.MeasureCanvas = &canvas;
        c.MeasureFontCount = FFont.ChangeCount();
        c.MeasureCanvasFontCount = canvas.Font().ChangeCount();
    }
    return canvas;
}

int32_t TVQGraphicSurface::AnsiTextWidth(const AnsiString& AText) {
    return MeasureCanvas().TextWidth(AText);
}

int32_t TVQGraphicSurface::AnsiTextHeight(const AnsiString& AText) {
    return MeasureCanvas().TextHeight(AText);
}

int32_t TVQGraphicSurface::TextWidth(const std::string& AText) {
    return AnsiTextWidth(Utf8ToAnsi(AText));
}

int32_t TVQGraphicSurface::TextHeight(const std::string& AText) {
    return AnsiTextHeight(Utf8ToAnsi(AText));
}

// Composite operations with pictures.

void TVQGraphicSurface::ScaleDraw(const TRect& ARect, const TGraphic* AGraphic, bool ACenter) {
    if (!AGraphic || AGraphic->GetWidth() <= 0 || AGraphic->GetHeight() <= 0) return;
    const TRect target =
        ScaleRect({0, 0, AGraphic->GetWidth(), AGraphic->GetHeight()}, ARect, ACenter);
    StretchDraw(target, AGraphic, false);
}

void TVQGraphicSurface::ClipDraw(const TRect& ARect, const TGraphic* AGraphic, bool ACenter) {
    if (!AGraphic) return;
    TRect r = ARect;
    std::unique_ptr<TBitmap> b = ClipGraphic(*AGraphic, r, ACenter);
    if (b) StretchDraw(r, b.get(), false);
}

void TVQGraphicSurface::CopyRect(const TRect& ADest, TCanvas& ACanvas, const TRect& ASource) {
    if (ASource.Width() <= 0 || ASource.Height() <= 0) return;
    TVQBitmap& aux = NeedAuxBitmap();
    aux.SetPixelFormat(pf32bit);
    aux.SetSize(ASource.Width(), ASource.Height());
    aux.Canvas().CopyRect({0, 0, ASource.Width(), ASource.Height()}, ACanvas, ASource);
    StretchDraw(ADest, &aux, false);
}

// Composite operations with surfaces.

void TVQGraphicSurface::Draw(int32_t AX, int32_t AY, const TVQGraphicSurface& ASurface) {
    Record();
    // Counts are taken first, so drawing a surface onto itself copies what it held before.
    const size_t n = ASurface.FObjects.size();
    for (size_t i = 0; i < n; ++i)
        ASurface.FObjects[i]->Clone(*this)->Offset(AX, AY);
    const int lines = ASurface.FMacros.Count();
    for (int i = 0; i < lines; ++i)
        FMacros.Add(ASurface.FMacros[i]);
}

void TVQGraphicSurface::CopyRect(const TRect& ADest, const TVQGraphicSurface& ASurface,
                                 const TRect& ASource) {
    if (ASource.Width() <= 0 || ASource.Height() <= 0) return;
    Record();
    const double xf = static_cast<double>(ADest.Width()) / ASource.Width();
    const double yf = static_cast<double>(ADest.Height()) / ASource.Height();
    const int32_t dx = Add32(ADest.Left, -static_cast<int64_t>(RoundToInt32(ASource.Left * xf)));
    const int32_t dy = Add32(ADest.Top, -static_cast<int64_t>(RoundToInt32(ASource.Top * yf)));
    const size_t n = ASurface.FObjects.size();
    SetClipRect(ADest);
    try {
        for (size_t i = 0; i < n; ++i) {
            const TVQGraphicObject& src = *ASurface.FObjects[i];
            TRect common;
            if (!IntersectRect(common, FromMetaRect(src.GetBoundsRect()), ASource)) continue;
            TVQGraphicObject* copy = src.Clone(*this);
            copy->Inflate(xf, yf);
            copy->Offset(dx, dy);
        }
    } catch (...) {
        ResetClipRect();
        throw;
    }
    ResetClipRect();
}

void TVQGraphicSurface::StretchDraw(const TRect& ARect, const TVQGraphicSurface& ASurface) {
    CopyRect(ARect, ASurface, {0, 0, ASurface.FWidth, ASurface.FHeight});
}

void TVQGraphicSurface::ScaleDraw(const TRect& ARect, const TVQGraphicSurface& ASurface,
                                  bool ACenter) {
    if (ASurface.FWidth <= 0 || ASurface.FHeight <= 0) return;
    StretchDraw(ScaleRect({0, 0, ASurface.FWidth, ASurface.FHeight}, ARect, ACenter), ASurface);
}

void TVQGraphicSurface::ClipDraw(const TRect& ARect, const TVQGraphicSurface& ASurface,
                                 bool ACenter) {
    TRect r = ARect;
    std::unique_ptr<TVQGraphicSurface> s = ClipSurface(ASurface, r, ACenter);
    if (s) StretchDraw(r, *s);
}

std::unique_ptr<TVQGraphicSurface> ClipSurface(const TVQGraphicSurface& ASurface, TRect& ARect,
                                               bool ACenter) {
    TRect p{ARect.Left, ARect.Top, Add32(ARect.Left, ASurface.GetWidth()),
            Add32(ARect.Top, ASurface.GetHeight())};
    if (ACenter) {
        const int32_t sx =
            static_cast<int32_t>((static_cast<int64_t>(ARect.Width()) - ASurface.GetWidth()) / 2);
        const int32_t sy =
            static_cast<int32_t>((static_cast<int64_t>(ARect.Height()) - ASurface.GetHeight()) / 2);
        p = {Add32(p.Left, sx), Add32(p.Top, sy), Add32(p.Right, sx), Add32(p.Bottom, sy)};
    }
    TRect r;
    const bool any = IntersectRect(r, ARect, p);
    ARect = r;
    if (!any) return nullptr;
    auto s = std::make_unique<TVQGraphicSurface>();
    s->SetWidth(r.Width());
    s->SetHeight(r.Height());
    s->Draw(p.Left - r.Left, p.Top - r.Top, ASurface);
    return s;
}

// Queries.

bool TVQGraphicSurface::FindFreeRow(int32_t ANearRow, int32_t& ARow) const {
    ARow = ANearRow;
    bool moved;
    do {
        moved = false;
        for (const auto& o : FObjects) {
            if (o->Kind() != gkText ||
                !(static_cast<const TVQTextObject&>(*o).GetTextFlags() & mtfWholeLine))
                continue;
            const TVQMetaRect& b = o->GetBoundsRect();
            if (ARow > b.Top && ARow < b.Bottom) {
                ARow = b.Top;
                moved = true;
            }
        }
    } while (moved && ARow > 0);
    return ARow > 0;
}

// Page macros.

int32_t TVQGraphicSurface::GetOrientation() const {
    const std::string v = FMacros.GetValue("Orientation");
    int32_t n = 1;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), n);
    if (r.ec != std::errc() || r.ptr != v.data() + v.size()) return 1;
    return n;
}

void TVQGraphicSurface::SetOrientation(int32_t v) {
    FMacros.SetValue("Orientation", std::to_string(v));
}

double TVQGraphicSurface::GetPaperWidth() const {
    return PtStrToFloat(FMacros.GetValue("PaperWidth"), 0);
}

void TVQGraphicSurface::SetPaperWidth(double v) {
    FMacros.SetValue("PaperWidth", FloatToPtStr(v));
}

double TVQGraphicSurface::GetPaperHeight() const {
    return PtStrToFloat(FMacros.GetValue("PaperHeight"), 0);
}

void TVQGraphicSurface::SetPaperHeight(double v) {
    FMacros.SetValue("PaperHeight", FloatToPtStr(v));
}

int32_t TVQGraphicSurface::GetOrientedWidth() const {
    return GetOrientation() == 1 ? FWidth : FHeight;
}

int32_t TVQGraphicSurface::GetOrientedHeight() const {
    return GetOrientation() == 1 ? FHeight : FWidth;
}

double TVQGraphicSurface::GetOrientedPaperWidth() const {
    return GetOrientation() == 1 ? GetPaperWidth() : GetPaperHeight();
}

double TVQGraphicSurface::GetOrientedPaperHeight() const {
    return GetOrientation() == 1 ? GetPaperHeight() : GetPaperWidth();
}

// Page stream.

void TVQGraphicSurface::SaveToStream(TStream& AStream) const {
    TPageWriter w;
    w.WriteBuffer(GraphicSurfaceSignature, sizeof GraphicSurfaceSignature);
    w.WriteInt32(FWidth);
    w.WriteInt32(FHeight);
    w.WriteInt32(FMacros.Count());
    for (const std::string& line : FMacros)
        w.WriteString(line);
    w.WriteInt32(FFonts.Count());
    for (const std::string& name : FFonts)
        w.WriteString(name);
    w.WriteInt32(GetObjectCount());
    for (const auto& o : FObjects) {
        w.WriteByte(o->Kind());
        // The size field is reserved, then filled in once the payload is written.
        const size_t sizeAt = w.Data().size();
        w.WriteInt32(0);
        o->SaveToStream(w);
        w.PatchInt32(sizeAt, static_cast<int32_t>(w.Data().size() - sizeAt - 4));
    }
    AStream.WriteBuffer(w.Data().data(), static_cast<int64_t>(w.Data().size()));
}

void TVQGraphicSurface::LoadFromStream(TStream& AStream) {
    Clear();
    char signature[20];
    int n = 0;
    while (n < 20) {
        uint8_t b;
        if (AStream.Read(&b, 1) != 1) break;
        signature[n++] = static_cast<char>(b);
        if (b == 0x1A) break;
    }
    if (n != sizeof GraphicSurfaceSignature ||
        std::memcmp(signature, GraphicSurfaceSignature, sizeof GraphicSurfaceSignature) != 0)
        RaiseCorruptedFile();
    FWidth = AStream.ReadInt32();
    FHeight = AStream.ReadInt32();
    // Every line and name takes at least its 4-byte length.
    const int32_t macros = graphic_p::ReadCheckedCount(AStream, 4);
    for (int32_t i = 0; i < macros; ++i)
        FMacros.Add(graphic_p::ReadCheckedLine(AStream));
    const int32_t fonts = graphic_p::ReadCheckedCount(AStream, 4);
    for (int32_t i = 0; i < fonts; ++i)
        FFonts.Add(graphic_p::ReadCheckedLine(AStream));
    const int64_t position = AStream.GetPosition();
    LoadObjects(AStream, position, AStream.GetSize());
}

void TVQGraphicSurface::LoadObjects(TStream& AStream, int64_t APosition, int64_t AEnd) {
    // Every object takes at least its kind byte and size field.
    const int32_t count = graphic_p::ReadCheckedCount(AStream, 5);
    APosition += 4;
    FObjects.reserve(static_cast<size_t>(count));
    std::vector<uint8_t> buffer;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t kind = AStream.ReadByte();
        const int32_t size = AStream.ReadInt32();
        APosition += 5;
        if (size < 0 || size > AEnd - APosition) RaiseCorruptedFile();
        const TVQGraphicObjectClass cls = GraphicObjectClass(kind);
        if (!cls) {
            AStream.Seek(APosition + size, soBeginning);
            APosition += size;
            continue;
        }
        buffer.resize(static_cast<size_t>(size));
        AStream.ReadBuffer(buffer.data(), size);
        APosition += size;
        std::unique_ptr<TVQGraphicObject> o = cls(this);
        // Whatever the object reads, the next one starts at this payload's end.
        TPayloadReader payload(buffer.data(), size);
        try {
            o->LoadFromStream(payload);
        } catch (const EReadError&) {
            RaiseCorruptedFile(); // read past the payload's end
        }
        if (kind == gkText) {
            const int32_t id = static_cast<TVQTextObject&>(*o).GetFont().GetNameId();
            if (id < 0 || id >= FFonts.Count()) RaiseCorruptedFile();
        }
        AddObject(std::move(o));
    }
}

void TVQGraphicSurface::SaveToFile(const std::string& AFileName) const {
    TAtomicFileWriter f(AFileName);
    SaveToStream(f.Stream());
    f.Commit();
}

void TVQGraphicSurface::LoadFromFile(const std::string& AFileName) {
    TFileStream f(AFileName, fmOpenRead | fmShareDenyWrite);
    TMemoryStream m;
    m.LoadFromStream(f);
    LoadFromStream(m);
}

// Playback.

void TVQGraphicSurface::PushClipRect(const TRect& ARect) {
    FClipStack.push_back(FClipRect);
    FClipRect = ARect;
}

bool TVQGraphicSurface::PopClipRect() {
    if (FClipStack.empty()) return false;
    FClipRect = FClipStack.back();
    FClipStack.pop_back();
    return true;
}

void TVQGraphicSurface::PaintTo(TCanvas& ACanvas, const TRect& ARect) {
    const double xf = FWidth != 0 ? static_cast<double>(ARect.Width()) / FWidth : 1.0;
    const double yf = FHeight != 0 ? static_cast<double>(ARect.Height()) / FHeight : 1.0;
    FClipStack.clear();
    FClipRect = ARect;
    FPlaybackRect = ARect;
    struct Finish {
        TVQGraphicSurface& S;
        TCanvas& C;
        ~Finish() {
            CanvasResetClipRect(C);
            CanvasStop(C);
            while (S.PopClipRect()) {
            }
        }
    };
    CanvasStart(ACanvas);
    Finish finish{*this, ACanvas};
    CanvasSetClipRect(ACanvas, FClipRect);
    for (const auto& o : FObjects)
        o->PaintTo(ACanvas, xf, yf, ARect.Left, ARect.Top);
}

} // namespace vq
