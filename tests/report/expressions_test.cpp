// Reports that evaluate formulas through a linked parser: data texts and group keys over the
// fields of memory and SQLite data sets, names of components and their attributes, parser
// errors reported by the preparing, and one parser shared by the reports of a chain.
#include "report_fixture.h"

#include "kolvex/parser/parser.h"
#include "kolvex/platform/properties.h"
#include "kolvex/report/textcontrols.h"

#include "support/locale.h"

#include <gtest/gtest.h>

#include <functional>

namespace vq::test {
namespace {

class ReportExpressions : public ::testing::Test {
protected:
    void SetUp() override { SetVersion(3, 71, "B"); }
    TMessages Messages;
};

// Every text of every page, in drawing order, without positions.
std::string Printed(TVQGraphicStorage& store) {
    std::string s;
    for (const TTexts& page : TReportDoc::AllTexts(store)) {
        s.append("[");
        for (size_t i = 0; i < page.size(); ++i)
            s.append(i ? " " : "").append(page[i].substr(0, page[i].rfind('@')));
        s.append("]");
    }
    return s;
}

// Stock items: name, price, qty and cat, in cat order.
const struct {
    const char* name;
    double price;
    int qty;
    const char* cat;
} kItems[] = {{"bolt", 0.25, 8, "hw"}, {"nut", 0.5, 3, "hw"}, {"glue", 4.75, 2, "oil"}};

TDataSet* MemoryItems(TComponent& owner) {
    auto* data = new TVQMemoryDataSet(&owner);
    data->DefineField("Name", ftString, 10);
    data->DefineField("Price", ftFloat);
    data->DefineField("Qty", ftInteger);
    data->DefineField("Cat", ftString, 5);
    for (const auto& item : kItems)
        data->AppendRecord({std::string(item.name), item.price, item.qty, std::string(item.cat)});
    data->Open();
    return data;
}

class TStockFile {
public:
    TStockFile() {
        EXPECT_TRUE(FDir.isValid());
        Path = FDir.filePath("stock.sqlite").toStdString();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "expressions.setup");
            db.setDatabaseName(QString::fromStdString(Path));
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            EXPECT_TRUE(
                q.exec("CREATE TABLE items (Name TEXT, Price REAL, Qty INTEGER, Cat TEXT)"));
            for (const auto& item : kItems)
                EXPECT_TRUE(q.exec(QString("INSERT INTO items VALUES ('%1', %2, %3, '%4')")
                                       .arg(item.name)
                                       .arg(item.price)
                                       .arg(item.qty)
                                       .arg(item.cat)));
        }
        QSqlDatabase::removeDatabase("expressions.setup");
    }
    TDataSet* Query(TComponent& owner) {
        auto* data = new TVQSqlDataSet(&owner);
        data->SetDatabaseFile(Path);
        data->SetSQL("SELECT Name, Price, Qty, Cat FROM items ORDER BY rowid");
        data->Open();
        return data;
    }
    std::string Path;

private:
    QTemporaryDir FDir;
};

TVQDBText* FormulaText(TReportDoc& doc, TVQCustomBand* band, TDataSource* source,
                       const std::string& formula, int32_t left, const std::string& mask = "") {
    auto* text = new TVQDBText(&doc.Form);
    text->SetDataSource(source);
    text->SetDataFormula(formula);
    text->SetDisplayMask(mask);
    text->SetParent(band);
    text->SetBounds(left, 0, 80, 16);
    return text;
}

// A stock list: a title label, a group per Cat keyed by a formula, and per item its name
// through the data set's name, the amount and a text built from the label's caption.
struct TStockReport {
    explicit TStockReport(const std::function<TDataSet*(TComponent&)>& items) {
        TDataSet* data = items(doc.Form);
        data->SetName("Items");
        source = doc.Source(data);
        doc.Report->SetDataSource(source);
        parser = new TVQExpressionParser(&doc.Form);
        doc.Report->SetExpressionParser(parser);
        auto* title = new TVQLabel(&doc.Form);
        title->SetName("Label1");
        title->SetCaption("Stock");
        title->SetParent(doc.Band(btHeader, 20, ""));
        title->SetBounds(0, 0, 80, 16);
        group = new TVQGroup(&doc.Form);
        group->SetName("Group1");
        group->SetParent(doc.Report);
        group->SetDataFormula("Items.Cat");
        FormulaText(doc, doc.Band(btHeader, 16, "", group), source, "'cat ' + Cat", 0);
        TVQBand* detail = doc.Band(btDetail, 16, "", group);
        FormulaText(doc, detail, source, "Items.Name", 0);
        amount = FormulaText(doc, detail, source, "Price * Qty", 90, "0.00");
        FormulaText(doc, detail, source, "Label1.Caption + ':' + Name", 180);
    }
    TReportDoc doc;
    TDataSource* source;
    TVQExpressionParser* parser;
    TVQGroup* group;
    TVQDBText* amount;
};

