// Charts: bar, stacked bar, line, area and pie charts of values a chart collects over the
// records its place sees (as a total does), recorded as polygons, lines and texts.
#pragma once

#include "kolvex/platform/stringlist.h"
#include "kolvex/report/chartdata.h"
#include "kolvex/report/control.h"

#include <functional>
#include <string>
#include <vector>

namespace vq {

class TField;
class TVQGraphicSurface;

enum TVQChartKind { ckBar, ckStackedBar, ckLine, ckArea, ckPie };
enum TVQLegendPosition { lpNone, lpTop, lpRight, lpBottom };

using TVQChartWarningEvent =
    std::function<void(TVQCustomControl* Sender, const std::string& Message)>;

class TVQCustomChart : public TVQCustomControl {
public:
    explicit TVQCustomChart(TComponent* owner = nullptr);
    ~TVQCustomChart() override;
    std::string ClassName() const override { return "TVQCustomChart"; }

    // Starts over (where a total would), forgetting what was collected.
    void Initialize() override;
    // Collects the current record: its category and each series' value. Nulls are skipped,
    // NaN and infinite values too (with one warning per collection).
    void ComputeDetail(TPersistent* caller) override;
    void InternalPrint() override;
    TDataSource* GetBoundDataSource() const override { return FDataSource; }
    void Notification(TComponent* component, TOperation operation) override;

    // What is wrong with the series or the category over the open data set, as
    // "Series[0] \"Sales\": \"total\" is not a field of Orders" (a field missing or not numeric),
    // or empty; empty too while the data set is closed.
    std::string SeriesProblem() const;

    // The values collected so far, as they would be drawn.
    std::vector<TVQChartCategory> CollectedCategories() const;
    const std::vector<TVQChartSeries>& GetSeriesList() const { return FSeriesList; }

    TVQChartKind GetKind() const { return FKind; }
    void SetKind(TVQChartKind value) { FKind = value; }
    TDataSource* GetDataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* value);
    const std::string& GetCategoryField() const { return FCategoryField; }
    // A non-empty name clears CategoryFormula, and the other way round.
    void SetCategoryField(const std::string& value);
    const std::string& GetCategoryFormula() const { return FCategoryFormula; }
    void SetCategoryFormula(const std::string& value);
    // One line per series (see ParseChartSeries); a bad line raises and changes nothing.
    const TStringList& GetSeries() const { return FSeries; }
    void SetSeries(const TStringList& value);
    const std::string& GetTitle() const { return FTitle; }
    void SetTitle(const std::string& value) { FTitle = value; }
    TVQLegendPosition GetLegendPosition() const { return FLegendPosition; }
    void SetLegendPosition(TVQLegendPosition value) { FLegendPosition = value; }
    const std::string& GetDisplayMask() const { return FDisplayMask; }
    void SetDisplayMask(const std::string& value) { FDisplayMask = value; }
    bool GetShowGrid() const { return FShowGrid; }
    void SetShowGrid(bool value) { FShowGrid = value; }
    const std::string& GetNoDataText() const { return FNoDataText; }
    void SetNoDataText(const std::string& value) { FNoDataText = value; }
    TVQChartSort GetSortCategories() const { return FSortCategories; }
    void SetSortCategories(TVQChartSort value) { FSortCategories = value; }
    int32_t GetMaxCategories() const { return FMaxCategories; }
    void SetMaxCategories(int32_t value) { FMaxCategories = value < 1 ? 1 : value; }
    int32_t GetMaxPoints() const { return FMaxPoints; }
    void SetMaxPoints(int32_t value) { FMaxPoints = value < 2 ? 2 : value; }

    TVQChartWarningEvent OnWarning;

protected:
    std::string InternalMakeCaption() override;
    // The value text of an axis tick or a slice's share.
    std::string ValueText(double value) const;

private:
    std::string SeriesName(size_t index) const;
    // Raises Exception with the chart's name before SeriesProblem; else finds the fields.
    void FindFields();
    TColor SeriesColor(size_t index) const;
    void DrawChart(TVQGraphicSurface& surface, const TRect& rect);
    void DrawPie(TVQGraphicSurface& surface, TRect area,
                 const std::vector<TVQChartCategory>& categories);
    void DrawAxes(TVQGraphicSurface& surface, TRect area,
                  const std::vector<TVQChartCategory>& categories);
    // The legend's entries drawn at an edge of area, which shrinks by the room they take.
    void DrawLegend(TVQGraphicSurface& surface, TRect& area,
                    const std::vector<std::pair<std::string, TColor>>& entries);

    TVQChartKind FKind = ckBar;
    TDataSource* FDataSource = nullptr;
    std::string FCategoryField;
    std::string FCategoryFormula;
    TStringList FSeries;
    std::vector<TVQChartSeries> FSeriesList;
    std::string FTitle;
    TVQLegendPosition FLegendPosition = lpBottom;
    std::string FDisplayMask;
    bool FShowGrid = true;
    std::string FNoDataText = "No data";
    TVQChartSort FSortCategories = csFirstSeen;
    int32_t FMaxCategories = 50;
    int32_t FMaxPoints = 10000;

    TVQChartData FData;
    // Fields of the series (none for formulas) and of the category, found at the first record.
    bool FFieldsFound = false;
    std::vector<TField*> FFields;
    TField* FCategoryFieldRef = nullptr;
    bool FWarned = false;
    std::vector<double> FValues;
};

class TVQChart : public TVQCustomChart {
public:
    using TVQCustomChart::TVQCustomChart;
    std::string ClassName() const override { return "TVQChart"; }
};

// Registers the published chart (called by RegisterReportClasses).
void RegisterCharts();

} // namespace vq
