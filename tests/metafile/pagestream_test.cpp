// The page stream: exact bytes of a small page, save and reload of every kind, files, and the
// table of damaged streams (truncated, wrong signature, unknown kinds, bad lengths and counts).
#include "kolvex/metafile/graphicobjects.h"
#include "kolvex/metafile/pagestream_p.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/application.h"
#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/stream.h"
#include "surface_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vq {
namespace {

using test::Bytes;
using test::Header;

// Builds page streams byte by byte and holds them against what TVQGraphicSurface saves and loads.
// Record() wraps a payload in a kind and a size, Page() puts signature, page size, macro, font and
// count in front, and optional arguments let a length or count disagree with the bytes that
// follow. RecordEveryKind() makes a whole page through drawing calls instead. DamageRows() feeds
// the stream test, the in-memory test and the seed tool, so a row added there reaches all three.
class PageStream : public testing::Test {
protected:
    // Runs once before the first test of a suite; PageStreamSeedTool inherits it and so gets its
    // own run. The plain TEST of the text encoder does not go through it.
    static void SetUpTestSuite() { EnsureApplication(); }
};

// 16 letters, the version digit and the end byte 0x1A make 18 bytes, the figure that the offsets
// in this file start from.
Bytes Sig(char version = '3') {
    return Bytes().raw(std::string("VQGraphicSurface") + version + '\x1A');
}

// One object record: kind, payload size (the real one unless given), payload.
Bytes Record(uint8_t kind, const Bytes& payload, std::optional<int32_t> size = {}) {
    // A given size changes the size field alone: Record(gkPixel, PixelPayload(1), 25) still writes
    // all 27 payload bytes after it.
    return Bytes().u8(kind).i32(size ? *size : static_cast<int32_t>(payload.size())).add(payload);
}

// Bounds 1, 2, 3, 4, then group id 5 and generator id 6, then the three colour bytes.
// SmallPageHasTheExactByteForm sets the same values on a real object, so the two must change
// together.
Bytes PixelPayload(uint8_t red) {
    return Header(1, 2, 3, 4, 5, 6).u8(red).u8(0).u8(0);
}

// nameId is an index into the page's font list. Page() writes a single font, so 0 is the one valid
// id and 1 or -1 is damage. The length counts stored bytes, not characters, and can be overridden
// to disagree with the text.
Bytes TextPayload(int32_t nameId, const std::string& text, std::optional<int32_t> length = {}) {
    return Header(0, 0, 10, 10, 0, 0)
        .u8(1)
        .u8(1)
        .i32(0)
        .i32(0)
        .u16(5)
        .i32(length ? *length : static_cast<int32_t>(text.size()))
        .raw(text)
        .u8(255)
        .u8(255)
        .u8(255)
        .u8(1)
        .i32(96)
        .u8(1)
        .u8(0)
        .u8(0)
        .u8(0)
        .i32(-13)
        .i32(nameId)
        .u8(1)
        .i32(10)
        .u8(0);
}

// count goes into the stream as it is, while points says how many 8-byte points really follow.
// Asking for 3 and 2 declares 24 bytes of points but supplies 16.
Bytes PolylinePayload(int32_t count, int points) {
    Bytes b = Header(0, 0, 1, 1, 0, 0).u8(0).u8(0).u8(0).u8(5).u8(1).i32(1).i32(count);
    for (int i = 0; i < points; ++i)
        b.i32(i).i32(i);
    return b;
}

// A page of 100 x 50 with one macro, one font and the given object records.
Bytes Page(const std::vector<Bytes>& records, std::optional<int32_t> count = {},
           const Bytes& sig = Sig(), const std::string& macro = "PageNo=1") {
    // With the default macro the part before the object count takes 18 + 4 + 4 + 4 + 12 + 4 + 9 =
    // 55 bytes, strings being a 4-byte length and their text. DamageRows() cuts pages at offsets
    // based on this sum, so a changed default moves those cuts.
    Bytes b = Bytes(sig).i32(100).i32(50).i32(1).str(macro).i32(1).str("Arial");
    b.i32(count ? *count : static_cast<int32_t>(records.size()));
    for (const Bytes& r : records)
        b.add(r);
    return b;
}

// The objects are created with NewObject and filled by setters rather than drawn, so each field
// has a known value and the whole page can be spelled out by hand.
TEST_F(PageStream, SmallPageHasTheExactByteForm) {
    TVQGraphicSurface s;
    s.SetWidth(100);
    s.SetHeight(50);
    s.GetMacros().Add("PageNo=1");
    s.GetFonts().Add("Arial");
    auto* p = s.NewObject<TVQPixelObject>();
    p->SetBoundsRect({1, 2, 3, 4});
    p->SetGroupId(5);
    p->SetGeneratorId(6);
    p->SetColor({7, 0, 0});
    // A clip rectangle has no fields beyond the common header, so its payload is the 24 header
    // bytes and nothing else.
    auto* c = s.NewObject<TVQSetClipRectObject>();
    c->SetBoundsRect({1, 2, 3, 4});
    c->SetGroupId(5);
    c->SetGeneratorId(6);
    TMemoryStream m;
    s.SaveToStream(m);
    const Bytes expected =
        Page({Record(gkPixel, PixelPayload(7)), Record(gkSetClipRect, Header(1, 2, 3, 4, 5, 6))});
    // Offset 60 in the next check is the first byte of the first record's size, after 55 bytes of
    // page head, 4 of object count and 1 of kind. It holds 27 because the low byte of an integer
    // comes first.
    EXPECT_EQ(m.Bytes(), expected.b);
    // The size field counts the payload only: 24 bytes of header and 3 of colour.
    EXPECT_EQ(m.Bytes()[18 + 4 + 4 + 4 + 12 + 4 + 9 + 4 + 1], 27);
}

// Texts are held as UTF-8. A page whose texts all fit Windows-1252 is a version-3 page with
// them in that code page, byte for byte as before; any other page is a version-4 page of UTF-8.
TEST_F(PageStream, TextsBeyondWindows1252MakeAVersion4PageOfUtf8) {
    struct Row {
        const char* Name;
        std::string Held; // UTF-8
        char Version;
        std::string Stored; // the text field's bytes
        std::string Macro;  // held and stored
    };
    // In the second row the 11 bytes held as UTF-8 become 8 stored bytes, and the length field
    // says 8. In the Polish row one letter outside the code page moves the whole text to UTF-8, so
    // the o with acute stays two bytes. That literal is split before "d" because d is a hex digit
    // and would be taken into the escape. The last row shows that a macro alone decides the
    // version too.
    const Row rows[] = {
        {"ascii", "Total 12", '3', "Total 12", "Title=List"},
        {"windows-1252", "M\xC3\xBCller \xE2\x82\xAC", '3', "M\xFCller \x80", "Title=List"},
        {"greek", "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1", '4',
         "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1", "Title=List"},
        {"polish beside 1252",
         "\xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         '4',
         "\xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         "Title=List"},
        {"only a macro beyond", "Total", '4', "Total", "Title=\xD0\x9C\xD0\xB8\xD1\x80"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // An empty count argument keeps the real number of records, so the rows differ in version
        // byte, text and macro.
        const Bytes file =
            Page({Record(gkText, TextPayload(0, row.Stored))}, {}, Sig(row.Version), row.Macro);
        TVQGraphicSurface s;
        s.LoadFromBytes(file.b.data(), file.b.size());
        ASSERT_EQ(s.GetObjectCount(), 1);
        EXPECT_EQ(static_cast<const TVQTextObject&>(*s.GetObjects(0)).GetText(), row.Held);
        EXPECT_EQ(s.GetMacros()[0], row.Macro);
        TMemoryStream m;
        s.SaveToStream(m);
        // The surface is saved straight after loading, so the version has to be chosen again from
        // the texts held and still give the same bytes.
        EXPECT_EQ(m.Bytes(), file.b);
    }
}

// The Windows-1252 bytes of a version-3 text, with the characters written as '?' counted: plain
// ASCII and Latin-1 letters at every position around eight-byte steps, the ends of the two-byte
// range, and the forms that leave it (C1 controls, three-byte characters, stray and cut bytes).
TEST(PageTextEncoder, WritesWindows1252BytesAndCountsReplacedCharacters) {
    struct Row {
        std::string Utf8;
        std::string Ansi;
        size_t Replaced;
    };
    // The two-byte letter starts at offsets 7, 8 and 9 to fall before, on and after an eight-byte
    // step. U+0081 keeps its value as byte 81, which Windows-1252 leaves unassigned, but U+0080
    // becomes '?' because byte 80 is the euro sign there. Malformed bytes, such as a lead byte at
    // the end or C1 BF, pass through unchanged and are not counted.
    const Row rows[] = {
        {"", "", 0},
        {"Customer 100000", "Customer 100000", 0},
        {"\xC3\xA9", "\xE9", 0},
        {"1234567\xC3\xA9", "1234567\xE9", 0},
        {"12345678\xC3\xA9", "12345678\xE9", 0},
        {"123456789\xC3\xA9xyz", "123456789\xE9xyz", 0},
        {"\xC2\xA0\xC2\xBF\xC3\x80\xC3\xBF", "\xA0\xBF\xC0\xFF", 0},
        {"S\xC3\xA3o Jo\xC3\xA3o \xE2\x82\xAC 5", "S\xE3o Jo\xE3o \x80 5", 0},
        {"\xC2\x81\xC2\x80", "\x81?", 1},
        {"\xC3\xA9\xCE\x91\xC3\xA9", "\xE9?\xE9", 1},
        {"ab\xC3", "ab\xC3", 0},
        {"\xC3(", "\xC3(", 0},
        {"\xFF\xC3\xA9", "\xFF\xE9", 0},
        {"\xC1\xBF", "\xC1\xBF", 0},
    };
    // One encoder serves all rows, so state left over from one text would show in the next.
    TPageTextEncoder encoder(false);
    size_t replaced = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.Utf8));
        EXPECT_EQ(std::string(encoder(row.Utf8)), row.Ansi);
        // Replaced() is a running total over calls, not a count per text: it reaches 1 at the C1
        // row, 2 at the Greek letter between two accented ones, and stays 2 through the malformed
        // rows.
        replaced += row.Replaced;
        EXPECT_EQ(encoder.Replaced(), replaced);
    }
    // A version-4 page keeps the UTF-8 bytes as they are.
    TPageTextEncoder utf8(true);
    EXPECT_EQ(std::string(utf8("\xC3\xA9\xCE\x91")), "\xC3\xA9\xCE\x91");
    // The Greek letter would count as replaced in Windows-1252; in UTF-8 mode nothing is.
    EXPECT_EQ(utf8.Replaced(), 0u);
}

