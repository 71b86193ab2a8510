// The drawing control: unit shapes, the point list of DrawData, fitting and turning the points
// into the control, recording and designer painting, and the older "Kind" property.
#include "kolvex/report/draw.h"

#include "kolvex/metafile/metarecords.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/utils/geometry.h"

#include <cmath>
#include <numbers>

namespace vq {

namespace {

// Converts just A to Z, independent of locale, which suffices for matching the lower-case names in
// SetLegacyKind.
std::string LowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Writes the format ParseDrawData reads, one point per line. That parser stops at a minus sign, so
// coordinates must not be negative if they are to be read back.
std::string PointLines(const TPointArray& points) {
    std::string text;
    for (const TPoint& p : points)
        text += std::to_string(p.X) + " " + std::to_string(p.Y) + "\r\n";
    return text;
}

} // namespace

// The units are arbitrary, since ScaleToFit brings the points to size; just the proportions within
// a shape count. The triangle's 87 to 100 makes it nearly equilateral.
TPointArray UnitShape(TVQDrawKind kind) {
    switch (kind) {
    case dkRectangle:
        return {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    case dkLine:
        return {{0, 0}, {1, 0}};
    case dkTriangle:
        return {{0, 87}, {50, 0}, {100, 87}};
    case dkElipse: {
        TPointArray points;
        // The outline is a polygon of 36 points, 10 degrees apart. Adding 1000 keeps coordinates
        // from going negative: i = 0 gives (2000, 1000) and i = 9 gives (1000, 2000).
        for (int i = 0; i < 36; ++i) {
            const double a = i * 2 * std::numbers::pi / 36;
            points.push_back({static_cast<int32_t>(std::lround(std::cos(a) * 1000 + 1000)),
                              static_cast<int32_t>(std::lround(std::sin(a) * 1000 + 1000))});
        }
        return points;
    }
    case dkArrow:
        return {{0, 2}, {5, 2}, {5, 0}, {8, 3}, {5, 6}, {5, 4}, {0, 4}};
    case dkCustom:
        break;
    }
    return {};
}

TPointArray ParseDrawData(std::string_view text) {
    std::vector<int32_t> numbers;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\t' || c == '\n' || c == '\r' || c == 26 || c == ' ') {
            ++i;
            continue;
        }
        // Any other character ends the list but keeps what was read: "0 0 5 5 x 9 9" yields two
        // points.
        if (c < '0' || c > '9') break;
        int64_t n = 0;
        // Clamping after each digit keeps n small enough that the next multiplication by ten
        // cannot overflow 64 bits, however long the number.
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            n = std::min<int64_t>(n * 10 + (text[i] - '0'), INT32_MAX);
        numbers.push_back(static_cast<int32_t>(n));
    }
    TPointArray points;
    // A last number without a partner is dropped, so "0 0 1 1 5" gives two points.
    for (size_t k = 0; k + 1 < numbers.size(); k += 2)
        points.push_back({numbers[k], numbers[k + 1]});
    return points;
}

TVQCustomDraw::TVQCustomDraw(TComponent* owner)
    : TVQCustomControl(owner), FBrush(std::make_unique<TBrush>()), FPen(std::make_unique<TPen>()) {
    // The control owns pen and brush, so the captured pointer serves handlers on objects it holds
    // itself; changing either one repaints the control.
    FBrush->SetOnChange([this] { Invalidate(); });
    FPen->SetOnChange([this] { Invalidate(); });
    SetBounds(GetLeft(), GetTop(), 48, 48);
}

TVQCustomDraw::~TVQCustomDraw() = default;

void TVQCustomDraw::SetAngle(double value) {
    if (value == FAngle) return;
    FAngle = value;
    Invalidate();
}

void TVQCustomDraw::SetDrawKind(TVQDrawKind value) {
    if (value == FDrawKind) return;
    FDrawKind = value;
    // The text is set directly because SetDrawData would turn the kind into dkCustom. Choosing
    // dkCustom leaves the previous shape's points in place as a starting point.
    if (value != dkCustom) FDrawData.SetText(PointLines(UnitShape(value)));
    Invalidate();
}

void TVQCustomDraw::SetDrawData(const TStringList& value) {
    // Equal text returns before the kind is touched, so assigning a built-in shape's own points
    // does not make it custom.
    if (value.GetText() == FDrawData.GetText()) return;
    FDrawData.Assign(value);
    FDrawKind = dkCustom;
    Invalidate();
}

void TVQCustomDraw::SetCenter(bool value) {
    if (value == FCenter) return;
    FCenter = value;
    Invalidate();
}

void TVQCustomDraw::SetDrawWidth(int32_t value) {
    if (value == FDrawWidth) return;
    FDrawWidth = value;
    AdjustBounds();
    Invalidate();
}

void TVQCustomDraw::SetDrawHeight(int32_t value) {
    if (value == FDrawHeight) return;
    FDrawHeight = value;
    AdjustBounds();
    Invalidate();
}

void TVQCustomDraw::SetOptions(TVQDrawOptions value) {
    if (value == FOptions) return;
    FOptions = value;
    AdjustBounds();
    Invalidate();
}

