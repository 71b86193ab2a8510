// Charts: collecting per record, and drawing each kind onto the site's surface.
#include "kolvex/report/chart.h"

#include "kolvex/metafile/metarecords.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/field.h"
#include "kolvex/platform/formatnumber.h"
#include "kolvex/report/charttick.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace vq {

namespace {

constexpr TColor kPalette[] = {RGB(0x1F, 0x77, 0xB4), RGB(0xFF, 0x7F, 0x0E), RGB(0x2C, 0xA0, 0x2C),
                               RGB(0xD6, 0x27, 0x28), RGB(0x94, 0x67, 0xBD), RGB(0x8C, 0x56, 0x4B),
                               RGB(0xE3, 0x77, 0xC2), RGB(0x7F, 0x7F, 0x7F)};
constexpr size_t kPaletteSize = sizeof kPalette / sizeof kPalette[0];
constexpr TColor kGridColor = RGB(0xD8, 0xD8, 0xD8);
// The most a pie's arc turns between two recorded points, in degrees.
constexpr double kArcStep = 2.0;

int32_t Round(double v) {
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    return static_cast<int32_t>(std::lround(v));
}

void SetFill(TVQGraphicSurface& surface, TColor color) {
    // Pen and brush get the same colour, so shapes have no visible outline.
    surface.GetPen().SetColor(color);
    surface.GetPen().SetWidth(1);
    surface.GetBrush().SetColor(color);
    surface.GetBrush().SetStyle(bsSolid);
}

void SetLine(TVQGraphicSurface& surface, TColor color, int32_t width) {
    surface.GetPen().SetColor(color);
    surface.GetPen().SetWidth(width);
}

void Text(TVQGraphicSurface& surface, int32_t x, int32_t y, const std::string& text) {
    // The brush stays clear after the text, so a filled shape drawn next must call SetFill first.
    surface.GetBrush().SetStyle(bsClear);
    surface.SetPenPos(TPoint{x, y});
    surface.Write(text);
}

void Rect(TVQGraphicSurface& surface, double left, double top, double right, double bottom) {
    // The corners may come in either vertical order: a bar for a negative value passes a top that
    // lies below its bottom.
    surface.Polygon({TPoint{Round(left), Round(top)}, TPoint{Round(right), Round(top)},
                     TPoint{Round(right), Round(bottom)}, TPoint{Round(left), Round(bottom)}});
}

} // namespace

TVQCustomChart::TVQCustomChart(TComponent* owner) : TVQCustomControl(owner) {
    SetBounds(0, 0, 320, 200);
}

TVQCustomChart::~TVQCustomChart() = default;

void TVQCustomChart::SetDataSource(TDataSource* value) {
    if (value == FDataSource) return;
    // The notification moves along with the pointer: it ends for the old source and starts for the
    // new one, so that Notification hears when the current source goes away.
    if (FDataSource) RemoveFreeNotification(FDataSource);
    FDataSource = value;
    if (value) FreeNotification(value);
    FFieldsFound = false;
}

void TVQCustomChart::Notification(TComponent* component, TOperation operation) {
    TVQCustomControl::Notification(component, operation);
    // Dropping the pointer here keeps the chart from using a destroyed data source; the field
    // references taken from it count as not found any more.
    if (operation == opRemove && component == FDataSource) {
        FDataSource = nullptr;
        FFieldsFound = false;
    }
}

void TVQCustomChart::SetCategoryField(const std::string& value) {
    FCategoryField = value;
    // Field and formula exclude each other, and the last one set to a text wins. Setting an empty
    // text leaves the other as it is.
    if (!value.empty()) FCategoryFormula.clear();
    FFieldsFound = false;
}

void TVQCustomChart::SetCategoryFormula(const std::string& value) {
    FCategoryFormula = value;
    if (!value.empty()) FCategoryField.clear();
    FFieldsFound = false;
}

