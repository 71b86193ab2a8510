// The spreadsheet layout: stops and columns, units, value recognition, how ranges settle, and
// whole pages laid out as cells.
#include "kolvex/filters/xls/xlslayout.h"
#include "kolvex/platform/application.h"
#include "kolvex/platform/formatsettings.h"
#include "kolvex/utils/consts.h"
#include "xls_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace vq {
namespace {

using namespace xlstest;

// A column runs from the last accepted stop to the next one far enough away. With 0, 300 and 800,
// the stop at 300 is too near to 0 and is passed over, so one column reaches from 0 to 800. A gap
// of 381 is wide enough. A single stop has no partner and gives no column.
TEST(XLSTabs, ColumnsPassOverStopsNearerThanTheMinimumAndCountEqualStops) {
    struct TRow {
        const char* Name;
        std::vector<int32_t> Stops;
        std::vector<std::pair<int32_t, int32_t>> Columns;
    };
    const TRow rows[] = {
        {"near stop passed over", {0, 300, 800}, {{0, 800}}},
        {"exactly the minimum", {0, 400, 800}, {{0, 400}, {400, 800}}},
        {"one stop", {500}, {}},
        {"unsorted input", {800, 0, 381}, {{0, 381}, {381, 800}}},
    };
    for (const TRow& row : rows) {
        TVQXLSTabs tabs;
        // Stops go in as listed, so the unsorted row also checks that the tabs put them in order
        // themselves.
        for (const int32_t s : row.Stops)
            tabs.InsertTab(s, 0, {}, 0);
        std::vector<std::pair<int32_t, int32_t>> got;
        for (const auto& c : tabs.GetColumns(XLSMinColumnWidth)) {
            EXPECT_EQ(c.Width, c.EndPos - c.StartPos) << row.Name;
            got.emplace_back(c.StartPos, c.EndPos);
        }
        EXPECT_EQ(got, row.Columns) << row.Name;
    }
    TVQXLSTabs tabs;
    tabs.InsertTab(100, 200, "first", 1);
    // A second stop at the same position only raises the count. The first one's complement and
    // alignment stay, so 999 and 2 are dropped, and the reference returned is to the existing tab.
    TVQXLSTab& again = tabs.InsertTab(100, 999, "second", 2);
    EXPECT_EQ(tabs.GetCount(), 1);
    EXPECT_EQ(again.Count, 2);
    EXPECT_EQ(again.ComplementPosition, 200);
    EXPECT_EQ(again.Alignment, 1);
}

// One pixel is 38.1 units, so 10 pixels give 381. Halves go to the even neighbour: 190.5 becomes
// 190 and 571.5 becomes 572.
TEST(XLSUnits, WidthUnitsRoundHalvesToEvenAndStretchingNeverNarrows) {
    EXPECT_EQ(XLSWidthUnits(10), 381);
    EXPECT_EQ(XLSWidthUnits(5), 190);  // 190.5
    EXPECT_EQ(XLSWidthUnits(15), 572); // 571.5
    EXPECT_EQ(XLSWidthUnits(-5), -190);
    // Only the horizontal edges are stretched, by 1.2. The left edge 10 becomes 12 and the right
    // edge 13 becomes 15.6, cut to 15; the rows 7 and 9 stay.
    EXPECT_EQ(XLSStretchedBounds({10, 7, 13, 9}), (TVQMetaRect{12, 7, 15, 9}));
    // -3.6 truncates to -3 and 2.4 to 2, but the width 5 x 1.2 is 6.
    EXPECT_EQ(XLSStretchedBounds({-3, 0, 2, 1}), (TVQMetaRect{-3, 0, 3, 1}));
}

// A text becomes a number only if its printed form is a plain way to write that number. Otherwise
// it stays text, since a cell holding 7 would no longer show the 007 that was printed.
TEST(XLSValues, NumbersAreRecognisedOnlyWhenPrintedAsNumbers) {
    TVQXLSValueSyntax point; // "." decimal, "," grouping
    TVQXLSValueSyntax comma;
    comma.DecimalSeparator = ',';
    comma.GroupingSeparator = '.';
    struct TRow {
        const char* Text;
        const TVQXLSValueSyntax* Syntax;
        // No value means that the text must be refused.
        std::optional<double> Value;
    };
    // The limit of 15 counts significant digits, so the zeros that open 0.0000123456789012345 are
    // free while a sixteenth digit is refused. Spaces around a number are ignored, but a space or
    // line break inside it is not. Parentheses mean a negative amount, and 1e400 is refused
    // because it overflows a double.
    const TRow rows[] = {
        {"1,234.56", &point, 1234.56},
        {"1.234,56", &comma, 1234.56},
        {"1.234", &comma, 1234},
        {"3.5", &comma, std::nullopt}, // a group of one is no grouping
        {"(12)", &point, -12},
        {"-0.25", &point, -0.25},
        {"0.5", &point, 0.5},
        {"0", &point, 0},
        {"007", &point, std::nullopt},
        {"00.5", &point, std::nullopt},
        {"1,23", &point, std::nullopt},
        {"1,2345", &point, std::nullopt},
        {"12,345,678", &point, 12345678},
        {"1234,567", &point, std::nullopt}, // four digits before a group
        {"1.5e3", &point, 1500},
        {"1e400", &point, std::nullopt},
        {"123456789012345", &point, 123456789012345.0},
        {"1234567890123456", &point, std::nullopt}, // 16 significant digits
        {"0.0000123456789012345", &point, 0.0000123456789012345},
        {"  42 ", &point, 42},
        {"4\r\n2", &point, std::nullopt},
        {"12 345", &point, std::nullopt},
        {"+5", &point, std::nullopt},
        {"5.", &point, std::nullopt},
        {"-", &point, std::nullopt},
        {"()", &point, std::nullopt},
        {"", &point, std::nullopt},
        {"12 EUR", &point, std::nullopt},
    };
    for (const TRow& row : rows) {
        // The start value occurs nowhere in the table, so a recogniser that answers true without
        // storing a number is caught by the comparison.
        double value = -999;
        const bool found = XLSIsValue(row.Text, *row.Syntax, value);
        EXPECT_EQ(found, row.Value.has_value()) << '"' << row.Text << '"';
        if (found && row.Value) {
            EXPECT_DOUBLE_EQ(value, *row.Value) << row.Text;
        }
    }
}

TEST(XLSValues, DatesFollowTheLocaleOrderAndStartInMarch1900) {
    TVQXLSValueSyntax dmy;
    // The current year places two-digit years and is fixed so that the results do not depend on
    // the day of the run. From 2024, 43 is 19 years ahead and means 2043, while 44 would be 20
    // years ahead and means 1944. The other two syntaxes are copies and share it.
    dmy.CurrentYear = 2024;
    TVQXLSValueSyntax mdy = dmy;
    mdy.DateOrder = TVQXLSValueSyntax::doMonthDayYear;
    TVQXLSValueSyntax ymd = dmy;
    ymd.DateOrder = TVQXLSValueSyntax::doYearMonthDay;
    struct TRow {
        const char* Text;
        const TVQXLSValueSyntax* Syntax;
        std::optional<double> Serial;
    };
    // Spreadsheets count a 29 February 1900 that never existed as day 60, so 1 March 1900 is 61
    // and serials agree with the calendar only from there on. Earlier dates stay text, as do
    // impossible ones such as 31 February. One text, 03/04/2023, gives two serials 30 days apart
    // depending on the order.
    const TRow rows[] = {
        {"31/12/2023", &dmy, 45291},
        {"03/04/2023", &mdy, 44989}, // 4 March
        {"03/04/2023", &dmy, 45019}, // 3 April
        {"2023/12/31", &ymd, 45291},
        {"01/03/1900", &dmy, 61},
        {"28/02/1900", &dmy, std::nullopt}, // before the continuous serials
        {"29/02/1900", &dmy, std::nullopt},
        {"31/02/2023", &dmy, std::nullopt},
        {"29/02/2024", &dmy, 45351},
        {"1/1/123", &dmy, std::nullopt},
        {"31/12/23", &dmy, 45291},
        {"1/1/43", &dmy, 52232}, // 2043
        {"1/1/44", &dmy, 16072}, // 1944
        {"1/1/3000", &dmy, std::nullopt},
        {"13/13/2023", &dmy, std::nullopt},
        {"1/2", &dmy, std::nullopt},
        {"1/2/3/4", &dmy, std::nullopt},
        {"a/2/2023", &dmy, std::nullopt},
        {"001/2/2023", &dmy, std::nullopt},
    };
    for (const TRow& row : rows) {
        TVQXLSDate date;
        const bool found = XLSIsDate(row.Text, *row.Syntax, date);
        EXPECT_EQ(found, row.Serial.has_value()) << row.Text;
        if (found && row.Serial) {
            // Whole days are exact in a double, so plain equality is enough.
            EXPECT_EQ(date.Serial, *row.Serial) << row.Text;
        }
    }
    // The syntax must also come out right from real locale settings, as the rows above only use
    // syntaxes filled in by hand.
    TFormatSettings us = TFormatSettings::Create("en_US");
    EXPECT_EQ(TVQXLSValueSyntax::FromFormatSettings(us).DateOrder,
              TVQXLSValueSyntax::doMonthDayYear);
    TFormatSettings de = TFormatSettings::Create("de_DE");
    const TVQXLSValueSyntax german = TVQXLSValueSyntax::FromFormatSettings(de);
    EXPECT_EQ(german.DateOrder, TVQXLSValueSyntax::doDayMonthYear);
    EXPECT_EQ(german.DecimalSeparator, ',');
    EXPECT_EQ(german.GroupingSeparator, '.');
}

// A sheet of a workbook that looks for values, for ranges made by hand.
struct TSheet {
    TVQXLSWorkbook Book;
    // Points into Book, so a copy of a TSheet would still work on the first one's sheet.
    TVQXLSWorksheet* Sheet;
    TSheet() {
        Book.SetFindValueCells(true);
        Sheet = &Book.NewSheet();
    }
    // Settles and adds a range; answers it, or nullptr when it was joined into an older one.
    TVQXLSRange* Add(TVQXLSCellArea AArea, TVQXLSHorizontalAlignmentType AAlign,
                     const AnsiString& AText = "x") {
        // Alignment and text are set before SolveConflicts, because it settles overlaps by the
        // alignment and joins texts by the value. It may change the new range as well as older
        // ones. When it answers false, the text has gone into an older range and the new one is
        // dropped here.
        auto range = Sheet->NewRange(AArea.X0, AArea.Y0, AArea.X1, AArea.Y1);
        range->FHorizontalAlignment = AAlign;
        range->SetValue(AText);
        if (!Sheet->SolveConflicts(*range)) return nullptr;
        return &Sheet->AddRange(std::move(range));
    }
};

TEST(XLSConflicts, OneColumnTextsInOneCellAreJoinedAndKeepThePrintedText) {
    TSheet s;
    // The number keeps its printed form beside its value. The joined text can therefore read
    // 1,234.50 EUR, with grouping and final zero, where text made from the value alone would have
    // lost them.
    TVQXLSRange* first = s.Add({2, 1, 2, 1}, haLeft, "1,234.50");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetDataType(), ctNumber);
    EXPECT_EQ(s.Add({2, 1, 2, 1}, haRight, "EUR"), nullptr);
    EXPECT_EQ(first->GetValue(), "1,234.50 EUR");
    EXPECT_EQ(first->GetDataType(), ctString);
    // The later text's alignment wins.
    EXPECT_EQ(first->FHorizontalAlignment, haRight);

