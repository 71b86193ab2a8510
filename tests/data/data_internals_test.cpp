// Column types from declared SQL types, Qt values as field values, and the SQL text scanner.
#include "kolvex/data/qtvalue_p.h"
#include "kolvex/data/sqlguard_p.h"
#include "kolvex/platform/formatdate.h"
#include "support/locale.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <gtest/gtest.h>

namespace vq::data {
namespace {

// Checks, without opening a database, how declared column types become field types, how Qt values
// become field values and back, and what the scanner reads from an SQL text. The first two meet in
// TFieldType: FieldTypeOfDeclared derives it from a declaration, and FromQVariant uses it to
// decide how a value is read. ScanSql looks at the text alone and returns its findings in one
// TSqlScan.
TEST(DeclaredTypes, FollowSqliteAffinityWithDateAndMoneyNames) {
    struct Row {
        const char* Declared;
        TFieldType Type;
        int Size;
    } rows[] = {
        {"INTEGER", ftInteger, 0},
        {"int", ftInteger, 0},
        {"BIGINT", ftLargeint, 0},
        {"unsigned big int", ftLargeint, 0},
        {"SMALLINT", ftSmallint, 0},
        {"VARCHAR(30)", ftString, 30},
        {"NVARCHAR ( 5 )", ftString, 5},
        {"TEXT", ftString, 0},
        {"CLOB", ftMemo, 0},
        {"MEMO", ftMemo, 0},
        {"BLOB", ftBlob, 0},
        {"IMAGE", ftGraphic, 0},
        {"REAL", ftFloat, 0},
        {"DOUBLE PRECISION", ftFloat, 0},
        {"DECIMAL(10,2)", ftBCD, 10},
        {"NUMERIC", ftBCD, 0},
        {"numeric(18, 4)", ftBCD, 18},
        {"DECIMAL(20,6)", ftFloat, 20}, // more places than currency holds
        {"MONEY", ftCurrency, 0},
        {"BOOLEAN", ftBoolean, 0},
        {"DATE", ftDate, 0},
        {"TIME", ftTime, 0},
        {"DATETIME", ftDateTime, 0},
        {"TIMESTAMP WITH TIME ZONE", ftDateTime, 0},
        {"FLOATING POINT", ftInteger, 0}, // SQLite: "INT" wins
        {"UUID", ftString, 0},
        {"", ftUnknown, 0},
    };
    // The size is the first number in the parentheses: the length 30 of VARCHAR(30), the precision
    // 10 of DECIMAL(10,2). The second number can change the type: with four places numeric(18, 4)
    // is still ftBCD, with six DECIMAL(20,6) becomes ftFloat.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.Declared);
        // Starts at -1, so an expected 0 shows that the function wrote the size and did not just
        // leave it alone.
        int size = -1;
        EXPECT_EQ(FieldTypeOfDeclared(r.Declared, &size), r.Type);
        EXPECT_EQ(size, r.Size);
    }
}

TEST(QtValues, ReadIntoTheFieldsKind) {
    // The expected texts, such as "5 Mar 2024", depend on the format settings, so these are fixed
    // for the test.
    test::ScopedFormatSettings c("C");
    const TDateTime day = EncodeDate(2024, 3, 5);
    struct Row {
        const char* Name;
        QVariant Value;
        TFieldType Type;
        TVarType Kind;
        std::string Text;
    } rows[] = {
        {"null stays null", QVariant(QMetaType::fromType<QString>()), ftInteger, varNull, ""},
        {"integer", QVariant(qlonglong(7)), ftInteger, varInteger, "7"},
        {"wide integer", QVariant(qlonglong(1) << 40), ftLargeint, varInt64, "1099511627776"},
        {"numeric text in an integer column", QVariant("42"), ftInteger, varInteger, "42"},
        {"text in an integer column is kept", QVariant("n/a"), ftInteger, varString, "n/a"},
        {"integer in a float column", QVariant(3), ftFloat, varInteger, "3"},
        {"Boolean from 1", QVariant(1), ftBoolean, varBoolean, "True"},
        {"Boolean from text", QVariant("false"), ftBoolean, varBoolean, "False"},
        {"QDate", QVariant(QDate(2024, 3, 5)), ftDate, varDate, "5 Mar 2024"},
        {"QDateTime", QVariant(QDateTime(QDate(2024, 3, 5), QTime(6, 0))), ftDateTime, varDate,
         "5 Mar 2024 06:00:00"},
        {"QTime", QVariant(QTime(6, 0)), ftTime, varDate, "06:00:00"},
        {"ISO text", QVariant("2024-03-05"), ftDate, varDate, "5 Mar 2024"},
        {"Julian day number", QVariant(2460374.5), ftDate, varDate, "5 Mar 2024"},
        {"Unix seconds", QVariant(qlonglong(1709596800)), ftDateTime, varDate, "5 Mar 2024"},
        {"text that is no date is kept", QVariant("soon"), ftDate, varString, "soon"},
        {"invalid QDate is kept as text", QVariant(QDate()), ftDate, varString, ""},
        {"bytes", QVariant(QByteArray("\x00\x01", 2)), ftBlob, varString,
         std::string("\x00\x01", 2)},
        {"UTF-16 text to UTF-8", QVariant(QString::fromUtf8("J\xc3\xb6rg")), ftString, varString,
         "J\xc3\xb6rg"},
    };
    // Julian days begin at noon, so the .5 in 2460374.5 means midnight, here of 5 March 2024.
    // 1709596800 seconds are exactly 19787 days after 1 January 1970, the same midnight, and a
    // date and time at midnight shows only its date. A value that does not fit the column is kept
    // as text instead of raising an error or turning into null.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.Name);
        // The old value must be replaced in each case; a null that merely left v untouched would
        // be noticed.
        Variant v("previous value");
        FromQVariant(r.Value, r.Type, v);
        EXPECT_EQ(v.Type(), r.Kind) << VarTypeName(v.Type());
        EXPECT_EQ(VarToStr(v), r.Text);
    }
    Variant d;
    FromQVariant(QVariant(QDate(2024, 3, 5)), ftDate, d);
    EXPECT_DOUBLE_EQ(d.AsDateTime(), day);
    // A TDateTime counts days and holds the time as their fraction, so day + 0.25 is 06:00. A
    // whole number of days is written without a time.
    EXPECT_EQ(ToQVariant(Variant::FromDateTime(day)).toString().toStdString(), "2024-03-05");
    EXPECT_EQ(ToQVariant(Variant::FromDateTime(day + 0.25)).toString().toStdString(),
              "2024-03-05 06:00:00");
    EXPECT_TRUE(ToQVariant(Variant::Null()).isNull());
}

