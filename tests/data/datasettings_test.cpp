// Settings that definition files give data sets: parameter values as text, a CSV file loaded at
// open, and field display settings kept by field name and applied at every open.
#include "kolvex/data/dataclasses.h"
#include "kolvex/data/memorydataset.h"
#include "kolvex/data/sqldataset.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/properties.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace vq {
namespace {

// 'i' an integer, 'r' a real, 't' the text itself.
char KindOf(const Variant& v) {
    switch (v.Type()) {
    case varInteger:
    case varInt64:
        return 'i';
    case varDouble:
        return 'r';
    case varString:
        return 't';
    default:
        return '?';
    }
}

// A text becomes a number only in a plain form: no leading zeros, no plus sign, no spaces, and
// digits on both sides of a point. Integers go up to 9223372036854775807; one more no longer fits
// 64 bits and becomes a real.
TEST(ParamValueFromText, NumbersAreNumbersAndEverythingElseText) {
    struct Row {
        const char* Text;
        char Kind;
    } rows[] = {
        {"0", 'i'},
        {"42", 'i'},
        {"-7", 'i'},
        {"9223372036854775807", 'i'},
        {"9223372036854775808", 'r'},
        {"2.5", 'r'},
        {"-0.125", 'r'},
        {"1e3", 'r'},
        {"0.5", 'r'},
        {"007", 't'},
        {"", 't'},
        {"-", 't'},
        {"1.", 't'},
        {".5", 't'},
        {"+5", 't'},
        {"5 ", 't'},
        {"1e", 't'},
        {"12abc", 't'},
        {"DE", 't'},
        {"0x10", 't'},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Text);
        const Variant v = ParamValueFromText(r.Text);
        EXPECT_EQ(KindOf(v), r.Kind);
        if (r.Kind == 't') {
            EXPECT_EQ(v.StringRef(), r.Text);
        }
        // The text form reads back to the same kind and value.
        const Variant back = ParamValueFromText(ParamValueToText(v));
        // Comparing with r.Kind catches a real that turns into an integer on the way: 1e3 has the
        // value 1000, and if it were written as "1000" it would read back as 'i'.
        EXPECT_EQ(KindOf(back), r.Kind);
        EXPECT_EQ(VarToStr(back), VarToStr(v));
    }
    // The kind alone would not show a wrong value, so the sign, the fraction and the top of the
    // 64-bit range are checked here.
    EXPECT_EQ(ParamValueFromText("-7").AsInt64(), -7);
    EXPECT_EQ(ParamValueFromText("2.5").AsDouble(), 2.5);
    EXPECT_EQ(ParamValueFromText("9223372036854775807").AsInt64(), INT64_MAX);
}

TEST(ParamValueFromText, RealsKeepThePointUnderADecimalCommaLocale) {
    // With a null pointer setlocale only reports the current locale. The text is copied because a
    // later setlocale call may overwrite it.
    const std::string old = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale";
    EXPECT_EQ(ParamValueToText(Variant(0.1)), "0.1");
    EXPECT_EQ(ParamValueFromText("0.1").AsDouble(), 0.1);
    // The checks above are EXPECTs, which carry on after a failure, so this line still runs. An
    // ASSERT would return first and leave the whole process in the German locale for the tests
    // that follow.
    std::setlocale(LC_ALL, old.c_str());
}

TEST(SqlDataSetParams, PropertyLinesBindNumbersAsNumbers) {
    RegisterDataClasses();
    TVQSqlDataSet q;
    // One name=value pair per line, each value typed on its own. The zip code has to stay text, or
    // its leading zeros would be lost.
    SetPropText(q, "Params", "country=DE\r\nminimum=100\r\nrate=0.25\r\nzip=007");
    EXPECT_EQ(KindOf(q.GetParams().at("country")), 't');
    EXPECT_EQ(KindOf(q.GetParams().at("minimum")), 'i');
    EXPECT_EQ(KindOf(q.GetParams().at("rate")), 'r');
    EXPECT_EQ(KindOf(q.GetParams().at("zip")), 't');
    // Reading back keeps the order of the lines and ends the last one with a line break too, which
    // the text set above lacks.
    EXPECT_EQ(GetPropText(q, "Params"), "country=DE\r\nminimum=100\r\nrate=0.25\r\nzip=007\r\n");
}