// A page holding every kind, recorded through the surface.
void RecordEveryKind(TVQGraphicSurface& s) {
    // The calls leave twelve objects of kinds 1 to 11, with kind 4 twice. Other tests pick the
    // line at index 1, the first text at 3 and the image at 9, so a new call belongs at the end or
    // those indexes must move with it.
    s.SetWidth(794);
    s.SetHeight(1123);
    s.SetOrientation(2);
    s.SetPaperWidth(210);
    s.GetMacros().Add("PageNo=7");
    s.SetPixels(1, 2, clRed);
    // Sets the start of the line and records no object itself; the pen changes below still apply
    // to the line, which is recorded by LineTo.
    s.MoveTo(3, 4);
    s.GetPen().SetStyle(psDashDot);
    s.GetPen().SetWidth(2);
    s.LineTo(30, 40);
    s.Rectangle(5, 6, 70, 80);
    // Two font names are used for the two texts, which is what gives the page a font list of two
    // entries.
    s.GetFont().SetName("Courier New");
    s.GetFont().SetStyle({fsBold, fsItalic});
    s.TextOut(10, 10, "Page {PageNo}");
    s.GetFont().SetName("Times New Roman");
    s.TextRectEx({0, 100, 200, 120}, 3, 101, "", mtaRight, mtlBottom, 0);
    s.GetBrush().SetStyle(bsDiagCross);
    s.FillRect({9, 9, 19, 19});
    s.Ellipse(20, 20, 40, 30);
    s.Polygon({{0, 0}, {10, 0}, {5, 8}});
    s.Polyline({{1, 1}, {2, 3}, {5, 8}, {13, 21}});
    TBitmap bmp(3, 2);
    s.Draw(50, 60, &bmp, true);
    s.SetClipRect({0, 0, 100, 100});
    s.ResetClipRect();
}

