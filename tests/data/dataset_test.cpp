// The three data sets over a real SQLite file made here: the SQL data set (its own read-only
// connection and a host connection), the item-model adapter and the in-memory data set.
#include "kolvex/data/csvreader_p.h"
#include "kolvex/data/itemmodeldataset.h"
#include "kolvex/data/memorydataset.h"
#include "kolvex/data/sqldataset.h"
#include "kolvex/platform/exception.h"
#include "support/locale.h"
#include "support/scratch_dir.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QSqlResult>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <functional>

namespace vq {
namespace {

using Table = std::vector<std::vector<std::string>>;

// The display texts of every record, first line the display labels.
Table Walk(TDataSet& ds) {
    // The walk moves the data set's own cursor and leaves it at the end, so a caller that reads
    // fields afterwards has to call First again. On the SQL data set First runs the query again,
    // which makes a second walk possible there too.
    Table t;
    std::vector<std::string> labels;
    for (int i = 0; i < ds.GetFieldCount(); ++i)
        labels.push_back(ds.GetField(i).GetDisplayLabel());
    // The labels go in before any record, so an empty result gives a table of one row, not an
    // empty table.
    t.push_back(labels);
    for (ds.First(); !ds.Eof(); ds.Next()) {
        std::vector<std::string> row;
        for (int i = 0; i < ds.GetFieldCount(); ++i)
            row.push_back(ds.GetField(i).GetDisplayText());
        t.push_back(row);
    }
    return t;
}

// Reads the fields and not the records, so it neither moves the cursor nor depends on where it
// stands.
std::vector<std::string> ClassNames(const TDataSet& ds) {
    std::vector<std::string> names;
    for (int i = 0; i < ds.GetFieldCount(); ++i)
        names.push_back(ds.GetField(i).ClassName());
    return names;
}

// The declared type of a column decides which field class the tests expect for it. SQLite accepts
// names such as MONEY, MEMO and GRAPHIC and gives them numeric affinity, so text that is no
// number, like '1815-12-10' in a DATE column, is stored as text. VARCHAR has text affinity, which
// keeps the zeros of '007'.
const char* const kSchema = "CREATE TABLE people (id INTEGER PRIMARY KEY, name TEXT, born DATE, "
                            "salary REAL, bonus MONEY, active BOOLEAN, note MEMO, photo GRAPHIC, "
                            "updated DATETIME, start TIME, code VARCHAR(10))";

// The expected walk over the rows that SetUp inserts, in the en_US formats of the fixture. Large
// objects show a marker instead of their content: upper case when there is a value, mixed case
// when the column is null. So record 2 shows (Memo), and record 3, whose note is "x", shows
// (MEMO).
const Table kPeople = {
    {"id", "name", "born", "salary", "bonus", "active", "note", "photo", "updated", "start",
     "code"},
    {"1", "Ada Lovelace", "12/10/1815", "52000.5", "$1,234.50", "True", "(MEMO)", "(GRAPHIC)",
     "3/5/2024 2:07:09 PM", "8:30:00 AM", "007"},
    {"2",
     "J\xc3\xb6rg M\xc3\xbc"
     "ller",
     "5/17/1990", "0", "($20.00)", "False", "(Memo)", "(Graphic)", "", "", ""},
    // A date column holding text that is no date shows the text as stored.
    {"3", "", "unknown", "", "", "", "(MEMO)", "(Graphic)", "", "", ""},
};

// Gives each test a fresh database file with three people in it. The connection that writes the
// file stays open for the whole test: tests add tables through it, and some hand it to a data set
// as the host's connection.
class DataSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        FFile = FDir.File("people.sqlite");
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", kWriter);
        db.setDatabaseName(QString::fromStdString(FFile));
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        Exec(kSchema);
        QSqlQuery q(db);
        q.prepare("INSERT INTO people VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // A default-constructed QVariant is bound as SQL NULL.
        const QVariant null;
        // The rows behind kPeople, one value for each of the eleven columns and in their order.
        // Some values are plain on purpose: dates are ISO text, the boolean is 1 or 0 and one
        // bonus is the integer -20, so the typing has to come from the declared columns. The photo
        // is given with its length of 6 because it is bytes, not text.
        const QList<QVariantList> rows = {
            {1, "Ada Lovelace", "1815-12-10", 52000.5, 1234.5, 1, "First programmer",
             QByteArray("\x89PNG\r\n", 6), "2024-03-05 14:07:09", "08:30:00", "007"},
            {2, QString::fromUtf8("J\xc3\xb6rg M\xc3\xbcller"), "1990-05-17", 0.0, -20, 0, null,
             null, null, null, null},
            {3, null, "unknown", null, null, null, "x", null, null, null, null},
        };
        // The statement is prepared once and run for each row; as all eleven positions are bound
        // anew, no value of the row before is left over.
        for (const QVariantList& row : rows) {
            for (int i = 0; i < row.size(); ++i)
                q.bindValue(i, row[i]);
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
    }

    void TearDown() override {
        // The false keeps Qt from opening the connection just to look it up. The handle is a
        // temporary that ends with this statement, so no handle is left when the next line removes
        // the connection; Qt warns about removing one that is still in use.
        QSqlDatabase::database(kWriter, false).close();
        QSqlDatabase::removeDatabase(kWriter);
    }

    void Exec(const char* sql) {
        QSqlQuery q(QSqlDatabase::database(kWriter, false));
        // A failed ASSERT leaves this function and not the test that called it, so the test goes
        // on with a recorded failure. ASSERT also needs a function that returns void.
        ASSERT_TRUE(q.exec(sql)) << sql << ": " << q.lastError().text().toStdString();
    }

    int Scalar(const char* sql) {
        QSqlQuery q(QSqlDatabase::database(kWriter, false));
        // EXPECT is used because ASSERT cannot leave a function that returns a value. After a
        // failure the value is an invalid QVariant, which converts to 0.
        EXPECT_TRUE(q.exec(sql) && q.next()) << sql;
        return q.value(0).toInt();
    }

    // Opens the file data set; the error text when it fails, "" when it opens.
    std::string OpenError(TVQSqlDataSet& ds) {
        // Other exception types are not caught here, so they fail the test instead of being taken
        // for an error text.
        try {
            ds.Open();
        } catch (const EDatabaseError& e) {
            return e.what();
        }
        return {};
    }

    static constexpr const char* kWriter = "test.writer";
    // Sets the en_US formats that the texts in kPeople are written in, such as 12/10/1815 and
    // $1,234.50. The members outlive TearDown, so the connection is closed before FDir is
    // destroyed.
    test::ScopedFormatSettings FSettings{"en_US"};
    test::ScratchDir FDir;
    std::string FFile;
};

TEST_F(DataSetTest, SqlFileReadsTypedFieldsAndDisplayTexts) {
    TVQSqlDataSet ds;
    ds.SetDatabaseFile(FFile);
    ds.SetSQL("SELECT * FROM people ORDER BY id");
    ds.Open();
    // One class for each column of kSchema, in its order. MONEY becomes a currency field, while
    // REAL stays a float.
    EXPECT_EQ(ClassNames(ds), (std::vector<std::string>{
                                  "TIntegerField", "TStringField", "TDateField", "TFloatField",
                                  "TCurrencyField", "TBooleanField", "TMemoField", "TGraphicField",
                                  "TDateTimeField", "TTimeField", "TStringField"}));
    // The size comes from the declaration VARCHAR(10), not from the stored text, which is three
    // characters long.
    EXPECT_EQ(ds.FieldByName("code").GetSize(), 10);
    // The count is asked for before the walk, so it cannot come from records already read.
    EXPECT_EQ(ds.GetRecordCount(), 3);
    EXPECT_EQ(Walk(ds), kPeople);
    // Large objects keep their bytes and text.
    ds.First();
    // The cast is unchecked and relies on photo being a blob field, as the class names above
    // expect. The length of 6 is part of the comparison, so a value cut short would show.
    EXPECT_EQ(static_cast<TBlobField&>(ds.FieldByName("photo")).GetAsBytes(),
              std::string("\x89PNG\r\n", 6));
    EXPECT_EQ(ds.FieldByName("note").GetAsString(), "First programmer");
    // Date-times count days from 1899-12-30, so earlier dates are negative. From 1815-12-10 to
    // 1899-12-10 are 84 years with 21 leap days, 30681 days, and 20 more lead to the 30th: 30701.
    EXPECT_DOUBLE_EQ(ds.FieldByName("born").GetAsDateTime(), -30701); // 1815-12-10
}

// What a walk sees of every field: its display text, the value's kind and the value as text.
Table Values(TDataSet& ds) {
    // The class names are the first row, so two data sets whose fields differ in type compare as
    // different even when their texts agree. It also means that the table has one row more than
    // there are records.
    Table t = {ClassNames(ds)};
    for (ds.First(); !ds.Eof(); ds.Next()) {
        std::vector<std::string> row;
        for (int i = 0; i < ds.GetFieldCount(); ++i) {
            const Variant v = ds.GetField(i).GetValue();
            // The kind is written beside the text because a null and an empty text look the same
            // in the other two parts. A null skips AsString and leaves the last part empty.
            row.push_back(ds.GetField(i).GetDisplayText() + "|" +
                          std::to_string(static_cast<int>(v.Type())) + "|" +
                          (v.IsNull() ? "" : v.AsString()));
        }
        t.push_back(row);
    }
    return t;
}

TEST_F(DataSetTest, SqliteReadDirectlyGivesWhatQtSqlGives) {
    // Values stored in other classes than their columns declare, as SQLite allows.
    Exec("CREATE TABLE mixed (i INTEGER, r REAL, t TEXT, d DATE, b BOOLEAN, m MONEY, s CHAR(3))");
    // Column affinity changes some of these on the way in: 3 becomes a real, 42 and 7 become text,
    // and '12.5' in the MONEY column becomes the number 12.5. 'abc' in the INTEGER column and
    // 'true' in the BOOLEAN one cannot be converted and stay text.
    Exec("INSERT INTO mixed VALUES ('abc', 3, 42, 2460000.5, 'true', '12.5', 7)");
    // 1.5 stays a real in the INTEGER column because converting it would lose the fraction, 'x'
    // stays text in the REAL one, and the blob X'414243' stays a blob in the CHAR one.
    Exec("INSERT INTO mixed VALUES (1.5, 'x', 2.25, 1700000000, 'no', 3, X'414243')");
    // The integer is the largest that 64 bits hold, which a detour through double would round. The
    // date has the right shape but is no day of the calendar. The two empty texts stand beside a
    // NULL, so the two must be kept apart.
    Exec("INSERT INTO mixed VALUES (9223372036854775807, -0.0, '', '2024-02-30', 2, NULL, '')");
    struct Query {
        const char* Sql;
        std::vector<std::pair<std::string, Variant>> Params;
        // Whether the data set is expected to read this query without Qt when it is asked to.
        bool Direct;
    };
    // Each query returns at least one record. The join pairs people 2 and 3 with the three mixed
    // rows, giving six records. In the date query the value 0 is 1899-12-30, so as ISO text only
    // '1815-12-10' sorts before it and one record is left.
    const std::vector<Query> queries = {
        {"SELECT * FROM people ORDER BY id", {}, true},
        {"SELECT * FROM mixed", {}, true},
        {"SELECT p.name AS \"who\", m.* FROM people p, mixed m WHERE p.id >= :low",
         {{"low", 2}},
         true},
        {"SELECT name FROM people WHERE name = ? OR salary > ?",
         {{"1", "Ada Lovelace"}, {"2", 1.5}},
         true},
        // Columns of expressions take their types from Qt's driver.
        {"SELECT id * 2, upper(name) FROM people", {}, false},
        // Dates are bound through Qt's driver, in its text form.
        {"SELECT id FROM people WHERE born < :d", {{"d", Variant::FromDateTime(0)}}, false},
    };
    for (const Query& q : queries) {
        // Index 0 holds what came through Qt Sql and index 1 what came with direct reading
        // switched on.
        Table seen[2];
        for (int direct = 0; direct < 2; ++direct) {
            TVQSqlDataSet ds;
            ds.SetDatabaseFile(FFile);
            ds.SetSqliteDirect(direct == 1);
            ds.SetSQL(q.Sql);
            for (const auto& [name, value] : q.Params)
                ds.SetParam(name, value);
            ds.Open();
            // The switch is a request, not a promise: with it on, a query marked false still goes
            // through Qt, and with it off nothing is read directly.
            EXPECT_EQ(ds.ReadsSqliteDirectly(), direct == 1 && q.Direct) << q.Sql;
            seen[direct] = Values(ds);
            // Walked twice: going back to the start runs the statement again.
            EXPECT_EQ(Values(ds), seen[direct]) << q.Sql;
            // One is taken off for the row of class names that Values puts first.
            EXPECT_EQ(ds.GetRecordCount(), static_cast<int>(seen[direct].size()) - 1) << q.Sql;
        }
        // More than one row means at least one record. Without this check two empty results would
        // agree and prove nothing about the values.
        EXPECT_GT(seen[0].size(), 1u) << q.Sql;
        EXPECT_EQ(seen[1], seen[0]) << q.Sql;
    }
}

// 0.1 + 0.2 and 13.5 * 1.19 are the classic doubles that do not add up: amounts read from
// DECIMAL, NUMERIC and MONEY columns, and REAL columns marked Currency, are the currency variant.
TEST_F(DataSetTest, AmountsAreReadExactlyToFourPlaces) {
    // The columns differ in how they declare an amount: two decimal places, no scale at all,
    // MONEY, a plain REAL, and a DECIMAL with six places, more than the four a currency value
    // keeps.
    Exec("CREATE TABLE amounts (d DECIMAL(10,2), n NUMERIC, m MONEY, r REAL, wide DECIMAL(12,6))");
    Exec("INSERT INTO amounts VALUES (0.1, 0.1, 0.1, 0.1, 0.1)");
    // 16.065 has three decimal places and sits in the NUMERIC column, which states no scale, so
    // its last digit shows whether four places really are kept.
    Exec("INSERT INTO amounts VALUES (0.2, 16.065, 0.2, 0.2, 0.2)");
    for (const bool direct : {false, true}) {
        SCOPED_TRACE(direct ? "read directly" : "read through Qt Sql");
        TVQSqlDataSet ds;
        ds.SetDatabaseFile(FFile);
        ds.SetSqliteDirect(direct);
        ds.SetSQL("SELECT d, n, m, r, wide, r * 1 AS computed FROM amounts");
        // Set before Open, since the type of the field is settled when the data set opens. r * 1
        // is an expression without a declared type, so this setting is what makes it an amount;
        // the bare r beside it stays a double.
        ds.FieldSettings("computed").Currency = true;
        ds.Open();
        // The sums start as unassigned variants, so the type of each result comes from the values
        // added, which is what the type checks below rely on.
        Variant sums[6];
        // No First is needed, as Open leaves the cursor on the first record.
        for (; !ds.Eof(); ds.Next())
            for (int i = 0; i < 6; ++i)
                sums[i] = sums[i] + ds.GetField(i).GetValue();
        EXPECT_EQ(ds.GetField(0).GetDataType(), ftBCD);
        EXPECT_EQ(ds.GetField(4).GetDataType(), ftFloat); // six places would be cut
        // These are d, m and the computed column. A currency is a whole number of ten-thousandths,
        // so 0.1 + 0.2 is 1000 + 2000 = 3000 exactly.
        for (const int exact : {0, 2, 5}) {
            EXPECT_EQ(sums[exact].Type(), varCurrency) << exact;
            EXPECT_EQ(sums[exact].AsCurrency(), Currency::FromScaled(3000)) << exact;
        }
        // 0.1 + 16.065 is 16.165, or 1000 + 160650 in ten-thousandths.
        EXPECT_EQ(sums[1].AsCurrency(), Currency::FromScaled(161650));
        EXPECT_EQ(sums[3].Type(), varDouble);
        // The control: in doubles 0.1 + 0.2 gives 0.30000000000000004, so the REAL column that is
        // not marked does show the error.
        EXPECT_NE(sums[3].AsDouble(), 0.3);
        ds.First();
        ds.Next();
        // The cursor is on the second record, where n is 16.065. Doubled it is 32.13, or 321300
        // ten-thousandths, so the amount stays exact through a multiplication as well.
        EXPECT_EQ(ds.FieldByName("n").GetValue() * Variant(2),
                  Variant(Currency::FromScaled(321300)));
    }
    // Only numbers can be amounts.
    TVQSqlDataSet ds;
    ds.SetDatabaseFile(FFile);
    ds.SetSQL("SELECT name FROM people");
    ds.FieldSettings("name").Currency = true;
    EXPECT_THROW(ds.Open(), EDatabaseError);
    // A failed open leaves the data set closed, not half open.
    EXPECT_FALSE(ds.GetActive());
}

TEST_F(DataSetTest, SqlCursorRules) {
    TVQSqlDataSet ds;
    ds.SetDatabaseFile(FFile);
    ds.SetSQL("SELECT id FROM people ORDER BY id");
    ds.Open();
    // The reference is kept for the whole test. It follows the cursor, so it reads a different
    // record after each move without being looked up again.
    TField& id = ds.FieldByName("ID"); // names ignore case
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(ds.GetRecNo(), 1);
    ds.Next();
    ds.Next();
    EXPECT_EQ(id.GetAsInteger(), 3);
    ds.Next();
    EXPECT_TRUE(ds.Eof());
    // At the end the record number stays that of the last record; it does not become 4.
    EXPECT_EQ(ds.GetRecNo(), 3);
    // Past the last record there is no current value, so the field reads as null instead of
    // repeating the 3.
    EXPECT_TRUE(id.IsNull());
    ds.Next(); // stays at the end
    EXPECT_TRUE(ds.Eof());
    // Forward only: First runs the query again, Prior is refused.
    ds.First();
    // The same field object is read after the query has run again, so a rerun must not replace the
    // fields.
    EXPECT_EQ(id.GetAsInteger(), 1);
    EXPECT_FALSE(ds.Eof());
    ds.Next();
    // Caught by hand and not with EXPECT_THROW, because the text of the message is checked too;
    // the ADD_FAILURE covers the case that nothing is thrown.
    try {
        ds.Prior();
        ADD_FAILURE() << "Prior on a forward-only data set";
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Operation not allowed on a unidirectional dataset");
    }
    // FindField reports an unknown name with a null pointer, FieldByName with an exception.
    EXPECT_EQ(ds.FindField("nope"), nullptr);
    try {
        ds.FieldByName("nope");
        ADD_FAILURE();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Field 'nope' not found");
    }
    // Once the data set has a name, its messages begin with it, so an application with several
    // data sets can tell which one failed.
    ds.SetName("People");
    try {
        ds.FieldByName("nope");
        ADD_FAILURE();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "People: Field 'nope' not found");
    }
    // Fields and their settings survive closing and opening again.
    id.SetDisplayFormat("000");
    ds.Close();
    // A closed data set counts as having no records, but moving its cursor is an error.
    EXPECT_EQ(ds.GetRecordCount(), 0);
    EXPECT_THROW(ds.First(), EDatabaseError);
    ds.Open();
    // The addresses are compared: opening again must reuse the field object, as code may hold
    // references to it. The format set before closing then turns 1 into 001.
    EXPECT_EQ(&ds.FieldByName("id"), &id);
    EXPECT_EQ(id.GetDisplayText(), "001");
}

TEST_F(DataSetTest, SqlEmptyResult) {
    TVQSqlDataSet ds;
    ds.SetDatabaseFile(FFile);
    ds.SetSQL("SELECT name FROM people WHERE id > 100");
    ds.Open();
    // With no records the cursor is at the beginning and at the end at once, and the record number
    // is 0, since numbering starts at 1.
    EXPECT_TRUE(ds.Eof());
    EXPECT_TRUE(ds.Bof());
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_EQ(ds.GetRecNo(), 0);
    EXPECT_EQ(ds.GetRecordCount(), 0);
    // The field exists without any record, so it comes from the columns of the query, and reading
    // it gives an empty text instead of an error.
    EXPECT_EQ(ds.GetFieldCount(), 1);
    EXPECT_EQ(ds.FieldByName("name").GetDisplayText(), "");
}

TEST_F(DataSetTest, QueriesEndingInCommentsOpenAndCount) {
    // The record count needs a query of its own, built around this text. Anything added on the
    // same line after a trailing "-- all" would be part of the comment, and a semicolon in the
    // middle would end the statement early. The last row has a line comment and neither a
    // semicolon nor a line break to end it.
    struct Row {
        const char* Name;
        const char* Sql;
    } rows[] = {
        {"plain", "SELECT id FROM people"},
        {"semicolon", "SELECT id FROM people;"},
        {"comment after the semicolon", "SELECT id FROM people; -- all of them"},
        {"block comment after the semicolon", "SELECT id FROM people; /* all */"},
        {"line comment without semicolon", "SELECT id FROM people -- all"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        TVQSqlDataSet ds;
        ds.SetDatabaseFile(FFile);
        ds.SetSQL(r.Sql);
        ds.Open();
        EXPECT_EQ(ds.GetRecordCount(), 3);
    }
}

TEST_F(DataSetTest, ParametersAreBoundNeverSpliced) {
    TVQSqlDataSet ds;
    ds.SetDatabaseFile(FFile);
    ds.SetSQL("SELECT id FROM people WHERE name = :name OR born = :born");
    // The names come without their colon and in the order in which the text uses them.
    EXPECT_EQ(ds.GetParamNames(), (std::vector<std::string>{"name", "born"}));
    // As a bound value this is just a name that nobody has. Written into the text it would make
    // the condition true for each record, and the result would not be empty.
    ds.SetParam("name", "x' OR '1'='1");
    // A name may be given with or without its colon. A comparison with NULL is never true in SQL,
    // so this half of the condition finds nothing either.
    ds.SetParam(":born", Variant::Null());
    ds.Open();
    EXPECT_TRUE(ds.IsEmpty());
    ds.Close();
    // Null is a value and counts as one; a parameter that was never set is an error, as the table
    // further down shows. New values take effect at the next Open.
    ds.SetParam("name", Variant::Null());
    // The born column holds ISO text, so the equality can hold only if the date is bound in that
    // same form. It then finds person 2.
    ds.SetParam("born", Variant::FromDateTime(EncodeDate(1990, 5, 17))); // bound as ISO text
    ds.Open();
    EXPECT_EQ(ds.FieldByName("id").GetAsInteger(), 2);
    EXPECT_EQ(ds.GetRecordCount(), 1); // the count query binds the same values
    ds.Close();

    TVQSqlDataSet positional;
    positional.SetDatabaseFile(FFile);
    positional.SetSQL("SELECT count(*) AS n FROM people WHERE id >= ? AND id <= ?");
    // Parameters written as question marks are named by their position, counted from 1. Ids 2 and
    // 3 lie in the range, so the count is 2.
    positional.SetParam("1", 2);
    positional.SetParam("2", 3);
    positional.Open();
    EXPECT_EQ(positional.FieldByName("n").GetAsInteger(), 2);

    // SQLite's "@name" and "$name" are parameters as well, bound by name.
    TVQSqlDataSet signs;
    signs.SetDatabaseFile(FFile);
    signs.SetSQL("SELECT count(*) AS n FROM people WHERE id >= @low AND id <= $high");
    EXPECT_EQ(signs.GetParamNames(), (std::vector<std::string>{"low", "high"}));
    // The sign is optional here as well: one value is set with it and one without, and both are
    // found. Ids 1 and 2 are counted.
    signs.SetParam("@low", 1);
    signs.SetParam("high", 2);
    signs.Open();
    EXPECT_EQ(signs.FieldByName("n").GetAsInteger(), 2);
    // The query returns one record that holds the number 2, so the record count is 1 and not 2.
    EXPECT_EQ(signs.GetRecordCount(), 1);

    // Names and values must match in both directions: a parameter without a value and a value
    // without a parameter both stop the opening. So a misspelt parameter name is reported and does
    // not quietly change the result.
    struct Row {
        const char* Name;
        const char* Sql;
        std::vector<std::pair<std::string, Variant>> Params;
        const char* Error;
    } rows[] = {
        {"missing value",
         "SELECT * FROM people WHERE id = :id",
         {},
         "No value for parameter 'id' (query: SELECT * FROM people WHERE id = :id)"},
        {"value without parameter",
         "SELECT * FROM people",
         {{"id", 1}},
         "Parameter 'id' is not used by the query (query: SELECT * FROM people)"},
        {"colon inside a string is no parameter",
         "SELECT '10:30' AS t",
         {{"30", 1}},
         "Parameter '30' is not used by the query (query: SELECT '10:30' AS t)"},
        {"missing positional value",
         "SELECT * FROM people WHERE id = ?",
         {},
         "No value for parameter '1' (query: SELECT * FROM people WHERE id = ?)"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        TVQSqlDataSet bad;
        bad.SetDatabaseFile(FFile);
        bad.SetSQL(r.Sql);
        for (const auto& [n, v] : r.Params)
            bad.SetParam(n, v);
        EXPECT_EQ(OpenError(bad), r.Error);
        EXPECT_FALSE(bad.GetActive());
    }
}

// A driver that cannot prepare statements: Qt would write bound values into the text it runs.
// It notes every text it is asked to run and answers with one text column and no rows.
class TextOnlyResult : public QSqlResult {
public:
    // Keeps a reference to the caller's list, which therefore has to outlive each result.
    TextOnlyResult(const QSqlDriver* driver, QStringList& texts)
        : QSqlResult(driver), FTexts(texts) {}

protected:
    // Qt calls this with the final text of a statement. For a driver without prepared statements
    // the bound values would already be written into that text, which is why the text is what gets
    // recorded.
    bool reset(const QString& query) override {
        FTexts << query;
        // Marks the statement as one that returns records and has run; without both marks Qt would
        // not let the query be read.
        setSelect(true);
        setActive(true);
        return true;
    }
    // One column is enough for the data set to make a field when it opens.
    QSqlRecord record() const override {
        QSqlRecord r;
        r.append(QSqlField(QStringLiteral("name"), QMetaType(QMetaType::QString)));
        return r;
    }
    QVariant data(int) override { return {}; }
    bool isNull(int) override { return true; }
    // No position can be reached, here or in the two functions below, and that is how the result
    // comes to have no records.
    bool fetch(int) override { return false; }
    bool fetchFirst() override { return false; }
    bool fetchLast() override { return false; }
    // Qt's value for a size that the driver cannot report.
    int size() override { return -1; }
    int numRowsAffected() override { return 0; }

private:
    QStringList& FTexts;
};

class TextOnlyDriver : public QSqlDriver {
public:
    explicit TextOnlyDriver(QStringList& texts) : FTexts(texts) {}
    // Refusing each feature includes prepared queries and both kinds of placeholder. That is what
    // makes Qt fall back to writing values into the text.
    bool hasFeature(DriverFeature) const override { return false; }
    bool open(const QString&, const QString&, const QString&, const QString&, int,
              const QString&) override {
        // The base class keeps the open state; without this call the connection would count as
        // closed although open returned true.
        setOpen(true);
        return true;
    }
    void close() override { setOpen(false); }
    // The query that asks for the result takes ownership of it, hence the plain new.
    QSqlResult* createResult() const override { return new TextOnlyResult(this, FTexts); }

private:
    QStringList& FTexts;
};

TEST(SqlDataSet, DriversThatCannotBindGetNoParameters) {
    // Declared outside the block because the driver and its results write into it until the
    // connection is removed at the end.
    QStringList texts;
    {
        // The connection takes ownership of the driver. The block around it ends the handle and
        // both data sets before removeDatabase runs, as a connection must not be in use when it is
        // removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(new TextOnlyDriver(texts), "test.textonly");
        ASSERT_TRUE(db.open());
        TVQSqlDataSet ds;
        ds.SetConnectionName("test.textonly");
        ds.SetSQL("SELECT name FROM people WHERE name = :name");
        ds.SetParam("name", "x' OR '1'='1");
        try {
            ds.Open();
            ADD_FAILURE() << "opened with a value spliced into the text";
        } catch (const EDatabaseError& e) {
            EXPECT_STREQ(e.what(), "The database driver cannot bind parameters (query: SELECT "
                                   "name FROM people WHERE name = :name)");
        }
        // The refusal has to come before anything runs: a driver that had seen any text at all
        // would have left it here.
        EXPECT_TRUE(texts.isEmpty()) << texts.join('|').toStdString();
        // Without parameters there is nothing to splice.
        TVQSqlDataSet plain;
        plain.SetConnectionName("test.textonly");
        plain.SetSQL("SELECT name FROM people");
        plain.Open();
        EXPECT_TRUE(plain.IsEmpty());
        // The whole list is compared, so opening and asking IsEmpty must together have run the
        // text exactly once and unchanged.
        EXPECT_EQ(texts, QStringList{"SELECT name FROM people"});
    }
    QSqlDatabase::removeDatabase("test.textonly");
}

TEST_F(DataSetTest, NothingIsEverWritten) {
    const int before = Scalar("SELECT count(*) FROM people");
    // Two kinds of message show two steps of the text check. A statement that starts with a word
    // other than a reading one is refused by that first word, written in capitals even for
    // "update". One that starts with SELECT or WITH is searched further, and the word found inside
    // it is named.
    struct Row {
        const char* Name;
        const char* Sql;
        const char* Error;
    } rows[] = {
        {"insert", "INSERT INTO people (id) VALUES (9)",
         "Only queries that read are allowed, not INSERT"},
        {"delete", "DELETE FROM people", "Only queries that read are allowed, not DELETE"},
        {"update", "update people set name = 'x'",
         "Only queries that read are allowed, not UPDATE"},
        {"second statement", "SELECT 1; DROP TABLE people", "Only one statement is allowed"},
        {"writing common table expression", "WITH t AS (SELECT 1) DELETE FROM people",
         "Only queries that read are allowed; the query contains DELETE"},
        {"pragma", "PRAGMA user_version = 5", "Only queries that read are allowed, not PRAGMA"},
        {"attach", "ATTACH 'other.sqlite' AS o", "Only queries that read are allowed, not ATTACH"},
        {"select into", "SELECT * INTO copy FROM people",
         "Only queries that read are allowed; the query contains INTO"},
        {"empty", "  -- nothing\n", "Empty query"},
        {"native pointer", "SELECT hex(fts3_tokenizer('simple'))",
         "The function fts3_tokenizer() is not allowed"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        // Each query is tried on a file and on the host's connection, which is able to write. The
        // message must be the same for both, so the refusal there does not depend on a read-only
        // connection.
        for (bool host : {false, true}) {
            TVQSqlDataSet ds;
            if (host)
                ds.SetConnectionName(kWriter);
            else
                ds.SetDatabaseFile(FFile);
            ds.SetSQL(r.Sql);
            EXPECT_EQ(OpenError(ds), std::string(r.Error) + " (query: " + r.Sql + ")");
        }
    }
    // A quoted name passes the text check; on a connection of its own the data set has SQLite's
    // authorizer refuse it (a host's connection keeps the host's own settings).
    for (const char* sql :
         {"SELECT hex(\"fts3_tokenizer\"('simple'))", "SELECT hex(`fts3_tokenizer`('simple'))",
          "SELECT hex([fts3_tokenizer]('simple')) AS p FROM people"}) {
        TVQSqlDataSet ds;
        ds.SetDatabaseFile(FFile);
        ds.SetSQL(sql);
        EXPECT_EQ(OpenError(ds),
                  std::string("The function fts3_tokenizer() is not allowed (query: ") + sql + ")");
    }
    EXPECT_EQ(Scalar("SELECT count(*) FROM people"), before);
    EXPECT_EQ(Scalar("PRAGMA user_version"), 0);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(FDir.File("other.sqlite"))));
    // Words inside strings, quoted names and comments do not count, nor function calls.
    TVQSqlDataSet ok;
    ok.SetDatabaseFile(FFile);
    // Each forbidden word sits where it does no harm: replace as a function, update as a quoted
    // alias, DELETE in a string, INSERT and DROP in comments. The semicolon at the end starts no
    // second statement.
    ok.SetSQL("SELECT replace(name, 'a', 'b') AS \"update\", 'DELETE' AS w -- INSERT\n"
              "FROM people /* DROP */ WHERE id = 1;");
    ok.Open();
    // replace is case-sensitive, so the capital A stays and the two small ones change.
    EXPECT_EQ(ok.FieldByName("update").GetDisplayText(), "Adb Lovelbce");
    EXPECT_EQ(ok.FieldByName("w").GetDisplayText(), "DELETE");
    // Columns named like writing statements are only names.
    ok.Close();
    // set is a keyword in SQLite and needs its quotes; copy and lock are not keywords there and
    // may stand bare, so the text check meets them as plain words.
    Exec("CREATE TABLE stock (copy INTEGER, \"set\" TEXT, lock INTEGER)");
    Exec("INSERT INTO stock VALUES (2, 'a', 0)");
    TVQSqlDataSet names;
    names.SetDatabaseFile(FFile);
    names.SetSQL("SELECT copy, \"set\", lock FROM stock WHERE lock = 0");
    names.Open();
    EXPECT_EQ(names.FieldByName("copy").GetAsInteger(), 2);
}

// Queries that build huge values end with a message instead of taking the machine's memory.
TEST_F(DataSetTest, HugeValuesAreBounded) {
    TVQSqlDataSet heap;
    heap.SetDatabaseFile(FFile);
    // The limit is given in bytes: 32 shifted left by 20 bits is 33554432, the 32 MiB of the
    // message. The hex text of 100000000 bytes needs 200000000 characters, far beyond it.
    heap.SetSqliteHeapLimit(int64_t{32} << 20);
    heap.SetSQL("SELECT length(hex(zeroblob(100000000))) AS n");
    EXPECT_EQ(OpenError(heap),
              "out of memory: the query needs more than the 32 MiB SQLite may use "
              "(SqliteHeapLimit) (query: SELECT length(hex(zeroblob(100000000))) AS n)");
    // The bound on a single value has to hold for both ways of reading, with the same message.
    for (bool direct : {true, false}) {
        SCOPED_TRACE(direct);
        TVQSqlDataSet big;
        big.SetDatabaseFile(FFile);
        big.SetSqliteDirect(direct);
        big.SetSQL("SELECT id, zeroblob(70000000) AS b FROM people WHERE id = 2");
        // Opening succeeds although the value is too large: the check comes when the value is
        // read, so the other columns of such a record stay within reach.
        big.Open();
        try {
            big.FieldByName("b").GetValue();
            ADD_FAILURE() << "read a value past the bound";
        } catch (const EDatabaseError& e) {
            // 70000000 bytes are 66.8 MiB, which the message cuts to 66. It speaks of record 1,
            // the position in the result, and not of the id, which is 2.
            EXPECT_STREQ(e.what(),
                         "Field 'b' of record 1 holds 66 MiB; at most 64 MiB are read of one "
                         "value (query: SELECT id, zeroblob(70000000) AS b FROM people WHERE id "
                         "= 2)");
        }
    }
}

// Reading creates nothing beside the database, also in WAL mode; a WAL file that a writer keeps
// open is still read.
TEST_F(DataSetTest, ReadingCreatesNoFilesBesideAWalDatabase) {
    const QString file = QString::fromStdString(FDir.File("wal.sqlite"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "test.wal");
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // The statement answers with the mode that is in force afterwards, which need not be the
        // one asked for, so the answer is read and checked. The mode is stored in the file and
        // still holds for later connections.
        ASSERT_TRUE(q.exec("PRAGMA journal_mode=WAL") && q.next());
        ASSERT_EQ(q.value(0).toString(), "wal");
        ASSERT_TRUE(q.exec("CREATE TABLE t (x INTEGER)"));
        ASSERT_TRUE(q.exec("INSERT INTO t VALUES (1)"));
        // When the last connection closes, SQLite moves the rows of the WAL file into the database
        // and deletes the file. The check below makes sure of that, since the test needs a
        // database with nothing beside it.
        db.close();
    }
    QSqlDatabase::removeDatabase("test.wal");
    ASSERT_FALSE(QFile::exists(file + "-wal"));
    TVQSqlDataSet ds;
    ds.SetDatabaseFile(file.toStdString());
    ds.SetSQL("SELECT count(*) AS n FROM t");
    ds.Open();
    EXPECT_EQ(ds.FieldByName("n").GetAsInteger(), 1);
    // Checked while the data set is still open, because files that exist only during reading would
    // be gone after Close.
    EXPECT_FALSE(QFile::exists(file + "-wal"));
    EXPECT_FALSE(QFile::exists(file + "-shm"));
    ds.Close();
    // The pattern matches the database and anything named after it, so side files with other
    // endings than the two above would be found too.
    EXPECT_EQ(QDir(QString::fromStdString(FDir.Path())).entryList({"wal.sqlite*"}),
              QStringList{"wal.sqlite"});

    // A writer holds the database open; its rows are still in the WAL file.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "test.wal");
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("INSERT INTO t VALUES (2)"));
        // Makes sure that the second row really is in a WAL file while the data set reads.
        // Otherwise the count of 2 could come from the database file alone.
        ASSERT_TRUE(QFile::exists(file + "-wal"));
        ds.Open();
        // A reader that looked only at the database file would still count 1. This is the data set
        // of the first part, opened again, so it must notice the WAL file at each opening.
        EXPECT_EQ(ds.FieldByName("n").GetAsInteger(), 2);
        ds.Close();
        db.close();
    }
    QSqlDatabase::removeDatabase("test.wal");
}

