// The example charts as rendered by the command: bar heights and slice angles of the prepared
// pages against the example database, and the chart labels where pdftotext finds them.
#include "support/imagediff.h"
#include "support/run.h"
#include "support/scratch_dir.h"

#include "kolvex/metafile/graphicobjects.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/metafile/surface.h"

#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <regex>
#include <string>
#include <vector>

namespace vq::test {
namespace {

// Compares charts in two directions: their geometry with sums computed by SQL, and their PDF form
// with the prepared page. The fixture renders both example reports once, as .rpf and as .pdf, and
// the tests share those files through Dir. LastPage loads the prepared page, and ChartOn picks out
// the objects of one chart by its title. From there the tests measure bars and slices against
// Figures, look up labels among the words pdftotext reports, or compare pixels with pdftoppm. The
// tests that need a poppler program are skipped where it is not installed.
const std::string kExamples = std::string(KOLVEX_BINARY_DIR) + "/examples";

// Rows of label and value from the example database.
std::vector<std::pair<std::string, double>> Figures(const std::string& sql) {
    std::vector<std::pair<std::string, double>> rows;
    {
        // The inner block destroys the query and the database handle before removeDatabase is
        // called; Qt warns about a connection still in use otherwise. The name is then free for
        // the next call.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "charts.check");
        db.setDatabaseName(QString::fromStdString(kExamples + "/shop.sqlite"));
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QString::fromStdString(sql)));
        while (q.next())
            rows.emplace_back(q.value(0).toString().toStdString(), q.value(1).toDouble());
    }
    QSqlDatabase::removeDatabase("charts.check");
    return rows;
}

// The discount is a fraction: 3 pieces at 10 with a discount of 0.1 give 27. The text is pasted
// into the sum() of both queries.
const char* const kAmount = "l.quantity * l.unit_price * (1 - l.discount)";

// The objects of one chart on a page: those of the group that holds its title.
struct TChartObjects {
    // The pointers belong to the page, so the page must outlive this struct.
    std::vector<const TVQPolygonObject*> Polygons;
    std::vector<const TVQTextObject*> Texts;
    // Starts inside out, so that the first object sets all four edges through min and max. It
    // stays that way if no object is found.
    TVQMetaRect Bounds{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
};

// Works in two passes: the first finds the group id of the title text, the second collects
// whatever carries that id. If the title occurs more than once the last one counts; if it is
// absent the id stays -1. Page order is kept, and the tests on bars and slices depend on it
// because they address polygons by index.
TChartObjects ChartOn(const TVQGraphicSurface& page, const std::string& title) {
    int32_t group = -1;
    for (int i = 0; i < page.GetObjectCount(); ++i)
        if (auto* t = dynamic_cast<const TVQTextObject*>(page.ObjectAt(i));
            t && t->GetText() == title)
            group = t->GetGroupId();
    TChartObjects chart;
    for (int i = 0; i < page.GetObjectCount(); ++i) {
        const TVQGraphicObject* o = page.ObjectAt(i);
        if (o->GetGroupId() != group) continue;
        if (auto* p = dynamic_cast<const TVQPolygonObject*>(o)) chart.Polygons.push_back(p);
        if (auto* t = dynamic_cast<const TVQTextObject*>(o)) chart.Texts.push_back(t);
        const TVQMetaRect& b = o->GetBoundsRect();
        chart.Bounds = {std::min(chart.Bounds.Left, b.Left), std::min(chart.Bounds.Top, b.Top),
                        std::max(chart.Bounds.Right, b.Right),
                        std::max(chart.Bounds.Bottom, b.Bottom)};
    }
    return chart;
}

struct TWord {
    std::string Text;
    double Left, Top, Right, Bottom;
};

// The words of one page as pdftotext -bbox places them, in points.
std::vector<TWord> PdfWords(const std::string& pdf, int page, double& pageWidth) {
    // The final dash sends the result to standard output, where run.Out picks it up.
    const TRun run = RunProgram(
        "pdftotext", {"-bbox", "-f", std::to_string(page), "-l", std::to_string(page), pdf, "-"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    static const std::regex width("<page width=\"([0-9.]+)\"");
    static const std::regex word("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                                 "yMax=\"([0-9.]+)\">([^<]*)</word>");
    std::smatch m;
    // A width of 0 tells the caller that no page was reported; it asserts a positive width before
    // it uses the value as a scale.
    pageWidth = std::regex_search(run.Out, m, width) ? std::stod(m[1]) : 0;
    std::vector<TWord> words;
    for (auto it = std::sregex_iterator(run.Out.begin(), run.Out.end(), word);
         it != std::sregex_iterator(); ++it)
        words.push_back({(*it)[5], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]),
                         std::stod((*it)[4])});
    return words;
}

// Rendering happens once for the suite, not once per test, so the tests must leave the rendered
// reports as they are. Files they add to Dir need names of their own.
class ExampleCharts : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Dir = new ScratchDir;
        for (const char* name : {"orders_by_customer", "sales_dashboard"})
            for (const char* ext : {".rpf", ".pdf"}) {
                const TRun run = RunKolvex({"render", kExamples + "/" + name + ".json", "-o",
                                            Dir->File(std::string(name) + ext)});
                ASSERT_EQ(run.ExitCode, 0) << run.Err;
            }
    }
    static void TearDownTestSuite() { delete Dir; }
    // Pages are indexed from 0 in the storage but counted from 1 by the command and by poppler: of
    // 4 pages this returns GetPages(3) and sets number to 4. The storage is the caller's, so that
    // it lives as long as the page is in use.
    static std::shared_ptr<TVQGraphicSurface> LastPage(const char* name, TVQGraphicStorage& store,
                                                       int& number) {
        store.LoadFromFile(Dir->File(std::string(name) + ".rpf"));
        number = store.GetPageCount();
        return store.GetPages(number - 1);
    }
    static ScratchDir* Dir;
};
ScratchDir* ExampleCharts::Dir = nullptr;

