// The prepared-report file in its three versions: round trips, hand-built files, exact bytes
// of the writers, and damaged files.
#include "storage_test_util.h"

#include "kolvex/metafile/metavcl.h"
#include "kolvex/metafile/rpf_format_p.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/stream.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <limits>

namespace vq {
namespace {

using storetest::Bytes;
using storetest::DescribePage;
using storetest::OldRecord;
using storetest::PageStreamBytes;
using storetest::SamplePage;
using storetest::StreamOf;
using storetest::TempDirScope;

// The explicit lengths count the closing \x1A byte: 17 letters plus one give 18 here and in
// kPageSig, 4 plus one give 5, and 15 plus one give 16. The offset arithmetic in the tests below
// relies on the 18.
const std::string kSig3("VQGraphicStorage3\x1A", 18);
const std::string kSig2("RPF2\x1A", 5);
const std::string kSig1("Kolvex Metafile\x1A", 16);
const std::string kPageSig("VQGraphicSurface3\x1A", 18);

// Turning the list into a vector lets gtest compare whole lists, order included, and print both
// sides when they differ.
std::vector<std::string> Lines(const TStringList& list) {
    return {list.begin(), list.end()};
}

// Saving into a fresh stream starts at position 0, so the format-3 offsets inside the result fit a
// file that holds nothing else.
std::string Saved(TVQGraphicStorage& store) {
    TMemoryStream m;
    store.SaveToStream(m);
    return m.AsString();
}

void Load(TVQGraphicStorage& store, const std::string& bytes) {
    auto in = StreamOf(bytes);
    store.LoadFromStream(in);
}

// The title's accented letters are in Windows-1252, so the old formats can hold them. The macro
// "Custom=a=b" has a second '=' in its value, which must come back unchanged.
void FillSampleStore(TVQGraphicStorage& store) {
    store.SetTitle("Quarterly \xC3\xA9t\xC3\xA9");
    store.SetOrientation(2);
    store.SetPaperWidth(210);
    store.SetPaperHeight(297);
    store.SetLastPageNumber(3);
    store.GetMacros().Add("Custom=a=b");
    for (int i = 0; i < 3; ++i) {
        std::shared_ptr<TVQGraphicSurface> page = SamplePage(i);
        page->GetMacros().SetValue("PageNo", std::to_string(i + 1));
        store.Add(page);
    }
}

class RpfTest : public ::testing::Test {
protected:
    TempDirScope FTemp;
};

class RpfRoundTrip : public ::testing::TestWithParam<int> {
protected:
    TempDirScope FTemp;
};

// How much survives depends on the version: format 3 keeps page streams byte for byte, format 2
// keeps the store's macros but not the pages' own, and format 1 keeps neither.
TEST_P(RpfRoundTrip, FilesWrittenHereLoadBackIdentical) {
    const int version = GetParam();
    TVQGraphicStorage store;
    FillSampleStore(store);
    store.SetFileVersion(version);
    const std::string file = Saved(store);

    TVQGraphicStorage loaded;
    // The store starts with a version other than the file's (1 for a format-3 file, otherwise 3),
    // so the next check passes only if loading takes the version from the signature.
    loaded.SetFileVersion(version == 3 ? 1 : 3);
    Load(loaded, file);
    EXPECT_EQ(loaded.GetFileVersion(), version);
    ASSERT_EQ(loaded.GetPageCount(), 3);
    if (version == 1)
        EXPECT_TRUE(loaded.GetMacros().Empty());
    else
        EXPECT_EQ(Lines(loaded.GetMacros()), Lines(store.GetMacros()));

    for (int i = 0; i < 3; ++i) {
        auto original = store.GetPages(i);
        auto page = loaded.GetPages(i);
        ASSERT_TRUE(page);
        // Format 3 copies page records, so their bytes can be compared. Formats 1 and 2 rebuild
        // pages from converted records, so only page size and objects are compared for them.
        if (version == 3) {
            EXPECT_EQ(PageStreamBytes(*page), PageStreamBytes(*original)) << i;
            continue;
        }
        EXPECT_EQ(DescribePage(*page), DescribePage(*original)) << i;
        // Page macros are not kept: the pages get the store's, or the defaults in format 1.
        EXPECT_EQ(Lines(page->GetMacros()),
                  version == 2 ? (std::vector<std::string>{"Orientation=2", "PaperWidth=210.0000",
                                                           "PaperHeight=297.0000"})
                               : (std::vector<std::string>{"Orientation=1", "PaperWidth=0.0000",
                                                           "PaperHeight=0.0000"}));
    }
    // Saving what was loaded gives the same file.
    EXPECT_EQ(Saved(loaded), file);
}

INSTANTIATE_TEST_SUITE_P(Rpf, RpfRoundTrip, ::testing::Values(1, 2, 3),
                         [](const auto& info) { return "Version" + std::to_string(info.param); });

// The second text of a sample page holds "Athens, Lodz" in Greek and Polish letters, beyond
// Windows-1252 but for the o-acute.
constexpr const char* kWide = "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1 \xC5\x81\xC3\xB3"
                              "d\xC5\xBA";

// Walks through the objects and keeps the latest text, so the result is the last text on the page.
// The page must hold at least one, since the pointer is dereferenced unconditionally. The
// reference points into the page, so the page has to stay alive while it is used.
TVQTextObject& SecondText(TVQGraphicSurface& APage) {
    TVQTextObject* last = nullptr;
    for (int i = 0; i < APage.GetObjectCount(); ++i)
        if (auto* t = dynamic_cast<TVQTextObject*>(APage.GetObjects(i))) last = t;
    return *last;
}

// Unless a version is chosen, a store whose pages hold text beyond Windows-1252 is saved in
// format 4 (its version-3 pages copied as they are); the older versions write those
// characters as '?' and count them.
TEST_F(RpfTest, TextBeyondWindows1252IsKeptByFormat4AndReplacedByTheOlderOnes) {
    TVQGraphicStorage store;
    store.SetTitle("Dostawcy");
    store.Add(SamplePage(0));
    auto wide = SamplePage(1);
    SecondText(*wide).SetText(kWide);
    store.Add(std::move(wide));
    // No version has been set so far; the 4 comes from the content of the second page alone.
    EXPECT_EQ(store.GetFileVersion(), 4);
    const std::string file = Saved(store);
    EXPECT_EQ(file.substr(0, 18), std::string("VQGraphicStorage4\x1A", 18));

    TVQGraphicStorage loaded;
    Load(loaded, file);
    EXPECT_EQ(loaded.GetFileVersion(), 4);
    EXPECT_EQ(PageStreamBytes(*loaded.GetPages(0)), PageStreamBytes(*SamplePage(0)));
    // Only the page with the wide text carries the version-4 page signature. The first page is
    // compared with its plain version-3 bytes just above.
    EXPECT_EQ(PageStreamBytes(*loaded.GetPages(1)).substr(0, 18),
              std::string("VQGraphicSurface4\x1A", 18));
    EXPECT_EQ(SecondText(*loaded.GetPages(1)).GetText(), kWide);
    EXPECT_EQ(Saved(loaded), file);

    // A version set explicitly wins over the choice by content, so the same store can now be
    // written in each of the older formats.
    for (int version : {3, 2, 1}) {
        SCOPED_TRACE(version);
        store.SetFileVersion(version);
        const std::string old = Saved(store);
        // Five Greek letters and two Polish ones are replaced, while the o-acute is kept: 5 + 2 =
        // 7. The count stays 7 on the second and third save, so it belongs to the latest save and
        // is not a running total.
        EXPECT_EQ(store.GetReplacedCharacters(), 7u);
        TVQGraphicStorage back;
        Load(back, old);
        EXPECT_EQ(back.GetFileVersion(), version);
        // The literal is split after \xB3 because a hex escape takes in as many hex digits as
        // follow, and the 'd' would become part of it.
        EXPECT_EQ(SecondText(*back.GetPages(1)).GetText(), "????? ?\xC3\xB3"
                                                           "d?");
        EXPECT_EQ(DescribePage(*back.GetPages(0)), DescribePage(*loaded.GetPages(0)));
    }
    // A title beyond Windows-1252 alone makes a format-4 file too.
    TVQGraphicStorage titled;
    titled.SetTitle(
        "\xD0\x9F\xD0\xBE\xD1\x81\xD1\x82\xD0\xB0\xD0\xB2\xD1\x89\xD0\xB8\xD0\xBA\xD0\xB8");
    titled.Add(SamplePage(0));
    TVQGraphicStorage titledBack;
    Load(titledBack, Saved(titled));
    EXPECT_EQ(titledBack.GetFileVersion(), 4);
    EXPECT_EQ(titledBack.GetTitle(), titled.GetTitle());
}

TEST_F(RpfTest, Format3BytesAreHeaderMacrosOffsetTableAndCopiedRecords) {
    TVQGraphicStorage store;
    store.SetTitle("T");
    std::vector<std::string> pages;
    for (int i = 0; i < 2; ++i) {
        auto page = SamplePage(i);
        pages.push_back(PageStreamBytes(*page));
        store.Add(std::move(page));
    }
    // Written after 7 bytes of something else: positions are those of the stream written to.
    TMemoryStream m;
    m.WriteBuffer("prefix!", 7);
    store.SaveToStream(m);

    // The first record starts at 52: 7 bytes of prefix, 18 of signature, 4 for the macro count, 4
    // + 7 for the length and text of "Title=T", 4 for the page count and two 4-byte offsets. An
    // offset points at the record's length field, so the second lies 4 bytes plus the first page's
    // size further on.
    const int32_t first = 7 + 18 + 4 + (4 + 7) + 4 + 2 * 4;
    const int32_t second = first + 4 + static_cast<int32_t>(pages[0].size());
    Bytes expected;
    expected.raw("prefix!").raw(kSig3).i32(1).str("Title=T").i32(2).i32(first).i32(second);
    expected.str(pages[0]).str(pages[1]);
    EXPECT_EQ(m.AsString(), expected.b);
    EXPECT_EQ(m.GetPosition(), m.GetSize());

    TVQGraphicStorage loaded;
    // The offsets in the table count from the start of the stream, not from the signature, so the
    // load has to begin at position 7 of the same stream for them to fit.
    m.SetPosition(7);
    loaded.LoadFromStream(m);
    ASSERT_EQ(loaded.GetPageCount(), 2);
    EXPECT_EQ(PageStreamBytes(*loaded.GetPages(1)), pages[1]);
}

TEST_F(RpfTest, AHandBuiltFormat3FileLoads) {
    Bytes page;
    // After the signature come width, height, the macro lines with their count, the font names
    // with their count, and the number of objects. That number is 2 because it includes the
    // unknown kind, although only one object is loaded.
    page.raw(kPageSig).i32(640).i32(480).i32(1).str("PageNo=1").i32(1).str("Arial").i32(2);
    // A rectangle: header, pen (colour, mode, style, width), brush (colour, style).
    page.u8(3).i32(24 + 9 + 4).i32(10).i32(20).i32(30).i32(40).i32(5).i32(6);
    // The size in the record header is 37: 24 bytes for four bounds and two ids, 9 for the pen
    // (three colour bytes, mode, style, 4-byte width) and 4 for the brush. Skipping by size
    // depends on this number being exact.
    page.u8(1).u8(2).u8(3).u8(5).u8(2).i32(7).u8(4).u8(5).u8(6).u8(3);
    // An unknown kind is skipped by its size.
    page.u8(12).i32(3).raw("xyz");
    Bytes file;
    // The single offset is 64: signature 18, macro count 4, "Title=Hand" 4 + 10,
    // "LastPageNumber=1" 4 + 16, page count 4 and the table entry itself 4.
    file.raw(kSig3)
        .i32(2)
        .str("Title=Hand")
        .str("LastPageNumber=1")
        .i32(1)
        .i32(18 + 4 + 14 + 20 + 4 + 4);
    file.i32(page.size()).add(page);

    TVQGraphicStorage store;
    Load(store, file.b);
    EXPECT_EQ(store.GetTitle(), "Hand");
    EXPECT_EQ(store.GetLastPageNumber(), 1);
    ASSERT_EQ(store.GetPageCount(), 1);
    auto p = store.GetPages(0);
    EXPECT_EQ(p->GetWidth(), 640);
    EXPECT_EQ(p->GetHeight(), 480);
    EXPECT_EQ(Lines(p->GetMacros()), std::vector<std::string>{"PageNo=1"});
    EXPECT_EQ(Lines(p->GetFonts()), std::vector<std::string>{"Arial"});
    ASSERT_EQ(p->GetObjectCount(), 1);
    EXPECT_EQ(storetest::Describe(*p->GetObjects(0)),
              "kind 3 (10,20,30,40) pen #1.2.3 m5 s2 w7 brush #4.5.6 s3");
    EXPECT_EQ(p->GetObjects(0)->GetGroupId(), 5);
    EXPECT_EQ(p->GetObjects(0)->GetGeneratorId(), 6);
}

// An old-format page: width, height, strings, records.
Bytes OldPage(int32_t w, int32_t h, const std::vector<std::string>& strings,
              const std::vector<OldRecord>& records) {
    // Both counts are taken from the vectors, so this helper can only build pages whose counts are
    // true; pages with false counts are put together by hand in BadFiles. Strings carry a length,
    // records are appended without one.
    Bytes b;
    b.i32(w).i32(h).i32(static_cast<int32_t>(strings.size()));
    for (const auto& s : strings)
        b.str(s);
    b.i32(static_cast<int32_t>(records.size()));
    for (const auto& r : records)
        b.raw(r.b);
    return b;
}

TEST_F(RpfTest, AHandBuiltFormat2FileConvertsEveryRecordKind) {
    // Six integers make three points, (1,2), (-3,4) and (5,6). The two bytes left over are too few
    // for another point and are dropped on loading.
    const std::string points = Bytes().i32(1).i32(2).i32(-3).i32(4).i32(5).i32(6).raw("xy").b;
    const std::vector<std::string> strings{"Hello", "Courier New", points, "img"};
    std::vector<OldRecord> r(15);
    // Clipped text: alignment byte 2 -> centred, kind 4 with offset 117 = 0.
    r[0].rect(1, 2, 300, 40).i32(16, 3).i32(20, 4).u8(28, 4).i32(56, 0x00112233).u8(60, 1);
    // Colours have red in the lowest byte, so 0x000000FF becomes #255.0.0 and the brush's
    // 0x00112233 becomes #51.34.17. A height of -20 at 96 ppi gives size 20 * 72 / 96 = 15. Of the
    // style byte 0xF3 only the low bits remain, giving st3.
    r[0].i32(72, 0x000000FF).i32(76, -20).u8(80, 2).u8(92, 0xF3).u8(93, 238);
    // Offsets 104 and 112 are zero-based indices into the page's strings: 1 picks "Courier New" as
    // the font name and 0 picks "Hello" as the text.
    r[0].i32(104, 1).i32(112, 0).u8(116, 2);
    // Kind 3 is unclipped; string indices outside the table mean none.
    r[1].rect(0, 0, 10, 10).u8(28, 3).i32(104, 99).i32(112, -1).i32(76, -13);
    // Polygon with a system pen colour (window = 5).
    r[2].rect(-4, 1, 6, 7).u8(28, 9).i32(112, 2).i32(40, static_cast<int32_t>(0xFF000005));
    // Pen mode, pen style and brush style are stored one lower than in the loaded objects: mode 4
    // becomes m5, style 0 becomes s1 and brush style 6 becomes s7. The width is taken as it is.
    r[2].u8(44, 4).u8(45, 0).i32(48, 2).i32(56, 0x00ABCDEF).u8(60, 6);
    // Nested clips, then one reset more than sets.
    r[3].rect(10, 10, 100, 100).u8(28, 11);
    r[4].rect(20, 20, 50, 50).u8(28, 11);
    // A reset goes back to the clip before it and ignores its own rectangle. The three resets give
    // (10,10,100,100), then the whole page (0,0,500,700), then the whole page again, because no
    // clip is left to undo.
    r[5].rect(1, 1, 1, 1).u8(28, 12);
    r[6].u8(28, 12);
    r[7].u8(28, 12);
    // Kinds beyond 12 are skipped.
    r[8].u8(28, 13);
    r[9].u8(28, 200);
    // Line: points from the rectangle, bounds from their extremes.
    r[10].rect(30, 40, 10, 20).u8(28, 1).i32(40, 0x00FF00).u8(44, 14).u8(45, 4).i32(48, 1);
    // Images: an icon (kind 7), an unknown type, a bitmap without bytes.
    r[11].rect(0, 0, 8, 8).u8(28, 7).i32(24, 2).i32(112, 3);
    // The type alone decides here: type 5 is unknown, so the object becomes 'NIL' even though
    // index 3 points at real bytes. The next record gets the same result the other way round, with
    // a known type but no string.
    r[12].rect(0, 0, 8, 8).u8(28, 6).i32(24, 5).i32(112, 3);
    r[13].rect(0, 0, 8, 8).u8(28, 6).i32(24, 0).i32(112, -1);
    // Pixel, fill-rect, rectangle and ellipse.
    r[14].rect(3, 4, 4, 5).u8(28, 0).i32(32, 0x000080FF);
    std::vector<OldRecord> r2(3);
    r2[0].rect(0, 0, 5, 5).u8(28, 5).i32(56, 0x0000FF00).u8(60, 0);
    // Fields left unset read as 0, so this rectangle gets pen mode m1 and width w0, while style 5
    // becomes s6.
    r2[1].rect(1, 1, 5, 5).u8(28, 2).u8(45, 5).u8(60, 1);
    r2[2].rect(2, 2, 5, 5).u8(28, 8).u8(44, 0);
    const Bytes page0 = OldPage(500, 700, strings, r);
    const Bytes page1 = OldPage(20, 30, {}, r2);

    Bytes file;
    file.raw(kSig2).i32(2).str("Orientation=0").str("PaperWidth=100.0000").i32(2);
    // In this format offsets count from the end of the offset table, so the first page is at 0 and
    // the second at the size of the first. No length stands before a page, unlike in format 3.
    file.i32(0).i32(page0.size()).add(page0).add(page1);

    TVQGraphicStorage store;
    Load(store, file.b);
    EXPECT_EQ(store.GetFileVersion(), 2);
    EXPECT_EQ(Lines(store.GetMacros()),
              (std::vector<std::string>{"Orientation=1", "PaperWidth=100.0000"}));
    ASSERT_EQ(store.GetPageCount(), 2);
    auto p = store.GetPages(0);
    EXPECT_EQ(p->GetOrientation(), 1);
    EXPECT_EQ(p->GetPaperWidth(), 100.0);
    EXPECT_EQ(p->GetPaperHeight(), 0.0);
    // The polygon's pen is a system colour, so the expected text is built from what clWindow
    // resolves to when the test runs instead of fixed numbers.
    const TVQMetaColor window = ToMetaColor(clWindow);
    const std::string windowText = "#" + std::to_string(window.Red) + "." +
                                   std::to_string(window.Green) + "." + std::to_string(window.Blue);
    // Fifteen records give thirteen objects, because kinds 13 and 200 leave nothing behind. Old
    // kinds are renumbered: 3 and 4 both become 4, 6 and 7 both become 9, and 11 and 12 become 10
    // and 11.
    const std::vector<std::string> expected{
        "size 500x700",
        "kind 4 (1,2,300,40) 'Hello' at (3,4) a3 l1 f4 brush #51.34.17 s2 font 'Courier New' "
        "ppi96 cs238 #255.0.0 h-20 p3 sz15 st3",
        "kind 4 (0,0,10,10) '' at (0,0) a1 l1 f5 brush #0.0.0 s1 font '' ppi96 cs0 #0.0.0 h-13 p1 "
        "sz10 st0",
        "kind 7 (-4,1,6,7) pen " + windowText +
            " m5 s1 w2 brush #239.205.171 s7 points (1,2) (-3,4) (5,6)",
        "kind 10 (10,10,100,100)",
        "kind 10 (20,20,50,50)",
        "kind 11 (10,10,100,100)",
        "kind 11 (0,0,500,700)",
        "kind 11 (0,0,500,700)",
        "kind 2 (10,20,30,40) (30,40)-(10,20) pen #0.255.0 m15 s5 w1 brush #0.0.0 s1",
        "kind 9 (0,0,8,8) data 'ICOimg' parity 0",
        "kind 9 (0,0,8,8) data 'NIL' parity 0",
        "kind 9 (0,0,8,8) data 'NIL' parity 0",
        "kind 1 (3,4,4,5) #255.128.0",
    };
    EXPECT_EQ(DescribePage(*p), expected);
    EXPECT_EQ(DescribePage(*store.GetPages(1)),
              (std::vector<std::string>{"size 20x30", "kind 5 (0,0,5,5) brush #0.255.0 s1",
                                        "kind 3 (1,1,5,5) pen #0.0.0 m1 s6 w0 brush #0.0.0 s2",
                                        "kind 6 (2,2,5,5) pen #0.0.0 m1 s1 w0 brush #0.0.0 s1"}));
}

TEST_F(RpfTest, AHandBuiltFormat1FileLoadsWithDefaultPageMacros) {
    std::vector<OldRecord> r(1);
    r[0].rect(0, 0, 5, 5).u8(28, 5);
    const Bytes page = OldPage(10, 20, {}, r);
    Bytes file;
    // The layout is that of format 2 without the macro block: page count, offsets counted from the
    // end of the table, then the pages. The same page is stored twice, the second time at
    // page.size().
    file.raw(kSig1).i32(2).i32(0).i32(page.size()).add(page).add(page);
    TVQGraphicStorage store;
    Load(store, file.b);
    EXPECT_EQ(store.GetFileVersion(), 1);
    EXPECT_TRUE(store.GetMacros().Empty());
    ASSERT_EQ(store.GetPageCount(), 2);
    for (int i = 0; i < 2; ++i) {
        auto p = store.GetPages(i);
        EXPECT_EQ(p->GetOrientation(), 1);
        EXPECT_EQ(p->GetPaperWidth(), 0.0);
        EXPECT_EQ(p->GetPaperHeight(), 0.0);
        EXPECT_EQ(p->GetObjectCount(), 1);
    }
}

// Each object below exercises one part of the writer, and the expected records further down follow
// in the same order. Default values matter too, since the files are compared byte for byte.
TEST_F(RpfTest, Format2WriterBytes) {
    TVQGraphicStorage store;
    store.SetOrientation(2);
    store.SetTitle("A");
    auto page = std::make_shared<TVQGraphicSurface>();
    page->SetWidth(100);
    page->SetHeight(50);
    auto* text = page->NewObject<TVQTextObject>();
    text->SetBoundsRect(MetaRect(1, 2, 3, 4));
    text->SetOrigin(MetaPoint(5, 6));
    text->SetText("Hi");
    text->SetAlignment(gtaCenter);
    text->SetTextFlags(gtfUnclipped | gtfWholeLine);
    text->GetBrush().SetColor(MetaColor(0x10, 0x20, 0x30));
    text->GetBrush().SetStyle(mbsClear);
    text->GetFont().SetName("Arial");
    text->GetFont().SetColor(MetaColor(1, 2, 3));
    text->GetFont().SetHeight(-13);
    text->GetFont().SetPitch(mfpVariable);
    text->GetFont().SetStyle(mfsBold | mfsUnderline);
    auto* line = page->NewObject<TVQLineObject>();
    line->SetFromPoint(MetaPoint(7, 8));
    line->SetToPoint(MetaPoint(9, 10));
    line->GetPen().SetColor(MetaColor(255, 0, 0));
    line->GetPen().SetStyle(mpsDash);
    line->GetPen().SetWidth(3);
    line->GetBrush().SetColor(MetaColor(9, 9, 9)); // a line's brush is not written
    auto* image = page->NewObject<TVQImageObject>();
    image->SetBoundsRect(MetaRect(0, 0, 10, 10));
    image->SetData("BMPxyz");
    auto* polygon = page->NewObject<TVQPolygonObject>();
    polygon->SetBoundsRect(MetaRect(0, 0, 3, 4));
    polygon->SetPoints({{1, 1}, {2, 3}});
    auto* none = page->NewObject<TVQImageObject>();
    // "NIL" stands for an image without content: it is written as type 1 with an empty string,
    // while the "BMP" prefix above turns into type 0 and only "xyz" is stored.
    none->SetData("NIL");
    auto* text2 = page->NewObject<TVQTextObject>();
    // This repeats the first text on purpose: contents are not merged, so "Hi" appears in the
    // string table a second time, at index 5.
    text2->SetText("Hi");
    text2->SetTextFlags(gtfWholeLine);
    // Font names, in contrast, are shared without regard to case: "ARIAL" reuses index 1, the
    // entry written for "Arial".
    text2->GetFont().SetName("ARIAL");
    store.Add(page);
    store.SetFileVersion(2);

    std::vector<OldRecord> r(6);
    r[0].rect(1, 2, 3, 4).i32(16, 5).i32(20, 6).u8(28, 3);
    // The bytes at 36, 52 and 64 are 1 when the record carries a pen, a brush or a font. Text has
    // brush and font, a line only a pen, a polygon pen and brush, and an image none of them.
    r[0].u8(52, 1).i32(56, 0x302010).u8(60, 1);
    r[0].u8(64, 1).i32(72, 0x030201).i32(76, -13).u8(80, 1).u8(92, 5).u8(93, 0);
    r[0].i32(104, 1).i32(112, 0).u8(116, 2).u8(117, 1);
    // Records without a font leave offset 104 at 0.
    r[1].rect(7, 8, 9, 10).u8(28, 1).u8(36, 1).i32(40, 0xFF).u8(44, 4).u8(45, 1).i32(48, 3);
    // A line has no content string, and that is written as -1, because 0 would point at the first
    // string.
    r[1].i32(112, -1);
    r[2].rect(0, 0, 10, 10).i32(24, 0).u8(28, 6).i32(112, 2);
    r[3].rect(0, 0, 3, 4).u8(28, 9).u8(36, 1).u8(44, 4).u8(52, 1).i32(112, 3);
    r[4].i32(24, 1).u8(28, 6).i32(112, 4);
    r[5].u8(28, 4).u8(52, 1).u8(64, 1).i32(72, 0).u8(80, 0).i32(104, 1).i32(112, 5);
    const std::string points = Bytes().i32(1).i32(1).i32(2).i32(3).b;
    // Strings are added in record order, and for a text the content comes before the font name.
    // The indices at offsets 104 and 112 above depend on this order.
    const Bytes oldPage = OldPage(100, 50, {"Hi", "Arial", "xyz", points, "", "Hi"}, r);
    Bytes expected;
    // The store's orientation 2 is written as 1, because format 2 counts orientations from one
    // lower. Format 1 below writes the same page bytes but drops the macros.
    expected.raw(kSig2).i32(2).str("Orientation=1").str("Title=A").i32(1).i32(0).add(oldPage);
    EXPECT_EQ(Saved(store), expected.b);

    store.SetFileVersion(1);
    Bytes expected1;
    expected1.raw(kSig1).i32(1).i32(0).add(oldPage);
    EXPECT_EQ(Saved(store), expected1.b);
}

TEST_F(RpfTest, Format2OrientationLines) {
    struct Row {
        const char* Line;
        const char* Out;
        const char* In;
    };
    // Writing lowers the number by one and reading raises it. Spaces are trimmed and the key
    // matches in either case but keeps its spelling. Text that is not a number gives 0 on writing
    // and 1 on reading. The lowest 32-bit value goes down to -2147483649, so the arithmetic must
    // be wider than 32 bits. Other keys, and a line without '=', pass through unchanged.
    const Row rows[] = {
        {"Orientation=2", "Orientation=1", "Orientation=3"},
        {" orientation = 1 ", "orientation=0", "orientation=2"},
        {"Orientation=x", "Orientation=0", "Orientation=1"},
        {"Orientation=", "Orientation=0", "Orientation=1"},
        {"Orientation=-2147483648", "Orientation=-2147483649", "Orientation=-2147483647"},
        {"OrientationX=2", "OrientationX=2", "OrientationX=2"},
        {"Title=Orientation=2", "Title=Orientation=2", "Title=Orientation=2"},
        {"Orientation", "Orientation", "Orientation"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Format2OrientationOut(row.Line), row.Out) << row.Line;
        EXPECT_EQ(Format2OrientationIn(row.Line), row.In) << row.Line;
    }
}

// A stream that pretends to start far into a huge file and keeps nothing.
class FarStream : public TStream {
public:
    explicit FarStream(int64_t base) : FPos(base) {}
    int64_t Read(void*, int64_t) override { return 0; }
    // Accepts the full count without touching the buffer, so the writer carries on as with a real
    // stream while only the position and the total advance.
    int64_t Write(const void*, int64_t count) override {
        FPos += count;
        Written += count;
        return count;
    }
    // An origin other than soBeginning moves from the current position, so a zero move reports
    // where the stream stands.
    int64_t Seek(int64_t offset, TSeekOrigin origin) override {
        if (origin == soBeginning)
            FPos = offset;
        else
            FPos += offset;
        return FPos;
    }
    void SetSize(int64_t) override {}
    int64_t Written = 0;

private:
    int64_t FPos;
};

TEST_F(RpfTest, Format3SaveRaisesBeforeWritingWhenAPositionExceeds32Bits) {
    TVQGraphicStorage store;
    store.Add(SamplePage(0));
    const int64_t header = 18 + 4 + 4 + 4; // no macros, one offset entry
    // With the 30-byte header the page record starts at base + 30. The largest base that fits is
    // 2147483647 - 30 = 2147483617, which puts the offset exactly on the 32-bit maximum; one more
    // byte has to raise.
    const int64_t lastFit = std::numeric_limits<int32_t>::max() - header;
    FarStream fits(lastFit);
    store.SaveToStream(fits);
    // The page itself runs past the 32-bit limit here and is still written, because only the start
    // of a record has to fit into the table.
    EXPECT_GT(fits.Written, header);

    FarStream tooFar(lastFit + 1);
    EXPECT_THROW(store.SaveToStream(tooFar), EWriteError);
    // The positions must be checked before the signature goes out, otherwise a failed save would
    // leave a partial file in the stream.
    EXPECT_EQ(tooFar.Written, 0);
}

TEST_F(RpfTest, FilesOnDiskAndAFailedSaveLeavesNoFile) {
    TVQGraphicStorage store;
    FillSampleStore(store);
    const std::string good = FTemp.Path() + "/good.rpf";
    store.SaveToFile(good);
    TVQGraphicStorage loaded;
    loaded.LoadFromFile(good);
    EXPECT_EQ(loaded.GetPageCount(), 3);
    EXPECT_EQ(storetest::FileBytes(good), Saved(store));

    // A page that cannot be parsed can be copied (format 3) but not converted (format 2).
    Bytes file;
    // The record's size and offset are valid and only its content is not a page. Loading succeeds
    // because pages are not parsed at that point; the error appears when a conversion needs the
    // objects.
    file.raw(kSig3).i32(0).i32(1).i32(18 + 4 + 4 + 4).str("garbage");
    TVQGraphicStorage damaged;
    Load(damaged, file.b);
    const std::string copy = FTemp.Path() + "/copy.rpf";
    damaged.SaveToFile(copy);
    EXPECT_EQ(storetest::FileBytes(copy), file.b);
    damaged.SetFileVersion(2);
    const std::string old = FTemp.Path() + "/old.rpf";
    EXPECT_THROW(damaged.SaveToFile(old), EVQCorruptedFile);
    EXPECT_FALSE(std::filesystem::exists(old));
    // Saving over the good file fails the same way and leaves it as it was.
    EXPECT_THROW(damaged.SaveToFile(good), EVQCorruptedFile);
    EXPECT_EQ(storetest::FileBytes(good), Saved(store));
    // A failed save must not leave a partial file next to its target either, so the folder is
    // searched for names derived from good.rpf.
    for (const std::string& name : FTemp.Files())
        EXPECT_FALSE(name.starts_with(".good.rpf.")) << name;

    // A folder or a pipe is no prepared report, and the store stays as it was.
    const std::string fifo = FTemp.Path() + "/pipe.rpf";
    // Opening a pipe for reading normally waits for a writer, so the load has to recognise it as
    // no regular file instead of hanging the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& name : {FTemp.Path(), fifo}) {
        try {
            loaded.LoadFromFile(name);
            ADD_FAILURE() << name;
        } catch (const EFOpenError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Cannot open file \"" + name + "\": not a regular file");
        }
        // A load that fails on opening leaves the earlier pages in place, unlike a load that fails
        // on the content, which empties the store (see RpfBadFile).
        EXPECT_EQ(loaded.GetPageCount(), 3);
    }
}