    // Joined texts are recognised again.
    TVQXLSRange* digits = s.Add({4, 1, 4, 1}, haLeft, "12");
    EXPECT_EQ(s.Add({4, 1, 4, 1}, haLeft, "345"), nullptr);
    EXPECT_EQ(digits->GetValue(), "12 345");
    EXPECT_EQ(digits->GetDataType(), ctString);
}

// Alignment decides who gives way. Left-aligned ranges end before the next start, right-aligned
// ones start after the previous end, and the remaining cases divide the shared columns. The
// results lie within the areas asked for, because columns outside them may belong to other texts.
TEST(XLSConflicts, OverlapsShrinkRangesWithinTheirOwnColumns) {
    struct TRow {
        const char* Name;
        TVQXLSCellArea Old;
        TVQXLSHorizontalAlignmentType OldAlign;
        TVQXLSCellArea New;
        TVQXLSHorizontalAlignmentType NewAlign;
        TVQXLSCellArea OldAfter, NewAfter;
    };
    // Where columns are divided, the older range takes the left part. Two ranges over 0 to 3
    // become 0 and 1 to 3; with 2 to 4 shared, the older ends at 2 and the newer starts at 3. A
    // range is one rectangle and cannot be split around another, so a newer 0 to 6 around an older
    // column 3 keeps only 4 to 6.
    const TRow rows[] = {
        {"left, later left start ends the older",
         {0, 0, 4, 0},
         haLeft,
         {2, 0, 5, 0},
         haLeft,
         {0, 0, 1, 0},
         {2, 0, 5, 0}},
        {"left, earlier left start ends the newer",
         {3, 0, 6, 0},
         haLeft,
         {1, 0, 4, 0},
         haLeft,
         {3, 0, 6, 0},
         {1, 0, 2, 0}},
        {"left, same start: halves",
         {0, 0, 3, 0},
         haLeft,
         {0, 0, 3, 0},
         haLeft,
         {0, 0, 0, 0},
         {1, 0, 3, 0}},
        {"right, newer ends first",
         {2, 0, 6, 0},
         haRight,
         {0, 0, 4, 0},
         haRight,
         {2, 0, 6, 0},
         {0, 0, 1, 0}},
        {"right, newer ends later",
         {0, 0, 3, 0},
         haRight,
         {2, 0, 6, 0},
         haRight,
         {0, 0, 1, 0},
         {2, 0, 6, 0}},
        // A literal reading would end the newer range before the older one starts, left of its
        // own start: inverted.
        {"right, newer inside the older",
         {0, 0, 6, 0},
         haRight,
         {2, 0, 4, 0},
         haRight,
         {0, 0, 2, 0},
         {3, 0, 4, 0}},
        // Halving over the union would grow the older range into columns 0 and 1, which
        // other texts may hold, and give away its own.
        {"halves stay inside each range",
         {2, 0, 3, 0},
         haLeft,
         {0, 0, 5, 0},
         haCenter,
         {2, 0, 2, 0},
         {3, 0, 5, 0}},
        {"older right of the newer's end takes the right part",
         {4, 0, 5, 0},
         haCenter,
         {0, 0, 4, 0},
         haCenter,
         {4, 0, 5, 0},
         {0, 0, 3, 0}},
        {"one-column older inside a wide newer",
         {3, 0, 3, 0},
         haLeft,
         {0, 0, 6, 0},
         haCenter,
         {3, 0, 3, 0},
         {4, 0, 6, 0}},
        {"rows that only touch do not conflict",
         {0, 0, 4, 1},
         haLeft,
         {0, 2, 4, 2},
         haLeft,
         {0, 0, 4, 1},
         {0, 2, 4, 2}},
    };
    for (const TRow& row : rows) {
        TSheet s;
        // The older range is read again after the second Add, which may have shrunk it in place.
        // This relies on the sheet keeping its ranges at fixed addresses.
        TVQXLSRange* old = s.Add(row.Old, row.OldAlign);
        TVQXLSRange* added = s.Add(row.New, row.NewAlign);
        // A null here would mean the texts were joined, which is not expected of any row in this
        // table.
        ASSERT_NE(added, nullptr) << row.Name;
        EXPECT_EQ(old->CellArea(), row.OldAfter) << row.Name;
        EXPECT_EQ(added->CellArea(), row.NewAfter) << row.Name;
    }
}