void TVQCustomChart::SetSeries(const TStringList& value) {
    // The lines are parsed into a local list first, so an exception from ParseChartSeries leaves
    // the chart's series untouched. Empty lines stay in FSeries but get no entry in FSeriesList,
    // so the indexes of the two may differ.
    std::vector<TVQChartSeries> list;
    for (int i = 0; i < value.Count(); ++i)
        if (!value[i].empty()) list.push_back(ParseChartSeries(value[i]));
    FSeries.Assign(value);
    FSeriesList = std::move(list);
    FFieldsFound = false;
    // The collected data is laid out per series, so a new list starts the collection afresh.
    Initialize();
}

std::string TVQCustomChart::InternalMakeCaption() {
    return FTitle.empty() ? GetName() : FTitle;
}

std::string TVQCustomChart::SeriesName(size_t index) const {
    return "Series[" + std::to_string(index) + "] \"" + FSeriesList[index].Caption + "\"";
}

TColor TVQCustomChart::SeriesColor(size_t index) const {
    const TColor c = index < FSeriesList.size() ? FSeriesList[index].Color : clDefault;
    // Without a colour of its own a series takes one from the palette, which wraps around: with 8
    // colours, index 8 gets the first again.
    return c == clDefault ? kPalette[index % kPaletteSize] : c;
}

std::string TVQCustomChart::SeriesProblem() const {
    const TDataSet* data = FDataSource ? FDataSource->GetDataSet() : nullptr;
    // Fields can be checked on an active data set; before that the empty string, which stands for
    // no problem, is returned. Otherwise the first problem found is reported.
    if (!data || !data->GetActive()) return std::string();
    for (size_t i = 0; i < FSeriesList.size(); ++i) {
        const std::string& name = FSeriesList[i].Field;
        if (name.empty()) continue;
        const TField* field = data->FindField(name);
        if (!field)
            return SeriesName(i) + ": \"" + name + "\" is not a field of " + data->GetName();
        // Untyped columns (expressions of a query) are checked by their values instead.
        if (!field->IsNumeric() && field->GetDataType() != ftUnknown &&
            field->GetDataType() != ftVariant)
            return SeriesName(i) + ": the field \"" + name + "\" is not numeric";
    }
    if (!FCategoryField.empty() && !data->FindField(FCategoryField))
        return "CategoryField: \"" + FCategoryField + "\" is not a field of " + data->GetName();
    return std::string();
}

void TVQCustomChart::FindFields() {
    if (const std::string problem = SeriesProblem(); !problem.empty())
        throw Exception(GetName() + "." + problem);
    // Relies on the caller having checked the data source and its data set, as ComputeDetail does.
    TDataSet* data = FDataSource->GetDataSet();
    // FFields runs parallel to FSeriesList. A null entry marks a series without a field, whose
    // value ComputeDetail takes from its formula.
    FFields.assign(FSeriesList.size(), nullptr);
    for (size_t i = 0; i < FSeriesList.size(); ++i)
        if (!FSeriesList[i].Field.empty()) FFields[i] = data->FindField(FSeriesList[i].Field);
    FCategoryFieldRef = FCategoryField.empty() ? nullptr : data->FindField(FCategoryField);
    FFieldsFound = true;
}

void TVQCustomChart::Initialize() {
    TVQCustomControl::Initialize();
    bool perRecord = false;
    std::vector<bool> sums;
    for (const TVQChartSeries& s : FSeriesList) {
        sums.push_back(s.Sum);
        // One series that is not summed is enough to keep the data per record: sums of true and
        // false give perRecord true.
        perRecord = perRecord || !s.Sum;
    }
    FData.Reset(std::move(sums), perRecord, FMaxPoints);
    FWarned = false;
    // Found again at the first record: the data set may have made new fields since.
    FFieldsFound = false;
}