TEST(SqlScan, ParametersAndWritingWords) {
    struct Row {
        const char* Sql;
        // Names come without their sign, once each, in order of first appearance: ":a", ":b", ":a"
        // gives a, b. Signs inside quotes, brackets or comments do not count, and the "::" of a
        // cast starts no parameter.
        std::vector<std::string> Names;
        int Positional;
        // Given in upper case however the query writes it; a query that opens with a parenthesis
        // gives "(".
        const char* First;
        // Empty for a query that only reads. A first word of WITH does not settle this, since an
        // UPDATE may follow the list or a DELETE stand inside it.
        const char* Writing;
        // True only if more than blanks and comments follows the semicolon.
        bool More;
    } rows[] = {
        {"SELECT * FROM t WHERE a = :a AND b = :b OR c = :a", {"a", "b"}, 0, "SELECT", "", false},
        {"select ? , ?", {}, 2, "SELECT", "", false},
        {"SELECT ':x', \":y\", [:z], `:w` -- :v\n /* :u */", {}, 0, "SELECT", "", false},
        {"SELECT a::int FROM t", {}, 0, "SELECT", "", false},
        {"SELECT 'it''s :not' , :yes", {"yes"}, 0, "SELECT", "", false},
        {"WITH x AS (SELECT 1) UPDATE t SET a = 1", {}, 0, "WITH", "UPDATE", false},
        {"SELECT replace(a, 'x', 'y') FROM t", {}, 0, "SELECT", "", false},
        {"SELECT 1;", {}, 0, "SELECT", "", false},
        {"SELECT 1; -- done\n", {}, 0, "SELECT", "", false},
        {"SELECT 1; SELECT 2", {}, 0, "SELECT", "", true},
        {"(SELECT 1) UNION (SELECT 2)", {}, 0, "(", "", false},
        // Writing words count where a statement starts; elsewhere they are names.
        {"SELECT * FROM t FOR UPDATE", {}, 0, "SELECT", "", false},
        {"SELECT copy, set, lock FROM t WHERE (lock = 1)", {}, 0, "SELECT", "", false},
        {"WITH d AS (DELETE FROM t RETURNING *) SELECT * FROM d", {}, 0, "WITH", "DELETE", false},
        {"WITH a(x) AS (SELECT 1), b AS (SELECT 2) SELECT * FROM a, b", {}, 0, "WITH", "", false},
        {"SELECT * INTO copy FROM t", {}, 0, "SELECT", "INTO", false},
        // SQLite's other parameter signs, and PostgreSQL's dollar quotes.
        {"SELECT @a, $b, :a FROM t", {"a", "b"}, 0, "SELECT", "", false},
        {"SELECT $q$it's; DELETE$q$, $$:x$$ FROM t", {}, 0, "SELECT", "", false},
    };
    // Dollar quotes go before dollar parameters: the text from $q$ to the next $q$ is skipped
    // whole, so neither its single apostrophe nor its DELETE is read as SQL.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.Sql);
        const TSqlScan s = ScanSql(r.Sql);
        EXPECT_EQ(s.Names, r.Names);
        EXPECT_EQ(s.Positional, r.Positional);
        EXPECT_EQ(s.FirstWord, r.First);
        EXPECT_EQ(s.WritingWord, r.Writing);
        EXPECT_EQ(s.MoreStatements, r.More);
    }
    // The driver gets every named parameter in the one form it binds, and the first statement.
    EXPECT_EQ(ScanSql("SELECT @a, $b, ':c' WHERE x = :a; -- end").Statement,
              "SELECT :a, :b, ':c' WHERE x = :a");
    // Elsewhere "@" is a user variable and "$1" a positional parameter of the server.
    EXPECT_TRUE(ScanSql("SELECT @rows, $1", false).Names.empty());
    // The name counts only as a call, with blanks allowed before the parenthesis, and is reported
    // in lower case. As a plain column name it is not refused.
    EXPECT_EQ(ScanSql("SELECT FTS3_Tokenizer ('simple')").RefusedFunction, "fts3_tokenizer");
    EXPECT_EQ(ScanSql("SELECT fts3_tokenizer AS name FROM t").RefusedFunction, "");
}

} // namespace
} // namespace vq::data