class DataSettings : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        FCsv = FDir.filePath("rates.csv").toStdString();
        WriteCsv("code,rate,active\nA,1.5,true\nB,2.25,false\n");
        FDb = FDir.filePath("shop.sqlite").toStdString();
        {
            // The inner block ends the lives of db and q before removeDatabase, since Qt wants
            // nothing left using a connection that is removed.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "settings.writer");
            db.setDatabaseName(QString::fromStdString(FDb));
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            for (const char* sql : {"CREATE TABLE accounts (name TEXT, balance REAL)",
                                    "INSERT INTO accounts VALUES ('Ann', 1234.5)",
                                    "INSERT INTO accounts VALUES ('Bob', 0)",
                                    "CREATE TABLE orders (name TEXT, total REAL)",
                                    "INSERT INTO orders VALUES ('Ann', 10), ('Bob', 2.5), "
                                    "('Bob', 7)"})
                ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        }
        QSqlDatabase::removeDatabase("settings.writer");
    }
    void WriteCsv(const char* text) {
        QFile f(QString::fromStdString(FCsv));
        // A failure here returns from WriteCsv alone, not from its caller. Truncate drops the old
        // content, so a shorter text leaves no tail; the file is closed when f goes out of scope.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    QTemporaryDir FDir;
    std::string FCsv, FDb;
};

TEST_F(DataSettings, MemoryDataSetLoadsItsFileAtEveryOpen) {
    TVQMemoryDataSet m;
    m.SetFileName(FCsv);
    EXPECT_EQ(m.GetFieldCount(), 0); // nothing is read before the open
    m.Open();
    EXPECT_EQ(m.GetRecordCount(), 2);
    EXPECT_EQ(m.FieldByName("rate").GetAsFloat(), 1.5);
    m.Close();
    // Fewer rows and another column order: the second open must drop the old records and take the
    // fields from the new header.
    WriteCsv("rate,code,active\n9.5,C,true\n");
    m.Open();
    EXPECT_EQ(m.GetRecordCount(), 1);
    EXPECT_EQ(m.FieldByName("code").GetAsString(), "C");
    m.Close();

    m.SetFileName(FDir.filePath("missing.csv").toStdString());
    EXPECT_THROW(m.Open(), EFOpenError);
    EXPECT_FALSE(m.GetActive());
}

TEST_F(DataSettings, FieldSettingsAreAppliedAtEveryOpen) {
    TVQSqlDataSet q;
    q.SetName("Accounts");
    q.SetDatabaseFile(FDb);
    q.SetSQL("SELECT name, balance FROM accounts");
    q.FieldSettings("Balance").DisplayFormat = "#,##0.00"; // names match without regard to case
    q.FieldSettings("name").DisplayLabel = "Customer";
    q.Open();
    EXPECT_EQ(q.FieldByName("balance").GetDisplayText(), "1,234.50");
    EXPECT_EQ(q.FieldByName("name").GetDisplayLabel(), "Customer");
    q.Close();
    // The re-opened query makes the balance field anew (another type): the settings follow.
    q.SetSQL("SELECT name, CAST(balance AS INTEGER) AS balance FROM accounts");
    q.Open();
    // The cast cuts 1234.5 to 1234, and the format given before the first open still adds the two
    // decimals.
    EXPECT_EQ(q.FieldByName("balance").GetDisplayText(), "1,234.00");
    q.Close();
    // A third spelling finds the entry made for "Balance", which is the first because it was asked
    // for first; no second entry is made.
    EXPECT_EQ(&q.FieldSettings("BALANCE"), q.GetFieldSettings()[0].second.get());

    TVQMemoryDataSet m;
    m.SetName("Rates");
    m.SetFileName(FCsv);
    m.FieldSettings("active").DisplayValues = "yes;no";
    m.Open();
    EXPECT_EQ(m.FieldByName("active").GetDisplayText(), "yes");
}

