// Hexadecimal bytes, the scratch bitmap loaded from hexadecimal data and named graphics.
#include "kolvex/platform/exception.h"
#include "kolvex/platform/stream.h"
#include "kolvex/utils/auxbitmap.h"
#include "kolvex/utils/hexdata.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

std::string ToHex(const std::string& bytes) {
    std::string hex;
    // Reading the bytes as unsigned keeps those above 0x7F in the range 128 to 255 instead of
    // turning them negative.
    for (unsigned char b : bytes)
        hex += vq::ByteToHex(b);
    return hex;
}

void PutLE32(std::string& s, uint32_t v) {
    // Lowest byte first, whatever the byte order of the machine: 62 becomes 3E 00 00 00.
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A 24-bit BMP file of 2 x 1 pixels, red then green, in the bitmap's stored form (byte count
// first), built by hand.
std::string RedGreenBitmapData() {
    std::string bmp = "BM";
    // File size: 14 bytes of file header, 40 of info header and 8 of pixels.
    PutLE32(bmp, 62);
    PutLE32(bmp, 0);
    // The pixels start right after both headers, at 14 + 40. Adding a header field would change
    // this offset and the file size.
    PutLE32(bmp, 54);
    PutLE32(bmp, 40);
    PutLE32(bmp, 2);
    PutLE32(bmp, 1);
    bmp += std::string("\x01\x00\x18\x00", 4); // one plane, 24 bits
    PutLE32(bmp, 0);                           // no compression
    // Pixel bytes: one row of 2 x 3 = 6 bytes, padded to a multiple of four.
    PutLE32(bmp, 8);
    PutLE32(bmp, 3780);
    PutLE32(bmp, 3780);
    PutLE32(bmp, 0);
    PutLE32(bmp, 0);
    bmp += std::string("\x00\x00\xFF\x00\xFF\x00\x00\x00", 8); // B G R, B G R, padding
    std::string data;
    // The count covers the BMP file only, not its own four bytes.
    PutLE32(data, static_cast<uint32_t>(bmp.size()));
    return data + bmp;
}

std::string GraphicHex(const std::string& className, const std::string& data) {
    // The length goes into a single byte, so a class name may have at most 255 characters.
    // "TBitmap" starts with 07.
    return ToHex(std::string(1, static_cast<char>(className.size())) + className + data);
}

TEST(Hex, ByteToHexAndBack) {
    EXPECT_EQ(vq::ByteToHex(0x00), "00");
    EXPECT_EQ(vq::ByteToHex(0xAB), "AB");
    EXPECT_EQ(vq::ByteToHex(0x0F), "0F");
    EXPECT_EQ(vq::ByteToHex(0xF0), "F0");
    for (int b = 0; b < 256; ++b)
        ASSERT_EQ(vq::HexToByte(vq::ByteToHex(static_cast<uint8_t>(b))), b);
}

TEST(Hex, HexToByte) {
    // Bad input gives no error: a character that is no digit, or a missing one, counts as -1, and
    // the sum wraps to a byte. "1G" is 16 - 1 = 15, "G1" is -16 + 1 = -15, hence 241, and "" is
    // -16 - 1 = -17, hence 239. Characters after the second are ignored.
    const std::pair<const char*, int> cases[] = {
        {"ff", 255}, {"FF", 255}, {"7f", 127}, {"G1", 241}, {"1G", 15},      {"GG", 239},
        {"0a", 10},  {"A0", 160}, {"", 239},   {"1", 15},   {"12345", 0x12},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(vq::HexToByte(text), expected) << '"' << text << '"';
}

TEST(Hex, HexToBytesIgnoresOddLastCharacter) {
    EXPECT_EQ(vq::HexToBytes("41424"), "AB");
    EXPECT_EQ(vq::HexToBytes(""), "");
    EXPECT_EQ(vq::HexToBytes("4"), "");
    // The explicit length is needed because a plain literal would end at its leading zero byte.
    EXPECT_EQ(vq::HexToBytes("00ff"), std::string("\x00\xFF", 2));
}

TEST(HexToBitmap, LoadsTheSharedBitmap) {
    const std::string hex = ToHex(RedGreenBitmapData());
    vq::TVQBitmap& bitmap = vq::HexToBitmap(hex);
    EXPECT_EQ(&bitmap, &vq::NeedAuxBitmap());
    ASSERT_EQ(bitmap.GetWidth(), 2);
    ASSERT_EQ(bitmap.GetHeight(), 1);
    // The row belongs to the shared bitmap, so it has to be read before the next HexToBitmap call
    // below loads that bitmap again.
    const uint8_t* row = bitmap.ScanLine(0);
    EXPECT_EQ(row[0], 0x00); // blue
    EXPECT_EQ(row[1], 0x00);
    EXPECT_EQ(row[2], 0xFF); // red
    // The second pixel starts at offset 4, not 3: the 24-bit file is held with four bytes a pixel
    // once loaded.
    EXPECT_EQ(row[4], 0x00);
    EXPECT_EQ(row[5], 0xFF); // green
    EXPECT_EQ(row[6], 0x00);
    // An odd last character is ignored.
    EXPECT_EQ(vq::HexToBitmap(hex + "7").GetWidth(), 2);
}

TEST(HexToBitmap, DamagedDataRaise) {
    const std::string data = RedGreenBitmapData();
    // The count still promises 62 bytes, but only 16 follow it.
    EXPECT_THROW(vq::HexToBitmap(ToHex(data.substr(0, 20))), vq::Exception);
    // Two characters make at most one byte, too few for the four-byte count.
    EXPECT_THROW(vq::HexToBitmap("zz"), vq::Exception);
}

TEST(HexToGraphic, Bitmap) {
    // The class name is matched without regard to case.
    for (const char* name : {"TBitmap", "TBITMAP", "tbitmap"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<vq::TGraphic> graphic =
            vq::HexToGraphic(GraphicHex(name, RedGreenBitmapData()));
        auto* bitmap = dynamic_cast<vq::TBitmap*>(graphic.get());
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->GetWidth(), 2);
        EXPECT_EQ(bitmap->GetHeight(), 1);
        // The caller owns a bitmap of its own, so later use of the scratch bitmap cannot change
        // it.
        EXPECT_NE(bitmap, &vq::NeedAuxBitmap());
    }
}

TEST(HexToGraphic, Icon) {
    QImage image(16, 8, QImage::Format_ARGB32);
    image.fill(qRgba(10, 20, 30, 255));
    vq::TIcon icon;
    icon.Assign(image);
    vq::TMemoryStream stream;
    // The bytes that WriteData produces are the form HexToGraphic expects after the class name, so
    // this is a round trip.
    icon.WriteData(stream);
    std::unique_ptr<vq::TGraphic> graphic =
        vq::HexToGraphic(GraphicHex("TIcon", stream.AsString()));
    auto* loaded = dynamic_cast<vq::TIcon*>(graphic.get());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetWidth(), 16);
    EXPECT_EQ(loaded->GetHeight(), 8);
}

TEST(HexToGraphic, ShortOrUnknownDataGiveNone) {
    const std::string bitmap = RedGreenBitmapData();
    // A name that is cut off, empty or not known gives a null result rather than an exception. In
    // the fourth case the length says 7 but only 5 letters follow. Names must match in full, so
    // "TBitmapX" is not taken for its first seven letters.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"a single odd character", "0"},
        {"name length only", "07"},
        {"name longer than the data", ToHex("\x07TBitm")},
        {"name length 255 with nothing after", "FF"},
        {"unknown class", GraphicHex("TMetafile", bitmap)},
        {"class name with extra letters", GraphicHex("TBitmapX", bitmap)},
        {"empty class name", GraphicHex("", bitmap)},
    };
    for (const auto& [name, hex] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(vq::HexToGraphic(hex), nullptr);
    }
}

TEST(HexToGraphic, DamagedPictureRaises) {
    const std::string bitmap = RedGreenBitmapData();
    // Once the class is recognised, bad picture data raises instead of giving null. Here the count
    // of 62 is followed by only 26 bytes.
    EXPECT_THROW(vq::HexToGraphic(GraphicHex("TBitmap", bitmap.substr(0, 30))), vq::Exception);
    EXPECT_THROW(vq::HexToGraphic(GraphicHex("TBitmap", "")), vq::Exception);
    EXPECT_THROW(vq::HexToGraphic(GraphicHex("TIcon", "not an icon")), vq::Exception);
}

} // namespace