TEST_F(DataSetTest, SqlErrorsNameTheDriverMessageAndTheQuery) {
    TVQSqlDataSet ds;
    ds.SetDatabaseFile(FFile);
    ds.SetSQL("SELECT * FROM nosuch");
    EXPECT_EQ(OpenError(ds), "no such table: nosuch (query: SELECT * FROM nosuch)");
    // The text may be replaced without a Close, because the failed opening left the data set
    // closed.
    ds.SetSQL("SELECT name FROM people WHERE");
    EXPECT_EQ(OpenError(ds), "incomplete input (query: SELECT name FROM people WHERE)");

    TVQSqlDataSet missing;
    const std::string path = FDir.File("none.sqlite");
    missing.SetDatabaseFile(path);
    missing.SetSQL("SELECT 1");
    // The message names the path and no query, as the failure comes before any query matters. By
    // default SQLite creates a database file that is missing, so the absence has to be noticed
    // first.
    EXPECT_EQ(OpenError(missing), "Database file '" + path + "' does not exist");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path))); // and none was made

    TVQSqlDataSet noConnection;
    noConnection.SetConnectionName("no.such.connection");
    noConnection.SetSQL("SELECT 1");
    EXPECT_EQ(OpenError(noConnection), "Connection 'no.such.connection' does not exist");
    TVQSqlDataSet open;
    open.SetSQL("SELECT 1");
    open.SetDatabaseFile(FFile);
    open.Open();
    // The text cannot change under an open cursor; the data set has to be closed first.
    EXPECT_THROW(open.SetSQL("SELECT 2"), EDatabaseError);
}