// Compares the reloaded page field by field and then by saving it again, so a field that no line
// here names is still covered by the byte comparison.
TEST_F(PageStream, SaveAndReloadKeepsEveryKindFieldFontMacroAndSize) {
    TVQGraphicSurface s;
    RecordEveryKind(s);
    TMemoryStream m;
    s.SaveToStream(m);

    TVQGraphicSurface r;
    // Gives the target an object of its own, which would raise the object count if loading added
    // to the page instead of replacing it.
    r.TextOut(0, 0, "to be cleared");
    m.SetPosition(0);
    // Recording the text above may have set the flag, so it is reset here; the later check then
    // proves that loading sets it.
    r.SetModified(false);
    r.LoadFromStream(m);
    // The page is the stream's whole content, so ending anywhere else means bytes left unread.
    EXPECT_EQ(m.GetPosition(), m.GetSize());
    EXPECT_TRUE(r.GetModified());
    EXPECT_EQ(r.GetWidth(), 794);
    EXPECT_EQ(r.GetHeight(), 1123);
    EXPECT_EQ(r.GetMacros(), s.GetMacros());
    EXPECT_EQ(r.GetOrientation(), 2);
    EXPECT_EQ(r.GetPaperWidth(), 210);
    EXPECT_EQ(r.GetFonts(), s.GetFonts());
    EXPECT_EQ(r.GetFonts().Count(), 2); // the two fonts texts were recorded in
    // ASSERT rather than EXPECT, because the loop and the fixed indexes below would otherwise
    // reach past the end of a shorter page.
    ASSERT_EQ(r.GetObjectCount(), s.GetObjectCount());
    std::vector<int> kinds;
    for (int i = 0; i < r.GetObjectCount(); ++i) {
        kinds.push_back(r.GetObjects(i)->Kind());
        EXPECT_EQ(r.GetObjects(i)->GetBoundsRect(), s.GetObjects(i)->GetBoundsRect()) << i;
        EXPECT_EQ(r.GetObjects(i)->GetGroupId(), s.GetObjects(i)->GetGroupId()) << i;
    }
    EXPECT_EQ(kinds, (std::vector<int>{1, 2, 3, 4, 4, 5, 6, 7, 8, 9, 10, 11}));
    auto& t = static_cast<TVQTextObject&>(*r.GetObjects(3));
    EXPECT_EQ(t.GetFont().GetName(), "Courier New");
    EXPECT_EQ(t.GetFont().GetStyle(), mfsBold | mfsItalic);
    // The text is stored as "Page {PageNo}"; the macro PageNo=7 has to survive the reload for the
    // display text to come out as "Page 7".
    EXPECT_EQ(t.GetDisplayText(), "Page 7");
    auto& line = static_cast<TVQLineObject&>(*r.GetObjects(1));
    EXPECT_EQ(line.GetPen().GetStyle(), mpsDashDot);
    EXPECT_EQ(line.GetPen().GetWidth(), 2);
    EXPECT_EQ(static_cast<TVQImageObject&>(*r.GetObjects(9)).GetData(),
              static_cast<TVQImageObject&>(*s.GetObjects(9)).GetData());

    TMemoryStream again;
    r.SaveToStream(again);
    EXPECT_EQ(again.Bytes(), m.Bytes());
}

