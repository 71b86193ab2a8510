// Bitmaps, icons, other picture formats and JPEG encoding over QImage; the file forms are read
// and written by dib.cpp (BMP, ICO) and by Qt's image plug-ins (PNG, GIF, JPEG, ...).
#include "kolvex/platform/bitmap.h"

#include "kolvex/platform/filecheck.h"

#include "kolvex/platform/canvas.h"
#include "kolvex/platform/dib_p.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/stream.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <vector>

namespace vq {

namespace {

// 96 / 0.0254 metres per inch = 3779.5, rounded up, as Qt takes whole dots per metre.
constexpr int kDotsPerMeter96 = 3780; // 96 pixels per inch

// Gives 32-bit ARGB pixels. SetSize copies width * 4 bytes per row and TBitmap::Draw reads rows as
// QRgb, so both count on this format.
QImage Normalized(const QImage& image) {
    QImage img = image.format() == QImage::Format_ARGB32
                     ? image
                     : image.convertToFormat(QImage::Format_ARGB32);
    img.setDotsPerMeterX(kDotsPerMeter96);
    img.setDotsPerMeterY(kDotsPerMeter96);
    return img;
}

// A side of zero or less gives a null image, which is how an empty bitmap is held. A failed
// allocation raises instead, so the two cases are not confused.
QImage WhiteImage(int32_t w, int32_t h) {
    if (w <= 0 || h <= 0) return QImage();
    QImage img(w, h, QImage::Format_ARGB32);
    if (img.isNull())
        throw EInvalidGraphic("Out of memory for a bitmap of " + std::to_string(w) + " x " +
                              std::to_string(h) + " pixels");
    // All bits set is white with alpha 255, so new bitmaps are opaque.
    img.fill(0xFFFFFFFFu);
    img.setDotsPerMeterX(kDotsPerMeter96);
    img.setDotsPerMeterY(kDotsPerMeter96);
    return img;
}

// The rest of a stream, read once; pictures are parsed from memory.
std::vector<uint8_t> ReadRest(TStream& stream) {
    // A negative count would turn into a huge size_t below, so it is cut to zero.
    const int64_t n = std::max<int64_t>(0, stream.Remaining());
    std::vector<uint8_t> bytes(static_cast<size_t>(n));
    stream.ReadBuffer(bytes.data(), n);
    return bytes;
}

void DrawImage(TCanvas& canvas, const TRect& r, const QImage& image) {
    if (image.isNull() || r.Width() <= 0 || r.Height() <= 0) return;
    QPainter& p = canvas.Painter();
    if (!p.isActive()) return;
    // Set on each call, so that a mode left on the painter by other drawing does not decide how
    // the image blends.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawImage(QRect(r.Left, r.Top, r.Width(), r.Height()), image);
}

QImage ReadWithQt(const QByteArray& bytes, std::string& format, const char* what) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The bytes come without a file name, so the content itself has to tell the format.
    reader.setDecideFormatFromContent(true);
    format = reader.format().toLower().toStdString();
    const QSize size = reader.size();
    // Checked before read() so that an oversized picture is refused before its pixels are decoded.
    // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32. When the plug-in
    // cannot tell the size beforehand, this check is passed over.
    if (size.isValid() &&
        static_cast<uint64_t>(size.width()) * static_cast<uint64_t>(size.height()) >
            kMaxPicturePixels)
        throw EInvalidGraphic(std::string(what) + " of " + std::to_string(size.width()) + " x " +
                              std::to_string(size.height()) + " pixels is too large (more than " +
                              std::to_string(kMaxPicturePixels) + " pixels)");
    QImage img = reader.read();
    if (img.isNull())
        throw EInvalidGraphic(std::string(what) +
                              " is not valid: " + reader.errorString().toStdString());
    return img;
}

} // namespace

// ---- TGraphic ----

void TGraphic::SaveToFile(const std::string& fileName) const {
    // The picture is encoded in memory first, so an encoding error is raised before the file is
    // touched.
    TMemoryStream m;
    SaveToStream(m);
    m.SaveToFile(fileName);
}

