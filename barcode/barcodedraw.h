// Drawing bar data: background, bars, the cross over invalid data and the human-readable text
// lines, into a bitmap or, bar by bar, as filled rectangles on a recording surface.
#pragma once

#include "kolvex/barcode/bardata.h"
#include "kolvex/platform/graphics.h"
#include "kolvex/platform/types.h"

#include <memory>
#include <string>

namespace vq {

class TBitmap;
class TCanvas;
class TVQGraphicSurface;

enum TVQBarcodeTextOption { boNone, boCode, boType, boBoth };
enum TVQBarcodeOrientation { boLeftToRight, boBottomToTop, boTopToBottom };
enum TVQBarcodeInvalidCode { icEmptyRect, icCrossOut, icDrawAnyway };

// What a drawing needs besides the bar data.
struct TVQBarcodeLook {
    TColor Color = clWhite;
    TColor BarColor = clBlack;
    const TFont* Font = nullptr; // needed unless ShowText is boNone
    TVQBarcodeTextOption ShowText = boNone;
    TAlignment Alignment = taLeftJustify;
    TVQBarcodeInvalidCode InvalidCode = icEmptyRect;
    TVQBarcodeType Type = bcCode2OF5Interleaved;
    bool Invalid = false;
    std::string Caption; // the data as given (also the code line)
    TVQBarcodeModules Modules{1, 2, 3, 4};
};

// The drawing operations a barcode is made of, in the frame of the bars running left to
// right (width x height).
class TVQBarcodePainter {
public:
    virtual ~TVQBarcodePainter() = default;
    virtual void Fill(const TRect& r, TColor color) = 0;
    // A red line 4 pixels wide.
    virtual void CrossLine(TPoint from, TPoint to) = 0;
    // A text line in its box filled with the background, drawn at the box's corner, clipped.
    virtual void TextBox(const TRect& box, const AnsiString& text) = 0;
};

// Draws the barcode in a width x height frame; measures text on canvas (with the look's font).
void PaintBarcode(TVQBarcodePainter& painter, TCanvas& measure, const TVQBarcodeLook& look,
                  const std::string& bars, int32_t width, int32_t height);

// A new width x height bitmap of the barcode (owned by the caller).
std::unique_ptr<TBitmap> CreateBarcodeBitmap(const TVQBarcodeLook& look, const std::string& bars,
                                             int32_t width, int32_t height);

// The turn of the bitmap form: 90 degrees for bottom-to-top, -90 for top-to-bottom, else 0.
double TurnAngle(TVQBarcodeOrientation orientation);
// The size a width x height frame takes once turned for the orientation.
TPoint TurnedSize(TVQBarcodeOrientation orientation, int32_t width, int32_t height);

// Records the barcode on a surface with its top-left corner at `at` after the turn: the
// background as one rectangle, each bar as a filled rectangle, the cross as lines and each
// text line as a small bitmap, turned as the bitmap form would be.
void RecordVectorBarcode(TVQGraphicSurface& surface, TPoint at, TVQBarcodeOrientation orientation,
                         const TVQBarcodeLook& look, const std::string& bars, int32_t width,
                         int32_t height);

} // namespace vq
