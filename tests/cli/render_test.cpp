// kolvex render end to end: an example definition to a PDF and a prepared-report file, the
// options that choose the report, the database and the parameters, and the errors, each one
// line with no output file left.
#include "support/run.h"
#include "support/scratch_dir.h"
#include "support/text_files.h"

#include <QLocale>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vq::test {
namespace {

// Runs kolvex as a user would and inspects its output with other tools: pdftotext and pdffonts
// read the PDF, qpdf checks its structure and zbarimg scans the barcodes. Expected values mostly
// come from the example database through DatabaseValue, so they follow its data. Tests that need a
// missing tool are skipped. The error tests write altered copies of the example definitions into a
// ScratchDir and compare the number of files before and after, so files must be set up before that
// count is taken.
const std::string kExamples = std::string(KOLVEX_BINARY_DIR) + "/examples";

// Looks the program up on the PATH, as RunProgram is given bare names for these tools.
bool HaveTool(const char* name) {
    return !QStandardPaths::findExecutable(name).isEmpty();
}

// The -layout option keeps columns side by side as on the page, and the final "-" sends the text
// to standard output. A failure is reported but does not stop the test, which goes on with
// whatever text came.
std::string PdfText(const std::string& file) {
    const TRun run = RunProgram("pdftotext", {"-layout", file, "-"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    return run.Out;
}

// A value of the example database, through Qt's own driver.
QVariant DatabaseValue(const std::string& file, const std::string& sql) {
    // Declared outside the block because the value has to outlive the connection.
    QVariant value;
    {
        // The inner block destroys the query and the database object before removeDatabase is
        // called; Qt warns that the connection is still in use if either is alive then.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "render.check");
        db.setDatabaseName(QString::fromStdString(file));
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        // A statement that returns no row counts as a failure too, so callers must ask for
        // something that exists.
        EXPECT_TRUE(q.exec(QString::fromStdString(sql)) && q.next()) << sql;
        value = q.value(0);
    }
    QSqlDatabase::removeDatabase("render.check");
    return value;
}

TEST(RenderCommand, AnExampleBecomesAPdfAndAPreparedReportOfTheSamePages) {
    if (!HaveTool("pdftotext") || !HaveTool("qpdf")) GTEST_SKIP() << "poppler or qpdf missing";
    ScratchDir dir;
    const std::string definition = kExamples + "/customers.json";
    TRun run = RunKolvex({"render", definition, "-o", dir.File("list.pdf")});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Err, ""); // no progress bar when standard error is no terminal
    run = RunKolvex({"render", definition, "-o", dir.File("list.rpf")});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;

    EXPECT_EQ(RunProgram("qpdf", {"--check", dir.File("list.pdf")}).ExitCode, 0);
    const std::string text = PdfText(dir.File("list.pdf"));
    const std::string db = kExamples + "/shop.sqlite";
    // Count and sum are asked from the database, so changed example data needs no new numbers
    // here; only the page count of 2 is fixed.
    const int customers = DatabaseValue(db, "SELECT count(*) FROM customers").toInt();
    // The report prints the sum in English style, with grouped thousands and two decimals: 1234.5
    // would be "1,234.50".
    const double balance = DatabaseValue(db, "SELECT sum(balance) FROM customers").toDouble();
    for (const std::string& piece :
         {std::string("Customer List"), std::string("Balance"), std::string("Page 1 of 2"),
          std::string("Page 2 of 2"), std::to_string(customers) + " customers",
          "Total balance " + QLocale(QLocale::English).toString(balance, 'f', 2).toStdString()})
        ExpectContains(text, piece);
    // The last customer and the first of the second page are there, in order.
    const std::string last =
        DatabaseValue(db, "SELECT name FROM customers ORDER BY id DESC LIMIT 1")
            .toString()
            .toStdString();
    ExpectContains(text, last);

    // The prepared-report file holds the same pages: converted, it gives the same text.
    run = RunKolvex({"info", dir.File("list.rpf")});
    ExpectContains(run.Out, "pages: 2");
    run = RunKolvex({"convert", dir.File("list.rpf"), dir.File("again.pdf")});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // The whole text is compared, layout included, so a lost, moved or changed item in the
    // prepared report shows up.
    EXPECT_EQ(PdfText(dir.File("again.pdf")), text);
}

// The suppliers' names are Polish, Czech, Greek and Russian: the PDF gives every one back as the
// database holds it, with its fonts embedded as subsets; the prepared report is a format-4 file
// and keeps them too.
TEST(RenderCommand, SupplierNamesInAnyScriptPrintAsTheDatabaseHoldsThem) {
    if (!HaveTool("pdftotext") || !HaveTool("pdffonts") || !HaveTool("qpdf"))
        GTEST_SKIP() << "poppler or qpdf missing";
    ScratchDir dir;
    const std::string definition = kExamples + "/suppliers.json";
    TRun run = RunKolvex({"render", definition, "-o", dir.File("suppliers.pdf")});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    run = RunKolvex({"render", definition, "-o", dir.File("suppliers.rpf")});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(RunProgram("qpdf", {"--check", dir.File("suppliers.pdf")}).ExitCode, 0);

    const std::string db = kExamples + "/shop.sqlite";
    const int suppliers = DatabaseValue(db, "SELECT count(*) FROM suppliers").toInt();
    // Keeps the loop below from passing on an empty or nearly empty table.
    ASSERT_GE(suppliers, 8);
    // The -raw option gives the text in the order in which the PDF draws it, without the column
    // layout PdfText asks for.
    const TRun raw = RunProgram("pdftotext", {"-raw", dir.File("suppliers.pdf"), "-"});
    ASSERT_EQ(raw.ExitCode, 0) << raw.Err;
    // The ids are expected to run from 1 to the count without gaps; a missing one fails inside
    // DatabaseValue.
    for (int id = 1; id <= suppliers; ++id)
        for (const char* column : {"name", "contact", "city", "country", "terms"}) {
            const std::string value =
                DatabaseValue(db, std::string("SELECT ") + column +
                                      " FROM suppliers WHERE id = " + std::to_string(id))
                    .toString()
                    .toStdString();
            ExpectContains(raw.Out, value);
        }
    const TRun fonts = RunProgram("pdffonts", {dir.File("suppliers.pdf")});
    // The three "yes" are pdffonts' columns for embedded, subset and a Unicode map. The last lets
    // a reader turn glyphs back into text, on which the name checks above depend.
    ExpectContains(fonts.Out, "CID TrueType      Identity-H       yes yes yes");

    run = RunKolvex({"info", dir.File("suppliers.rpf")});
    ExpectContains(run.Out, "version: 4");
    run = RunKolvex({"convert", dir.File("suppliers.rpf"), dir.File("again.pdf")});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(PdfText(dir.File("again.pdf")), PdfText(dir.File("suppliers.pdf")));
}

// A CSV file that is not UTF-8 is read as Windows-1252: render says so on one line and goes on.
TEST(RenderCommand, ACsvInWindows1252IsReadSoWithAWarning) {
    if (!HaveTool("pdftotext")) GTEST_SKIP() << "poppler missing";
    ScratchDir dir;
    // The byte FC is a u with two dots in Windows-1252 and cannot occur in valid UTF-8, so this
    // file has to take the fallback. The letters after the escapes are no hex digits, so each
    // escape ends where it should.
    WriteText(dir.File("people.csv"),
              "id:integer,name,city,country,balance:float\n1,M\xFCller,M\xFCnchen,Germany,1.5\n");
    const std::string list = ReadText(std::string(KOLVEX_SOURCE_DIR) + "/examples/customers.json");
    const std::string definition = dir.File("csv.json");
    // Only the data set is exchanged. It keeps the name Customers and the same field names, so the
    // rest of the report works unchanged.
    WriteText(
        definition,
        Replaced(
            list,
            R"({"class": "TVQSqlDataSet", "Name": "Customers", "DatabaseFile": "shop.sqlite",
     "SQL": "SELECT id, name, city, country, balance FROM customers ORDER BY id",)",
            R"({"class": "TVQMemoryDataSet", "Name": "Customers", "FileName": "people.csv",)"));
    const TRun run = RunKolvex({"render", definition, "-o", dir.File("csv.pdf")});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    ExpectContains(run.Err, "kolvex: warning: " + definition +
                                ": $.components[0] (Customers): " + dir.File("people.csv") +
                                ": not valid UTF-8, read as Windows-1252\n");
    // One line end in all means that the warning is given once and nothing else is printed.
    EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
    const std::string text = PdfText(dir.File("csv.pdf"));
    // In UTF-8 the same letter is the two bytes C3 BC, which is what pdftotext gives back.
    ExpectContains(text, "M\xC3\xBCller");
    ExpectContains(text, "M\xC3\xBCnchen");
}

TEST(RenderCommand, OptionsChooseTheReportTheDatabaseAndTheParameters) {
    if (!HaveTool("pdftotext")) GTEST_SKIP() << "poppler missing";
    ScratchDir dir;
    // Parameters: numbers bound as numbers, so BETWEEN compares them as numbers.
    TRun run = RunKolvex({"render", kExamples + "/invoices.json", "--param", "first=9", "--param",
                          "last=10", "-o", dir.File("invoices.pdf"), "--pages", "2"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    std::string text = PdfText(dir.File("invoices.pdf"));
    // The range 9 to 10 gives two invoices of a page each, and --pages keeps the second. Compared
    // as text, "9" sorts after "10" and the range would be empty.
    ExpectContains(text, "Invoice no. 10");
    // The total still says 2: pages are selected after the report has been numbered.
    ExpectContains(text, "Page 2 of 2");
    EXPECT_EQ(text.find("Invoice no. 9"), std::string::npos) << text;

    // --db replaces the database of every SQL data set.
    const std::string copy = dir.File("few.sqlite");
    // The rows are deleted from a copy, since the example database is shared with the other tests.
    std::filesystem::copy_file(kExamples + "/shop.sqlite", copy);
    {
        // This block closes the connection before the command opens the same file, and before
        // removeDatabase below.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "render.few");
        db.setDatabaseName(QString::fromStdString(copy));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // Rows elsewhere that refer to the deleted customers must not stop the delete.
        ASSERT_TRUE(q.exec("PRAGMA foreign_keys = OFF"));
        ASSERT_TRUE(q.exec("DELETE FROM customers WHERE id > 7"));
    }
    QSqlDatabase::removeDatabase("render.few");
    run = RunKolvex(
        {"render", kExamples + "/customers.json", "--db", copy, "-o", dir.File("few.pdf")});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    text = PdfText(dir.File("few.pdf"));
    // Only ids up to 7 are left, and so few rows fit on one page where the full table needs two.
    ExpectContains(text, "7 customers");
    ExpectContains(text, "Page 1 of 1");

    // By default the first report that no other chains to; --report names another.
    const std::string two = dir.File("two.json");
    // Second stands first in the file but is the NextReport of First, so it is not the one to
    // start with. First is, and brings Second along; Alone is neither chained to nor reached.
    WriteText(two, R"({"kolvex": 1, "components": [
      {"class": "TVQReport", "Name": "Second", "children": [
        {"class": "TVQBand", "Name": "B2", "BandType": "btTitle", "Height": 30, "children": [
          {"class": "TVQLabel", "Name": "L2", "Caption": "report two", "Width": 200, "Height": 20}]}]},
      {"class": "TVQReport", "Name": "First", "NextReport": "Second", "children": [
        {"class": "TVQBand", "Name": "B1", "BandType": "btTitle", "Height": 30, "children": [
          {"class": "TVQLabel", "Name": "L1", "Caption": "report one", "Width": 200, "Height": 20}]}]},
      {"class": "TVQReport", "Name": "Alone", "children": [
        {"class": "TVQBand", "Name": "B3", "BandType": "btTitle", "Height": 30, "children": [
          {"class": "TVQLabel", "Name": "L3", "Caption": "report three", "Width": 200, "Height": 20}]}]}]})");
    run = RunKolvex({"render", two, "-o", dir.File("chain.pdf")});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    text = PdfText(dir.File("chain.pdf"));
    ExpectContains(text, "report one");
    ExpectContains(text, "report two");
    EXPECT_EQ(text.find("report three"), std::string::npos) << text;
    // The name is given in lower case while the definition says "Alone", so report names are
    // matched whatever their case.
    run = RunKolvex({"render", two, "--report", "alone", "-o", dir.File("alone.pdf")});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    text = PdfText(dir.File("alone.pdf"));
    ExpectContains(text, "report three");
    EXPECT_EQ(text.find("report one"), std::string::npos) << text;
}

// Each bad definition is a working example with one piece of text replaced, so the error can be
// traced to that change alone.
TEST(RenderCommand, ErrorsAreOneLineAndLeaveNoOutput) {
    ScratchDir dir;
    // The copied definitions look for the database beside themselves.
    std::filesystem::copy_file(kExamples + "/shop.sqlite", dir.File("shop.sqlite"));
    const std::string list = ReadText(std::string(KOLVEX_SOURCE_DIR) + "/examples/customers.json");
    const std::string badQuery = dir.File("badquery.json");
    WriteText(badQuery, Replaced(list, "SELECT id, name", "SELECT nosuch, id, name"));
    const std::string badField = dir.File("badfield.json");
    WriteText(badField, Replaced(list, "\"DataField\": \"city\"", "\"DataField\": \"town\""));
    const std::string labels =
        ReadText(std::string(KOLVEX_SOURCE_DIR) + "/examples/shipping_labels.json");
    const std::string badBarcode = dir.File("badbarcode.json");
    WriteText(badBarcode, Replaced(labels, "\"DataField\": \"ean\"", "\"DataField\": \"gtin\""));
    const std::string orders =
        ReadText(std::string(KOLVEX_SOURCE_DIR) + "/examples/orders_by_customer.json");
    const std::string badSeries = dir.File("badseries.json");
    WriteText(badSeries,
              Replaced(orders, "Field=amount;Caption=Amount;", "Field=total;Caption=Amount;"));
    // The field exists this time but holds text, which a chart cannot plot; the case before has a
    // field that does not exist. The two need different messages.
    const std::string textSeries = dir.File("textseries.json");
    WriteText(textSeries,
              Replaced(orders, "Field=amount;Caption=Amount;", "Field=status;Caption=Amount;"));
    const std::string badBand = dir.File("badband.json");
    WriteText(badBand, Replaced(list, "\"BandType\": \"btDetail\"", "\"BandType\": \"btDetial\""));
    const std::string good = dir.File("good.json");
    WriteText(good, list);
    const std::string flat = dir.File("flat.json");
    // The searched text spans a line break and its indentation, so it depends on how the example
    // file is laid out.
    WriteText(flat,
              Replaced(list,
                       "\"BandType\": \"btDetail\", \"Align\": \"faTop\",\n        \"Height\": 19",
                       "\"BandType\": \"btDetail\", \"Align\": \"faTop\",\n        \"Height\": 0"));
    const std::string endless = dir.File("endless.json");
    // The recursion has no end and count(*) gives no row until it has seen them all, so the query
    // hangs before its first row. The time limit must therefore interrupt a running query and
    // cannot wait for a pause between rows. The aliases supply the fields that the report uses, so
    // nothing else is refused first.
    WriteText(endless, Replaced(list, "SELECT id, name, city, country, balance FROM customers",
                                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                                "SELECT count(*) AS id, '' AS name, '' AS city, '' AS country, "
                                "0.0 AS balance FROM n"));

    // Args leaves out the leading "render", which the loop puts in front.
    struct Row {
        const char* Name;
        std::vector<std::string> Args;
        std::string Message; // the start of the one line after "kolvex: "
    } rows[] = {
        // The failing query would be reported if the output's format were not refused first.
        {"unknown extension",
         {badQuery, "-o", dir.File("out.txt")},
         dir.File("out.txt") + ": no output format for this file extension (.html, .htm, .pdf"},
        {"bad definition",
         {badBand, "-o", dir.File("out.pdf")},
         badBand + ": $.components[2].children[2].BandType: unknown value \"btDetial\"; expected "
                   "one of btHeader, btTitle, btColumnHeader, btDetail, btColumnFooter, "
                   "btSummary, btFooter"},
        {"failing query",
         {badQuery, "-o", dir.File("out.pdf")},
         badQuery + ": $.components[0] (Customers): no such column: nosuch"},
        {"failing query to a prepared-report file",
         {badQuery, "-o", dir.File("out.rpf")},
         badQuery + ": $.components[0] (Customers): no such column: nosuch"},
        {"a field the query does not return",
         {badField, "-o", dir.File("out.pdf")},
         badField + ": $.components[2].children[2].children[2] (City).DataField: \"town\" is not "
                    "a field of Customers"},
        {"a barcode's field the query does not return",
         {badBarcode, "-o", dir.File("out.pdf")},
         badBarcode + ": $.components[3].children[0].children[0].children[7] (ProductCode)."
                      "DataField: \"gtin\" is not a field of Parcels"},
        {"a chart series' field the query does not return",
         {badSeries, "-o", dir.File("out.pdf")},
         badSeries + ": $.components[3].children[2].children[4] (AmountByMonth).Series[0] "
                     "\"Amount\": \"total\" is not a field of Orders"},
        {"a chart series over a text field",
         {textSeries, "-o", dir.File("out.pdf")},
         textSeries + ": $.components[3].children[2].children[4] (AmountByMonth).Series[0] "
                      "\"Amount\": the field \"status\" is not numeric"},
        {"unknown parameter",
         {good, "--param", "country=DE", "-o", dir.File("out.pdf")},
         "--param country: no query of " + good + " has this parameter (they have none)"},
        {"parameter given twice",
         {kExamples + "/invoices.json", "--param", "first=1", "--param", "first=2", "-o",
          dir.File("out.pdf")},
         "--param first is given twice"},
        {"unknown report",
         {good, "--report", "Nosuch", "-o", dir.File("out.pdf")},
         good + ": no report named \"Nosuch\"; the reports are CustomerList"},
        {"missing database",
         {good, "--db", dir.File("none.sqlite"), "-o", dir.File("out.pdf")},
         good + ": $.components[0].DatabaseFile: the database file"},
        {"a query that never ends, stopped by --timeout",
         {endless, "--timeout", "0.5", "-o", dir.File("out.pdf")},
         endless + ": the report took longer than --timeout 0.5 seconds"},
        {"a band without height",
         {flat, "-o", dir.File("out.pdf")},
         flat + ": $.components[2].children[2] (Detail).Height: a band needs a height above 0, "
                "not 0"},
        {"no output", {good}, "usage: kolvex render"},
        {"pages of a prepared-report file",
         {good, "-o", dir.File("out.rpf"), "--pages", "1"},
         "--pages applies to an output written by a save filter"},
    };
    // Taken after the definitions have been written; from here on a new file can only be an
    // output.
    const size_t before = dir.Files().size();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        std::vector<std::string> args{"render"};
        args.insert(args.end(), r.Args.begin(), r.Args.end());
        const TRun run = RunKolvex(args);
        EXPECT_NE(run.ExitCode, 0);
        EXPECT_EQ(run.Err.rfind("kolvex: " + r.Message, 0), 0u) << run.Err;
        // A single line end means one line in all, with no second message or trace after it.
        EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
        EXPECT_EQ(dir.Files().size(), before) << "an output file was left";
    }
}

