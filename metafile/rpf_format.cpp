// The prepared-report file: format 3 (page records copied byte for byte from the swap file) and
// the old formats 2 and 1 (fixed-size object records converted to and from page streams).
#include "kolvex/metafile/graphicobjects.h"
#include "kolvex/metafile/metavcl.h"
#include "kolvex/metafile/pagestream_p.h"
#include "kolvex/metafile/rpf_format_p.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/ansi.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/stream.h"
#include "kolvex/platform/stringlist.h"
#include "kolvex/utils/atomicfile.h"
#include "kolvex/utils/internal/rounding.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>

#include <sys/stat.h>

namespace vq {

namespace {

// Loads and saves a whole prepared report in file versions 1 to 4, told apart by the signature at
// the start. Versions 3 and 4 hold pages as page-stream records, copied as bytes to and from the
// swap file unless a page has to be rewritten. Versions 1 and 2 hold a string table and fixed-size
// records per page, so their pages go through a surface, with one table of functions for writing
// and one for reading. Saving flushes first and puts an offset table ahead of the pages; loading
// checks counts and offsets against the stream size, and a failed load leaves the store empty.
constexpr int64_t kMaxInt32 = std::numeric_limits<int32_t>::max();
// Upper bound of one piece in CopyStream, and so of what it grows the shared buffer to: 1 MiB.
constexpr int64_t kCopyChunk = 1 << 20;
// Content that records may share beyond the string table itself; more means a crafted file
// that would multiply its strings in memory.
constexpr int64_t kSharedContentSlack = 1 << 20;

// Counts read from a file must fit in what is left of it before anything is allocated.
void CheckCount(int32_t ACount, int64_t ALimit) {
    // ALimit counts elements, not bytes: callers divide the bytes left by the least an element can
    // take. With 100 bytes left and 4 per string, 25 passes and 26 raises. Negative counts are
    // refused too, as they would turn into huge sizes once cast to size_t.
    if (ACount < 0 || ACount > ALimit) RaiseCorruptedFile();
}

bool IsBlank(char c) {
    // Without the cast, bytes from 0x80 up are negative where char is signed, and letters in UTF-8
    // text would count as blanks.
    return static_cast<unsigned char>(c) <= ' ';
}

// The result is a view into the argument's memory, so it must not outlive the string behind it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Reads through a block buffer with the size taken once, so that the many small reads of the
// old formats and the size checks cost no system call each.
class TReadBuffer : public TStream {
public:
    // Size and position are taken from the source once, here. Reading starts where the source
    // stands, and bytes added to it later are not seen.
    explicit TReadBuffer(TStream& ASource)
        : FSource(ASource), FSize(ASource.GetSize()), FPosition(ASource.GetPosition()),
          FBlock(64 * 1024) {}

    // Serves a request from the block, straight from the source, or after refilling the block, and
    // loops until it is complete. The result is smaller than count when the end is reached or the
    // source delivers nothing more.
    int64_t Read(void* buffer, int64_t count) override {
        auto* out = static_cast<uint8_t*>(buffer);
        int64_t done = 0;
        while (count > 0 && FPosition < FSize) {
            // Seek leaves the block as it is, so a jump back, like the one ReadFile makes after
            // looking at a page's signature, is served from memory if the block still covers it.
            if (FPosition >= FBlockStart && FPosition < FBlockStart + FBlockLength) {
                // A request may cross the block's end: with a block of 65536 bytes from 0,
                // position 65530 and count 10, this copies 6 bytes and the next round refills at
                // 65536 for the other 4.
                const int64_t n = std::min(count, FBlockStart + FBlockLength - FPosition);
                std::memcpy(out + done, FBlock.data() + (FPosition - FBlockStart),
                            static_cast<size_t>(n));
                FPosition += n;
                done += n;
                count -= n;
            } else if (count >= static_cast<int64_t>(FBlock.size())) {
                // What is still wanted fills at least a block, so it goes directly into the
                // caller's memory without a second copy. The block keeps its old bytes and stays
                // valid for its own range.
                FSource.SetPosition(FPosition);
                const int64_t n = FSource.Read(out + done, count);
                if (n <= 0) break;
                FPosition += n;
                done += n;
                count -= n;
            } else {
                FSource.SetPosition(FPosition);
                FBlockStart = FPosition;
                FBlockLength = FSource.Read(FBlock.data(), static_cast<int64_t>(FBlock.size()));
                if (FBlockLength <= 0) {
                    // With length 0 the block matches no position, so a later call asks the source
                    // again instead of using stale bytes.
                    FBlockLength = 0;
                    break;
                }
            }
        }
        return done;
    }
    // Reports zero bytes written: the wrapper is for reading, and SetSize raises.
    int64_t Write(const void*, int64_t) override { return 0; }
    // Moves only the logical position; the source is positioned when Read needs it. The result is
    // held at 0 or above but may lie past the end, where Read returns 0.
    int64_t Seek(int64_t offset, TSeekOrigin origin) override {
        const int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? FPosition : FSize;
        FPosition = std::max<int64_t>(0, base + offset);
        return FPosition;
    }
    int64_t GetSize() override { return FSize; }
    void SetSize(int64_t) override { throw EWriteError(); }

private:
    // Held by reference, so the source must outlive the wrapper.
    TStream& FSource;
    int64_t FSize;
    // Where the caller is reading. The source itself may stand up to a block further on, which is
    // why ReadFile sets its position at the end.
    int64_t FPosition;
    std::vector<uint8_t> FBlock;
    int64_t FBlockStart = 0;
    int64_t FBlockLength = 0;
};

// ---- Old-format records

class TOldRecord {
public:
    // Zeroing matters because each writer sets only its own kind's fields and the whole record
    // goes to the file: the rest must be 0, not stray memory.
    TOldRecord() { std::memset(FBytes, 0, sizeof FBytes); }
    // Takes oldrec::Size bytes from ABytes without a check; ReadOldPage has compared the record
    // count with the bytes left before it gets here.
    explicit TOldRecord(const uint8_t* ABytes) { std::memcpy(FBytes, ABytes, sizeof FBytes); }

