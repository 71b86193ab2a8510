// The published properties of the text controls.
#include "kolvex/platform/properties.h"
#include "kolvex/report/textcontrols.h"

namespace vq {

// Publishes the text controls to the class registry, giving for the classes their parent, the
// properties they add, hide or give a new default, and the accessors used to read and write them.
// Classes refer to their parents by name, and the bases listed here come before what derives from
// them. The enum is registered first because the Info property needs its description.
void RegisterTextControls() {
    // The names keep the order of InfoNames in the text controls, which holds the same words
    // without the prefix; a new value has to be added to both.
    const TEnumInfo& info = RegisterEnum(
        "TVQInfoType", {"itCarbonCopy", "itDate", "itDetailCount", "itFullDate", "itHour",
                        "itJunction", "itLastPageNumber", "itMend", "itNow", "itPageNumber",
                        "itPagePreview", "itTitle", "itRecNo", "itCopyNo"});
    const Variant on = static_cast<int64_t>(1);
    // Text-bearing controls publish the text event under the name BeforePrint.
    auto textEvent = [](const TVQCustomControl& e) { return static_cast<bool>(e.BeforeText); };

    using L = TVQCustomLabel;
    // The inherited BeforePrint is hidden before the text event is published under the same name,
    // so the name leads to BeforeText.
    RegisterClass<L>("TVQCustomLabel", "TVQCustomControl")
        .Default("AutoSize", on)
        .Hide("BeforePrint")
        .Event("BeforePrint", "TVQBeforeTextEvent", textEvent);
    RegisterClass<TVQLabel>("TVQLabel", "TVQCustomLabel").Creatable();

    using A = TVQCustomAngleLabel;
    RegisterClass<A>("TVQCustomAngleLabel", "TVQCustomControl")
        .Default("AutoSize", on)
        .Hide("BeforePrint")
        .Event("BeforePrint", "TVQBeforeTextEvent", textEvent)
        .Float("Angle", &A::GetAngle, &A::SetAngle, 0);
    RegisterClass<TVQAngleLabel>("TVQAngleLabel", "TVQCustomAngleLabel").Creatable();

    // Controls whose caption is made from data, facts or lines store no caption of their own.
    using D = TVQCustomDBText;
    RegisterClass<D>("TVQCustomDBText", "TVQCustomLabel")
        .Hide("Caption")
        .String("Text", &D::GetText, &D::SetText)
        .String("DataField", &D::GetDataField, &D::SetDataField)
        .String("DataFormula", &D::GetDataFormula, &D::SetDataFormula)
        .Component("DataSource", "TDataSource", &D::GetDataSource, &D::SetDataSource)
        .String("DisplayMask", &D::GetDisplayMask, &D::SetDisplayMask);
    RegisterClass<TVQDBText>("TVQDBText", "TVQCustomDBText").Creatable();

    using S = TVQCustomSystemInfo;
    RegisterClass<S>("TVQCustomSystemInfo", "TVQCustomLabel")
        .Hide("Caption")
        .Enum("Info", info, &S::GetInfo, &S::SetInfo, itDate)
        .String("Text", &S::GetText, &S::SetText);
    RegisterClass<TVQSystemInfo>("TVQSystemInfo", "TVQCustomSystemInfo").Creatable();

    using M = TVQCustomMultiLine;
    // The constructor turns on AutoSize and puts beSiteExpander into Behavior, so both defaults
    // differ from the parent's and are restated here.
    RegisterClass<M>("TVQCustomMultiLine", "TVQCustomControl")
        .Default("AutoSize", on)
        .Default("Behavior", on)
        .Hide("Caption")
        .Hide("BeforePrint")
        .Event("BeforePrint", "TVQBeforeTextEvent", textEvent)
        .Boolean("WordWrap", &M::GetWordWrap, &M::SetWordWrap, true);

    using O = TVQCustomMemo;
    RegisterClass<O>("TVQCustomMemo", "TVQCustomMultiLine")
        .Strings("Lines", &O::GetLines, &O::SetLines);
    RegisterClass<TVQMemo>("TVQMemo", "TVQCustomMemo").Creatable();

    using B = TVQCustomDBMemo;
    // The data properties are listed again because this class descends from the multi-line text,
    // not from TVQCustomDBText.
    RegisterClass<B>("TVQCustomDBMemo", "TVQCustomMultiLine")
        .String("DataField", &B::GetDataField, &B::SetDataField)
        .String("DataFormula", &B::GetDataFormula, &B::SetDataFormula)
        .Component("DataSource", "TDataSource", &B::GetDataSource, &B::SetDataSource);
    RegisterClass<TVQDBMemo>("TVQDBMemo", "TVQCustomDBMemo").Creatable();
}

} // namespace vq
