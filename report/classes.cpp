// The published properties of report elements and their settings objects.
#include "kolvex/data/dataclasses.h"
#include "kolvex/filters/filterclasses.h"
#include "kolvex/platform/properties.h"
#include "kolvex/report/appearance.h"
#include "kolvex/report/band.h"
#include "kolvex/report/chart.h"
#include "kolvex/report/control.h"
#include "kolvex/report/dbresult.h"
#include "kolvex/report/image.h"
#include "kolvex/report/pager.h"
#include "kolvex/report/report.h"
#include "kolvex/report/richtextcontrols.h"
#include "kolvex/report/site.h"
#include "kolvex/report/textcontrols.h"
#include "kolvex/utils/consts.h"

namespace vq {

namespace {

// Publishes the report elements and their settings objects to a registry by name, giving
// properties a getter, in most cases a setter, a default and, where comparing with that default is
// not enough, a Stored test of their own. RegisterReportClasses is the way in, and Register then
// runs the steps in a fixed order. Enums shared between steps come first, because later steps
// fetch them with FindEnum and dereference the result at once. Settings classes follow, then
// elements, sites and bands, so that a class is registered before another names it as its base.
// Lambdas passed to Stored and Event are kept for later and read the object they are given.
std::vector<std::string> PaperSizeNames() {
    std::vector<std::string> names;
    // The index is cast straight to TVQPaperSize, so a name's position in the list is the numeric
    // value of its paper size. Skipping or sorting names here would attach them to the wrong
    // sizes.
    for (int i = 0; i < PaperSizeCount; ++i)
        names.emplace_back(PaperSizeName(static_cast<TVQPaperSize>(i)));
    return names;
}

// Covers the objects that elements and reports carry as parts, such as borders, margins and
// backgrounds. Element classes refer to them by the class names given here, so a name changed here
// has to change in the Object calls as well.
void RegisterSettings() {
    const TEnumInfo& sides = RegisterEnum("TVQBorderSides", {"sdCustom", "sdNone", "sdAll"});
    // TBrushStyle is not registered by Register or its steps here, so it has to exist before this
    // function runs.
    const TEnumInfo& brushStyle = *FindEnum("TBrushStyle");
    using B = TVQBorders;
    // A side's flag is stored only when Sides is sdCustom and the flag is true. With sdAll and
    // DrawLeft true the flag is left out and Sides alone is written; with sdCustom and DrawLeft
    // false it is left out too, since false is the default.
    auto custom = [](const B& b, bool v) { return b.GetSides() == sdCustom && v; };
    RegisterClass<B>("TVQBorders")
        .Enum("Sides", sides, &B::GetSides, &B::SetSides, sdNone)
        .Boolean("DrawLeft", &B::GetDrawLeft, &B::SetDrawLeft, false)
        .Stored([custom](const B& b) { return custom(b, b.GetDrawLeft()); })
        .Boolean("DrawTop", &B::GetDrawTop, &B::SetDrawTop, false)
        .Stored([custom](const B& b) { return custom(b, b.GetDrawTop()); })
        .Boolean("DrawRight", &B::GetDrawRight, &B::SetDrawRight, false)
        .Stored([custom](const B& b) { return custom(b, b.GetDrawRight()); })
        .Boolean("DrawBottom", &B::GetDrawBottom, &B::SetDrawBottom, false)
        .Stored([custom](const B& b) { return custom(b, b.GetDrawBottom()); })
        .Integer("Width", &B::GetWidth, &B::SetWidth, 1)
        .Color("Color", &B::GetColor, &B::SetColor, clBlack)
        .Enum("Style", brushStyle, &B::GetStyle, &B::SetStyle, bsSolid)
        .Boolean("FixedLeft", &B::GetFixedLeft, &B::SetFixedLeft, false)
        .Boolean("FixedTop", &B::GetFixedTop, &B::SetFixedTop, false)
        .Boolean("FixedRight", &B::GetFixedRight, &B::SetFixedRight, false)
        .Boolean("FixedBottom", &B::GetFixedBottom, &B::SetFixedBottom, false);

    using M = TVQMargins;
    // The Stored tests compare with the default margin that the object itself reports, not with
    // the 0 passed as the general default. For an object whose default left margin is 10, the test
    // is false at 10 and true at 0, so a margin deliberately set to zero is kept.
    RegisterClass<M>("TVQMargins")
        .Float("LeftMargin", &M::GetLeftMargin, &M::SetLeftMargin, 0)
        .Stored([](const M& m) { return m.GetLeftMargin() != m.GetDefaultLeftMargin(); })
        .Float("TopMargin", &M::GetTopMargin, &M::SetTopMargin, 0)
        .Stored([](const M& m) { return m.GetTopMargin() != m.GetDefaultTopMargin(); })
        .Float("RightMargin", &M::GetRightMargin, &M::SetRightMargin, 0)
        .Stored([](const M& m) { return m.GetRightMargin() != m.GetDefaultRightMargin(); })
        .Float("BottomMargin", &M::GetBottomMargin, &M::SetBottomMargin, 0)
        .Stored([](const M& m) { return m.GetBottomMargin() != m.GetDefaultBottomMargin(); });

    // The names come from PaperSizeName, so the published list and the paper table cannot drift
    // apart.
    const TEnumInfo& paper = RegisterEnum("TVQPaperSize", PaperSizeNames());
    const TEnumInfo& orientation =
        RegisterEnum("TVQPageOrientation", {"poPortrait", "poLandscape"});
    using P = TVQPageSetup;
    // PaperWidth and PaperHeight are stored by the kind of paper and not by their value: unless
    // IsCustomPaperSize holds, PaperSize alone carries the format and the two numbers are left
    // out, even when they are not 0.
    RegisterClass<P>("TVQPageSetup")
        .Enum("PaperSize", paper, &P::GetPaperSize, &P::SetPaperSize, fpA4)
        .Enum("Orientation", orientation, &P::GetOrientation, &P::SetOrientation, poPortrait)
        .Float("PaperWidth", &P::GetPaperWidth, &P::SetPaperWidth, 0)
        .Stored(&P::IsCustomPaperSize)
        .Float("PaperHeight", &P::GetPaperHeight, &P::SetPaperHeight, 0)
        .Stored(&P::IsCustomPaperSize)
        .Boolean("ForceEmulation", &P::GetForceEmulation, &P::SetForceEmulation, false);

    const TEnumInfo& units =
        RegisterEnum("TVQRealBoundsUnit", {"buNone", "buMilimeters", "buInches"});
    using R = TVQRealBounds;
    // NoDefault applies to the property just before it and withdraws its default, so a unit of
    // buNone or an edge of 0 is a value to be written like another, not one to be left out.
    RegisterClass<R>("TVQRealBounds")
        .Enum("UsedUnit", units, &R::GetUsedUnit, &R::SetUsedUnit, buNone)
        .NoDefault()
        .Float("Left", &R::GetLeft, &R::SetLeft, 0)
        .NoDefault()
        .Float("Top", &R::GetTop, &R::SetTop, 0)
        .NoDefault()
        .Float("Width", &R::GetWidth, &R::SetWidth, 0)
        .NoDefault()
        .Float("Height", &R::GetHeight, &R::SetHeight, 0)
        .NoDefault();

    // Register has already registered this enum. It is fetched here and again in RegisterElements,
    // so both kinds of Align property share one description.
    const TEnumInfo& align = *FindEnum("TVQControlAlign");
    const TEnumInfo& arrange =
        RegisterEnum("TVQImageArrange", {"baAligned", "baSidebySide", "baCenter", "baDistributed"});
    using G = TVQBackground;
    // The picture comes before the box: with AutoSize, setting it resizes the box, so a box
    // that differs from the picture must be read after it and is then always stored.
    auto hasPicture = [](const G& g) {
        // A picture can lack a graphic or hold an empty one, and both count as having no picture.
        return g.GetPicture().GetGraphic() && !g.GetPicture().GetGraphic()->Empty();
    };
    // Without a picture, a box of 40 by 40 is left out as the default. With one, the same 40 by 40
    // is stored, because reading the picture with AutoSize on would have resized the box, and only
    // the stored numbers bring 40 back.
    RegisterClass<G>("TVQBackground")
        .Enum("Align", align, &G::GetAlign, &G::SetAlign, faClient)
        .Enum("Arrange", arrange, &G::GetArrange, &G::SetArrange, baAligned)
        .Picture("Picture", &G::GetPicture, &G::SetPicture)
        .Boolean("AutoSize", &G::GetAutoSize, &G::SetAutoSize, true)
        .Integer("Height", &G::GetHeight, &G::SetHeight, 40)
        .Stored([hasPicture](const G& g) { return hasPicture(g) || g.GetHeight() != 40; })
        .Boolean("Stretch", &G::GetStretch, &G::SetStretch, false)
        .Integer("Width", &G::GetWidth, &G::SetWidth, 40)
        .Stored([hasPicture](const G& g) { return hasPicture(g) || g.GetWidth() != 40; });

    const TEnumInfo& direction =
        RegisterEnum("TVQDegradeDirection", {"ddNone", "ddHorizontal", "ddVertical"});
    using D = TVQDegradeEffect;
    RegisterClass<D>("TVQDegradeEffect")
        .Enum("Direction", direction, &D::GetDirection, &D::SetDirection, ddNone)
        .Color("OppositeColor", &D::GetOppositeColor, &D::SetOppositeColor, clBlack)
        .Integer("Granularity", &D::GetGranularity, &D::SetGranularity, 1);

    const TEnumInfo& windowState =
        RegisterEnum("TWindowState", {"wsNormal", "wsMinimized", "wsMaximized"});
    const TEnumInfo& position =
        RegisterEnum("TPosition", {"poDesigned", "poDefault", "poDefaultPosOnly",
                                   "poDefaultSizeOnly", "poScreenCenter", "poDesktopCenter",
                                   "poMainFormCenter", "poOwnerFormCenter"});
    const TEnumInfo& formStyle =
        RegisterEnum("TFormStyle", {"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"});
    const TEnumInfo& borderIcon =
        RegisterEnum("TBorderIcon", {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"});
    const TEnumInfo& defaults =
        RegisterEnum("TVQPreviewOptionsDefaults", {"pdUseDefaults", "pdIgnoreDefaults"});
    using O = TVQPreviewOptions;
    // The default BorderIcons is a set of three icons without biHelp, so adding biHelp or removing
    // one of the three makes the value differ from it. Caption has no fixed default: its test
    // compares with the preview title in LocaleStrings at the moment of storing, so an untouched
    // title is not frozen in one language.
    RegisterClass<O>("TVQPreviewOptions")
        .Enum("WindowState", windowState, &O::GetWindowState, &O::SetWindowState, wsMaximized)
        .Enum("Position", position, &O::GetPosition, &O::SetPosition, poScreenCenter)
        .Enum("FormStyle", formStyle, &O::GetFormStyle, &O::SetFormStyle, fsNormal)
        .Boolean("ShowModal", &O::GetShowModal, &O::SetShowModal, false)
        .Set("BorderIcons", "TBorderIcons", borderIcon, &O::GetBorderIcons, &O::SetBorderIcons,
             TBorderIcons{biSystemMenu, biMinimize, biMaximize})
        .String("HelpFile", &O::GetHelpFile, &O::SetHelpFile)
        .Integer("HelpContext", &O::GetHelpContext, &O::SetHelpContext, 0)
        .String("Caption", &O::GetCaption, &O::SetCaption)
        .Stored([](const O& o) { return o.GetCaption() != LocaleStrings.LS_PreviewStr; })
        .Enum("Defaults", defaults, &O::GetDefaults, &O::SetDefaults, pdUseDefaults);

    using C = TVQCompositeOptions;
    RegisterClass<C>("TVQCompositeOptions")
        .Boolean("ResetPageNumber", &C::GetResetPageNumber, &C::SetResetPageNumber, false)
        .Boolean("NumberPages", &C::GetNumberPages, &C::SetNumberPages, true);
}

// Registers the two base classes of the elements. Properties given here are inherited by name,
// which is why RegisterBands can change the default of AutoExpand or hide OnMeasureHeight without
// declaring them again.
void RegisterElements() {
    const TEnumInfo& alignment = RegisterEnum(
        "TVQTextAlignment", {"taLeftJustify", "taRightJustify", "taCenter", "taJustify"});
    const TEnumInfo& layout =
        RegisterEnum("TVQTextLayout", {"tlTop", "tlCenter", "tlBottom", "tlJustify"});
    const TEnumInfo& anchor =
        RegisterEnum("TVQControlAnchor", {"fkLeft", "fkTop", "fkRight", "fkBottom"});
    const TEnumInfo& behavior = RegisterEnum("TVQControlBehaviorItem", {"beSiteExpander"});
    // One enum serves both HoldStyle and SecondHoldStyle, as the two holder links understand the
    // same styles.
    const TEnumInfo& holdStyle =
        RegisterEnum("TVQHoldStyle", {"hsAsColumn", "hsHorizontally", "hsVertically",
                                      "hsRelatively", "hsCopyWidth", "hsCopyHeight", "hsCopySize"});
    const TEnumInfo& align = *FindEnum("TVQControlAlign");
    using E = TVQCustomControl;
    // Color and Font are stored according to ParentColor and ParentFont, not by value: an element
    // with its own colour keeps it even if that is clWindow. Objects such as Borders have a getter
    // only, as they are parts of the element, while Holder and SecondHolder are links with
    // setters. The Font lambda spells out its reference return type, because a deduced one would
    // return a copy. Events are published through a test of whether a handler is assigned.
    RegisterClass<E>("TVQCustomControl", "TComponent")
        .Integer("Left", &E::GetLeft, &E::SetLeft, 0)
        .NoDefault()
        .Integer("Top", &E::GetTop, &E::SetTop, 0)
        .NoDefault()
        .Integer("Width", &E::GetWidth, &E::SetWidth, 0)
        .NoDefault()
        .Integer("Height", &E::GetHeight, &E::SetHeight, 0)
        .NoDefault()
        .Enum("Align", align, &E::GetAlign, &E::SetAlign, faNone)
        .Enum("Alignment", alignment, &E::GetAlignment, &E::SetAlignment, taLeftJustify)
        .Set("Anchors", "TVQControlAnchors", anchor, &E::GetAnchors, &E::SetAnchors,
             TVQControlAnchors{})
        .Boolean("AutoSize", &E::GetAutoSize, &E::SetAutoSize, false)
        .Boolean("AutoExpand", &E::GetAutoExpand, &E::SetAutoExpand, false)
        .Set("Behavior", "TVQControlBehavior", behavior, &E::GetBehavior, &E::SetBehavior,
             TVQControlBehavior{})
        .Object("Borders", "TVQBorders", &E::GetBorders)
        .String("Caption", &E::GetCaption, &E::SetCaption)
        .Stored([](const E& e) {
            // The test uses the stored caption, since GetCaption can answer with the default
            // caption while designing or with the text of the record being prepared. An element
            // named Label1 with an empty caption or the caption "Label1" stores nothing; "Total"
            // is stored.
            return !e.GetStoredCaption().empty() && e.GetStoredCaption() != e.GetDefaultCaption();
        })
        .String("FriendlyName", &E::GetFriendlyName, &E::SetFriendlyName)
        .Component("Holder", "TVQCustomControl", &E::GetHolder, &E::SetHolder)
        .Enum("HoldStyle", holdStyle, &E::GetHoldStyle, &E::SetHoldStyle, hsAsColumn)
        .Component("SecondHolder", "TVQCustomControl", &E::GetSecondHolder, &E::SetSecondHolder)
        .Enum("SecondHoldStyle", holdStyle, &E::GetSecondHoldStyle, &E::SetSecondHoldStyle,
              hsAsColumn)
        .Enum("Layout", layout, &E::GetLayout, &E::SetLayout, tlTop)
        .Object("RealBounds", "TVQRealBounds", &E::GetRealBounds)
        .Boolean("Transparent", &E::GetTransparent, &E::SetTransparent, true)
        .Color("Color", &E::GetColor, &E::SetColor, clWindow)
        .Stored([](const E& e) { return !e.GetParentColor(); })
        .Boolean("ParentColor", &E::GetParentColor, &E::SetParentColor, true)
        .Object("Font", "TFont", [](const E& e) -> const TFont& { return e.GetFont(); })
        .Stored([](const E& e) { return !e.GetParentFont(); })
        .Boolean("ParentFont", &E::GetParentFont, &E::SetParentFont, true)
        .Boolean("Visible", &E::GetVisible, &E::SetVisible, true)
        .Event("AfterPrint", "TVQAfterPrintEvent",
               [](const E& e) { return static_cast<bool>(e.AfterPrint); })
        .Event("BeforePrint", "TVQBeforePrintEvent",
               [](const E& e) { return static_cast<bool>(e.BeforePrint); })
        .Event("OnMeasureHeight", "TNotifyEvent",
               [](const E& e) { return static_cast<bool>(e.OnMeasureHeight); });

    using DB = TVQCustomDBControl;
    // DataSource is a link to a separate component, so it is published with a setter and the name
    // of the component's class.
    RegisterClass<DB>("TVQCustomDBControl", "TVQCustomControl")
        .String("DataField", &DB::GetDataField, &DB::SetDataField)
        .Component("DataSource", "TDataSource", &DB::GetDataSource, &DB::SetDataSource);
}

void RegisterSites() {
    using S = TVQCustomSite;
    // Margins and InsideMargins share the class TVQMargins. Each object is tested against its own
    // default margins, so the two can have different defaults under one registration.
    RegisterClass<S>("TVQCustomSite", "TVQCustomControl")
        .Object("Background", "TVQBackground", &S::GetBackground)
        .Object("Degrade", "TVQDegradeEffect", &S::GetDegrade)
        .Object("InsideMargins", "TVQMargins", &S::GetInsideMargins)
        .Object("Margins", "TVQMargins", &S::GetMargins)
        .Event("OnDraw", "TVQOnDrawEvent", [](const S& s) { return static_cast<bool>(s.OnDraw); });
    // Adds no properties, but has to be registered because TVQPanel names it as its base.
    RegisterClass<TVQCustomPanel>("TVQCustomPanel", "TVQCustomSite");
    // Creatable is given to the concrete class and not to the TVQCustom classes it builds on; the
    // same split holds for bands, detail grids and groups below.
    RegisterClass<TVQPanel>("TVQPanel", "TVQCustomPanel").Creatable();
}

void RegisterBands() {
    // Used in two ways below: as the type of a band's single BandType, and as the item type of a
    // pager's AllowedBands set.
    const TEnumInfo& bandType = *FindEnum("TVQBandType");
    const TEnumInfo& breaking =
        RegisterEnum("TVQPageBreaking", {"pbNone", "pbBeforePrint", "pbAfterPrint"});
    const TEnumInfo& completion =
        RegisterEnum("TVQCompletionType", {"ctNone", "ctFullPage", "ctMaxBands", "ctMinBands"});
    const TEnumInfo& option = RegisterEnum("TVQBandOption", {"boOptimisticPageBreak"});
    const TEnumInfo& organization =
        RegisterEnum("TVQDetailGridOrganization", {"goInRows", "goInColumns"});
    const TEnumInfo& measuring =
        RegisterEnum("TVQFooterMeasuring", {"fmNone", "fmAfterHeader", "fmBeforeDetail"});

    // The common base of bands and pagers. It adds nothing itself, so IntegralHeight and
    // PageBreaking are declared separately in both branches.
    RegisterClass<TVQCustomBandSet>("TVQCustomBandSet", "TVQCustomSite");
    using B = TVQCustomBand;
    // AutoExpand is inherited with the default false; the Default call turns that into true for
    // bands, written as the integer 1. A band with AutoExpand off is therefore the case that
    // differs from the default.
    RegisterClass<B>("TVQCustomBand", "TVQCustomBandSet")
        .Default("AutoExpand", int64_t(1))
        .Boolean("AlignToBottom", &B::GetAlignToBottom, &B::SetAlignToBottom, false)
        .Enum("BandType", bandType, &B::GetBandType, &B::SetBandType, btDetail)
        .Integer("CarbonCopies", &B::GetCarbonCopies, &B::SetCarbonCopies, 1)
        .Enum("Completion", completion, &B::GetCompletion, &B::SetCompletion, ctNone)
        .Boolean("Computable", &B::GetComputable, &B::SetComputable, true)
        .Color("GreenBarColor", &B::GetGreenBarColor, &B::SetGreenBarColor, 15066597)
        .Boolean("GreenBarPrint", &B::GetGreenBarPrint, &B::SetGreenBarPrint, false)
        .Integer("GroupIndex", &B::GetGroupIndex, &B::SetGroupIndex, 0)
        .Boolean("IntegralHeight", &B::GetIntegralHeight, &B::SetIntegralHeight, true)
        .Set("Options", "TVQBandOptions", option, &B::GetOptions, &B::SetOptions, TVQBandOptions{})
        .Enum("PageBreaking", breaking, &B::GetPageBreaking, &B::SetPageBreaking, pbNone);
    RegisterClass<TVQBand>("TVQBand", "TVQCustomBand").Creatable();

    using G = TVQCustomDetailGrid;
    // Column spacing and width matter only with several columns. With ColCount 1 a spacing of 5 is
    // left out; with ColCount 3 it is stored, and 0 is left out in both cases.
    auto columns = [](const G& g, double v) { return g.GetColCount() > 1 && v != 0; };
    RegisterClass<G>("TVQCustomDetailGrid", "TVQCustomBand")
        .Integer("ColCount", &G::GetColCount, &G::SetColCount, 1)
        .Float("ColSpacing", &G::GetColSpacing, &G::SetColSpacing, 0)
        .Stored([columns](const G& g) { return columns(g, g.GetColSpacing()); })
        .Float("ColWidth", &G::GetColWidth, &G::SetColWidth, 0)
        .Stored([columns](const G& g) { return columns(g, g.GetColWidth()); })
        .Enum("Organization", organization, &G::GetOrganization, &G::SetOrganization, goInRows);
    // Hide takes inherited properties out of what the grid publishes. The names must match those
    // registered further up: OnMeasureHeight comes from TVQCustomControl, the others from
    // TVQCustomBand.
    RegisterClass<TVQDetailGrid>("TVQDetailGrid", "TVQCustomDetailGrid")
        .Hide("AlignToBottom")
        .Hide("BandType")
        .Hide("CarbonCopies")
        .Hide("GreenBarColor")
        .Hide("GreenBarPrint")
        .Hide("Options")
        .Hide("OnMeasureHeight")
        .Creatable();

    using P = TVQCustomPager;
    // IntegralHeight has the default false here but true for bands, so the two registrations must
    // not be merged into the common base without keeping both defaults.
    RegisterClass<P>("TVQCustomPager", "TVQCustomBandSet")
        .Set("AllowedBands", "TVQAllowedBands", bandType, &P::GetAllowedBands, &P::SetAllowedBands,
             TVQAllowedBands{})
        .Enum("FooterMeasuring", measuring, &P::GetFooterMeasuring, &P::SetFooterMeasuring, fmNone)
        .Boolean("ForceMinBands", &P::GetForceMinBands, &P::SetForceMinBands, false)
        .Boolean("IntegralHeight", &P::GetIntegralHeight, &P::SetIntegralHeight, false)
        .Integer("MaxBands", &P::GetMaxBands, &P::SetMaxBands, 0)
        .Integer("MinBands", &P::GetMinBands, &P::SetMinBands, 0)
        .Enum("PageBreaking", breaking, &P::GetPageBreaking, &P::SetPageBreaking, pbNone);

    using R = TVQCustomGroup;
    RegisterClass<R>("TVQCustomGroup", "TVQCustomPager")
        .String("DataFields", &R::GetDataFields, &R::SetDataFields)
        .String("DataFormula", &R::GetDataFormula, &R::SetDataFormula)
        .Boolean("Enabled", &R::GetEnabled, &R::SetEnabled, true)
        .Event("OnGetBreak", "TVQOnGetBreakEvent",
               [](const R& r) { return static_cast<bool>(r.OnGetBreak); });
    RegisterClass<TVQGroup>("TVQGroup", "TVQCustomGroup").Creatable();
}

void Register() {
    // Registered ahead of the steps because both RegisterSettings and RegisterElements look it up.
    RegisterEnum("TVQControlAlign",
                 {"faNone",         "faLeft",       "faTop",        "faRight",
                  "faBottom",       "faLeftMost",   "faRightMost",  "faClient",
                  "faLeftTop",      "faRightTop",   "faLeftBottom", "faRightBottom",
                  "faCenter",       "faCenterLeft", "faCenterTop",  "faCenterRight",
                  "faCenterBottom", "faClientLeft", "faClientTop",  "faClientRight",
                  "faClientBottom", "faHeight",     "faWidth",      "faLeftOnly",
                  "faRightOnly",    "faTopOnly",    "faBottomOnly"});
    RegisterEnum("TVQBandType", {"btHeader", "btTitle", "btColumnHeader", "btDetail",
                                 "btColumnFooter", "btSummary", "btFooter"});
    RegisterSettings();
    RegisterElements();
    RegisterSites();
    RegisterBands();
    RegisterTextControls();
    RegisterRichTextControls();
    RegisterImageControls();
    RegisterDBResult();
    RegisterCharts();
    RegisterDriverClasses();
}

} // namespace

// Runs in the constructor of TVQCustomControl, so it is called again for each element created. For
// that reason Register is handed to EnsureRegistered by address and not called directly.
void RegisterReportClasses() {
    // Data and filter classes go first: Register relies on types it does not register itself, such
    // as TDataSource and TBrushStyle.
    RegisterDataClasses();
    RegisterFilterClasses();
    EnsureRegistered(&Register);
}

} // namespace vq
