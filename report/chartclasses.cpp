// The published properties of the chart.
#include "kolvex/platform/properties.h"
#include "kolvex/report/chart.h"

namespace vq {

// Binds the chart's property names to the getters and setters of TVQCustomChart, after registering
// the three enums whose infos the property entries use.
void RegisterCharts() {
    const TEnumInfo& kind =
        RegisterEnum("TVQChartKind", {"ckBar", "ckStackedBar", "ckLine", "ckArea", "ckPie"});
    const TEnumInfo& legend =
        RegisterEnum("TVQLegendPosition", {"lpNone", "lpTop", "lpRight", "lpBottom"});
    const TEnumInfo& sort = RegisterEnum(
        "TVQChartSort", {"csFirstSeen", "csCategory", "csValueAscending", "csValueDescending"});
    using C = TVQCustomChart;
    // The defaults given here repeat the member initialisers in chart.h, such as 50 for
    // MaxCategories and lpBottom for LegendPosition, so a change to one needs the same change to
    // the other. The limits stay in the setters: SetMaxPoints turns 1 into 2.
    RegisterClass<C>("TVQCustomChart", "TVQCustomControl")
        .Enum("Kind", kind, &C::GetKind, &C::SetKind, ckBar)
        .Component("DataSource", "TDataSource", &C::GetDataSource, &C::SetDataSource)
        .String("CategoryField", &C::GetCategoryField, &C::SetCategoryField)
        .String("CategoryFormula", &C::GetCategoryFormula, &C::SetCategoryFormula)
        .Strings("Series", &C::GetSeries, &C::SetSeries)
        .String("Title", &C::GetTitle, &C::SetTitle)
        .Enum("LegendPosition", legend, &C::GetLegendPosition, &C::SetLegendPosition, lpBottom)
        .String("DisplayMask", &C::GetDisplayMask, &C::SetDisplayMask)
        .Boolean("ShowGrid", &C::GetShowGrid, &C::SetShowGrid, true)
        .String("NoDataText", &C::GetNoDataText, &C::SetNoDataText, "No data")
        .Enum("SortCategories", sort, &C::GetSortCategories, &C::SetSortCategories, csFirstSeen)
        .Integer("MaxCategories", &C::GetMaxCategories, &C::SetMaxCategories, 50)
        .Integer("MaxPoints", &C::GetMaxPoints, &C::SetMaxPoints, 10000)
        .Event("OnWarning", "TVQChartWarningEvent",
               [](const C& e) { return static_cast<bool>(e.OnWarning); });
    // Adds no properties of its own and names the class registered above as its parent; of the
    // two, only this one is marked Creatable.
    RegisterClass<TVQChart>("TVQChart", "TVQCustomChart").Creatable();
}

} // namespace vq
