// Reader and writer of the Windows BMP/DIB byte forms (BITMAPCOREHEADER, BITMAPINFOHEADER and
// its V4/V5 extensions; BI_RGB, BI_RLE8, BI_RLE4, BI_BITFIELDS), with checks against damaged data.
#include "kolvex/platform/dib_p.h"

#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/exception.h"

#include <algorithm>
#include <array>
#include <vector>

namespace vq::dib {

namespace {

// Compression codes of the info header.
constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_RLE8 = 1;
constexpr uint32_t BI_RLE4 = 2;
constexpr uint32_t BI_BITFIELDS = 3;
constexpr uint32_t BI_ALPHABITFIELDS = 6;

constexpr uint64_t kMaxPixels = kMaxPicturePixels;

// Damaged input leaves the decoders by this throw, so a partly filled image is dropped and callers
// need no error value.
[[noreturn]] void Fail(const std::string& why) {
    throw EInvalidGraphic("Bitmap image is not valid: " + why);
}

// Built from single bytes, so it works at odd addresses and on machines of either byte order.
// These readers check no length; the caller must.
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
// The casts come before the shifts because a top byte of 0x80 or more, shifted by 24 as an int,
// would not fit.
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
int32_t S32(const uint8_t* p) {
    return static_cast<int32_t>(U32(p));
}

void Put16(std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}
// Lowest byte first, the reverse of U32: 54 is written as 36 00 00 00 in hex.
void Put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// One channel of a bit-field pixel, scaled to 8 bits.
struct Field {
    uint32_t Mask = 0;
    int Shift = 0;
    uint32_t Max = 0;
    // Mask 0xF800 gives Shift 11 and Max 31. A zero mask returns early with Max 0, since the
    // search for its lowest set bit would not end.
    explicit Field(uint32_t mask = 0) : Mask(mask) {
        if (mask == 0) return;
        while (((mask >> Shift) & 1u) == 0)
            ++Shift;
        Max = mask >> Shift;
        // Masks with holes are read up to their first gap.
        uint32_t contiguous = 0;
        while (contiguous < 32 && ((Max >> contiguous) & 1u))
            ++contiguous;
        // A shift by 32 is undefined, so a full mask is handled apart. With holes, a shifted mask
        // of binary 101 has one contiguous bit and Max becomes 1.
        Max = contiguous >= 32 ? 0xFFFFFFFFu : ((1u << contiguous) - 1);
    }
    uint32_t Get(uint32_t pixel) const {
        if (Max == 0) return 0;
        // Held in 64 bits because a wide channel times 255 overflows 32.
        const uint64_t v = (pixel >> Shift) & Max;
        // Adding Max / 2 rounds to the nearest value: in a 5-bit channel 16 becomes 132 and 31
        // becomes 255.
        return static_cast<uint32_t>((v * 255 + Max / 2) / Max);
    }
};

struct Header {
    // Wide enough to negate the lowest 32-bit height without overflow.
    int64_t Width = 0, Height = 0;
    bool TopDown = false;
    uint32_t Bpp = 0, Compression = BI_RGB;
    uint32_t SizeImage = 0, ColorsUsed = 0;
    // Offsets count from the start of the info header, not from the start of a file.
    size_t HeaderSize = 0, PaletteOffset = 0, PaletteEntrySize = 4, PaletteCount = 0;
    // Red, green, blue, alpha; 0 means the pixel has no such channel.
    uint32_t Masks[4] = {0, 0, 0, 0};
};

// Tests the length before each group of reads. On return the size is positive and within the
// limit, depth and compression fit together and the palette lies inside the n bytes; the decoding
// steps rely on this without testing again.
Header ReadHeader(const uint8_t* d, size_t n, bool icon) {
    Header h;
    if (n < 4) Fail("truncated header");
    h.HeaderSize = U32(d);
    // This short form has unsigned sizes, 3-byte palette entries and no compression or colour
    // count, so those keep their defaults: uncompressed with a full palette.
    if (h.HeaderSize == 12) {
        if (n < 12) Fail("truncated header");
        h.Width = U16(d + 4);
        h.Height = U16(d + 6);
        h.Bpp = U16(d + 10);
        h.PaletteEntrySize = 3;
    } else if (h.HeaderSize >= 40 && h.HeaderSize <= 4096) {
        if (n < h.HeaderSize) Fail("truncated header");
        // Longer headers begin with the same 40 bytes, so these reads serve them all.
        h.Width = S32(d + 4);
        const int32_t height = S32(d + 8);
        h.Height = height;
        h.Bpp = U16(d + 14);
        h.Compression = U32(d + 16);
        h.SizeImage = U32(d + 20);
        h.ColorsUsed = U32(d + 32);
    } else {
        Fail("unknown header size " + std::to_string(h.HeaderSize));
    }
    // A negative height means the rows are stored from the top down; from here on only the flag
    // carries that.
    if (h.Height < 0) {
        h.TopDown = true;
        h.Height = -h.Height;
    }
    // An icon's height covers the colour rows and the mask rows, so 64 means 32. Halving before
    // the next check makes a height of 1 fail as 0.
    if (icon) h.Height /= 2;
    if (h.Width <= 0 || h.Height <= 0) Fail("width and height must be positive");
    // Checked before an image is allocated. Both sides are known to be positive, so the casts keep
    // their values and the product fits 64 bits.
    if (static_cast<uint64_t>(h.Width) * static_cast<uint64_t>(h.Height) > kMaxPixels)
        Fail("image of " + std::to_string(h.Width) + " x " + std::to_string(h.Height) +
             " pixels is too large (more than " + std::to_string(kMaxPixels) + " pixels)");
    switch (h.Bpp) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        Fail("unsupported colour depth of " + std::to_string(h.Bpp) + " bits");
    }
    const uint32_t c = h.Compression;
    const bool ok = c == BI_RGB || (c == BI_RLE8 && h.Bpp == 8) || (c == BI_RLE4 && h.Bpp == 4) ||
                    ((c == BI_BITFIELDS || c == BI_ALPHABITFIELDS) && (h.Bpp == 16 || h.Bpp == 32));
    if (!ok)
        Fail("unsupported compression " + std::to_string(c) + " for " + std::to_string(h.Bpp) +
             " bits");
    // DecodeRle counts rows from the bottom and does not look at TopDown.
    if ((c == BI_RLE8 || c == BI_RLE4) && h.TopDown) Fail("compressed bitmaps cannot be top-down");

