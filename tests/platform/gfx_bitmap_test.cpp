// Bitmaps and icons: exact BMP and ICO bytes written, hand-built files of every depth read back,
// and damaged files rejected without changing the picture.
#include "kolvex/platform/application.h"
#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/stream.h"
#include "support/bytes.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <gtest/gtest.h>

namespace vq {
namespace {

// The expected files are assembled byte by byte with the helpers below and not with the writer
// under test, so an error shared by reader and writer can't cancel itself out.
class BitmapTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite, so the application object is there before
    // anything is painted.
    static void SetUpTestSuite() { EnsureApplication(); }
};

using Bytes = test::ByteString;

// BITMAPINFOHEADER fields.
std::string InfoHeader(int32_t w, int32_t h, int bpp, uint32_t compression = 0,
                       uint32_t colorsUsed = 0, uint32_t sizeImage = 0) {
    // The fields add up to the 40 bytes named in the first one. A negative height keeps its bit
    // pattern in the cast: -2 is written as 0xFFFFFFFE, which marks rows stored from the top down.
    return Bytes()
        .u32(40)
        .u32(static_cast<uint32_t>(w))
        .u32(static_cast<uint32_t>(h))
        .u16(1)
        .u16(static_cast<unsigned>(bpp))
        .u32(compression)
        .u32(sizeImage)
        .u32(0)
        .u32(0)
        .u32(colorsUsed)
        .u32(0)
        .b;
}

// A BMP file: file header, then the DIB (header, palette/masks, bits); the bits start after
// headerAndPalette bytes of DIB.
std::string BmpFile(const std::string& headerAndPalette, const std::string& bits) {
    // The file header has 14 bytes: signature, file size, a reserved field and this offset. With a
    // plain 40-byte info header and no palette the bits start at 54.
    const uint32_t off = static_cast<uint32_t>(14 + headerAndPalette.size());
    return Bytes()
        .u8s({'B', 'M'})
        .u32(static_cast<uint32_t>(off + bits.size()))
        .u32(0)
        .u32(off)
        .raw(headerAndPalette)
        .raw(bits)
        .b;
}

std::string Palette(std::initializer_list<TColor> colors) {
    Bytes b;
    // Palette entries are stored as blue, green, red and a zero byte, the reverse of the RGB
    // argument order.
    for (TColor c : colors)
        b.u8(GetBValue(c)).u8(GetGValue(c)).u8(GetRValue(c)).u8(0);
    return b.b;
}

// An error while loading passes through to the caller, which lets the table tests report it for
// their row.
TBitmap Load(const std::string& file) {
    TMemoryStream m(std::vector<uint8_t>(file.begin(), file.end()));
    TBitmap b;
    b.LoadFromStream(m);
    return b;
}

// Pixels as "RRGGBB" texts, row by row, top first.
std::vector<std::string> Pixels(const TGraphic& g) {
    // One common format makes pictures of different depth comparable.
    const QImage img = g.ToImage().convertToFormat(QImage::Format_ARGB32);
    std::vector<std::string> rows;
    for (int y = 0; y < img.height(); ++y) {
        std::string row;
        for (int x = 0; x < img.width(); ++x) {
            char buf[16];
            const QRgb c = img.pixel(x, y);
            // A fully transparent pixel is shown as dashes whatever colour it holds. Partial
            // transparency is not shown, so these texts can't tell it from opaque.
            if (qAlpha(c) == 0)
                std::snprintf(buf, sizeof buf, "%s------", x ? " " : "");
            else
                std::snprintf(buf, sizeof buf, "%s%02X%02X%02X", x ? " " : "", qRed(c), qGreen(c),
                              qBlue(c));
            row += buf;
        }
        rows.push_back(row);
    }
    return rows;
}

using Grid = std::vector<std::string>;

TEST_F(BitmapTest, Writes32BitBottomUpBmp) {
    TBitmap b(2, 2);
    TCanvas& c = b.Canvas();
    c.SetPixel(0, 0, RGB(1, 2, 3));
    c.SetPixel(1, 0, RGB(4, 5, 6));
    c.SetPixel(0, 1, RGB(7, 8, 9));
    c.SetPixel(1, 1, RGB(10, 11, 12));
    TMemoryStream m;
    b.SaveToStream(m);
    // Four pixels of four bytes follow 54 bytes of headers, which gives the 70 in the size field.
    // Each pixel is written blue first, with 255 as alpha.
    const std::string expected = Bytes()
                                     .u8s({'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0})
                                     .u8s({40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 32, 0})
                                     .u8s({0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})
                                     .u8s({0, 0, 0, 0, 0, 0, 0, 0})
                                     .u8s({9, 8, 7, 255, 12, 11, 10, 255}) // bottom row first
                                     .u8s({3, 2, 1, 255, 6, 5, 4, 255})
                                     .b;
    EXPECT_EQ(m.AsString(), expected);

    // The stored-data form is the byte count followed by the file.
    TMemoryStream data;
    // The count in front tells ReadData where the picture ends inside a longer stream.
    b.WriteData(data);
    EXPECT_EQ(data.AsString(), Bytes().u32(70).raw(expected).b);
}

TEST_F(BitmapTest, Writes24BitRowsPaddedToFourBytes) {
    TBitmap b(1, 1);
    b.Canvas().SetPixel(0, 0, RGB(0x11, 0x22, 0x33));
    b.SetPixelFormat(pf24bit);
    TMemoryStream m;
    b.SaveToStream(m);
    const std::string s = m.AsString();
    // One pixel takes three bytes and is padded to four: 54 + 4 = 58.
    ASSERT_EQ(s.size(), 58u);
    EXPECT_EQ(s.substr(2, 4), Bytes().u32(58).b);
    // The depth is at 28, behind the 14-byte file header and 14 bytes of the info header.
    EXPECT_EQ(s.substr(28, 2), Bytes().u16(24).b);
    EXPECT_EQ(s.substr(54), Bytes().u8s({0x33, 0x22, 0x11, 0}).b);
    EXPECT_EQ(Pixels(Load(s)), Grid({"112233"}));
}

// Expected lists the top row first, whatever the order in the file, so for bottom-up files it
// reads in reverse of the bits.
struct ReadCase {
    const char* Name;
    std::string File;
    Grid Expected;
};

// In the first row 0xA0 is binary 1010 0000, and its top three bits give white, black, white for
// the bottom line. The remaining bits and bytes are padding. With 32 bits the fourth byte counts
// as alpha only if it is used: the picture where it is zero throughout is opaque, the one with 255
// and 0 keeps its transparent pixel.
TEST_F(BitmapTest, ReadsEveryDepthAndLayout) {
    const TColor r = RGB(0xFF, 0, 0), g = RGB(0, 0xFF, 0), bl = RGB(0, 0, 0xFF);
    // In RLE data a first byte above zero is a run length, and zero starts a code: 0 ends the
    // line, 1 ends the bitmap, 2 is a move, and 3 or more is a count of literal indexes padded to
    // an even length. The delta row moves one right and one up, then sets one blue pixel; the
    // skipped pixels keep index 0, here white.
    const ReadCase rows[] = {
        {"1 bit, bottom-up, padded rows",
         BmpFile(InfoHeader(3, 2, 1) + Palette({clBlack, clWhite}),
                 Bytes().u8s({0xA0, 0, 0, 0}).u8s({0x60, 0, 0, 0}).b),
         {"000000 FFFFFF FFFFFF", "FFFFFF 000000 FFFFFF"}},
        {"4 bit with a short palette",
         BmpFile(InfoHeader(3, 2, 4, 0, 3) + Palette({r, g, bl}),
                 Bytes().u8s({0x01, 0x20, 0, 0}).u8s({0x21, 0x00, 0, 0}).b),
         {"0000FF 00FF00 FF0000", "FF0000 00FF00 0000FF"}},
        {"8 bit top-down",
         BmpFile(InfoHeader(2, -2, 8, 0, 2) + Palette({r, g}),
                 Bytes().u8s({0, 1, 0, 0}).u8s({1, 1, 0, 0}).b),
         {"FF0000 00FF00", "00FF00 00FF00"}},
        {"8 bit index beyond the palette is black",
         BmpFile(InfoHeader(2, 1, 8, 0, 1) + Palette({r}), Bytes().u8s({0, 200, 0, 0}).b),
         {"FF0000 000000"}},
        {"24 bit",
         BmpFile(InfoHeader(2, 2, 24),
                 Bytes().u8s({1, 2, 3, 4, 5, 6, 0, 0}).u8s({7, 8, 9, 10, 11, 12, 0, 0}).b),
         {"090807 0C0B0A", "030201 060504"}},
        {"32 bit with an unused fourth byte is opaque",
         BmpFile(InfoHeader(1, 1, 32), Bytes().u8s({1, 2, 3, 0}).b),
         {"030201"}},
        {"32 bit with alpha keeps it",
         BmpFile(InfoHeader(2, 1, 32), Bytes().u8s({1, 2, 3, 255, 4, 5, 6, 0}).b),
         {"030201 ------"}},
        {"16 bit default 5-5-5",
         BmpFile(InfoHeader(2, 1, 16), Bytes().u16(0x7C00).u16(0x001F).b),
         {"FF0000 0000FF"}},
        {"16 bit fields 5-6-5",
         BmpFile(InfoHeader(2, 1, 16, 3) + Bytes().u32(0xF800).u32(0x07E0).u32(0x001F).b,
                 Bytes().u16(0x07E0).u16(0xFFFF).b),
         {"00FF00 FFFFFF"}},
        {"32 bit fields",
         BmpFile(InfoHeader(1, 1, 32, 3) + Bytes().u32(0xFF).u32(0xFF00).u32(0xFF0000).b,
                 Bytes().u8s({0x11, 0x22, 0x33, 0x44}).b),
         {"112233"}},
        {"32 bit field covering every bit",
         BmpFile(InfoHeader(1, 1, 32, 3) + Bytes().u32(0xFFFFFFFF).u32(0).u32(0).b,
                 Bytes().u8s({0xFF, 0xFF, 0xFF, 0xFF}).b),
         {"FF0000"}},
        {"core header with three-byte palette",
         BmpFile(Bytes().u32(12).u16(2).u16(1).u16(1).u16(1).b +
                     Bytes().u8s({0, 0, 255, 255, 0, 0}).b,
                 Bytes().u8s({0x40, 0, 0, 0}).b),
         {"FF0000 0000FF"}},
        {"RLE8 runs, absolute run, end of line, end of bitmap",
         BmpFile(InfoHeader(4, 2, 8, 1, 3) + Palette({clWhite, r, g}),
                 Bytes()
                     .u8s({4, 1, 0, 0})       // bottom row: four of index 1
                     .u8s({0, 3, 2, 0, 2, 0}) // absolute: 2 0 2, padded
                     .u8s({1, 1, 0, 1})       // one of index 1, end of bitmap
                     .b),
         {"00FF00 FFFFFF 00FF00 FF0000", "FF0000 FF0000 FF0000 FF0000"}},
        {"RLE8 delta leaves index 0",
         BmpFile(InfoHeader(3, 2, 8, 1, 2) + Palette({clWhite, bl}),
                 Bytes().u8s({0, 2, 1, 1, 1, 1, 0, 1}).b),
         {"FFFFFF 0000FF FFFFFF", "FFFFFF FFFFFF FFFFFF"}},
        {"RLE4 alternating nibbles",
         BmpFile(InfoHeader(3, 1, 4, 2, 3) + Palette({clWhite, r, g}),
                 Bytes().u8s({3, 0x12, 0, 1}).b),
         {"FF0000 00FF00 FF0000"}},
    };
    for (const ReadCase& row : rows) {
        SCOPED_TRACE(row.Name);
        // Catching the exception ties it to the row and lets the remaining rows run.
        try {
            EXPECT_EQ(Pixels(Load(row.File)), row.Expected);
        } catch (const Exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

TEST_F(BitmapTest, RoundTripKeepsPixels) {
    TBitmap b(13, 7); // odd sizes: padding and row order matter
    TCanvas& c = b.Canvas();
    c.Brush().SetColor(RGB(10, 200, 30));
    c.Ellipse(0, 0, 13, 7);
    c.Pen().SetColor(clBlue);
    c.MoveTo(0, 6);
    c.LineTo(13, 0);
    // Thirteen pixels take 52 bytes at 32 bits and need no padding, but 39 at 24 bits, which are
    // padded to 40. So the two formats exercise different row layouts.
    for (TPixelFormat format : {pf32bit, pf24bit}) {
        b.SetPixelFormat(format);
        TMemoryStream m;
        b.SaveToStream(m);
        // Saving leaves the position at the end, so the stream has to be rewound before it is
        // read.
        m.SetPosition(0);
        TBitmap back;
        back.LoadFromStream(m);
        EXPECT_EQ(back.ToImage(), b.ToImage());
        // The loader must consume the whole file, padding of the last row included.
        EXPECT_EQ(m.Remaining(), 0);
    }
    TMemoryStream d;
    b.WriteData(d);
    d.WriteByte(0x5A); // what follows the stored data is left for the next reader
    d.SetPosition(0);
    TBitmap back;
    back.ReadData(d);
    EXPECT_EQ(back.ToImage(), b.ToImage());
    EXPECT_EQ(d.ReadByte(), 0x5A);
}

TEST_F(BitmapTest, LoadStopsAtTheEndOfTheFile) {
    const std::string file = BmpFile(InfoHeader(1, 1, 24), Bytes().u8s({1, 2, 3, 0}).b);
    const std::string stream = file + "tail";
    TMemoryStream m(std::vector<uint8_t>(stream.begin(), stream.end()));
    TBitmap b;
    b.LoadFromStream(m);
    // The end is found from the file itself, not from the end of the stream, so something else may
    // follow the picture.
    EXPECT_EQ(m.GetPosition(), static_cast<int64_t>(file.size()));
    EXPECT_EQ(Pixels(b), Grid({"030201"}));
}

// An empty bitmap is written as no bytes at all, and reading no bytes is valid and clears the
// target. In the stored-data form only the count remains, four zero bytes.
TEST_F(BitmapTest, EmptyBitmapWritesAndReadsNothing) {
    TBitmap b;
    EXPECT_TRUE(b.Empty());
    TMemoryStream m;
    b.SaveToStream(m);
    EXPECT_EQ(m.GetSize(), 0);
    TBitmap filled(3, 3);
    m.SetPosition(0);
    filled.LoadFromStream(m);
    EXPECT_TRUE(filled.Empty());
    TMemoryStream d;
    b.WriteData(d);
    EXPECT_EQ(d.AsString(), std::string(4, '\0'));
}

// MessagePart is a fragment of the expected message. It shows that the file was refused for the
// intended reason and not by some other check.
struct DamagedCase {
    const char* Name;
    std::string File;
    const char* MessagePart;
};

TEST_F(BitmapTest, DamagedFilesAreRejected) {
    // Each row of this picture takes 6 bytes padded to 8, so complete bits need 16; the case with
    // the last row cut supplies 12.
    const std::string header24 = InfoHeader(2, 2, 24);
    // The limit is 67108864 pixels, which is 8192 x 8192. The 8000 x 8000 cases stay below it on
    // purpose, so that they reach the check of the data length.
    const DamagedCase rows[] = {
        {"signature only", "BM", "truncated file header"},
        {"wrong signature", "XX" + std::string(60, '\0'), "signature"},
        {"truncated info header", BmpFile(header24.substr(0, 30), ""), "truncated header"},
        {"unknown header size", BmpFile(Bytes().u32(20).raw(std::string(20, '\0')).b, ""),
         "unknown header size"},
        {"zero width", BmpFile(InfoHeader(0, 2, 24), std::string(8, '\0')), "positive"},
        {"zero height", BmpFile(InfoHeader(2, 0, 24), std::string(8, '\0')), "positive"},
        {"absurd size", BmpFile(InfoHeader(100000, 100000, 1), std::string(8, '\0')), "too large"},
        {"pixels beyond the data", BmpFile(InfoHeader(8000, 8000, 8, 0, 1) + Palette({0}), "x"),
         "truncated"},
        {"last row cut", BmpFile(header24, std::string(12, '\0')), "truncated"},
        {"unsupported depth", BmpFile(InfoHeader(1, 1, 7), std::string(4, '\0')), "depth"},
        {"embedded JPEG", BmpFile(InfoHeader(1, 1, 24, 4), std::string(4, '\0')), "compression"},
        {"RLE with the wrong depth", BmpFile(InfoHeader(1, 1, 24, 1), std::string(4, '\0')),
         "compression"},
        {"palette larger than the depth",
         BmpFile(InfoHeader(1, 1, 8, 0, 300), std::string(2000, '\0')), "palette"},
        {"palette cut", BmpFile(InfoHeader(1, 1, 8, 0, 200) + Palette({0, 0}), ""), "palette"},
        {"RLE without end mark",
         BmpFile(InfoHeader(2, 2, 8, 1, 1) + Palette({0}), Bytes().u8s({2, 0}).b), "end-of-bitmap"},
        {"RLE absolute run cut",
         BmpFile(InfoHeader(8, 1, 8, 1, 1) + Palette({0}), Bytes().u8s({0, 8, 0}).b), "truncated"},
        {"RLE too short for its size",
         BmpFile(InfoHeader(8000, 8000, 8, 1, 1) + Palette({0}), Bytes().u8s({0, 1}).b),
         "too short"},
        // Delta codes jump over rows for free: 257 KB would claim 16384 x 16384 pixels.
        {"RLE bomb of delta codes",
         BmpFile(InfoHeader(16384, 16384, 8, 1, 1) + Palette({0}),
                 [] {
                     // Each code moves 255 right and one row up without drawing anything, so the
                     // data passes a check by length and must be stopped by the pixel limit before
                     // memory is reserved.
                     Bytes b;
                     for (int i = 0; i < 65536; ++i)
                         b.u8s({0, 2, 255, 1});
                     return b.u8s({0, 1}).b;
                 }()),
         "16384 x 16384 pixels is too large (more than 67108864 pixels)"},
        {"RLE top-down", BmpFile(InfoHeader(1, -1, 8, 1, 1) + Palette({0}), Bytes().u8s({0, 1}).b),
         "top-down"},
    };
    for (const DamagedCase& row : rows) {
        SCOPED_TRACE(row.Name);
        // The target already holds a picture with one red pixel, so a partial change would be
        // visible afterwards.
        TBitmap b(3, 2);
        b.Canvas().SetPixel(0, 0, clRed);
        const QImage before = b.ToImage();
        TMemoryStream m(std::vector<uint8_t>(row.File.begin(), row.File.end()));
        try {
            b.LoadFromStream(m);
            ADD_FAILURE() << "accepted";
        } catch (const EInvalidGraphic& e) {
            const std::string msg = e.what();
            // rfind with start 0 only looks at the beginning, so this tests for the prefix.
            EXPECT_EQ(msg.rfind("Bitmap image is not valid: ", 0), 0u) << msg;
            EXPECT_NE(msg.find(row.MessagePart), std::string::npos) << msg;
        }
        // A failed load must leave the old picture as it was, so the loader may replace it only
        // once the new one is complete.
        EXPECT_EQ(b.ToImage(), before);
    }
}

TEST_F(BitmapTest, StoredDataWithBadCountIsRejected) {
    // -1 is negative, and 1000 claims more bytes than the stream holds.
    for (int32_t count : {-1, 1000}) {
        SCOPED_TRACE(count);
        TMemoryStream m;
        m.WriteInt32(count);
        m.WriteString("short");
        m.SetPosition(0);
        TBitmap b;
        EXPECT_THROW(b.ReadData(m), EInvalidGraphic);
    }
}

TEST_F(BitmapTest, SizeAndScanLines) {
    TBitmap b(3, 2);
    b.Canvas().SetPixel(2, 1, clBlue);
    // Growing keeps the old pixels at the top left and fills the new area with white.
    b.SetSize(5, 4);
    EXPECT_EQ(Pixels(b),
              Grid({"FFFFFF FFFFFF FFFFFF FFFFFF FFFFFF", "FFFFFF FFFFFF 0000FF FFFFFF FFFFFF",
                    "FFFFFF FFFFFF FFFFFF FFFFFF FFFFFF", "FFFFFF FFFFFF FFFFFF FFFFFF FFFFFF"}));
    // Rows count from the top here, unlike in the file. Bytes are written straight into the
    // picture, and GetPixel on the canvas must see them.
    uint8_t* row = b.ScanLine(3);
    row[0] = 0, row[1] = 0, row[2] = 0xFF; // blue, green, red
    EXPECT_EQ(b.Canvas().GetPixel(0, 3), clRed);
    // The canvas keeps working on the resized bitmap.
    b.Canvas().SetPixel(4, 3, clBlack);
    EXPECT_EQ(b.Canvas().GetPixel(4, 3), clBlack);
    // The height is 4, so valid rows are 0 to 3; both neighbours of that range raise an error.
    EXPECT_THROW(b.ScanLine(4), EInvalidGraphic);
    EXPECT_THROW(b.ScanLine(-1), EInvalidGraphic);

    // Painting on the copy must not show in the original, even if the two share memory at first.
    TBitmap copy(b);
    copy.Canvas().SetPixel(0, 0, clBlack);
    EXPECT_EQ(b.Canvas().GetPixel(0, 0), clWhite);
    EXPECT_EQ(copy.GetWidth(), 5);
}

// ---- icons ----

TEST_F(BitmapTest, IconWritesOne32BitEntryWithMask) {
    QImage img(2, 1, QImage::Format_ARGB32);
    img.setPixel(0, 0, qRgba(1, 2, 3, 255));
    img.setPixel(1, 0, qRgba(0, 0, 0, 0));
    TIcon icon;
    icon.Assign(img);
    TMemoryStream m;
    icon.SaveToStream(m);
    // The header height is 2 for a picture of one row because the mask rows count as well. The
    // image data takes 40 bytes of header, 8 of colour and 4 of mask, and starts at 22, after the
    // 6-byte directory header and one 16-byte entry. Mask byte 0x40 has its second bit set, for
    // the transparent second pixel.
    const std::string expected = Bytes()
                                     .u8s({0, 0, 1, 0, 1, 0}) // icon, one image
                                     .u8s({2, 1, 0, 0})
                                     .u16(1)
                                     .u16(32) // 2 x 1, 32 bits
                                     .u32(40 + 8 + 4)
                                     .u32(22)                             // size and offset
                                     .raw(InfoHeader(2, 2, 32, 0, 0, 12)) // height counts mask
                                     .u8s({3, 2, 1, 255, 0, 0, 0, 0})     // colour bits
                                     .u8s({0x40, 0, 0, 0})                // AND mask
                                     .b;
    EXPECT_EQ(m.AsString(), expected);

    m.SetPosition(0);
    TIcon back;
    back.LoadFromStream(m);
    EXPECT_EQ(Pixels(back), Grid({"010203 ------"}));
    // Loading and saving again has to give identical bytes.
    TMemoryStream again;
    back.SaveToStream(again);
    EXPECT_EQ(again.AsString(), expected);
}

// The three numbers are width, height and depth for the directory entry. They are written as given
// and not taken from the image bytes, so a test can make the two disagree.
std::string IconDir(std::initializer_list<std::pair<std::string, std::array<int, 3>>> entries) {
    Bytes b;
    b.u8s({0, 0, 1, 0}).u16(static_cast<unsigned>(entries.size()));
    // The first image follows the directory: with two entries it starts at 6 + 32 = 38. Later
    // offsets grow by the size of each image, so the data must be appended in entry order.
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(entries.size());
    std::string data;
    for (const auto& [bytes, whb] : entries) {
        b.u8(static_cast<unsigned>(whb[0])).u8(static_cast<unsigned>(whb[1])).u8(0).u8(0);
        b.u16(1)
            .u16(static_cast<unsigned>(whb[2]))
            .u32(static_cast<uint32_t>(bytes.size()))
            .u32(offset);
        offset += static_cast<uint32_t>(bytes.size());
        data += bytes;
    }
    return b.b + data;
}

// The buffer writes into out, which therefore has to be declared first and outlive it.
std::string PngBytes(const QImage& img) {
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    QImageWriter(&buf, "png").write(img);
    return out.toStdString();
}

TEST_F(BitmapTest, IconReadsTheLargestImageOfAnyKind) {
    // 2 x 2 at 4 bits: palette white, red; the AND mask makes the top-right pixel transparent.
    const std::string small = Bytes()
                                  .raw(InfoHeader(2, 4, 4, 0, 2))
                                  .raw(Palette({clWhite, RGB(255, 0, 0)}))
                                  .u8s({0x10, 0, 0, 0, 0x01, 0, 0, 0}) // bottom row first
                                  .u8s({0, 0, 0, 0, 0x40, 0, 0, 0})
                                  .b;
    QImage big(3, 3, QImage::Format_ARGB32);
    big.fill(qRgba(0, 0, 255, 255));
    big.setPixel(1, 1, qRgba(0, 0, 0, 0));

    TIcon icon;
    const std::string onlySmall = IconDir({{small, {2, 2, 4}}});
    TMemoryStream m1(std::vector<uint8_t>(onlySmall.begin(), onlySmall.end()));
    icon.LoadFromStream(m1);
    EXPECT_EQ(Pixels(icon), Grid({"FFFFFF ------", "FF0000 FFFFFF"}));

    // The small image comes first, so a reader that simply took the first entry would fail. The
    // same icon object is loaded again, which also shows that the earlier picture is replaced.
    const std::string both = IconDir({{small, {2, 2, 4}}, {PngBytes(big), {3, 3, 32}}});
    TMemoryStream m2(std::vector<uint8_t>(both.begin(), both.end()));
    icon.LoadFromStream(m2);
    EXPECT_EQ(Pixels(icon),
              Grid({"0000FF 0000FF 0000FF", "0000FF ------ 0000FF", "0000FF 0000FF 0000FF"}));
    // The file is kept as it was read.
    TMemoryStream out;
    icon.SaveToStream(out);
    // Both entries have to come back, not just the one that is displayed.
    EXPECT_EQ(out.AsString(), both);
}

TEST_F(BitmapTest, DamagedIconsAreRejected) {
    // One pixel with its mask: the height of 2 counts both, and 40 + 4 + 4 gives 48 bytes.
    const std::string good =
        Bytes().raw(InfoHeader(1, 2, 32)).u8s({1, 2, 3, 255}).u8s({0, 0, 0, 0}).b;
    std::string beyond = IconDir({{good, {1, 1, 32}}});
    // The only entry starts at 6 and its offset field 12 bytes later. Changing the low byte from
    // 22 to 127 points past the 70 bytes of the file.
    beyond[18] = static_cast<char>(0x7F); // offset far beyond the file
    std::string oversized = IconDir({{good, {1, 1, 32}}});
    // The byte count is 8 bytes into the entry; 48 becomes 255.
    oversized[14] = static_cast<char>(0xFF); // byte count beyond the file
    // The literals contain zero bytes, so their lengths are passed along; otherwise the strings
    // would end at the first zero. The cut directory promises two entries, 32 bytes, and supplies
    // 20. The entry of the huge image says 0 x 0, so the size has to be checked in the image
    // header.
    const DamagedCase rows[] = {
        {"too short", std::string("\0\0\1\0", 4), "truncated header"},
        {"no images", std::string("\0\0\1\0\0\0", 6), "no images"},
        {"not an icon", std::string("\0\0\7\0\1\0", 6), "not an icon"},
        {"directory cut", std::string("\0\0\1\0\2\0", 6) + std::string(20, '\0'),
         "truncated directory"},
        {"offset beyond file", beyond, "outside the file"},
        {"size beyond file", oversized, "outside the file"},
        {"damaged image", IconDir({{good.substr(0, 42), {1, 1, 32}}}), "truncated"},
        {"huge image", IconDir({{InfoHeader(70000, 140000, 32) + "xxxx", {0, 0, 32}}}),
         "too large"},
        {"damaged PNG", IconDir({{"\x89PNG\r\n\x1a\n garbage", {16, 16, 32}}}), "not valid"},
    };
    for (const DamagedCase& row : rows) {
        SCOPED_TRACE(row.Name);
        TIcon icon;
        QImage img(1, 1, QImage::Format_ARGB32);
        img.fill(qRgba(9, 9, 9, 255));
        icon.Assign(img);
        TMemoryStream m(std::vector<uint8_t>(row.File.begin(), row.File.end()));
        try {
            icon.LoadFromStream(m);
            ADD_FAILURE() << "accepted";
        } catch (const EInvalidGraphic& e) {
            const std::string msg = e.what();
            EXPECT_EQ(msg.rfind("Icon image is not valid", 0), 0u) << msg;
            EXPECT_NE(msg.find(row.MessagePart), std::string::npos) << msg;
        }
        // As with bitmaps, the picture assigned before the failed load must still be there.
        EXPECT_EQ(Pixels(icon), Grid({"090909"}));
    }
}

// Every cut and many random byte changes of valid files either load or raise EInvalidGraphic;
// nothing else (under the sanitizer build: no read outside the data).
TEST_F(BitmapTest, CutAndMutatedFilesNeverMisbehave) {
    TBitmap b(5, 3);
    b.Canvas().Brush().SetColor(clRed);
    b.Canvas().Ellipse(0, 0, 5, 3);
    TMemoryStream bmp32;
    b.SaveToStream(bmp32);
    QImage iconImage(3, 2, QImage::Format_ARGB32);
    iconImage.fill(qRgba(1, 2, 3, 255));
    TIcon icon;
    icon.Assign(iconImage);
    TMemoryStream ico;
    icon.SaveToStream(ico);
    // This sample holds a run, an end of line, a literal run and an end mark, so changes can hit
    // the different kinds of RLE code.
    const std::string rle = BmpFile(InfoHeader(4, 2, 8, 1, 3) + Palette({clWhite, clRed, clBlue}),
                                    Bytes().u8s({4, 1, 0, 0, 0, 3, 2, 0, 2, 0, 1, 1, 0, 1}).b);
    const std::string pal4 = BmpFile(InfoHeader(3, 2, 4, 0, 3) + Palette({clRed, clLime, clBlue}),
                                     Bytes().u8s({0x01, 0x20, 0, 0, 0x21, 0, 0, 0}).b);
    const std::vector<std::pair<std::string, bool>> files = {
        {bmp32.AsString(), false}, {rle, false}, {pal4, false}, {ico.AsString(), true}};

    // Only EInvalidGraphic is swallowed. Another exception type leaves the lambda and fails the
    // test, and whether a file loads or is refused does not matter here.
    auto tryLoad = [](const std::string& data, bool isIcon) {
        TMemoryStream m(std::vector<uint8_t>(data.begin(), data.end()));
        try {
            if (isIcon) {
                TIcon i;
                i.LoadFromStream(m);
            } else {
                TBitmap x;
                x.LoadFromStream(m);
            }
        } catch (const EInvalidGraphic&) {
        }
    };
    // A small generator with a fixed seed gives the same changes on every run. The unsigned
    // arithmetic wraps at 2 to the 32nd, which is well defined.
    uint32_t seed = 12345;
    auto random = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        // The lowest bits of such a generator repeat after short cycles, so they are dropped.
        return seed >> 8;
    };
    for (const auto& [file, isIcon] : files) {
        // Starts with an empty file and stops one byte short of the complete one.
        for (size_t cut = 0; cut < file.size(); ++cut)
            tryLoad(file.substr(0, cut), isIcon);
        for (int round = 0; round < 400; ++round) {
            // Each round starts from the intact file and changes at most three bytes, so the
            // damage does not pile up and many files still get past the first header checks.
            std::string mutated = file;
            for (int k = 0; k < 3; ++k)
                mutated[random() % mutated.size()] = static_cast<char>(random() & 0xFF);
            tryLoad(mutated, isIcon);
        }
    }
}

} // namespace
} // namespace vq
