// The report driver end to end: whole documents prepared from memory and SQLite data sets,
// read back from the recorded pages and from the saved prepared-report file.
#include "report_fixture.h"

#include "kolvex/platform/stream.h"
#include "kolvex/report/textcontrols.h"
#include "kolvex/utils/log.h"
#include "kolvex/utils/tempfiles.h"

#include "../support/filesizelimit.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace vq::test {
namespace {

// Googletest builds a new fixture for each test, so each starts with an empty message list, and
// the message service that was in place comes back when the fixture is destroyed. Tests that end
// quietly check that this list is still empty.
class ReportTest : public ::testing::Test {
protected:
    void SetUp() override { SetVersion(3, 71, "B"); }
    TMessages Messages;
};

// Puts one space between the texts. A record that printed an empty caption is logged as "-", so it
// stays visible in a joined log instead of showing up as a double space.
std::string Join(const TTexts& texts) {
    std::string s;
    for (const std::string& t : texts)
        s.append(s.empty() ? "" : " ").append(t);
    return s;
}

// One bracketed line per page, so page breaks are part of the comparison. A page without texts
// gives "[]", while a store without pages gives an empty string.
std::string Dump(const std::vector<TTexts>& pages) {
    std::string s;
    for (const TTexts& p : pages)
        s.append("[").append(Join(p)).append("]\n");
    return s;
}

// The 16-record list: seven details a page between the headers and the footer row.
const char* const kList = "[H@38 CH@58 1@74 2@94 3@114 4@134 5@154 6@174 7@194 CF@214 F@244]\n"
                          "[H@38 CH@58 8@74 9@94 10@114 11@134 12@154 13@174 14@194 CF@214 F@244]\n"
                          "[H@38 CH@58 15@74 16@94 CF@114 S@130 F@244]\n";

TEST_F(ReportTest, ListOverSeveralPagesFromMemoryAndSQLite) {
    // Declared outside the loop because the SQL data sets open this file by path; it has to
    // outlive each document that reads from it.
    TShopFile shop;
    QTemporaryDir dir;
    for (TKind kind : {kMemory, kSql}) {
        SCOPED_TRACE(kind == kMemory ? "memory" : "SQLite");
        TReportDoc doc;
        TDataSet* data = kind == kMemory
                             ? static_cast<TDataSet*>(doc.Customers(16))
                             : shop.Query(doc.Form, "SELECT * FROM customers WHERE n <= 16");
        doc.Report->SetDataSource(doc.Source(data));
        doc.Report->SetTitle("Customers");
        doc.ListBands();
        ASSERT_TRUE(doc.Report->Prepare());
        EXPECT_EQ(doc.Report->GetReportState(), rsReady);
        TVQGraphicStorage& pages = doc.Report->GetPages();
        // The printable area runs from 38 to 264 and the footer takes the last 20 pixels, so the
        // rows must end by 244. Seven details from 74 end at 214 and the column footer at 230. An
        // eighth would end at 234 and push the column footer to 250. On the last page the column
        // footer and summary follow record 16 directly, while the page footer stays at 244.
        EXPECT_EQ(Dump(TReportDoc::AllTexts(pages)), kList);
        for (int p = 0; p < 3; ++p) {
            EXPECT_EQ(TReportDoc::Macro(pages, p, "PageNo"), std::to_string(p + 1));
            EXPECT_EQ(TReportDoc::Macro(pages, p, "CompositeIndex"), "0");
        }
        // PageNo is read from each page, but the last page number is a macro of the whole store,
        // since it is known only when the last page is done.
        EXPECT_EQ(pages.GetMacros().GetValue("LastPageNumber"), "3");
        EXPECT_EQ(pages.GetPages(0)->GetWidth(), 378);
        EXPECT_EQ(pages.GetPages(0)->GetHeight(), 302);
        EXPECT_EQ(pages.GetTitle(), "Customers");
        EXPECT_TRUE(Messages.All().empty());

        // Preparing again gives the same pages; so does the saved file loaded into a report.
        ASSERT_TRUE(doc.Report->Prepare());
        // The reference taken after the first run is used again here, so a second run has to
        // refill the same store. Appended pages would show up as six lines instead of three.
        EXPECT_EQ(Dump(TReportDoc::AllTexts(pages)), kList);
        const std::string file = dir.filePath("list.rpf").toStdString();
        doc.Report->SaveToFile(file);
        // The loading document has no bands and no data source, so the texts compared below can
        // come only from the file.
        TReportDoc loaded;
        loaded.Report->LoadFromFile(file);
        EXPECT_EQ(loaded.Report->GetReportState(), rsReady);
        EXPECT_EQ(Dump(TReportDoc::AllTexts(loaded.Report->GetPages())), kList);
        EXPECT_EQ(loaded.Report->GetTitle(), "Customers");
        EXPECT_EQ(loaded.Report->GetPageSetup().GetPaperSize(), fpCustom);
        EXPECT_EQ(loaded.Report->GetPageSetup().GetPaperHeight(), 80);
        EXPECT_EQ(loaded.Report->GetPages().GetMacros().GetValue("LastPageNumber"), "3");
    }
}

TEST_F(ReportTest, GroupHeadersAndFootersAroundEachRun) {
    TReportDoc doc;
    doc.Report->SetDataSource(doc.Source(doc.Customers(7)));
    doc.Band(btHeader, 20, "H");
    auto* group = new TVQGroup(&doc.Form);
    group->SetName("Group1");
    group->SetParent(doc.Report);
    // A run is a stretch of neighbouring records with the same grp. The fixture gives three
    // customers to a letter, so seven records make the runs A (1 to 3), B (4 to 6) and C (7
    // alone).
    group->SetDataFields("grp");
    doc.Band(btHeader, 16, "=grp", group);
    doc.Band(btDetail, 20, "=n", group);
    doc.Band(btFooter, 16, "GF", group);
    ASSERT_TRUE(doc.Report->Prepare());
    // Each run opens with its key's header and closes with its footer; the third run does
    // not fit below the second and starts the next page.
    EXPECT_EQ(Dump(TReportDoc::AllTexts(doc.Report->GetPages())),
              "[H@38 A@58 1@74 2@94 3@114 GF@134 B@150 4@166 5@186 6@206 GF@226]\n"
              "[H@38 C@58 7@74 GF@94]\n");
}

TEST_F(ReportTest, SubDetailListsTheOrdersOfEachCustomer) {
    TShopFile shop;
    for (TKind kind : {kMemory, kSql}) {
        SCOPED_TRACE(kind == kMemory ? "memory" : "SQLite");
        TReportDoc doc;
        TDataSet* customers;
        TDataSet* orders;
        if (kind == kMemory) {
            customers = doc.Customers(5);
            // The memory orders hold the customer number under the name n, the same as in the
            // customers, because the link to the master goes by that one field name.
            auto* o = new TVQMemoryDataSet(&doc.Form);
            o->DefineField("ord", ftInteger);
            o->DefineField("n", ftInteger);
            for (auto [ord, cust] : {std::pair{10, 1}, {11, 3}, {12, 1}, {13, 4}, {14, 3}})
                o->AppendRecord({ord, cust});
            o->SetMasterFields("n");
            o->Open();
            orders = o;
        } else {
            customers = shop.Query(doc.Form, "SELECT * FROM customers WHERE n <= 5 ORDER BY n");
            // The SQL orders can't be opened yet: their query takes :n from the master source,
            // which is created only after this branch.
            orders = nullptr;
        }
        TDataSource* master = doc.Source(customers);
        if (kind == kSql)
            orders = shop.Query(
                doc.Form, "SELECT ord, cust AS n FROM orders WHERE cust = :n ORDER BY ord", master);
        else
            static_cast<TVQMemoryDataSet*>(orders)->SetMasterSource(master);
        doc.Report->SetDataSource(master);
        doc.Band(btDetail, 20, "=name");
        auto* sub = new TVQSubDetail(&doc.Form);
        sub->SetName("Orders");
        sub->SetParent(doc.Report);
        sub->SetTop(5000);
        // The sub-detail walks its own data source, so a cell inside it resolves "=ord" against
        // the orders while the report's detail resolves "=name" against the customers.
        sub->SetDataSource(doc.Source(orders));
        doc.Band(btDetail, 16, "=ord", sub);
        doc.Band(btSummary, 16, "end", sub);
        ASSERT_TRUE(doc.Report->Prepare());
        // Every customer's orders, none for a customer without; the sub-detail's summary
        // closes each run.
        EXPECT_EQ(Join(doc.Log), "C1 10 12 end C2 end C3 11 14 end C4 13 end C5 end");
        // The summary of C4 ends at 262. The next customer needs 20 pixels and only 2 are left
        // above 264, so C5 opens the second page.
        EXPECT_EQ(Dump(TReportDoc::AllTexts(doc.Report->GetPages())),
                  "[C1@38 10@58 12@74 end@90 C2@106 end@126 C3@142 11@162 14@178 end@194 C4@210 "
                  "13@230 end@246]\n[C5@38 end@58]\n");
    }
}

TEST_F(ReportTest, DetailGridInRows) {
    TReportDoc doc;
    doc.Report->SetDataSource(doc.Source(doc.Customers(7)));
    auto* grid = doc.Band<TVQDetailGrid>(btDetail, 20, "=n");
    // The printable width is 378 less two margins of 38, which is 302 pixels. A third of that is
    // 100.67, hence the step of 101 between the columns.
    grid->SetColCount(3);
    ASSERT_TRUE(doc.Report->Prepare());
    // Three cells a row, 101 pixels apart; the fourth record starts the second row.
    EXPECT_EQ(Dump(TReportDoc::AllTexts(doc.Report->GetPages(), true)),
              "[1@38,38 2@139,38 3@240,38 4@38,58 5@139,58 6@240,58 7@38,78]\n");
}

TEST_F(ReportTest, BandTallerThanAPage) {
    TReportDoc doc;
    doc.Report->SetDataSource(doc.Source(doc.Customers(2)));
    doc.Band(btHeader, 20, "H");
    auto* tall = doc.Band(btDetail, 400, "=n");
    // Without integral height the band may be split over pages. It is 400 pixels tall and only 186
    // are free between header and footer, so it could never fit whole.
    tall->SetIntegralHeight(false);
    // The helper makes its cell as tall as the band. Left at 400 pixels, the cell would cover
    // every row and leave no free one to split at.
    static_cast<TCellText*>(tall->Controls()[0])->SetHeight(20);
    doc.Cell(tall, "end", 20)->SetTop(370);
    doc.Band(btFooter, 20, "F");
    ASSERT_TRUE(doc.Report->Prepare());
    // Split at free rows, one piece a page: the lower cell is never cut, so the second piece
    // ends above it and the third starts with it.
    EXPECT_EQ(Dump(TReportDoc::AllTexts(doc.Report->GetPages())),
              "[H@38 1@58 F@244]\n[H@38 F@244]\n[H@38 end@58 2@88 F@244]\n[H@38 F@244]\n"
              "[H@38 end@86 F@244]\n");
}

TEST_F(ReportTest, RecordActionsReachThePrintedBands) {
    TReportDoc doc;
    doc.Report->SetDataSource(doc.Source(doc.Customers(4)));
    doc.Band(btDetail, 20, "=n");
    int blanks = 0;
    doc.Report->OnDataRecord = [&](TVQCustomControl*, int, int copy, bool& eof,
                                   TVQRecordAction& action) {
        // The handler is also called at the end of the data, where there is no current record to
        // read a field from.
        if (eof) return;
        const int n = doc.Report->GetDataSource()->GetDataSet()->FieldByName("n").GetAsInteger();
        // Record 2 is skipped without using any space. Record 3 is first replaced by a blank and
        // kept, so it comes round again and then prints. Record 4 is used and kept while copy is
        // below 2; copy counts from 1, so it prints twice.
        if (n == 2) action = raIgnoreIt;
        if (n == 3 && blanks++ == 0) action = raBlankAndRetain;
        if (n == 4 && copy < 2) action = raUseAndRetain;
    };
    ASSERT_TRUE(doc.Report->Prepare());
    // The blank prints as ballast: an empty caption, nothing recorded.
    EXPECT_EQ(Join(doc.Log), "1 - 3 4 4");
    // The blank leaves no text but takes its 20 pixels: record 1 ends at 58 and record 3 starts at
    // 78. The ignored record leaves no gap.
    EXPECT_EQ(Join(TReportDoc::Texts(doc.Report->GetPages(), 0)), "1@38 3@78 4@98 4@118");
}

TEST_F(ReportTest, SubDetailAmongThePageHeadersPrintsOncePerPage) {
    TReportDoc doc;
    doc.Report->SetDataSource(doc.Source(doc.Customers(16)));
    doc.Band(btHeader, 20, "H");
    auto* sub = new TVQSubDetail(&doc.Form);
    sub->SetName("Legend");
    sub->SetParent(doc.Report);
    // Positioning the sub-detail as a header makes it part of what each page opens with, instead
    // of something printed after each record.
    sub->SetPositioning(btHeader);
    sub->SetTop(5000);
    int lines = 0;
    // Without a data source this event decides how many lines there are. The answers run true,
    // true, false, and the counter is not reset, so the third call ends one page's legend and the
    // fourth starts the next one.
    sub->OnNeedData = [&](TVQCustomControl*, bool& more) { more = lines++ % 3 < 2; };
    doc.Band(btDetail, 10, "legend", sub);
    doc.Band(btDetail, 20, "=n");
    ASSERT_TRUE(doc.Report->Prepare());
    const TTexts first = TReportDoc::Texts(doc.Report->GetPages(), 0);
    ASSERT_GE(first.size(), 4u);
    EXPECT_EQ(Join(TTexts(first.begin(), first.begin() + 4)), "H@38 legend@58 legend@68 1@78");
    // Details start at 78, below the two legend lines. Nine of 20 pixels end at 258, within 264,
    // so the 16 records split into nine and seven.
    ASSERT_EQ(doc.Report->GetPages().GetPageCount(), 2);
    const TTexts second = TReportDoc::Texts(doc.Report->GetPages(), 1);
    ASSERT_GE(second.size(), 3u);
    EXPECT_EQ(Join(TTexts(second.begin(), second.begin() + 3)), "H@38 legend@58 legend@68");
}

TEST_F(ReportTest, TextControlsPrintTheReportsFacts) {
    TReportDoc doc;
    TDataSource* source = doc.Source(doc.Customers(9));
    doc.Report->SetDataSource(source);
    doc.Report->SetTitle("Clients");
    // Adds a system control of the given type to a band. The cells made by the band helper have no
    // text here and record nothing, so only the real text controls appear in the pages.
    auto info = [&](TVQBand* band, TVQInfoType type, int32_t left) {
        auto* control = new TVQSystemInfo(&doc.Form);
        control->SetInfo(type);
        control->SetParent(band);
        control->SetBounds(left, 0, 60, 20);
    };
    info(doc.Band(btHeader, 20, ""), itTitle, 100);
    auto* detail = doc.Band(btDetail, 30, "");
    auto* text = new TVQDBText(&doc.Form);
    // The control reads from the same source the report walks, so it shows the record being
    // printed without any link of its own to the report.
    text->SetDataSource(source);
    text->SetDataField("name");
    text->SetParent(detail);
    text->SetBounds(0, 0, 80, 20);
    info(detail, itRecNo, 100);
    info(doc.Band(btFooter, 20, ""), itPageNumber, 0);
    ASSERT_TRUE(doc.Report->Prepare());
    // The report's title, each record's name and number, and each page's number.
    EXPECT_EQ(Dump(TReportDoc::AllTexts(doc.Report->GetPages())),
              "[Clients@38 C1@58 1@58 C2@88 2@88 C3@118 3@118 C4@148 4@148 C5@178 5@178 C6@208 "
              "6@208 1@244]\n[Clients@38 C7@58 7@58 C8@88 8@88 C9@118 9@118 2@244]\n");
}

// Two reports of seven and three records, chained, each a list with header and footer.
struct TChain {
    // With 50 pixel details, three fit between header and footer: 58 + 150 is 208 and a fourth
    // would end at 258. Seven records therefore fill three pages and three records one, so the
    // chain has four pages.
    TChain() {
        doc.Report->SetDataSource(doc.Source(doc.Customers(7)));
        doc.Band(btHeader, 20, "H1");
        doc.Band(btDetail, 50, "=n");
        doc.Band(btFooter, 20, "F1");
        // The second report belongs to the same form, so its cells write to the same log and the
        // order of printing can be followed across the whole chain.
        second = new TVQReport(&doc.Form);
        second->SetName("Report2");
        second->SetShowProgress(false);
        TReportDoc::Paper(*second);
        second->SetDataSource(doc.Source(doc.Customers(3)));
        doc.Band(btHeader, 20, "H2", second);
        doc.Band(btDetail, 50, "=n", second);
        doc.Band(btFooter, 20, "F2", second);
        doc.Report->SetNextReport(second);
    }
    // "PageNo/CompositeIndex" of every page.
    std::string Numbers() {
        // Both reports' pages are read from the master's store, the only place where the chain
        // leaves them.
        TVQGraphicStorage& pages = doc.Report->GetPages();
        std::string s;
        for (int p = 0; p < pages.GetPageCount(); ++p)
            s.append(p ? " " : "")
                .append(TReportDoc::Macro(pages, p, "PageNo"))
                .append("/")
                .append(TReportDoc::Macro(pages, p, "CompositeIndex"));
        return s;
    }
    std::string Last(const char* name) { return doc.Report->GetPages().GetMacros().GetValue(name); }
    TReportDoc doc;
    TVQReport* second;
};

TEST_F(ReportTest, CompositeChainSharesOneStoreAndOneNumbering) {
    TChain chain;
    ASSERT_TRUE(chain.doc.Report->Prepare());
    EXPECT_EQ(chain.Numbers(), "1/0 2/0 3/0 4/1");
    // The plain macro holds the last number of the master's numbering, and the one ending in _1
    // that of the report at composite index 1. With a shared numbering both are 4.
    EXPECT_EQ(chain.Last("LastPageNumber"), "4");
    EXPECT_EQ(chain.Last("LastPageNumber_1"), "4");
    // The chained report becomes ready although its own store stays empty.
    EXPECT_EQ(chain.second->GetPages().GetPageCount(), 0);
    EXPECT_EQ(chain.second->GetReportState(), rsReady);
    EXPECT_EQ(Join(TReportDoc::Texts(chain.doc.Report->GetPages(), 3)),
              "H2@38 1@58 2@108 3@158 F2@244");

    // Preparing the second report prepares the chain from its master, not after stale pages.
    ASSERT_TRUE(chain.second->Prepare());
    EXPECT_EQ(chain.Numbers(), "1/0 2/0 3/0 4/1");

    chain.second->GetCompositeOptions().SetResetPageNumber(true);
    chain.second->SetFirstPageNumber(10);
    ASSERT_TRUE(chain.doc.Report->Prepare());
    // With a reset the second report starts from its own first page number, 10, and the master's
    // last number stays 3. The composite index is not affected by the numbering.
    EXPECT_EQ(chain.Numbers(), "1/0 2/0 3/0 10/1");
    EXPECT_EQ(chain.Last("LastPageNumber"), "3");
    EXPECT_EQ(chain.Last("LastPageNumber_1"), "10");

    chain.second->GetCompositeOptions().SetResetPageNumber(false);
    chain.second->GetCompositeOptions().SetNumberPages(false);
    ASSERT_TRUE(chain.doc.Report->Prepare());
    // Without numbering of its own the chained page repeats the master's last number, 3. The first
    // page number of 10 is still set but has no effect without the reset.
    EXPECT_EQ(chain.Numbers(), "1/0 2/0 3/0 3/1");
    EXPECT_TRUE(Messages.All().empty());
}

TEST_F(ReportTest, ChainLinksRefuseLoopsAndMoveReports) {
    TReportDoc doc;
    auto* b = new TVQReport(&doc.Form);
    auto* c = new TVQReport(&doc.Form);
    TVQReport* a = doc.Report;
    EXPECT_THROW(a->SetNextReport(a), EInvalidOperation);
    EXPECT_EQ(a->GetNextReport(), nullptr);
    a->SetNextReport(b);
    b->SetNextReport(c);
    EXPECT_THROW(c->SetNextReport(a), EInvalidOperation);
    // B already has C as its next report. The refusal has to come before that link is dropped,
    // which the checks below confirm.
    EXPECT_THROW(b->SetNextReport(a), EInvalidOperation);
    EXPECT_EQ(c->GetNextReport(), nullptr);
    EXPECT_EQ(b->GetNextReport(), c);
    EXPECT_EQ(a->GetPriorReport(), nullptr);
    // The index is the distance from the head of the chain: A is 0, B is 1 and C is 2.
    EXPECT_EQ(c->CompositeIndex(), 2);
    // C takes B from A: A is left without a next report.
    c->SetNextReport(nullptr);
    // The link from B to C has to go first; with it in place, linking C to B would close a loop
    // and be refused.
    b->SetNextReport(nullptr);
    c->SetNextReport(b);
    EXPECT_EQ(a->GetNextReport(), nullptr);
    EXPECT_EQ(b->GetPriorReport(), c);
    // Deleting a linked report also clears the link of the one before it, so C is not left
    // pointing at a destroyed report.
    delete b;
    EXPECT_EQ(c->GetNextReport(), nullptr);
}

TEST_F(ReportTest, EmptyReportStillGivesOnePage) {
    TReportDoc doc;
    doc.Band(btHeader, 20, "H");
    doc.Band(btDetail, 20, "D");
    doc.Band(btFooter, 20, "F");
    // Zero is accepted as a first page number and is not taken to mean "unset": the page below is
    // numbered 0.
    doc.Report->SetFirstPageNumber(0);
    ASSERT_TRUE(doc.Report->Prepare());
    EXPECT_EQ(Dump(TReportDoc::AllTexts(doc.Report->GetPages())), "[H@38 F@244]\n");
    EXPECT_EQ(TReportDoc::Macro(doc.Report->GetPages(), 0, "PageNo"), "0");
    // Without PrintEmpty the footer still opens a page; with no footer nothing does.
    doc.Report->SetPrintEmpty(false);
    ASSERT_TRUE(doc.Report->Prepare());
    EXPECT_EQ(Dump(TReportDoc::AllTexts(doc.Report->GetPages())), "[H@38 F@244]\n");
    // Bands and cells share one counter, so the header is band1, the detail band3 and the footer
    // band5.
    delete doc.Form.FindComponent("band5");
    ASSERT_TRUE(doc.Report->Prepare());
    // A run that gives no page at all still counts as successful.
    EXPECT_EQ(doc.Report->GetPages().GetPageCount(), 0);
}

// Failures in the middle: the error is reported once, the report prepares again as on a first
// run.
TEST_F(ReportTest, ErrorsAreReportedOnceAndLeaveNothingBehind) {
    struct Row {
        const char* name;
        // Sets the failure up or takes it away again, so the same document can fail once and then
        // prepare normally.
        std::function<void(TReportDoc&, TCellText& detail, bool fail)> arm;
        const char* message;
    } rows[] = {
        {"a data set failing while walked",
         [](TReportDoc& doc, TCellText&, bool fail) {
             doc.Report->OnDataRecord = [fail](TVQCustomControl*, int recNo, int, bool&,
                                               TVQRecordAction&) {
                 // Record 10 is on the second page, as is record 9 in the next row, so a finished
                 // first page exists when the error strikes.
                 if (fail && recNo == 10) throw EDatabaseError("lost connection");
             };
         },
         "Report1: Error while preparing report\rEDatabaseError(lost connection)"},
        {"an element raising while printing its band",
         [](TReportDoc&, TCellText& detail, bool fail) { detail.FailOn = fail ? "9" : "\x01"; },
         "Report1: Error while preparing report\rException(cell failed)"},
        {"a standard exception",
         [](TReportDoc& doc, TCellText&, bool fail) {
             // The counter lives inside the handler and starts at 0 each time the row is armed;
             // the error comes as the second page ends.
             doc.Report->OnPageEnding = [fail, pages = 0](TVQCustomControl*) mutable {
                 if (fail && ++pages == 2) throw std::out_of_range("index");
             };
         },
         "Report1: Error while preparing report\rout_of_range(index)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Covers the fixture's service with a fresh one for this row, so the count of one below is
        // not raised by earlier rows.
        TMessages messages;
        TReportDoc doc;
        doc.Report->SetDataSource(doc.Source(doc.Customers(16)));
        doc.ListBands();
        // In the list the page header is band1, the column header band3 and the detail band5. Its
        // only control is the cell made with it.
        auto* detail = static_cast<TCellText*>(
            static_cast<TVQCustomBand*>(doc.Form.FindComponent("band5"))->Controls()[0]);
        row.arm(doc, *detail, true);
        EXPECT_FALSE(doc.Report->Prepare());
        EXPECT_EQ(doc.Report->GetReportState(), rsAbout);
        ASSERT_EQ(messages.All().size(), 1u);
        EXPECT_EQ(messages.All()[0].Text, row.message);
        EXPECT_EQ(messages.All()[0].Type, mtError);
        const int written = doc.Report->GetPages().GetPageCount();
        // Pages written before the failure are kept rather than thrown away with the failed run.
        EXPECT_GE(written, 1);
        // Nothing of the failed run stays open in the tree.
        EXPECT_FALSE(doc.Report->GetSiteSurface()->GetOpened());
        row.arm(doc, *detail, false);
        ASSERT_TRUE(doc.Report->Prepare());
        EXPECT_EQ(Dump(TReportDoc::AllTexts(doc.Report->GetPages())), kList);
        EXPECT_EQ(TReportDoc::Macro(doc.Report->GetPages(), 0, "PageNo"), "1");
        EXPECT_EQ(messages.All().size(), 1u);
    }
}

TEST_F(ReportTest, ServiceModeLogsTheErrorAndAChainedErrorNamesTheMaster) {
    QTemporaryDir dir;
    // The log name and the service mode are globals, so both are put back straight after the run,
    // before the checks.
    const std::string oldLog = LogFileName;
    LogFileName = dir.filePath("report.log").toStdString();
    ReportServiceMode = true;
    TChain chain;
    chain.second->BeforePrint = [](TVQCustomControl*, bool&) { throw Exception("no data"); };
    EXPECT_FALSE(chain.doc.Report->Prepare());
    ReportServiceMode = false;
    LogFileName = oldLog;
    EXPECT_TRUE(Messages.All().empty());
    EXPECT_EQ(chain.doc.Report->GetReportState(), rsAbout);
    EXPECT_EQ(chain.second->GetReportState(), rsAbout);
    TFileStream log(dir.filePath("report.log").toStdString(), fmOpenRead);
    std::string text(static_cast<size_t>(log.GetSize()), '\0');
    log.ReadBuffer(text.data(), static_cast<int64_t>(text.size()));
    // The error arose in Report2, but the entry names Report1, the head of the chain. The search
    // looks for part of the text because other text stands before the report's name.
    EXPECT_NE(text.find(": Report1: Error while preparing report\rException(no data)"),
              std::string::npos)
        << text;
}

TEST_F(ReportTest, CancelStopsTheWholeChainSilently) {
    for (bool inSecond : {false, true}) {
        SCOPED_TRACE(inSecond ? "cancelled in the second report" : "cancelled in the master");
        TChain chain;
        TVQReport* where = inSecond ? chain.second : chain.doc.Report;
        int seen = 0;
        where->OnDataRecord = [&](TVQCustomControl*, int, int, bool&, TVQRecordAction&) {
            // The cancel comes while the second record is being offered, before it prints, so the
            // log shows record 1 and then the page footer that closes the open page.
            if (++seen == 2) where->Cancel();
        };
        EXPECT_FALSE(chain.doc.Report->Prepare());
        EXPECT_EQ(chain.doc.Report->GetReportState(), rsAbout);
        EXPECT_TRUE(Messages.All().empty());
        // The loop stopped at the cancel: no record after it was printed.
        EXPECT_EQ(Join(chain.doc.Log),
                  inSecond ? "H1 1 2 3 F1 H1 4 5 6 F1 H1 7 F1 H2 1 F2" : "H1 1 F1");
    }
}

TEST_F(ReportTest, CancelOnTheMasterStopsTheGroupsOfAChainedReport) {
    TChain chain;
    TReportDoc& doc = chain.doc;
    delete doc.Form.FindComponent("band9"); // the second report's own detail
    auto* group = new TVQGroup(&doc.Form);
    group->SetName("Group2");
    group->SetParent(chain.second);
    // Every n differs, so each record is a run of its own and a second run would show as another
    // "GH" in the log.
    group->SetDataFields("n");
    doc.Band(btHeader, 16, "GH", group);
    doc.Band(btDetail, 20, "=n", group);
    auto* sub = new TVQSubDetail(&doc.Form);
    sub->SetName("Lines");
    sub->SetParent(group);
    sub->SetTop(9000);
    int lines = 0;
    // The progress window's cancel reaches the master while the chained report prints.
    sub->OnNeedData = [&](TVQCustomControl*, bool& more) {
        // The third call still answers that there is more, so only the cancel can end the lines
        // there. Two lines have been printed by then.
        more = ++lines < 20;
        if (lines == 3) doc.Report->Cancel();
    };
    doc.Band(btDetail, 10, "line", sub);
    EXPECT_FALSE(doc.Report->Prepare());
    EXPECT_TRUE(Messages.All().empty());
    EXPECT_EQ(chain.second->GetReportState(), rsAbout);
    // The sub-detail and the group stop at the cancel: no further line or run is printed.
    EXPECT_EQ(Join(doc.Log), "H1 1 2 3 F1 H1 4 5 6 F1 H1 7 F1 H2 GH 1 line line F2");
}

TEST_F(ReportTest, ProgressCancelReachesTheMaster) {
    // Setting a null callback is used here to get hold of the current one, so that it can be put
    // back after the run.
    const TProgressCallback old = SetProgressCallback(nullptr);
    const bool allowed = GetProgressWindowsAllowed();
    SetProgressWindowsAllowed(false);
    TChain chain;
    // Only the master shows progress; the second report has it switched off, yet its records are
    // still reported through the master.
    chain.doc.Report->SetShowProgress(true);
    std::vector<TProgressState> states;
    SetProgressCallback([&](const TProgressState& state, bool& cancel) {
        states.push_back(state);
        // Stages count from 0, one for each report, so this cancels in the second report once its
        // first record is done.
        cancel = state.Stage == 1 && state.Position == 1;
    });
    EXPECT_FALSE(chain.doc.Report->Prepare());
    SetProgressCallback(old);
    SetProgressWindowsAllowed(allowed);
    EXPECT_TRUE(Messages.All().empty());
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.front().Title, "Printing in progress...");
    EXPECT_EQ(states.front().Stages, 2);
    EXPECT_EQ(Join(chain.doc.Log), "H1 1 2 3 F1 H1 4 5 6 F1 H1 7 F1 H2 1 F2");
}

TEST_F(ReportTest, CallsDuringPreparingAreGuarded) {
    TReportDoc doc;
    doc.Report->SetDataSource(doc.Source(doc.Customers(16)));
    doc.ListBands();
    std::vector<std::string> answers;
    doc.Report->OnPageStarting = [&](TVQCustomControl*) {
        // A nested Prepare answers false without raising, whereas the two calls below raise. Three
        // answers on each of three pages make the nine checked at the end.
        answers.push_back(doc.Report->Prepare() ? "prepared" : "refused");
        // The plus sign turns each lambda into a plain function pointer. Without it the two would
        // have different types and could not stand in one list.
        for (auto call : {+[](TVQReport& r) { r.Clear(); },
                          +[](TVQReport& r) {
                              TMemoryStream s;
                              r.SaveToStream(s);
                          }})
            try {
                call(*doc.Report);
                answers.push_back("ran");
            } catch (const EInvalidOperation& e) {
                answers.push_back(e.what());
            }
    };
    ASSERT_TRUE(doc.Report->Prepare());
    EXPECT_EQ(Dump(TReportDoc::AllTexts(doc.Report->GetPages())), kList);
    ASSERT_EQ(answers.size(), 9u);
    EXPECT_EQ(answers[0], "refused");
    EXPECT_EQ(answers[1], "Report1: the report is being prepared");
    EXPECT_EQ(answers[2], "Report1: the report is being prepared");
}

TEST_F(ReportTest, ASwapFileThatCannotBeWrittenFailsThePreparing) {
    QTemporaryDir dir;
    const std::string saved = TempDir;
    // The swap files go to a directory of this test's own, so the last check can tell whether any
    // were left behind.
    TempDir = dir.path().toStdString();
    {
        TReportDoc doc;
        doc.Report->SetDataSource(doc.Source(doc.Customers(16)));
        doc.ListBands();
        {
            // The limit holds only for the first run; it ends with this block, so the same report
            // can then prepare in full.
            FileSizeLimit limit(64);
            EXPECT_FALSE(doc.Report->Prepare());
        }
        ASSERT_EQ(Messages.All().size(), 1u);
        EXPECT_NE(Messages.All()[0].Text.find("\rEWriteError("), std::string::npos)
            << Messages.All()[0].Text;
        EXPECT_EQ(doc.Report->GetReportState(), rsAbout);
        ASSERT_TRUE(doc.Report->Prepare());
        EXPECT_EQ(Dump(TReportDoc::AllTexts(doc.Report->GetPages())), kList);
    }
    TempDir = saved;
    // The inner block has destroyed the document by now, and its store must have removed its swap
    // files with it.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(ReportTest, VetoLeavesTheReportAtRestAndSavingRaises) {
    TReportDoc doc;
    doc.ListBands();
    doc.Report->BeforePrint = [](TVQCustomControl*, bool& printIt) { printIt = false; };
    EXPECT_FALSE(doc.Report->Prepare());
    EXPECT_EQ(doc.Report->GetReportState(), rsAbout);
    EXPECT_EQ(doc.Report->GetPages().GetPageCount(), 0);
    TMemoryStream stream;
    EXPECT_THROW(doc.Report->SaveToStream(stream), Exception);
    // Saving without prepared pages raises before the first byte is written, so the caller's
    // stream stays empty.
    EXPECT_EQ(stream.GetSize(), 0);

    // A chained report that vetoes fails its master, which ends at rest too.
    TChain chain;
    chain.second->BeforePrint = [](TVQCustomControl*, bool& printIt) { printIt = false; };
    EXPECT_FALSE(chain.doc.Report->Prepare());
    EXPECT_EQ(chain.doc.Report->GetReportState(), rsAbout);
    EXPECT_EQ(chain.second->GetReportState(), rsAbout);
    EXPECT_TRUE(Messages.All().empty());
}

class TMeteredReport : public TVQReport {
public:
    using TVQReport::TVQReport;
    // Sets the printer's measures directly, so the results do not depend on a printer being
    // installed.
    void SetMetrics(const TVQPrinterMetrics& m) { FPrinterMetrics = m; }
};

TEST_F(ReportTest, UnprintableAreaTurnsWithThePage) {
    TComponent form;
    auto* report = new TMeteredReport(&form);
    TVQPrinterMetrics m;
    m.PPIX = m.PPIY = 96;
    m.MarginLeft = 10;
    m.MarginTop = 20;
    m.MarginRight = 30;
    m.MarginBottom = 40;
    report->SetMetrics(m);
    EXPECT_EQ(report->GetOrientedUnprintablePixels(), Rect(10, 20, 30, 40));
    report->GetPageSetup().SetOrientation(poLandscape);
    // A quarter turn moves each side on by one: the old top becomes the left, the right the top,
    // the bottom the right and the left the bottom.
    EXPECT_EQ(report->GetOrientedUnprintablePixels(), Rect(20, 30, 40, 10));
    EXPECT_EQ(report->GetWidth(), 1123); // A4 turned: 297 mm
    // This rectangle holds edges, not widths: right is 1123 - 40 = 1083 and bottom 794 - 10 = 784,
    // where 794 is the 210 mm side of A4 in pixels.
    EXPECT_EQ(report->GetOrientedUnprintableRect(), Rect(20, 30, 1123 - 40, 794 - 10));
    m.PPIX = m.PPIY = 300;
    m.MarginLeft = 300; // an inch: 96 pixels, more than the 10 mm margin
    report->SetMetrics(m);
    report->GetPageSetup().SetOrientation(poPortrait);
    report->SetAdjustableMargins(true);
    // Each side takes the larger of the page margin and the unprintable strip. The other strips of
    // 20, 30 and 40 printer dots shrink to at most 13 pixels, so the margin of 38 wins there.
    EXPECT_EQ(report->CalcPrintMarginalPixels(), Rect(96, 38, 38, 38));
    m.PPIX = 0;
    report->SetMetrics(m);
    // With a resolution of zero there is nothing to scale by, so all four sides come back as zero,
    // even though the vertical resolution is still 300.
    EXPECT_EQ(report->GetOrientedUnprintablePixels(), Rect(0, 0, 0, 0));
}

} // namespace
} // namespace vq::test