void TGraphic::LoadFromFile(const std::string& fileName) {
    CheckFileToRead(fileName, kMaxPictureFileBytes, "a picture file");
    TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(f);
}

void TGraphic::Draw(TCanvas& canvas, const TRect& r) const {
    if (!Empty()) DrawImage(canvas, r, ToImage());
}

// ---- TBitmap ----

TBitmap::TBitmap() : FImage(std::make_unique<QImage>()) {}

TBitmap::TBitmap(int32_t width, int32_t height)
    : FImage(std::make_unique<QImage>(WhiteImage(width, height))) {}

TBitmap::~TBitmap() = default;

// Going through ToImage flushes what was painted on the other bitmap. The canvas is not copied;
// the new bitmap makes its own on first use.
TBitmap::TBitmap(const TBitmap& other)
    : TGraphic(other), FImage(std::make_unique<QImage>(other.ToImage())),
      FPixelFormat(other.FPixelFormat), FTransparentColor(other.FTransparentColor),
      FTransparentMode(other.FTransparentMode) {}

TBitmap& TBitmap::operator=(const TBitmap& other) {
    if (this != &other) {
        // Replace keeps this bitmap's canvas and points it at the new pixels, so a reference got
        // earlier from Canvas() still refers to this bitmap.
        Replace(other.ToImage());
        SetTransparent(other.GetTransparent());
        FPixelFormat = other.FPixelFormat;
        FTransparentColor = other.FTransparentColor;
        FTransparentMode = other.FTransparentMode;
    }
    return *this;
}

// Painting may still be pending in the canvas, so methods that read or hand out pixels call this
// first; without it they could see an older picture.
void TBitmap::FlushCanvas() const {
    if (FCanvas) FCanvas->Flush();
}

// The new picture goes into the same QImage object, whose address the canvas holds. The order
// matters: painting on the old pixels ends first, then the image changes, then the canvas is set
// on it again.
void TBitmap::Replace(QImage image) {
    FlushCanvas();
    *FImage = std::move(image);
    if (FCanvas) FCanvas->SetDevice(FImage.get());
}

int32_t TBitmap::GetWidth() const {
    return FImage->width();
}
int32_t TBitmap::GetHeight() const {
    return FImage->height();
}

// Keeps the top left part that fits both sizes and leaves the added area white. Negative sizes
// count as zero and make the bitmap empty.
void TBitmap::SetSize(int32_t width, int32_t height) {
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == GetWidth() && height == GetHeight()) return;
    FlushCanvas();
    QImage img = WhiteImage(width, height);
    if (!img.isNull() && !FImage->isNull()) {
        const int w = std::min(width, GetWidth()), h = std::min(height, GetHeight());
        // From 10 x 4 to 6 x 8, w is 6 and h is 4: four rows of 24 bytes are copied and rows 4 to
        // 7 stay white. Rows go one at a time because the two images differ in line length.
        for (int y = 0; y < h; ++y)
            std::memcpy(img.scanLine(y), FImage->constScanLine(y), static_cast<size_t>(w) * 4);
    }
    Replace(std::move(img));
}

// The pointer is good only while the image keeps its pixels: a resize, a load or an assignment
// puts others in their place.
uint8_t* TBitmap::ScanLine(int32_t row) {
    if (row < 0 || row >= GetHeight()) throw EInvalidGraphic("Scan line index out of range");
    FlushCanvas();
    return FImage->scanLine(row);
}

const uint8_t* TBitmap::ScanLine(int32_t row) const {
    if (row < 0 || row >= GetHeight()) throw EInvalidGraphic("Scan line index out of range");
    FlushCanvas();
    return FImage->constScanLine(row);
}

// Made on first use, so bitmaps that are never painted on carry no canvas. It holds the address of
// the QImage, which therefore must not be replaced by another object.
TCanvas& TBitmap::Canvas() {
    if (!FCanvas) FCanvas = std::make_unique<TCanvas>(FImage.get());
    return *FCanvas;
}