TEST(XLSConflicts, NoTwoRangesEverShareACellAndNoneGrows) {
    TSheet s;
    // A fixed seed gives the same areas on each run, so a failing step can be repeated. The result
    // is taken from the upper 16 bits because the low bits of such a generator repeat after short
    // cycles; the unsigned overflow is well defined.
    uint32_t seed = 12345;
    auto next = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    const TVQXLSHorizontalAlignmentType aligns[] = {haLeft, haRight, haCenter, haJustify};
    // Each range that was kept is paired with the area first asked for, to compare against as
    // later additions shrink it.
    std::vector<std::pair<TVQXLSRange*, TVQXLSCellArea>> added;
    for (int i = 0; i < 400; ++i) {
        const int32_t x0 = static_cast<int32_t>(next(12)), y0 = static_cast<int32_t>(next(6));
        // A braced list is evaluated from left to right, so the draws come in the same order with
        // any compiler. Areas are one to five columns wide and one or two rows high.
        const TVQXLSCellArea area{x0, y0, x0 + static_cast<int32_t>(next(5)),
                                  y0 + static_cast<int32_t>(next(2))};
        TVQXLSRange* r = s.Add(area, aligns[next(4)]);
        if (r) added.emplace_back(r, area);
        // The whole set is checked after each step, not just the newest range, since an addition
        // may change older ones and a clash should be reported at the step that caused it.
        for (size_t a = 0; a < added.size(); ++a) {
            const TVQXLSCellArea& p = added[a].first->CellArea();
            const TVQXLSCellArea& was = added[a].second;
            ASSERT_LE(p.X0, p.X1) << "step " << i;
            // Columns may only be given up, and rows must stay exactly as they were.
            ASSERT_TRUE(p.X0 >= was.X0 && p.X1 <= was.X1 && p.Y0 == was.Y0 && p.Y1 == was.Y1)
                << "step " << i << ": a range grew";
            for (size_t b = a + 1; b < added.size(); ++b) {
                const TVQXLSCellArea& q = added[b].first->CellArea();
                const bool overlap = p.X1 >= q.X0 && p.X0 <= q.X1 && p.Y1 >= q.Y0 && p.Y0 <= q.Y1;
                ASSERT_FALSE(overlap) << "step " << i << ": ranges " << a << " and " << b;
            }
        }
    }
    // Joined texts return null and are not collected. This makes sure that enough separate ranges
    // were left for the checks to mean something.
    EXPECT_GT(added.size(), 50u);
}

