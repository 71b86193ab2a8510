// Pictures of the platform layer: 32-bit bitmaps with row access and the Windows BMP file form,
// icons in the ICO file form, pictures of any format Qt reads, and JPEG encoding.
#pragma once

#include "kolvex/platform/types.h"

#include <memory>
#include <string>

class QImage;

namespace vq {

class TCanvas;
class TStream;

enum TPixelFormat { pf1bit, pf4bit, pf8bit, pf24bit, pf32bit };

// Pictures read from data (BMP, ICO, PNG, JPEG and the rest) of more pixels than this, 8192 x
// 8192 or 256 MiB of 32-bit pixels, are refused: no picture on a page needs more, and a few
// bytes of compressed data may claim any size.
constexpr uint64_t kMaxPicturePixels = uint64_t(1) << 26;
enum TTransparentMode { tmAuto, tmFixed };

class TGraphic {
public:
    virtual ~TGraphic() = default;
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    virtual bool Empty() const { return GetWidth() <= 0 || GetHeight() <= 0; }
    // The picture as 32-bit ARGB pixels (premultiplied where transparent).
    virtual QImage ToImage() const = 0;
    // The file form (BMP file, ICO file, PNG, JPEG ...). Damaged data raise EInvalidGraphic
    // and leave the picture as it was.
    virtual void SaveToStream(TStream& stream) const = 0;
    virtual void LoadFromStream(TStream& stream) = 0;
    void SaveToFile(const std::string& fileName) const;
    void LoadFromFile(const std::string& fileName);
    // The stored-data form used in component data: for bitmaps a 32-bit byte count followed by
    // the file form; for other graphics the file form.
    virtual void ReadData(TStream& stream) { LoadFromStream(stream); }
    virtual void WriteData(TStream& stream) const { SaveToStream(stream); }
    // Draws stretched into r of canvas.
    virtual void Draw(TCanvas& canvas, const TRect& r) const;
    virtual std::unique_ptr<TGraphic> Clone() const = 0;

    bool GetTransparent() const { return FTransparent; }
    void SetTransparent(bool v) { FTransparent = v; }

private:
    bool FTransparent = false;
};

class TBitmap : public TGraphic {
public:
    TBitmap();
    TBitmap(int32_t width, int32_t height); // 32 bits per pixel, white
    ~TBitmap() override;
    TBitmap(const TBitmap& other);
    TBitmap& operator=(const TBitmap& other);

    int32_t GetWidth() const override;
    int32_t GetHeight() const override;
    void SetWidth(int32_t w) { SetSize(w, GetHeight()); }
    void SetHeight(int32_t h) { SetSize(GetWidth(), h); }
    // Keeps the top-left content that still fits; new pixels are white.
    void SetSize(int32_t width, int32_t height);
    TPixelFormat GetPixelFormat() const { return FPixelFormat; }
    // Pixels are always held as 32 bits; the format is what saving writes and what callers read.
    void SetPixelFormat(TPixelFormat f) { FPixelFormat = f; }
    // Row access to 32-bit pixels, bytes blue, green, red, alpha (top-down row order).
    uint8_t* ScanLine(int32_t row);
    const uint8_t* ScanLine(int32_t row) const;
    TCanvas& Canvas();

    // The stored transparent colour (clDefault in automatic mode); EffectiveTransparentColor
    // is the colour drawing leaves out: in automatic mode the bottom-left pixel's.
    TColor GetTransparentColor() const { return FTransparentColor; }
    TColor EffectiveTransparentColor() const;
    void SetTransparentColor(TColor c) { FTransparentColor = c; }
    TTransparentMode GetTransparentMode() const { return FTransparentMode; }
    void SetTransparentMode(TTransparentMode m) { FTransparentMode = m; }

