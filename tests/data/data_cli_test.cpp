// The kolvex query and format commands, run as a program.
#include "support/run.h"
#include "support/scratch_dir.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Starts the kolvex program with lists of arguments and compares its exit code, output and error
// text with what a user should see. Kolvex passes the arguments to the shared runner and hands
// back a Result. The format tests need no data, while the KolvexQuery tests get a small SQLite
// file from SetUp before each run. One test drives QProcess itself, because its query never ends
// and the output must be read while the program runs.
struct Result {
    int Code = -1;
    std::string Out, Err;
};

// The locale is set for each run, so the expected separators do not depend on the machine's own
// settings.
Result Kolvex(const std::vector<std::string>& args, const char* locale = "C") {
    const vq::test::TRun run =
        vq::test::RunKolvex(args, vq::test::TRunOptions().WithLocale(locale));
    return {run.ExitCode, run.Out, run.Err};
}

TEST(KolvexFormat, PrintsDisplayTexts) {
    // Each value gives one line. Patterns are written with "," for grouping and "." for decimals,
    // and the locale decides both the printed signs and how "2,5" is read. In the sections case -5
    // takes the second section; 0.04 rounds to 0.0 at one place and therefore prints the zero
    // section. 9007199254740993 is 2^53 + 1, which a double cannot hold, so the digits survive
    // only if the value stays an integer.
    struct Row {
        const char* Name;
        std::vector<std::string> Args;
        const char* Locale;
        const char* Out;
    } rows[] = {
        {"grouping", {"format", "#,##0.00", "1234.5", "-1", "0"}, "C", "1,234.50\n-1.00\n0.00\n"},
        {"decimal comma",
         {"format", "#,##0.00", "1234.5", "2,5"},
         "de_DE.UTF-8",
         "1.234,50\n2,50\n"},
        {"sections", {"format", "0.0;(0.0);'zero'", "-5", "0", "0.04"}, "C", "(5.0)\nzero\nzero\n"},
        {"big integers keep their digits",
         {"format", "#,##0", "9007199254740993"},
         "C",
         "9,007,199,254,740,993\n"},
        {"exponent", {"format", "0.00E+00", "0.000123"}, "C", "1.23E-04\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        const Result res = Kolvex(r.Args, r.Locale);
        EXPECT_EQ(res.Code, 0) << res.Err;
        EXPECT_EQ(res.Out, r.Out);
    }
}

TEST(KolvexFormat, BadInput) {
    // The valid 12 comes first, so one bad value among good ones is enough to fail the run. What
    // is printed for the 12 is not checked.
    Result r = Kolvex({"format", "0.00", "12", "abc"});
    EXPECT_NE(r.Code, 0);
    EXPECT_EQ(r.Err, "kolvex: 'abc' is not a valid number\n");
    r = Kolvex({"format", "0.00"});
    EXPECT_NE(r.Code, 0);
    EXPECT_EQ(r.Err, "kolvex: usage: kolvex format PATTERN VALUE...\n");
}

class KolvexQuery : public ::testing::Test {
protected:
    void SetUp() override {
        FDb = FDir.File("shop.sqlite");
        {
            // The inner block destroys the query and the connection object before removeDatabase
            // is called. Qt requires that order: a connection removed while still in use leaves
            // its queries without a valid one.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "cli.writer");
            db.setDatabaseName(QString::fromStdString(FDb));
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            // Row 2 holds a tab, double quotes and a null date, and row 3 a null price, so the
            // tests below meet escapes and empty cells.
            for (const char* sql :
                 {"CREATE TABLE items (id INTEGER, name TEXT, price REAL, added DATE)",
                  "INSERT INTO items VALUES (1, 'Pen', 1.5, '2024-03-05')",
                  "INSERT INTO items VALUES (2, 'Tab\tbed \"ink\"', 1234.25, NULL)",
                  "INSERT INTO items VALUES (3, 'Paper', NULL, '2023-12-31')"})
                ASSERT_TRUE(q.exec(sql)) << sql << q.lastError().text().toStdString();
        }
        QSqlDatabase::removeDatabase("cli.writer");
    }
    // The test framework builds a new fixture object for each test, so each has its own folder and
    // database file.
    vq::test::ScratchDir FDir;
    std::string FDb;
};

TEST_F(KolvexQuery, TableOfDisplayTexts) {
    const Result r = Kolvex({"query", "--db", FDb, "SELECT * FROM items ORDER BY id"});
    EXPECT_EQ(r.Code, 0) << r.Err;
    // Tabs separate the columns, so the tab inside row 2's name is written as a backslash and a
    // "t"; the quotes need no escape here. A null is an empty cell, which gives row 3 two tabs in
    // a row.
    EXPECT_EQ(r.Out, "id\tname\tprice\tadded\n"
                     "1\tPen\t1.5\t5 Mar 2024\n"
                     "2\tTab\\tbed \"ink\"\t1234.25\t\n"
                     "3\tPaper\t\t31 Dec 2023\n");
}

TEST_F(KolvexQuery, ParametersMasksAndJson) {
    const Result r = Kolvex(
        {"query", "--db", FDb, "SELECT id, name, price, added FROM items WHERE id >= :min",
         "--param", "min=2", "--mask", "price=#,##0.00", "--mask", "added=dd/mm/yyyy", "--json"},
        "de_DE.UTF-8");
    EXPECT_EQ(r.Code, 0) << r.Err;
    // The "/" in the date mask stands for the locale's date separator, so German settings print
    // 31.12.2023. JSON carries the display texts: numbers are quoted strings, and a null is an
    // empty string.
    EXPECT_EQ(r.Out, "[\n"
                     "  {\"id\": \"2\", \"name\": \"Tab\\tbed \\\"ink\\\"\", \"price\": "
                     "\"1.234,25\", \"added\": \"\"},\n"
                     "  {\"id\": \"3\", \"name\": \"Paper\", \"price\": \"\", \"added\": "
                     "\"31.12.2023\"}\n"
                     "]\n");
    // A value is bound, never spliced into the text.
    const Result none = Kolvex({"query", "--db", FDb, "SELECT id FROM items WHERE name = :n",
                                "--param", "n=x' OR '1'='1", "--json"});
    EXPECT_EQ(none.Code, 0) << none.Err;
    // Placed between quotes in the SQL, the value would make the condition true for all three
    // items. Bound, it is a name that no row has, and a result without rows is an empty array, not
    // an error.
    EXPECT_EQ(none.Out, "[]\n");
}

TEST_F(KolvexQuery, ParameterThatReadsAsNumberIsBoundAsNumber) {
    // typeof reports how SQLite received the value; no column is involved whose affinity could
    // convert it. "007" has to stay text, since as a number it would lose its zeros.
    struct Row {
        const char* Value;
        const char* Type;
    } rows[] = {{"5", "integer"}, {"-12", "integer"}, {"2.5", "real"}, {"1e3", "real"},
                {"007", "text"},  {"5a", "text"},     {"", "text"},    {"1.", "text"},
                {"+5", "text"},   {"DE", "text"},     {" 5", "text"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Value);
        const Result r = Kolvex({"query", "--db", FDb, "SELECT typeof(:v) AS t", "--param",
                                 std::string("v=") + row.Value});
        EXPECT_EQ(r.Code, 0) << r.Err;
        EXPECT_EQ(r.Out, std::string("t\n") + row.Type + "\n");
    }
}

// Bytes that a terminal would obey (ESC, BEL, NUL, DEL, C1 controls) are shown as JSON escapes.
TEST_F(KolvexQuery, ControlCharactersAreEscaped) {
    // char(155) is U+009B, a C1 control, and is escaped, while char(233) is a printable letter and
    // goes out as its two UTF-8 bytes. The "y" after char(0) shows that a NUL does not cut the
    // value short.
    const Result r =
        Kolvex({"query", "--db", FDb,
                "SELECT char(27) || '[31mred' || char(7) AS a, 'x' || char(0) || "
                "char(127) || 'y' AS b, char(155) || 'c' AS c, 'caf' || char(233) AS d"});
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(r.Out,
              "a\tb\tc\td\n\\u001b[31mred\\u0007\tx\\u0000\\u007fy\t\\u009bc\tcaf\xC3\xA9\n");
}

// An endless recursive query prints its rows as it goes; the test reads a few thousand of them
// and stops the program.
TEST_F(KolvexQuery, RowsArePrintedAsTheyCome) {
    QProcess p;
    p.start(KOLVEX_BINARY_DIR "/cli/kolvex",
            {"query", "--db", QString::fromStdString(FDb),
             "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c"});
    QByteArray out;
    // A wait ends the loop when 20 seconds pass without output or the program stops; the line
    // count below then fails. A program that gathered all rows before printing would end here with
    // nothing.
    while (out.count('\n') < 5000 && p.waitForReadyRead(20000))
        out += p.readAllStandardOutput();
    // Stopped before the checks, because ASSERT_GE leaves the test when it fails and the query has
    // no last row.
    p.kill();
    p.waitForFinished();
    ASSERT_GE(out.count('\n'), 5000);
    EXPECT_TRUE(out.startsWith("x\n1\n2\n3\n")) << out.left(40).toStdString();
}

TEST_F(KolvexQuery, CsvFile) {
    // The flag mask gives the words for true and false. In the code mask the backslash makes "#" a
    // literal character, so a code of 7 prints as #007. The line break inside a remark is escaped,
    // which keeps each record on one line.
    const Result r = Kolvex({"query", "--csv", KOLVEX_TEST_DATA "/csv/inferred.csv", "--mask",
                             "price=0.000", "--mask", "flag=yes;no", "--mask", "code=!\\#000"});
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(r.Out, "id\tprice\twhen\tflag\tcode\tbig\tstamp\tnothing\tremark\n"
                     "1\t2.500\t5 Mar 2024\tyes\t#007\t5000000000\t5 Mar 2024 14:07:00\t\tplain\n"
                     "2\t-0.125\t31 Dec 1999\tno\t#010\t1\t5 Mar 2024\t\twith \"quotes\", a "
                     "comma\\r\\nand a line break\n"
                     "3\t7.000\t29 Feb 2000\tno\t#123\t2\t5 Mar 2024 08:00:00\t\t\n");
}

TEST_F(KolvexQuery, ErrorsAreOneLine) {
    struct Row {
        const char* Name;
        std::vector<std::string> Args;
        std::string Err;
    } rows[] = {
        {"no source",
         {"query"},
         "kolvex: usage: kolvex query (--db FILE.sqlite SQL | --csv FILE.csv) [--param "
         "NAME=VALUE ...] [--mask FIELD=FORMAT ...] [--json]\n"},
        {"writing statement",
         {"query", "--db", FDb, "DELETE FROM items"},
         "kolvex: Only queries that read are allowed, not DELETE (query: DELETE FROM items)\n"},
        {"driver error",
         {"query", "--db", FDb, "SELECT nope FROM items"},
         "kolvex: no such column: nope (query: SELECT nope FROM items)\n"},
        {"query of several lines",
         {"query", "--db", FDb, "SELECT nope\r\n  FROM items"},
         "kolvex: no such column: nope (query: SELECT nope FROM items)\n"},
        {"unknown field for a mask",
         {"query", "--db", FDb, "SELECT id FROM items", "--mask", "nope=0"},
         "kolvex: Field 'nope' not found\n"},
        {"missing parameter",
         {"query", "--db", FDb, "SELECT id FROM items WHERE id = :id"},
         "kolvex: No value for parameter 'id' (query: SELECT id FROM items WHERE id = :id)\n"},
        {"parameter given twice",
         {"query", "--db", FDb, "SELECT :a", "--param", "a=1", "--param", "a=2"},
         "kolvex: --param a is given twice\n"},
        {"bad parameter",
         {"query", "--db", FDb, "SELECT 1", "--param", "=1"},
         "kolvex: --param needs NAME=VALUE, not \"=1\"\n"},
        {"parameters with CSV",
         {"query", "--csv", "x.csv", "--param", "a=1"},
         "kolvex: --param needs a query (--db)\n"},
        {"folder as database",
         {"query", "--db", "/tmp", "SELECT 1"},
         "kolvex: Database file '/tmp' is not a regular file\n"},
        {"folder as CSV", {"query", "--csv", "/tmp"}, "kolvex: /tmp: not a regular file\n"},
        {"missing database",
         {"query", "--db", "/nonexistent/x.sqlite", "SELECT 1"},
         "kolvex: Database file '/nonexistent/x.sqlite' does not exist\n"},
        {"malformed CSV",
         {"query", "--csv", KOLVEX_TEST_DATA "/csv/unclosed.csv"},
         "kolvex: " KOLVEX_TEST_DATA "/csv/unclosed.csv:3: unclosed quoted field\n"},
        {"unknown option",
         {"query", "--db", FDb, "SELECT 1", "--fast"},
         "kolvex: unknown option --fast; usage: kolvex query (--db FILE.sqlite SQL | --csv "
         "FILE.csv) [--param NAME=VALUE ...] [--mask FIELD=FORMAT ...] [--json]\n"},
    };
    // The query of several lines shows how messages stay on one line: its line break and the
    // blanks after it become a single space. For --param with --csv the complaint is about the
    // option, not about the file x.csv.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        const Result res = Kolvex(r.Args);
        EXPECT_NE(res.Code, 0);
        EXPECT_EQ(res.Err, r.Err);
        // Not even the header line may go out when a run fails, so a reader of the output never
        // takes a failure for an empty result.
        EXPECT_EQ(res.Out, "");
    }
    // The refused statement changed nothing.
    const Result count = Kolvex({"query", "--db", FDb, "SELECT count(*) AS n FROM items"});
    EXPECT_EQ(count.Out, "n\n3\n");
}

} // namespace