    size_t pos = h.HeaderSize;
    if (c == BI_BITFIELDS || c == BI_ALPHABITFIELDS) {
        const size_t count = c == BI_ALPHABITFIELDS ? 4 : 3;
        // From 52 bytes on the header itself holds the masks, so pos stays put. After a shorter
        // header they follow it, three or four of them, and push the palette back by 12 or 16
        // bytes.
        if (h.HeaderSize >= 52) {
            for (size_t i = 0; i < 3; ++i)
                h.Masks[i] = U32(d + 40 + 4 * i);
            if (h.HeaderSize >= 56) h.Masks[3] = U32(d + 52);
        } else {
            if (n < pos + 4 * count) Fail("truncated colour masks");
            for (size_t i = 0; i < count; ++i)
                h.Masks[i] = U32(d + pos + 4 * i);
            pos += 4 * count;
        }
    } else if (h.Bpp == 16) {
        // Without masks a 16-bit pixel has 5 bits per channel and its top bit goes unread. Setting
        // them here lets DecodeUncompressed treat it like a bit-field image.
        h.Masks[0] = 0x7C00, h.Masks[1] = 0x03E0, h.Masks[2] = 0x001F;
    }
    h.PaletteOffset = pos;
    if (h.Bpp <= 8) {
        const size_t full = size_t(1) << h.Bpp;
        if (h.ColorsUsed > full)
            Fail("palette of " + std::to_string(h.ColorsUsed) + " colours for " +
                 std::to_string(h.Bpp) + " bits");
        // Zero stands for the full palette, 256 entries at 8 bits.
        h.PaletteCount = h.ColorsUsed != 0 ? h.ColorsUsed : full;
    } else {
        // An optional optimisation palette that only moves the pixel data.
        if (h.ColorsUsed > 256) Fail("palette of " + std::to_string(h.ColorsUsed) + " colours");
        h.PaletteCount = h.ColorsUsed;
    }
    if (n < h.PaletteOffset + h.PaletteCount * h.PaletteEntrySize) Fail("truncated palette");
    return h;
}

std::vector<QRgb> ReadPalette(const Header& h, const uint8_t* d) {
    std::vector<QRgb> pal;
    if (h.Bpp > 8) return pal;
    pal.reserve(h.PaletteCount);
    for (size_t i = 0; i < h.PaletteCount; ++i) {
        const uint8_t* e = d + h.PaletteOffset + i * h.PaletteEntrySize;
        // Entries are stored blue, green, red. A fourth byte, where there is one, is skipped and
        // the colour is opaque.
        pal.push_back(qRgb(e[2], e[1], e[0]));
    }
    return pal;
}

QImage NewImage(const Header& h) {
    // QImage leaves new pixels uninitialised, so each decoder has to write all of them. Indexed
    // images are expanded to the same 32-bit format.
    QImage img(static_cast<int>(h.Width), static_cast<int>(h.Height), QImage::Format_ARGB32);
    if (img.isNull())
        Fail("out of memory for " + std::to_string(h.Width) + " x " + std::to_string(h.Height) +
             " pixels");
    // The resolution fields of the header are not read; each decoded image gets this density.
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    return img;
}

// Indexes beyond the palette show as black, as the host's device drivers do.
inline QRgb PaletteColor(const std::vector<QRgb>& pal, uint32_t index) {
    // At 8 bits with 16 colours used, a pixel of 200 lands here without reading past the palette.
    return index < pal.size() ? pal[index] : qRgb(0, 0, 0);
}

// Does no bounds checks of its own: the caller must have made sure that stride times height bytes
// are there.
void DecodeUncompressed(const Header& h, const std::vector<QRgb>& pal, const uint8_t* bits,
                        size_t stride, QImage& img) {
    const int w = static_cast<int>(h.Width), height = static_cast<int>(h.Height);
    const Field r(h.Masks[0]), g(h.Masks[1]), b(h.Masks[2]), a(h.Masks[3]);
    const bool plain32 = h.Bpp == 32 && h.Compression == BI_RGB;
    bool anyAlpha = false;
    for (int y = 0; y < height; ++y) {
        // Bottom-up data has its last row first, so row 0 of the image comes from stored row
        // height - 1.
        const uint8_t* row = bits + stride * static_cast<size_t>(h.TopDown ? y : height - 1 - y);
        auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            switch (h.Bpp) {
            case 1:
                // The leftmost pixel is the highest bit: pixel 9 is in byte 1, shifted by 6.
                out[x] = PaletteColor(pal, (row[x >> 3] >> (7 - (x & 7))) & 1);
                break;
            case 4:
                // An even x takes the high half of the byte, an odd x the low half.
                out[x] = PaletteColor(pal, (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF);
                break;
            case 8:
                out[x] = PaletteColor(pal, row[x]);
                break;
            case 24: {
                const uint8_t* p = row + 3 * x;
                out[x] = qRgb(p[2], p[1], p[0]);
                break;
            }
            case 16:
            case 32: {
                if (plain32) {
                    const uint8_t* p = row + 4 * x;
                    out[x] = qRgba(p[2], p[1], p[0], p[3]);
                    anyAlpha = anyAlpha || p[3] != 0;
                    break;
                }
                const uint32_t v = h.Bpp == 16 ? U16(row + 2 * x) : U32(row + 4 * x);
                // Get answers 0 for a missing mask, which as alpha would hide the whole image,
                // hence the explicit 255.
                out[x] = qRgba(static_cast<int>(r.Get(v)), static_cast<int>(g.Get(v)),
                               static_cast<int>(b.Get(v)),
                               a.Mask != 0 ? static_cast<int>(a.Get(v)) : 255);
                break;
            }
            }
        }
    }
    // The fourth byte of plain 32-bit pixels is unused by most writers: all zero means opaque.
    if (plain32 && !anyAlpha)
        for (int y = 0; y < height; ++y) {
            auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < w; ++x)
                out[x] |= 0xFF000000u;
        }
}