QImage& TBitmap::Image() {
    FlushCanvas();
    return *FImage;
}

// The returned image shares its pixels with the bitmap until one side changes them, so the call is
// cheap.
QImage TBitmap::ToImage() const {
    FlushCanvas();
    return *FImage;
}

// A fixed colour counts only in tmFixed mode and when it is not clDefault; otherwise the bottom
// left pixel decides, (0, 39) in a bitmap 40 rows high. An empty bitmap has no such pixel and
// answers white.
TColor TBitmap::EffectiveTransparentColor() const {
    if (FTransparentMode == tmFixed && FTransparentColor != clDefault)
        return ColorToRGB(FTransparentColor);
    if (FImage->isNull()) return clWhite;
    FlushCanvas();
    const QRgb c = FImage->pixel(0, GetHeight() - 1);
    return RGB(static_cast<uint8_t>(qRed(c)), static_cast<uint8_t>(qGreen(c)),
               static_cast<uint8_t>(qBlue(c)));
}

void TBitmap::Draw(TCanvas& canvas, const TRect& r) const {
    if (Empty()) return;
    if (!GetTransparent()) {
        DrawImage(canvas, r, ToImage());
        return;
    }
    const TColor t = EffectiveTransparentColor();
    // The alpha byte is masked off here and in the loop, so pixels match by colour alone.
    const QRgb key = qRgb(GetRValue(t), GetGValue(t), GetBValue(t)) & 0x00FFFFFFu;
    // A deep copy, as the loop below clears pixels that must stay in the bitmap itself.
    QImage img = ToImage().copy();
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        // A value of 0 has alpha 0, so the source-over drawing in DrawImage leaves the canvas as
        // it was there.
        for (int x = 0; x < img.width(); ++x)
            if ((row[x] & 0x00FFFFFFu) == key) row[x] = 0;
    }
    DrawImage(canvas, r, img);
}

void TBitmap::Assign(const QImage& image) {
    Replace(image.isNull() ? QImage() : Normalized(image));
}

void TBitmap::Assign(const TGraphic& graphic) {
    // Another bitmap is copied whole, with its pixel format and transparency settings.
    if (const auto* b = dynamic_cast<const TBitmap*>(&graphic)) {
        *this = *b;
        return;
    }
    // Other pictures are drawn onto white at their own size, as the host does.
    QImage img = WhiteImage(graphic.GetWidth(), graphic.GetHeight());
    if (!img.isNull()) {
        // The block ends the painter before the image is moved into the bitmap.
        QPainter p(&img);
        p.drawImage(0, 0, graphic.ToImage());
    }
    Replace(std::move(img));
    // Clear parts have been blended with white by now, so no colour is left to be treated as
    // transparent.
    SetTransparent(false);
}