TEST_F(DataSetTest, ConnectionsOfTheirOwnComeAndGo) {
    // The writer's connection of the fixture is already in this list, so the test compares with it
    // instead of counting from zero.
    const QStringList before = QSqlDatabase::connectionNames();
    {
        TVQSqlDataSet a, b;
        for (TVQSqlDataSet* ds : {&a, &b}) {
            ds->SetDatabaseFile(FFile);
            ds->SetSQL("SELECT id FROM people ORDER BY id");
            ds->Open();
        }
        // Two data sets on the same file get a connection each and do not share one.
        EXPECT_EQ(QSqlDatabase::connectionNames().size(), before.size() + 2);
        a.Next();
        EXPECT_EQ(a.FieldByName("id").GetAsInteger(), 2);
        EXPECT_EQ(b.FieldByName("id").GetAsInteger(), 1); // each has its own cursor
        a.Close();
        // Close removes the connection at once and does not leave that to the destructor.
        EXPECT_EQ(QSqlDatabase::connectionNames().size(), before.size() + 1);
    } // b closes in its destructor
    EXPECT_EQ(QSqlDatabase::connectionNames(), before);
}

TEST_F(DataSetTest, HostConnectionTypesAndValues) {
    TVQSqlDataSet ds;
    // Here the data set gets a connection handle, where other tests give the connection's name.
    ds.SetDatabase(QSqlDatabase::database(kWriter, false));
    ds.SetSQL("SELECT id, born, id * 1.5 AS half, upper(name) AS big FROM people ORDER BY id");
    // upper(name) is an expression and has no declared type, so the type is given by hand before
    // opening. It changes the display as well: the memo marker appears instead of the name.
    ds.SetFieldType("big", ftMemo);
    ds.Open();
    EXPECT_EQ(ClassNames(ds), (std::vector<std::string>{"TIntegerField", "TDateField",
                                                        "TFloatField", "TMemoField"}));
    ds.FieldByName("born").SetDisplayFormat("yyyy-mm-dd");
    ds.FieldByName("half").SetDisplayFormat("0.00");
    // Formats set after opening apply to values already at hand. 'unknown' is no date and ignores
    // the date format, and the upper case of a null name is null, hence the (Memo) in record 3.
    EXPECT_EQ(Walk(ds), (Table{{"id", "born", "half", "big"},
                               {"1", "1815-12-10", "1.50", "(MEMO)"},
                               {"2", "1990-05-17", "3.00", "(MEMO)"},
                               {"3", "unknown", "4.50", "(Memo)"}}));
    // The host's connection stays open and usable.
    ds.Close();
    EXPECT_TRUE(QSqlDatabase::database(kWriter, false).isOpen());
}