// Run-length encoded 8- and 4-bit data (always bottom-up). Answers the bytes used.
size_t DecodeRle(const Header& h, const std::vector<QRgb>& pal, const uint8_t* bits, size_t n,
                 QImage& img) {
    // The check below passes sizes up to 1048576 pixels whatever the length; beyond that, 2000
    // bytes allow 2048000 pixels.
    const int64_t w = h.Width, height = h.Height;
    // A few bytes may legally describe a large empty area; beyond this ratio the size is absurd.
    if (static_cast<uint64_t>(w * height) >
        std::max<uint64_t>(uint64_t(1) << 20, uint64_t(n) * 1024))
        Fail("compressed data too short for " + std::to_string(w) + " x " + std::to_string(height) +
             " pixels");
    // Pixels that a delta or an early end of line skips are never written and keep colour 0.
    img.fill(PaletteColor(pal, 0));
    const bool four = h.Compression == BI_RLE4;
    int64_t x = 0, y = 0; // y counts rows from the bottom
    size_t i = 0;
    // Drops pixels outside the image but still advances x, so an overlong run is cut at the right
    // edge and does not wrap into the next row.
    auto put = [&](uint32_t index) {
        if (x < w && y < height)
            reinterpret_cast<QRgb*>(img.scanLine(static_cast<int>(height - 1 - y)))[x] =
                PaletteColor(pal, index);
        ++x;
    };
    while (true) {
        // The loop ends only at an end-of-bitmap mark or with an exception. Each pass uses at
        // least two bytes, so damaged data cannot keep it going.
        if (i + 2 > n) Fail("compressed data ends without an end-of-bitmap mark");
        const uint8_t count = bits[i], value = bits[i + 1];
        i += 2;
        if (count > 0) {
            // In 4-bit data the two halves of value alternate: a count of 3 with 0x12 gives 1, 2,
            // 1.
            for (int k = 0; k < count; ++k)
                put(four ? ((k & 1) ? (value & 0xF) : (value >> 4)) : value);
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of bitmap
            return i;
        } else if (value == 2) { // delta
            if (i + 2 > n) Fail("truncated compressed data");
            // Moves right and up, as y counts from the bottom. Both bytes are unsigned, so a delta
            // never goes back.
            x += bits[i];
            y += bits[i + 1];
            i += 2;
        } else { // absolute run of value pixels, padded to 16 bits
            const size_t bytes = four ? (value + 1) / 2 : value;
            // Five 4-bit pixels take 3 bytes and are padded to 4. Adding the unpadded length to i
            // would put the next pair out of step.
            const size_t padded = (bytes + 1) & ~size_t(1);
            if (i + padded > n) Fail("truncated compressed data");
            for (int k = 0; k < value; ++k)
                put(four ? ((k & 1) ? (bits[i + k / 2] & 0xF) : (bits[i + k / 2] >> 4))
                         : bits[i + k]);
            i += padded;
        }
        // Equality is allowed because the last row may close with an end-of-line mark before the
        // end of the bitmap; put() writes nothing there.
        if (y > height) Fail("compressed data runs past the last row");
    }
}