void TVQCustomChart::ComputeDetail(TPersistent* caller) {
    TVQCustomControl::ComputeDetail(caller);
    TDataSet* data = FDataSource ? FDataSource->GetDataSet() : nullptr;
    // Past the last record there is nothing to collect, so the call is ignored.
    if (!data || !data->GetActive() || data->Eof() || FSeriesList.empty()) return;
    if (!FFieldsFound) FindFields();
    std::string category;
    if (FCategoryFieldRef)
        category = FCategoryFieldRef->GetDisplayText();
    else if (!FCategoryFormula.empty())
        category = VarToStr(RequestReportFacts().Parse(this, FCategoryFormula));
    // NaN marks a missing value, which the drawing code tests for. The row is refilled for every
    // record, so no value carries over from the one before.
    FValues.assign(FSeriesList.size(), std::numeric_limits<double>::quiet_NaN());
    bool any = false;
    for (size_t i = 0; i < FSeriesList.size(); ++i) {
        const Variant v = FFields[i] ? FFields[i]->GetValue()
                                     : RequestReportFacts().Parse(this, FSeriesList[i].Formula);
        // A null stays a missing value and is not turned into 0, which would be drawn as a point
        // or bar of its own.
        if (v.IsEmptyOrNull()) continue;
        if (!v.IsNumeric())
            throw Exception(GetName() + "." + SeriesName(i) + ": the value \"" + VarToStr(v) +
                            "\" is not a number");
        const double d = v.AsDouble();
        if (!std::isfinite(d)) {
            // The warning comes at most once until Initialize resets the flag, however many values
            // are skipped. The value itself stays NaN.
            if (!FWarned && OnWarning)
                OnWarning(this, GetName() + ": values that are not finite numbers are skipped");
            FWarned = true;
            continue;
        }
        FValues[i] = d;
        any = true;
    }
    // A record with no value at all adds no category.
    if (any) FData.Add(category, FValues);
}

std::vector<TVQChartCategory> TVQCustomChart::CollectedCategories() const {
    return FData.Categories(FSortCategories, FMaxCategories);
}

std::string TVQCustomChart::ValueText(double value) const {
    if (!FDisplayMask.empty()) return FormatNumber(FDisplayMask, Variant(value));
    return FormatTickValue(value);
}

void TVQCustomChart::InternalPrint() {
    TVQCustomControl::InternalPrint();
    TRect r;
    CalcPrintClientRect(r);
    // Without room inside the borders nothing is drawn, so the code below can count on a rectangle
    // with a positive size.
    if (r.Right - r.Left <= 0 || r.Bottom - r.Top <= 0) return;
    TVQGraphicSurface& surface = *RequestParentSurface();
    surface.SetGeneratorId(reinterpret_cast<intptr_t>(this));
    surface.SetFont(GetFont());
    DrawChart(surface, r);
}

void TVQCustomChart::DrawChart(TVQGraphicSurface& surface, const TRect& rect) {
    // A capital and a letter with a descender give the full height of a text line, the unit for
    // the spacing.
    const int32_t th = surface.TextHeight("Ag");
    TRect area{rect.Left + 4, rect.Top + 4, rect.Right - 4, rect.Bottom - 4};
    if (!FTitle.empty()) {
        const int32_t w = surface.TextWidth(FTitle);
        // Centred, but not left of the area: from 4 to 316 a title 100 wide starts at (320 - 100)
        // / 2 = 110, while one 400 wide would start at -40 and is put at 4.
        Text(surface, std::max(area.Left, (area.Left + area.Right - w) / 2), area.Top, FTitle);
        area.Top += th + 4;
    }
    const std::vector<TVQChartCategory> categories = CollectedCategories();
    // Returns before the legend and the axes, so DrawAxes can divide by the number of categories.
    if (categories.empty()) {
        const int32_t w = surface.TextWidth(FNoDataText);
        Text(surface, std::max(area.Left, (area.Left + area.Right - w) / 2),
             (area.Top + area.Bottom - th) / 2, FNoDataText);
        return;
    }
    if (FKind == ckPie)
        DrawPie(surface, area, categories);
    else
        DrawAxes(surface, area, categories);
}

