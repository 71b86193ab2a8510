// The page stream: signature, size, macros, font names and the objects with their payloads.
// Writing appends into a buffer the caller reuses; reading works in place on bytes in memory or
// through a general stream, and gives each object exactly its payload.
#include "kolvex/metafile/pagestream_p.h"

#include "kolvex/metafile/surface.h"
#include "kolvex/platform/ansi.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/stream.h"
#include "kolvex/utils/atomicfile.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vq {

// Writes and reads a page as signature, width, height, macro lines, font names and objects, each
// object with its kind byte, payload size and payload. WritePageStream fills a TPageBuffer through
// WritePage and WriteObject, with the texts passing through a TPageTextEncoder; LoadPage reads the
// same order back from memory or from a stream. The signature alone tells whether texts are
// Windows-1252 or UTF-8. PayloadSize, WritePayload and ReadPayload describe the same layout three
// times and have to change together.
const char GraphicSurfaceSignature[18] = {'V', 'Q', 'G', 'r', 'a', 'p', 'h', 'i', 'c',
                                          'S', 'u', 'r', 'f', 'a', 'c', 'e', '3', 0x1A};
// Version 4 differs only in its texts, which are UTF-8.
const char GraphicSurfaceSignature4[18] = {'V', 'Q', 'G', 'r', 'a', 'p', 'h', 'i', 'c',
                                           'S', 'u', 'r', 'f', 'a', 'c', 'e', '4', 0x1A};

