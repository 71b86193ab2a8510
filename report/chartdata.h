// What a chart collects: its series as written in a definition, and the values per category
// (summed) or per record (bucketed down to a bound), kept flat whatever the record count.
#pragma once

#include "kolvex/platform/types.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace vq {

class TStringList;

// One series: a field or a formula, its caption in the legend, its colour (clDefault: the
// chart's palette) and whether it sums per category or takes each record as a point.
struct TVQChartSeries {
    std::string Field;
    std::string Formula;
    std::string Caption;
    TColor Color = clDefault;
    bool Sum = true;
};

// A series from its line: "key=value" pairs separated by ";" with the keys Field, Formula,
// Caption, Color ("#RRGGBB" or a colour name) and Sum (True, False); Formula takes the rest of
// the line, so a formula may hold ";". Raises Exception naming the bad key or value.
TVQChartSeries ParseChartSeries(const std::string& line);
std::string ChartSeriesText(const TVQChartSeries& series);

enum TVQChartSort { csFirstSeen, csCategory, csValueAscending, csValueDescending };

// One category (or, for per-record series, one point) with a value per series; NaN where the
// series had no value.
struct TVQChartCategory {
    std::string Label;
    std::vector<double> Values;
};

class TVQChartData {
public:
    // Starts over for series that sum (true) or average a point's records (false). Per-record
    // data gives a point per record, bucketed down to at most maxPoints points by merging
    // neighbours; otherwise a category per distinct label.
    void Reset(std::vector<bool> sums, bool perRecord, int32_t maxPoints);
    // One record: its category and a value per series (NaN: none).
    void Add(const std::string& category, const std::vector<double>& values);
    bool IsEmpty() const { return FCategories.empty(); }
    size_t SeriesCount() const { return FSums.size(); }
    // The records each point stands for (1 until bucketing started).
    int32_t BucketSize() const { return FBucket; }
    // The categories in order, sorted by the first series' value or by label, with those past
    // maxCategories - 1 folded into one "Other" (summed) when there are more than maxCategories.
    std::vector<TVQChartCategory> Categories(TVQChartSort sort, int32_t maxCategories) const;

private:
    void Merge();

    std::vector<bool> FSums;
    bool FPerRecord = false;
    int32_t FMaxPoints = 10000;
    int32_t FBucket = 1;
    // Per point: the records it stands for; per point and series: the sum and the values summed.
    std::vector<int32_t> FRecords;
    std::vector<TVQChartCategory> FCategories;
    std::vector<std::vector<int32_t>> FCounts;
    std::unordered_map<std::string, size_t> FIndex;
};

} // namespace vq
