// Charts: axis ticks, what a chart collects and folds, its series lines, and the geometry it
// records in a prepared report read back against the data.
#include "kolvex/parser/parser.h"
#include "kolvex/report/chart.h"
#include "kolvex/report/charttick.h"

#include "report_fixture.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace vq::test {
namespace {

// Checks a chart from the inside out: the axis ticks for a value range, the collecting and folding
// of values, the text form of a series, and the objects a prepared report records. The report
// tests share one path: a data set goes to the report, a chart in the summary band takes the
// report's data source, Prepare runs, and polygons, lines and texts are read back from a page. So
// the data source must be set before the chart is made. Geometry is mostly checked in proportion:
// one bar or line gives the size of a unit, and the others are measured with it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One axis request and the tick texts it must give. Comparing text rather than doubles keeps steps
// such as 0.1 free of binary rounding.
struct TTickCase {
    const char* Name;
    double Minimum, Maximum;
    int32_t Height, Spacing;
    std::vector<std::string> Ticks;
};

TEST(ChartTicks, RoundStepsThatFitTheHeight) {
    // The limit is Height / Spacing intervals, and the range is widened to take in zero. For "both
    // signs" that is 300 / 40 = 7: a step of 2 would need eight intervals from -4 to 12, so the
    // step is 5 and the axis runs from -5 to 15. An all-zero range becomes 0 to 1, and with a NaN
    // minimum the axis runs from 0 to the other bound.
    const TTickCase cases[] = {
        {"plain", 0, 10, 200, 40, {"0", "2", "4", "6", "8", "10"}},
        {"all negative", -7, -3, 200, 40, {"-8", "-6", "-4", "-2", "0"}},
        {"all zero", 0, 0, 200, 40, {"0", "0.2", "0.4", "0.6", "0.8", "1"}},
        {"single value", 3.7, 3.7, 100, 40, {"0", "2", "4"}},
        {"both signs", -3, 12, 300, 40, {"-5", "0", "5", "10", "15"}},
        {"tiny", 1e-9, 3e-9, 200, 40, {"0", "1e-09", "2e-09", "3e-09"}},
        {"huge", 0, 1e12, 200, 40, {"0", "2e+11", "4e+11", "6e+11", "8e+11", "1e+12"}},
        {"lower than one spacing", 0, 10, 10, 40, {"0", "10"}},
        {"swapped bounds", 10, 0, 200, 40, {"0", "2", "4", "6", "8", "10"}},
        {"not finite", kNaN, 5, 200, 40, {"0", "1", "2", "3", "4", "5"}},
        {"decimals", 0.1, 0.7, 300, 40, {"0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7"}},
    };
    for (const TTickCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TVQAxisTicks ticks = ChartAxisTicks(c.Minimum, c.Maximum, c.Height, c.Spacing);
        std::vector<std::string> texts;
        for (const double v : ticks.Values)
            texts.push_back(FormatTickValue(v));
        EXPECT_EQ(texts, c.Ticks);
        // Low and High must be exactly the outer ticks, not the bounds asked for: for -7 to -3
        // they are -8 and 0.
        EXPECT_EQ(ticks.Low, ticks.Values.front());
        EXPECT_EQ(ticks.High, ticks.Values.back());
        // There is one interval less than there are ticks. The division drops the remainder, and a
        // height of 10 with a spacing of 40 gives 0, so one interval is still allowed.
        EXPECT_LE(static_cast<int32_t>(ticks.Values.size()) - 1, std::max(1, c.Height / c.Spacing));
    }
}

// Writes categories as "a=5,2 c=3,-" so that order, labels and values are compared in one string.
// NaN, which stands for no value in that series, becomes "-".
std::string Labels(const std::vector<TVQChartCategory>& categories) {
    std::string s;
    for (const auto& c : categories) {
        // The blank depends on the text so far, so it goes between categories and not before the
        // first.
        s.append(s.empty() ? "" : " ").append(c.Label).append("=");
        for (size_t i = 0; i < c.Values.size(); ++i)
            s.append(i ? "," : "")
                .append(std::isnan(c.Values[i]) ? "-" : FormatTickValue(c.Values[i]));
    }
    return s;
}

TEST(ChartData, SumsPerCategoryInOrderAndFoldsTheRest) {
    TVQChartData data;
    // Two summing series, collected by category rather than by record. The bound of 100 is far
    // above the five records added here.
    data.Reset({true, true}, false, 100);
    // NaN marks a series without a value in this record. It must not spoil the sum: b's second
    // series gets NaN and then 1, and ends as 1.
    data.Add("b", {1, kNaN});
    data.Add("a", {5, 2});
    data.Add("c", {3, kNaN});
    data.Add("b", {2, 1});
    data.Add("d", {-1, kNaN});
    // The limit of 50 is above the four categories, so these three calls show the order alone,
    // with nothing folded.
    EXPECT_EQ(Labels(data.Categories(csFirstSeen, 50)), "b=3,1 a=5,2 c=3,- d=-1,-");
    EXPECT_EQ(Labels(data.Categories(csCategory, 50)), "a=5,2 b=3,1 c=3,- d=-1,-");
    // Sorting goes by the first series. The tie of b and c at 3 leaves b ahead.
    EXPECT_EQ(Labels(data.Categories(csValueAscending, 50)), "d=-1,- b=3,1 c=3,- a=5,2");
    // The largest two stay; the others become one "Other" of their sums.
    EXPECT_EQ(Labels(data.Categories(csValueDescending, 3)), "a=5,2 b=3,1 Other=2,-");
    // "Other" counts towards the limit: at 3 above, two categories stay and c and d fold into 3 +
    // (-1) = 2, without a second value because neither has one. Four categories at a limit of 4
    // fit as they are.
    EXPECT_EQ(Labels(data.Categories(csFirstSeen, 4)), "b=3,1 a=5,2 c=3,- d=-1,-");
    // Reset drops what was collected and may change the number of series.
    data.Reset({true}, false, 100);
    EXPECT_TRUE(data.IsEmpty());
}

TEST(ChartData, RecordPointsAreBucketedDownToTheBound) {
    TVQChartData data;
    // One series averaging its points, one summing them.
    data.Reset({false, true}, true, 4);
    // The first series gets 1 to 10 and the second a constant 1, so the second sum also tells how
    // many records a bucket holds.
    for (int i = 1; i <= 10; ++i)
        data.Add(std::string("r").append(std::to_string(i)), {double(i), 1});
    // A category limit of 1 does not fold record points: three come back. Their number is governed
    // by the bound given to Reset.
    const auto points = data.Categories(csFirstSeen, 1);
    // 10 records in at most 4 points: buckets of 4 records (the last one partly filled).
    EXPECT_EQ(data.BucketSize(), 4);
    // A bucket carries the label of its first record. The average divides by the records really in
    // it: (1 + 2 + 3 + 4) / 4 = 2.5, and (9 + 10) / 2 = 9.5 for the last one.
    EXPECT_EQ(Labels(points), "r1=2.5,4 r5=6.5,4 r9=9.5,2");
    // Memory stays bounded over many records.
    data.Reset({false}, true, 10);
    for (int i = 0; i < 100000; ++i)
        data.Add("x", {1});
    // The bound is what matters here; the exact number of points is left open.
    EXPECT_LE(data.Categories(csFirstSeen, 1).size(), 10u);
}

TEST(ChartSeries, LinesAndTheirErrors) {
    // Blanks around keys and values are dropped, as in " Caption=Sales ", while the order of these
    // keys is free.
    const TVQChartSeries s =
        ParseChartSeries("Field=amount; Caption=Sales ;Color=#FF0000;Sum=False");
    EXPECT_EQ(s.Field, "amount");
    EXPECT_EQ(s.Caption, "Sales");
    // The hexadecimal digits are read as red, green, blue.
    EXPECT_EQ(s.Color, RGB(255, 0, 0));
    EXPECT_FALSE(s.Sum);
    // A formula takes the rest of its line, ";" and "=" included; the caption defaults to it.
    const TVQChartSeries f = ParseChartSeries("Sum=True;Formula=iif(a=1;2;3)");
    // Since the formula swallows the rest of the line, other keys have to stand before it, as
    // Sum=True does here. A key placed behind it would become part of the formula.
    EXPECT_EQ(f.Formula, "iif(a=1;2;3)");
    EXPECT_EQ(f.Caption, "iif(a=1;2;3)");
    // Writing a series out and parsing it again must give the same colour.
    EXPECT_EQ(ParseChartSeries(ChartSeriesText(s)).Color, s.Color);
    // Each line is paired with a fragment of its error. Giving both Field and Formula is refused
    // with the same words as giving neither, since exactly one of them is needed.
    const std::pair<const char*, const char*> bad[] = {
        {"Caption=x", "needs a Field or a Formula"},
        {"Field=a;Formula=b", "needs a Field or a Formula"},
        {"Field=a;Colour=red", "unknown key \"Colour\""},
        {"Field=a;Color=purplish", "Color \"purplish\" is not a colour"},
        {"Field=a;Sum=yes", "Sum \"yes\" is not True or False"},
        {"amount", "\"amount\" is not key=value"},
    };
    for (const auto& [line, message] : bad) {
        SCOPED_TRACE(line);
        try {
            ParseChartSeries(line);
            // Reached when no exception came. The failure is recorded without leaving the test, so
            // the remaining lines are still tried.
            ADD_FAILURE() << "accepted";
        } catch (const Exception& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

// Holds one report document per test, with helpers that fill it and read its pages back. A test
// may replace Doc to start again from an empty form.
class ChartReportTest : public ::testing::Test {
protected:
    void SetUp() override { SetVersion(3, 71, "B"); }

    // Gives the report a data set of months and amounts together with a detail band. Fields are
    // defined before records are added, and the set is opened last. An amount may be null or not
    // finite, which several tests rely on.
    TVQMemoryDataSet* Sales(const std::vector<std::pair<std::string, Variant>>& rows) {
        auto* data = new TVQMemoryDataSet(&Doc->Form);
        data->DefineField("month", ftString, 10);
        data->DefineField("amount", ftFloat);
        for (const auto& [month, amount] : rows)
            data->AppendRecord({month, amount});
        data->Open();
        Doc->Report->SetDataSource(Doc->Source(data));
        Doc->Band(btDetail, 4, "");
        return data;
    }
    // A chart in a summary band of the given height over the report's data.
    TVQChart* SummaryChart(const std::vector<std::string>& series, int32_t width, int32_t height) {
        // The band is 10 higher than the chart, so the chart fits inside it.
        auto* band = Doc->Band(btSummary, height + 10, "");
        auto* chart = new TVQChart(&Doc->Form);
        chart->SetName("Chart1");
        chart->SetParent(band);
        // Takes whatever source the report has at this moment, so Sales or its equivalent has to
        // run first.
        chart->SetDataSource(Doc->Report->GetDataSource());
        chart->SetCategoryField("month");
        TStringList lines;
        for (const std::string& s : series)
            lines.Add(s);
        chart->SetSeries(lines);
        // Without a legend, its texts and colour marks cannot mix with the objects the tests
        // count.
        chart->SetLegendPosition(lpNone);
        chart->SetBounds(0, 0, width, height);
        return chart;
    }
    // Finds the objects of one type on a page, by default the last one, where the summary band
    // prints. They come in recorded order, which the tests use to tell bars, slices and lines
    // apart.
    template <class T> std::vector<const T*> Objects(int page = -1) {
        std::vector<const T*> found;
        TVQGraphicStorage& store = Doc->Report->GetPages();
        const int p = page < 0 ? store.GetPageCount() - 1 : page;
        // The result holds raw pointers into the page, so the fixture keeps a share in it. A local
        // pointer could let the page go on return.
        FPage = store.GetPages(p);
        for (int i = 0; i < FPage->GetObjectCount(); ++i)
            if (auto* o = dynamic_cast<const T*>(FPage->ObjectAt(i))) found.push_back(o);
        return found;
    }
    std::string MessagesText() const {
        std::string s;
        for (const auto& m : Messages.All())
            s += m.Text + "\n";
        return s;
    }

    std::unique_ptr<TReportDoc> Doc = std::make_unique<TReportDoc>();
    TMessages Messages;

private:
    std::shared_ptr<TVQGraphicSurface> FPage;
};

TEST_F(ChartReportTest, BarHeightsFollowTheSumsAndNegativesGoBelowTheAxis) {
    Sales({{"Jan", 4}, {"Feb", 10}, {"Jan", 6}, {"Mar", Variant::Null()}, {"Apr", -5}});
    SummaryChart({"Field=amount;Caption=Amount"}, 300, 200);
    ASSERT_TRUE(Doc->Report->Prepare()) << MessagesText();
    const auto bars = Objects<TVQPolygonObject>();
    // An assertion that ends the test, since the indexes 0 to 2 below stand for Jan, Feb and Apr.
    ASSERT_EQ(bars.size(), 3u);
    std::vector<int32_t> tops, bottoms;
    for (const auto* bar : bars) {
        // Y grows downwards, so the top of a bar is its smallest Y. The start values lie beyond
        // any point, so the first one replaces both.
        int32_t top = INT32_MAX, bottom = INT32_MIN;
        for (const TVQMetaPoint& p : bar->GetPoints()) {
            top = std::min(top, p.Y);
            bottom = std::max(bottom, p.Y);
        }
        tops.push_back(top);
        bottoms.push_back(bottom);
        // Every object of the chart is in one group.
        EXPECT_EQ(bar->GetGroupId(), bars[0]->GetGroupId());
    }
    // Jan (4 + 6) and Feb stand on the axis at 10, Apr hangs 5 below it, Mar (null) is left out.
    const int32_t axis = bottoms[0];
    EXPECT_EQ(bottoms[1], axis);
    EXPECT_EQ(tops[2], axis);
    // Jan's bar is 10 high, so a tenth of it is one unit of value. The checks then hold for any
    // plot size, with one unit of length allowed for rounding.
    const double unit = (axis - tops[0]) / 10.0;
    EXPECT_NEAR(axis - tops[1], 10 * unit, 1);
    EXPECT_NEAR(bottoms[2] - axis, 5 * unit, 1);
    // The tick labelled "10" is level with the top of the 10-bars, and "0" with the axis.
    std::map<std::string, int32_t> middles;
    std::vector<std::string> labels;
    for (const auto* t : Objects<TVQTextObject>()) {
        const TVQMetaRect& b = t->GetBoundsRect();
        // A tick text is centred on its tick, so the middle of its rectangle is the level to
        // compare with the bars.
        middles[t->GetText()] = (b.Top + b.Bottom) / 2;
        labels.push_back(t->GetText());
        EXPECT_EQ(t->GetGroupId(), bars[0]->GetGroupId());
    }
    // Indexing a map adds a missing key with 0, so the labels must be known to exist before their
    // levels are read.
    ASSERT_TRUE(middles.count("10") && middles.count("0") && middles.count("-5"));
    EXPECT_NEAR(middles["10"], tops[0], 1);
    EXPECT_NEAR(middles["0"], axis, 1);
    EXPECT_NEAR(middles["-5"], bottoms[2], 1);
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Apr"), labels.end());
    // A category whose only value is null gets no label either, not just no bar.
    EXPECT_EQ(std::find(labels.begin(), labels.end(), "Mar"), labels.end());
}

TEST_F(ChartReportTest, PieSlicesTurnByTheirShare) {
    Doc->Report->GetPageSetup().SetPaperWidth(200);
    Doc->Report->GetPageSetup().SetPaperHeight(200);
    Doc->Report->AdjustBounds();
    // Negative and zero values have no slice.
    Sales({{"a", 1}, {"b", 2}, {"c", 3}, {"d", 6}, {"e", -4}, {"f", 0}});
    // Points are whole numbers, so the pie is made large: at a radius of 200, being one off turns
    // an edge by about 0.3 degrees, within the tolerance of 0.5.
    TVQChart* chart = SummaryChart({"Field=amount"}, 600, 600);
    chart->SetKind(ckPie);
    ASSERT_TRUE(Doc->Report->Prepare()) << MessagesText();
    const auto slices = Objects<TVQPolygonObject>();
    ASSERT_EQ(slices.size(), 4u);
    // The positive values add up to 12, so each unit is 360 / 12 = 30 degrees.
    const double expected[] = {30, 60, 90, 180};
    // The first slice starts at twelve o'clock, and the slices run clockwise, so the angles fall.
    double start = 90;
    for (size_t i = 0; i < slices.size(); ++i) {
        const auto& p = slices[i]->GetPoints();
        ASSERT_GE(p.size(), 3u);
        // The first point of a slice is the centre. The Y difference is negated because Y grows
        // downwards, which makes angles rise anticlockwise.
        auto angle = [&](const TVQMetaPoint& q) {
            return std::atan2(-(q.Y - p[0].Y), q.X - p[0].X) * 180 / std::numbers::pi;
        };
        double from = angle(p[1]), to = angle(p.back());
        // Adding 720 keeps the remainder positive. The last slice runs from -90 to 90: -180 + 720
        // = 540, which leaves 180.
        double sweep = std::fmod(from - to + 720, 360);
        // Equal start and end angles mean a full circle, not an empty slice.
        if (sweep < 1e-9) sweep = 360;
        // Brings the gap to the previous slice between -180 and 180, so that a start 0.2 degrees
        // short counts as -0.2 and not as 359.8.
        EXPECT_NEAR(std::fmod(from - start + 720, 360) > 180
                        ? std::fmod(from - start + 720, 360) - 360
                        : std::fmod(from - start + 720, 360),
                    0, 0.5)
            << "slice " << i << " starts where the previous one ended";
        EXPECT_NEAR(sweep, expected[i], 0.5) << "slice " << i;
        // Going on from the measured end keeps rounding errors from adding up over the slices.
        start = to;
    }
}

TEST_F(ChartReportTest, CollectsPerGroupAndOverTheWholeReport) {
    Doc->Report->SetDataSource(Doc->Source(Doc->Customers(7)));
    auto* group = new TVQGroup(&Doc->Form);
    group->SetName("Group1");
    group->SetParent(Doc->Report);
    group->SetDataFields("grp");
    Doc->Band(btDetail, 4, "", group);
    // The group's chart starts afresh for each group, so its categories have to be noted as it
    // prints. After Prepare, the earlier groups could no longer be read from it.
    std::vector<std::string> printed;
    auto chartIn = [&](TVQCustomBand* band, const char* name) {
        auto* chart = new TVQChart(&Doc->Form);
        chart->SetName(name);
        chart->SetParent(band);
        chart->SetDataSource(Doc->Report->GetDataSource());
        chart->SetCategoryField("name");
        TStringList lines;
        lines.Add("Field=n");
        chart->SetSeries(lines);
        chart->SetBounds(0, 0, 200, 40);
        chart->AfterPrint = [&printed](TVQCustomControl* sender) {
            printed.push_back(sender->GetName() + ": " +
                              Labels(static_cast<TVQChart*>(sender)->CollectedCategories()));
        };
    };
    chartIn(Doc->Band(btFooter, 50, "", group), "PerGroup");
    TVQBand* summary = Doc->Band(btSummary, 100, "");
    chartIn(summary, "Whole");
    // A formula's category and series, through the report's parser.
    Doc->Report->SetExpressionParser(new TVQExpressionParser(&Doc->Form));
    chartIn(summary, "ByFormula");
    // The helper returns nothing, so the chart is found again by the name it was given.
    auto* byFormula = static_cast<TVQChart*>(Doc->Form.FindComponent("ByFormula"));
    // Moves the chart below "Whole", which is 40 high: 50 + 40 = 90 fits the band's 100.
    byFormula->SetTop(50);
    byFormula->SetCategoryFormula("grp");
    TStringList lines;
    lines.Add("Formula=n * 10");
    byFormula->SetSeries(lines);
    ASSERT_TRUE(Doc->Report->Prepare()) << MessagesText();
    // The group footers print first, then the two charts of the summary. By formula, group A gives
    // (1 + 2 + 3) * 10 = 60.
    EXPECT_EQ(printed, (std::vector<std::string>{"PerGroup: C1=1 C2=2 C3=3",
                                                 "PerGroup: C4=4 C5=5 C6=6", "PerGroup: C7=7",
                                                 "Whole: C1=1 C2=2 C3=3 C4=4 C5=5 C6=6 C7=7",
                                                 "ByFormula: A=60 B=150 C=70"}));
}

TEST_F(ChartReportTest, MissingOrTextFieldIsRefusedNamingChartAndSeries) {
    const std::pair<const char*, const char*> cases[] = {
        {"Field=nope;Caption=Sales", "Chart1.Series[0] \"Sales\": \"nope\" is not a field of"},
        {"Field=month;Caption=Months",
         "Chart1.Series[0] \"Months\": the field \"month\" is not numeric"},
    };
    for (const auto& [line, message] : cases) {
        SCOPED_TRACE(line);
        // A fresh document for each case, so the second "Chart1" does not meet the first on one
        // form.
        Doc = std::make_unique<TReportDoc>();
        Sales({{"Jan", 1}});
        SummaryChart({line}, 200, 100);
        // A wrong field makes Prepare return false and leave a message; no exception reaches the
        // caller.
        EXPECT_FALSE(Doc->Report->Prepare());
        EXPECT_NE(MessagesText().find(message), std::string::npos) << MessagesText();
    }
}

TEST_F(ChartReportTest, NotFiniteValuesAreSkippedWithOneWarning) {
    const double inf = std::numeric_limits<double>::infinity();
    // Three of the four records hold a value that is not finite, yet one warning is expected for
    // the whole run.
    Sales({{"a", kNaN}, {"b", 2}, {"c", inf}, {"d", -inf}});
    TVQChart* chart = SummaryChart({"Field=amount"}, 200, 100);
    std::vector<std::string> warnings;
    chart->OnWarning = [&](TVQCustomControl*, const std::string& m) { warnings.push_back(m); };
    ASSERT_TRUE(Doc->Report->Prepare()) << MessagesText();
    // A category whose value was skipped does not appear at all, not even as an empty entry.
    EXPECT_EQ(Labels(chart->CollectedCategories()), "b=2");
    EXPECT_EQ(warnings,
              (std::vector<std::string>{"Chart1: values that are not finite numbers are skipped"}));
    EXPECT_EQ(Objects<TVQPolygonObject>().size(), 1u);
}

TEST_F(ChartReportTest, NoDataTextAndNothingAtZeroSize) {
    Sales({{"a", Variant::Null()}});
    TVQChart* chart = SummaryChart({"Field=amount"}, 200, 100);
    chart->SetTitle("Sales");
    ASSERT_TRUE(Doc->Report->Prepare()) << MessagesText();
    std::vector<std::string> texts;
    for (const auto* t : Objects<TVQTextObject>())
        texts.push_back(t->GetText());
    // The title is recorded first. No axis or category text comes with "No data".
    EXPECT_EQ(texts, (std::vector<std::string>{"Sales", "No data"}));
    // With no width the chart records nothing, not even its title. Preparing again works on the
    // same document.
    chart->SetBounds(0, 0, 0, 100);
    ASSERT_TRUE(Doc->Report->Prepare()) << MessagesText();
    EXPECT_TRUE(Objects<TVQTextObject>().empty());
    EXPECT_TRUE(Objects<TVQPolygonObject>().empty());
}

TEST_F(ChartReportTest, StackedBarsLinesAndAreasFollowTheValues) {
    // Two series; "b" has no second value, which breaks the second line and area there.
    auto* data = new TVQMemoryDataSet(&Doc->Form);
    data->DefineField("month", ftString, 10);
    data->DefineField("x", ftFloat);
    data->DefineField("y", ftFloat);
    data->AppendRecord({"a", 2, 4});
    data->AppendRecord({"b", 6, Variant::Null()});
    data->AppendRecord({"c", 4, 2});
    data->AppendRecord({"d", 8, 6});
    data->Open();
    Doc->Report->SetDataSource(Doc->Source(data));
    Doc->Band(btDetail, 4, "");
    TVQChart* chart = SummaryChart({"Field=x", "Field=y"}, 300, 200);
    // Gives the highest and lowest Y of a shape, the smaller one being the top.
    auto span = [](const TVQMetaPointArray& points) {
        int32_t top = INT32_MAX, bottom = INT32_MIN;
        for (const auto& p : points) {
            top = std::min(top, p.Y);
            bottom = std::max(bottom, p.Y);
        }
        return std::pair{top, bottom};
    };
    chart->SetKind(ckStackedBar);
    ASSERT_TRUE(Doc->Report->Prepare()) << MessagesText();
    {
        const auto bars = Objects<TVQPolygonObject>();
        ASSERT_EQ(bars.size(), 7u); // a: x, y; b: x; c: x, y; d: x, y
        // The first bar is a's x with the value 2, so half its height is one unit.
        const auto [aTop, axis] = span(bars[0]->GetPoints());
        const double unit = (axis - aTop) / 2.0;
        // Each second bar stands on the first: d's x (8) and y (6) reach 14.
        EXPECT_EQ(span(bars[1]->GetPoints()).second, aTop);
        EXPECT_NEAR(axis - span(bars[6]->GetPoints()).first, 14 * unit, 1);
        // Bars 5 and 6 are d's x and y. They must share an edge exactly, without a gap from
        // rounding.
        EXPECT_EQ(span(bars[6]->GetPoints()).second, span(bars[5]->GetPoints()).first);
    }
    chart->SetKind(ckLine);
    ASSERT_TRUE(Doc->Report->Prepare()) << MessagesText();
    {
        const auto lines = Objects<TVQPolylineObject>();
        // x as one line of four points; y as a dot for "a" (a polygon) and a line for c..d.
        ASSERT_EQ(lines.size(), 2u);
        ASSERT_EQ(lines[0]->GetPoints().size(), 4u);
        ASSERT_EQ(lines[1]->GetPoints().size(), 2u);
        const auto& x = lines[0]->GetPoints();
        const double unit = (x[1].Y - x[3].Y) / 2.0; // 6 to 8
        // From 2 to 6 is four units, measured with the unit taken from 6 and 8.
        EXPECT_NEAR(x[0].Y - x[1].Y, 4 * unit, 1);
        // After the break, y goes on at c's own place on the axis and does not move up to fill the
        // gap.
        EXPECT_EQ(lines[1]->GetPoints()[0].X, x[2].X);
        EXPECT_EQ(Objects<TVQPolygonObject>().size(), 1u);
    }
    chart->SetKind(ckArea);
    ASSERT_TRUE(Doc->Report->Prepare()) << MessagesText();
    {
        const auto areas = Objects<TVQPolygonObject>();
        ASSERT_EQ(areas.size(), 3u); // x whole, y at a, y over c..d
        // An area closes on the axis: its last two points are at the zero line.
        const auto& x = areas[0]->GetPoints();
        // Four values and the two closing points make six.
        ASSERT_EQ(x.size(), 6u);
        EXPECT_EQ(x[4].Y, x[5].Y);
        // With positive values the zero line is the lowest edge of the area.
        EXPECT_EQ(x[4].Y, span(x).second);
    }
}

} // namespace
} // namespace vq::test
