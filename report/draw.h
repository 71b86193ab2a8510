// The drawing control: a rectangle, line, triangle, ellipse, arrow or free polygon, fitted into
// the control, turned by an angle and recorded as one polygon with the control's pen and brush.
#pragma once

#include "kolvex/platform/stringlist.h"
#include "kolvex/report/control.h"

#include <memory>
#include <string>

namespace vq {

enum TVQDrawKind { dkRectangle, dkLine, dkTriangle, dkElipse, dkArrow, dkCustom };
enum TVQDrawOption { doKeepAspectRatio, doKeepSize, doKeepVisible };
using TVQDrawOptions = TSet<TVQDrawOption>;

// The unit shape of a kind (dkCustom: none).
TPointArray UnitShape(TVQDrawKind kind);
// The points of a text of decimal numbers paired as X then Y: tabs, line ends, character 26
// and spaces separate them, an odd last number is dropped, and anything else ends the list.
// A number too large for 32 bits is held at the largest one.
TPointArray ParseDrawData(std::string_view text);

class TVQCustomDraw : public TVQCustomControl {
public:
    explicit TVQCustomDraw(TComponent* owner = nullptr);
    ~TVQCustomDraw() override;
    std::string ClassName() const override { return "TVQCustomDraw"; }

    double GetAngle() const { return FAngle; }
    void SetAngle(double value);
    TBrush& GetBrush() const { return *FBrush; }
    TPen& GetPen() const { return *FPen; }
    TVQDrawKind GetDrawKind() const { return FDrawKind; }
    // Any kind but dkCustom also writes its unit shape into DrawData, a point per line.
    void SetDrawKind(TVQDrawKind value);
    const TStringList& GetDrawData() const { return FDrawData; }
    // A different text makes the shape dkCustom.
    void SetDrawData(const TStringList& value);
    bool GetCenter() const { return FCenter; }
    void SetCenter(bool value);
    int32_t GetDrawWidth() const { return FDrawWidth; }
    void SetDrawWidth(int32_t value);
    int32_t GetDrawHeight() const { return FDrawHeight; }
    void SetDrawHeight(int32_t value);
    TVQDrawOptions GetOptions() const { return FOptions; }
    void SetOptions(TVQDrawOptions value);
    // The older "Kind" property of stored definitions, translated to kind and options.
    void SetLegacyKind(const std::string& value);

    // The shape's points inside the print rectangle r: fitted, turned and centred.
    TPointArray ShapePoints(const TRect& r) const;
    void InternalPrint() override;
    void Paint(TCanvas& canvas) override;

private:
    void ScaleToFit(TPointArray& points, TRect fit) const;

    double FAngle = 0;
    std::unique_ptr<TBrush> FBrush;
    TVQDrawKind FDrawKind = dkRectangle;
    std::unique_ptr<TPen> FPen;
    TStringList FDrawData;
    bool FCenter = true;
    int32_t FDrawWidth = 0;
    int32_t FDrawHeight = 0;
    TVQDrawOptions FOptions;
};

class TVQDraw : public TVQCustomDraw {
public:
    using TVQCustomDraw::TVQCustomDraw;
    std::string ClassName() const override { return "TVQDraw"; }
};

} // namespace vq