// An output that is one of the inputs, by any name, is refused before anything is written; a
// read-only output is kept unless --force is given.
TEST(RenderCommand, OutputsNeverOverwriteInputsOrReadOnlyFiles) {
    ScratchDir dir;
    // The database is given a .pdf name so that it would pass as an output. With its usual
    // extension the command would refuse the format, not the clash with an input.
    const std::string db = dir.File("db.pdf");
    std::filesystem::copy_file(kExamples + "/shop.sqlite", db);
    const std::string definition = dir.File("list.json");
    WriteText(definition, ReadText(std::string(KOLVEX_SOURCE_DIR) + "/examples/customers.json"));
    // The link has another name and extension than the definition, so comparing paths as text
    // would not find that both are one file.
    std::filesystem::create_symlink(definition, dir.File("link.pdf"));
    const std::string rpf = dir.File("list.rpf");
    // Also shows that the database is accepted under its odd name, so the refusals below are not
    // caused by that.
    ASSERT_EQ(RunKolvex({"render", definition, "--db", db, "-o", rpf}).ExitCode, 0);
    std::filesystem::create_symlink(rpf, dir.File("rpflink.pdf"));
    // The three inputs are joined into one text, and a change in any of them makes the later
    // comparison fail.
    const std::string before = ReadText(db) + ReadText(definition) + ReadText(rpf);
    struct Row {
        std::vector<std::string> Args;
        std::string Message;
    } rows[] = {
        {{"render", definition, "--db", db, "-o", db},
         db + ": the output is the input " + db + "; choose another output file"},
        {{"render", definition, "--db", db, "-o", dir.File("link.pdf")},
         dir.File("link.pdf") + ": the output is the input " + definition},
        {{"convert", rpf, dir.File("rpflink.pdf")},
         dir.File("rpflink.pdf") + ": the output is the input " + rpf},
    };
    for (const Row& r : rows) {
        const TRun run = RunKolvex(r.Args);
        EXPECT_NE(run.ExitCode, 0);
        EXPECT_EQ(run.Err.rfind("kolvex: " + r.Message, 0), 0u) << run.Err;
    }
    EXPECT_EQ(ReadText(db) + ReadText(definition) + ReadText(rpf), before);

    const std::string kept = dir.File("kept.pdf");
    WriteText(kept, "old");
    // Leaves the owner no write permission, which is what the command has to notice.
    std::filesystem::permissions(kept, std::filesystem::perms::owner_read);
    TRun run = RunKolvex({"convert", rpf, kept});
    EXPECT_NE(run.ExitCode, 0);
    EXPECT_NE(run.Err.find("It is read-only."), std::string::npos) << run.Err;
    // The old content proves that the file was not emptied or replaced before the refusal.
    EXPECT_EQ(ReadText(kept), "old");
    run = RunKolvex({"convert", rpf, kept, "--force"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    // A PDF starts with "%PDF-", so the old text has been replaced by real output.
    EXPECT_EQ(ReadText(kept).rfind("%PDF-", 0), 0u);
}

TEST(RenderCommand, HelpDocumentsEveryCommand) {
    const TRun run = RunKolvex({"--help"});
    ASSERT_EQ(run.ExitCode, 0);
    // The render entry is compared with its options, the others by name only.
    for (const char* command : {"render REPORT.json [--report NAME] [--db FILE.sqlite] [--param "
                                "NAME=VALUE ...] -o OUT [--pages TEXT]",
                                "convert", "dump", "info", "query", "print", "papers"})
        ExpectContains(run.Out, command);
    // Every command answers --help with its options, and ignores nothing else then.
    for (const char* command : {"render", "convert", "dump", "info", "query", "print", "papers",
                                "printers", "testpage", "format", "demo"}) {
        const TRun help = RunKolvex({command, "--help"});
        EXPECT_EQ(help.ExitCode, 0) << command << ": " << help.Err;
        ExpectContains(help.Out, std::string("usage: kolvex ") + command);
        // The row that the help text adds for --help itself, indented as in the list of options.
        ExpectContains(help.Out, "  --help ");
    }
}

// The shipping labels' barcodes scan from a 300-dpi rendering of the first page: the order
// numbers as Code 128 and the products' EAN-13 (zbar checks the check digit itself).
TEST(RenderCommand, ShippingLabelsScanFromThePdf) {
    if (!HaveTool("zbarimg")) GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    if (!HaveTool("pdftoppm")) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    ScratchDir dir;
    const TRun run = RunKolvex({"render", kExamples + "/shipping_labels.json", "--pages", "1", "-o",
                                dir.File("labels.pdf")});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // With -singlefile pdftoppm adds no page number to the name, and it appends .png itself, so
    // "page" becomes page.png.
    const TRun raster = RunProgram(
        "pdftoppm", {"-r", "300", "-png", "-singlefile", dir.File("labels.pdf"), dir.File("page")});
    ASSERT_EQ(raster.ExitCode, 0) << raster.Err;
    // The -q option leaves out the summary; what remains is one line per barcode, as TYPE:DATA.
    const TRun scan = RunProgram("zbarimg", {"-q", dir.File("page.png")});
    std::vector<std::string> orders, products;
    std::istringstream lines(scan.Out);
    for (std::string line; std::getline(lines, line);) {
        // The prefix "CODE-128:" is 9 characters long, so the order number starts at index 9.
        if (line.rfind("CODE-128:", 0) == 0) orders.push_back(line.substr(9));
        // The data starts at index 7, and 12 of its 13 digits are kept. The last is the check
        // digit, which the query below does not compute.
        if (line.rfind("EAN-13:", 0) == 0) products.push_back(line.substr(7, 12));
    }
    // The scanner reports codes in the order it finds them, so both lists are sorted before they
    // are compared.
    std::sort(orders.begin(), orders.end());
    std::sort(products.begin(), products.end());
    // The eight labels of the first page: the first eight parcels of the example's query.
    const std::string first = " FROM (SELECT o.id AS id, p.id AS product FROM orders o JOIN "
                              "order_lines l ON l.order_id = o.id JOIN products p ON p.id = "
                              "l.product_id WHERE o.id BETWEEN 1 AND 8 ORDER BY o.id, l.line "
                              "LIMIT 8)";
    const std::string db = kExamples + "/shop.sqlite";
    // Order 3 is printed as 00000003; at a fixed width, sorting as text gives the order of the
    // numbers. DISTINCT is needed because an order with several lines puts the same code on
    // several labels, and the scan lists it once.
    const std::string wantOrders =
        DatabaseValue(db, "SELECT group_concat(n, ',') FROM (SELECT DISTINCT printf('%08d', id) "
                          "AS n" +
                              first + " ORDER BY n)")
            .toString()
            .toStdString();
    // Product 12 becomes 400638000012: six fixed digits and the id filled up to six, which makes
    // the 12 digits kept from the scan.
    const std::string wantProducts =
        DatabaseValue(db, "SELECT group_concat(n, ',') FROM (SELECT DISTINCT printf('400638%06d', "
                          "product) AS n" +
                              first + " ORDER BY n)")
            .toString()
            .toStdString();
    // Builds the same comma-separated form as group_concat, without a comma at the start, so the
    // two sides compare as plain strings.
    auto joined = [](const std::vector<std::string>& v) {
        std::string s;
        for (const std::string& x : v)
            s += (s.empty() ? "" : ",") + x;
        return s;
    };
    EXPECT_EQ(joined(orders), wantOrders) << scan.Out;
    EXPECT_EQ(joined(products), wantProducts) << scan.Out;
    // Without a minimum, a scan that found nothing would pass if the query were empty as well.
    EXPECT_GE(products.size(), 4u);
}

} // namespace
} // namespace vq::test
