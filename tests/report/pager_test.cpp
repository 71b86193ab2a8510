// Bands, detail grids, pagers and groups printed through a stand-in report: which band prints
// where on which page, page breaks, splits of tall bands, fillers and group breaks, read back
// from the recorded pages.
#include "pager_fixture.h"

#include "kolvex/utils/consts.h"

#include <gtest/gtest.h>

namespace vq::test {
namespace {

using TTexts = std::vector<std::string>;

class Doc {
public:
    explicit Doc(int records = 0, int32_t height = 300) {
        Data = new TVQMemoryDataSet(&Form);
        Data->DefineField("n", ftInteger);
        Data->DefineField("cust", ftString, 10);
        Data->DefineField("status", ftString, 10);
        for (int i = 1; i <= records; ++i)
            Data->AppendRecord({i, "c", "s"});
        Source = new TDataSource(&Form);
        Source->SetDataSet(Data);
        Report = new TFixtureReport(&Form);
        Report->Source = Source;
        Report->SetHeight(height);
    }
    void Open() { Data->Open(); }

    // A band of one type with a cell over its whole area showing a text or a field.
    template <class B = TVQBand>
    B* Band(TVQBandType type, int32_t height, const std::string& text,
            TVQCustomPager* parent = nullptr) {
        auto* band = new B(&Form);
        band->SetName(std::string(1, char('A' + Count++)) + "band");
        band->SetBandType(type);
        band->SetParent(parent ? parent : Report);
        band->SetHeight(height);
        band->SetTop(Count * 1000);
        Cell(band, text, 0, height);
        return band;
    }
    TCell* Cell(TVQCustomBand* band, const std::string& text, int32_t top, int32_t height) {
        auto* cell = new TCell(&Form);
        cell->SetParent(band);
        cell->SetBounds(0, top, 50, height);
        if (!text.empty() && text[0] == '=')
            cell->Field = text.substr(1);
        else
            cell->Text = text;
        return cell;
    }
    TVQGroup* Group(const std::string& fields, TVQCustomPager* parent = nullptr) {
        auto* group = new TVQGroup(&Form);
        std::string name = "G";
        name += std::to_string(Count++);
        group->SetName(name);
        group->SetParent(parent ? parent : Report);
        group->SetTop(Count * 1000);
        group->SetDataFields(fields);
        return group;
    }
    void Run() {
        if (!Data->GetActive()) Open();
        Report->Run();
    }
    int Pages() { return Report->Store.GetPageCount(); }
    // "text@top" of every text on a page, in drawing order.
    TTexts Texts(int page) {
        TTexts texts;
        auto surface = Report->Store.GetPages(page);
        for (int i = 0; i < surface->GetObjectCount(); ++i)
            if (auto* t = dynamic_cast<TVQTextObject*>(surface->ObjectAt(i)))
                texts.push_back(t->GetText() + "@" + std::to_string(t->GetBoundsRect().Top));
        return texts;
    }
    TTexts AllTexts() {
        TTexts all;
        for (int p = 0; p < Pages(); ++p) {
            all.push_back("page " + std::to_string(p + 1));
            for (const std::string& t : Texts(p))
                all.push_back(t);
        }
        return all;
    }

