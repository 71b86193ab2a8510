// Pictures: the format chosen from the first bytes, PNG/GIF/JPEG through Qt's readers, JPEG
// encoding, and drawing any picture onto a canvas.
#include "kolvex/platform/application.h"
#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/stream.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <gtest/gtest.h>

namespace vq {
namespace {

class PictureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureApplication(); }
};

// A 6 x 4 picture: left half red, right half blue.
QImage Sample() {
    QImage img(6, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            img.setPixel(x, y, x < 3 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    return img;
}

std::vector<uint8_t> Encode(const QImage& img, const char* format) {
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    QImageWriter writer(&buf, format);
    writer.setQuality(100);
    EXPECT_TRUE(writer.write(img)) << format;
    return std::vector<uint8_t>(out.begin(), out.end());
}

// The component count of a baseline JPEG's frame header (SOF0: FF C0, length, precision,
// height, width, components), or -1 without one.
int JpegComponents(const std::vector<uint8_t>& jpeg) {
    for (size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) return jpeg[i + 9];
    return -1;
}

bool Near(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

struct FormatCase {
    const char* Name;
    std::vector<uint8_t> Bytes;
    const char* Class;  // "bitmap", "icon", "jpeg", "image"
    const char* Format; // TImageGraphic's format
    int Tolerance;
    int Width = 6, Height = 4;
    QRgb Last = qRgb(0, 0, 255); // the bottom-right pixel
};

// Qt writes no GIF: a 1 x 1 GIF89a by hand. Global colour table red, blue; LZW with a minimum
// code size of 2: clear (4), index 0, end (5) in 3-bit codes.
std::vector<uint8_t> TinyGif() {
    static const char gif[] = "GIF89a\x01\x00\x01\x00\x80\x00\x00"
                              "\xFF\x00\x00\x00\x00\xFF"
                              ",\x00\x00\x00\x00\x01\x00\x01\x00\x00"
                              "\x02\x02\x44\x01\x00;";
    return std::vector<uint8_t>(gif, gif + sizeof gif - 1);
}

TEST_F(PictureTest, FormatIsChosenFromContent) {
    TBitmap bmp;
    bmp.Assign(Sample());
    TMemoryStream bmpBytes;
    bmp.SaveToStream(bmpBytes);
    TIcon ico;
    ico.Assign(Sample());
    TMemoryStream icoBytes;
    ico.SaveToStream(icoBytes);
    const FormatCase rows[] = {
        {"png", Encode(Sample(), "png"), "image", "png", 0},
        {"gif", TinyGif(), "image", "gif", 0, 1, 1, qRgb(255, 0, 0)},
        {"jpeg", Encode(Sample(), "jpeg"), "jpeg", "", 40},
        {"bmp", bmpBytes.Bytes(), "bitmap", "", 0},
        {"ico", icoBytes.Bytes(), "icon", "", 0},
    };
    for (const FormatCase& row : rows) {
        SCOPED_TRACE(row.Name);
        TMemoryStream m(row.Bytes);
        TPicture pic;
        pic.LoadFromStream(m);
        TGraphic* g = pic.GetGraphic();
        ASSERT_NE(g, nullptr);
        const std::string cls = dynamic_cast<TBitmap*>(g)         ? "bitmap"
                                : dynamic_cast<TIcon*>(g)         ? "icon"
                                : dynamic_cast<TJPEGImage*>(g)    ? "jpeg"
                                : dynamic_cast<TImageGraphic*>(g) ? "image"
                                                                  : "?";
        EXPECT_EQ(cls, row.Class);
        if (auto* image = dynamic_cast<TImageGraphic*>(g)) {
            EXPECT_EQ(image->Format(), row.Format);
        }
        EXPECT_EQ(pic.GetWidth(), row.Width);
        EXPECT_EQ(pic.GetHeight(), row.Height);
        const QImage img = g->ToImage();
        EXPECT_TRUE(Near(img.pixel(0, 0), qRgb(255, 0, 0), row.Tolerance));
        EXPECT_TRUE(Near(img.pixel(row.Width - 1, row.Height - 1), row.Last, row.Tolerance));

        // Saving gives back the file the picture was read from.
        TMemoryStream out;
        g->SaveToStream(out);
        EXPECT_EQ(out.Bytes(), row.Bytes);

        // And any picture draws onto a canvas.
        TBitmap target(12, 8);
        target.Canvas().StretchDraw(Rect(0, 0, 12, 8), *g);
        EXPECT_TRUE(Near(target.Image().pixel(1, 1), qRgb(255, 0, 0), row.Tolerance));
        EXPECT_TRUE(Near(target.Image().pixel(11, 7), row.Last, row.Tolerance));
    }
}

TEST_F(PictureTest, UnreadableDataIsRejected) {
    const std::vector<std::vector<uint8_t>> rows = {
        {},
        {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'},
        {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10}, // a JPEG that ends in its first segment
        {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13},
    };
    for (const auto& bytes : rows) {
        SCOPED_TRACE(bytes.size());
        TMemoryStream m(bytes);
        TPicture pic;
        EXPECT_THROW(pic.LoadFromStream(m), EInvalidGraphic);
        EXPECT_EQ(pic.GetGraphic(), nullptr);
    }
}

uint32_t Crc32(const std::string& bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

std::string Be32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

// A PNG that declares its size and holds almost no data: enough for a reader to learn the size.
std::vector<uint8_t> DeclaredPng(uint32_t width, uint32_t height) {
    const std::string ihdr = "IHDR" + Be32(width) + Be32(height) + std::string("\x08\x06\0\0\0", 5);
    const std::string idat = "IDAT" + std::string("\x78\x9c\x03\0\0\0\0\x01", 8);
    const std::string png = "\x89PNG\r\n\x1a\n" + Be32(13) + ihdr + Be32(Crc32(ihdr)) + Be32(8) +
                            idat + Be32(Crc32(idat)) + Be32(0) + "IEND" + Be32(Crc32("IEND"));
    return std::vector<uint8_t>(png.begin(), png.end());
}

// Pictures read by any reader are refused over the stated pixel count, whatever their data
// would decode to; the error says the size and the bound.
TEST_F(PictureTest, PicturesOverThePixelBoundAreRefused) {
    const struct {
        const char* Name;
        std::vector<uint8_t> Bytes;
        const char* Message;
    } rows[] = {
        {"png of 16384 x 16384", DeclaredPng(16384, 16384),
         "Picture image of 16384 x 16384 pixels is too large (more than 67108864 pixels)"},
        {"png one row over", DeclaredPng(8192, 8193),
         "Picture image of 8192 x 8193 pixels is too large (more than 67108864 pixels)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        TMemoryStream m(row.Bytes);
        TPicture pic;
        try {
            pic.LoadFromStream(m);
            ADD_FAILURE() << "accepted";
        } catch (const EInvalidGraphic& e) {
            EXPECT_STREQ(e.what(), row.Message);
        }
        EXPECT_EQ(pic.GetGraphic(), nullptr);
    }
    EXPECT_EQ(kMaxPicturePixels, 8192u * 8192u);
}

TEST_F(PictureTest, JpegEncodesABitmap) {
    TBitmap b;
    b.Assign(Sample());
    TJPEGImage jpeg;
    jpeg.Assign(b);
    TMemoryStream m;
    jpeg.SaveToStream(m);
    ASSERT_GT(m.GetSize(), 4);
    EXPECT_EQ(m.Memory()[0], 0xFF);
    EXPECT_EQ(m.Memory()[1], 0xD8);
    m.SetPosition(0);
    TJPEGImage back;
    back.LoadFromStream(m);
    EXPECT_EQ(back.GetWidth(), 6);
    EXPECT_TRUE(Near(back.ToImage().pixel(0, 0), qRgb(255, 0, 0), 40));
    EXPECT_EQ(back.GetPixelFormat(), jf24Bit);

    // The 8-bit pixel format still writes colour: the PDF writer declares RGB for every JPEG.
    EXPECT_EQ(JpegComponents(m.Bytes()), 3);
    jpeg.SetPixelFormat(jf8Bit);
    TMemoryStream eight;
    jpeg.SaveToStream(eight);
    EXPECT_EQ(JpegComponents(eight.Bytes()), 3);
    eight.SetPosition(0);
    TJPEGImage colour;
    colour.LoadFromStream(eight);
    EXPECT_TRUE(Near(colour.ToImage().pixel(5, 0), qRgb(0, 0, 255), 40));

    // A grey-scale file loads as 8-bit and is written back byte for byte.
    const std::vector<uint8_t> greyFile =
        Encode(Sample().convertToFormat(QImage::Format_Grayscale8), "jpeg");
    ASSERT_EQ(JpegComponents(greyFile), 1);
    TMemoryStream greyIn(greyFile);
    TJPEGImage g;
    g.LoadFromStream(greyIn);
    EXPECT_EQ(g.GetPixelFormat(), jf8Bit);
    TMemoryStream greyOut;
    g.SaveToStream(greyOut);
    EXPECT_EQ(greyOut.Bytes(), greyFile);

    TJPEGImage empty;
    TMemoryStream none;
    empty.SaveToStream(none);
    EXPECT_EQ(none.GetSize(), 0);
}

TEST_F(PictureTest, BitmapAssignedFromAPictureIsDrawnOnWhite) {
    QImage img(2, 1, QImage::Format_ARGB32);
    img.setPixel(0, 0, qRgba(0, 0, 0, 0));
    img.setPixel(1, 0, qRgba(0, 255, 0, 255));
    TIcon icon;
    icon.Assign(img);
    TBitmap b;
    b.Assign(icon);
    EXPECT_EQ(b.Canvas().GetPixel(0, 0), clWhite);
    EXPECT_EQ(b.Canvas().GetPixel(1, 0), clLime);
    EXPECT_EQ(qAlpha(b.Image().pixel(0, 0)), 255);
}

TEST_F(PictureTest, FilesSaveAndLoad) {
    const std::string name = testing::TempDir() + "kolvex_gfx_picture.bmp";
    TBitmap b;
    b.Assign(Sample());
    b.SaveToFile(name);
    TPicture pic;
    pic.LoadFromFile(name);
    ASSERT_NE(dynamic_cast<TBitmap*>(pic.GetGraphic()), nullptr);
    EXPECT_EQ(pic.GetGraphic()->ToImage(), b.ToImage());
    DeleteFile(name);
    EXPECT_THROW(pic.LoadFromFile(name), EFOpenError);
}

} // namespace
} // namespace vq