TEST_F(PageStream, FilesRoundTripAndMissingFilesFail) {
    TVQGraphicSurface s;
    RecordEveryKind(s);
    const std::string file = std::string(KOLVEX_BINARY_DIR) + "/surface_pagestream_test.page";
    s.SaveToFile(file);
    TVQGraphicSurface r;
    r.LoadFromFile(file);
    TMemoryStream a, b;
    s.SaveToStream(a);
    r.SaveToStream(b);
    EXPECT_EQ(a.Bytes(), b.Bytes());
    // The EXPECT above does not end the test, so the file is removed even when the pages differ.
    // The next load then needs it gone.
    std::remove(file.c_str());
    EXPECT_THROW(r.LoadFromFile(file), EFOpenError);
    EXPECT_THROW(s.SaveToFile("/nonexistent-dir/page"), EFCreateError);
}

// Corrupt stands for EVQCorruptedFile with its fixed message, ReadError for EReadError. A
// ReadError row runs out of bytes at a plain field such as width, kind or size; a length or count
// that the remaining bytes cannot hold is Corrupt.
enum Outcome { Loads, Corrupt, ReadError };

// objects is checked for failing rows as well: records read whole before the damage stay on the
// page.
struct DamageRow {
    const char* name;
    Bytes bytes;
    Outcome outcome;
    int objects = 0; // objects held afterwards
};

