// Conversions between the platform's drawing attributes and pictures and the meta records.
#include "kolvex/metafile/metavcl.h"

#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/platform/stream.h"
#include "kolvex/utils/internal/rounding.h"

namespace vq {

namespace {

// Image-data tags.
constexpr char kTagNil[] = "NIL";
constexpr char kTagBmp[] = "BMP";
constexpr char kTagIco[] = "ICO";
// A JPEG file as it was loaded; only page stores and the outputs made from them hold these.
constexpr char kTagJpg[] = "JPG";
// Counts the characters without the terminating null. Readers cut a fixed length off the front, so
// a new tag must also have exactly three characters.
constexpr size_t kTagLength = 3;

// Gives the tag followed directly by the bytes the graphic's own SaveToStream writes, with no
// length or separator between them. LoadTagged relies on this layout.
AnsiString TaggedFileForm(const char* tag, const TGraphic& graphic) {
    TMemoryStream stream;
    graphic.SaveToStream(stream);
    AnsiString data(tag, kTagLength);
    data.append(reinterpret_cast<const char*>(stream.Memory()),
                static_cast<size_t>(stream.GetSize()));
    return data;
}

// Expects data to hold at least a full tag, which FromMetaGraphic checks before calling; a shorter
// string would put the start of the range past its end. The tag is not compared here, so the
// caller must pick the T that fits it. If loading throws, the half-loaded graphic is freed.
template <typename T> std::unique_ptr<TGraphic> LoadTagged(const AnsiString& data) {
    auto graphic = std::make_unique<T>();
    TMemoryStream stream(std::vector<uint8_t>(data.begin() + kTagLength, data.end()));
    graphic->LoadFromStream(stream);
    return graphic;
}

} // namespace

TVQMetaPointArray ToMetaPointArray(const TPointArray& APoints) {
    TVQMetaPointArray result;
    result.reserve(APoints.size());
    for (const TPoint& p : APoints)
        result.push_back({p.X, p.Y});
    return result;
}

TVQMetaColor ToMetaColor(TColor AColor) {
    // The colour is resolved before it is split, as a symbolic system colour has no usable red,
    // green and blue bytes of its own. The page thus keeps the colour as it was at recording, and
    // FromMetaColor cannot bring the symbolic value back.
    const TColor rgb = ColorToRGB(AColor);
    return {GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)};
}

// The range is tested on the ordinal before one is added, so an unknown mode becomes mpmCopy
// instead of a code outside the table. This and the style conversions below depend on the platform
// enums keeping the same order as the code tables; pmBlack, the first, becomes 1.
uint8_t ToMetaPenMode(TPenMode AMode) {
    const int v = static_cast<int>(AMode);
    return (v >= pmBlack && v <= pmNotXor) ? static_cast<uint8_t>(v + 1) : mpmCopy;
}

uint8_t ToMetaPenStyle(TPenStyle AStyle) {
    const int v = static_cast<int>(AStyle);
    return (v >= psSolid && v <= psInsideFrame) ? static_cast<uint8_t>(v + 1) : mpsSolid;
}

uint8_t ToMetaBrushStyle(TBrushStyle AStyle) {
    const int v = static_cast<int>(AStyle);
    return (v >= bsSolid && v <= bsDiagCross) ? static_cast<uint8_t>(v + 1) : mbsSolid;
}

uint8_t ToMetaFontCharset(TFontCharset ACharset) {
    return ACharset;
}

uint8_t ToMetaFontPitch(TFontPitch APitch) {
    switch (APitch) {
    case fpVariable:
        return mfpVariable;
    case fpFixed:
        return mfpFixed;
    default:
        return mfpDefault;
    }
}

uint8_t ToMetaFontStyles(TFontStyles AStyles) {
    // The bits are passed through unchanged apart from the mask, so the platform's style set must
    // use the same bit positions as the mfs constants.
    return static_cast<uint8_t>(AStyles.Bits() & mfsAllStyles);
}

void ToMetaPen(const TPen& APen, TVQMetaPen& AMetaPen) {
    AMetaPen.SetColor(ToMetaColor(APen.GetColor()));
    AMetaPen.SetMode(ToMetaPenMode(APen.GetMode()));
    AMetaPen.SetStyle(ToMetaPenStyle(APen.GetStyle()));
    AMetaPen.SetWidth(APen.GetWidth());
}

void ToMetaBrush(const TBrush& ABrush, TVQMetaBrush& AMetaBrush) {
    AMetaBrush.SetColor(ToMetaColor(ABrush.GetColor()));
    AMetaBrush.SetStyle(ToMetaBrushStyle(ABrush.GetStyle()));
}