TEST_F(DataSettings, ADetailKeepsItsFieldSettingsAsTheMasterMoves) {
    for (const bool direct : {true, false}) {
        SCOPED_TRACE(direct ? "SQLite read directly" : "through Qt's driver");
        TVQSqlDataSet master;
        master.SetDatabaseFile(FDb);
        master.SetSQL("SELECT name FROM accounts ORDER BY name");
        TDataSource source;
        source.SetDataSet(&master);
        TVQSqlDataSet detail;
        detail.SetDatabaseFile(FDb);
        detail.SetSqliteDirect(direct);
        detail.SetSQL("SELECT total FROM orders WHERE name = :name ORDER BY total");
        detail.SetMasterSource(&source);
        detail.FieldSettings("total").DisplayFormat = "0.00";
        master.Open();
        detail.Open();
        std::string texts;
        // Only the master is moved between customers; the detail follows without being reopened.
        // Ann gives 10.00, Bob then 2.50 and 7.00. Were the settings lost on the way, Bob's texts
        // would lack the two decimals.
        for (; !master.Eof(); master.Next())
            for (detail.First(); !detail.Eof(); detail.Next())
                texts += detail.FieldByName("total").GetDisplayText() + " ";
        EXPECT_EQ(texts, "10.00 2.50 7.00 ");
    }
}

// A data set that makes its fields anew while open, as a detail may when it changes how it
// reads its query.
class TRetypingDataSet : public TVQMemoryDataSet {
public:
    using TVQMemoryDataSet::TVQMemoryDataSet;
    void Retype(TFieldType type) { SetFields({{"amount", type}}); }
};

TEST_F(DataSettings, FieldsMadeAnewWhileOpenGetTheirSettings) {
    TRetypingDataSet d;
    d.DefineField("amount", ftInteger);
    d.AppendRecord({Variant(5)});
    d.FieldSettings("amount").DisplayFormat = "0.0";
    d.Open();
    // Kept for its address alone: the field may be gone after Retype, so it must not be read
    // through.
    const TField* before = &d.FieldByName("amount");
    d.Retype(ftFloat);
    EXPECT_NE(&d.FieldByName("amount"), before); // a new field object
    EXPECT_EQ(d.FieldByName("amount").GetDisplayFormat(), "0.0");
}

TEST_F(DataSettings, SettingsForAFieldThatIsNotThereFailTheOpen) {
    struct Row {
        const char* Field;
        const char* Setting;
        const char* Error;
    } rows[] = {
        {"Balanse", "DisplayFormat", "Rates: Field 'Balanse' not found (it has display settings)"},
        {"rate", "DisplayValues",
         "Rates: Field 'rate' is not a Boolean field and has no DisplayValues"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Field);
        TVQMemoryDataSet m;
        m.SetName("Rates");
        m.SetFileName(FCsv);
        // The entry can be made for a name that no field has, since names are checked at the open.
        // The conditional below yields the member itself, so the assignment goes to DisplayFormat
        // in the first row and to DisplayValues in the second.
        TFieldSettings& s = m.FieldSettings(r.Field);
        (std::string(r.Setting) == "DisplayFormat" ? s.DisplayFormat : s.DisplayValues) = "x;y";
        try {
            m.Open();
            ADD_FAILURE() << "opened";
        } catch (const EDatabaseError& e) {
            EXPECT_STREQ(e.what(), r.Error);
        }
        EXPECT_FALSE(m.GetActive());
    }
}

} // namespace
} // namespace vq