    // Stores the low byte first, whatever the machine's byte order, and needs no alignment:
    // 0x00010203 becomes 03 02 01 00. The offset is not checked, so pass oldrec offsets with four
    // bytes of room.
    void SetInt32(int AOffset, int32_t AValue) {
        const auto v = static_cast<uint32_t>(AValue);
        for (int i = 0; i < 4; ++i)
            FBytes[AOffset + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    void SetByte(int AOffset, uint8_t AValue) { FBytes[AOffset] = AValue; }
    // The inverse of SetInt32, put together in an unsigned value so that shifting a byte into the
    // sign bit is well defined.
    int32_t Int32(int AOffset) const {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(FBytes[AOffset + i]) << (8 * i);
        return static_cast<int32_t>(v);
    }
    uint8_t Byte(int AOffset) const { return FBytes[AOffset]; }
    TVQMetaRect Rect() const {
        return {Int32(oldrec::Rect), Int32(oldrec::Rect + 4), Int32(oldrec::Rect + 8),
                Int32(oldrec::Rect + 12)};
    }
    const uint8_t* Bytes() const { return FBytes; }

private:
    // Holds the record exactly as it lies in the file, so Bytes() can be written out without any
    // packing.
    uint8_t FBytes[oldrec::Size];
};

// Red goes in the low byte: red 255, green 128, blue 0 gives 0x0080FF. The top byte stays 0, so
// FromPlatformColor does not take the result for a system colour.
int32_t ToPlatformColor(const TVQMetaColor& AColor) {
    return static_cast<int32_t>(AColor.Red | (AColor.Green << 8) | (AColor.Blue << 16));
}

TVQMetaColor FromPlatformColor(int32_t AValue) {
    const auto v = static_cast<uint32_t>(AValue);
    // A top byte of 0xFF marks a system colour with its index in the lower 24 bits, so 0xFF000005
    // asks for SystemColor(5). It is resolved here, and saving the page again writes the resolved
    // colour. Any other top byte is dropped.
    if ((v >> 24) == 0xFF) return ToMetaColor(SystemColor(static_cast<int>(v & 0xFFFFFF)));
    return MetaColor(static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                     static_cast<uint8_t>(v >> 16));
}

// Mode and style are stored one lower than they are held in memory, and GetPen adds the 1 back.
// The brush style, font pitch and text alignment follow the same rule; change both directions
// together.
void PutPen(TOldRecord& ARecord, const TVQMetaPen& APen) {
    ARecord.SetByte(oldrec::HasPen, 1);
    ARecord.SetInt32(oldrec::PenColor, ToPlatformColor(APen.GetColor()));
    ARecord.SetByte(oldrec::PenMode, static_cast<uint8_t>(APen.GetMode() - 1));
    ARecord.SetByte(oldrec::PenStyle, static_cast<uint8_t>(APen.GetStyle() - 1));
    ARecord.SetInt32(oldrec::PenWidth, APen.GetWidth());
}

void PutBrush(TOldRecord& ARecord, const TVQMetaBrush& ABrush) {
    ARecord.SetByte(oldrec::HasBrush, 1);
    ARecord.SetInt32(oldrec::BrushColor, ToPlatformColor(ABrush.GetColor()));
    ARecord.SetByte(oldrec::BrushStyle, static_cast<uint8_t>(ABrush.GetStyle() - 1));
}

void PutRect(TOldRecord& ARecord, const TVQMetaRect& ARect) {
    ARecord.SetInt32(oldrec::Rect, ARect.Left);
    ARecord.SetInt32(oldrec::Rect + 4, ARect.Top);
    ARecord.SetInt32(oldrec::Rect + 8, ARect.Right);
    ARecord.SetInt32(oldrec::Rect + 12, ARect.Bottom);
}

void GetPen(const TOldRecord& ARecord, TVQMetaPen& APen) {
    APen.SetColor(FromPlatformColor(ARecord.Int32(oldrec::PenColor)));
    APen.SetMode(static_cast<uint8_t>(ARecord.Byte(oldrec::PenMode) + 1));
    APen.SetStyle(static_cast<uint8_t>(ARecord.Byte(oldrec::PenStyle) + 1));
    APen.SetWidth(ARecord.Int32(oldrec::PenWidth));
}

void GetBrush(const TOldRecord& ARecord, TVQMetaBrush& ABrush) {
    ABrush.SetColor(FromPlatformColor(ARecord.Int32(oldrec::BrushColor)));
    ABrush.SetStyle(static_cast<uint8_t>(ARecord.Byte(oldrec::BrushStyle) + 1));
}

// The string table of one old-format page being written: texts always get a new entry, font
// names reuse an equal entry (letter case ignored).
class TOldStrings {
public:
    // The index returned is what a record stores to refer to the string.
    int32_t Append(AnsiString AText) {
        const auto index = static_cast<int32_t>(FItems.size());
        // Has to come before the move below, which would leave an empty text to build the key
        // from. try_emplace keeps an earlier index, so equal texts still get entries of their own
        // while look-ups lead to the first.
        FFirst.try_emplace(LowerAscii(AText), index);
        FItems.push_back(std::move(AText));
        return index;
    }
    // Finds any earlier entry, page texts included: after the text "Arial" at index 0, a font
    // named "ARIAL" also gets 0 and reads back as "Arial".
    int32_t Reuse(const AnsiString& AText) {
        auto it = FFirst.find(LowerAscii(AText));
        return it != FFirst.end() ? it->second : Append(AText);
    }
    // Texts held as UTF-8 go into the table in Windows-1252.
    int32_t AppendText(const std::string& AText) { return Append(Utf8ToAnsi(AText, FReplaced)); }
    // The name is converted before the look-up, because the table is keyed on the Windows-1252
    // form. Characters replaced in it are therefore counted at each use, even when the entry is
    // shared.
    int32_t ReuseText(const std::string& AText) { return Reuse(Utf8ToAnsi(AText, FReplaced)); }
    const std::vector<AnsiString>& Items() const { return FItems; }
    // Characters written as '?'.
    size_t Replaced() const { return FReplaced; }

private:
    size_t FReplaced = 0;
    std::vector<AnsiString> FItems;
    // From the lower-case form of a string to the index of its first entry in FItems.
    std::unordered_map<std::string, int32_t> FFirst;
};

AnsiString PointsToBytes(const TVQMetaPointArray& APoints) {
    // Eight bytes a point, X then Y, low byte first: the point (1, -2) becomes 01 00 00 00 FE FF
    // FF FF.
    AnsiString s(APoints.size() * 8, '\0');
    size_t at = 0;
    for (const TVQMetaPoint& p : APoints) {
        for (const int32_t v : {p.X, p.Y}) {
            const auto u = static_cast<uint32_t>(v);
            for (int i = 0; i < 4; ++i)
                s[at++] = static_cast<char>(static_cast<uint8_t>(u >> (8 * i)));
        }
    }
    return s;
}

TVQMetaPointArray BytesToPoints(std::string_view ABytes) {
    // The number of points follows from the length: 20 bytes give two points and the last 4 bytes
    // are ignored, while an empty string gives none.
    TVQMetaPointArray points(ABytes.size() / 8);
    auto int32At = [&](size_t at) {
        uint32_t v = 0;
        // The inner cast to uint8_t keeps a byte from 0x80 up from being sign-extended over the
        // bytes above it.
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(static_cast<uint8_t>(ABytes[at + i])) << (8 * i);
        return static_cast<int32_t>(v);
    };
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = {int32At(i * 8), int32At(i * 8 + 4)};
    return points;
}

} // namespace

// ---- Shared helpers

int32_t StrToIntDef(std::string_view AText, int32_t ADefault) {
    // Blanks around the number and one sign are accepted, so " -12 " gives -12. Nothing but a
    // sign, a second sign, or any other character among the digits gives the default.
    std::string_view s = Trim(AText);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // No int32 needs more than 10 digits, and 10 digits cannot overflow the int64_t sum, so the
    // range check can wait until after the loop. Leading zeros count as digits: eleven of them
    // give the default.
    if (s.empty() || s.size() > 10) return ADefault;
    int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return ADefault;
        v = v * 10 + (c - '0');
    }
    // Negating before the range check lets "-2147483648" through, while "2147483648" gives the
    // default.
    if (negative) v = -v;
    if (v < std::numeric_limits<int32_t>::min() || v > kMaxInt32) return ADefault;
    return static_cast<int32_t>(v);
}

void CopyStream(TStream& ASource, TStream& ATarget, int64_t ACount, TMemoryStream& ABuffer) {
    if (ACount <= 0) return;
    // A copy of 2.5 MiB goes in pieces of 1, 1 and 0.5 MiB, and a small one needs no more buffer
    // than its own size.
    const int64_t chunk = std::min(ACount, kCopyChunk);
    // The buffer only grows here, so a caller that passes the same one again, as CopyRecords does,
    // saves the allocation.
    if (ABuffer.GetSize() < chunk) ABuffer.SetSize(chunk);
    while (ACount > 0) {
        const int64_t n = std::min(ACount, chunk);
        ASource.ReadBuffer(ABuffer.Memory(), n);
        ATarget.WriteBuffer(ABuffer.Memory(), n);
        ACount -= n;
    }
}

int32_t ReadRpfSignature(TStream& AStream) {
    std::string read;
    // Going byte by byte and stopping at 0x1A leaves the stream right behind the signature, where
    // the counts begin. The limit of 20 keeps a foreign file from being read on, and bounds the
    // text in the error message.
    while (read.size() < 20) {
        uint8_t b;
        if (AStream.Read(&b, 1) != 1) break;
        read.push_back(static_cast<char>(b));
        if (b == 0x1A) break;
    }
    if (read == RpfSignature4) return 4;
    if (read == RpfSignature3) return 3;
    if (read == RpfSignature2) return 2;
    if (read == RpfSignature1) return 1;
    throw Exception("Corrupt file header \"" + read + "\"!");
}

std::string Format2OrientationOut(const std::string& ALine) {
    // Version 2 files hold the orientation one lower than the store does: "Orientation=2" is
    // written as "Orientation=1". A value that is no number is taken as 1 and written as 0. Other
    // lines pass unchanged.
    const auto eq = ALine.find('=');
    if (eq == std::string::npos) return ALine;
    const std::string_view name = Trim(std::string_view(ALine).substr(0, eq));
    if (!SameText(name, "Orientation")) return ALine;
    // Held in 64 bits so that subtracting 1 from the lowest int32 cannot overflow.
    const int64_t v = StrToIntDef(std::string_view(ALine).substr(eq + 1), 1);
    return std::string(name) + "=" + std::to_string(v - 1);
}

std::string Format2OrientationIn(const std::string& ALine) {
    // Undoes Format2OrientationOut: "Orientation=0" in the file becomes "Orientation=1", which is
    // also what an unreadable value gives.
    const auto eq = ALine.find('=');
    if (eq == std::string::npos) return ALine;
    const std::string_view name = Trim(std::string_view(ALine).substr(0, eq));
    if (!SameText(name, "Orientation")) return ALine;
    const int64_t v = StrToIntDef(std::string_view(ALine).substr(eq + 1), 0);
    return std::string(name) + "=" + std::to_string(v + 1);
}

// ---- Old-format page

namespace {

// Writing: one function per object kind fills the record's fields beyond the bounds (already
// set) and its kind code; kinds without one are left out of the page.
using TOldWriter = void (*)(const TVQGraphicObject&, TOldRecord&, TOldStrings&);

void WritePixel(const TVQGraphicObject& AObject, TOldRecord& r, TOldStrings&) {
    // This cast, like those in the writers below, is unchecked and relies on kOldWriters being
    // indexed by Kind(). A function in the wrong slot would read the object as another class.
    const auto& o = static_cast<const TVQPixelObject&>(AObject);
    r.SetByte(oldrec::Kind, oldrec::Pixel);
    r.SetInt32(oldrec::PixelColor, ToPlatformColor(o.GetColor()));
}

void WriteLine(const TVQGraphicObject& AObject, TOldRecord& r, TOldStrings&) {
    const auto& o = static_cast<const TVQLineObject&>(AObject);
    r.SetByte(oldrec::Kind, oldrec::Line);
    // The end points replace the bounds already in the record, which keeps the line's direction:
    // from (10, 50) to (90, 20) is stored as 10, 50, 90, 20. ReadLine works out ordered bounds
    // again.
    PutRect(r,
            MetaRect(o.GetFromPoint().X, o.GetFromPoint().Y, o.GetToPoint().X, o.GetToPoint().Y));
    PutPen(r, o.GetPen());
}

void WriteShape(const TVQGraphicObject& AObject, TOldRecord& r, TOldStrings&) {
    const auto& o = static_cast<const TVQShapeObject&>(AObject);
    // Rectangle and ellipse share this function and its fields, so the kind code is all that tells
    // them apart on reading.
    r.SetByte(oldrec::Kind, AObject.Kind() == gkRectangle ? oldrec::Rectangle : oldrec::Ellipse);
    PutPen(r, o.GetPen());
    PutBrush(r, o.GetBrush());
}

void WriteText(const TVQGraphicObject& AObject, TOldRecord& r, TOldStrings& strings) {
    const auto& o = static_cast<const TVQTextObject&>(AObject);
    // Goes into the record twice, as the kind code and as a flag of its own; ReadText accepts
    // either. Layout and the other text flags are not written, and ReadText puts fixed values in
    // their place.
    const bool unclipped = (o.GetTextFlags() & gtfUnclipped) != 0;
    r.SetByte(oldrec::Kind, unclipped ? oldrec::TextUnclipped : oldrec::Text);
    r.SetInt32(oldrec::Origin, o.GetOrigin().X);
    r.SetInt32(oldrec::Origin + 4, o.GetOrigin().Y);
    PutBrush(r, o.GetBrush());
    const TVQMetaFont& font = o.GetFont();
    r.SetByte(oldrec::HasFont, 1);
    r.SetInt32(oldrec::FontColor, ToPlatformColor(font.GetColor()));
    r.SetInt32(oldrec::FontHeight, font.GetHeight());
    r.SetByte(oldrec::FontPitch, static_cast<uint8_t>(font.GetPitch() - 1));
    r.SetByte(oldrec::FontStyle, font.GetStyle());
    r.SetByte(oldrec::FontCharset, font.GetCharset());
    // The text gets an entry of its own, while the font name may share one, even the entry of this
    // very text.
    r.SetInt32(oldrec::Content, strings.AppendText(o.GetText()));
    r.SetInt32(oldrec::FontName, strings.ReuseText(font.GetName()));
    r.SetByte(oldrec::Alignment, static_cast<uint8_t>(o.GetAlignment() - 1));
    r.SetByte(oldrec::Unclipped, unclipped ? 1 : 0);
}

void WriteFillRect(const TVQGraphicObject& AObject, TOldRecord& r, TOldStrings&) {
    r.SetByte(oldrec::Kind, oldrec::FillRect);
    PutBrush(r, static_cast<const TVQFillRectObject&>(AObject).GetBrush());
}

void WritePolygon(const TVQGraphicObject& AObject, TOldRecord& r, TOldStrings& strings) {
    const auto& o = static_cast<const TVQPolygonObject&>(AObject);
    r.SetByte(oldrec::Kind, oldrec::Polygon);
    PutPen(r, o.GetPen());
    PutBrush(r, o.GetBrush());
    // The points are binary, so they go through Append; AppendText would convert them as if they
    // were UTF-8 and change the bytes.
    r.SetInt32(oldrec::Content, strings.Append(PointsToBytes(o.GetPoints())));
}

void WritePolyline(const TVQGraphicObject& AObject, TOldRecord& r, TOldStrings& strings) {
    const auto& o = static_cast<const TVQPolylineObject&>(AObject);
    r.SetByte(oldrec::Kind, oldrec::Polyline);
    PutPen(r, o.GetPen());
    r.SetInt32(oldrec::Content, strings.Append(PointsToBytes(o.GetPoints())));
}

void WriteImage(const TVQGraphicObject& AObject, TOldRecord& r, TOldStrings& strings) {
    const AnsiString data =
        ToFileFormMetaGraphic(static_cast<const TVQImageObject&>(AObject).GetData());
    r.SetByte(oldrec::Kind, oldrec::Image);
    // The first three characters name the picture's form. Data shorter than that gives a shorter
    // tag, which matches neither form and is stored as ImageNone.
    const std::string_view tag = std::string_view(data).substr(0, 3);
    r.SetInt32(oldrec::ImageType, tag == "BMP"   ? oldrec::ImageBitmap
                                  : tag == "ICO" ? oldrec::ImageIcon
                                                 : oldrec::ImageNone);
    // The tag is left off because ImageType stands for it, and ReadImage puts it back in front.
    // Data with nothing after the tag still gets an entry, an empty one.
    r.SetInt32(oldrec::Content, strings.Append(data.size() > 3 ? data.substr(3) : ""));
}

void WriteSetClip(const TVQGraphicObject&, TOldRecord& r, TOldStrings&) {
    // The clip rectangle itself is the object's bounds, which WriteOldPage has already put in the
    // record.
    r.SetByte(oldrec::Kind, oldrec::SetClip);
}

void WriteResetClip(const TVQGraphicObject&, TOldRecord& r, TOldStrings&) {
    r.SetByte(oldrec::Kind, oldrec::ResetClip);
}

// Indexed by object kind (gkPixel .. gkResetClipRect).
constexpr TOldWriter kOldWriters[gkLast + 1] = {
    nullptr,    WritePixel,   WriteLine,     WriteShape, WriteText,    WriteFillRect,
    WriteShape, WritePolygon, WritePolyline, WriteImage, WriteSetClip, WriteResetClip};

// Reading: the page's string table, the clip stack and the font-name look-ups that the
// records of one page share.
struct TOldPageReader {
    explicit TOldPageReader(TVQGraphicSurface& ASurface) : Surface(ASurface) {}

