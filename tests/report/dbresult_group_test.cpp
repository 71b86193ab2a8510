// Totals per group and in a summary over a SQLite table, prepared by a report and checked
// against the same figures computed by SQL.
#include "kolvex/data/sqldataset.h"
#include "kolvex/metafile/graphicobjects.h"
#include "kolvex/parser/parser.h"
#include "kolvex/platform/dialogs.h"
#include "kolvex/platform/formatnumber.h"
#include "kolvex/report/dbresult.h"
#include "kolvex/report/report.h"
#include "kolvex/report/skipper.h"

#include "report_fixture.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

namespace vq::test {
namespace {

// Two tests prepare reports and compare the printed texts as one ordered list. The first loads a
// small table with NULL amounts, has SQLite compute the expected strings, then builds a grouped
// report over the same rows and prepares it twice. The second links orders to customers in memory
// and checks literal texts. Because whole lists are compared, the order in which bands and results
// are created matters as much as their values.
const char* const kSchema[] = {
    "CREATE TABLE sales (region TEXT, amount REAL, qty INTEGER)",
    "INSERT INTO sales VALUES ('east', 12.5, 3), ('east', NULL, 1), ('east', 7.25, 2), "
    "('north', 100, 10), ('south', 3.5, 1), ('south', 4.75, 4), ('south', NULL, 2), "
    "('south', 40, 7), ('south', 1.125, 5)",
};

// Four decimals, the same mask the results get, so both sides round alike; a null becomes an empty
// string.
std::string Fixed4(const QVariant& v) {
    return v.isNull() ? std::string() : FormatNumber("0.0000", Variant(v.toDouble()));
}

TEST(DBResultGroups, GroupFootersAndSummaryMatchSql) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string file = dir.filePath("sales.sqlite").toStdString();
    std::vector<std::string> expected;
    {
        // The inner scope destroys the query and the connection object before removeDatabase,
        // which Qt requires to release a named connection without it still being in use.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "dbresult.setup");
        db.setDatabaseName(QString::fromStdString(file));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (const char* sql : kSchema)
            ASSERT_TRUE(q.exec(sql)) << sql << ": " << q.lastError().text().toStdString();
        const char* figures =
            "COUNT(amount), COUNT(*), SUM(amount), AVG(amount), MIN(amount), MAX(amount), "
            "AVG(COALESCE(amount, 0)), MIN(COALESCE(amount, 0)), SUM(amount) / COUNT(*), "
            "MIN(amount)";
        // A failed ASSERT in here leaves only the lambda: the failure is recorded and the test
        // goes on with fewer expected strings.
        auto add = [&](const std::string& sql, bool groups) {
            ASSERT_TRUE(q.exec(QString::fromStdString(sql))) << q.lastError().text().toStdString();
            while (q.next()) {
                // Running column index: with groups the region takes column 0 and shifts every
                // figure by one.
                int c = 0;
                if (groups) expected.push_back("region=" + q.value(c++).toString().toStdString());
                expected.push_back("count=" + q.value(c++).toString().toStdString());
                expected.push_back("rows=" + q.value(c++).toString().toStdString());
                for (const char* name :
                     {"sum=", "avg=", "min=", "max=", "avg0=", "min0=", "per=", "fmin="})
                    expected.push_back(name + Fixed4(q.value(c++)));
            }
        };
        add(std::string("SELECT region, ") + figures +
                " FROM sales GROUP BY region ORDER BY region",
            true);
        add(std::string("SELECT ") + figures + " FROM sales", false);
        ASSERT_TRUE(q.exec("SELECT (SELECT SUM(amount) FROM sales WHERE region = 'south') * 100 "
                           "/ SUM(amount) FROM sales"));
        ASSERT_TRUE(q.next());
        expected.push_back("share=" + Fixed4(q.value(0)));
    }
    QSqlDatabase::removeDatabase("dbresult.setup");