// n must not exceed the size of b, since the end iterator is computed without a check.
Bytes Truncated(const Bytes& b, size_t n) {
    Bytes t;
    t.b.assign(b.b.begin(), b.b.begin() + static_cast<std::ptrdiff_t>(n));
    return t;
}

std::vector<DamageRow> DamageRows() {
    // A pixel record is 1 + 4 + 27 = 32 bytes, so the good page is 59 + 64 = 123 bytes long.
    const Bytes pixel = Record(gkPixel, PixelPayload(9));
    const Bytes good = Page({pixel, pixel});
    const size_t header = 18 + 4 + 4 + 4 + 12 + 4 + 9; // up to the object count
    // Three bytes beyond the 27 a pixel needs. The row using it puts a normal pixel behind, which
    // loads only if reading goes on after the declared 30 bytes.
    Bytes longPixel = PixelPayload(9).u8(0xEE).u8(0xEE).u8(0xEE);
    Bytes sig20 = Bytes().raw("VQGraphicSurface3xyz").i32(0).i32(0);
    // Zeros after a negative count or length would read as valid empty lists, so treating the
    // negative as empty would load the page and fail the row. The text length of 60 has 29 payload
    // bytes left, yet two pixel records add 64 more: the limit has to be the payload, not the
    // stream. Object count 3 over two whole records gets past the count check and fails at the
    // third kind, keeping 2 objects.
    return {
        {"good", good, Loads, 2},
        {"empty stream", Bytes(), Corrupt},
        {"wrong signature", Bytes().raw(std::string("VQGraphicSurface2\x1A", 18)).i32(1).i32(1),
         Corrupt},
        {"signature without end byte", sig20, Corrupt},
        {"short signature", Bytes().raw(std::string("VQGraph\x1A", 8)).i32(0).i32(0), Corrupt},
        {"signature only", Sig(), ReadError},
        {"ends in the width", Truncated(good, 20), ReadError},
        {"ends in the height", Truncated(good, 24), ReadError},
        {"ends in a macro line", Truncated(good, 36), Corrupt},
        {"ends before the object count", Truncated(good, header), ReadError},
        {"nothing after the object count", Truncated(good, header + 4), Corrupt},
        {"ends in a kind", Truncated(good, header + 4 + 5 + 27 + 2), ReadError, 1},
        {"ends in a payload", Truncated(good, header + 4 + 5 + 10), Corrupt},
        {"ends in the second record", Truncated(good, good.size() - 3), Corrupt, 1},
        {"object count too large", Page({pixel, pixel}, 3), ReadError, 2},
        {"object count 0x7FFFFFFF", Page({pixel}, 0x7FFFFFFF), Corrupt},
        {"object count negative", Page({pixel}, -1), Corrupt},
        {"macro count 0x7FFFFFFF", Sig().i32(1).i32(1).i32(0x7FFFFFFF).str("a"), Corrupt},
        {"macro count negative", Sig().i32(1).i32(1).i32(-2).i32(0).i32(0), Corrupt},
        {"macro length 0x7FFFFFFF", Sig().i32(1).i32(1).i32(1).i32(0x7FFFFFFF).raw("ab"), Corrupt},
        {"macro length negative", Sig().i32(1).i32(1).i32(1).i32(-3).i32(0).i32(0), Corrupt},
        {"macro length 0 is an empty line", Sig().i32(1).i32(1).i32(1).i32(0).i32(0).i32(0), Loads},
        {"font count 0x7FFFFFFF", Sig().i32(1).i32(1).i32(0).i32(0x7FFFFFFF).str("Arial"), Corrupt},
        {"font count negative", Sig().i32(1).i32(1).i32(0).i32(-1).i32(0), Corrupt},
        {"font length negative", Sig().i32(1).i32(1).i32(0).i32(1).i32(-1).i32(0), Corrupt},
        {"font length 0x7FFFFFFF", Sig().i32(1).i32(1).i32(0).i32(1).i32(0x7FFFFFFF).i32(0),
         Corrupt},
        {"payload size 0x7FFFFFFF", Page({Record(gkPixel, PixelPayload(1), 0x7FFFFFFF)}), Corrupt},
        {"payload size negative", Page({Record(gkPixel, PixelPayload(1), -1)}), Corrupt},
        {"unknown kind with negative size", Page({Record(0, Bytes(), -5), pixel}), Corrupt},
        {"unknown kinds are skipped",
         Page({Record(0, Bytes().raw("junk")), pixel, Record(12, Bytes().raw("more junk")),
               Record(255, Bytes()), pixel}),
         Loads, 2},
        {"payload shorter than the object", Page({Record(gkPixel, PixelPayload(1), 25), pixel}),
         Corrupt},
        {"payload longer than the object", Page({Record(gkPixel, longPixel), pixel}), Loads, 2},
        {"text length 0x7FFFFFFF", Page({Record(gkText, TextPayload(0, "abc", 0x7FFFFFFF))}),
         Corrupt},
        {"text length past its payload",
         Page({Record(gkText, TextPayload(0, "abc", 60)), pixel, pixel}), Corrupt},
        {"text length negative is empty", Page({Record(gkText, TextPayload(0, "", -4))}), Loads, 1},
        {"font id past the font list", Page({Record(gkText, TextPayload(1, "x"))}), Corrupt},
        {"font id negative", Page({Record(gkText, TextPayload(-1, "x"))}), Corrupt},
        {"image length 0x7FFFFFFF",
         Page({Record(gkImage, Header(0, 0, 1, 1, 0, 0).i32(0x7FFFFFFF).raw("NIL").u8(0))}),
         Corrupt},
        {"point count 0x7FFFFFFF", Page({Record(gkPolyline, PolylinePayload(0x7FFFFFFF, 2))}),
         Corrupt},
        {"point count negative", Page({Record(gkPolyline, PolylinePayload(-1, 0))}), Corrupt},
        {"point count past its payload", Page({Record(gkPolyline, PolylinePayload(3, 2)), pixel}),
         Corrupt},
        {"polyline without points", Page({Record(gkPolyline, PolylinePayload(0, 0))}), Loads, 1},
    };
}