// Decodes the DIB at d; bitsOffset is where the colour bits start (0: right after the palette).
// Answers the image; end receives the offset just past the data used.
QImage DecodeDib(const uint8_t* d, size_t n, size_t bitsOffset, bool icon, size_t& end) {
    // The header comes first because the palette, the image size and the position of the pixels
    // all derive from it.
    const Header h = ReadHeader(d, n, icon);
    const std::vector<QRgb> pal = ReadPalette(h, d);
    const size_t paletteEnd = h.PaletteOffset + h.PaletteCount * h.PaletteEntrySize;
    // An offset inside the header or palette, or past the data, is replaced by the palette end:
    // with a 40-byte header and 256 colours, 500 becomes 1064.
    if (bitsOffset == 0 || bitsOffset < paletteEnd || bitsOffset >= n) bitsOffset = paletteEnd;
    QImage img = NewImage(h);
    if (h.Compression == BI_RLE8 || h.Compression == BI_RLE4) {
        end = bitsOffset + DecodeRle(h, pal, d + bitsOffset, n - bitsOffset, img);
        return img;
    }
    // Rows are padded to 4 bytes: 5 pixels of 24 bits need 15 bytes and take 16.
    const uint64_t stride = ((static_cast<uint64_t>(h.Width) * h.Bpp + 31) / 32) * 4;
    const uint64_t bytes = stride * static_cast<uint64_t>(h.Height);
    // Compares with the bytes left instead of adding to the offset, so a huge size cannot overflow
    // the sum.
    if (bitsOffset > n || bytes > n - bitsOffset)
        Fail("pixel data truncated (" + std::to_string(n > bitsOffset ? n - bitsOffset : 0) +
             " of " + std::to_string(bytes) + " bytes)");
    DecodeUncompressed(h, pal, d + bitsOffset, static_cast<size_t>(stride), img);
    end = bitsOffset + static_cast<size_t>(bytes);
    if (icon) {
        // The AND mask: set bits are transparent. Images with their own alpha ignore it.
        const uint64_t maskStride = ((static_cast<uint64_t>(h.Width) + 31) / 32) * 4;
        const uint64_t maskBytes = maskStride * static_cast<uint64_t>(h.Height);
        bool hasAlpha = false;
        // Plain 32-bit pixels whose fourth bytes were all zero have been made opaque by now, so
        // such an icon counts as having no alpha and uses its mask.
        if (h.Bpp == 32)
            for (int y = 0; y < img.height() && !hasAlpha; ++y) {
                const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
                for (int x = 0; x < img.width(); ++x)
                    if (qAlpha(row[x]) != 255) {
                        hasAlpha = true;
                        break;
                    }
            }
        // An icon that ends before its mask is complete is accepted and stays as decoded.
        if (!hasAlpha && maskBytes <= n - end) {
            const uint8_t* mask = d + end;
            for (int y = 0; y < img.height(); ++y) {
                const uint8_t* row = mask + maskStride * static_cast<size_t>(img.height() - 1 - y);
                auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
                for (int x = 0; x < img.width(); ++x)
                    if ((row[x >> 3] >> (7 - (x & 7))) & 1) out[x] = 0;
            }
            end += static_cast<size_t>(maskBytes);
        }
    }
    return img;
}

} // namespace

