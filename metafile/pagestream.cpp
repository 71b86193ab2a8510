// The page stream: signature, size, macros, font names and the objects with their payloads.
// Writing appends into a buffer the caller reuses; reading gives each object exactly its payload.
#include "kolvex/metafile/pagestream_p.h"

#include "kolvex/metafile/graphicobjects_p.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/stream.h"
#include "kolvex/utils/atomicfile.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vq {

const char GraphicSurfaceSignature[18] = {'V', 'Q', 'G', 'r', 'a', 'p', 'h', 'i', 'c',
                                          'S', 'u', 'r', 'f', 'a', 'c', 'e', '3', 0x1A};

// ---- Writing

namespace {
constexpr size_t kKeptPageBuffer = 1u << 20;
} // namespace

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
    uint8_t* P;
    void Byte(uint8_t v) { *P++ = v; }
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
        if (ACount) std::memcpy(P, AData, ACount);
        P += ACount;
    }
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

size_t PayloadSize(const TVQGraphicObject& AObject) {
    constexpr size_t header = GraphicObjectHeaderSize, pen = kMetaPenBytes, brush = kMetaBrushBytes,
                     font = kMetaFontBytes;
    switch (AObject.Kind()) {
    case gkPixel:
        return header + 3;
    case gkLine:
        return header + 16 + pen + brush;
    case gkRectangle:
    case gkEllipse:
        return header + pen + brush;
    case gkText:
        return header + 12 + 4 + static_cast<const TVQTextObject&>(AObject).GetText().size() +
               brush + font;
    case gkFillRect:
        return header + brush;
    case gkPolygon:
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

void WriteObjectPayload(TPageBuffer& AOut, const TVQGraphicObject& AObject) {
    TCursor w{AOut.Extend(PayloadSize(AObject))};
    const TVQMetaRect& b = AObject.GetBoundsRect();
    w.Int32(b.Left);
    w.Int32(b.Top);
    w.Int32(b.Right);
    w.Int32(b.Bottom);
    w.Int32(AObject.GetGroupId());
    w.Int32(AObject.GetGeneratorId());
    switch (AObject.Kind()) {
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
        w.Int32(static_cast<int32_t>(o.GetText().size()));
        w.Bytes(o.GetText().data(), o.GetText().size());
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

void WritePageStream(TPageBuffer& AOut, const TVQGraphicSurface& ASurface) {
    AOut.Bytes(GraphicSurfaceSignature, sizeof GraphicSurfaceSignature);
    AOut.Int32(ASurface.GetWidth());
    AOut.Int32(ASurface.GetHeight());
    const TStringList& macros = ASurface.GetMacros();
    AOut.Int32(macros.Count());
    for (const std::string& line : macros)
        AOut.String(line);
    const TStringList& fonts = ASurface.GetFonts();
    AOut.Int32(fonts.Count());
    for (const std::string& name : fonts)
        AOut.String(name);
    const int count = ASurface.GetObjectCount();
    AOut.Int32(count);
    for (int i = 0; i < count; ++i) {
        const TVQGraphicObject& o = *ASurface.ObjectAt(i);
        AOut.Byte(o.Kind());
        // The size field is reserved, then filled in once the payload is written.
        const size_t sizeAt = AOut.Size();
        AOut.Int32(0);
        WriteObjectPayload(AOut, o);
        AOut.PatchInt32(sizeAt, static_cast<int32_t>(AOut.Size() - sizeAt - 4));
    }
}

void WriteBufferTo(TStream& AStream, const TPageBuffer& AOut) {
    AStream.WriteBuffer(AOut.Data(), static_cast<int64_t>(AOut.Size()));
}

void TVQGraphicSurface::SaveToStream(TStream& AStream) const {
    // One buffer per thread, kept for the next page unless a huge page made it grow.
    thread_local TPageBuffer out;
    out.Clear();
    WritePageStream(out, *this);
    WriteBufferTo(AStream, out);
    if (out.Capacity() > kKeptPageBuffer) out = TPageBuffer();
}

void TVQGraphicSurface::SaveToFile(const std::string& AFileName) const {
    TAtomicFileWriter f(AFileName);
    SaveToStream(f.Stream());
    f.Commit();
}

// ---- Reading

namespace {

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

} // namespace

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

void TVQGraphicSurface::LoadFromFile(const std::string& AFileName) {
    TFileStream f(AFileName, fmOpenRead | fmShareDenyWrite);
    TMemoryStream m;
    m.LoadFromStream(f);
    LoadFromStream(m);
}

} // namespace vq