void TBitmap::SaveToStream(TStream& stream) const {
    const std::string bytes = dib::EncodeBmpFile(ToImage(), FPixelFormat == pf24bit ? 24 : 32);
    stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// Reads to the end of the stream, then steps back to just behind the bitmap: with a start of 100
// and 1078 bytes consumed, the position becomes 1178. Decoding comes before Replace, so if it
// raises the old picture stays.
void TBitmap::LoadFromStream(TStream& stream) {
    const int64_t start = stream.GetPosition();
    const std::vector<uint8_t> bytes = ReadRest(stream);
    size_t consumed = 0;
    QImage img = dib::DecodeBmpFile(bytes.data(), bytes.size(), consumed);
    stream.SetPosition(start + static_cast<int64_t>(consumed));
    Replace(std::move(img));
    FPixelFormat = pf32bit;
}

// The stored form is a 32-bit byte count followed by a BMP file. Since exactly that many bytes are
// read, the stream ends behind the block even if the decoder consumes fewer.
void TBitmap::ReadData(TStream& stream) {
    const int32_t count = stream.ReadInt32();
    // Checked before the buffer is allocated, so a damaged count cannot ask for more memory than
    // the stream has data.
    if (count < 0 || count > stream.Remaining())
        throw EInvalidGraphic("Bitmap image is not valid: stored size of " + std::to_string(count) +
                              " bytes exceeds the data");
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    stream.ReadBuffer(bytes.data(), count);
    size_t consumed = 0;
    QImage img = dib::DecodeBmpFile(bytes.data(), bytes.size(), consumed);
    Replace(std::move(img));
    FPixelFormat = pf32bit;
}

void TBitmap::WriteData(TStream& stream) const {
    // The count is written ahead of the bytes, so the file is built in memory first to learn its
    // size.
    TMemoryStream m;
    SaveToStream(m);
    stream.WriteInt32(static_cast<int32_t>(m.GetSize()));
    stream.WriteBuffer(m.Memory(), m.GetSize());
}

std::unique_ptr<TGraphic> TBitmap::Clone() const {
    return std::make_unique<TBitmap>(*this);
}

// ---- TIcon ----

namespace {

[[noreturn]] void IconFail(const std::string& why) {
    throw EInvalidGraphic("Icon image is not valid: " + why);
}

// Parses an ICO file; answers the largest image and the bytes the file occupies.
QImage DecodeIco(const std::vector<uint8_t>& d, size_t& consumed) {
    // Little-endian reads, low byte first: 0x34 0x12 gives 0x1234. Neither helper checks bounds,
    // so each use must come after a size check that covers it.
    auto u16 = [&](size_t o) { return static_cast<uint32_t>(d[o] | (d[o + 1] << 8)); };
    auto u32 = [&](size_t o) { return u16(o) | (u16(o + 2) << 16); };
    if (d.size() < 6) IconFail("truncated header");
    if (u16(0) != 0 || (u16(2) != 1 && u16(2) != 2)) IconFail("not an icon file");
    const size_t count = u16(4);
    if (count == 0) IconFail("no images");
    // The header takes 6 bytes and each directory entry 16, so a file with 3 images needs at least
    // 54 bytes here.
    if (d.size() < 6 + 16 * count) IconFail("truncated directory");
    // An index equal to count means that no image has been chosen yet.
    size_t best = count, end = 6 + 16 * count;
    uint64_t bestArea = 0;
    uint32_t bestBpp = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t e = 6 + 16 * i;
        // A side of 256 does not fit in one byte and is stored as 0.
        const uint32_t w = d[e] == 0 ? 256 : d[e], h = d[e + 1] == 0 ? 256 : d[e + 1];
        const uint32_t bpp = u16(e + 6);
        // Held in 64 bits so that the sum of two 32-bit values below cannot wrap round and pass
        // the range check.
        const uint64_t bytes = u32(e + 8), offset = u32(e + 12);
        // One bad entry refuses the whole file, even if another image would have been chosen.
        if (bytes == 0 || offset < 6 + 16 * count || offset + bytes > d.size())
            IconFail("image " + std::to_string(i + 1) + " lies outside the file");
        // The file reaches to the furthest end of its images, chosen or not, wherever they lie.
        end = std::max<size_t>(end, static_cast<size_t>(offset + bytes));
        const uint64_t area = uint64_t(w) * h;
        // The largest area wins, then the higher bit depth, then the earlier entry. Of 32 x 32 at
        // 8 bits, 32 x 32 at 32 bits and 16 x 16 at 32 bits, the second is taken.
        if (best == count || area > bestArea || (area == bestArea && bpp > bestBpp))
            best = i, bestArea = area, bestBpp = bpp;
    }
    const size_t e = 6 + 16 * best;
    const size_t bytes = u32(e + 8), offset = u32(e + 12);
    const uint8_t* p = d.data() + offset;
    QImage img;
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // An entry holds either a complete PNG file or a bare bitmap without a file header; the eight
    // signature bytes tell which.
    if (bytes >= 8 && std::equal(kPng, kPng + 8, p)) {
        std::string format;
        img =
            ReadWithQt(QByteArray(reinterpret_cast<const char*>(p), static_cast<qsizetype>(bytes)),
                       format, "Icon image");
        img = Normalized(img);
    } else {
        try {
            img = dib::DecodeIconDib(p, bytes);
        } catch (const EInvalidGraphic& ex) {
            // The decoder's own opening words are cut off, so the message speaks of an icon and
            // does not carry two prefixes.
            std::string why = ex.what();
            const std::string prefix = "Bitmap image is not valid: ";
            if (why.rfind(prefix, 0) == 0) why.erase(0, prefix.size());
            IconFail(why);
        }
    }
    consumed = end;
    return img;
}

} // namespace