QImage DecodeBmpFile(const uint8_t* data, size_t size, size_t& consumed) {
    // Cleared first, so it is 0 for empty data and after an exception. Empty data gives a null
    // image and is no error.
    consumed = 0;
    if (size == 0) return QImage();
    // The file header takes 14 bytes and the smallest info header 12.
    if (size < 14 + 12) Fail("truncated file header");
    if (data[0] != 'B' || data[1] != 'M') Fail("missing 'BM' signature");
    const uint32_t fileSize = U32(data + 2);
    const uint32_t offBits = U32(data + 10);
    size_t end = 0;
    // The file counts the offset from its own start, DecodeDib from the info header: 54 becomes
    // 40. A value below 14 becomes 0, meaning right after the palette.
    QImage img = DecodeDib(data + 14, size - 14, offBits >= 14 ? offBits - 14 : 0, false, end);
    consumed = 14 + end;
    // Trailing parts (colour profiles) that the file size covers belong to the file too.
    if (fileSize > consumed && fileSize <= size) consumed = fileSize;
    return img;
}

QImage DecodeIconDib(const uint8_t* data, size_t size) {
    size_t end = 0;
    return DecodeDib(data, size, 0, true, end);
}

namespace {
// Writes exactly 40 bytes, a length both encoders build into their sizes and offsets. The positive
// height announces bottom-up rows, the order PutPixels uses.
void PutInfoHeader(std::string& s, int w, int h, int bpp, uint32_t sizeImage) {
    Put32(s, 40);
    Put32(s, static_cast<uint32_t>(w));
    Put32(s, static_cast<uint32_t>(h));
    Put16(s, 1);
    Put16(s, static_cast<uint16_t>(bpp));
    Put32(s, BI_RGB);
    Put32(s, sizeImage);
    Put32(s, 0); // pixels per metre: unspecified
    Put32(s, 0);
    Put32(s, 0); // colours used
    Put32(s, 0); // colours important
}

// Needs an image in Format_ARGB32, since it reads each scan line as QRgb values, and a bpp of 24
// or 32.
void PutPixels(std::string& s, const QImage& img, int bpp) {
    const int w = img.width(), h = img.height();
    const size_t stride = ((static_cast<size_t>(w) * bpp + 31) / 32) * 4;
    // Reused for each row. The loop writes only pixel bytes, so the padding at the end stays zero.
    std::string row(stride, '\0');
    for (int y = h - 1; y >= 0; --y) {
        const auto* in = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb c = in[x];
            char* p = row.data() + static_cast<size_t>(x) * (bpp / 8);
            p[0] = static_cast<char>(qBlue(c));
            p[1] = static_cast<char>(qGreen(c));
            p[2] = static_cast<char>(qRed(c));
            if (bpp == 32) p[3] = static_cast<char>(qAlpha(c));
        }
        s += row;
    }
}
} // namespace