TEST_F(DataSetTest, ItemModelOverTheSameQuery) {
    // Declared before the data set that reads it, so it is destroyed after it.
    QSqlQueryModel model;
    model.setQuery("SELECT * FROM people ORDER BY id", QSqlDatabase::database(kWriter, false));
    ASSERT_FALSE(model.lastError().isValid());
    TVQItemModelDataSet ds;
    ds.SetModel(&model);
    // The model reports plain values; the date-time, money and large-object columns get types.
    for (const auto& [name, type] :
         std::vector<std::pair<std::string, TFieldType>>{{"born", ftDate},
                                                         {"bonus", ftCurrency},
                                                         {"active", ftBoolean},
                                                         {"note", ftMemo},
                                                         {"photo", ftGraphic},
                                                         {"updated", ftDateTime},
                                                         {"start", ftTime}})
        ds.SetFieldType(name, type);
    ds.Open();
    EXPECT_EQ(ds.GetRecordCount(), 3);
    Table t = Walk(ds);
    // The same table as for the SQL data set: both ways of reading must give the same display
    // texts.
    EXPECT_EQ(t, kPeople);
    // Backwards too.
    ds.First();
    ds.Next();
    // Unlike the SQL data set, this one can go back, as a model gives access to any row.
    ds.Prior();
    EXPECT_EQ(ds.FieldByName("id").GetAsInteger(), 1);
    // On the first record Prior has nowhere to go; it reports the beginning and raises no error.
    ds.Prior();
    EXPECT_TRUE(ds.Bof());
}

