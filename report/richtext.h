// Rich text: a small interpreter of Rich Text Format documents that writes their text, line by
// line with its fonts, sizes, styles, colours and paragraph alignments, onto a platform canvas
// or a recording surface (each piece of text a text object).
#pragma once

#include "kolvex/platform/graphics.h"
#include "kolvex/platform/types.h"

#include <cstdint>
#include <string>

namespace vq {

class TCanvas;
class TVQGraphicSurface;

// An entry of a document's font table.
struct TRichFont {
    std::string Name;
    TFontCharset Charset = DEFAULT_CHARSET;
};

// An entry of a document's colour table.
struct TRichRGB {
    uint8_t Red = 0;
    uint8_t Green = 0;
    uint8_t Blue = 0;
};

// Interprets document (8-bit text, as RTF is) into rect of the target, wrapping lines at
// rect's right edge when wordWrap is on, and answers the right-most x reached and the bottom of
// the last line. The target's font when called is the document's default font; the target's
// brush is left clear. Damaged or hostile documents end the output quietly where they stop
// making sense.
TPoint RenderRichText(const AnsiString& document, TCanvas& target, const TRect& rect,
                      bool wordWrap);
TPoint RenderRichText(const AnsiString& document, TVQGraphicSurface& target, const TRect& rect,
                      bool wordWrap);
// The extent alone: as RenderRichText on a canvas in font, nothing drawn.
TPoint MeasureRichText(const AnsiString& document, const TFont& font, const TRect& rect,
                       bool wordWrap);

} // namespace vq