// Both height and size are recorded, though FromMetaFont applies only the size. The meta font's
// user must already be on a surface, because SetName adds the name to that surface's font list and
// throws without one.
void ToMetaFont(const TFont& AFont, TVQMetaFont& AMetaFont) {
    AMetaFont.SetPixelsPerInch(AFont.GetPixelsPerInch());
    AMetaFont.SetCharset(ToMetaFontCharset(AFont.GetCharset()));
    AMetaFont.SetColor(ToMetaColor(AFont.GetColor()));
    AMetaFont.SetHeight(AFont.GetHeight());
    AMetaFont.SetName(AFont.GetName());
    AMetaFont.SetPitch(ToMetaFontPitch(AFont.GetPitch()));
    AMetaFont.SetSize(AFont.GetSize());
    AMetaFont.SetStyle(ToMetaFontStyles(AFont.GetStyle()));
}

uint8_t ToMetaTextAlignment(TAlignment AAlignment) {
    switch (AAlignment) {
    case taRightJustify:
        return mtaRight;
    case taCenter:
        return mtaCenter;
    case taJustify:
        return mtaJustify;
    default:
        return mtaLeft;
    }
}

// Layouts other than centre and bottom are recorded as top, so mtlJustify is never produced here.
uint8_t ToMetaTextLayout(TTextLayout ALayout) {
    switch (ALayout) {
    case tlCenter:
        return mtlCenter;
    case tlBottom:
        return mtlBottom;
    default:
        return mtlTop;
    }
}

// Null is recorded as the bare tag "NIL", which FromMetaGraphic turns back into a null pointer.
// Bitmaps, icons and JPEG images keep their own file form, so a JPEG is not compressed a second
// time.
AnsiString ToMetaGraphic(const TGraphic* AGraphic) {
    if (!AGraphic) return AnsiString(kTagNil, kTagLength);
    if (dynamic_cast<const TBitmap*>(AGraphic)) return TaggedFileForm(kTagBmp, *AGraphic);
    if (dynamic_cast<const TIcon*>(AGraphic)) return TaggedFileForm(kTagIco, *AGraphic);
    if (dynamic_cast<const TJPEGImage*>(AGraphic)) return TaggedFileForm(kTagJpg, *AGraphic);
    // Other formats are kept as the bitmap they draw at their own size.
    TBitmap bitmap(AGraphic->GetWidth(), AGraphic->GetHeight());
    bitmap.SetPixelFormat(pf32bit);
    // Drawing fixes the picture at its current pixel size, so a scalable format is read back as a
    // plain bitmap.
    bitmap.Canvas().Draw(0, 0, *AGraphic);
    return TaggedFileForm(kTagBmp, bitmap);
}

TPointArray FromMetaPointArray(const TVQMetaPointArray& APoints) {
    TPointArray result;
    result.reserve(APoints.size());
    for (const TVQMetaPoint& p : APoints)
        result.push_back({p.X, p.Y});
    return result;
}

TColor FromMetaColor(const TVQMetaColor& AColor) {
    return RGB(AColor.Red, AColor.Green, AColor.Blue);
}

TPenMode FromMetaPenMode(uint8_t ACode) {
    // The range test also catches code 0, which would otherwise become ordinal -1. Codes outside
    // the table, for example from a damaged page, fall back to the default instead of forming an
    // invalid enum value; the pen and brush styles below do the same.
    return (ACode >= mpmBlack && ACode <= mpmNotXor) ? static_cast<TPenMode>(ACode - 1) : pmCopy;
}

TPenStyle FromMetaPenStyle(uint8_t ACode) {
    return (ACode >= mpsSolid && ACode <= mpsInsideFrame) ? static_cast<TPenStyle>(ACode - 1)
                                                          : psSolid;
}

TBrushStyle FromMetaBrushStyle(uint8_t ACode) {
    return (ACode >= mbsSolid && ACode <= mbsDiagCross) ? static_cast<TBrushStyle>(ACode - 1)
                                                        : bsSolid;
}

TFontCharset FromMetaFontCharset(uint8_t ACode) {
    return ACode;
}

TFontPitch FromMetaFontPitch(uint8_t ACode) {
    switch (ACode) {
    case mfpVariable:
        return fpVariable;
    case mfpFixed:
        return fpFixed;
    default:
        return fpDefault;
    }
}

TFontStyles FromMetaFontStyles(uint8_t ABits) {
    return TFontStyles::FromBits(ABits & mfsAllStyles);
}

