// The draft printer filter's published settings. It prints rather than saves, so it claims no
// file extension in the table of save formats; its class is registered with the formats.
#include "kolvex/filters/draft/draftfilter.h"
#include "kolvex/filters/filterclasses.h"
#include "kolvex/platform/properties.h"

namespace vq {

// Makes the draft printer filter and its settings known by name to the property system. The
// enumerations are registered first, and the TEnumInfo references they answer are then passed to
// the property chain of TVQDraftFilter, where each enumerated setting is tied to its getter,
// setter and default. Classes go from base to descendant, each naming its parent by a string, so
// the order of the calls follows the inheritance.
void RegisterSaveFormats_draft() {
    RegisterFilterBaseClasses();
    RegisterClass<TVQCustomPrintFilter>("TVQCustomPrintFilter", "TVQCustomFilter");
    // The names are given without values, so their position is what matches them to the
    // enumerators in drafttypes.h: amTakeOut is second in both. A value added or moved there must
    // be added or moved in the list here as well; the same goes for the lists below.
    const TEnumInfo& accents =
        RegisterEnum("TVQDraftAccentMethod", {"amOverwrite", "amTakeOut", "amSustain"});
    const TEnumInfo& ejects =
        RegisterEnum("TVQDraftEjectMethod", {"ejCompletePage", "ejForceWithCode", "ejLeavePage"});
    const TEnumInfo& families =
        RegisterEnum("TVQPrinterFamily", {"fmCustom", "fmEpsonLike", "fmESCP2"});
    const TEnumInfo& dithering =
        RegisterEnum("TVQDitheringMethod", {"dmNone", "dmColorTable", "dmErrorDiffusion"});
    const TEnumInfo& lines =
        RegisterEnum("TVQLineDrawMethod", {"ldNone", "ldMinusAndPipe", "ldGraphicCharset"});
    const TEnumInfo& fills =
        RegisterEnum("TVQFillArtMethod", {"fmNone", "fmLetterX", "fmGraphicCharset"});
    const TEnumInfo& forms = RegisterEnum(
        "TVQFormSelection", {"fsNone", "fsAccordingToOrientation", "fs80Cols", "fs132Cols"});
    const TEnumInfo& stretch = RegisterEnum(
        "TVQStretchCharWidth", {"scNone", "scEnlargementsOnly", "scShrinksOnly", "scAlways"});
    const TEnumInfo& decoration =
        RegisterEnum("TVQDraftTextDecoration", {"ddIncludeNone", "ddIncludeAll", "ddCustomized"});
    // Declaration order again, which is not the bit order of TDraftText::Style: tsItalic is 0 and
    // tsBold 1, while Style has 1 for bold and 2 for italic.
    const TEnumInfo& styles =
        RegisterEnum("TVQDraftTextStyle", {"tsItalic", "tsBold", "tsUnderline"});
    const TEnumInfo& pitches =
        RegisterEnum("TVQCPPSelection", {"csAutomatic", "csFixed5CPP", "csFixed10CPP",
                                         "csFixed12CPP", "csFixed17CPP", "csFixed20CPP"});
    const TEnumInfo& codePages =
        RegisterEnum("TVQDraftCodePage", {"cpSystem", "cpPC437", "cpPC850", "cpPC858"});
    // DeviceKind, DevicePath and DriverName are left out: a definition or a setting never
    // chooses a file to write or read, nor a program to run; the host or the command line does.
    using D = TVQDraftFilter;
    // Each Stored call qualifies the property just before it, Commands and then TextStyles. Only
    // this class is marked Creatable; TVQCustomPrintFilter above is abstract.
    RegisterClass<D>("TVQDraftFilter", "TVQCustomPrintFilter")
        .Strings("Commands", &D::GetCommands, &D::SetCommands)
        .Stored(&D::IsCommandsStored)
        .Enum("AccentMethod", accents, &D::GetAccentMethod, &D::SetAccentMethod, amOverwrite)
        .Enum("EjectMethod", ejects, &D::GetEjectMethod, &D::SetEjectMethod, ejCompletePage)
        .Enum("PrinterFamily", families, &D::GetPrinterFamily, &D::SetPrinterFamily, fmEpsonLike)
        .Enum("DitheringMethod", dithering, &D::GetDitheringMethod, &D::SetDitheringMethod,
              dmColorTable)
        .Enum("LineDrawMethod", lines, &D::GetLineDrawMethod, &D::SetLineDrawMethod, ldMinusAndPipe)
        .Enum("FillArtMethod", fills, &D::GetFillArtMethod, &D::SetFillArtMethod,
              TVQFillArtMethod::fmNone)
        .Enum("FormSelection", forms, &D::GetFormSelection, &D::SetFormSelection,
              fsAccordingToOrientation)
        .Enum("StretchCharWidth", stretch, &D::GetStretchCharWidth, &D::SetStretchCharWidth,
              scShrinksOnly)
        .Enum("TextDecoration", decoration, &D::GetTextDecoration, &D::SetTextDecoration,
              ddIncludeAll)
        .Set("TextStyles", "TVQDraftTextStyles", styles, &D::GetTextStyles, &D::SetTextStyles,
             TVQDraftTextStyles{tsItalic, tsBold, tsUnderline})
        .Stored(&D::IsTextStylesStored)
        .Enum("CPPSelection", pitches, &D::GetCPPSelection, &D::SetCPPSelection, csAutomatic)
        .Enum("CodePage", codePages, &D::GetCodePage, &D::SetCodePage, TVQDraftCodePage::cpSystem)
        .Creatable();
}

} // namespace vq