TEST_F(ReportExpressions, DataTextsAndGroupKeysEvaluateOverMemoryAndSQLite) {
    ScopedFormatSettings english("en_US");
    TStockFile file;
    const std::function<TDataSet*(TComponent&)> kinds[] = {
        MemoryItems, [&](TComponent& owner) { return file.Query(owner); }};
    for (const auto& kind : kinds) {
        TStockReport stock(kind);
        ASSERT_TRUE(stock.doc.Report->Prepare());
        // The group breaks where Items.Cat changes; the amounts go through the mask.
        EXPECT_EQ(Printed(stock.doc.Report->GetPages()),
                  "[Stock cat hw bolt 2.00 Stock:bolt nut 1.50 Stock:nut cat oil glue 9.50 "
                  "Stock:glue]");
        EXPECT_TRUE(Messages.All().empty());
    }
}

TEST_F(ReportExpressions, ParserErrorsAreReportedOnceByThePreparing) {
    const struct {
        const char* formula;
        const char* message;
    } rows[] = {
        {"Price * Qtty", "Report1: Error while preparing report\rEVQParserError(Undefined "
                         "identifier \"Qtty\")"},
        {"Label2.Caption", "Report1: Error while preparing report\rEVQParserError(Undefined "
                           "identifier \"Label2.Caption\")"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.formula);
        TMessages messages;
        TStockReport stock(MemoryItems);
        stock.amount->SetDataFormula(row.formula);
        EXPECT_FALSE(stock.doc.Report->Prepare());
        ASSERT_EQ(messages.All().size(), 1u);
        EXPECT_EQ(messages.All()[0].Text, row.message);
        // A bad group key is reported the same way.
        stock.amount->SetDataFormula("Price");
        stock.group->SetDataFormula(row.formula);
        EXPECT_FALSE(stock.doc.Report->Prepare());
        ASSERT_EQ(messages.All().size(), 2u);
        EXPECT_EQ(messages.All()[1].Text, row.message);
    }
    // A syntax error names what is wrong; a cancel stays silent.
    TMessages messages;
    TStockReport stock(MemoryItems);
    stock.amount->SetDataFormula("Price *");
    EXPECT_FALSE(stock.doc.Report->Prepare());
    ASSERT_EQ(messages.All().size(), 1u);
    EXPECT_NE(messages.All()[0].Text.find("EVQParserError("), std::string::npos);
    stock.amount->SetDataFormula("Price");
    stock.doc.Report->OnDataRecord = [&](TVQCustomControl*, int, int, bool&, TVQRecordAction&) {
        stock.doc.Report->Cancel();
    };
    EXPECT_FALSE(stock.doc.Report->Prepare());
    EXPECT_EQ(messages.All().size(), 1u);
}

TEST_F(ReportExpressions, AttributesAndTheWalkOfNames) {
    TStockReport stock(MemoryItems);
    TVQCustomReport& report = *stock.doc.Report;
    TVQDBText* text = stock.amount;
    auto* label = static_cast<TVQLabel*>(stock.doc.Form.FindComponent("Label1"));
    label->GetFont().SetName("Arial");
    label->GetFont().SetSize(12);
    EXPECT_EQ(VarToStr(report.Parse(text, "Label1.Font")), "Arial 12");
    // Only the font as a whole answers so; its published properties read as they are.
    EXPECT_EQ(VarToStr(report.Parse(text, "Label1.Font.Size")), "12");
    EXPECT_EQ(VarToStr(report.Parse(text, "Label1.Font.Name")), "Arial");
    // An invoker outside the tree reads the report's current record.
    TComponent stranger;
    EXPECT_EQ(VarToStr(report.Parse(&stranger, "Name + '/' + Items.Name")), "bolt/bolt");
    // A closed data set has no fields to offer: the name stays undefined.
    stock.source->GetDataSet()->SetActive(false);
    EXPECT_THROW(report.Parse(text, "Qty"), EVQParserError);
    EXPECT_THROW(report.Parse(text, "Items.Qty"), EVQParserError);
}