// The vertical middle of the tick labelled text, and pixels per unit from two ticks.
double TickMiddle(const TChartObjects& chart, const std::string& text) {
    // Takes the middle of the label's box as the height of its tick. A missing label is recorded
    // as a failure but does not stop the test, which goes on with 0.
    for (const auto* t : chart.Texts)
        if (t->GetText() == text) return (t->GetBoundsRect().Top + t->GetBoundsRect().Bottom) / 2.0;
    ADD_FAILURE() << "no tick " << text;
    return 0;
}

TEST_F(ExampleCharts, BarsOfTheAmountsByMonthMatchTheDatabase) {
    TVQGraphicStorage store;
    int number;
    const auto page = LastPage("orders_by_customer", store, number);
    const TChartObjects chart = ChartOn(*page, "Amounts by month");
    // The first seven characters of the date are year and month, such as 2024-03. Sorting by them
    // matters because bar i is compared with row i.
    const auto months =
        Figures(std::string("SELECT substr(o.order_date, 1, 7) AS m, sum(") + kAmount +
                ") FROM orders o JOIN order_lines l ON l.order_id = o.id WHERE "
                "o.order_date >= '2024-01-01' GROUP BY m ORDER BY m");
    // The chart's group must hold one polygon per month and no others, or the indexes below would
    // not line up.
    ASSERT_EQ(chart.Polygons.size(), months.size());
    const double zero = TickMiddle(chart, "0");
    // Y grows downwards, so the zero line has the larger value. With zero at 300 and 5,000 at 200
    // a unit is 0.02 pixels, and an amount of 2500 should give a bar 50 pixels high.
    const double perUnit = (zero - TickMiddle(chart, "5,000")) / 5000;
    for (size_t i = 0; i < months.size(); ++i) {
        SCOPED_TRACE(months[i].first);
        int32_t top = INT32_MAX, bottom = INT32_MIN;
        for (const auto& p : chart.Polygons[i]->GetPoints()) {
            top = std::min(top, p.Y);
            bottom = std::max(bottom, p.Y);
        }
        // Tick labels are placed to whole pixels too: a pixel each way.
        EXPECT_NEAR(bottom, zero, 1);
        EXPECT_NEAR(bottom - top, months[i].second * perUnit, 1.5);
    }
}