    TComponent form;
    auto* data = new TVQSqlDataSet(&form);
    data->SetName("Sales");
    data->SetDatabaseFile(file);
    // Sorting by region keeps each group's rows together and makes south the last group, which the
    // share relies on; rowid fixes the order within a region.
    data->SetSQL("SELECT region, amount, qty FROM sales ORDER BY region, rowid");
    auto* source = new TDataSource(&form);
    source->SetDataSet(data);
    auto* parser = new TVQExpressionParser(&form);
    auto* report = new TVQReport(&form);
    report->SetName("Report1");
    report->SetShowProgress(false);
    report->SetDataSource(source);
    report->SetExpressionParser(parser);

    // Counts bands and the group together, so each gets a Top 1000 below the one before and
    // creation order is the order down the page.
    int placed = 0;
    auto band = [&](TVQBandType type, TVQCustomPager* parent) {
        auto* b = new TVQBand(&form);
        b->SetBandType(type);
        b->SetParent(parent);
        b->SetTop(++placed * 1000);
        b->SetHeight(20);
        return b;
    };
    // Results of a band share the same bounds, so their position does not tell them apart; the
    // name in the text does.
    auto result = [&](TVQCustomBand* b, const std::string& name, TVQResultInfo info,
                      const std::string& field, const std::string& formula, bool nulls) {
        auto* r = new TVQDBResult(&form);
        r->SetName(name);
        r->SetParent(b);
        r->SetDataSource(source);
        r->SetBounds(0, 0, 100, 17);
        // Dropping the G or T prefix lets Gsum and Tsum, which need distinct names, both print as
        // "sum=" like the SQL side; the value replaces the #.
        r->SetText(name.substr(1) + "=#");
        r->SetInfo(info);
        if (!field.empty()) r->SetDataField(field);
        if (!formula.empty()) r->SetDataFormula(formula);
        r->SetComputeNulls(nulls);
        // Counts and the region text stay unmasked because the expected strings take them from SQL
        // unformatted.
        if (info != riCount && info != riLastText) r->SetDisplayMask("0.0000");
        return r;
    };
    // The figures in the order of the SQL columns, under the same names.
    auto figures = [&](TVQCustomBand* b, const std::string& p) {
        result(b, p + "count", riCount, "amount", "", false);
        // Counting nulls turns COUNT(amount) into COUNT(*): for east 3 instead of 2.
        result(b, p + "rows", riCount, "amount", "", true);
        result(b, p + "sum", riSum, "amount", "", false);
        result(b, p + "avg", riAverage, "amount", "", false);
        result(b, p + "min", riMin, "amount", "", false);
        result(b, p + "max", riMax, "amount", "", false);
        // A null enters the average as 0: east gives 19.75 / 3 = 6.5833, against 9.8750 when it is
        // skipped.
        result(b, p + "avg0", riAverage, "amount", "", true);
        result(b, p + "min0", riMin, "amount", "", true);
        // An expression of two built-in aggregates.
        result(b, p + "per", riSimple, "", "sum(amount) / count()", true);
        // The path through the data set's name reads the field as it is, so nulls are skipped
        // although they are switched on: east gives 7.2500, not 0.
        result(b, p + "fmin", riSimple, "", "min(Sales.amount)", true);
    };

    auto* group = new TVQGroup(&form);
    group->SetName("Region");
    group->SetParent(report);
    group->SetTop(++placed * 1000);
    group->SetDataFields("region");
    // The header prints ahead of its group's details, so the region shown is the value picked up
    // when the group starts.
    result(band(btHeader, group), "Gregion", riLastText, "region", "", true);
    // Left without results, so the detail rows feed the totals but add no text to the printed
    // list.
    band(btDetail, group);
    figures(band(btFooter, group), "G");
    // Printed after the last group, when Gsum still holds the total of south: 49.375 * 100 /
    // 169.125 = 29.1944.
    TVQCustomBand* summary = band(btSummary, report);
    figures(summary, "T");
    // The last group's share of the whole, from the totals of both places.
    result(summary, "Tshare", riSimple, "", "if(Tsum.Value = 0, 0, Gsum.Value * 100 / Tsum.Value)",
           true);

