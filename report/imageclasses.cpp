// The published properties of the image, the data image and the drawing.
#include "kolvex/platform/properties.h"
#include "kolvex/report/draw.h"
#include "kolvex/report/image.h"

namespace vq {

// Each base class is registered before the class that names it as parent. Only TVQImage,
// TVQDBImage and TVQDraw are marked creatable.
void RegisterImageControls() {
    using I = TVQCustomImage;
    // The last argument of each property repeats the field's initial value in the class, so a
    // change to one needs the same change in the other.
    RegisterClass<I>("TVQCustomImage", "TVQCustomControl")
        .Picture("Picture", &I::GetPicture, &I::SetPicture)
        .Boolean("Stretch", &I::GetStretch, &I::SetStretch, false)
        .Boolean("Center", &I::GetCenter, &I::SetCenter, false)
        .Boolean("Scaled", &I::GetScaled, &I::SetScaled, false);
    RegisterClass<TVQImage>("TVQImage", "TVQCustomImage").Creatable();

    // A data image stores no picture: it reads one at every print.
    using B = TVQCustomDBImage;
    RegisterClass<B>("TVQCustomDBImage", "TVQCustomImage")
        .Hide("Picture")
        .String("DataField", &B::GetDataField, &B::SetDataField)
        .Component("DataSource", "TDataSource", &B::GetDataSource, &B::SetDataSource);
    RegisterClass<TVQDBImage>("TVQDBImage", "TVQCustomDBImage").Creatable();

    // The names stand in the order of the enum's values, from dkRectangle as 0 to dkCustom as 5,
    // and both lists have to stay in step.
    const TEnumInfo& kind = RegisterEnum(
        "TVQDrawKind", {"dkRectangle", "dkLine", "dkTriangle", "dkElipse", "dkArrow", "dkCustom"});
    const TEnumInfo& option =
        RegisterEnum("TVQDrawOption", {"doKeepAspectRatio", "doKeepSize", "doKeepVisible"});
    using D = TVQCustomDraw;
    // Width and height are stored as a pair: 40 by 0 stores both, 0 by 0 stores neither.
    auto sized = [](const D& d) { return d.GetDrawWidth() != 0 || d.GetDrawHeight() != 0; };
    // DrawData is stored for dkCustom alone, because setting another kind writes that kind's unit
    // shape into it again.
    RegisterClass<D>("TVQCustomDraw", "TVQCustomControl")
        .Float("Angle", &D::GetAngle, &D::SetAngle, 0)
        .Object("Brush", "TBrush", &D::GetBrush)
        .Boolean("Center", &D::GetCenter, &D::SetCenter, true)
        .Strings("DrawData", &D::GetDrawData, &D::SetDrawData)
        .Stored([](const D& d) { return d.GetDrawKind() == dkCustom; })
        .Integer("DrawHeight", &D::GetDrawHeight, &D::SetDrawHeight, 0)
        .Stored(sized)
        .Enum("DrawKind", kind, &D::GetDrawKind, &D::SetDrawKind, dkRectangle)
        .Integer("DrawWidth", &D::GetDrawWidth, &D::SetDrawWidth, 0)
        .Stored(sized)
        .Set("Options", "TVQDrawOptions", option, &D::GetOptions, &D::SetOptions, TVQDrawOptions{})
        .Object("Pen", "TPen", &D::GetPen)
        // Older definitions name the shape by "Kind"; it is read, never written.
        .String(
            "Kind", [](const D&) { return std::string(); }, &D::SetLegacyKind)
        .Stored([](const D&) { return false; });
    RegisterClass<TVQDraw>("TVQDraw", "TVQCustomDraw").Creatable();
}

} // namespace vq