TEST_F(PageStream, DamagedStreamsFailCleanly) {
    for (const DamageRow& row : DamageRows()) {
        SCOPED_TRACE(row.name);
        // A fresh surface for each row, so the object count checked below comes from this load
        // alone.
        TVQGraphicSurface s;
        TMemoryStream m(row.bytes.b);
        switch (row.outcome) {
        case Loads:
            EXPECT_NO_THROW(s.LoadFromStream(m));
            break;
        case Corrupt:
            // Written out instead of EXPECT_THROW so that the message can be checked too. An
            // exception of another class leaves the test body, and gtest reports it as a failure.
            try {
                s.LoadFromStream(m);
                ADD_FAILURE() << "loaded";
            } catch (const EVQCorruptedFile& e) {
                EXPECT_STREQ(e.what(), "File is corrupted!");
            }
            break;
        case ReadError:
            EXPECT_THROW(s.LoadFromStream(m), EReadError);
            break;
        }
        EXPECT_EQ(s.GetObjectCount(), row.objects);
        // A damaged page can still be saved and replayed as far as it was read.
        TMemoryStream out;
        s.SaveToStream(out);
    }
}

// What a load ended with: "loaded", or the error's class and message.
std::string LoadOutcome(const std::function<void()>& load) {
    // Other exception classes are not caught here, so they fail the calling test instead of being
    // compared as an outcome.
    try {
        load();
        return "loaded";
    } catch (const EVQCorruptedFile& e) {
        return std::string("corrupt: ") + e.what();
    } catch (const EReadError& e) {
        return std::string("read error: ") + e.what();
    }
}