TEST_F(ExampleCharts, SlicesOfTheLargestCustomersTurnByTheirShare) {
    TVQGraphicStorage store;
    int number;
    const auto page = LastPage("orders_by_customer", store, number);
    const TChartObjects chart = ChartOn(*page, "Largest customers");
    // Grouping by id keeps two customers of the same name apart. The falling order puts the five
    // that get their own slice first.
    auto customers = Figures(std::string("SELECT c.name, sum(") + kAmount +
                             ") AS a FROM orders o JOIN customers c ON c.id = o.customer_id JOIN "
                             "order_lines l ON l.order_id = o.id WHERE o.order_date >= "
                             "'2024-01-01' GROUP BY c.id ORDER BY a DESC");
    // The total runs over all customers, while rest starts with the sixth. Both must be summed
    // before the list is cut to five. Amounts of 50, 20, 10, 8, 6, 4 and 2 give a total of 100 and
    // 6 for Other.
    double total = 0, rest = 0;
    for (size_t i = 0; i < customers.size(); ++i) {
        total += customers[i].second;
        if (i >= 5) rest += customers[i].second;
    }
    customers.resize(5);
    customers.emplace_back("Other", rest);
    // The legend's swatches come first, then the slices around one centre.
    ASSERT_EQ(chart.Polygons.size(), 2 * customers.size());
    // With five customers and Other, polygons 0 to 5 are swatches and 6 to 11 are slices.
    const size_t first = customers.size();
    for (size_t i = 0; i < customers.size(); ++i) {
        SCOPED_TRACE(customers[i].first);
        // Point 0 is the centre shared by the slices, point 1 the start of the arc and the last
        // point its end.
        const auto& p = chart.Polygons[first + i]->GetPoints();
        EXPECT_EQ(p[0], chart.Polygons[first]->GetPoints()[0]);
        // The Y difference is negated because Y grows downwards; angles then grow
        // counter-clockwise.
        auto angle = [&](const TVQMetaPoint& q) {
            return std::atan2(-(q.Y - p[0].Y), q.X - p[0].X);
        };
        // Multiplying by the radius turns the error in the angle into pixels along the arc. At
        // radius 80 a share of a quarter is an arc of about 126 pixels, and it may be off by one.
        const double radius = std::hypot(p[1].X - p[0].X, p[1].Y - p[0].Y);
        // Slices run clockwise, so the start has the larger angle.
        double sweep = angle(p[1]) - angle(p.back());
        // atan2 jumps from -180 to 180 degrees on the left of the centre. A slice from -170 to 150
        // degrees gives -320, and a full turn added makes it the true 40.
        if (sweep <= 0) sweep += 2 * std::numbers::pi;
        // Within a pixel along the arc (the points are whole pixels).
        EXPECT_NEAR(sweep * radius, customers[i].second / total * 2 * std::numbers::pi * radius, 1);
        bool legend = false;
        // The space after the name keeps a customer Ann from being satisfied by a label that
        // begins with Anna.
        for (const auto* t : chart.Texts)
            legend = legend || t->GetText().starts_with(customers[i].first + " ");
        EXPECT_TRUE(legend);
    }
}