TEST_F(ReportExpressions, ANestedParseGivesTheOuterEvaluationItsInvokerBack) {
    TStockReport stock(MemoryItems);
    TVQCustomReport& report = *stock.doc.Report;
    // A second data set that only the invoker's own source offers.
    auto* extra = new TVQMemoryDataSet(&stock.doc.Form);
    extra->DefineField("Extra", ftInteger);
    extra->AppendRecord({40});
    extra->Open();
    TVQDBText* text = FormulaText(stock.doc, static_cast<TVQCustomBand*>(stock.amount->GetParent()),
                                  stock.doc.Source(extra), "Inner + Extra", 270);
    stock.parser->OnIdentifier = [&](TVQExpressionParser&, const std::string& name, const Variant&,
                                     Variant& result) {
        if (SameText(name, "Inner")) result = report.Parse(&report, "Qty");
    };
    EXPECT_EQ(VarToStr(report.Parse(text, "Inner + Extra")), "48");
    // The host's nested call fails: the outer evaluation still ends with its own invoker.
    stock.parser->OnIdentifier = [&](TVQExpressionParser&, const std::string& name, const Variant&,
                                     Variant& result) {
        if (!SameText(name, "Inner")) return;
        EXPECT_THROW(report.Parse(&report, "Extra"), EVQParserError);
        result = 1;
    };
    EXPECT_EQ(VarToStr(report.Parse(text, "Inner + Extra")), "41");
}

// Two chained reports of one parser, each listing the Name of its own records through the
// report's walk (the data texts have no source of their own for the formula's field).
TEST_F(ReportExpressions, ReportsOfAChainShareOneParser) {
    TReportDoc doc;
    auto* parser = new TVQExpressionParser(&doc.Form);
    auto list = [&](TVQReport* report, std::vector<std::string> names) {
        auto* data = new TVQMemoryDataSet(&doc.Form);
        data->DefineField("Name", ftString, 10);
        for (const std::string& n : names)
            data->AppendRecord({n});
        data->Open();
        TDataSource* source = doc.Source(data);
        report->SetDataSource(source);
        report->SetExpressionParser(parser);
        // The text's source is a one-record set without Name: the walk goes on to the report.
        auto* other = new TVQMemoryDataSet(&doc.Form);
        other->DefineField("Other", ftInteger);
        other->AppendRecord({1});
        other->Open();
        FormulaText(doc, doc.Band(btDetail, 16, "", report), doc.Source(other), "'- ' + Name", 0);
    };
    list(doc.Report, {"a1", "a2"});
    auto* second = new TVQReport(&doc.Form);
    second->SetName("Report2");
    second->SetShowProgress(false);
    TReportDoc::Paper(*second);
    list(second, {"b1"});
    doc.Report->SetNextReport(second);
    ASSERT_TRUE(doc.Report->Prepare());
    EXPECT_EQ(Printed(doc.Report->GetPages()), "[- a1 - a2][- b1]");
    EXPECT_TRUE(parser->ResourceProc); // the second report linked last: its callbacks stay

    // Destroying the report whose callbacks the parser holds clears them; the other works on.
    delete second;
    EXPECT_FALSE(parser->ResourceProc);
    ASSERT_TRUE(doc.Report->Prepare());
    EXPECT_EQ(Printed(doc.Report->GetPages()), "[- a1 - a2]");
    EXPECT_TRUE(Messages.All().empty());

    // A report that lets go of the parser leaves another report's callbacks in place.
    auto* third = new TVQReport(&doc.Form);
    third->SetShowProgress(false);
    third->SetExpressionParser(parser);
    doc.Report->SetExpressionParser(nullptr);
    EXPECT_TRUE(parser->ResourceProc);
    delete third;
    EXPECT_FALSE(parser->ResourceProc);
}

// The link is published: a definition file sets it by the parser's name, and a parser can be
// created by its class name.
TEST_F(ReportExpressions, TheParserLinkIsPublished) {
    RegisterReportClasses();
    TStockReport stock(MemoryItems);
    TVQCustomReport& report = *stock.doc.Report;
    report.SetExpressionParser(nullptr);
    auto* parser =
        dynamic_cast<TVQExpressionParser*>(CreateComponent("TVQExpressionParser", &stock.doc.Form));
    ASSERT_NE(parser, nullptr);
    parser->SetName("Parser2");
    const TPropInfo& link = GetPropInfo(report, "ExpressionParser");
    EXPECT_EQ(link.Kind, tkComponent);
    SetPropText(report, link, "Parser2");
    EXPECT_EQ(report.GetExpressionParser(), parser);
    EXPECT_TRUE(IsStoredProp(report, link));
    EXPECT_EQ(VarToStr(report.Parse(stock.amount, "Price * Qty")), "2");
    SetPropText(report, link, "");
    EXPECT_FALSE(parser->ResourceProc);
    EXPECT_TRUE(report.Parse(stock.amount, "Price").IsEmpty());
}

} // namespace
} // namespace vq::test