TEST_F(DataSetTest, ItemModelOfTypedItems) {
    QStandardItemModel model(0, 4);
    model.setHorizontalHeaderLabels({"Name", "Qty", "", "Name"});
    // The values are stored under the edit role as they are, so each keeps its QVariant type; an
    // item made from a text would hold a string. The model takes ownership of the items with
    // appendRow.
    auto add = [&model](QVariant a, QVariant b, QVariant c, QVariant d) {
        QList<QStandardItem*> items;
        for (const QVariant& v : {a, b, c, d}) {
            auto* item = new QStandardItem;
            item->setData(v, Qt::EditRole);
            items.push_back(item);
        }
        model.appendRow(items);
    };
    add("pen", 3, QDate(2024, 3, 5), true);
    // 2.5 stands in a column whose first row is the integer 3. The field is an integer field all
    // the same, and this record still shows 2.5 uncut. The empty QDate shows as an empty text.
    add("ink", 2.5, QDate(), false);
    TVQItemModelDataSet ds;
    ds.SetModel(&model);
    ds.Open();
    // Blank and repeated header names are made unique.
    EXPECT_EQ(ds.GetFieldNames(), (std::vector<std::string>{"Name", "Qty", "Column3", "Name_2"}));
    EXPECT_EQ(ClassNames(ds), (std::vector<std::string>{"TStringField", "TIntegerField",
                                                        "TDateField", "TBooleanField"}));
    EXPECT_EQ(Walk(ds), (Table{{"Name", "Qty", "Column3", "Name_2"},
                               {"pen", "3", "3/5/2024", "True"},
                               {"ink", "2.5", "", "False"}}));
    // Rows removed while open read as the end; a destroyed model too.
    ds.First();
    ds.Next();
    // Row 1 is the one the cursor stands on, so the data set is left pointing at a row that no
    // longer exists.
    model.removeRow(1);
    EXPECT_TRUE(ds.FieldByName("Name").IsNull());
    ds.First();
    EXPECT_EQ(ds.FieldByName("Name").GetDisplayText(), "pen");
    {
        // Made with new so that it can be deleted while the data set is still open on it.
        auto* temporary = new QStandardItemModel(1, 1);
        temporary->setItem(0, 0, new QStandardItem("x"));
        TVQItemModelDataSet gone;
        gone.SetModel(temporary);
        gone.Open();
        EXPECT_EQ(gone.GetField(0).GetDisplayText(), "x");
        delete temporary;
        EXPECT_TRUE(gone.GetField(0).IsNull());
        EXPECT_EQ(gone.GetRecordCount(), 0);
    }
    TVQItemModelDataSet none;
    EXPECT_THROW(none.Open(), EDatabaseError);
}