    TComponent Form;
    TVQMemoryDataSet* Data;
    TDataSource* Source;
    TFixtureReport* Report;
    int Count = 0;
};

// Details "1@40", "2@60", ... from a first record and row on, 20 pixels apart.
void Details(TTexts& out, int from, int to, int32_t row) {
    for (int n = from; n <= to; ++n, row += 20)
        out.push_back(std::to_string(n) + "@" + std::to_string(row));
}

TEST(PagerScheduling, HeaderTitleDetailFooterOverThreePages) {
    Doc doc(30);
    doc.Band(btHeader, 20, "H");
    doc.Band(btTitle, 20, "T");
    doc.Band(btDetail, 20, "=n");
    doc.Band(btFooter, 20, "F");
    doc.Run();
    // Details fit down to the footer row 280: 12 below header and title, then 13 a page.
    TTexts expected{"page 1", "H@0", "T@20"};
    Details(expected, 1, 12, 40);
    expected.insert(expected.end(), {"F@280", "page 2", "H@0"});
    Details(expected, 13, 25, 20);
    expected.insert(expected.end(), {"F@280", "page 3", "H@0"});
    Details(expected, 26, 30, 20);
    expected.push_back("F@280");
    EXPECT_EQ(doc.AllTexts(), expected);
    EXPECT_EQ(doc.Report->GetDetailCount(), 30);
}

TEST(PagerScheduling, SummariesAndColumnBands) {
    struct Row {
        const char* name;
        int records;
        bool alignToBottom;
        TTexts lastPage;
    };
    // Page 300 high: column header 20, details 20 each, column footer 20, footer 20; the
    // column footer row is 260, the footer row 280, the bottom summary row 260.
    const Row rows[] = {
        {"after the last detail",
         3,
         false,
         {"CH@0", "1@20", "2@40", "3@60", "CF@80", "S@100", "F@280"}},
        {"at the summary row",
         3,
         true,
         {"CH@0", "1@20", "2@40", "3@60", "CF@80", "S@260", "F@280"}},
        // The summary does not fit below 12 details: on the new page the column footers
        // come before the footer, not below it.
        {"moved to a new page", 12, false, {"CH@0", "S@20", "CF@40", "F@280"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Doc doc(row.records);
        doc.Band(btColumnHeader, 20, "CH");
        doc.Band(btDetail, 20, "=n");
        doc.Band(btColumnFooter, 20, "CF");
        doc.Band(btSummary, 20, "S")->SetAlignToBottom(row.alignToBottom);
        doc.Band(btFooter, 20, "F");
        doc.Run();
        EXPECT_EQ(doc.Texts(doc.Pages() - 1), row.lastPage);
    }
}

TEST(PagerScheduling, MaxBandsAndAfterPrintBreaks) {
    {
        Doc doc(25);
        doc.Report->SetMaxBands(10);
        doc.Band(btDetail, 20, "=n");
        doc.Run();
        ASSERT_EQ(doc.Pages(), 3);
        EXPECT_EQ(doc.Texts(1).front(), "11@0");
        EXPECT_EQ(doc.Texts(2).size(), 5u);
    }
    {
        // Each detail asks for a new page before the next data band; the header printed
        // in between starts none.
        Doc doc(3);
        doc.Band(btHeader, 20, "H");
        doc.Band(btDetail, 20, "=n")->SetPageBreaking(pbAfterPrint);
        doc.Run();
        EXPECT_EQ(doc.AllTexts(), (TTexts{"page 1", "H@0", "1@20", "page 2", "H@0", "2@20",
                                          "page 3", "H@0", "3@20"}));
    }
}

TEST(BandPlacement, TallBandsSplitAtFreeRowsOrMoveWhole) {
    struct Row {
        const char* name;
        bool integral;
        std::vector<std::pair<int32_t, int32_t>> lines; // top, height of the detail's texts
        TTexts expected;
    };
    // A title leaves 60 pixels for the 100-pixel detail.
    const Row rows[] = {
        {"integral: whole on the next page",
         true,
         {{0, 20}, {20, 20}, {40, 15}, {55, 20}, {75, 25}},
         {"page 1", "T@0", "page 2", "a@0", "b@20", "c@40", "d@55", "e@75"}},
        {"split at the free row 55",
         false,
         {{0, 20}, {20, 20}, {40, 15}, {55, 20}, {75, 25}},
         {"page 1", "T@0", "a@240", "b@260", "c@280", "page 2", "d@0", "e@20"}},
        {"no free row: whole on the next page",
         false,
         {{0, 100}},
         {"page 1", "T@0", "page 2", "a@0"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Doc doc(1);
        doc.Band(btTitle, 240, "T");
        auto* detail = doc.Band(btDetail, 100, "");
        detail->SetIntegralHeight(row.integral);
        char text = 'a';
        for (auto [top, height] : row.lines)
            doc.Cell(detail, std::string(1, text++), top, height);
        doc.Run();
        EXPECT_EQ(doc.AllTexts(), row.expected);
    }
}

TEST(BandPlacement, BandTallerThanAPageStartsNoEmptyPage) {
    for (const bool integral : {true, false}) {
        SCOPED_TRACE(integral ? "integral" : "split");
        Doc doc(2);
        doc.Band(btHeader, 20, "H");
        auto* detail = doc.Band(btDetail, 400, "=n");
        detail->SetIntegralHeight(integral);
        doc.Run();
        // Each record stands first below the headers of its own page; the integral band
        // runs past the bottom, the other is cut there and goes on at the top of the next.
        const TTexts expected = integral
                                    ? TTexts{"page 1", "H@0", "1@20", "page 2", "H@0", "2@20"}
                                    : TTexts{"page 1", "H@0", "1@20", "page 2", "H@0", "1@-260",
                                             "page 3", "H@0", "2@20", "page 4", "H@0", "2@-260"};
        EXPECT_EQ(doc.AllTexts(), expected);
    }
}

TEST(BandPrinting, CarbonCopiesPrintEachCopyAndComputeOnce) {
    Doc doc(2);
    auto* a = doc.Band(btDetail, 20, "=n");
    auto* b = doc.Band(btDetail, 20, "b");
    a->SetGroupIndex(1);
    b->SetGroupIndex(1);
    a->SetCarbonCopies(2);
    EXPECT_EQ(b->GetCarbonCopies(), 2);
    std::vector<int> indexes;
    b->SetComputable(false);
    b->BeforePrint = [&](TVQCustomControl*, bool&) { indexes.push_back(b->GetCarbonIndex()); };
    auto* cell = static_cast<TCell*>(a->Controls().front());
    doc.Run();
    EXPECT_EQ(doc.Texts(0),
              (TTexts{"1@0", "b@20", "1@40", "b@60", "2@80", "b@100", "2@120", "b@140"}));
    EXPECT_EQ(indexes, (std::vector<int>{0, 1, 0, 1}));
    // Copies are not records: one computation per record, the detail count likewise.
    EXPECT_EQ(cell->Computed, 2);
    EXPECT_EQ(doc.Report->GetDetailCount(), 2);
}

TEST(BandPrinting, GreenBarShadesEverySecondPrintAndLeavesTheDesign) {
    Doc doc(5);
    auto* detail = doc.Band(btDetail, 20, "=n");
    detail->SetGreenBarPrint(true);
    auto shadedRows = [&] {
        std::vector<int32_t> rows;
        auto page = doc.Report->Store.GetPages(doc.Pages() - 1);
        for (int i = 0; i < page->GetObjectCount(); ++i)
            if (auto* fill = dynamic_cast<TVQFillRectObject*>(page->ObjectAt(i)))
                rows.push_back(fill->GetBoundsRect().Top);
        return rows;
    };
    doc.Run();
    EXPECT_EQ(shadedRows(), (std::vector<int32_t>{20, 60}));
    EXPECT_TRUE(detail->GetTransparent());
    EXPECT_TRUE(detail->GetParentColor());
    // Preparing again shades the same prints.
    doc.Report->Run();
    EXPECT_EQ(shadedRows(), (std::vector<int32_t>{20, 60}));
}

TEST(PagerCompletion, FillersEndOnThePage) {
    struct Row {
        const char* name;
        TVQCompletionType completion;
        int records, maxBands, minBands;
        bool veto;
        int32_t height;
        int fillers;
    };
    // A page holds 15 details of 20 pixels; fillers print empty.
    const Row rows[] = {
        // While the row plus the filler's height stays above the column footer row.
        {"full page", ctFullPage, 3, 0, 0, false, 20, 11},
        {"min bands", ctMinBands, 3, 0, 5, false, 20, 2},
        {"a vetoed filler", ctMinBands, 3, 0, 5, true, 20, 0},
        {"a filler without height", ctFullPage, 3, 0, 0, false, 0, 0},
        {"max bands beyond the page", ctMaxBands, 3, 100, 0, false, 20, 12},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Doc doc(row.records);
        doc.Report->SetMaxBands(row.maxBands);
        doc.Report->SetMinBands(row.minBands);
        auto* detail = doc.Band(btDetail, row.height, "=n");
        detail->SetCompletion(row.completion);
        int prints = 0;
        detail->BeforePrint = [&](TVQCustomControl*, bool& printIt) {
            ++prints;
            if (row.veto && doc.Report->IsCompleting()) printIt = false;
        };
        doc.Run();
        EXPECT_EQ(doc.Pages(), 1);
        EXPECT_EQ(doc.Texts(0).size(), row.height > 0 ? 3u : 0u);
        EXPECT_EQ(prints - row.records - (row.veto ? 1 : 0), row.fillers);
        EXPECT_EQ(doc.Report->GetDetailCount(), row.records); // fillers compute nothing
    }
}

TEST(PagerGroups, RunsBreakOnKeysAndEnclosingGroups) {
    Doc doc;
    struct Rec {
        const char* cust;
        const char* status;
    };
    const Rec recs[] = {{"a", "x"}, {"a", "x"}, {"b", "x"}, {"b", "y"}, {"c", "y"}};
    int n = 1;
    for (const Rec& r : recs)
        doc.Data->AppendRecord({n++, r.cust, r.status});
    auto* outer = doc.Group("cust");
    doc.Band(btHeader, 20, "=cust", outer);
    auto* inner = doc.Group("status", outer);
    doc.Band(btHeader, 20, "=status", inner);
    doc.Band(btDetail, 20, "=n", inner);
    doc.Run();
    // The inner status stays "x" from a to b and "y" from b to c: it breaks with its customer.
    EXPECT_EQ(doc.Texts(0), (TTexts{"a@0", "x@20", "1@40", "2@60", "b@80", "x@100", "3@120",
                                    "y@140", "4@160", "c@180", "y@200", "5@220"}));

    // A disabled inner group prints no header but still breaks with the outer one.
    Doc off;
    n = 1;
    for (const Rec& r : recs)
        off.Data->AppendRecord({n++, r.cust, r.status});
    auto* g1 = off.Group("cust");
    off.Band(btHeader, 20, "=cust", g1);
    auto* g2 = off.Group("status", g1);
    g2->SetEnabled(false);
    off.Band(btHeader, 20, "=status", g2);
    off.Band(btFooter, 20, "end", g2);
    off.Band(btDetail, 20, "=n", g2);
    off.Run();
    EXPECT_EQ(off.Texts(0),
              (TTexts{"a@0", "1@20", "2@40", "b@60", "3@80", "4@100", "c@120", "5@140"}));
}

TEST(PagerScheduling, FootersMeasuredBeforeEachDetailReserveTheirHeight) {
    for (const auto measuring : {fmNone, fmBeforeDetail}) {
        SCOPED_TRACE(measuring == fmNone ? "not measured" : "measured");
        Doc doc(20);
        doc.Report->SetFooterMeasuring(measuring);
        doc.Band(btDetail, 20, "=n");
        auto* footer = doc.Band(btFooter, 20, "F");
        footer->OnMeasureHeight = [&](TVQCustomControl*) { footer->SetHeight(100); };
        doc.Run();
        EXPECT_EQ(doc.Texts(0).size(), (measuring == fmNone ? 14u : 10u) + 1);
    }
}

TEST(PagerGroups, HeadersAndFootersOnEveryPageOfARun) {
    Doc doc(12, 200);
    auto* group = doc.Group("cust");
    doc.Band(btHeader, 20, "h", group);
    doc.Band(btDetail, 20, "=n", group);
    doc.Band(btFooter, 20, "f", group);
    doc.Run();
    // The group's footer keeps its room at the page bottom; it shrinks to what it printed.
    TTexts expected{"page 1", "h@0"};
    Details(expected, 1, 8, 20);
    expected.insert(expected.end(), {"f@180", "page 2", "h@0"});
    Details(expected, 9, 12, 20);
    expected.push_back("f@100");
    EXPECT_EQ(doc.AllTexts(), expected);
    EXPECT_EQ(group->GetDetailCount(), 12);
}

TEST(PagerGroups, PageBreakingAndIntegralHeight) {
    {
        // Every run but the first starts a page.
        Doc doc;
        int n = 1;
        for (const char* cust : {"a", "a", "b", "c"})
            doc.Data->AppendRecord({n++, cust, "s"});
        auto* group = doc.Group("cust");
        group->SetPageBreaking(pbBeforePrint);
        doc.Band(btHeader, 20, "=cust", group);
        doc.Band(btDetail, 20, "=n", group);
        doc.Run();
        EXPECT_EQ(doc.AllTexts(), (TTexts{"page 1", "a@0", "1@20", "2@40", "page 2", "b@0", "3@20",
                                          "page 3", "c@0", "4@20"}));
    }
    {
        // A run that does not fit below the one before it moves whole, with its header.
        Doc doc(0, 200);
        int n = 1;
        for (const char* cust : {"a", "a", "a", "b", "b", "b", "b", "b", "b"})
            doc.Data->AppendRecord({n++, cust, "s"});
        auto* group = doc.Group("cust");
        group->SetIntegralHeight(true);
        doc.Band(btHeader, 20, "=cust", group);
        doc.Band(btDetail, 20, "=n", group);
        doc.Run();
        EXPECT_EQ(doc.AllTexts(), (TTexts{"page 1", "a@0", "1@20", "2@40", "3@60", "page 2", "b@0",
                                          "4@20", "5@40", "6@60", "7@80", "8@100", "9@120"}));
    }
}

TEST(PagerGroups, KeysOverSeveralFieldsEventsAndErrors) {
    {
        // ("1", "23") and ("12", "3") are different keys.
        Doc doc;
        doc.Data->AppendRecord({1, "1", "23"});
        doc.Data->AppendRecord({2, "12", "3"});
        auto* group = doc.Group("cust;;status");
        doc.Band(btHeader, 20, "h", group);
        doc.Band(btDetail, 20, "=n", group);
        doc.Run();
        EXPECT_EQ(doc.Texts(0), (TTexts{"h@0", "1@20", "h@40", "2@60"}));
    }
    {
        // The event decides: here every second record starts a run.
        Doc doc(4);
        auto* group = doc.Group("");
        int asked = 0;
        group->OnGetBreak = [&](TVQCustomControl*, bool& breakIt) { breakIt = ++asked % 2 == 0; };
        doc.Band(btHeader, 20, "h", group);
        doc.Band(btDetail, 20, "=n", group);
        doc.Run();
        EXPECT_EQ(doc.Texts(0), (TTexts{"h@0", "1@20", "2@40", "h@60", "3@80", "4@100"}));
    }
    {
        Doc doc(1);
        auto* group = doc.Group("cust;missing");
        doc.Band(btDetail, 20, "=n", group);
        try {
            doc.Run();
            ADD_FAILURE();
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), group->GetName() +
                                                 ".DataFields: \"missing\" is not a "
                                                 "field of " +
                                                 doc.Data->GetName());
        }
    }
}

TEST(PagerGroups, HeaderAtThePageBottomMovesWithItsFirstDetail) {
    Doc doc(2);
    doc.Band(btTitle, 260, "T");
    auto* group = doc.Group("cust");
    doc.Band(btHeader, 20, "h", group);
    doc.Band(btColumnHeader, 20, "ch", group);
    doc.Band(btDetail, 20, "=n", group);
    doc.Run();
    // The group header fits at 260, its column header does not: both go to page 2, once.
    EXPECT_EQ(doc.AllTexts(), (TTexts{"page 1", "T@0", "page 2", "h@0", "ch@20", "1@40", "2@60"}));
}

TEST(DetailGrid, CellsInRowsOrColumns) {
    {
        TComponent form;
        auto* grid = new TVQDetailGrid(&form);
        grid->SetAlign(faNone);
        grid->SetWidth(300);
        grid->SetColCount(3);
        grid->SetColSpacing(5);
        EXPECT_EQ(grid->GetClientCellRect(0, 0), Rect(0, 0, 87, 16));
        EXPECT_EQ(grid->GetClientCellRect(1, 0).Left, 106);
        EXPECT_EQ(grid->GetClientCellRect(2, 1), Rect(212, 16, 299, 32));
    }
    for (const auto organization : {goInRows, goInColumns}) {
        SCOPED_TRACE(organization == goInRows ? "rows" : "columns");
        Doc doc(17, 100);
        auto* grid = doc.Band<TVQDetailGrid>(btDetail, 20, "=n");
        grid->SetColCount(3);
        grid->SetOrganization(organization);
        doc.Run();
        // "n@left,top" of every text.
        auto cells = [&](int page) {
            TTexts out;
            auto surface = doc.Report->Store.GetPages(page);
            for (int i = 0; i < surface->GetObjectCount(); ++i)
                if (auto* t = dynamic_cast<TVQTextObject*>(surface->ObjectAt(i)))
                    out.push_back(t->GetText() + "@" + std::to_string(t->GetBoundsRect().Left) +
                                  "," + std::to_string(t->GetBoundsRect().Top));
            return out;
        };
        // Cells 67 wide on the report's 200-pixel width; a page holds 5 rows.
        if (organization == goInRows) {
            EXPECT_EQ(doc.Pages(), 2);
            const TTexts first = cells(0);
            EXPECT_EQ(TTexts(first.begin(), first.begin() + 4),
                      (TTexts{"1@0,0", "2@67,0", "3@134,0", "4@0,20"}));
            EXPECT_EQ(cells(1).front(), "16@0,0");
        } else {
            EXPECT_EQ(doc.Pages(), 2);
            const TTexts first = cells(0);
            EXPECT_EQ(TTexts(first.begin() + 4, first.begin() + 7),
                      (TTexts{"5@0,80", "6@67,0", "7@67,20"}));
            EXPECT_EQ(cells(1).front(), "16@0,0");
        }
    }
}

TEST(DetailGrid, ABreakOfAnotherCauseStartsAtTheFirstCell) {
    Doc doc(5);
    doc.Report->SetMaxBands(4);
    auto* grid = doc.Band<TVQDetailGrid>(btDetail, 20, "=n");
    grid->SetColCount(3);
    doc.Band(btHeader, 20, "H");
    doc.Run();
    ASSERT_EQ(doc.Pages(), 2);
    // The fifth record starts page 2 at the first cell, below the header.
    EXPECT_EQ(doc.Texts(1), (TTexts{"H@0", "5@20"}));
    EXPECT_EQ(grid->GetColIndex(), 1);
}

TEST(PagerDesign, AllowedBandsCreateAndFreeBands) {
    TComponent form;
    auto* group = new TVQGroup(&form);
    group->SetDesigning(true);
    group->SetAllowedBands({btHeader, btDetail});
    ASSERT_NE(group->FindChild(btHeader), nullptr);
    EXPECT_EQ(group->FindChild(btHeader)->GetAlign(), faTop);
    EXPECT_EQ(group->FindChild(btDetail)->GetAlign(), faClient);
    EXPECT_EQ(group->FindChild(btHeader)->GetHeight(), 20);
    group->SetAllowedBands({btDetail});
    EXPECT_EQ(group->FindChild(btHeader), nullptr);
    delete group->FindChild(btDetail);
    EXPECT_TRUE(group->GetAllowedBands().Empty());
}

} // namespace
} // namespace vq::test