TIcon::TIcon() : FImage(std::make_unique<QImage>()) {}
TIcon::~TIcon() = default;
TIcon::TIcon(const TIcon& other)
    : TGraphic(other), FBytes(other.FBytes), FImage(std::make_unique<QImage>(*other.FImage)) {}

int32_t TIcon::GetWidth() const {
    return FImage->width();
}
int32_t TIcon::GetHeight() const {
    return FImage->height();
}
QImage TIcon::ToImage() const {
    return *FImage;
}

// Writes the kept file bytes, so a loaded icon is saved with all its images and not just the one
// shown.
void TIcon::SaveToStream(TStream& stream) const {
    stream.WriteBuffer(FBytes.data(), static_cast<int64_t>(FBytes.size()));
}

void TIcon::LoadFromStream(TStream& stream) {
    const int64_t start = stream.GetPosition();
    const std::vector<uint8_t> bytes = ReadRest(stream);
    // No data at all is taken as an empty icon, not as an error.
    if (bytes.empty()) {
        FBytes.clear();
        *FImage = QImage();
        return;
    }
    size_t consumed = 0;
    // Decoded before either field changes, so a bad file leaves the icon as it was.
    QImage img = DecodeIco(bytes, consumed);
    stream.SetPosition(start + static_cast<int64_t>(consumed));
    FBytes.assign(reinterpret_cast<const char*>(bytes.data()), consumed);
    *FImage = std::move(img);
}

std::unique_ptr<TGraphic> TIcon::Clone() const {
    return std::make_unique<TIcon>(*this);
}

void TIcon::Assign(const QImage& image) {
    if (image.isNull()) {
        FBytes.clear();
        *FImage = QImage();
        return;
    }
    *FImage = Normalized(image);
    // The bytes are rebuilt along with the image, as SaveToStream writes only the bytes.
    FBytes = dib::EncodeIcoFile(*FImage);
}

// ---- TImageGraphic ----

TImageGraphic::TImageGraphic() : FImage(std::make_unique<QImage>()) {}
TImageGraphic::~TImageGraphic() = default;
TImageGraphic::TImageGraphic(const TImageGraphic& other)
    : TGraphic(other), FBytes(other.FBytes), FFormat(other.FFormat),
      FImage(std::make_unique<QImage>(*other.FImage)) {}

int32_t TImageGraphic::GetWidth() const {
    return FImage->width();
}
int32_t TImageGraphic::GetHeight() const {
    return FImage->height();
}
QImage TImageGraphic::ToImage() const {
    return *FImage;
}

void TImageGraphic::SaveToStream(TStream& stream) const {
    stream.WriteBuffer(FBytes.data(), static_cast<int64_t>(FBytes.size()));
}

// Takes everything up to the end of the stream as one picture, so nothing else may follow it
// there. The fields change only after decoding has succeeded.
void TImageGraphic::LoadFromStream(TStream& stream) {
    const std::vector<uint8_t> bytes = ReadRest(stream);
    std::string format;
    QImage img = ReadWithQt(QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                       static_cast<qsizetype>(bytes.size())),
                            format, "Picture image");
    *FImage = Normalized(img);
    FFormat = format;
    FBytes.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::unique_ptr<TGraphic> TImageGraphic::Clone() const {
    return std::make_unique<TImageGraphic>(*this);
}

// ---- TJPEGImage ----

TJPEGImage::TJPEGImage() : FImage(std::make_unique<QImage>()) {}
TJPEGImage::~TJPEGImage() = default;
TJPEGImage::TJPEGImage(const TJPEGImage& other)
    : TGraphic(other), FImage(std::make_unique<QImage>(*other.FImage)),
      FPixelFormat(other.FPixelFormat), FQuality(other.FQuality), FBytes(other.FBytes),
      FBytesQuality(other.FBytesQuality) {}