TEST_F(DataSetTest, MemoryDataSetFromCsvAgreesWithTheDatabase) {
    TVQMemoryDataSet csv;
    csv.LoadFromCSVFile(KOLVEX_TEST_DATA "/csv/people.csv");
    csv.Open();
    TVQSqlDataSet sql;
    sql.SetDatabaseFile(FFile);
    // The third person is left out because the text 'unknown' stands in a date column: SQLite
    // stores it, but loading CSV refuses a value that is no date.
    sql.SetSQL("SELECT * FROM people WHERE id < 3 ORDER BY id");
    sql.Open();
    EXPECT_EQ(ClassNames(csv), ClassNames(sql));
    EXPECT_EQ(Walk(csv), Walk(sql));
    // Agreement alone could mean that both are wrong in the same way, so the result is also
    // compared with the fixed texts.
    EXPECT_EQ(Walk(csv), (Table{kPeople[0], kPeople[1], kPeople[2]}));
}

TEST(MemoryDataSet, CsvTypesAreInferred) {
    // The expected texts below use this locale's formats, such as 5 Mar 2024.
    test::ScopedFormatSettings c("C");
    TVQMemoryDataSet ds;
    ds.LoadFromCSVFile(KOLVEX_TEST_DATA "/csv/inferred.csv");
    ds.Open();
    // Types follow from the values alone. 007 and 010 keep their column a text, since a number
    // would lose the zeros. One value of 5000000000 makes its column a large integer although the
    // others are 1 and 2, and a column with no value at all becomes text.
    EXPECT_EQ(ClassNames(ds),
              (std::vector<std::string>{"TIntegerField", "TFloatField", "TDateField",
                                        "TBooleanField", "TStringField", "TLargeintField",
                                        "TDateTimeField", "TStringField", "TStringField"}));
    EXPECT_EQ(ds.GetRecordCount(), 3);
    ds.FieldByName("price").SetDisplayFormat("0.00");
    EXPECT_EQ(
        Walk(ds),
        (Table{{"id", "price", "when", "flag", "code", "big", "stamp", "nothing", "remark"},
               {"1", "2.50", "5 Mar 2024", "True", "007", "5000000000", "5 Mar 2024 14:07:00", "",
                "plain"},
               {"2", "-0.13", "31 Dec 1999", "False", "010", "1", "5 Mar 2024", "",
                "with \"quotes\", a comma\r\nand a line break"},
               {"3", "7.00", "29 Feb 2000", "False", "123", "2", "5 Mar 2024 08:00:00", "", ""}}));
    // An unquoted empty field is null, a quoted one an empty text.
    ds.First();
    EXPECT_TRUE(ds.FieldByName("nothing").IsNull());
    // MoveBy returns how far the cursor really moved; from the first of three records, two steps
    // lead to the last.
    EXPECT_EQ(ds.MoveBy(2), 2);
    EXPECT_FALSE(ds.FieldByName("remark").IsNull());
    EXPECT_EQ(ds.FieldByName("remark").GetAsString(), "");
}