void TVQCustomDraw::SetLegacyKind(const std::string& value) {
    struct TLegacyKind {
        const char* Name;
        TVQDrawKind Kind;
        TVQDrawOptions Options;
        const char* Data;
        double Turn;
    };
    // The old "dkline" is a diagonal, unlike today's horizontal dkLine, so it is stored as custom
    // points. A circle is an ellipse that keeps its aspect ratio.
    static const TLegacyKind kinds[] = {
        {"dkrectangle", dkRectangle, {doKeepSize}, nullptr, 0},
        {"dkline", dkCustom, {doKeepSize}, "0 0 1 1", 0},
        {"dktriangle", dkTriangle, {doKeepSize}, nullptr, 0},
        {"dkelipse", dkElipse, {doKeepSize}, nullptr, 0},
        {"dkarrow", dkArrow, {doKeepSize}, nullptr, 0},
        {"dkcircle", dkElipse, {doKeepAspectRatio}, nullptr, 0},
        {"dkhorzline", dkLine, {doKeepSize}, nullptr, 0},
        {"dkvertline", dkLine, {doKeepSize, doKeepVisible}, nullptr, 90},
        {"dkreverseline", dkCustom, {doKeepSize}, "1 0 0 1", 0},
    };
    const std::string name = LowerAscii(value);
    for (const TLegacyKind& k : kinds) {
        if (name != k.Name) continue;
        SetDrawKind(k.Kind);
        SetOptions(k.Options);
        // The points go in after the kind, and SetDrawData itself selects dkCustom.
        if (k.Data) {
            TStringList data;
            data.SetText(k.Data);
            SetDrawData(data);
        }
        // The turn adds to the angle already set: a vertical line on a control at 30 degrees ends
        // at 120. Unknown names never get here and change nothing.
        SetAngle(FAngle + k.Turn);
        return;
    }
}

void TVQCustomDraw::ScaleToFit(TPointArray& points, TRect fit) const {
    // A draw width or height of 0 means that the size comes from the control.
    if (FDrawWidth != 0) fit.Right = fit.Left + FDrawWidth;
    if (FDrawHeight != 0) fit.Bottom = fit.Top + FDrawHeight;
    // The box shrinks to a square on its shorter side, 100 by 40 becoming 40 by 40, so a quarter
    // turn needs no more room than the unturned shape.
    if (FOptions.Contains(doKeepVisible)) {
        const int32_t side = std::min(RectWidth(fit), RectHeight(fit));
        fit.Right = fit.Left + side;
        fit.Bottom = fit.Top + side;
    }
    if (FOptions.Contains(doKeepAspectRatio))
        ScalePoints(points, fit);
    else
        StretchPoints(points, fit);
}

TPointArray TVQCustomDraw::ShapePoints(const TRect& r) const {
    // The right and bottom edges lie outside the rectangle, so the last usable coordinate is one
    // less.
    TRect fit = Rect(r.Left, r.Top, r.Right - 1, r.Bottom - 1);
    // A wide pen is drawn about the outline: keep all of it inside r.
    const int32_t w = FPen->GetWidth();
    // A pen of width 4 takes 2 from the left and top and 1 from the right and bottom: 0 to 47
    // becomes 2 to 46.
    if (w > 1) {
        fit.Left += w / 2;
        fit.Top += w / 2;
        fit.Right -= (w - 1) / 2;
        fit.Bottom -= (w - 1) / 2;
    }
    TPointArray points =
        FDrawKind == dkCustom ? ParseDrawData(FDrawData.GetText()) : UnitShape(FDrawKind);
    // Fitting before the turn gives the shape its proportions. The turn can change its extent, so
    // it is fitted again unless doKeepSize is set, and centring comes last because fitting places
    // the points anew.
    ScaleToFit(points, fit);
    RotatePoints(points, FAngle);
    if (!FOptions.Contains(doKeepSize)) ScaleToFit(points, fit);
    if (FCenter) CenterPoints(points, fit);
    return points;
}

void TVQCustomDraw::InternalPrint() {
    TVQCustomControl::InternalPrint();
    TRect r;
    CalcPrintClientRect(r);
    TVQGraphicSurface& surface = *RequestParentSurface();
    surface.SetGeneratorId(reinterpret_cast<intptr_t>(this));
    NewGroupId();
    surface.SetBrush(*FBrush);
    surface.SetPen(*FPen);
    // Paint uses ShapePoints too, so the printed and designed shapes follow the same geometry.
    surface.Polygon(ShapePoints(r));
}

void TVQCustomDraw::Paint(TCanvas& canvas) {
    TVQCustomControl::Paint(canvas);
    canvas.Brush().Assign(*FBrush);
    canvas.Pen().Assign(*FPen);
    canvas.Polygon(ShapePoints(GetClientRect()));
    // A control outside any report shows its bounds as well.
    const TVQReportFacts* report = FindReportFacts();
    if (!report || report->GetShowDesigners()) DrawBounds(canvas);
}

} // namespace vq
