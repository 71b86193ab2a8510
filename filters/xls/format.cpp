// The spreadsheet formats in the table of save formats, ".xls" and ".xlsx", and the filters'
// published settings.
#include "kolvex/filters/filterclasses.h"
#include "kolvex/filters/saveformats.h"
#include "kolvex/filters/xls/xlsfilter.h"
#include "kolvex/platform/properties.h"

#include <utility>

namespace vq {

namespace {

// Publishes the spreadsheet filters, their page setup and their two file formats to the property
// registry and the table of save formats. RegisterSaveFormats_xls is the entry: it registers the
// filter base classes, then the page setup, then the filters, so a name given as parent or
// property type has been registered by then. Enum descriptions are made before the classes whose
// properties take them. A format reaches its filter through the NewSaveFilter function stored with
// it.
void RegisterPageSetup() {
    using S = TVQXLSPageSetup;
    // Every field is a plain member; the registry reads and writes it through these.
#define XLS_FIELD(F)                                                                               \
    [](const S& s) { return s.F; }, [](S& s, decltype(S::F) v) { s.F = std::move(v); }
    const TEnumInfo& order = RegisterEnum("TVQXLSOrderType", {"odDownThenOver", "odOverThenDown"});
    const TEnumInfo& orientation =
        RegisterEnum("TVQXLSOrientationType", {"orPortrait", "orLandscape"});
    // XLS_FIELD(Copies) expands to two arguments, a lambda that reads the field and one that
    // writes it. The writer takes its value by copy and moves it in, which spares the strings a
    // second copy.
    RegisterClass<S>("TVQXLSPageSetup")
        .Integer("Copies", XLS_FIELD(Copies), 1)
        .Integer("Zoom", XLS_FIELD(Zoom), 100)
        .Integer("FirstPageNumber", XLS_FIELD(FirstPageNumber), 1)
        .Boolean("FitToPagesWide", XLS_FIELD(FitToPagesWide), true)
        .Boolean("FitToPagesTall", XLS_FIELD(FitToPagesTall), true)
        .Boolean("CenterHorizontally", XLS_FIELD(CenterHorizontally), false)
        .Boolean("CenterVertically", XLS_FIELD(CenterVertically), false)
        .Boolean("BlackAndWhite", XLS_FIELD(BlackAndWhite), false)
        .Boolean("Draft", XLS_FIELD(Draft), false)
        .Boolean("PrintNotes", XLS_FIELD(PrintNotes), false)
        .Boolean("PrintGridLines", XLS_FIELD(PrintGridLines), false)
        .Float("LeftMargin", XLS_FIELD(LeftMargin), 2.0)
        .Float("RightMargin", XLS_FIELD(RightMargin), 2.0)
        .Float("TopMargin", XLS_FIELD(TopMargin), 2.5)
        .Float("BottomMargin", XLS_FIELD(BottomMargin), 2.5)
        .Float("HeaderMargin", XLS_FIELD(HeaderMargin), 0.0)
        .Float("FooterMargin", XLS_FIELD(FooterMargin), 0.0)
        .String("LeftHeader", XLS_FIELD(LeftHeader))
        .String("CenterHeader", XLS_FIELD(CenterHeader))
        .String("RightHeader", XLS_FIELD(RightHeader))
        .String("LeftFooter", XLS_FIELD(LeftFooter))
        .String("CenterFooter", XLS_FIELD(CenterFooter))
        .String("RightFooter", XLS_FIELD(RightFooter))
        .Enum("Order", order, XLS_FIELD(Order), odDownThenOver)
        .Enum("Orientation", orientation, XLS_FIELD(Orientation), orPortrait)
        .Integer("PaperSize", XLS_FIELD(PaperSize), szPaperA4)
        .Boolean("PrintHeaders", XLS_FIELD(PrintHeaders), false);
#undef XLS_FIELD
}

} // namespace

void RegisterSaveFormats_xls() {
    RegisterFilterBaseClasses();
    RegisterPageSetup();
    // The names stand in the order of the enumerators foFindValueCells and foOneSheetOnly; keep
    // the two lists in step.
    const TEnumInfo& options =
        RegisterEnum("TVQXLSFilterOption", {"foFindValueCells", "foOneSheetOnly"});
    using F = TVQXLSFilter;
    // GetPageSetup is overloaded on const, so a lambda picks the const one. Its spelled-out return
    // type passes on a reference, where a deduced one would copy the whole setup.
    RegisterClass<F>("TVQXLSFilter", "TVQCustomSaveFilter")
        .Set("Options", "TVQXLSFilterOptions", options, &F::GetOptions, &F::SetOptions,
             TVQXLSFilterOptions{})
        .Object("PageSetup", "TVQXLSPageSetup",
                [](const F& f) -> const TVQXLSPageSetup& { return f.GetPageSetup(); });
    RegisterClass<TVQXLSXFilter>("TVQXLSXFilter", "TVQXLSFilter");
    // The extension repeats the one the filter's constructor gives to SetDefaultExt; change both
    // together.
    RegisterSaveFormat({"xls", {".xls"}, "Excel 97 workbook", &NewSaveFilter<TVQXLSFilter>});
    RegisterSaveFormat(
        {"xlsx", {".xlsx"}, "Office Open XML workbook", &NewSaveFilter<TVQXLSXFilter>});
}

} // namespace vq