// These tests draw on real pages and so need the application, unlike the plain tests above, which
// work on tabs, syntaxes and hand-made ranges.
class XLSLayout : public ::testing::Test {
protected:
    void SetUp() override { EnsureApplication(); }
};

TEST_F(XLSLayout, ColumnsAndRowsComeFromTheTextEdges) {
    auto page = NewPage();
    // Clipped left texts side by side: stops at both edges of each.
    Text(*page, 0, 10, 100, 30, "Name", mtaLeft, mtfWholeLine, mtlBottom);
    // The shared edge at 100 is a single stop, so the stops 0, 100 and 200 make two columns, and
    // the long text below them spans both.
    Text(*page, 100, 10, 200, 30, "City", mtaLeft, mtfWholeLine, mtlBottom);
    Text(*page, 0, 30, 200, 50, "A long text over both", mtaLeft, mtfWholeLine, mtlBottom);
    TVQXLSWorkbook book;
    LayOut(book, {page.get()});
    ASSERT_EQ(book.GetSheetCount(), 1);
    const TVQXLSWorksheet& sheet = book.GetWorkSheet(0);
    EXPECT_EQ(sheet.GetTitle(), LocaleStrings.LS_PageStr + "1");
    ASSERT_EQ(sheet.GetColCount(), 2);
    // 100 pixels stretched to 120, 38.1 units each.
    EXPECT_EQ(sheet.GetCol(0).FWidth, 4572);
    EXPECT_EQ(sheet.GetCol(1).FWidth, 4572);
    ASSERT_EQ(sheet.GetRowCount(), 2);
    // Heights stay in pixels and are not stretched as widths are. The 10 pixels above the first
    // text give no row.
    EXPECT_EQ(sheet.GetRow(0).FHeight, 20);
    EXPECT_EQ(sheet.GetRow(1).FHeight, 20);
    ASSERT_EQ(sheet.GetRangeCount(), 3);
    EXPECT_EQ(sheet.GetRange(0).CellArea(), (TVQXLSCellArea{0, 0, 0, 0}));
    EXPECT_EQ(sheet.GetRange(1).CellArea(), (TVQXLSCellArea{1, 0, 1, 0}));
    EXPECT_EQ(sheet.GetRange(2).CellArea(), (TVQXLSCellArea{0, 1, 1, 1}));
    EXPECT_EQ(sheet.GetRange(2).FVerticalAlignment, vaBottom);
    EXPECT_EQ(sheet.GetCellArea(), (TVQXLSCellArea{0, 0, 1, 1}));
}

