// The canvas bridge: conversions between the platform's colours, pens, brushes, fonts, points,
// rectangles and pictures and the meta records, and the canvas routines that page replay needs.
#pragma once

#include "kolvex/metafile/metarecords.h"
#include "kolvex/platform/graphics.h"
#include "kolvex/platform/types.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vq {

class TCanvas;
class TGraphic;

// To meta form (rectangles and points field by field, here so that recording inlines them).
inline TVQMetaRect ToMetaRect(const TRect& ARect) {
    return {ARect.Left, ARect.Top, ARect.Right, ARect.Bottom};
}
inline TVQMetaPoint ToMetaPoint(const TPoint& APoint) {
    return {APoint.X, APoint.Y};
}
TVQMetaPointArray ToMetaPointArray(const TPointArray& APoints);
// System colours are resolved to their current RGB value.
TVQMetaColor ToMetaColor(TColor AColor);
uint8_t ToMetaPenMode(TPenMode AMode);
uint8_t ToMetaPenStyle(TPenStyle AStyle);
uint8_t ToMetaBrushStyle(TBrushStyle AStyle);
uint8_t ToMetaFontCharset(TFontCharset ACharset);
uint8_t ToMetaFontPitch(TFontPitch APitch);
uint8_t ToMetaFontStyles(TFontStyles AStyles);
void ToMetaPen(const TPen& APen, TVQMetaPen& AMetaPen);
void ToMetaBrush(const TBrush& ABrush, TVQMetaBrush& AMetaBrush);
// Sets pixels per inch, charset, colour, height, name, pitch, size and style, in that order.
void ToMetaFont(const TFont& AFont, TVQMetaFont& AMetaFont);
uint8_t ToMetaTextAlignment(TAlignment AAlignment);
uint8_t ToMetaTextLayout(TTextLayout ALayout);
// Image data: "NIL" for no picture, "BMP" + BMP file for bitmaps, "ICO" + ICO file for icons,
// "JPG" + the JPEG file as loaded for JPEG pictures (kept so that outputs can pass the file on);
// any other picture is drawn on a new bitmap of its size and stored as "BMP".
AnsiString ToMetaGraphic(const TGraphic* AGraphic);

// From meta form; codes outside the tables give copy, solid, default pitch, left, top.
inline TRect FromMetaRect(const TVQMetaRect& ARect) {
    return {ARect.Left, ARect.Top, ARect.Right, ARect.Bottom};
}
inline TPoint FromMetaPoint(const TVQMetaPoint& APoint) {
    return {APoint.X, APoint.Y};
}
TPointArray FromMetaPointArray(const TVQMetaPointArray& APoints);
TColor FromMetaColor(const TVQMetaColor& AColor);
TPenMode FromMetaPenMode(uint8_t ACode);
TPenStyle FromMetaPenStyle(uint8_t ACode);
TBrushStyle FromMetaBrushStyle(uint8_t ACode);
TFontCharset FromMetaFontCharset(uint8_t ACode);
TFontPitch FromMetaFontPitch(uint8_t ACode);
TFontStyles FromMetaFontStyles(uint8_t ABits);
void FromMetaPen(const TVQMetaPen& AMetaPen, TPen& APen);
void FromMetaBrush(const TVQMetaBrush& AMetaBrush, TBrush& ABrush);
// Size := meta size x AFactor x recorded pixels per inch / the font's pixels per inch (0 counts
// as 96), halves to even; the meta height is not used.
void FromMetaFont(const TVQMetaFont& AMetaFont, TFont& AFont, double AFactor);
TAlignment FromMetaTextAlignment(uint8_t ACode);
TTextLayout FromMetaTextLayout(uint8_t ACode);
// A new picture owned by the caller (a TVQBitmap for "BMP", a TIcon for "ICO", a TJPEGImage for
// "JPG"), or nothing for "NIL", another tag or data shorter than a tag. Damaged pictures raise
// EInvalidGraphic.
std::unique_ptr<TGraphic> FromMetaGraphic(const AnsiString& AData);
// Whether image data is in a form the prepared-report files describe ("NIL", "BMP", "ICO");
// ToFileFormMetaGraphic answers such data as it is and draws a "JPG" picture as "BMP".
bool IsFileFormMetaGraphic(const AnsiString& AData);
AnsiString ToFileFormMetaGraphic(const AnsiString& AData);

// Canvas routines.

// Widths above 1 are scaled (halves to even), keeping at least 1; widths 0 and 1 stay.
void PenInflate(TPen& APen, double AFactor);
// Hooks around the replay of one page.
void CanvasStart(TCanvas& ACanvas);
void CanvasStop(TCanvas& ACanvas);
TRect CanvasGetClipRect(TCanvas& ACanvas);
// Removes any clipping, then clips to ARect unless it has zero width or height.
void CanvasSetClipRect(TCanvas& ACanvas, const TRect& ARect);
void CanvasResetClipRect(TCanvas& ACanvas);
// The pixels of ARect as image data, copied through the shared auxiliary bitmap.
AnsiString CanvasGetRectData(TCanvas& ACanvas, const TRect& ARect);
// Draws image data stretched into ARect; with AParity the picture is stretched horizontally by
// a whole factor only (ignored for a picture without width).
void CanvasSetRectData(TCanvas& ACanvas, const TRect& ARect, const AnsiString& AData, bool AParity);
void CanvasStretchDraw(TCanvas& ACanvas, const TRect& ARect, const AnsiString& AData, bool AParity);
// Where CanvasTextRectEx puts a line of text: the start of the text cell and the text drawn
// (justified text with the blanks it gains).
struct TVQTextPlacement {
    int32_t X = 0, Y = 0;
    AnsiString Text;
};
TVQTextPlacement CanvasTextPlacement(TCanvas& ACanvas, const TRect& ARect, int32_t AX, int32_t AY,
                                     const AnsiString& AText, uint8_t AAlignment, uint8_t ALayout);
// One line of text (UTF-8) in ARect with the meta alignment, layout and text flags; AX is used
// for left and justified alignment, AY for top and justified layout. The canvas's current font
// and brush are used as they are.
void CanvasTextRectEx(TCanvas& ACanvas, const TRect& ARect, int32_t AX, int32_t AY,
                      const AnsiString& AText, uint8_t AAlignment, uint8_t ALayout,
                      uint16_t ATextFlags);
TColor CanvasGetPixels(TCanvas& ACanvas, int32_t AX, int32_t AY);
// A line from the pen position to (AX, AY); dashes of pens wider than 1 are drawn here, with
// segments four pen widths per unit.
void CanvasLineToEx(TCanvas& ACanvas, int32_t AX, int32_t AY);
// Outline metrics of a font in thousandths of the em. A font without outline metrics raises
// Exception("Invalid font for GetOutlineTextMetrics").
void FontGetMetrics(const std::string& AFontName, TFontStyles AStyles,
                    TVQMetaFontMetrics& AMetrics);

} // namespace vq