// ---- Damaged files

const std::string kGarbage = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr const char* kCorrupt = "File is corrupted!";
constexpr const char* kReadError = "Stream read error";

std::string V3(const std::string& tail) {
    return kSig3 + tail;
}

std::string ValidPage() {
    TVQGraphicSurface page;
    page.SetWidth(10);
    page.FillRect(Rect(0, 0, 5, 5));
    return PageStreamBytes(page);
}

// Name becomes part of the gtest name, so it must be unique and consist of letters and digits.
// Message is compared in full with the exception text.
struct BadFile {
    const char* Name;
    std::string Bytes;
    std::string Message;
};

std::vector<BadFile> BadFiles() {
    const std::string page = ValidPage();
    // This is the position of the first record, 30, in a format-3 file with no macros and one
    // page. With two pages the table is 4 bytes longer, hence off + 4 in TwoPagesOneRecord.
    const int32_t off = 18 + 4 + 4 + 4;
    std::vector<OldRecord> one(1);
    one[0].rect(0, 0, 1, 1).u8(28, 5);
    // Wraps a page in a format-2 file with no macros and one page at offset 0, so that the page is
    // the only thing damaged.
    auto v2 = [](const Bytes& page) { return Bytes().raw(kSig2).i32(0).i32(1).i32(0).add(page).b; };
    const std::string huge(3 << 19, 'x'); // 1.5 MiB
    // Both text records point at the same 1.5 MiB string, so converting them would hold it twice.
    // The load has to be refused although the counts, offsets and indices are in range.
    std::vector<OldRecord> sharing(2);
    sharing[0].u8(28, 4).i32(112, 0);
    sharing[1].u8(28, 4).i32(112, 0);
    // A signature is read up to \x1A or for 20 bytes, and the message quotes what was read, so
    // kGarbage shows up as A to T. Counts, offsets and sizes that cannot be true give kCorrupt
    // before they are relied on: 0x7FFFFFFF pages must not lead to a table of that size. Data that
    // ends in the middle of the header, such as a macro line claiming 1000 bytes with 3 left,
    // gives kReadError.
    return {
        {"Empty", "", "Corrupt file header \"\"!"},
        {"NoEndOfSignatureIn20Bytes", kGarbage, "Corrupt file header \"ABCDEFGHIJKLMNOPQRST\"!"},
        {"UnknownSignature", "RPF3\x1A" + kGarbage, "Corrupt file header \"RPF3\x1A\"!"},
        {"SignatureCutShort", kSig3.substr(0, 10), "Corrupt file header \"VQGraphicS\"!"},
        {"SignatureOnly", kSig3, kReadError},
        {"NegativeMacroCount", V3(Bytes().i32(-1).i32(0).b), kCorrupt},
        {"HugeMacroCount", V3(Bytes().i32(0x7FFFFFFF).i32(0).i32(0).b), kCorrupt},
        {"MacroLineBeyondEnd", V3(Bytes().i32(1).i32(1000).raw("abc").b), kReadError},
        {"NoPageCount", V3(Bytes().i32(0).b), kReadError},
        {"NegativePageCount", V3(Bytes().i32(0).i32(-5).b), kCorrupt},
        {"HugePageCount", V3(Bytes().i32(0).i32(0x7FFFFFFF).zeros(64).b), kCorrupt},
        {"OffsetBeyondEnd", V3(Bytes().i32(0).i32(1).i32(100000).str(page).b), kCorrupt},
        {"OffsetIntoTheHeader", V3(Bytes().i32(0).i32(1).i32(0).str(page).b), kCorrupt},
        {"NegativeOffset", V3(Bytes().i32(0).i32(1).i32(-8).str(page).b), kCorrupt},
        {"NegativeRecordSize", V3(Bytes().i32(0).i32(1).i32(off).i32(-1).raw(page).b), kCorrupt},
        {"RecordSizeBeyondEnd", V3(Bytes().i32(0).i32(1).i32(off).i32(5000).raw(page).b), kCorrupt},
        {"TwoPagesOneRecord",
         V3(Bytes().i32(0).i32(2).i32(off + 4).i32(off + 4).str(page).zeros(8).b), kCorrupt},
        {"OldNegativeStringCount", v2(Bytes().i32(1).i32(1).i32(-1).i32(0)), kCorrupt},
        {"OldHugeStringCount", v2(Bytes().i32(1).i32(1).i32(0x7FFFFFFF).i32(0)), kCorrupt},
        {"OldStringBeyondEnd", v2(Bytes().i32(1).i32(1).i32(1).i32(500).i32(0)), kCorrupt},
        {"OldNegativeRecordCount", v2(Bytes().i32(1).i32(1).i32(0).i32(-1)), kCorrupt},
        {"OldHugeRecordCount", v2(Bytes().i32(1).i32(1).i32(0).i32(1000).raw(one[0].b)), kCorrupt},
        {"OldPageCutShort", v2(Bytes().i32(1).i32(1).i32(0).i32(1).raw(one[0].b.substr(0, 60))),
         kCorrupt},
        {"OldOffsetBeyondEnd",
         Bytes().raw(kSig2).i32(0).i32(1).i32(5000).add(OldPage(1, 1, {}, one)).b, kCorrupt},
        {"OldOverlappingPages",
         Bytes().raw(kSig2).i32(0).i32(2).i32(0).i32(4).add(OldPage(1, 1, {}, one)).b, kCorrupt},
        {"OldSharedHugeContent", v2(OldPage(1, 1, {huge}, sharing)), kCorrupt},
        {"Format1TableCutShort", Bytes().raw(kSig1).i32(3).i32(0).b, kCorrupt},
        {"Format1NoPageCount", kSig1, kReadError},
    };
}