    auto messages = std::make_unique<TRecordingMessageService>();
    // The reference stays usable only while the recording service is installed, so the messages
    // are checked before the saved one is put back.
    TRecordingMessageService& seen = *messages;
    auto saved = SetMessageService(std::move(messages));
    data->Open();
    // A second preparation starts every total over: the same figures again.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(report->Prepare());
        std::vector<std::string> printed;
        TVQGraphicStorage& pages = report->GetPages();
        for (int p = 0; p < pages.GetPageCount(); ++p) {
            auto page = pages.GetPages(p);
            for (int i = 0; i < page->GetObjectCount(); ++i)
                if (auto* t = dynamic_cast<TVQTextObject*>(page->ObjectAt(i)))
                    printed.push_back(t->GetText());
        }
        // 44 strings in all: 11 for each of the three regions, 10 for the summary and the share.
        EXPECT_EQ(printed, expected);
    }
    EXPECT_TRUE(seen.Messages().empty());
    SetMessageService(std::move(saved));
}

// Customers are the master and orders the sub-detail; the totals must restart for each customer,
// and plain field names must resolve to the nearest data source.
TEST(DBResultGroups, FieldsOfASubDetailHideTheReportsAndItsTotalsStartPerMaster) {
    TReportDoc doc;
    TVQMemoryDataSet* customers = doc.Customers(3);
    auto* orders = new TVQMemoryDataSet(&doc.Form);
    orders->DefineField("n", ftInteger);
    orders->DefineField("name", ftString, 10);
    orders->DefineField("ord", ftInteger);
    // The tens digit is the customer number: 10 and 12 belong to customer 1, 31 to customer 3, and
    // customer 2 has no orders.
    for (int ord : {10, 12, 31}) {
        std::string name = "O";
        name.append(std::to_string(ord));
        orders->AppendRecord({ord / 10, name, ord});
    }
    TDataSource* master = doc.Source(customers);
    orders->SetMasterSource(master);
    orders->SetMasterFields("n");
    orders->Open();
    TDataSource* detail = doc.Source(orders);
    auto* parser = new TVQExpressionParser(&doc.Form);
    doc.Report->SetExpressionParser(parser);
    doc.Report->SetDataSource(master);
    doc.Band(btDetail, 20, "=name");
    auto* sub = new TVQSubDetail(&doc.Form);
    sub->SetParent(doc.Report);
    sub->SetTop(5000);
    sub->SetDataSource(detail);
    // No data source of its own: "name" is the order's, the nearest on the way up.
    auto* line = new TVQDBResult(&doc.Form);
    line->SetParent(doc.Band(btDetail, 16, "", sub));
    line->SetDataFormula("name + ' of ' + Data1.name");
    auto* count = new TVQDBResult(&doc.Form);
    count->SetParent(doc.Band(btSummary, 16, "", sub));
    // Packs two aggregates into one number: customer 1 gives 2 * 100 + 22 = 222. Without a
    // restart, customer 3 would show 3 * 100 + 53 = 353 instead of 131.
    count->SetDataFormula("count() * 100 + sum(ord)");
    count->SetDataSource(detail);
    count->SetText("orders #");
    // The detail formula addresses the customers as Data1, so the name has to be set before
    // Prepare evaluates it.
    customers->SetName("Data1");
    TMessages messages;
    ASSERT_TRUE(doc.Report->Prepare());
    EXPECT_TRUE(messages.All().empty());
    std::vector<std::string> texts;
    for (const TTexts& page : TReportDoc::AllTexts(doc.Report->GetPages()))
        for (const std::string& t : page)
            texts.push_back(t.substr(0, t.find('@')));
    // Without orders the latest value is the one the start evaluated: one call of count().
    EXPECT_EQ(texts, (TTexts{"C1", "O10 of C1", "O12 of C1", "orders 222", "C2", "orders 100", "C3",
                             "O31 of C3", "orders 131"}));
}

} // namespace
} // namespace vq::test