    TVQGraphicSurface& Surface;
    std::string Block; // all strings in one block: many tiny strings cost no allocation each
    // Offset and length of each string in Block. Offsets are kept rather than pointers because
    // Block may move while it grows.
    std::vector<std::pair<size_t, size_t>> Spans;
    int64_t ContentBudget = 0;
    // One slot for each string of the table, -1 until a text record first uses that string as its
    // font name.
    std::vector<int32_t> NameIds;
    // The same slot for records whose name index lies outside the table, so the empty name is
    // looked up once as well.
    int32_t NoNameId = -1;
    TVQMetaRect PageRect;
    // The clip in force at the current record; ClipStack holds the ones to return to.
    TVQMetaRect Clip;
    std::vector<TVQMetaRect> ClipStack;

    // An index outside the table, the -1 for "none" included, gives an empty string rather than an
    // error. The view points into Block and holds as long as Block is not changed.
    std::string_view StringAt(int32_t AIndex) const {
        if (AIndex < 0 || AIndex >= static_cast<int32_t>(Spans.size())) return {};
        const auto& span = Spans[static_cast<size_t>(AIndex)];
        return std::string_view(Block).substr(span.first, span.second);
    }
    // The record's content string; records may share strings, but only up to a budget.
    std::string_view Content(const TOldRecord& ARecord) {
        std::string_view s = StringAt(ARecord.Int32(oldrec::Content));
        // Each use is charged in full. With one string of 1,000,000 bytes the budget is 2,048,576:
        // two records can use it, and a third raises before the data is copied into an object.
        ContentBudget -= static_cast<int64_t>(s.size());
        if (ContentBudget < 0) RaiseCorruptedFile();
        return s;
    }
};

// One function per kind code adds the record's object to the page.
using TOldReader = void (*)(TOldPageReader&, const TOldRecord&, uint8_t AKind);

void ReadPixel(TOldPageReader& p, const TOldRecord& rec, uint8_t) {
    auto* o = p.Surface.NewObject<TVQPixelObject>();
    o->SetBoundsRect(rec.Rect());
    o->SetColor(FromPlatformColor(rec.Int32(oldrec::PixelColor)));
}

void ReadLine(TOldPageReader& p, const TOldRecord& rec, uint8_t) {
    auto* o = p.Surface.NewObject<TVQLineObject>();
    const TVQMetaRect r = rec.Rect();
    o->SetFromPoint(MetaPoint(r.Left, r.Top));
    o->SetToPoint(MetaPoint(r.Right, r.Bottom));
    // The record holds start and end, not ordered corners: 10, 50, 90, 20 gives the bounds 10, 20,
    // 90, 50.
    o->SetBoundsRect(MetaRect(std::min(r.Left, r.Right), std::min(r.Top, r.Bottom),
                              std::max(r.Left, r.Right), std::max(r.Top, r.Bottom)));
    GetPen(rec, o->GetPen());
}

void ReadShape(TOldPageReader& p, const TOldRecord& rec, uint8_t AKind) {
    // The cast to the base class gives both branches a common type, as the conditional needs.
    TVQShapeObject* o =
        AKind == oldrec::Rectangle
            ? static_cast<TVQShapeObject*>(p.Surface.NewObject<TVQRectangleObject>())
            : p.Surface.NewObject<TVQEllipseObject>();
    o->SetBoundsRect(rec.Rect());
    GetPen(rec, o->GetPen());
    GetBrush(rec, o->GetBrush());
}

void ReadFillRect(TOldPageReader& p, const TOldRecord& rec, uint8_t) {
    auto* o = p.Surface.NewObject<TVQFillRectObject>();
    o->SetBoundsRect(rec.Rect());
    GetBrush(rec, o->GetBrush());
}

void ReadImage(TOldPageReader& p, const TOldRecord& rec, uint8_t) {
    auto* o = p.Surface.NewObject<TVQImageObject>();
    o->SetBoundsRect(rec.Rect());
    // Fetched before the type is looked at, so the content counts against the budget even when the
    // picture ends up as "NIL".
    const std::string_view data = p.Content(rec);
    const int32_t type = rec.Int32(oldrec::ImageType);
    if (data.empty() || (type != oldrec::ImageBitmap && type != oldrec::ImageIcon))
        o->SetData(AnsiString("NIL"));
    else
        o->SetData((type == oldrec::ImageBitmap ? "BMP" : "ICO") + AnsiString(data));
    o->SetParity(false);
}

void ReadPolygon(TOldPageReader& p, const TOldRecord& rec, uint8_t) {
    auto* o = p.Surface.NewObject<TVQPolygonObject>();
    o->SetBoundsRect(rec.Rect());
    o->SetPoints(BytesToPoints(p.Content(rec)));
    GetPen(rec, o->GetPen());
    GetBrush(rec, o->GetBrush());
}

void ReadPolyline(TOldPageReader& p, const TOldRecord& rec, uint8_t) {
    auto* o = p.Surface.NewObject<TVQPolylineObject>();
    o->SetBoundsRect(rec.Rect());
    o->SetPoints(BytesToPoints(p.Content(rec)));
    GetPen(rec, o->GetPen());
}

void ReadSetClip(TOldPageReader& p, const TOldRecord& rec, uint8_t) {
    auto* o = p.Surface.NewObject<TVQSetClipRectObject>();
    // Saves the clip in force before replacing it. On a page of 100 by 100, setting A and then B
    // leaves the page and A on the stack, so the next two resets give A and then the page.
    p.ClipStack.push_back(p.Clip);
    p.Clip = rec.Rect();
    o->SetBoundsRect(p.Clip);
}

// The bounds come from the clip tracked while reading; the rectangle in the record is not used.
void ReadResetClip(TOldPageReader& p, const TOldRecord&, uint8_t) {
    auto* o = p.Surface.NewObject<TVQResetClipRectObject>();
    // A reset without a set before it falls back to the whole page.
    if (p.ClipStack.empty()) {
        p.Clip = p.PageRect;
    } else {
        p.Clip = p.ClipStack.back();
        p.ClipStack.pop_back();
    }
    o->SetBoundsRect(p.Clip);
}

void ReadText(TOldPageReader& p, const TOldRecord& rec, uint8_t AKind) {
    auto* o = p.Surface.NewObject<TVQTextObject>();
    o->SetBoundsRect(rec.Rect());
    o->SetText(AnsiToUtf8(p.Content(rec)));
    o->SetOrigin(MetaPoint(rec.Int32(oldrec::Origin), rec.Int32(oldrec::Origin + 4)));
    o->SetAlignment(static_cast<uint8_t>(rec.Byte(oldrec::Alignment) + 1));
    o->SetLayout(gtlTop);
    // Either mark is enough, so a record with only the kind code or only the flag reads as
    // unclipped.
    const bool unclipped = rec.Byte(oldrec::Unclipped) != 0 || AKind == oldrec::TextUnclipped;
    o->SetTextFlags(static_cast<uint16_t>(gtfWholeLine | (unclipped ? gtfUnclipped : 0)));
    GetBrush(rec, o->GetBrush());
    TVQMetaFont& font = o->GetFont();
    font.SetPixelsPerInch(96);
    font.SetCharset(rec.Byte(oldrec::FontCharset));
    font.SetColor(FromPlatformColor(rec.Int32(oldrec::FontColor)));
    const int32_t fontHeight = rec.Int32(oldrec::FontHeight);
    font.SetHeight(fontHeight);
    // One name id per string, so a name shared by every record is looked up once.
    const int32_t nameIndex = rec.Int32(oldrec::FontName);
    // A reference to the slot, so that the assignment below stores the id for the records that
    // follow.
    int32_t& id = nameIndex >= 0 && nameIndex < static_cast<int32_t>(p.NameIds.size())
                      ? p.NameIds[static_cast<size_t>(nameIndex)]
                      : p.NoNameId;
    if (id < 0) {
        font.SetName(AnsiToUtf8(p.StringAt(nameIndex)));
        id = font.GetNameId();
    } else {
        font.SetNameId(id);
    }
    font.SetPitch(static_cast<uint8_t>(rec.Byte(oldrec::FontPitch) + 1));
    // Drops style bits that are not among the known ones, as the byte comes straight from the
    // file.
    font.SetStyle(rec.Byte(oldrec::FontStyle) & mfsAllStyles);
    // Turns the height in pixels at 96 per inch into points with the sign reversed: -16 gives 12.
    font.SetSize(RoundToInt32(-(static_cast<double>(fontHeight) * 72.0 / 96.0)));
}

// Indexed by kind code (oldrec::Pixel .. oldrec::ResetClip); kinds beyond are skipped.
constexpr TOldReader kOldReaders[oldrec::ResetClip + 1] = {
    ReadPixel, ReadLine,  ReadShape,   ReadText,     ReadText,    ReadFillRect, ReadImage,
    ReadImage, ReadShape, ReadPolygon, ReadPolyline, ReadSetClip, ReadResetClip};

// Renumbering a kind code would send records to the wrong reader without any other sign, so it
// stops the build here.
static_assert(oldrec::Pixel == 0 && oldrec::Line == 1 && oldrec::Rectangle == 2 &&
                  oldrec::TextUnclipped == 3 && oldrec::Text == 4 && oldrec::FillRect == 5 &&
                  oldrec::Image == 6 && oldrec::Image2 == 7 && oldrec::Ellipse == 8 &&
                  oldrec::Polygon == 9 && oldrec::Polyline == 10 && oldrec::SetClip == 11 &&
                  oldrec::ResetClip == 12,
              "kOldReaders is in kind-code order");
// The same guard for writing. Object kinds start at 1, which is why slot 0 of kOldWriters is null.
static_assert(gkPixel == 1 && gkLine == 2 && gkRectangle == 3 && gkText == 4 && gkFillRect == 5 &&
                  gkEllipse == 6 && gkPolygon == 7 && gkPolyline == 8 && gkImage == 9 &&
                  gkSetClipRect == 10 && gkResetClipRect == 11,
              "kOldWriters is in object-kind order");

} // namespace

// Converts all objects before writing anything, because the string table stands ahead of the
// records and is complete only after the last object. The page is width, height, string count,
// strings, record count, records. Returns the number of characters replaced by '?'.
size_t WriteOldPage(const TVQGraphicSurface& ASurface, TStream& AStream) {
    TOldStrings strings;
    std::vector<TOldRecord> records;
    records.reserve(static_cast<size_t>(ASurface.GetObjectCount()));
    for (int i = 0; i < ASurface.GetObjectCount(); ++i) {
        const TVQGraphicObject* object = ASurface.GetObjects(i);
        const uint8_t kind = object->Kind();
        const TOldWriter write = kind <= gkLast ? kOldWriters[kind] : nullptr;
        // Skipped objects make the page hold fewer records than the surface has objects, so the
        // count below comes from the vector.
        if (!write) continue;
        TOldRecord r;
        // Set before the kind's function runs, because WriteLine overwrites it with the end
        // points.
        PutRect(r, object->GetBoundsRect());
        // Only the content index marks "none" with -1; a record without a font keeps 0 there.
        r.SetInt32(oldrec::Content, -1);
        write(*object, r, strings);
        records.push_back(r);
    }

    // One write per page: the target is often a file stream without a buffer of its own.
    TMemoryStream page;
    page.WriteInt32(ASurface.GetWidth());
    page.WriteInt32(ASurface.GetHeight());
    page.WriteInt32(static_cast<int32_t>(strings.Items().size()));
    for (const AnsiString& s : strings.Items())
        page.WriteString(s);
    page.WriteInt32(static_cast<int32_t>(records.size()));
    for (const TOldRecord& r : records)
        page.WriteBuffer(r.Bytes(), oldrec::Size);
    AStream.WriteBuffer(page.Memory(), page.GetSize());
    return strings.Replaced();
}

// Expects the stream at the start of a page and leaves it right behind the last record, which
// ReadFile takes as the page's end. Objects are added to ASurface as it stands, so the caller
// clears it first.
void ReadOldPage(TStream& AStream, TVQGraphicSurface& ASurface) {
    const int32_t width = AStream.ReadInt32();
    const int32_t height = AStream.ReadInt32();
    ASurface.SetWidth(width);
    ASurface.SetHeight(height);

    TOldPageReader page(ASurface);
    const int64_t size = AStream.GetSize();
    const int32_t k = AStream.ReadInt32();
    // Even an empty string takes its 4-byte length, so no more strings than this can follow.
    CheckCount(k, (size - AStream.GetPosition()) / 4);
    page.Spans.resize(static_cast<size_t>(k));
    for (auto& span : page.Spans) {
        const int32_t n = AStream.ReadInt32();
        span.first = page.Block.size();
        // A zero or negative length means an empty string; the span's length stays 0 from the
        // resize.
        if (n <= 0) continue;
        // Checked before Block grows, so a false length in a short file raises instead of
        // allocating up to 2 GiB.
        if (n > size - AStream.GetPosition()) RaiseCorruptedFile();
        page.Block.resize(page.Block.size() + static_cast<size_t>(n));
        AStream.ReadBuffer(page.Block.data() + span.first, n);
        span.second = static_cast<size_t>(n);
    }

    const int32_t r = AStream.ReadInt32();
    // Once this passes, the records fit in the bytes left, and the allocation below is no larger
    // than that.
    CheckCount(r, (size - AStream.GetPosition()) / oldrec::Size);
    std::vector<uint8_t> bytes(static_cast<size_t>(r) * oldrec::Size);
    AStream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));