class RpfBadFile : public ::testing::TestWithParam<BadFile> {
protected:
    TempDirScope FTemp;
};

TEST_P(RpfBadFile, FailsAndLeavesTheStoreUsable) {
    const BadFile& bad = GetParam();
    TVQGraphicStorage store;
    store.SetTitle("kept until the load");
    store.Add(SamplePage(0));
    // The version is set beforehand because it is the one setting expected to survive: pages and
    // macros are emptied by the failed load, but the version stays 2 even if the file was
    // recognised as format 3 or 1.
    store.SetFileVersion(2);
    try {
        Load(store, bad.Bytes);
        FAIL() << "loaded";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), bad.Message);
    }
    EXPECT_EQ(store.GetPageCount(), 0);
    EXPECT_EQ(store.CachedPageCount(), 0);
    EXPECT_TRUE(store.GetMacros().Empty());
    EXPECT_EQ(store.GetFileVersion(), 2);
    // Asking for a page of the emptied store gives null instead of raising.
    EXPECT_EQ(store.GetPages(0), nullptr);
    EXPECT_TRUE(FTemp.Files().empty());

    auto page = SamplePage(1);
    // The bytes are taken before the page is moved into the store, since the local pointer is
    // empty afterwards. Getting them back shows that the store still works after the failure.
    const std::string bytes = PageStreamBytes(*page);
    store.Add(std::move(page));
    EXPECT_EQ(PageStreamBytes(*store.GetPages(0)), bytes);
}

INSTANTIATE_TEST_SUITE_P(Rpf, RpfBadFile, ::testing::ValuesIn(BadFiles()),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace vq