// The answer is a view of AText itself or of FScratch, so it holds only until the next call or
// until AText changes. Callers copy it into the page buffer before they encode another text.
std::string_view TPageTextEncoder::operator()(const std::string& AText) {
    if (FUtf8) return AText;
    // Plain ASCII, the usual text, is written as it is; found eight bytes at a time.
    const char* p = AText.data();
    const size_t n = AText.size();
    size_t i = 0;
    for (uint64_t w; i + 8 <= n; i += 8) {
        std::memcpy(&w, p + i, 8);
        // The mask has the top bit of each of the eight bytes, which ASCII never sets. On a hit i
        // stays at the block's start and the loop below finds the exact byte.
        if (w & 0x8080808080808080u) break;
    }
    while (i < n && static_cast<unsigned char>(p[i]) < 0x80)
        ++i;
    if (i == n) return AText;
    // Letters of U+00A0..U+00FF (two bytes each) keep their code in Windows-1252: converted
    // here into memory kept for the next text. Anything else goes the general way.
    FScratch.assign(p, i);
    while (i < n) {
        const auto c = static_cast<unsigned char>(p[i]);
        if (c < 0x80) {
            FScratch.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        // A lead byte at the very end of the text gets 0 as its second byte, matches neither range
        // and so goes the general way instead of reading past the end.
        const auto d = i + 1 < n ? static_cast<unsigned char>(p[i + 1]) : 0;
        // The second byte is the code itself, so C2 A3 becomes A3. C2 80 to C2 9F are left out
        // because Windows-1252 has other characters at those codes.
        if (c == 0xC2 && d >= 0xA0 && d <= 0xBF) {
            FScratch.push_back(static_cast<char>(d));
        } else if (c == 0xC3 && d >= 0x80 && d <= 0xBF) {
            // The second byte carries the low six bits of a code from C0 up: C3 A9 becomes A9 + 40
            // = E9.
            FScratch.push_back(static_cast<char>(d + 0x40));
        } else {
            // The whole text is converted again from its start, replacing what the loop had
            // gathered. Characters without a Windows-1252 code are counted in FReplaced, which
            // adds up over all texts of the page.
            FScratch = Utf8ToAnsi(AText, FReplaced);
            return FScratch;
        }
        i += 2;
    }
    return FScratch;
}

// Gives 3 or 4, or 0 for data that is too short or starts with neither signature. Both signatures
// have 18 bytes, so one length check serves both; bytes after them are not looked at.
int PageStreamVersion(const uint8_t* AData, size_t ASize) {
    if (ASize < sizeof GraphicSurfaceSignature) return 0;
    if (std::memcmp(AData, GraphicSurfaceSignature, sizeof GraphicSurfaceSignature) == 0) return 3;
    if (std::memcmp(AData, GraphicSurfaceSignature4, sizeof GraphicSurfaceSignature4) == 0)
        return 4;
    return 0;
}

// ---- Writing

namespace {
// The largest buffer, 1 MiB, that SaveToStream keeps for the next page.
constexpr size_t kKeptPageBuffer = 1u << 20;
} // namespace

// At least doubles the room, so many small appends copy little in total. With 4000 of 4096 bytes
// used and 10000 more wanted, 8192 is still too small and 16384 is taken. The capacity is never
// below FSize, so the unsigned subtraction cannot wrap. Pointers into the old memory, such as
// those from Extend, are invalid afterwards.
void TPageBuffer::Grow(size_t ACount) {
    size_t capacity = std::max<size_t>(FCapacity * 2, 4096);
    while (capacity - FSize < ACount)
        capacity *= 2;
    // Only the bytes in use are copied; the rest is left uninitialised.
    std::unique_ptr<uint8_t[]> data(new uint8_t[capacity]);
    if (FSize) std::memcpy(data.get(), FData.get(), FSize);
    FData = std::move(data);
    FCapacity = capacity;
}

namespace {

// Fixed-size parts are written through a cursor into room taken once per object.
struct TCursor {
    // Moves past each value written and checks no bounds: the caller must have taken enough room
    // before.
    uint8_t* P;
    void Byte(uint8_t v) { *P++ = v; }
    // Low byte first, put together byte by byte, so the result does not depend on the machine's
    // byte order.
    void UInt16(uint16_t v) {
        P[0] = static_cast<uint8_t>(v);
        P[1] = static_cast<uint8_t>(v >> 8);
        P += 2;
    }
    void Int32(int32_t v) {
        TPageBuffer::Put32(P, v);
        P += 4;
    }
    void Point(const TVQMetaPoint& p) {
        Int32(p.X);
        Int32(p.Y);
    }
    void Color(const TVQMetaColor& c) {
        P[0] = c.Red;
        P[1] = c.Green;
        P[2] = c.Blue;
        P += 3;
    }
    void Bytes(const void* AData, size_t ACount) {
        // An empty source may have a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (ACount) std::memcpy(P, AData, ACount);
        P += ACount;
    }
    // Colour 3, mode 1, style 1 and width 4 make 9 bytes. The order and the sum have to agree with
    // TReadCursor::Pen and kMetaPenBytes.
    void Pen(const TVQMetaPen& APen) {
        Color(APen.GetColor());
        Byte(APen.GetMode());
        Byte(APen.GetStyle());
        Int32(APen.GetWidth());
    }
    void Brush(const TVQMetaBrush& ABrush) {
        Color(ABrush.GetColor());
        Byte(ABrush.GetStyle());
    }
    // Takes 4 + 1 + 3 + 4 + 4 + 1 + 4 + 1 = 22 bytes, in the order TReadCursor::Font reads them.
    // The name is stored as an index into the page's font list, not as text.
    void Font(const TVQMetaFont& AFont) {
        Int32(AFont.GetPixelsPerInch());
        Byte(AFont.GetCharset());
        Color(AFont.GetColor());
        Int32(AFont.GetHeight());
        Int32(AFont.GetNameId());
        Byte(AFont.GetPitch());
        Int32(AFont.GetSize());
        Byte(AFont.GetStyle());
    }
    void Points(const TVQMetaPointArray& APoints) {
        Int32(static_cast<int32_t>(APoints.size()));
        for (const TVQMetaPoint& p : APoints)
            Point(p);
    }
};

// Must give exactly the number of bytes WritePayload writes, since the room is taken from this
// answer and the cursor does not check it. ATextSize is the length after encoding. A text of 5
// bytes takes 24 for the header, 12 for alignment, layout, origin and flags, 4 for the length, 5
// for the text, 4 for the brush and 22 for the font: 71.
size_t PayloadSize(const TVQGraphicObject& AObject, uint8_t AKind, size_t ATextSize) {
    constexpr size_t header = GraphicObjectHeaderSize, pen = kMetaPenBytes, brush = kMetaBrushBytes,
                     font = kMetaFontBytes;
    switch (AKind) {
    case gkPixel:
        return header + 3;
    case gkLine:
        return header + 16 + pen + brush;
    case gkRectangle:
    case gkEllipse:
        return header + pen + brush;
    case gkText:
        return header + 12 + 4 + ATextSize + brush + font;
    case gkFillRect:
        return header + brush;
    case gkPolygon:
        // The 4 is the point count and each point takes two 32-bit numbers. A triangle has 24 + 9
        // + 4 + 4 + 24 = 65 bytes.
        return header + pen + brush + 4 +
               8 * static_cast<const TVQPolygonObject&>(AObject).GetPoints().size();
    case gkPolyline:
        return header + pen + 4 +
               8 * static_cast<const TVQPolylineObject&>(AObject).GetPoints().size();
    case gkImage:
        return header + 4 + static_cast<const TVQImageObject&>(AObject).GetData().size() + 1;
    default:
        return header;
    }
}

// The payload into room of exactly its size at AAt (the cursor a local, kept in registers).
void WritePayload(uint8_t* AAt, const TVQGraphicObject& AObject, uint8_t AKind,
                  std::string_view AText) {
    TCursor w{AAt};
    // This header of 24 bytes, four bounds and two ids, comes first for every kind.
    const TVQMetaRect& b = AObject.GetBoundsRect();
    w.Int32(b.Left);
    w.Int32(b.Top);
    w.Int32(b.Right);
    w.Int32(b.Bottom);
    w.Int32(AObject.GetGroupId());
    w.Int32(AObject.GetGeneratorId());
    switch (AKind) {
    case gkPixel:
        w.Color(static_cast<const TVQPixelObject&>(AObject).GetColor());
        break;
    case gkLine: {
        auto& o = static_cast<const TVQLineObject&>(AObject);
        w.Point(o.GetFromPoint());
        w.Point(o.GetToPoint());
        w.Pen(o.GetPen());
        w.Brush(o.GetBrush());
        break;
    }
    case gkRectangle:
    case gkEllipse: {
        auto& o = static_cast<const TVQShapeObject&>(AObject);
        w.Pen(o.GetPen());
        w.Brush(o.GetBrush());
        break;
    }
    case gkText: {
        auto& o = static_cast<const TVQTextObject&>(AObject);
        w.Byte(o.GetAlignment());
        w.Byte(o.GetLayout());
        w.Point(o.GetOrigin());
        w.UInt16(o.GetTextFlags());
        w.Int32(static_cast<int32_t>(AText.size()));
        w.Bytes(AText.data(), AText.size());
        w.Brush(o.GetBrush());
        w.Font(o.GetFont());
        break;
    }
    case gkFillRect:
        w.Brush(static_cast<const TVQFillRectObject&>(AObject).GetBrush());
        break;
    case gkPolygon: {
        auto& o = static_cast<const TVQPolygonObject&>(AObject);
        w.Pen(o.GetPen());
        w.Brush(o.GetBrush());
        w.Points(o.GetPoints());
        break;
    }
    case gkPolyline: {
        auto& o = static_cast<const TVQPolylineObject&>(AObject);
        w.Pen(o.GetPen());
        w.Points(o.GetPoints());
        break;
    }
    case gkImage: {
        auto& o = static_cast<const TVQImageObject&>(AObject);
        w.Int32(static_cast<int32_t>(o.GetData().size()));
        w.Bytes(o.GetData().data(), o.GetData().size());
        w.Byte(o.GetParity() ? 1 : 0);
        break;
    }
    default: // the clip objects have the header only
        break;
    }
}

// Kind byte, size and payload of one object, in room taken once. AWithKind: as the page
// stream holds it; else the payload alone.
void WriteObject(TPageBuffer& AOut, const TVQGraphicObject& AObject, TPageTextEncoder& ATexts,
                 bool AWithKind) {
    const uint8_t kind = AObject.Kind();
    std::string_view text;
    // The text is encoded before anything is sized, because its length in the stream depends on
    // the encoding. The view stays good until WritePayload has copied it, as no other text is
    // encoded in between.
    if (kind == gkText) text = ATexts(static_cast<const TVQTextObject&>(AObject).GetText());
    const size_t size = PayloadSize(AObject, kind, text.size());
    uint8_t* p = AOut.Extend(AWithKind ? 5 + size : size);
    if (AWithKind) {
        p[0] = kind;
        // The stored size counts the payload only, without the 5 bytes of kind and size in front
        // of it.
        TPageBuffer::Put32(p + 1, static_cast<int32_t>(size));
        p += 5;
    }
    WritePayload(p, AObject, kind, text);
}

} // namespace

void WriteMetaPen(TPageBuffer& AOut, const TVQMetaPen& APen) {
    TCursor{AOut.Extend(kMetaPenBytes)}.Pen(APen);
}

void WriteMetaBrush(TPageBuffer& AOut, const TVQMetaBrush& ABrush) {
    TCursor{AOut.Extend(kMetaBrushBytes)}.Brush(ABrush);
}

void WriteMetaFont(TPageBuffer& AOut, const TVQMetaFont& AFont) {
    TCursor{AOut.Extend(kMetaFontBytes)}.Font(AFont);
}

void WriteObjectPayload(TPageBuffer& AOut, const TVQGraphicObject& AObject,
                        TPageTextEncoder& ATexts) {
    WriteObject(AOut, AObject, ATexts, false);
}

namespace {

// The order is the one LoadPage expects. Font names have to come before the objects, because the
// reader checks each text object's font id against the list. One encoder serves all texts, so its
// replacement count covers the whole page.
void WritePage(TPageBuffer& AOut, const TVQGraphicSurface& ASurface, TPageTextEncoder& ATexts) {
    AOut.Bytes(ATexts.Utf8() ? GraphicSurfaceSignature4 : GraphicSurfaceSignature,
               sizeof GraphicSurfaceSignature);
    AOut.Int32(ASurface.GetWidth());
    AOut.Int32(ASurface.GetHeight());
    const TStringList& macros = ASurface.GetMacros();
    AOut.Int32(macros.Count());
    for (const std::string& line : macros)
        AOut.String(ATexts(line));
    const TStringList& fonts = ASurface.GetFonts();
    AOut.Int32(fonts.Count());
    for (const std::string& name : fonts)
        AOut.String(ATexts(name));
    const int count = ASurface.GetObjectCount();
    AOut.Int32(count);
    for (int i = 0; i < count; ++i)
        WriteObject(AOut, *ASurface.ObjectAt(i), ATexts, true);
}

} // namespace

TPageStreamResult WritePageStream(TPageBuffer& AOut, const TVQGraphicSurface& ASurface,
                                  TPageTextForm AForm) {
    // The buffer may already hold other data, so a second attempt goes back to this point and not
    // to the buffer's start.
    const size_t start = AOut.Size();
    TPageTextEncoder texts(AForm == TPageTextForm::Utf8);
    WritePage(AOut, ASurface, texts);
    if (AForm == TPageTextForm::Auto && texts.Replaced() > 0) {
        // Rare: a text beyond Windows-1252 makes the page a version-4 page after all.
        AOut.Truncate(start);
        TPageTextEncoder utf8(true);
        WritePage(AOut, ASurface, utf8);
        // UTF-8 holds every text, so nothing counts as replaced.
        return {4, 0};
    }
    // A caller that did not ask for Auto can still get version 3 with a count above 0, which tells
    // how much the texts lost.
    return {texts.Utf8() ? 4 : 3, texts.Replaced()};
}

void WriteBufferTo(TStream& AStream, const TPageBuffer& AOut) {
    AStream.WriteBuffer(AOut.Data(), static_cast<int64_t>(AOut.Size()));
}

void TVQGraphicSurface::SaveToStream(TStream& AStream) const {
    // One buffer per thread, kept for the next page unless a huge page made it grow.
    thread_local TPageBuffer out;
    // Clearing first also drops what an earlier save that raised may have left. The page is built
    // completely before the stream gets its first byte.
    out.Clear();
    WritePageStream(out, *this);
    WriteBufferTo(AStream, out);
    if (out.Capacity() > kKeptPageBuffer) out = TPageBuffer();
}

void TVQGraphicSurface::SaveToFile(const std::string& AFileName) const {
    TAtomicFileWriter f(AFileName);
    SaveToStream(f.Stream());
    // Comes last, so a save that raises never reaches it.
    f.Commit();
}

// ---- Reading

void TPageReader::ShortRead() {
    // Nothing is left to read after a failure, so a caller that catches the exception cannot go on
    // in the middle of a value. LoadPage turns the exception from an object's payload into the
    // corrupted-file error.
    FPos = FEnd;
    throw EReadError();
}

namespace {

// A general stream behind the page reader's interface.
class TStreamIn {
public:
    explicit TStreamIn(TStream& AStream) : FStream(AStream) {}

    // Asked of the stream once and then counted here: every object's size is checked against
    // it, and a file stream answers with system calls.
    int64_t Remaining() {
        // A negative count means the stream has not been asked yet.
        if (FLeft < 0) FLeft = FStream.Remaining();
        return FLeft;
    }
    // Unlike the page reader's, the bytes are only valid until the next read.
    const uint8_t* Take(size_t ACount) {
        // Parts of up to 32 bytes, which covers the object header and the pens, brushes and fonts,
        // need no allocation. Larger ones share one vector that keeps its memory between reads.
        uint8_t* p = FSmall;
        if (ACount > sizeof FSmall) {
            FLarge.resize(ACount);
            p = FLarge.data();
        }
        FStream.ReadBuffer(p, static_cast<int64_t>(ACount));
        Advanced(ACount);
        return p;
    }
    uint8_t Byte() { return *Take(1); }
    int32_t Int32() { return TPageReader::Get32(Take(4)); }
    bool NextByte(uint8_t& AByte) {
        // The end of the data is an answer here and not an exception, so that LoadPage can report
        // a signature cut short as a corrupted file.
        if (FStream.Read(&AByte, 1) != 1) return false;
        Advanced(1);
        return true;
    }
    void String(AnsiString& AText, size_t ACount) {
        AText.resize(ACount);
        // Reads straight into the string's own memory, without passing through the buffers of
        // Take.
        FStream.ReadBuffer(AText.data(), static_cast<int64_t>(ACount));
        Advanced(ACount);
    }
    void Skip(size_t ACount) {
        FStream.Seek(static_cast<int64_t>(ACount), soCurrent);
        Advanced(ACount);
    }

private:
    void Advanced(size_t ACount) {
        // Before the first Remaining there is no count to keep; the stream's own answer will then
        // take earlier reads into account.
        if (FLeft >= 0) FLeft -= static_cast<int64_t>(ACount);
    }

    TStream& FStream;
    int64_t FLeft = -1;
    uint8_t FSmall[32];
    std::vector<uint8_t> FLarge;
};

// Fixed-size parts are decoded from bytes taken once per part, the counterpart of TCursor.
struct TReadCursor {
    // Does not check bounds either; the Take that supplied the bytes did. Over a TStreamIn the
    // bytes must be used up before the next Take.
    const uint8_t* P;
    uint8_t Byte() { return *P++; }
    uint16_t UInt16() {
        const auto v = static_cast<uint16_t>(P[0] | P[1] << 8);
        P += 2;
        return v;
    }
    int32_t Int32() {
        const int32_t v = TPageReader::Get32(P);
        P += 4;
        return v;
    }
    TVQMetaPoint Point() {
        const int32_t x = Int32();
        return {x, Int32()};
    }
    TVQMetaRect Rect() {
        const int32_t l = Int32(), t = Int32(), r = Int32();
        return {l, t, r, Int32()};
    }
    TVQMetaColor Color() {
        const TVQMetaColor c{P[0], P[1], P[2]};
        P += 3;
        return c;
    }
    void Pen(TVQMetaPen& APen) {
        APen.SetColor(Color());
        APen.SetMode(Byte());
        APen.SetStyle(Byte());
        APen.SetWidth(Int32());
    }
    void Brush(TVQMetaBrush& ABrush) {
        ABrush.SetColor(Color());
        ABrush.SetStyle(Byte());
    }
    void Font(TVQMetaFont& AFont) {
        AFont.SetPixelsPerInch(Int32());
        AFont.SetCharset(Byte());
        AFont.SetColor(Color());
        AFont.SetHeight(Int32());
        AFont.SetNameId(Int32());
        AFont.SetPitch(Byte());
        AFont.SetSize(Int32());
        AFont.SetStyle(Byte());
    }
};

// A count of items of AItemSize bytes each: negative, or more than what remains, is corrupt.
template <typename TIn> int32_t ReadCount(TIn& AIn, int64_t AItemSize) {
    const int32_t n = AIn.Int32();
    // The product is formed in 64 bits: a count of 2^30 points would be 2^33 bytes and overflow
    // 32. Because the count is held against the bytes really there, a damaged one cannot cause a
    // huge allocation.
    if (n < 0 || static_cast<int64_t>(n) * AItemSize > AIn.Remaining()) RaiseCorruptedFile();
    return n;
}

// A macro line or font name: no empty reading for a negative length, so that is corrupt too.
template <typename TIn> AnsiString ReadLine(TIn& AIn) {
    const int32_t n = AIn.Int32();
    if (n < 0 || n > AIn.Remaining()) RaiseCorruptedFile();
    AnsiString s;
    AIn.String(s, static_cast<size_t>(n));
    return s;
}

// A text or image data: a length <= 0 reads as empty.
template <typename TIn> AnsiString ReadString(TIn& AIn) {
    const int32_t n = AIn.Int32();
    AnsiString s;
    if (n <= 0) return s;
    if (n > AIn.Remaining()) RaiseCorruptedFile();
    AIn.String(s, static_cast<size_t>(n));
    return s;
}

template <typename TIn> TVQMetaPointArray ReadPoints(TIn& AIn) {
    const int32_t n = ReadCount(AIn, 8);
    TVQMetaPointArray points(static_cast<size_t>(n));
    TReadCursor r{AIn.Take(static_cast<size_t>(n) * 8)};
    for (TVQMetaPoint& p : points)
        p = r.Point();
    return points;
}

// Works on a TPageReader or a TStreamIn. AKind must be the object's real kind, since the casts
// below rely on it unchecked. Each fixed part is decoded completely before the next one is taken.
template <typename TIn>
void ReadPayload(TIn& AIn, TVQGraphicObject& AObject, uint8_t AKind, bool AUtf8) {
    constexpr size_t pen = kMetaPenBytes, brush = kMetaBrushBytes, font = kMetaFontBytes;
    TReadCursor h{AIn.Take(GraphicObjectHeaderSize)};
    AObject.SetBoundsRect(h.Rect());
    AObject.SetGroupId(h.Int32());
    AObject.SetGeneratorId(h.Int32());
    switch (AKind) {
    case gkPixel:
        static_cast<TVQPixelObject&>(AObject).SetColor(TReadCursor{AIn.Take(3)}.Color());
        break;
    case gkLine: {
        auto& o = static_cast<TVQLineObject&>(AObject);
        TReadCursor r{AIn.Take(16 + pen + brush)};
        o.SetFromPoint(r.Point());
        o.SetToPoint(r.Point());
        r.Pen(o.GetPen());
        r.Brush(o.GetBrush());
        break;
    }
    case gkRectangle:
    case gkEllipse: {
        auto& o = static_cast<TVQShapeObject&>(AObject);
        TReadCursor r{AIn.Take(pen + brush)};
        r.Pen(o.GetPen());
        r.Brush(o.GetBrush());
        break;
    }
    case gkText: {
        auto& o = static_cast<TVQTextObject&>(AObject);
        TReadCursor r{AIn.Take(12)};
        o.SetAlignment(r.Byte());
        o.SetLayout(r.Byte());
        o.SetOrigin(r.Point());
        o.SetTextFlags(r.UInt16());
        // Version-3 text is converted as it is read, into the object's own string.
        const int32_t n = AIn.Int32();
        AnsiString text;
        if (n > 0) {
            if (n > AIn.Remaining()) RaiseCorruptedFile();
            const auto* p = reinterpret_cast<const char*>(AIn.Take(static_cast<size_t>(n)));
            const std::string_view bytes(p, static_cast<size_t>(n));
            // Pure ASCII is the same in both encodings and is copied as it is; only other
            // version-3 text is converted. The bytes still lie in the reader's memory, so this has
            // to be done before the brush and font are taken.
            if (AUtf8 ||
                std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; }))
                text.assign(bytes);
            else
                AnsiToUtf8Into(bytes, text);
        }
        o.SetText(std::move(text));
        r = TReadCursor{AIn.Take(brush + font)};
        r.Brush(o.GetBrush());
        r.Font(o.GetFont());
        break;
    }
    case gkFillRect:
        TReadCursor{AIn.Take(brush)}.Brush(static_cast<TVQFillRectObject&>(AObject).GetBrush());
        break;
    case gkPolygon: {
        auto& o = static_cast<TVQPolygonObject&>(AObject);
        TReadCursor r{AIn.Take(pen + brush)};
        r.Pen(o.GetPen());
        r.Brush(o.GetBrush());
        o.SetPoints(ReadPoints(AIn));
        break;
    }
    case gkPolyline: {
        auto& o = static_cast<TVQPolylineObject&>(AObject);
        TReadCursor{AIn.Take(pen)}.Pen(o.GetPen());
        o.SetPoints(ReadPoints(AIn));
        break;
    }
    case gkImage: {
        auto& o = static_cast<TVQImageObject&>(AObject);
        o.SetData(ReadString(AIn));
        // The writer stores 0 or 1, but any value other than 0 counts as set.
        o.SetParity(AIn.Byte() != 0);
        break;
    }
    default: // the clip objects have the header only
        break;
    }
}

} // namespace

