// The markup of one recorded page: a block of absolutely positioned elements at the recorded
// pixel coordinates, placed and clipped as the canvas plays the page back.
#pragma once

#include "kolvex/metafile/metarecords.h"
#include "kolvex/platform/types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vq {

class TCanvas;
class TGraphic;
class TVQGraphicObject;
class TVQGraphicSurface;
class TVQImageObject;
class TVQLineObject;
class TVQPolygonObject;
class TVQPolylineObject;
class TVQShapeObject;
class TVQTextObject;

// A text style of the style sheet: one class per distinct font, colour and style.
struct TVQHTMLFontClass {
    std::string Name;       // the recorded font name (UTF-8)
    int32_t Size = 0;       // points
    TVQMetaColor Color;     // the text colour
    uint8_t Style = 0;      // mfs* bits
    int32_t LineHeight = 0; // pixels: the height of the canvas's text cell
};

// The style sheet's rules for AClasses: the shared rules of page elements, then "div.fN" for
// each class N.
void AppendHTMLStyleRules(std::string& AOut, const std::vector<TVQHTMLFontClass>& AClasses);

class TVQHTMLPageWriter {
public:
    // The class number of a text style (the filter's font list).
    std::function<int(const TVQHTMLFontClass& AClass)> FontClass;
    // The file name, without folder, a picture is saved as; empty when it is not saved.
    std::function<std::string(const TGraphic& APicture)> SavePicture;

    // Appends the page's block, its objects in recorded order, to AOut.
    void Write(const TVQGraphicSurface& APage, std::string& AOut);

private:
    void Pixel(const TVQGraphicObject& AObject);
    void Line(const TVQLineObject& AObject);
    void Rectangle(const TVQShapeObject& AObject);
    void Ellipse(const TVQShapeObject& AObject);
    void Polygon(const TVQPolygonObject& AObject);
    void Polyline(const TVQPolylineObject& AObject);
    void Text(const TVQTextObject& AObject);
    void FillRect(const TVQMetaRect& ARect, const TVQMetaBrush& ABrush);
    void Image(const TVQImageObject& AObject);

    // AStart ("<div", say) and the style of an absolutely positioned element with box E, up to
    // and including its clip, the style's quote left open; false (nothing written) when E does
    // not meet AClip.
    bool Open(std::string_view AStart, const TVQMetaRect& E, const TVQMetaRect& AClip);
    // The opening of an inline drawing over ABox, whose coordinates start at ABox's top-left
    // corner; false when it does not meet the clip.
    bool OpenSVG(const TVQMetaRect& ABox);
    // The background of box ABox: a solid colour or the hatch's tile.
    void Fill(const TVQMetaBrush& ABrush, const TVQMetaRect& ABox);
    // The fill attribute of a drawing over ABox (a hatch's pattern goes out with CloseSVG).
    void ShapeFill(const TVQMetaBrush& ABrush, const TVQMetaRect& ABox);
    void CloseSVG();
    // A drawing's point list, relative to ABox.
    void Points(const TVQMetaPointArray& APoints, const TVQMetaRect& ABox);
    void Stroke(const TVQMetaPen& APen);
    void Px(int64_t AValue);
    void Num(double AValue);
    void Color(const TVQMetaColor& AColor);
    TCanvas& MeasuringCanvas(const TVQTextObject& AObject);

    std::string* FOut = nullptr;
    TVQMetaRect FPage;
    TVQMetaRect FClip;
    std::vector<TVQMetaRect> FClipStack;
    int FPatterns = 0; // hatch patterns written, for their ids
    std::string FDefs; // the pattern of the drawing being written
    // The font last set on the measuring canvas.
    const TVQGraphicSurface* FFontSurface = nullptr;
    int32_t FFontNameId = -1, FFontSize = 0, FFontPixelsPerInch = 0;
    uint8_t FFontStyle = 0, FFontPitch = 0, FFontCharset = 0;
    TVQMetaColor FFontColor;
    int FFontClass = -1;
    std::string FTextStart; // the opening of a text element of that class
};

} // namespace vq