TEST_F(XLSLayout, UnclippedTextsTakeTheColumnOfTheEdgeTheyAreAlignedTo) {
    auto page = NewPage();
    Text(*page, 0, 0, 100, 20, "A", mtaLeft, mtfWholeLine);
    Text(*page, 100, 0, 200, 20, "B", mtaLeft, mtfWholeLine);
    Text(*page, 200, 0, 300, 20, "C", mtaLeft, mtfWholeLine);
    // Wider than a column, unclipped: right-aligned, it takes the column its right edge ends.
    Text(*page, 40, 40, 300, 60, "Total", mtaRight, mtfUnclipped | mtfWholeLine);
    // Left-aligned and unclipped: the column its left edge starts.
    Text(*page, 100, 80, 290, 100, "Note", mtaLeft, mtfUnclipped | mtfWholeLine);
    // Top layout (the default): one row even when its box is tall.
    Text(*page, 0, 120, 100, 200, "Tall", mtaLeft, mtfWholeLine, mtlTop);
    Text(*page, 0, 160, 100, 180, "Below", mtaLeft, mtfWholeLine);
    TVQXLSWorkbook book;
    LayOut(book, {page.get()});
    const TVQXLSWorksheet& sheet = book.GetWorkSheet(0);
    // The free edges of the unclipped texts must not become stops. An edge at 290 would lie 12
    // stretched pixels, or 457 units, before 300, wide enough for a fourth column.
    ASSERT_EQ(sheet.GetColCount(), 3);
    // The first range with the text is answered, so the texts on the page have to differ.
    auto areaOf = [&](const char* AText) {
        for (int i = 0; i < sheet.GetRangeCount(); ++i)
            if (sheet.GetRange(i).GetValue() == AText) return sheet.GetRange(i).CellArea();
        return TVQXLSCellArea{};
    };
    EXPECT_EQ(areaOf("Total").X0, 2);
    EXPECT_EQ(areaOf("Total").X1, 2);
    EXPECT_EQ(areaOf("Note").X0, 1);
    EXPECT_EQ(areaOf("Note").X1, 1);
    EXPECT_EQ(areaOf("Tall").Y0, areaOf("Tall").Y1);
    // The box of "Tall" reaches down to 200, past the start of "Below" at 160. Because it takes a
    // single row, the two do not meet in the same column.
    EXPECT_LT(areaOf("Tall").Y1, areaOf("Below").Y0);
}