void TJPEGImage::Assign(const TBitmap& bitmap) {
    *FImage = bitmap.ToImage().convertToFormat(QImage::Format_RGB32);
    // The old encoded bytes no longer match the picture; with none kept, SaveToStream encodes the
    // new one.
    FBytes.clear();
}

int32_t TJPEGImage::GetWidth() const {
    return FImage->width();
}
int32_t TJPEGImage::GetHeight() const {
    return FImage->height();
}
QImage TJPEGImage::ToImage() const {
    return *FImage;
}

void TJPEGImage::SaveToStream(TStream& stream) const {
    // Bytes loaded at the present quality setting are written back as they are, which avoids a
    // second lossy compression. Loaded at 75 and set to 50, the picture is encoded anew; set back
    // to 75, the loaded bytes are used again.
    if (!FBytes.empty() && FBytesQuality == FQuality) {
        stream.WriteBuffer(FBytes.data(), static_cast<int64_t>(FBytes.size()));
        return;
    }
    if (FImage->isNull()) return;
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    // Values outside the range are brought to its ends: 0 becomes 1 and 150 becomes 100.
    writer.setQuality(std::clamp(FQuality, 1, 100));
    if (!writer.write(FImage->convertToFormat(QImage::Format_RGB888)))
        throw EInvalidGraphic("JPEG encoding failed: " + writer.errorString().toStdString());
    stream.WriteBuffer(out.constData(), out.size());
}

void TJPEGImage::LoadFromStream(TStream& stream) {
    const std::vector<uint8_t> bytes = ReadRest(stream);
    std::string format;
    QImage img = ReadWithQt(QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                       static_cast<qsizetype>(bytes.size())),
                            format, "JPEG image");
    // Read from the decoded image before the conversion to RGB32, after which grey pictures could
    // not be told from colour ones.
    FPixelFormat = img.format() == QImage::Format_Grayscale8 ? jf8Bit : jf24Bit;
    *FImage = img.convertToFormat(QImage::Format_RGB32);
    FBytes.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Notes the setting at load time, not the quality the file was made with; SaveToStream
    // compares against it.
    FBytesQuality = FQuality;
}

std::unique_ptr<TGraphic> TJPEGImage::Clone() const {
    return std::make_unique<TJPEGImage>(*this);
}

// ---- TPicture ----

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

// Chooses the class by the first bytes, then goes back so that the class reads its file from the
// beginning.
std::unique_ptr<TGraphic> TPicture::LoadGraphic(TStream& stream) {
    const int64_t start = stream.GetPosition();
    uint8_t head[4] = {0, 0, 0, 0};
    const int64_t got = stream.Read(head, 4);
    stream.SetPosition(start);
    if (got <= 0) throw EInvalidGraphic("Unknown picture file format (no data)");
    std::unique_ptr<TGraphic> g;
    // Each test also asks for enough bytes read, since the unread rest of head is zero and could
    // pass for data. What matches none of the three signatures is left to Qt's plug-ins.
    if (got >= 2 && head[0] == 'B' && head[1] == 'M')
        g = std::make_unique<TBitmap>();
    else if (got >= 4 && head[0] == 0 && head[1] == 0 && head[2] == 1 && head[3] == 0)
        g = std::make_unique<TIcon>();
    else if (got >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF)
        g = std::make_unique<TJPEGImage>();
    else
        g = std::make_unique<TImageGraphic>();
    g->LoadFromStream(stream);
    return g;
}

void TPicture::LoadFromStream(TStream& stream) {
    // Assigned only once loading has succeeded, so a failure keeps the former picture.
    FGraphic = LoadGraphic(stream);
}

void TPicture::LoadFromFile(const std::string& fileName) {
    CheckFileToRead(fileName, kMaxPictureFileBytes, "a picture file");
    TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(f);
}

} // namespace vq