void FromMetaPen(const TVQMetaPen& AMetaPen, TPen& APen) {
    APen.SetColor(FromMetaColor(AMetaPen.GetColor()));
    APen.SetMode(FromMetaPenMode(AMetaPen.GetMode()));
    APen.SetStyle(FromMetaPenStyle(AMetaPen.GetStyle()));
    APen.SetWidth(AMetaPen.GetWidth());
}

void FromMetaBrush(const TVQMetaBrush& AMetaBrush, TBrush& ABrush) {
    ABrush.SetColor(FromMetaColor(AMetaBrush.GetColor()));
    ABrush.SetStyle(FromMetaBrushStyle(AMetaBrush.GetStyle()));
}

// AFont keeps its own resolution, and the size is converted to it instead. A size of 10 recorded
// at 96 pixels per inch, with a factor of 1 and a target of 72, gives 10 * 96 / 72 = 13.33,
// rounded to 13. A resolution of 0 on either side counts as 96, which also keeps the division from
// having a zero divisor.
void FromMetaFont(const TVQMetaFont& AMetaFont, TFont& AFont, double AFactor) {
    const double recorded = AMetaFont.GetPixelsPerInch() != 0 ? AMetaFont.GetPixelsPerInch() : 96;
    const double target = AFont.GetPixelsPerInch() != 0 ? AFont.GetPixelsPerInch() : 96;
    AFont.SetCharset(FromMetaFontCharset(AMetaFont.GetCharset()));
    AFont.SetColor(FromMetaColor(AMetaFont.GetColor()));
    // GetName looks the name up through the meta font's user, so it throws if that object is off
    // its surface or the name id lies outside the list; the charset and colour of AFont are
    // changed by then.
    AFont.SetName(AMetaFont.GetName());
    AFont.SetPitch(FromMetaFontPitch(AMetaFont.GetPitch()));
    AFont.SetSize(RoundToInt32(AMetaFont.GetSize() * AFactor * recorded / target));
    AFont.SetStyle(FromMetaFontStyles(AMetaFont.GetStyle()));
}

TAlignment FromMetaTextAlignment(uint8_t ACode) {
    switch (ACode) {
    case mtaRight:
        return taRightJustify;
    case mtaCenter:
        return taCenter;
    case mtaJustify:
        return taJustify;
    default:
        return taLeftJustify;
    }
}

TTextLayout FromMetaTextLayout(uint8_t ACode) {
    switch (ACode) {
    case mtlBottom:
    case mtlJustify:
        return tlBottom;
    case mtlCenter:
        return tlCenter;
    default:
        return tlTop;
    }
}

// The caller owns the result and must allow for null, which stands for the "NIL" tag, an unknown
// tag and data too short to hold one alike. A known tag with a damaged body is left to the
// graphic's own loader.
std::unique_ptr<TGraphic> FromMetaGraphic(const AnsiString& AData) {
    // Shorter than a tag: no picture rather than a read past the end.
    if (AData.size() < kTagLength) return nullptr;
    const std::string_view tag(AData.data(), kTagLength);
    if (tag == kTagBmp) return LoadTagged<TVQBitmap>(AData);
    if (tag == kTagIco) return LoadTagged<TIcon>(AData);
    if (tag == kTagJpg) return LoadTagged<TJPEGImage>(AData);
    return nullptr;
}

// Only the JPEG tag answers false. "NIL", unknown tags and data shorter than a tag count as file
// form, so ToFileFormMetaGraphic hands them back unchanged.
bool IsFileFormMetaGraphic(const AnsiString& AData) {
    return AData.size() < kTagLength || std::string_view(AData.data(), kTagLength) != kTagJpg;
}

AnsiString ToFileFormMetaGraphic(const AnsiString& AData) {
    if (IsFileFormMetaGraphic(AData)) return AData;
    // The result cannot be null here, because only data with the JPEG tag gets past the test
    // above, and for that tag FromMetaGraphic either returns an object or throws.
    const std::unique_ptr<TGraphic> graphic = FromMetaGraphic(AData);
    TBitmap bitmap(graphic->GetWidth(), graphic->GetHeight());
    bitmap.SetPixelFormat(pf32bit);
    // The JPEG is decoded by drawing it into a 32-bit bitmap of the same size, so the returned
    // data starts with "BMP" and is usually much larger than the input.
    bitmap.Canvas().Draw(0, 0, *graphic);
    return TaggedFileForm(kTagBmp, bitmap);
}

} // namespace vq