void ReadMetaPen(TStream& AStream, TVQMetaPen& APen) {
    // The bytes lie inside the temporary TStreamIn, which lives until the end of this statement,
    // so taking and decoding must stay in one expression.
    TReadCursor{TStreamIn(AStream).Take(kMetaPenBytes)}.Pen(APen);
}

void ReadMetaBrush(TStream& AStream, TVQMetaBrush& ABrush) {
    TReadCursor{TStreamIn(AStream).Take(kMetaBrushBytes)}.Brush(ABrush);
}

void ReadMetaFont(TStream& AStream, TVQMetaFont& AFont) {
    TReadCursor{TStreamIn(AStream).Take(kMetaFontBytes)}.Font(AFont);
}

void ReadObjectPayload(TStream& AStream, TVQGraphicObject& AObject, bool AUtf8) {
    // There is no size field here, so the object reads just what its kind asks for and lengths are
    // checked against the rest of the whole stream. Without a signature the caller has to say how
    // the text is encoded.
    TStreamIn in(AStream);
    ReadPayload(in, AObject, AObject.Kind(), AUtf8);
}

template <typename TIn> void TVQGraphicSurface::LoadPage(TIn& AIn) {
    // The old page is gone from here on, even when the load raises later.
    Clear();
    char signature[20];
    int n = 0;
    uint8_t b;
    // Reads byte by byte up to the closing 0x1A, so nothing behind a signature is consumed. A
    // valid one ends at byte 18; the limit of 20 stops the search in data that is something else.
    while (n < 20 && AIn.NextByte(b)) {
        signature[n++] = static_cast<char>(b);
        if (b == 0x1A) break;
    }
    const int version =
        n == sizeof GraphicSurfaceSignature
            ? PageStreamVersion(reinterpret_cast<const uint8_t*>(signature), sizeof signature)
            : 0;
    if (version == 0) RaiseCorruptedFile();
    const bool utf8 = version == 4;
    auto text = [utf8](AnsiString s) {
        // Version-3 lines and names are converted on reading, so the surface holds UTF-8 whatever
        // the version.
        if (!utf8) AnsiToUtf8InPlace(s);
        return s;
    };
    FWidth = AIn.Int32();
    FHeight = AIn.Int32();
    // Every line and name takes at least its 4-byte length.
    const int32_t macros = ReadCount(AIn, 4);
    for (int32_t i = 0; i < macros; ++i)
        FMacros.Add(text(ReadLine(AIn)));
    const int32_t fonts = ReadCount(AIn, 4);
    for (int32_t i = 0; i < fonts; ++i)
        FFonts.Add(text(ReadLine(AIn)));
    // Every object takes at least its kind byte and size field.
    const int32_t count = ReadCount(AIn, 5);
    // ReadCount has limited the count to a fifth of the remaining bytes, which bounds this
    // reservation.
    FObjects.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        TReadCursor r{AIn.Take(5)};
        const uint8_t kind = r.Byte();
        const int32_t size = r.Int32();
        if (size < 0 || size > AIn.Remaining()) RaiseCorruptedFile();
        const TVQGraphicObjectClass cls = GraphicObjectClass(kind);
        if (!cls) {
            // An object of unknown kind is passed over by its size, so the surface may end up with
            // fewer objects than the stream counts.
            AIn.Skip(static_cast<size_t>(size));
            continue;
        }
        // Whatever the object reads, the next one starts at this payload's end.
        TPageReader payload(AIn.Take(static_cast<size_t>(size)), static_cast<size_t>(size));
        std::unique_ptr<TVQGraphicObject> o = cls(this);
        // The payload reader ends where the object does, so a length inside it cannot reach into
        // the next object. Bytes the object leaves unread are ignored.
        try {
            ReadPayload(payload, *o, kind, utf8);
        } catch (const EReadError&) {
            RaiseCorruptedFile(); // read past the payload's end
        }
        if (kind == gkText) {
            // The id is an index into the names read above: with two fonts only 0 and 1 pass, and
            // without fonts no text object does.
            const int32_t id = static_cast<TVQTextObject&>(*o).GetFont().GetNameId();
            if (id < 0 || id >= FFonts.Count()) RaiseCorruptedFile();
        }
        AddObject(std::move(o));
    }
}

void TVQGraphicSurface::LoadFromStream(TStream& AStream) {
    // Reads no further than the last object, so the stream then stands right behind the page and
    // the caller can go on from there.
    TStreamIn in(AStream);
    LoadPage(in);
}

void TVQGraphicSurface::LoadFromBytes(const uint8_t* AData, size_t ASize) {
    // Objects are decoded directly from AData, which has to stay valid only during this call.
    TPageReader in(AData, ASize);
    LoadPage(in);
}

void TVQGraphicSurface::LoadFromFile(const std::string& AFileName) {
    // Other programs may read the file meanwhile but not write to it. It is loaded into memory as
    // a whole, so the page is decoded in place instead of through many small file reads.
    TFileStream f(AFileName, fmOpenRead | fmShareDenyWrite);
    TMemoryStream m;
    m.LoadFromStream(f);
    LoadFromBytes(m.Memory(), static_cast<size_t>(m.GetSize()));
}

} // namespace vq
