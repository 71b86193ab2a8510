// The recording surface: recording operations, composite copies, page macros, the page stream
// and playback.
#include "kolvex/metafile/surface.h"

#include "kolvex/metafile/metavcl.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/platform/ansi.h"
#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/platform/stream.h"
#include "kolvex/utils/auxbitmap.h"
#include "kolvex/utils/geometry.h"
#include "kolvex/utils/internal/rounding.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <new>
#include <string>

namespace vq {

void RaiseCorruptedFile() {
    throw EVQCorruptedFile();
}

namespace {

// Widened by one unit on each side, because a level or upright line has no area and would fail the
// overlap tests of CopyRect and MoveRect. A line from (10, 5) to (40, 5) gets the bounds {9, 4,
// 41, 6}. The sums are made in 64 bits and clamped, so a point at the edge of the 32-bit range
// does not wrap round.
TRect LineBounds(TPoint a, TPoint b) {
    return {ClampToInt32(static_cast<int64_t>(std::min(a.X, b.X)) - 1),
            ClampToInt32(static_cast<int64_t>(std::min(a.Y, b.Y)) - 1),
            ClampToInt32(static_cast<int64_t>(std::max(a.X, b.X)) + 1),
            ClampToInt32(static_cast<int64_t>(std::max(a.Y, b.Y)) + 1)};
}

// Adds in 64 bits and clamps the sum to the 32-bit range, so positions near the limit stick there
// instead of changing sign.
int32_t Add32(int32_t a, int64_t b) {
    return ClampToInt32(a + b);
}

} // namespace

// Converted attributes, kept while the platform pen, brush and font are unchanged, so recording
// converts each attribute once per change rather than once per object.
struct TVQGraphicSurface::TAttrCache {
    explicit TAttrCache(TVQGraphicSurface* ASurface) : FontHolder(ASurface) {}
    // A separate flag, because a stored count of 0 could equal the pen's real counter before
    // anything was converted.
    bool PenValid = false;
    uint32_t PenCount = 0;
    TVQMetaPen Pen{nullptr};
    bool BrushValid = false;
    uint32_t BrushCount = 0;
    TVQMetaBrush Brush{nullptr};
    bool FontValid = false;
    uint32_t FontCount = 0;
    uint32_t FontsCount = 0;
    // Never on the object list; its font registers names in this surface's Fonts.
    TVQTextObject FontHolder;
    // The measuring canvas's font as this surface last set it.
    TCanvas* MeasureCanvas = nullptr;
    // The canvas can be given another font elsewhere, so its own counter is remembered beside that
    // of FFont.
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
    // Read before SetStorage clears FStorage: it decides whether the texts and clips are kept for
    // reuse or freed.
    const bool stored = FStorage != nullptr;
    SetStorage(nullptr);
    FreeObjects(stored);
}

namespace {

// Text objects of freed pages of a store, kept on their thread for the next texts recorded
// there: a page holds hundreds of them, freed when it leaves the store's cache, while the next
// page records as many. Each is built anew before it is used again; only its text's memory is
// kept. (Copies of pages, as the writers of other formats read them, are freed as usual.)
constexpr size_t kMaxKeptTexts = 512;
// Keeps one very long text from pinning its memory: with 512 texts of at most 256 characters, a
// thread holds at most 131072 characters of text capacity.
constexpr size_t kMaxKeptTextCapacity = 256;

std::vector<std::unique_ptr<TVQTextObject>>& KeptTexts() {
    // One list per thread needs no lock. What is still on it is freed when the thread ends.
    thread_local std::vector<std::unique_ptr<TVQTextObject>> kept;
    return kept;
}

// The clip pair every band leaves on its page is kept the same way (nothing but the memory).
constexpr size_t kMaxKeptClips = 512;

// Each object type has a list of its own, so the limit of kMaxKeptClips counts per type and per
// thread.
template <typename T> std::vector<std::unique_ptr<T>>& KeptClips() {
    thread_local std::vector<std::unique_ptr<T>> kept;
    return kept;
}

// The caller must have checked by Kind that the object is a T, since the cast is unchecked. When
// the list is full AObject keeps its object, which is then freed with the rest of the page.
template <typename T> void KeepClip(std::unique_ptr<TVQGraphicObject>& AObject) {
    std::vector<std::unique_ptr<T>>& kept = KeptClips<T>();
    if (kept.size() >= kMaxKeptClips) return;
    kept.emplace_back(static_cast<T*>(AObject.release()));
}

// A clip object on ASurface, built anew in kept memory when there is some.
template <typename T> T* NewClip(TVQGraphicSurface& ASurface) {
    std::vector<std::unique_ptr<T>>& kept = KeptClips<T>();
    if (kept.empty()) return ASurface.NewObject<T>();
    std::unique_ptr<T> o = std::move(kept.back());
    kept.pop_back();
    o->~T();
    ::new (static_cast<void*>(o.get())) T(&ASurface);
    // Taken before the move below, after which o no longer points to the object.
    T* raw = o.get();
    ASurface.AddObject(std::move(o));
    return raw;
}

} // namespace

// Empties the object list. With AKeep, texts and clips move to this thread's kept lists as far as
// the limits allow; whatever stays in the local list is destroyed by the clear that follows the
// loop.
void TVQGraphicSurface::FreeObjects(bool AKeep) {
    // Detach first: the list is empty and no object points back here while destructors run.
    std::vector<std::unique_ptr<TVQGraphicObject>> objects;
    objects.swap(FObjects);
    std::vector<std::unique_ptr<TVQTextObject>>& kept = KeptTexts();
    // One pass over the objects; none is freed before every one is detached.
    for (auto& o : objects) {
        o->FSurface = nullptr;
        if (!AKeep) continue;
        switch (o->Kind()) {
        case gkText: {
            auto* text = static_cast<TVQTextObject*>(o.get());
            if (kept.size() >= kMaxKeptTexts || text->FText.capacity() > kMaxKeptTextCapacity)
                break;
            // Stored before it is released: if the list cannot grow, the exception leaves o as the
            // only owner, and nothing can throw between the two steps.
            kept.emplace_back(text);
            o.release();
            break;
        }
        case gkSetClipRect:
            KeepClip<TVQSetClipRectObject>(o);
            break;
        case gkResetClipRect:
            KeepClip<TVQResetClipRectObject>(o);
            break;
        default:
            break;
        }
    }
    objects.clear();
    // The list's memory stays for what is recorded next (a band's surface is emptied per band).
    if (FObjects.empty()) FObjects.swap(objects);
}

// FStorage changes before the old store is told, so during DetachSurface the page already counts
// as gone from it, and a nested call with the same value returns at once. Only the old store is
// notified; entering a new store's page table is not done here.
void TVQGraphicSurface::SetStorage(TVQGraphicStorage* AStorage) {
    if (AStorage == FStorage) return;
    TVQGraphicStorage* old = FStorage;
    FStorage = AStorage;
    if (old) old->DetachSurface(this);
}

// Runs its body once per surface while FOpened stays set. Margins and page size are read at that
// moment, so they should be set before the first recording call.
void TVQGraphicSurface::Open() {
    if (FOpened) return;
    FOpened = true;
    FPenPos = {FMargins.Left, FMargins.Top};
    FGeneratorId = 0;
    FClipRect = {0, 0, FWidth, FHeight};
    FClipStack.clear();
}

// Leaves FOpened, the storage link, the page size and the pen, brush and font as they are. As Open
// will not run its body again, recording on an already opened surface goes on from (0, 0), not
// from the margins.
void TVQGraphicSurface::Clear() {
    FreeObjects(FStorage != nullptr);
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

// The surface takes ownership; the returned pointer is good until the object is deleted or moved
// to another surface. Objects are appended, and since PaintTo walks the list from the front, a
// later object is painted over an earlier one.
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

// The object is taken off the list and detached first and freed only on return, so its destructor
// runs when the surface no longer refers to it, nor it to the surface.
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
    // The counter is compared rather than the attributes: a pen changed ten times between two
    // lines is converted once, and one left alone for a hundred lines is not converted again.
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
    // Found by change counters: the name id is good while Fonts has not changed since.
    if (!c.FontValid || c.FontCount != FFont.ChangeCount() ||
        c.FontsCount != FFonts.ChangeCount()) {
        ToMetaFont(FFont, f);
        c.FontCount = FFont.ChangeCount();
        // Read after the conversion, which may itself register the font's name in FFonts and so
        // move this counter. A value read earlier would look outdated at the next call and force a
        // needless conversion.
        c.FontsCount = FFonts.ChangeCount();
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
    // Opening comes first, so that an operation that starts from the pen position finds it at the
    // margins on a new page.
    Open();
    FModified = true;
}

void TVQGraphicSurface::MoveTo(int32_t AX, int32_t AY) {
    // Needed although no object is recorded: if the page were not opened here, the next operation
    // would open it and put the pen back at the margins.
    Record();
    FPenPos = {AX, AY};
}

void TVQGraphicSurface::LineTo(int32_t AX, int32_t AY) {
    Record();
    auto* o = NewObject<TVQLineObject>();
    const TPoint to{AX, AY};
    // The bounds and the start point use the old pen position, so FPenPos moves only at the end.
    // Successive calls thus draw a connected line.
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
    // Set before the bounds, which are computed from the points the object now holds.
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
    // No brush is converted, since an open line has no inside to fill.
    ConvertPen(o->GetPen());
}

void TVQGraphicSurface::SetPixels(int32_t AX, int32_t AY, TColor AColor) {
    Record();
    auto* o = NewObject<TVQPixelObject>();
    // A pixel covers one unit each way: (7, 3) gets the bounds {7, 3, 8, 4}. Its colour comes from
    // the argument, not from the pen or brush.
    o->SetBoundsRect({AX, AY, Add32(AX, 1), Add32(AY, 1)});
    o->SetColor(ToMetaColor(AColor));
}

TColor TVQGraphicSurface::GetPixels(int32_t, int32_t) const {
    // A recording has no pixels to read back, so the brush colour is the answer for any position.
    return FBrush.GetColor();
}

// Builds the part common to all texts: object, bounds, text, brush and font. The caller must have
// called Record and sets origin, alignment, layout and flags itself.
TVQTextObject* TVQGraphicSurface::NewText(const TRect& ABounds, const AnsiString& AText) {
    TVQTextObject* o;
    std::vector<std::unique_ptr<TVQTextObject>>& kept = KeptTexts();
    if (kept.empty()) {
        o = NewObject<TVQTextObject>();
    } else {
        std::unique_ptr<TVQTextObject> reused = std::move(kept.back());
        kept.pop_back();
        // Destroyed and constructed again in place: the state of a new object (group id
        // included), with the old text's memory for the new text.
        AnsiString memory = std::move(reused->FText);
        reused->~TVQTextObject();
        ::new (static_cast<void*>(reused.get())) TVQTextObject(this);
        // This still holds the characters of the freed page until SetText below replaces them.
        reused->FText = std::move(memory);
        o = reused.get();
        AddObject(std::move(reused));
    }
    o->SetBoundsRect(ToMetaRect(ABounds));
    o->SetText(AText);
    ConvertBrush(o->GetBrush());
    ConvertFont(o->GetFont());
    return o;
}

TVQTextObject* TVQGraphicSurface::RecordTextOut(int32_t ALeft, int32_t ATop,
                                                const AnsiString& AText, uint16_t ATextFlags) {
    Record();
    // Measured with the current FFont. The resulting bounds matter beyond painting, as Write and
    // Writeln advance the pen by them.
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
    // The mtfWholeLine flag makes FindFreeRow treat this text as a row that must not be cut.
    // TextOutEx leaves that choice to its caller.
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
    // The arguments below read FPenPos before RecordTextOut gets to open the page. Without this
    // call the first text on a page would miss the margins.
    Open();
    TVQTextObject* o = RecordTextOut(FPenPos.X, FPenPos.Y, AText, mtfUnclipped | mtfWholeLine);
    const TVQMetaRect& b = o->GetBoundsRect();
    FPenPos.X = Add32(FPenPos.X, static_cast<int64_t>(b.Right) - b.Left);
}

void TVQGraphicSurface::Writeln(const std::string& AText) {
    Open();
    TVQTextObject* o = RecordTextOut(FPenPos.X, FPenPos.Y, AText, mtfUnclipped | mtfWholeLine);
    const TVQMetaRect& b = o->GetBoundsRect();
    FPenPos.X = FMargins.Left;
    // Moves down by the measured height of this text: with a left margin of 20, a pen at (160, 40)
    // and a text 18 high, the next text starts at (20, 58).
    FPenPos.Y = Add32(FPenPos.Y, static_cast<int64_t>(b.Bottom) - b.Top);
}

void TVQGraphicSurface::Draw(int32_t AX, int32_t AY, const TGraphic* AGraphic, bool AParity) {
    // A null picture counts as 0 by 0, and an image object with empty bounds is still recorded for
    // it.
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
    auto* o = NewClip<TVQSetClipRectObject>(*this);
    o->SetBoundsRect(ToMetaRect(ARect));
    // The stack holds the outer rectangles and FClipRect the current one. The new rectangle
    // replaces the old without being intersected with it. After setting A and then B on a fresh
    // page, the stack is [page, A] and FClipRect is B.
    FClipStack.push_back(FClipRect);
    FClipRect = ARect;
}

void TVQGraphicSurface::ResetClipRect() {
    Record();
    // Checked before the object is made, so an unmatched reset puts nothing on the page's list.
    if (FClipStack.empty()) RaiseListIndexError(0);
    auto* o = NewClip<TVQResetClipRectObject>(*this);
    // Records the rectangle being left, not the one restored, so a reset has the same bounds as
    // its matching set. The overlap tests in CopyRect and MoveRect therefore take or drop both
    // together and the pairs stay balanced.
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
        // Read after Assign, which may itself move the canvas font's counter; an earlier value
        // would make the next call assign the font again.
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
    return AnsiTextWidth(AText);
}

int32_t TVQGraphicSurface::TextHeight(const std::string& AText) {
    return AnsiTextHeight(AText);
}

// Composite operations with pictures.

void TVQGraphicSurface::ScaleDraw(const TRect& ARect, const TGraphic* AGraphic, bool ACenter) {
    // An empty picture has no proportions to scale by, so nothing is recorded.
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
    // The pixels pass through the shared auxiliary bitmap at their own size, and ADest alone
    // carries the scaling: a source of {10, 10, 110, 60} makes a bitmap of 100 by 50 whatever the
    // target's size.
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
    // Indexed rather than iterated: when a surface is drawn onto itself the clones go to the same
    // list, which may move its memory while the loop runs.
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
    // Objects are scaled about the origin and then shifted so that the source's corner lands on
    // the target's. For a source of {20, 10, 120, 60} and a target of {100, 50, 300, 150}, both
    // factors are 2, dx is 100 - 40 = 60 and dy is 50 - 20 = 30; a left edge at 30 goes to 60 and
    // then to 120.
    const double xf = static_cast<double>(ADest.Width()) / ASource.Width();
    const double yf = static_cast<double>(ADest.Height()) / ASource.Height();
    const int32_t dx = Add32(ADest.Left, -static_cast<int64_t>(RoundToInt32(ASource.Left * xf)));
    const int32_t dy = Add32(ADest.Top, -static_cast<int64_t>(RoundToInt32(ASource.Top * yf)));
    // Taken before SetClipRect adds its object, which would otherwise be copied too when a surface
    // is copied onto itself.
    const size_t n = ASurface.FObjects.size();
    SetClipRect(ADest);
    try {
        for (size_t i = 0; i < n; ++i) {
            const TVQGraphicObject& src = *ASurface.FObjects[i];
            TRect common;
            if (!IntersectRect(common, FromMetaRect(src.GetBoundsRect()), ASource)) continue;
            TVQGraphicObject* copy = src.Clone(*this);
            // Scaling by 1 changes nothing: skipped.
            if (xf != 1.0 || yf != 1.0) copy->Inflate(xf, yf);
            copy->Offset(dx, dy);
        }
    } catch (...) {
        // Closes the clip opened above, so a failed copy leaves the page and FClipStack balanced.
        // Objects already copied stay on the page.
        ResetClipRect();
        throw;
    }
    ResetClipRect();
}

namespace {

// The source's font name ids mapped to this surface's (-1: not yet), one entry per name; the
// memory is kept on the thread from one band to the next.
std::vector<int32_t>& FontIdMap(size_t ACount) {
    thread_local std::vector<int32_t> ids;
    // Resets every entry for the new source. The list is shared by all callers on the thread, so
    // the reference is only good until the next call.
    ids.assign(ACount, -1);
    return ids;
}

// Whether bounds ABounds and the non-empty ASource share any area (IntersectRect's answer,
// without building the common rectangle).
bool Overlaps(const TVQMetaRect& ABounds, const TRect& ASource) {
    // The comparisons are strict, so bounds that merely touch the source share nothing: bounds
    // ending at 100 and a source starting at 100 give 100 < 100, which is false. Bounds without
    // width or height fail in the same way.
    return std::max(ABounds.Left, ASource.Left) < std::min(ABounds.Right, ASource.Right) &&
           std::max(ABounds.Top, ASource.Top) < std::min(ABounds.Bottom, ASource.Bottom);
}

} // namespace

TVQGraphicObject* TVQGraphicSurface::TakeObject(std::unique_ptr<TVQGraphicObject> AObject,
                                                const TVQGraphicSurface& AFrom,
                                                std::vector<int32_t>& AFontIds) {
    if (AObject->Kind() == gkText) {
        // The name id pointed into the source's Fonts: point it into ours.
        TVQMetaFont& font = static_cast<TVQTextObject&>(*AObject).GetFont();
        const int32_t id = font.GetNameId();
        if (id >= 0 && id < AFrom.FFonts.Count()) {
            int32_t& mine = AFontIds[static_cast<size_t>(id)];
            // The search by name runs once per source name. If source id 2 is found here at index
            // 0, AFontIds[2] becomes 0 and later texts with id 2 take it directly. An id outside
            // the source's Fonts is left unchanged.
            if (mine < 0) {
                const std::string& name = AFrom.FFonts[id];
                mine = FFonts.IndexOf(name);
                if (mine < 0) {
                    FFonts.Add(name);
                    mine = FFonts.Count() - 1;
                }
            }
            font.SetNameId(mine);
        }
    }
    return AddObject(std::move(AObject));
}

void TVQGraphicSurface::MoveDraw(int32_t AX, int32_t AY, TVQGraphicSurface& ASurface) {
    // Moving a surface's objects onto itself would end with Clear wiping them out, so this case
    // copies instead.
    if (&ASurface == this) {
        Draw(AX, AY, ASurface);
        return;
    }
    Record();
    std::vector<int32_t>& fontIds = FontIdMap(static_cast<size_t>(ASurface.FFonts.Count()));
    std::vector<std::unique_ptr<TVQGraphicObject>> objects;
    objects.swap(ASurface.FObjects);
    for (auto& o : objects)
        TakeObject(std::move(o), ASurface, fontIds)->Offset(AX, AY);
    const int lines = ASurface.FMacros.Count();
    for (int i = 0; i < lines; ++i)
        FMacros.Add(ASurface.FMacros[i]);
    objects.clear();
    ASurface.FObjects.swap(objects);
    // Must come last: TakeObject looks names up in the source's Fonts, and the loop above reads
    // its macros.
    ASurface.Clear();
}

// Gives the placement of CopyRect but hands the objects over instead of cloning them, leaving the
// source empty, even for an empty ASource. Only the self-copy keeps its contents. Like CopyRect,
// and unlike MoveDraw, it does not pass on the source's macros.
void TVQGraphicSurface::MoveRect(const TRect& ADest, TVQGraphicSurface& ASurface,
                                 const TRect& ASource) {
    if (&ASurface == this) {
        CopyRect(ADest, ASurface, ASource);
        return;
    }
    if (ASource.Width() <= 0 || ASource.Height() <= 0) {
        ASurface.Clear();
        return;
    }
    Record();
    const double xf = static_cast<double>(ADest.Width()) / ASource.Width();
    const double yf = static_cast<double>(ADest.Height()) / ASource.Height();
    const int32_t dx = Add32(ADest.Left, -static_cast<int64_t>(RoundToInt32(ASource.Left * xf)));
    const int32_t dy = Add32(ADest.Top, -static_cast<int64_t>(RoundToInt32(ASource.Top * yf)));
    std::vector<int32_t>& fontIds = FontIdMap(static_cast<size_t>(ASurface.FFonts.Count()));
    std::vector<std::unique_ptr<TVQGraphicObject>> objects;
    objects.swap(ASurface.FObjects);
    SetClipRect(ADest);
    for (auto& o : objects) {
        if (!Overlaps(o->GetBoundsRect(), ASource)) continue;
        TVQGraphicObject* moved = TakeObject(std::move(o), ASurface, fontIds);
        if (xf != 1.0 || yf != 1.0) moved->Inflate(xf, yf);
        moved->Offset(dx, dy);
    }
    ResetClipRect();
    // What was not taken goes with the source's other contents.
    for (auto& o : objects)
        if (o) o->FSurface = nullptr;
    // Objects that were taken left null entries, so this frees just the ones outside ASource. The
    // emptied list then returns to the source to keep its memory in use.
    objects.clear();
    ASurface.FObjects.swap(objects);
    ASurface.Clear();
}

void TVQGraphicSurface::StretchDraw(const TRect& ARect, const TVQGraphicSurface& ASurface) {
    // Takes the whole page as the source; a surface without width or height records nothing, as
    // CopyRect returns early.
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

// Returns a surface of the visible part's size and narrows ARect to where that part belongs.
// Centring 160 by 60 in {0, 0, 100, 100} shifts by -30 and 20, so p is {-30, 20, 130, 80}, ARect
// becomes {0, 20, 100, 80} and the contents are drawn at (-30, 0). ARect is overwritten even when
// the result is nullptr.
std::unique_ptr<TVQGraphicSurface> ClipSurface(const TVQGraphicSurface& ASurface, TRect& ARect,
                                               bool ACenter) {
    TRect p{ARect.Left, ARect.Top, Add32(ARect.Left, ASurface.GetWidth()),
            Add32(ARect.Top, ASurface.GetHeight())};
    if (ACenter) {
        // Negative when the surface is wider than the target, so that both sides are cut. The
        // division drops the fraction towards zero: widths of 100 and 105 give -2.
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
    // The objects are copied whole, including those beyond the new size; it is the CopyRect behind
    // StretchDraw that drops or clips them.
    s->Draw(p.Left - r.Left, p.Top - r.Top, ASurface);
    return s;
}

// Queries.

bool TVQGraphicSurface::FindFreeRow(int32_t ANearRow, int32_t& ARow) const {
    // Moves the row up to the top of any whole-line text it would cut, and repeats because the new
    // row may cut a text already passed. With texts at 100 to 120 and 90 to 105, a start at 110
    // goes to 100 and then to 90. A row exactly on an edge is free. Each move lowers ARow, so the
    // loop ends; false means that no row above 0 was left.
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
    // The whole value must be a number: "2" gives 2, while an empty value, "2x" or a number too
    // large for 32 bits gives 1.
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
    // Any orientation other than 1 swaps the sides: a page of 2100 by 2970 with orientation 2
    // reports a width of 2970. A missing or unreadable macro counts as 1 and swaps nothing.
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

// Playback.

void TVQGraphicSurface::PushClipRect(const TRect& ARect) {
    // Uses the same stack as SetClipRect but adds no object to the page, so playback does not
    // alter the recording.
    FClipStack.push_back(FClipRect);
    FClipRect = ARect;
}

bool TVQGraphicSurface::PopClipRect() {
    // An empty stack is an answer here, not an error as in ResetClipRect, which lets PaintTo pop
    // until nothing is left.
    if (FClipStack.empty()) return false;
    FClipRect = FClipStack.back();
    FClipStack.pop_back();
    return true;
}

void TVQGraphicSurface::PaintTo(TCanvas& ACanvas, const TRect& ARect) {
    // A page without width is painted at scale 1 rather than divided by zero. A page 2100 wide
    // painted into a rectangle 1050 wide gets the factor 0.5.
    const double xf = FWidth != 0 ? static_cast<double>(ARect.Width()) / FWidth : 1.0;
    const double yf = FHeight != 0 ? static_cast<double>(ARect.Height()) / FHeight : 1.0;
    // Playback shares its clip state with recording, so painting between a SetClipRect and its
    // reset discards the open clips, and that later reset would raise.
    FClipStack.clear();
    FClipRect = ARect;
    FPlaybackRect = ARect;
    // Its destructor also runs when an object's painting throws, so the canvas is stopped and
    // clips left open by the page's objects are popped either way.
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
    // Created only after CanvasStart has succeeded, so CanvasStop is not called for a canvas that
    // failed to start.
    Finish finish{*this, ACanvas};
    CanvasSetClipRect(ACanvas, FClipRect);
    for (const auto& o : FObjects)
        o->PaintTo(ACanvas, xf, yf, ARect.Left, ARect.Top);
}

} // namespace vq