    // Set only now that the strings are all in, because the allowance depends on their total size.
    page.ContentBudget = static_cast<int64_t>(page.Block.size()) + kSharedContentSlack;
    page.NameIds.assign(static_cast<size_t>(k), -1);
    page.PageRect = MetaRect(0, 0, width, height);
    page.Clip = page.PageRect;

    for (int32_t i = 0; i < r; ++i) {
        const TOldRecord rec(bytes.data() + static_cast<size_t>(i) * oldrec::Size);
        const uint8_t kind = rec.Byte(oldrec::Kind);
        if (kind <= oldrec::ResetClip) kOldReaders[kind](page, rec, kind);
    }
}

// ---- The store's files

void TVQGraphicStorage::LoadFromFile(const std::string& AFileName) {
    // A folder opens and reads as an empty file, and a pipe cannot be read a second time.
    struct stat st;
    // When stat fails, opening is still tried and left to report the error. stat follows symbolic
    // links, so a link to a regular file is accepted.
    if (::stat(AFileName.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        throw EFOpenError("Cannot open file \"" + AFileName + "\": not a regular file");
    TFileStream file(AFileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

void TVQGraphicStorage::SaveToFile(const std::string& AFileName) {
    Flush();
    // Tests for a report that is too large before a target is opened, counting from 0 because the
    // file is new. With encoded images the final sizes are not known yet, so the test is left to
    // SaveFormat3.
    if (GetFileVersion() >= 3 && !FHasEncodedImages) Format3Size(0, FPageSizes);
    TAtomicFileWriter file(AFileName);
    SaveToStream(file.Stream());
    // Reached only when saving raised nothing, so an incomplete file is not committed.
    file.Commit();
}

void TVQGraphicStorage::SaveToStream(TStream& AStream) {
    // The functions below add to this count, so each save starts from zero.
    FReplaced = 0;
    const int32_t version = GetFileVersion();
    switch (version) {
    case 4:
    case 3:
        SaveFormat3(AStream, version);
        break;
    case 2:
    case 1:
        SaveOldFormat(AStream, version);
        break;
    default:
        throw Exception("Incorrect file version \"" + std::to_string(version) + "\"!");
    }
}

// The end position of a format-3 file written from AStart; raises when a position the file
// records would not fit its 32-bit fields.
int64_t TVQGraphicStorage::Format3Size(int64_t AStart, const std::vector<int32_t>& ASizes) const {
    // With a signature of S bytes, one macro line of 5 bytes and two pages of 100, the pages start
    // at S+25 and S+129 and the end is S+233. Lines count at their UTF-8 length, which can be more
    // than version 3 writes.
    int64_t pos = AStart + static_cast<int64_t>(RpfSignature3.size()) + 4;
    for (const std::string& line : FMacros)
        pos += 4 + static_cast<int64_t>(line.size());
    pos += 4 + 4 * static_cast<int64_t>(ASizes.size());
    for (const int32_t size : ASizes) {
        // Tested before each page because pos is then the offset to be stored; the end of the last
        // page may lie beyond the limit.
        if (pos > kMaxInt32)
            throw EWriteError("The prepared report is too large for file version " +
                              std::to_string(GetFileVersion()));
        pos += 4 + static_cast<int64_t>(size);
    }
    return pos;
}

namespace {
// A damaged page names itself, so that the caller can tell the user which one.
std::string PageError(int AIndex, const Exception& AError) {
    // Counts pages from 1, as users do: index 0 is "page 1".
    return "page " + std::to_string(AIndex + 1) + ": " + AError.what();
}
} // namespace

void TVQGraphicStorage::LoadNamedPage(int AIndex, TVQGraphicSurface& AScratch) {
    // Each error is thrown again as the type it had, so callers can still tell a corrupt page from
    // a read error; other exceptions pass unchanged.
    try {
        LoadPageRecord(AIndex, AScratch);
    } catch (const EVQCorruptedFile& e) {
        throw EVQCorruptedFile(PageError(AIndex, e));
    } catch (const EReadError& e) {
        throw EReadError(PageError(AIndex, e));
    }
}

bool TVQGraphicStorage::RewrittenForFile(size_t AIndex, int32_t AVersion) const {
    // SaveFormat3 asks this once for the sizes and once while writing, so the answer must not
    // change in between. The image flag belongs to the whole store, so when it is set, pages
    // without pictures are rewritten too.
    return FHasEncodedImages || (AVersion == 3 && FPageVersions[AIndex] == 4);
}

// The page written again as file version AVersion holds it: every picture in the form the
// files describe, and in version 3 the texts in Windows-1252 (characters beyond as '?').
void TVQGraphicStorage::FileFormRecord(int AIndex, int32_t AVersion, TPageBuffer& AOut) {
    TVQGraphicSurface page;
    LoadNamedPage(AIndex, page);
    if (FHasEncodedImages)
        for (int i = 0; i < page.GetObjectCount(); ++i)
            if (auto* image = dynamic_cast<TVQImageObject*>(page.GetObjects(i)))
                image->SetData(ToFileFormMetaGraphic(image->GetData()));
    AOut.Clear();
    // For version 4 the form is chosen by the page's own texts, so such a file can hold pages of
    // both stream versions; ReadFile looks at each one. The count is added up, and the caller
    // resets it.
    FReplaced +=
        WritePageStream(AOut, page, AVersion == 3 ? TPageTextForm::Ansi : TPageTextForm::Auto)
            .Replaced;
    // The size goes into a signed 32-bit field, so it is checked before the callers cast it.
    if (AOut.Size() > static_cast<size_t>(kMaxInt32))
        throw EWriteError("The prepared report is too large for file version " +
                          std::to_string(AVersion));
}

void TVQGraphicStorage::SaveFormat3(TStream& AStream, int32_t AVersion) {
    Flush();
    // Offsets in this format count from the beginning of the stream, not from the signature, so a
    // report written further in must include its start.
    const int64_t start = AStream.GetPosition();
    // Pages the file holds otherwise than the store (pictures not in the files' form, text
    // beyond Windows-1252 in version 3) are written again: once to learn their sizes, so the
    // offset table can go first, and once more as they are written (and counted).
    std::vector<int32_t> sizes = FPageSizes;
    TPageBuffer rewritten;
    for (size_t i = 0; i < sizes.size(); ++i)
        if (RewrittenForFile(i, AVersion)) {
            FileFormRecord(static_cast<int>(i), AVersion, rewritten);
            sizes[i] = static_cast<int32_t>(rewritten.Size());
        }
    // Drops what the sizing pass counted; otherwise replaced characters in rewritten pages would
    // count twice.
    FReplaced = 0;
    // Called for its check alone, before anything is written to the stream.
    Format3Size(start, sizes);

    TMemoryStream header;
    const std::string_view signature = AVersion == 4 ? RpfSignature4 : RpfSignature3;
    header.WriteBuffer(signature.data(), static_cast<int64_t>(signature.size()));
    header.WriteInt32(FMacros.Count());
    for (const std::string& line : FMacros)
        header.WriteString(AVersion == 4 ? line : Utf8ToAnsi(line, FReplaced));
    header.WriteInt32(GetPageCount());
    // The first page follows the header so far and the table about to be added. With 60 bytes of
    // header, start 0, three pages and sizes 100 and 50 for the first two, the offsets are 72, 176
    // and 230.
    int64_t pos = start + header.GetSize() + 4 * static_cast<int64_t>(sizes.size());
    for (const int32_t size : sizes) {
        header.WriteInt32(static_cast<int32_t>(pos));
        pos += 4 + static_cast<int64_t>(size);
    }
    AStream.WriteBuffer(header.Memory(), header.GetSize());
    // The first page not yet written. With pages 0 to 4 and only page 2 rewritten, 0 and 1 are
    // copied, 2 is written, and 3 and 4 are copied after the loop.
    size_t from = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        if (!RewrittenForFile(i, AVersion)) continue;
        CopyRecords(AStream, from, i);
        // Must come out at the same size as in the first pass, because the offsets already written
        // depend on it.
        FileFormRecord(static_cast<int>(i), AVersion, rewritten);
        AStream.WriteInt32(static_cast<int32_t>(rewritten.Size()));
        WriteBufferTo(AStream, rewritten);
        from = i + 1;
    }
    CopyRecords(AStream, from, sizes.size());
}

// Page records AFrom to ATo (exclusive) byte for byte, in page order; runs that lie one after
// another in the swap file go in one copy.
void TVQGraphicStorage::CopyRecords(TStream& ATarget, size_t AFrom, size_t ATo) {
    const size_t count = ATo;
    size_t i = AFrom;
    while (i < count) {
        // A page's place in the swap file is that of its size field, so the 4 bytes of that field
        // are part of the length to copy.
        const int64_t start = FPageAllocation[i];
        int64_t length = 4 + static_cast<int64_t>(FPageSizes[i]);
        size_t j = i + 1;
        // Pages at 0 with size 96 and at 100 with size 50 join into one run of 154 bytes; a page
        // at 500 starts the next.
        while (j < count && FPageAllocation[j] == start + length) {
            length += 4 + static_cast<int64_t>(FPageSizes[j]);
            ++j;
        }
        TFileStream& swap = NeedSwapFile();
        swap.SetPosition(start);
        CopyStream(swap, ATarget, length, *FBuffer);
        i = j;
    }
}

void TVQGraphicStorage::SaveOldFormat(TStream& AStream, int32_t AVersion) {
    Flush();
    TMemoryStream header;
    const std::string_view signature = AVersion == 2 ? RpfSignature2 : RpfSignature1;
    header.WriteBuffer(signature.data(), static_cast<int64_t>(signature.size()));
    // Version 1 has no macro lines: the page count follows its signature directly.
    if (AVersion == 2) {
        header.WriteInt32(FMacros.Count());
        for (const std::string& line : FMacros)
            header.WriteString(Utf8ToAnsi(Format2OrientationOut(line), FReplaced));
    }
    header.WriteInt32(GetPageCount());
    AStream.WriteBuffer(header.Memory(), header.GetSize());
    const int64_t tablePos = AStream.GetPosition();
    // Zeros keep the table's place, since a page's offset is known only when its turn comes. The
    // target must therefore allow going back.
    std::vector<uint8_t> table(FPageSizes.size() * 4, 0);
    AStream.WriteBuffer(table.data(), static_cast<int64_t>(table.size()));
    // Offsets in the old formats count from the end of the table, so the first page's entry is 0;
    // ReadFile adds the same base.
    const int64_t base = AStream.GetPosition();

    TVQGraphicSurface scratch;
    for (int i = 0; i < GetPageCount(); ++i) {
        const int64_t relative = AStream.GetPosition() - base;
        if (relative > kMaxInt32)
            throw EWriteError("The prepared report is too large for this file version");
        const auto v = static_cast<uint32_t>(relative);
        for (int b = 0; b < 4; ++b)
            table[static_cast<size_t>(i) * 4 + b] = static_cast<uint8_t>(v >> (8 * b));
        LoadNamedPage(i, scratch);
        FReplaced += WriteOldPage(scratch, AStream);
    }
    const int64_t end = AStream.GetPosition();
    AStream.SetPosition(tablePos);
    AStream.WriteBuffer(table.data(), static_cast<int64_t>(table.size()));
    // Puts the stream back behind the last page, so that a caller can go on writing there.
    AStream.SetPosition(end);
}

void TVQGraphicStorage::LoadFromStream(TStream& AStream) {
    // The old contents go before the new ones are read, so a failed load gives an empty store and
    // not the earlier report.
    Clear();
    const int32_t previousVersion = FFileVersion;
    try {
        ReadFile(AStream);
    } catch (...) {
        // Pages read before the error may already be stored; they are dropped together with the
        // swap file, and the version from before the load is restored.
        Clear();
        CloseSwapFile();
        FFileVersion = previousVersion;
        throw;
    }
}

void TVQGraphicStorage::ReadFile(TStream& ASource) {
    TReadBuffer in(ASource);
    const int32_t version = ReadRpfSignature(in);
    FFileVersion = version;
    const int64_t size = in.GetSize();

    if (version >= 2) {
        const int32_t m = in.ReadInt32();
        CheckCount(m, (size - in.GetPosition()) / 4);
        for (int32_t i = 0; i < m; ++i) {
            std::string line = in.ReadString();
            // Versions before 4 hold the lines in Windows-1252, while the store keeps UTF-8.
            if (version < 4) AnsiToUtf8InPlace(line);
            FMacros.Add(version == 2 ? Format2OrientationIn(line) : std::move(line));
        }
    }

    // Each page needs its offset entry and at least a size field (format 3) or the four
    // counts of an old page.
    const int32_t n = in.ReadInt32();
    const bool records = version >= 3; // pages as page-stream records
    // With 100 bytes left, format 3 can hold at most 12 pages and an old format 5.
    CheckCount(n, (size - in.GetPosition()) / (records ? 8 : 20));
    std::vector<uint8_t> table(static_cast<size_t>(n) * 4);
    in.ReadBuffer(table.data(), static_cast<int64_t>(table.size()));
    const int64_t tableEnd = in.GetPosition();
    // Format 3 stores positions in the stream, the old formats distances from the end of the
    // table.
    const int64_t base = records ? 0 : tableEnd;

    NeedSwapFile();
    TVQGraphicSurface scratch;
    // Pages lie in page order without overlapping, as every writer puts them: so a file cannot
    // make the store copy or convert the same bytes twice.
    int64_t previousEnd = tableEnd;
    for (int32_t i = 0; i < n; ++i) {
        uint32_t entry = 0;
        for (int b = 0; b < 4; ++b)
            entry |= static_cast<uint32_t>(table[static_cast<size_t>(i) * 4 + b]) << (8 * b);
        const int64_t offset = base + static_cast<int32_t>(entry);
        // A negative entry falls before previousEnd and is refused here as well. Gaps between
        // pages are allowed, and 4 bytes must remain so that the first field can be read.
        if (offset < previousEnd || offset > size - 4) RaiseCorruptedFile();
        in.SetPosition(offset);
        if (records) {
            const int32_t s = in.ReadInt32();
            if (s < 0 || s > size - in.GetPosition()) RaiseCorruptedFile();
            // The record is copied unread; its signature says which texts it holds.
            uint8_t head[18] = {};
            const int64_t at = in.GetPosition();
            const int32_t got = static_cast<int32_t>(in.Read(head, std::min<int64_t>(s, 18)));
            // Goes back to the record's start, so that the copy includes the bytes just looked at.
            in.SetPosition(at);
            const int pageVersion = PageStreamVersion(head, static_cast<size_t>(got));
            // A record whose signature is not recognised is stored as version 3.
            AppendRecordFrom(in, s, pageVersion == 4 ? 4 : 3);
            previousEnd = offset + 4 + s;
        } else {
            scratch.Clear();
            scratch.SetPageIndex(-1);
            // An old page holds only its width and height, so orientation and paper size are taken
            // from the store.
            scratch.SetOrientation(GetOrientation());
            scratch.SetPaperWidth(GetPaperWidth());
            scratch.SetPaperHeight(GetPaperHeight());
            ReadOldPage(in, scratch);
            StorePage(scratch);
            // An old page has no size field, so its end is known only once it has been read.
            previousEnd = in.GetPosition();
        }
    }
    // The block buffer may have read ahead; this leaves the source where the reading actually
    // ended.
    ASource.SetPosition(in.GetPosition());
}

} // namespace vq