TEST_F(ExampleCharts, PdftotextFindsTheLabelsInsideTheChartsApart) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) missing";
    const std::pair<const char*, std::vector<const char*>> files[] = {
        {"orders_by_customer", {"Amounts by month", "Largest customers"}},
        {"sales_dashboard", {"Monthly totals", "Paid and open"}},
    };
    for (const auto& [name, titles] : files) {
        SCOPED_TRACE(name);
        TVQGraphicStorage store;
        int number;
        const auto page = LastPage(name, store, number);
        double width;
        const std::vector<TWord> words =
            PdfWords(Dir->File(std::string(name) + ".pdf"), number, width);
        ASSERT_GT(width, 0);
        // Turns page units into PDF points: a page 800 units wide that is 600 points in the PDF
        // gives 0.75.
        const double scale = width / page->GetWidth();
        for (const char* title : titles) {
            SCOPED_TRACE(title);
            const TChartObjects chart = ChartOn(*page, title);
            ASSERT_GT(chart.Texts.size(), 5u);
            std::vector<const TWord*> found;
            for (const auto* t : chart.Texts) {
                // pdftotext splits at spaces, so only the first word of a label is looked up.
                // Without a space, find returns npos and substr keeps the whole text.
                const std::string first = t->GetText().substr(0, t->GetText().find(' '));
                const double left = t->GetBoundsRect().Left * scale;
                const double top = t->GetBoundsRect().Top * scale;
                // The text alone is not enough, since a word or number can occur several times on
                // the page. The left and top edges must also lie within 4 points of the label's.
                const TWord* match = nullptr;
                for (const TWord& w : words)
                    if (w.Text == first && std::abs(w.Left - left) < 4 && std::abs(w.Top - top) < 4)
                        match = &w;
                ASSERT_NE(match, nullptr) << t->GetText();
                EXPECT_GE(match->Left, chart.Bounds.Left * scale - 4) << t->GetText();
                EXPECT_LE(match->Right, chart.Bounds.Right * scale + 4) << t->GetText();
                EXPECT_GE(match->Top, chart.Bounds.Top * scale - 4) << t->GetText();
                EXPECT_LE(match->Bottom, chart.Bounds.Bottom * scale + 4) << t->GetText();
                found.push_back(match);
            }
            for (size_t i = 0; i < found.size(); ++i)
                for (size_t j = i + 1; j < found.size(); ++j) {
                    // The shared length of the two spans, negative where there is a gap: 10 to 30
                    // and 25 to 50 give 30 - 25 = 5. Words overlap only if they share more than
                    // half a point both ways. Two labels matched to the same word would also show
                    // up here.
                    const double dx = std::min(found[i]->Right, found[j]->Right) -
                                      std::max(found[i]->Left, found[j]->Left);
                    const double dy = std::min(found[i]->Bottom, found[j]->Bottom) -
                                      std::max(found[i]->Top, found[j]->Top);
                    EXPECT_FALSE(dx > 0.5 && dy > 0.5)
                        << found[i]->Text << " overlaps " << found[j]->Text;
                }
        }
    }
}

TEST_F(ExampleCharts, PdfPixelsMatchOurPaintingInsideTheCharts) {
    if (QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "pdftoppm (poppler-utils) missing";
    for (const char* name : {"orders_by_customer", "sales_dashboard"}) {
        SCOPED_TRACE(name);
        TVQGraphicStorage store;
        int number;
        const auto page = LastPage(name, store, number);
        const std::string own = Dir->File(std::string(name) + ".png");
        // Both pictures are made at 96 dpi. The chart bounds are used below as pixel positions
        // without scaling, so another resolution would cut out the wrong area.
        const TRun convert = RunKolvex({"convert", Dir->File(std::string(name) + ".rpf"), own,
                                        "--page", std::to_string(number), "--dpi", "96"});
        ASSERT_EQ(convert.ExitCode, 0) << convert.Err;
        // With -singlefile pdftoppm adds only .png to the prefix and no page number, which is why
        // the name can be built below.
        const std::string prefix = Dir->File(std::string(name) + "-pdf");
        const TRun raster = RunProgram("pdftoppm", {"-r", "96", "-f", std::to_string(number), "-l",
                                                    std::to_string(number), "-singlefile", "-png",
                                                    Dir->File(std::string(name) + ".pdf"), prefix});
        ASSERT_EQ(raster.ExitCode, 0) << raster.Err;
        const QImage ours(QString::fromStdString(own));
        const QImage theirs(QString::fromStdString(prefix + ".png"));
        ASSERT_FALSE(ours.isNull());
        ASSERT_EQ(ours.size(), theirs.size());
        for (const char* title :
             {"Amounts by month", "Largest customers", "Monthly totals", "Paid and open"}) {
            const TChartObjects chart = ChartOn(*page, title);
            // Both reports are tried with all four titles; a title that is not on this page gives
            // no texts and is passed over.
            if (chart.Texts.empty()) continue;
            SCOPED_TRACE(title);
            // QRect takes a corner, a width and a height, so the right and bottom edges are turned
            // into sizes.
            const QRect area(chart.Bounds.Left, chart.Bounds.Top,
                             chart.Bounds.Right - chart.Bounds.Left,
                             chart.Bounds.Bottom - chart.Bounds.Top);
            EXPECT_LT(ImageDifference(ours.copy(area), theirs.copy(area)), 0.02);
            // The measure tells charts apart: the same area shifted by a bar's width is far off.
            EXPECT_GT(ImageDifference(ours.copy(area), theirs.copy(area.translated(12, 0))), 0.03);
        }
    }
}

} // namespace
} // namespace vq::test