TEST(MemoryDataSet, MalformedCsvNamesTheSourceAndLine) {
    struct Row {
        const char* Name;
        const char* Text;
        const char* Error;
    } rows[] = {
        {"quote in an unquoted field", "a,b\n1,2\n3,x\"y\n",
         "in.csv:3: quote inside an unquoted field"},
        {"text after a closing quote", "a,b\r\n\"1\"x,2\r\n",
         "in.csv:2: text after a closing quote"},
        {"unclosed quote", "a,b\n1,\"2\n3\n", "in.csv:2: unclosed quoted field"},
        {"too few fields", "a,b,c\n1,2,3\n4,5\n", "in.csv:3: expected 3 fields, found 2"},
        {"too many fields after a quoted line break", "a,b\n\"x\ny\",2\n1,2,3\n",
         "in.csv:4: expected 2 fields, found 3"},
        {"no header", "", "in.csv:1: no header line"},
        {"duplicate column", "a,A\n1,2\n", "in.csv:1: duplicate column 'A'"},
        {"empty column name", "a,\n1,2\n", "in.csv:1: column 2 has no name"},
        {"value of the wrong type", "n:integer\n1\nx\n",
         "in.csv:3: Field 'n': 'x' is not a valid integer value"},
        {"no such date", "d:date\n2024-02-30\n",
         "in.csv:2: Field 'd': '2024-02-30' is not a valid date and time"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        TVQMemoryDataSet ds;
        try {
            ds.LoadFromCSV(r.Text, "in.csv");
            ADD_FAILURE() << "loaded";
        } catch (const EDatabaseError& e) {
            EXPECT_STREQ(e.what(), r.Error);
        }
        // The header was read before most of these errors appeared, yet no field may stay behind.
        EXPECT_EQ(ds.GetFieldCount(), 0); // nothing half-loaded
    }
    TVQMemoryDataSet file;
    try {
        file.LoadFromCSVFile(KOLVEX_TEST_DATA "/csv/unclosed.csv");
        ADD_FAILURE();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(std::string(e.what()),
                  KOLVEX_TEST_DATA "/csv/unclosed.csv:3: unclosed quoted field");
    }
    // A file that cannot be opened raises another exception class than one with bad content, so a
    // caller can tell the two apart.
    EXPECT_THROW(file.LoadFromCSVFile(KOLVEX_TEST_DATA "/csv/none.csv"), EFOpenError);
}

// Old Mac files end their lines in a lone carriage return: each is a line, blank ones included,
// in every mix with the other line ends; inside quotes it stays text.
TEST(MemoryDataSet, CsvLinesMayEndInALoneCarriageReturn) {
    test::ScopedFormatSettings c("C");
    TVQMemoryDataSet ds;
    // In order: the header ends in a lone return, so does record 1, a blank line follows and is
    // skipped, the return within the quotes belongs to the text of record 2, and the last lines
    // end in return and line feed, in a line feed and in a lone return.
    ds.LoadFromCSV("n:integer,t\r1,a\r\r2,\"b\rc\"\r\n3,d\n4,e\r", "in.csv");
    ds.Open();
    EXPECT_EQ(Walk(ds), (Table{{"n", "t"}, {"1", "a"}, {"2", "b\rc"}, {"3", "d"}, {"4", "e"}}));
    // Lines are counted at lone carriage returns too.
    try {
        TVQMemoryDataSet other;
        other.LoadFromCSV("a,b\r1,2\r\r3\r", "cr.csv");
        ADD_FAILURE();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "cr.csv:4: expected 2 fields, found 1");
    }
}