void TVQCustomChart::DrawLegend(TVQGraphicSurface& surface, TRect& area,
                                const std::vector<std::pair<std::string, TColor>>& entries) {
    // The area is passed by reference and shrinks by the legend's share, so callers draw the
    // legend before they measure the plot. Without entries it keeps its size.
    if (FLegendPosition == lpNone || entries.empty()) return;
    const int32_t th = surface.TextHeight("Ag");
    const int32_t box = std::max(4, th * 2 / 3);
    auto entry = [&](int32_t x, int32_t y, const std::pair<std::string, TColor>& e) {
        SetFill(surface, e.second);
        Rect(surface, x, y + (th - box) / 2, x + box, y + (th - box) / 2 + box);
        Text(surface, x + box + 4, y, e.first);
    };
    if (FLegendPosition == lpRight) {
        int32_t width = 0;
        for (const auto& e : entries)
            width = std::max(width, surface.TextWidth(e.first));
        width += box + 12;
        // The width holds 8 pixels of gap to the plot, the box, 4 pixels and the widest text, so
        // that text ends exactly at the area's right edge.
        const int32_t x = area.Right - width + 8;
        int32_t y = area.Top;
        for (const auto& e : entries) {
            // Entries that no longer fit in the height are left out.
            if (y + th > area.Bottom) break;
            entry(x, y, e);
            y += th + 2;
        }
        area.Right -= width;
        return;
    }
    // Rows of entries, wrapped at the area's width.
    std::vector<std::vector<size_t>> rows(1);
    int32_t x = area.Left;
    std::vector<int32_t> widths;
    for (size_t i = 0; i < entries.size(); ++i) {
        const int32_t w = box + 4 + surface.TextWidth(entries[i].first) + 12;
        widths.push_back(w);
        // An entry wraps only if its row already holds one. An entry wider than the area thus gets
        // a row to itself and leaves no empty row before it.
        if (x + w > area.Right && !rows.back().empty()) {
            rows.emplace_back();
            x = area.Left;
        }
        rows.back().push_back(i);
        x += w;
    }
    const int32_t height = static_cast<int32_t>(rows.size()) * (th + 2) + 4;
    // The 4 extra pixels in the height separate the legend from the plot: below the rows at the
    // top, above them at the bottom. Two rows of 15-pixel text take 2 * 17 + 4 = 38.
    int32_t y = FLegendPosition == lpTop ? area.Top : area.Bottom - height + 4;
    for (const auto& row : rows) {
        x = area.Left;
        for (const size_t i : row) {
            entry(x, y, entries[i]);
            x += widths[i];
        }
        y += th + 2;
    }
    if (FLegendPosition == lpTop)
        area.Top += height;
    else
        area.Bottom -= height;
}

void TVQCustomChart::DrawPie(TVQGraphicSurface& surface, TRect area,
                             const std::vector<TVQChartCategory>& categories) {
    double total = 0;
    // A pie shows the first series alone, and just its positive values: negative and missing ones
    // have no share in the total.
    for (const auto& c : categories)
        if (!c.Values.empty() && c.Values[0] > 0) total += c.Values[0];
    std::vector<std::pair<std::string, TColor>> entries;
    for (size_t i = 0; i < categories.size(); ++i) {
        const double v = categories[i].Values.empty() ? 0 : categories[i].Values[0];
        // Written as a negation so that NaN, for which every comparison is false, is skipped too.
        if (!(v > 0)) continue;
        // Rounded to one decimal of a percent: 1 of 3 gives 333.3, rounded to 333, and so 33.3%.
        entries.emplace_back(categories[i].Label + " " +
                                 FormatTickValue(std::round(v / total * 1000) / 10) + "%",
                             kPalette[i % kPaletteSize]);
    }
    DrawLegend(surface, area, entries);
    const double size = std::min(area.Right - area.Left, area.Bottom - area.Top);
    if (total <= 0 || size <= 0) return;
    const double radius = size / 2;
    const double cx = (area.Left + area.Right) / 2.0;
    const double cy = (area.Top + area.Bottom) / 2.0;
    auto at = [&](double degrees) {
        const double t = degrees * std::numbers::pi / 180;
        // The sine is subtracted because rows grow downwards, while the angles count upwards from
        // three o'clock.
        return TPoint{Round(cx + radius * std::cos(t)), Round(cy - radius * std::sin(t))};
    };
    // Slices run clockwise from twelve o'clock, in the categories' order.
    double start = 90;
    for (size_t i = 0; i < categories.size(); ++i) {
        const double v = categories[i].Values.empty() ? 0 : categories[i].Values[0];
        if (!(v > 0)) continue;
        const double sweep = v / total * 360;
        const double end = start - sweep;
        TPointArray points{TPoint{Round(cx), Round(cy)}};
        // A sweep of 90 degrees takes 45 steps and one of 3 degrees takes 2, so no step turns more
        // than kArcStep. At least one step gives even a tiny slice both its edges.
        const int steps = std::max(1, static_cast<int>(std::ceil(sweep / kArcStep)));
        for (int s = 0; s <= steps; ++s)
            points.push_back(at(start - sweep * s / steps));
        // The colour follows the category's index, as in the legend, so skipped categories do not
        // shift the colours of the two against each other.
        SetFill(surface, kPalette[i % kPaletteSize]);
        surface.Polygon(points);
        start = end;
    }
}