// Two pages with equal saved bytes count as equal, which spares the in-memory test a comparison of
// each field.
std::vector<uint8_t> Saved(const TVQGraphicSurface& s) {
    TMemoryStream m;
    s.SaveToStream(m);
    return m.Bytes();
}

// Pages already in memory are read in place: the same error and the same page, whole or as far
// as it was read, as through a stream, for every damaged row and every cut of a whole page. Each
// input is a copy of exactly its size, so a read past the end shows in the sanitizer builds.
TEST_F(PageStream, BytesInMemoryLoadAsAStreamDoes) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> inputs;
    for (const DamageRow& row : DamageRows())
        inputs.emplace_back(row.name, row.bytes.b);
    TVQGraphicSurface every;
    RecordEveryKind(every);
    const std::vector<uint8_t> whole = Saved(every);
    // Runs from the empty input up to and including the whole page, so a page of N bytes gives N +
    // 1 inputs and the last one must load.
    for (size_t n = 0; n <= whole.size(); ++n)
        inputs.emplace_back("every kind cut to " + std::to_string(n) + " bytes",
                            std::vector<uint8_t>(whole.begin(), whole.begin() + n));
    for (const auto& input : inputs) {
        // Not a structured binding: lambdas below capture the bytes.
        const std::vector<uint8_t>& bytes = input.second;
        SCOPED_TRACE(input.first);
        TVQGraphicSurface streamed, inPlace;
        TMemoryStream m(bytes);
        const std::string expected = LoadOutcome([&] { streamed.LoadFromStream(m); });
        // An array of exactly the input's size, since a vector may own spare capacity that would
        // hide a read past the end. For the empty input this is a valid zero-length allocation.
        const std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size()]);
        std::copy(bytes.begin(), bytes.end(), exact.get());
        EXPECT_EQ(LoadOutcome([&] { inPlace.LoadFromBytes(exact.get(), bytes.size()); }), expected);
        EXPECT_EQ(inPlace.GetObjectCount(), streamed.GetObjectCount());
        // Compared after failures too: both ways of loading must keep the same part of a damaged
        // page.
        EXPECT_EQ(Saved(inPlace), Saved(streamed));
    }
    // Loads the page into the surface that recorded it. Objects, fonts or macros kept from before
    // would change the bytes saved next.
    EXPECT_EQ(LoadOutcome([&] { every.LoadFromBytes(whole.data(), whole.size()); }), "loaded");
    EXPECT_EQ(Saved(every), whole);
}