// CSV text is UTF-8 and stays so; a file that is not valid UTF-8 is read as Windows-1252, and the
// data set says so.
TEST(MemoryDataSet, CsvIsUtf8OrElseWindows1252WithAWarning) {
    test::ScopedFormatSettings c("C");
    // The texts are split into two literals before each "d" because a hexadecimal escape takes in
    // all hex digits that follow, and d is one of them.
    const struct {
        const char* Name;
        std::string Text;
        std::string City;
        bool Warned;
    } rows[] = {
        {"utf-8",
         "city\n\xC5\x81\xC3\xB3"
         "d\xC5\xBA\n",
         "\xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         false},
        {"greek", "city\n\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1\n",
         "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1", false},
        {"windows-1252", "city\nM\xFCnchen \x80\n", "M\xC3\xBCnchen \xE2\x82\xAC", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        TVQMemoryDataSet ds;
        ds.LoadFromCSV(row.Text, "in.csv");
        ds.Open();
        // FC is the letter u with two dots in Latin-1 as well, but 80 is the euro sign in
        // Windows-1252 and a control character in Latin-1, so the expected text tells the two
        // encodings apart.
        EXPECT_EQ(Walk(ds), (Table{{"city"}, {row.City}}));
        // For valid UTF-8 the warning is an empty text, so it can be tested with a simple
        // comparison.
        EXPECT_EQ(ds.GetEncodingWarning(),
                  row.Warned ? "in.csv: not valid UTF-8, read as Windows-1252" : "");
    }
}

// A field longer than the bound stops the load with the file, the line and the field, quoted or
// not; one at the bound still loads.
TEST(MemoryDataSet, CsvFieldsAreBounded) {
    const std::string atBound(data::kMaxCsvField, 'x');
    TVQMemoryDataSet ds;
    // The field fills the bound exactly. The quotes around it are not part of the value and do not
    // count.
    ds.LoadFromCSV("a,b\n1,\"" + atBound + "\"\n", "big.csv");
    ds.Open();
    EXPECT_EQ(ds.FieldByName("b").GetAsString().size(), data::kMaxCsvField);
    const std::string limit = std::to_string(data::kMaxCsvField);
    const struct {
        const char* Name;
        std::string Text;
        std::string Error;
    } rows[] = {
        {"unquoted", "a,b\n1,2\n3," + atBound + "y\n",
         "big.csv:3: field 2 is longer than " + limit + " bytes"},
        {"quoted over lines", "a,b\n\"" + atBound + "\n\",2\n",
         "big.csv:2: field 1 is longer than " + limit + " bytes"},
        {"doubled quotes", "a\n\"" + atBound + "\"\"\"\n",
         "big.csv:2: field 1 is longer than " + limit + " bytes"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.Name);
        TVQMemoryDataSet bounded;
        try {
            bounded.LoadFromCSV(r.Text, "big.csv");
            ADD_FAILURE() << "loaded";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.what(), r.Error);
        }
    }
}

TEST(MemoryDataSet, DefinedFieldsAndRecordsFromCode) {
    test::ScopedFormatSettings c("C");
    TVQMemoryDataSet ds;
    ds.DefineField("id", ftInteger);
    ds.DefineField("when", ftDate);
    ds.DefineField("amount", ftCurrency);
    // Field names are unique without regard to case, just as they are looked up.
    EXPECT_THROW(ds.DefineField("ID", ftString), EDatabaseError);
    // Values are matched to fields by position and converted to their types: the date is given
    // once as text and once as a date-time, the amount once as a number and once as text.
    ds.AppendRecord({1, "2024-03-05", 2.5});
    ds.AppendRecord({2, Variant::FromDateTime(45357), "1.25"});
    // A record may be shorter than the list of fields; the fields that get no value are null. One
    // that is too long is refused, as the first row of the table shows.
    ds.AppendRecord({3});
    struct Row {
        const char* Name;
        std::vector<Variant> Values;
        const char* Error;
    } rows[] = {
        {"too many values", {1, 2, 3, 4}, "Record has 4 values for 3 fields"},
        {"text for an integer",
         {"one"},
         "Field 'id': Could not convert variant of type (String) \"one\" into type (Int64)"},
        {"integer out of range",
         {Variant(5000000000LL)},
         "Field 'id': 5000000000 is out of the range of an integer"},
        {"no date", {1, "soon"}, "Field 'when': 'soon' is not a valid date and time"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        try {
            ds.AppendRecord(r.Values);
            ADD_FAILURE();
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), r.Error);
        }
    }
    ds.Open();
    // Still three: none of the refused records left anything behind, not even the one whose first
    // value was good.
    EXPECT_EQ(ds.GetRecordCount(), 3);
    EXPECT_EQ(Walk(ds), (Table{{"id", "when", "amount"},
                               {"1", "5 Mar 2024", "2.50"},
                               {"2", "6 Mar 2024", "1.25"},
                               {"3", "", ""}}));
    // The list of fields is fixed while the data set is open.
    EXPECT_THROW(ds.DefineField("late", ftString), EDatabaseError);
    // Back and forth.
    ds.First();
    ds.Next();
    ds.Next();
    ds.Next();
    EXPECT_TRUE(ds.Eof());
    // From the end, Prior goes to the last record and not to the one before it.
    ds.Prior();
    EXPECT_FALSE(ds.Eof());
    EXPECT_EQ(ds.FieldByName("id").GetAsInteger(), 3);
    // Five steps back are asked for, but from the third record only two are possible, and the
    // result says so with its sign.
    EXPECT_EQ(ds.MoveBy(-5), -2);
    EXPECT_EQ(ds.FieldByName("id").GetAsInteger(), 1);
    EXPECT_TRUE(ds.Bof());
    // CSV into defined fields, columns in any order, missing ones null.
    ds.LoadFromCSV("amount,id\n9.5,7\n", "codes.csv");
    EXPECT_TRUE(ds.GetActive());
    EXPECT_EQ(Walk(ds), (Table{{"id", "when", "amount"}, {"7", "", "9.50"}}));
    try {
        ds.LoadFromCSV("id,other\n1,2\n", "codes.csv");
        ADD_FAILURE();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "codes.csv:1: column 'other' is not a field of the data set");
    }
    EXPECT_EQ(ds.GetRecordCount(), 1); // the failed load changed nothing
    ds.ClearRecords();
    EXPECT_TRUE(ds.IsEmpty());
}

// Follows the link between a source and its data set through the data set's destruction and
// through a plain change of link.
TEST(DataSource, LinksAndOwnership) {
    // Declared before the source, which names it as owner and also lives on the stack; so the
    // source is destroyed first.
    TComponent form;
    auto* ds = new TVQMemoryDataSet(&form);
    ds->SetName("Customers");
    TDataSource source(&form);
    source.SetDataSet(ds);
    EXPECT_EQ(source.GetDataSet(), ds);
    // Owned components are found by name without regard to case.
    EXPECT_EQ(form.FindComponent("customers"), ds);
    EXPECT_EQ(ds->ClassName(), "TVQMemoryDataSet");
    delete ds; // the link is cleared, not left dangling
    EXPECT_EQ(source.GetDataSet(), nullptr);
    // Deleting the data set also takes it off its owner's list, so the form does not find it any
    // more.
    EXPECT_EQ(form.FindComponent("Customers"), nullptr);
    // Has no owner: a source may link to a data set that belongs to nobody. It is declared after
    // the source and destroyed before it, and the link is cleared by hand before that.
    TVQMemoryDataSet other;
    source.SetDataSet(&other);
    source.SetDataSet(nullptr);
    EXPECT_EQ(source.GetDataSet(), nullptr);
}

} // namespace
} // namespace vq