void TVQCustomChart::DrawAxes(TVQGraphicSurface& surface, TRect area,
                              const std::vector<TVQChartCategory>& categories) {
    std::vector<std::pair<std::string, TColor>> entries;
    for (size_t s = 0; s < FSeriesList.size(); ++s)
        entries.emplace_back(FSeriesList[s].Caption, SeriesColor(s));
    DrawLegend(surface, area, entries);
    const int32_t th = surface.TextHeight("Ag");
    const size_t n = categories.size();
    const size_t ns = FSeriesList.size();
    // Starting both limits at 0 keeps zero within the range, which bars, areas and the horizontal
    // axis line need as their base.
    double minimum = 0, maximum = 0;
    for (const auto& c : categories) {
        // Stacks grow in both directions separately: values 3, -2 and 4 reach up to 7 and down to
        // -2, not to their sum of 5.
        double up = 0, down = 0;
        for (size_t s = 0; s < ns && s < c.Values.size(); ++s) {
            const double v = c.Values[s];
            if (std::isnan(v)) continue;
            if (FKind == ckStackedBar) {
                (v >= 0 ? up : down) += v;
            } else {
                minimum = std::min(minimum, v);
                maximum = std::max(maximum, v);
            }
        }
        if (FKind == ckStackedBar) {
            minimum = std::min(minimum, down);
            maximum = std::max(maximum, up);
        }
    }
    // Half a line is kept free above for the highest tick's text, and a full line below for the
    // category labels.
    const int32_t top = area.Top + th / 2;
    const int32_t bottom = area.Bottom - th - 4;
    if (bottom - top <= 0) return;
    const TVQAxisTicks ticks = ChartAxisTicks(minimum, maximum, bottom - top, th * 2);
    std::vector<std::string> tickTexts;
    int32_t labelWidth = 0;
    // The texts are made before the plot's left edge is known, since the widest one decides where
    // it lies.
    for (const double v : ticks.Values) {
        tickTexts.push_back(ValueText(v));
        labelWidth = std::max(labelWidth, surface.TextWidth(tickTexts.back()));
    }
    const int32_t left = area.Left + labelWidth + 6;
    const int32_t right = area.Right - 4;
    if (right - left <= 0) return;
    auto y = [&](double v) {
        // Low falls on the bottom and High on the top: for 0 to 100 between rows 180 and 20, the
        // value 50 gives 100. The division needs High above Low, also when all values are 0.
        return bottom - (v - ticks.Low) / (ticks.High - ticks.Low) * (bottom - top);
    };
    for (size_t t = 0; t < ticks.Values.size(); ++t) {
        const int32_t ty = Round(y(ticks.Values[t]));
        if (FShowGrid) {
            SetLine(surface, kGridColor, 1);
            surface.MoveTo(left, ty);
            surface.LineTo(right, ty);
        }
        Text(surface, left - 4 - surface.TextWidth(tickTexts[t]), ty - th / 2, tickTexts[t]);
    }
    const double slot = static_cast<double>(right - left) / n;
    const double zero = y(0);
    if (FKind == ckBar || FKind == ckStackedBar) {
        // A tenth of the slot stays free on either side. For a slot of 100 and two series, the
        // bars are 40 wide and start at 10 and 50; a stacked bar takes all 80.
        const double bar = FKind == ckBar ? slot * 0.8 / std::max<size_t>(1, ns) : slot * 0.8;
        for (size_t i = 0; i < n; ++i) {
            double up = 0, down = 0;
            for (size_t s = 0; s < ns; ++s) {
                const double v = categories[i].Values[s];
                if (std::isnan(v)) continue;
                SetFill(surface, SeriesColor(s));
                if (FKind == ckBar) {
                    const double x = left + i * slot + slot * 0.1 + s * bar;
                    Rect(surface, x, y(v), x + bar, zero);
                } else {
                    const double x = left + i * slot + slot * 0.1;
                    // The reference picks the stack to extend, and adding v afterwards moves its
                    // end. Values 3, -2 and 4 are drawn from 0 to 3, from 0 to -2 and from 3 to 7.
                    double& base = v >= 0 ? up : down;
                    Rect(surface, x, y(base + v), x + bar, y(base));
                    base += v;
                }
            }
        }
    } else {
        for (size_t s = 0; s < ns; ++s) {
            // A missing value breaks the line (and the area) into runs.
            TPointArray run;
            // Draws the points gathered so far as one piece and empties the run. An empty run, as
            // after two missing values in a row, draws nothing.
            auto flush = [&] {
                if (run.empty()) return;
                if (FKind == ckArea) {
                    // The outline is closed along the zero line, going from under the last point
                    // back to under the first.
                    TPointArray shape = run;
                    shape.push_back(TPoint{run.back().X, Round(zero)});
                    shape.push_back(TPoint{run.front().X, Round(zero)});
                    SetFill(surface, SeriesColor(s));
                    surface.Polygon(shape);
                } else if (run.size() == 1) {
                    // One point makes no line, so a value between two gaps is shown as a small
                    // square.
                    SetFill(surface, SeriesColor(s));
                    Rect(surface, run[0].X - 2, run[0].Y - 2, run[0].X + 2, run[0].Y + 2);
                } else {
                    SetLine(surface, SeriesColor(s), 2);
                    surface.Polyline(run);
                }
                run.clear();
            };
            for (size_t i = 0; i < n; ++i) {
                const double v = categories[i].Values[s];
                if (std::isnan(v)) {
                    flush();
                    continue;
                }
                // Points stand in the middle of their slots: with left 40 and a slot of 50, the
                // first is at 65.
                run.push_back(TPoint{Round(left + (i + 0.5) * slot), Round(y(v))});
            }
            // The last run has no missing value after it to end it.
            flush();
        }
    }
    // The axis lines come after the shapes, so that bars and areas do not cover them.
    SetLine(surface, clBlack, 1);
    surface.MoveTo(left, top);
    surface.LineTo(left, bottom);
    surface.MoveTo(left, Round(zero));
    surface.LineTo(right, Round(zero));
    // Category labels: every k-th, so that none overlaps the next one drawn.
    int32_t widest = 0;
    for (const auto& c : categories)
        widest = std::max(widest, surface.TextWidth(c.Label));
    // With a widest label of 74 pixels and slots of 50, (74 + 6) / 50 = 1.6 is rounded up, and
    // every second label is drawn.
    const size_t every = std::max<size_t>(1, static_cast<size_t>(std::ceil((widest + 6) / slot)));
    for (size_t i = 0; i < n; i += every) {
        const int32_t w = surface.TextWidth(categories[i].Label);
        int32_t x = Round(left + (i + 0.5) * slot - w / 2.0);
        // Labels at the ends are pushed back into the area. One wider than the area starts at its
        // left edge.
        x = std::max(area.Left, std::min(x, area.Right - w));
        Text(surface, x, bottom + 4, categories[i].Label);
    }
}

} // namespace vq