TEST_F(XLSLayout, NarrowTextsGetOneColumnAndNarrowSpansNeverInvert) {
    auto page = NewPage();
    // Five pixels stretch to 6, about 229 units, which is less than a column may measure. The page
    // must still get one column to hold its texts.
    Text(*page, 10, 10, 15, 30, "a");
    Text(*page, 12, 30, 14, 50, "b");
    auto wide = NewPage();
    Text(*wide, 0, 0, 10, 20, "x");
    Text(*wide, 200, 0, 600, 20, "wide");
    // This text is far narrower than the column it lies in, so its two edges can settle on
    // different stops. The loop below checks that start and end never change places.
    Text(*wide, 250, 20, 260, 40, "inside"); // nearer to the first column's end
    TVQXLSWorkbook book;
    LayOut(book, {page.get(), wide.get()});
    ASSERT_EQ(book.GetSheetCount(), 2);
    const TVQXLSWorksheet& first = book.GetWorkSheet(0);
    EXPECT_EQ(first.GetColCount(), 1);
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < book.GetWorkSheet(s).GetRangeCount(); ++i) {
            const TVQXLSCellArea& a = book.GetWorkSheet(s).GetRange(i).CellArea();
            EXPECT_GE(a.X0, 0);
            EXPECT_LE(a.X0, a.X1) << book.GetWorkSheet(s).GetRange(i).GetValue();
            EXPECT_LE(a.Y0, a.Y1);
        }
}

TEST_F(XLSLayout, PagesMakeSheetsOrGoOneBelowTheOther) {
    // The empty page sits in the middle to show that it takes a sheet and a page number of its
    // own, yet adds no rows when the pages share one sheet.
    auto p1 = NewPage(), p2 = NewPage(), empty = NewPage();
    Text(*p1, 0, 100, 100, 120, "one");
    Text(*p1, 0, 120, 100, 140, "two");
    Text(*p2, 0, 50, 100, 70, "three");
    Text(*p2, 0, 70, 100, 90, "four");

    TVQXLSWorkbook sheets;
    LayOut(sheets, {p1.get(), empty.get(), p2.get()});
    ASSERT_EQ(sheets.GetSheetCount(), 3);
    EXPECT_EQ(sheets.GetWorkSheet(1).GetRangeCount(), 0);
    EXPECT_TRUE(sheets.GetWorkSheet(1).GetCellArea().Empty());
    EXPECT_EQ(sheets.GetWorkSheet(2).GetTitle(), LocaleStrings.LS_PageStr + "3");
    // The 50 blank pixels above the first text make no row, so the sheet starts at row 0.
    EXPECT_EQ(sheets.GetWorkSheet(2).GetRange(0).CellArea().Y0, 0);

    TVQXLSWorkbook one;
    LayOut(one, {p1.get(), empty.get(), p2.get()}, {foOneSheetOnly});
    ASSERT_EQ(one.GetSheetCount(), 1);
    const TVQXLSWorksheet& sheet = one.GetWorkSheet(0);
    EXPECT_EQ(sheet.GetTitle(), LocaleStrings.LS_PageStr + "1");
    ASSERT_EQ(sheet.GetRangeCount(), 4);
    // Four texts fill rows 0 to 3 without a gap: the top margins of both pages and the whole empty
    // page leave nothing between "two" and "three".
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(sheet.GetRange(i).CellArea().Y0, i) << sheet.GetRange(i).GetValue();
    EXPECT_EQ(sheet.GetRowCount(), 4);
}