TEST_F(PageStream, WrongSignatureLeavesTheSurfaceCleared) {
    TVQGraphicSurface s;
    // The macro and the text, which brings its font, fill all three lists, so each check below can
    // fail if the old page is kept.
    s.GetMacros().Add("A=1");
    s.TextOut(0, 0, "x");
    TMemoryStream m(Bytes().raw("not a page at all").b);
    EXPECT_THROW(s.LoadFromStream(m), EVQCorruptedFile);
    EXPECT_EQ(s.GetObjectCount(), 0);
    EXPECT_TRUE(s.GetMacros().Empty());
    EXPECT_TRUE(s.GetFonts().Empty());
}

TEST_F(PageStream, LoadingStopsAtThePageEnd) {
    // Pages follow each other in a stream: each load reads exactly its own.
    TVQGraphicSurface a, b;
    RecordEveryKind(a);
    b.SetWidth(5);
    b.TextOut(1, 1, "second");
    TMemoryStream m;
    a.SaveToStream(m);
    // The end of the first page is also the offset where the second begins, and the first load
    // must stop exactly there.
    const int64_t first = m.GetPosition();
    b.SaveToStream(m);
    m.SetPosition(0);
    TVQGraphicSurface r;
    r.LoadFromStream(m);
    EXPECT_EQ(m.GetPosition(), first);
    // Loads into the same surface again without moving the stream; the one object expected
    // afterwards shows that the first page's twelve are gone.
    r.LoadFromStream(m);
    EXPECT_EQ(r.GetWidth(), 5);
    ASSERT_EQ(r.GetObjectCount(), 1);
    EXPECT_EQ(static_cast<TVQTextObject&>(*r.GetObjects(0)).GetText(), "second");
}

// A developer tool, not part of the suite (CTest leaves out suites named *Tool): regenerates the
// page-stream fuzz seeds, e.g. after the page stream gains a field:
//   KOLVEX_WRITE_FUZZ_SEEDS=tests/fixtures/fuzz/surface metafile_surface_test
//   --gtest_filter='*Tool.*'
class PageStreamSeedTool : public PageStream {};

TEST_F(PageStreamSeedTool, WriteFuzzSeeds) {
    const char* dir = std::getenv("KOLVEX_WRITE_FUZZ_SEEDS");
    // An empty value counts as unset, so no files are written to the root directory by accident.
    if (!dir || !*dir) GTEST_SKIP() << "KOLVEX_WRITE_FUZZ_SEEDS not set";
    std::filesystem::create_directories(dir);
    // ASSERT_TRUE returns from this lambda alone: a failed write fails the test, but the remaining
    // seeds are still attempted.
    const auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream f(std::string(dir) + "/" + name, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(f.good());
    };
    TVQGraphicSurface s;
    RecordEveryKind(s);
    TMemoryStream m;
    s.SaveToStream(m);
    write("every_kind", m.Bytes());
    TVQGraphicSurface wide;
    RecordEveryKind(wide);
    // The Greek letters and the combining accent lie outside Windows-1252, so this page is saved
    // as version 4 and the seeds cover both text forms.
    wide.TextOut(10, 30,
                 "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1 e\xCC\x81"); // Greek, a combining mark
    TMemoryStream w;
    wide.SaveToStream(w);
    write("every_kind_utf8", w.Bytes());
    // Seeds are named by row position, so a row inserted in the middle of DamageRows() renames the
    // seeds of all rows after it.
    int i = 0;
    for (const DamageRow& row : DamageRows())
        write("damaged_" + std::to_string(i++), row.bytes.b);
}

} // namespace
} // namespace vq
