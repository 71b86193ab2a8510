// The published properties of the barcode controls.
#include "kolvex/barcode/barcode.h"
#include "kolvex/platform/properties.h"

#include <string>
#include <vector>

namespace vq {

namespace {

// Describes the barcode enums and classes to the property registry, so that their properties can
// be reached by name. The enums are registered first because the class entries refer to the
// returned TEnumInfo objects. Each class names its parent and adds only what differs from it, and
// RegisterBarcodeClasses runs the whole step after the report classes.
void Register() {
    std::vector<std::string> types;
    for (int t = 0; t < kBarcodeTypeCount; ++t)
        types.emplace_back(BarcodeTypeName(static_cast<TVQBarcodeType>(t)));
    const TEnumInfo& type = RegisterEnum("TVQBarcodeType", std::move(types));
    // The names stand in the order of the enumerators in barcodedraw.h, so a name's position
    // equals its value: boCode is 1 in both. A new enumerator has to go into both lists at the
    // same place.
    const TEnumInfo& text =
        RegisterEnum("TVQBarcodeTextOption", {"boNone", "boCode", "boType", "boBoth"});
    const TEnumInfo& method = RegisterEnum("TVQBarcodeCheckSumMethod", {"cmNone", "cmModule10"});
    const TEnumInfo& orientation =
        RegisterEnum("TVQBarcodeOrientation", {"boLeftToRight", "boBottomToTop", "boTopToBottom"});
    const TEnumInfo& invalid =
        RegisterEnum("TVQBarcodeInvalidCode", {"icEmptyRect", "icCrossOut", "icDrawAnyway"});

    using B = TVQCustomBarcode;
    // The defaults given here repeat the initial values of the members in barcode.h and the
    // AutoSize set by the constructor; change them together. BeforePrint is hidden and then
    // declared again with another event type, because here it stands for BeforeText.
    RegisterClass<B>("TVQCustomBarcode", "TVQCustomControl")
        .Default("AutoSize", static_cast<int64_t>(1))
        .Hide("AutoExpand")
        .Hide("BeforePrint")
        .Event("BeforePrint", "TVQBeforeTextEvent",
               [](const B& b) { return static_cast<bool>(b.BeforeText); })
        .Enum("BarcodeType", type, &B::GetBarcodeType, &B::SetBarcodeType, bcCode2OF5Interleaved)
        .Color("BarColor", &B::GetBarColor, &B::SetBarColor, clBlack)
        .Boolean("CheckSum", &B::GetCheckSum, &B::SetCheckSum, false)
        .Enum("CheckSumMethod", method, &B::GetCheckSumMethod, &B::SetCheckSumMethod, cmModule10)
        .Enum("InvalidCode", invalid, &B::GetInvalidCode, &B::SetInvalidCode, icEmptyRect)
        .Object("Margins", "TVQMargins", &B::GetMargins)
        .Integer("Module", &B::GetModule, &B::SetModule, 1)
        .Enum("Orientation", orientation, &B::GetOrientation, &B::SetOrientation, boLeftToRight)
        .Float("Ratio", &B::GetRatio, &B::SetRatio, 2.0)
        .Enum("ShowText", text, &B::GetShowText, &B::SetShowText, boNone)
        .Boolean("VectorBars", &B::GetVectorBars, &B::SetVectorBars, false);
    RegisterClass<TVQBarcode>("TVQBarcode", "TVQCustomBarcode").Creatable();

    using D = TVQCustomDBBarcode;
    // Caption is hidden because GetFieldText supplies the text of a data-bound barcode.
    RegisterClass<D>("TVQCustomDBBarcode", "TVQCustomBarcode")
        .Hide("Caption")
        .String("DataField", &D::GetDataField, &D::SetDataField)
        .String("DataFormula", &D::GetDataFormula, &D::SetDataFormula)
        .Component("DataSource", "TDataSource", &D::GetDataSource, &D::SetDataSource);
    RegisterClass<TVQDBBarcode>("TVQDBBarcode", "TVQCustomDBBarcode").Creatable();
}

} // namespace

void RegisterBarcodeClasses() {
    // The report classes come first, since the barcode classes name TVQCustomControl as their
    // parent.
    RegisterReportClasses();
    EnsureRegistered(&Register);
}

} // namespace vq
