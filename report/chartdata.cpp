// Chart series lines and the values a chart collects.
#include "kolvex/report/chartdata.h"

#include "kolvex/platform/colornames.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/stringlist.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace vq {

namespace {

// Turns series lines into TVQChartSeries values and back, and gathers the values a chart draws.
// Reset fixes the series and the mode, Add then takes one record at a time, and Categories returns
// a finished copy without touching what was collected. Points, value counts and record counts sit
// in parallel vectors that must grow and shrink together. Sums stay undivided while collecting,
// because Merge can add sums but not means.
std::string Trimmed(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return std::string();
    const size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// Marks "no value", kept apart from a real 0. Test it with std::isnan or a zero count, since NaN
// never equals itself and would spread through a sum.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

} // namespace

TVQChartSeries ParseChartSeries(const std::string& line) {
    TVQChartSeries series;
    size_t at = 0;
    while (at < line.size()) {
        size_t end = line.find(';', at);
        const size_t eq = line.find('=', at);
        // An empty part passes, so "Field=A;;Sum=True" and a trailing ";" both parse.
        if (eq == std::string::npos || (end != std::string::npos && eq > end)) {
            const std::string part =
                Trimmed(line.substr(at, end == std::string::npos ? end : end - at));
            if (!part.empty())
                throw Exception("series \"" + line + "\": \"" + part + "\" is not key=value");
            if (end == std::string::npos) break;
            at = end + 1;
            continue;
        }
        const std::string key = Trimmed(line.substr(at, eq - at));
        // Dropping the end makes the value run to the end of the line and the loop stop after it:
        // "Caption=A;Formula=F(x;y)" gives the formula "F(x;y)". Keys after Formula become part of
        // it.
        if (SameText(key, "Formula")) end = std::string::npos;
        const std::string value =
            Trimmed(line.substr(eq + 1, end == std::string::npos ? end : end - eq - 1));
        if (SameText(key, "Field")) {
            series.Field = value;
        } else if (SameText(key, "Formula")) {
            series.Formula = value;
        } else if (SameText(key, "Caption")) {
            series.Caption = value;
        } else if (SameText(key, "Color")) {
            if (!StringToColor(value, series.Color))
                throw Exception("series \"" + line + "\": Color \"" + value + "\" is not a colour");
        } else if (SameText(key, "Sum")) {
            if (SameText(value, "True"))
                series.Sum = true;
            else if (SameText(value, "False"))
                series.Sum = false;
            else
                throw Exception("series \"" + line + "\": Sum \"" + value +
                                "\" is not True or False");
        } else {
            throw Exception("series \"" + line + "\": unknown key \"" + key +
                            "\"; expected Field, Formula, Caption, Color or Sum");
        }
        if (end == std::string::npos) break;
        at = end + 1;
    }
    // Equal emptiness means both or neither were given; a blank value counts as not given.
    if (series.Field.empty() == series.Formula.empty())
        throw Exception("series \"" + line + "\": needs a Field or a Formula (one of them)");
    if (series.Caption.empty())
        series.Caption = series.Field.empty() ? series.Formula : series.Field;
    return series;
}

std::string ChartSeriesText(const TVQChartSeries& series) {
    std::string text = series.Field.empty() ? std::string() : "Field=" + series.Field + ";";
    text += "Caption=" + series.Caption + ";";
    if (series.Color != clDefault) text += "Color=" + ColorToString(series.Color) + ";";
    text += series.Sum ? "Sum=True" : "Sum=False";
    // Formula goes last because ParseChartSeries would read anything behind it as formula text.
    if (!series.Formula.empty()) text += ";Formula=" + series.Formula;
    return text;
}

void TVQChartData::Reset(std::vector<bool> sums, bool perRecord, int32_t maxPoints) {
    FSums = std::move(sums);
    FPerRecord = perRecord;
    // Merge cannot shrink a single point, so a bound of 1 could not be kept.
    FMaxPoints = std::max<int32_t>(2, maxPoints);
    FBucket = 1;
    FRecords.clear();
    FCategories.clear();
    FCounts.clear();
    FIndex.clear();
}

// Joins neighbours in place, halving the points and doubling the bucket. The earlier label of a
// pair stays, and an odd last point remains alone, with room for more records.
void TVQChartData::Merge() {
    size_t to = 0;
    for (size_t from = 0; from < FCategories.size(); from += 2, ++to) {
        if (to != from) {
            FCategories[to] = std::move(FCategories[from]);
            FCounts[to] = std::move(FCounts[from]);
            FRecords[to] = FRecords[from];
        }
        if (from + 1 == FCategories.size()) continue;
        for (size_t s = 0; s < FSums.size(); ++s) {
            if (FCounts[from + 1][s] == 0) continue;
            double& v = FCategories[to].Values[s];
            // With nothing summed yet the slot holds NaN, so the neighbour's sum replaces it
            // instead of being added.
            v = FCounts[to][s] == 0 ? FCategories[from + 1].Values[s]
                                    : v + FCategories[from + 1].Values[s];
            FCounts[to][s] += FCounts[from + 1][s];
        }
        FRecords[to] += FRecords[from + 1];
    }
    FCategories.resize(to);
    FCounts.resize(to);
    FRecords.resize(to);
    FBucket *= 2;
}

void TVQChartData::Add(const std::string& category, const std::vector<double>& values) {
    size_t at;
    if (FPerRecord) {
        if (FCategories.empty() || FRecords.back() >= FBucket) {
            if (static_cast<int32_t>(FCategories.size()) >= FMaxPoints) Merge();
        }
        // Checked again because Merge may have left room in the last point. With a bound of 3 and
        // three single records, the fourth merges them into points of 2 and 1 records and joins
        // the second; with a bound of 4, the fifth finds points of 2 and 2 and starts a new one.
        if (FCategories.empty() || FRecords.back() >= FBucket) {
            FCategories.push_back({category, std::vector<double>(FSums.size(), kNone)});
            FCounts.emplace_back(FSums.size(), 0);
            FRecords.push_back(0);
        }
        at = FCategories.size() - 1;
        ++FRecords[at];
    } else {
        auto found = FIndex.find(category);
        if (found == FIndex.end()) {
            // The size before the push is the new category's index. Labels match exactly, so
            // "North" and "north" stay separate.
            found = FIndex.emplace(category, FCategories.size()).first;
            FCategories.push_back({category, std::vector<double>(FSums.size(), kNone)});
            FCounts.emplace_back(FSums.size(), 0);
            FRecords.push_back(0);
        }
        at = found->second;
        ++FRecords[at];
    }
    for (size_t s = 0; s < FSums.size() && s < values.size(); ++s) {
        // A skipped value does not raise the count, so 10, NaN and 20 average to 15.
        if (std::isnan(values[s])) continue;
        double& v = FCategories[at].Values[s];
        v = FCounts[at][s] == 0 ? values[s] : v + values[s];
        ++FCounts[at][s];
    }
}

std::vector<TVQChartCategory> TVQChartData::Categories(TVQChartSort sort,
                                                       int32_t maxCategories) const {
    // Means must be taken before sorting, while out[i] still lines up with FCounts[i].
    std::vector<TVQChartCategory> out = FCategories;
    // Series that take each record show a point's mean.
    for (size_t i = 0; i < out.size(); ++i)
        for (size_t s = 0; s < FSums.size(); ++s)
            if (!FSums[s] && FCounts[i][s] > 0) out[i].Values[s] /= FCounts[i][s];
    // NaN ranks as 0, because comparing NaN itself would break the strict ordering
    // std::stable_sort requires.
    auto key = [](const TVQChartCategory& c) {
        return c.Values.empty() || std::isnan(c.Values[0]) ? 0.0 : c.Values[0];
    };
    switch (sort) {
    case csFirstSeen:
        break;
    case csCategory:
        // Compares text without case, so "10" comes before "9"; labels differing only in case keep
        // their first-seen order.
        std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
            return std::lexicographical_compare(
                a.Label.begin(), a.Label.end(), b.Label.begin(), b.Label.end(),
                [](unsigned char x, unsigned char y) { return std::tolower(x) < std::tolower(y); });
        });
        break;
    case csValueAscending:
        std::stable_sort(out.begin(), out.end(),
                         [&](const auto& a, const auto& b) { return key(a) < key(b); });
        break;
    case csValueDescending:
        std::stable_sort(out.begin(), out.end(),
                         [&](const auto& a, const auto& b) { return key(a) > key(b); });
        break;
    }
    if (FPerRecord || maxCategories < 1 || static_cast<int32_t>(out.size()) <= maxCategories)
        return out;
    TVQChartCategory other{"Other", std::vector<double>(FSums.size(), kNone)};
    // Folding follows the sort, so the last categories in the chosen order are the ones joined:
    // with 5 categories and a maximum of 3, two stay and three go into "Other".
    for (size_t i = static_cast<size_t>(maxCategories) - 1; i < out.size(); ++i)
        for (size_t s = 0; s < FSums.size(); ++s) {
            const double v = out[i].Values[s];
            if (std::isnan(v)) continue;
            other.Values[s] = std::isnan(other.Values[s]) ? v : other.Values[s] + v;
        }
    out.resize(static_cast<size_t>(maxCategories) - 1);
    out.push_back(std::move(other));
    return out;
}

} // namespace vq