    QImage ToImage() const override;
    void Assign(const QImage& image);
    void Assign(const TGraphic& graphic); // drawn at its size
    // Writes a BMP file of 32 bits per pixel (24 for pf24bit; an empty bitmap writes nothing);
    // reads 1-, 4-, 8-, 16-, 24- and 32-bit BMP files (also RLE4/RLE8 and bit fields; no bytes
    // give an empty bitmap); anything else raises EInvalidGraphic.
    void SaveToStream(TStream& stream) const override;
    void LoadFromStream(TStream& stream) override;
    void ReadData(TStream& stream) override;
    void WriteData(TStream& stream) const override;
    std::unique_ptr<TGraphic> Clone() const override;
    // Leaves out the transparent colour when Transparent is set.
    void Draw(TCanvas& canvas, const TRect& r) const override;
    QImage& Image(); // the pixels (ends painting first)

private:
    void FlushCanvas() const;
    void Replace(QImage image);
    std::unique_ptr<QImage> FImage;
    std::unique_ptr<TCanvas> FCanvas;
    TPixelFormat FPixelFormat = pf32bit;
    TColor FTransparentColor = clDefault;
    TTransparentMode FTransparentMode = tmAuto;
};

// The shared scratch bitmap's class (a plain bitmap).
class TVQBitmap : public TBitmap {
public:
    using TBitmap::TBitmap;
};

// An icon keeps its ICO file bytes, so saving gives back what was loaded; the largest image
// of the file is shown.
class TIcon : public TGraphic {
public:
    TIcon();
    ~TIcon() override;
    TIcon(const TIcon& other);
    int32_t GetWidth() const override;
    int32_t GetHeight() const override;
    QImage ToImage() const override;
    void SaveToStream(TStream& stream) const override;
    void LoadFromStream(TStream& stream) override;
    std::unique_ptr<TGraphic> Clone() const override;
    // Makes an icon (one 32-bit image) from pixels.
    void Assign(const QImage& image);

private:
    std::string FBytes;
    std::unique_ptr<QImage> FImage;
};

// Any other picture format Qt reads (PNG, GIF, JPEG, ...), kept with its file bytes.
class TImageGraphic : public TGraphic {
public:
    TImageGraphic();
    ~TImageGraphic() override;
    TImageGraphic(const TImageGraphic& other);
    int32_t GetWidth() const override;
    int32_t GetHeight() const override;
    QImage ToImage() const override;
    void SaveToStream(TStream& stream) const override;
    void LoadFromStream(TStream& stream) override;
    std::unique_ptr<TGraphic> Clone() const override;
    const std::string& Format() const { return FFormat; } // "png", "gif", "jpeg", ...

private:
    std::string FBytes;
    std::string FFormat;
    std::unique_ptr<QImage> FImage;
};

// The colour depth a decoded JPEG is shown at; grey-scale files load as jf8Bit.
enum TJPEGPixelFormat { jf24Bit, jf8Bit };

// JPEG encoding of a bitmap (and decoding of JPEG files). The pixel format does not change what
// is written: colour pictures stay colour (readers such as the PDF writer declare RGB samples).
class TJPEGImage : public TGraphic {
public:
    TJPEGImage();
    ~TJPEGImage() override;
    TJPEGImage(const TJPEGImage& other);
    void Assign(const TBitmap& bitmap);
    TJPEGPixelFormat GetPixelFormat() const { return FPixelFormat; }
    void SetPixelFormat(TJPEGPixelFormat f) { FPixelFormat = f; }
    int GetCompressionQuality() const { return FQuality; }
    void SetCompressionQuality(int q) { FQuality = q; }
    int32_t GetWidth() const override;
    int32_t GetHeight() const override;
    QImage ToImage() const override;
    // Writes the JPEG file (baseline, three colour components, quality 90 by default).
    void SaveToStream(TStream& stream) const override;
    void LoadFromStream(TStream& stream) override;
    std::unique_ptr<TGraphic> Clone() const override;

private:
    std::unique_ptr<QImage> FImage;
    TJPEGPixelFormat FPixelFormat = jf24Bit;
    int FQuality = 90;
    // The file bytes as loaded, written back unchanged while the quality stays as it was.
    std::string FBytes;
    int FBytesQuality = 90;
};

// A holder of one graphic of any class, chosen from the file's content when loading.
class TPicture {
public:
    TPicture();
    ~TPicture();
    TGraphic* GetGraphic() const { return FGraphic.get(); }
    void SetGraphic(std::unique_ptr<TGraphic> graphic) { FGraphic = std::move(graphic); }
    int32_t GetWidth() const { return FGraphic ? FGraphic->GetWidth() : 0; }
    int32_t GetHeight() const { return FGraphic ? FGraphic->GetHeight() : 0; }
    // BMP -> TBitmap, ICO -> TIcon, JPEG -> TJPEGImage, other Qt formats -> TImageGraphic.
    void LoadFromStream(TStream& stream);
    void LoadFromFile(const std::string& fileName);
    static std::unique_ptr<TGraphic> LoadGraphic(TStream& stream);

private:
    std::unique_ptr<TGraphic> FGraphic;
};

} // namespace vq