std::string EncodeBmpFile(const QImage& source, int bitsPerPixel) {
    if (source.isNull() || source.width() <= 0 || source.height() <= 0) return {};
    const QImage img = source.format() == QImage::Format_ARGB32
                           ? source
                           : source.convertToFormat(QImage::Format_ARGB32);
    // Each value other than 24 means 32 bits.
    const int bpp = bitsPerPixel == 24 ? 24 : 32;
    const size_t stride = ((static_cast<size_t>(img.width()) * bpp + 31) / 32) * 4;
    const size_t bits = stride * static_cast<size_t>(img.height());
    std::string s;
    s.reserve(54 + bits);
    s += "BM";
    // The 14-byte file header and the 40-byte info header make 54. A 2 x 2 image at 24 bits has a
    // stride of 8, so 16 bytes of pixels and 70 in all.
    Put32(s, static_cast<uint32_t>(54 + bits));
    Put32(s, 0); // reserved
    Put32(s, 54);
    PutInfoHeader(s, img.width(), img.height(), bpp, static_cast<uint32_t>(bits));
    PutPixels(s, img, bpp);
    return s;
}

std::string EncodeIcoFile(const QImage& source) {
    if (source.isNull() || source.width() <= 0 || source.height() <= 0) return {};
    const QImage img = source.format() == QImage::Format_ARGB32
                           ? source
                           : source.convertToFormat(QImage::Format_ARGB32);
    const int w = img.width(), h = img.height();
    // Rows of 32-bit pixels are multiples of 4 bytes already, so they need no padding, unlike the
    // mask rows below.
    const size_t xorBytes = static_cast<size_t>(w) * 4 * static_cast<size_t>(h);
    const size_t maskStride = ((static_cast<size_t>(w) + 31) / 32) * 4;
    const size_t maskBytes = maskStride * static_cast<size_t>(h);
    // For 16 x 16 pixels this is 40 + 1024 + 64 = 1128, and 1150 with the 22 bytes in front.
    const size_t dibBytes = 40 + xorBytes + maskBytes;
    std::string s;
    s.reserve(22 + dibBytes);
    Put16(s, 0);                              // reserved
    Put16(s, 1);                              // type: icon
    Put16(s, 1);                              // one image
    s += static_cast<char>(w >= 256 ? 0 : w); // 0 stands for 256 (and beyond)
    s += static_cast<char>(h >= 256 ? 0 : h);
    s += '\0';    // colour count (no palette)
    s += '\0';    // reserved
    Put16(s, 1);  // planes
    Put16(s, 32); // bits per pixel
    Put32(s, static_cast<uint32_t>(dibBytes));
    Put32(s, 22); // offset of the image
    // The doubled height counts the mask rows as well; DecodeDib halves it again for icons.
    PutInfoHeader(s, w, 2 * h, 32, static_cast<uint32_t>(xorBytes + maskBytes));
    PutPixels(s, img, 32);
    std::string row(maskStride, '\0');
    for (int y = h - 1; y >= 0; --y) {
        // Bits are only ever set below, so those of the previous row must be cleared first.
        std::fill(row.begin(), row.end(), '\0');
        const auto* in = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        // Only an alpha of exactly 0 sets a mask bit; partly transparent pixels rely on their own
        // alpha. Pixel 10 sets 0x20 in byte 1.
        for (int x = 0; x < w; ++x)
            if (qAlpha(in[x]) == 0)
                row[static_cast<size_t>(x >> 3)] |= static_cast<char>(0x80 >> (x & 7));
        s += row;
    }
    return s;
}

} // namespace vq::dib