TEST_F(XLSLayout, OneSheetContinuesOnANewSheetBeforeTheLastRow) {
    // 34 pages of 2,000 rows: 68,000 rows in all, more than one sheet holds.
    std::vector<std::unique_ptr<TVQGraphicSurface>> pages;
    // The layout takes plain pointers, while the vector above owns the pages and keeps them alive
    // until the end of the test.
    std::vector<TVQGraphicSurface*> list;
    for (int p = 0; p < 34; ++p) {
        pages.push_back(NewPage(794, 20000));
        for (int r = 0; r < 2000; ++r)
            Text(*pages.back(), 0, r * 10, 100, r * 10 + 10, std::to_string(p * 2000 + r));
        list.push_back(pages.back().get());
    }
    TVQXLSWorkbook book;
    // Value cells are on so that the running number printed in each text can be read back with
    // GetNumber below.
    LayOut(book, list, {foOneSheetOnly, foFindValueCells});
    ASSERT_EQ(book.GetSheetCount(), 2);
    int total = 0;
    for (int s = 0; s < 2; ++s) {
        const TVQXLSWorksheet& sheet = book.GetWorkSheet(s);
        // Rows count from 0, so the last one used must be below the limit.
        EXPECT_LT(sheet.GetCellArea().Y1, XLSMaxRows);
        total += sheet.GetRangeCount();
    }
    EXPECT_EQ(total, 68000);
    // Nothing lost or repeated at the seam: the second sheet starts with the first page it got.
    const TVQXLSWorksheet& second = book.GetWorkSheet(1);
    EXPECT_EQ(second.GetRange(0).CellArea().Y0, 0);
    // A page is not divided between sheets, so the second one starts with a multiple of 2,000. The
    // texts are numbered through from 0, which makes that first number equal to the count of texts
    // on the sheet before.
    EXPECT_EQ(std::fmod(second.GetRange(0).GetNumber(), 2000.0), 0.0);
    EXPECT_EQ(book.GetWorkSheet(0).GetRangeCount(),
              static_cast<int>(second.GetRange(0).GetNumber()));
}

TEST_F(XLSLayout, WithoutValueCellsEveryTextIsAString) {
    auto page = NewPage();
    Text(*page, 0, 0, 100, 20, "42");
    Text(*page, 100, 0, 200, 20, "31/12/2023");
    Text(*page, 200, 0, 300, 20, "   ");
    // One page is laid out twice, so the data types differ only through the option.
    TVQXLSWorkbook plain, values;
    LayOut(plain, {page.get()});
    LayOut(values, {page.get()}, {foFindValueCells});
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(plain.GetWorkSheet(0).GetRange(i).GetDataType(), ctString);
    const TVQXLSWorksheet& v = values.GetWorkSheet(0);
    EXPECT_EQ(v.GetRange(0).GetDataType(), ctNumber);
    EXPECT_EQ(v.GetRange(1).GetDataType(), ctDate);
    EXPECT_EQ(v.GetRange(1).GetNumber(), 45291);
    // The backslashes keep the slashes as printed; a bare slash in a number format stands for the
    // date separator of the reader's locale.
    EXPECT_EQ(v.GetRange(1).GetFormat(), "dd\\/mm\\/yyyy");
    EXPECT_EQ(v.GetRange(2).GetValue(), " "); // a blank text keeps its cell
}

} // namespace
} // namespace vq
