// Master and detail data sets: in-memory and SQLite data sets (a real file made here) following
// a master's current record, walked record by record.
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

#include <algorithm>
#include <memory>
#include <string>

namespace vq {
namespace {

// Customers (one without a number), their orders (one without a customer) and the orders'
// items. Memory data sets keep the rows in this order; queries sort by the same columns.
const char* const kSchema[] = {
    "CREATE TABLE customers (cust INTEGER, name TEXT)",
    "CREATE TABLE orders (ord INTEGER, cust INTEGER, amount REAL)",
    "CREATE TABLE items (ord INTEGER, line INTEGER, what TEXT)",
    "INSERT INTO customers VALUES (1, 'Ada'), (2, 'Bob'), (3, 'Cy'), (4, 'Dee'), (NULL, 'Nil')",
    "INSERT INTO orders VALUES (10, 1, 5.5), (11, 3, 7), (12, 1, 2.25), (13, 4, 1), (14, 3, 9), "
    "(15, NULL, 3)",
    "INSERT INTO items VALUES (10, 1, 'pen'), (10, 2, 'ink'), (12, 1, 'pad'), (13, 1, 'box'), "
    "(13, 2, 'bag'), (14, 1, 'cap')",
};

// Orders by customer as a master walk sees them; the customer without a number has none.
const char* const kOrdersByCustomer = "Ada: 10 12 | Bob: | Cy: 11 14 | Dee: 13 | Nil: |";

// SQLite read through the SQLite library itself, or through Qt Sql alone.
enum Kind { kMemory, kSqlite, kQtSql };
const Kind kKinds[] = {kMemory, kSqlite, kQtSql};
const char* KindName(Kind k) {
    return k == kMemory ? "memory" : k == kSqlite ? "SQLite" : "Qt Sql";
}

class MasterDetailTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        FFile = FDir.filePath("shop.sqlite").toStdString();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "masterdetail.setup");
            db.setDatabaseName(QString::fromStdString(FFile));
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            for (const char* sql : kSchema)
                ASSERT_TRUE(q.exec(sql)) << sql << ": " << q.lastError().text().toStdString();
        }
        QSqlDatabase::removeDatabase("masterdetail.setup");
    }

    // A data set over one table: the memory kind with the table's rows, the SQL kind with the
    // query, both following the master source when one is given (the memory kind by key).
    std::unique_ptr<TDataSet> Make(Kind kind, const std::string& table, const std::string& sql,
                                   TDataSource* master = nullptr, const std::string& keys = {}) {
        if (kind != kMemory) {
            auto ds = std::make_unique<TVQSqlDataSet>();
            ds->SetDatabaseFile(FFile);
            ds->SetSqliteDirect(kind == kSqlite);
            ds->SetSQL(sql);
            ds->SetMasterSource(master);
            return ds;
        }
        auto ds = std::make_unique<TVQMemoryDataSet>();
        TVQSqlDataSet all;
        all.SetDatabaseFile(FFile);
        all.SetSQL("SELECT * FROM " + table + " ORDER BY rowid");
        all.Open();
        for (int i = 0; i < all.GetFieldCount(); ++i)
            ds->DefineField(all.GetField(i).GetFieldName(), all.GetField(i).GetDataType());
        for (; !all.Eof(); all.Next()) {
            std::vector<Variant> row;
            for (int i = 0; i < all.GetFieldCount(); ++i)
                row.push_back(all.GetField(i).GetValue());
            ds->AppendRecord(row);
        }
        ds->SetMasterSource(master);
        ds->SetMasterFields(keys);
        return ds;
    }
    std::unique_ptr<TDataSet> Customers(Kind kind, const std::string& where = "") {
        return Make(kind, "customers", "SELECT * FROM customers " + where + " ORDER BY rowid");
    }
    std::unique_ptr<TDataSet> Orders(Kind kind, TDataSource* master) {
        return Make(kind, "orders", "SELECT * FROM orders WHERE cust = :cust ORDER BY ord", master,
                    "cust");
    }
    std::unique_ptr<TDataSet> Items(Kind kind, TDataSource* master) {
        return Make(kind, "items", "SELECT * FROM items WHERE ord = :ord ORDER BY ord, line",
                    master, "ord");
    }

    // The detail's values of one field, as text, where the detail stands now (read from its
    // first record on: a sub-detail starts there each time it prints).
    static std::string Rows(TDataSet& detail, const char* field) {
        std::string out;
        for (detail.First(); !detail.Eof(); detail.Next())
            out.append(" ").append(detail.FieldByName(field).GetAsString());
        return out;
    }

    // "name: detail values |" for every master record; the detail counts what it shows.
    static std::string Walk(TDataSet& master, TDataSet& detail, const char* field) {
        std::string out;
        for (master.First(); !master.Eof(); master.Next()) {
            const std::string rows = Rows(detail, field);
            out += master.FieldByName("name").GetAsString() + ":" + rows + " | ";
            EXPECT_EQ(detail.GetRecordCount(), std::count(rows.begin(), rows.end(), ' '));
        }
        if (!out.empty()) out.pop_back();
        return out;
    }

    QTemporaryDir FDir;
    std::string FFile;
};

TEST_F(MasterDetailTest, EveryPairOfKindsFollowsTheMaster) {
    for (Kind m : kKinds)
        for (Kind d : kKinds) {
            SCOPED_TRACE(std::string(KindName(m)) + " master, " + KindName(d) + " detail");
            auto customers = Customers(m);
            TDataSource source;
            source.SetDataSet(customers.get());
            auto orders = Orders(d, &source);
            customers->Open();
            orders->Open();
            if (d != kMemory) {
                EXPECT_EQ(static_cast<TVQSqlDataSet&>(*orders).ReadsSqliteDirectly(), d == kSqlite);
            }
            EXPECT_EQ(Walk(*customers, *orders, "ord"), kOrdersByCustomer);
            // At the end of the master the detail has no records, though it keeps its fields.
            EXPECT_TRUE(orders->Eof());
            EXPECT_EQ(orders->GetRecordCount(), 0);
            EXPECT_EQ(orders->GetFieldCount(), 3);
            EXPECT_TRUE(orders->FieldByName("ord").IsNull());
            // Back to the first master record; a detail opened late follows at once.
            customers->First();
            customers->Next();
            customers->Next();
            orders->Close();
            orders->Open();
            EXPECT_EQ(Rows(*orders, "ord"), " 11 14");
            // Closing the master empties the detail; opening it again brings its rows back.
            customers->Close();
            EXPECT_TRUE(orders->GetActive());
            EXPECT_EQ(Rows(*orders, "ord"), "");
            customers->Open();
            EXPECT_EQ(Rows(*orders, "ord"), " 10 12");
        }
}

TEST_F(MasterDetailTest, DetailsOfDetailsFollowTheirOwnMaster) {
    for (Kind m : kKinds)
        for (Kind d : kKinds) {
            SCOPED_TRACE(std::string(KindName(m)) + " customers and items, " + KindName(d) +
                         " orders");
            auto customers = Customers(m);
            TDataSource customerSource, orderSource;
            customerSource.SetDataSet(customers.get());
            auto orders = Orders(d, &customerSource);
            orderSource.SetDataSet(orders.get());
            auto items = Items(m, &orderSource);
            customers->Open();
            orders->Open();
            items->Open();
            std::string seen;
            for (customers->First(); !customers->Eof(); customers->Next()) {
                seen += customers->FieldByName("name").GetAsString() + ":";
                for (orders->First(); !orders->Eof(); orders->Next()) {
                    const std::string what = Rows(*items, "what");
                    seen.append(" ")
                        .append(orders->FieldByName("ord").GetAsString())
                        .append("(")
                        .append(what.substr(what.empty() ? 0 : 1))
                        .append(")");
                }
                seen += " | ";
            }
            seen.pop_back();
            EXPECT_EQ(seen, "Ada: 10(pen ink) 12(pad) | Bob: | Cy: 11() 14(cap) | Dee: 13(box "
                            "bag) | Nil: |");
            EXPECT_TRUE(items->Eof()); // the orders ended with the customers
        }
}

TEST_F(MasterDetailTest, AnEmptyMasterGivesNoRecords) {
    for (Kind m : kKinds)
        for (Kind d : kKinds) {
            SCOPED_TRACE(std::string(KindName(m)) + " master, " + KindName(d) + " detail");
            std::unique_ptr<TDataSet> customers;
            if (m != kMemory) {
                customers = Customers(m, "WHERE cust > 100");
            } else {
                auto memory = std::make_unique<TVQMemoryDataSet>();
                memory->DefineField("cust", ftInteger);
                memory->DefineField("name", ftString);
                customers = std::move(memory);
            }
            TDataSource source;
            source.SetDataSet(customers.get());
            auto orders = Orders(d, &source);
            customers->Open();
            orders->Open();
            EXPECT_TRUE(orders->IsEmpty());
            EXPECT_EQ(orders->GetRecordCount(), 0);
            EXPECT_EQ(orders->GetFieldCount(), 3);
            customers->First();
            EXPECT_TRUE(orders->IsEmpty());
        }
    // A master source that reaches no data set, or a disabled one, gives no master record.
    for (Kind d : kKinds) {
        SCOPED_TRACE(KindName(d));
        auto customers = Customers(kMemory);
        customers->Open();
        TDataSource source;
        auto orders = Orders(d, &source);
        orders->Open();
        EXPECT_TRUE(orders->IsEmpty());
        source.SetDataSet(customers.get());
        EXPECT_EQ(Rows(*orders, "ord"), " 10 12");
        source.SetEnabled(false);
        EXPECT_TRUE(orders->IsEmpty());
        source.SetEnabled(true);
        EXPECT_EQ(Rows(*orders, "ord"), " 10 12");
    }
}

TEST_F(MasterDetailTest, CompositeKeysAndKeysOfOtherTypes) {
    // Items as the master of notes keyed by order and line.
    for (Kind d : kKinds) {
        SCOPED_TRACE(KindName(d));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "masterdetail.notes");
            db.setDatabaseName(QString::fromStdString(FFile));
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            q.exec("CREATE TABLE IF NOT EXISTS notes (ord INTEGER, line INTEGER, note TEXT)");
            q.exec("DELETE FROM notes");
            ASSERT_TRUE(q.exec("INSERT INTO notes VALUES (10, 2, 'blue'), (13, 1, 'big'), "
                               "(10, 1, 'red'), (10, 2, 'refill'), (13, 2, 'small')"));
        }
        QSqlDatabase::removeDatabase("masterdetail.notes");
        auto items = Make(kMemory, "items", "");
        TDataSource source;
        source.SetDataSet(items.get());
        auto notes =
            Make(d, "notes", "SELECT * FROM notes WHERE ord = :ord AND line = :LINE ORDER BY rowid",
                 &source, "ord; line");
        items->Open();
        notes->Open();
        std::string seen;
        for (; !items->Eof(); items->Next())
            seen += items->FieldByName("what").GetAsString() + ":" + Rows(*notes, "note") + " |";
        EXPECT_EQ(seen, "pen: red |ink: blue refill |pad: |box: big |bag: small |cap: |");
    }
    // A key held as text here and as a number in the master compares by the key's type here;
    // a master value that cannot be such a key equals nothing.
    TVQMemoryDataSet master, detail;
    master.DefineField("code", ftString);
    master.AppendRecord({"7"});
    master.AppendRecord({"x"});
    master.AppendRecord({"007"});
    detail.DefineField("code", ftInteger);
    detail.DefineField("v", ftString);
    detail.AppendRecord({7, "seven"});
    detail.AppendRecord({8, "eight"});
    TDataSource source;
    source.SetDataSet(&master);
    detail.SetMasterSource(&source);
    detail.SetMasterFields("code");
    master.Open();
    detail.Open();
    EXPECT_EQ(Rows(detail, "v"), " seven");
    master.Next();
    EXPECT_EQ(Rows(detail, "v"), "");
    master.Next();
    EXPECT_EQ(Rows(detail, "v"), " seven");
}

TEST_F(MasterDetailTest, MemoryDetailChangesWhileOpen) {
    auto customers = Customers(kMemory);
    TDataSource source;
    source.SetDataSet(customers.get());
    auto orders = Orders(kMemory, &source);
    auto& memory = static_cast<TVQMemoryDataSet&>(*orders);
    customers->Open();
    memory.Open();
    // Records appended while open join the master's records when their key matches.
    memory.AppendRecord({16, 1, 4.0});
    memory.AppendRecord({17, 2, 4.0});
    EXPECT_EQ(Rows(memory, "ord"), " 10 12 16");
    customers->Next();
    EXPECT_EQ(Rows(memory, "ord"), " 17");
    // No key fields: then every record.
    memory.SetMasterFields("");
    EXPECT_EQ(memory.GetRecordCount(), 8);
    memory.SetMasterFields("cust");
    EXPECT_EQ(Rows(memory, "ord"), " 17");
    // Without a master source every record shows again.
    memory.SetMasterSource(nullptr);
    EXPECT_EQ(memory.GetRecordCount(), 8);
    memory.SetMasterSource(&source);
    EXPECT_EQ(memory.GetRecordCount(), 1);
    memory.ClearRecords();
    EXPECT_TRUE(memory.IsEmpty());
    memory.AppendRecord({18, 3, 1.0});
    EXPECT_TRUE(memory.IsEmpty());
    memory.AppendRecord({19, 2, 1.0});
    EXPECT_EQ(Rows(memory, "ord"), " 19");
}

TEST_F(MasterDetailTest, SqlDetailParametersAndErrors) {
    auto customers = Customers(kMemory);
    TDataSource source;
    source.SetDataSet(customers.get());
    TVQSqlDataSet orders;
    orders.SetDatabaseFile(FFile);
    // A parameter that no master field gives keeps its own value; one that a master field
    // gives takes the master's over its own.
    orders.SetSQL("SELECT ord FROM orders WHERE cust = :Cust AND amount >= :least ORDER BY ord");
    orders.SetMasterSource(&source);
    orders.SetParam("Cust", 1);
    customers->Open();
    try {
        orders.Open();
        ADD_FAILURE() << "opened without a value for :least";
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "No value for parameter 'least' (query: SELECT ord FROM orders "
                               "WHERE cust = :Cust AND amount >= :least ORDER BY ord)");
    }
    orders.SetParam("least", 3);
    orders.Open();
    EXPECT_EQ(Rows(orders, "ord"), " 10");
    customers->Next();
    customers->Next();
    EXPECT_EQ(Rows(orders, "ord"), " 11 14");
    EXPECT_EQ(orders.GetRecordCount(), 2); // counted with the master's value
    EXPECT_THROW(orders.SetParam("least", 8), EDatabaseError);
    // Without a master the parameter's own value counts.
    orders.SetMasterSource(nullptr);
    EXPECT_EQ(Rows(orders, "ord"), " 10");
    orders.Close();
    orders.SetParam("least", 8);
    orders.SetMasterSource(&source);
    orders.Open();
    EXPECT_EQ(Rows(orders, "ord"), " 14");

    // A master without records needs no value yet: nothing runs until it has one.
    TVQMemoryDataSet empty;
    empty.DefineField("cust", ftInteger);
    TDataSource emptySource;
    emptySource.SetDataSet(&empty);
    TVQSqlDataSet detail;
    detail.SetDatabaseFile(FFile);
    detail.SetSQL("SELECT ord FROM orders WHERE cust = :cust AND ord > :after");
    detail.SetMasterSource(&emptySource);
    empty.Open();
    detail.Open();
    EXPECT_TRUE(detail.IsEmpty());
    EXPECT_THROW(empty.AppendRecord({1}), EDatabaseError); // now it needs :after
}

TEST_F(MasterDetailTest, DatesFromTheMasterAreBoundThroughQtSql) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "masterdetail.events");
        db.setDatabaseName(QString::fromStdString(FFile));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("CREATE TABLE events (day DATE, what TEXT)"));
        ASSERT_TRUE(q.exec("INSERT INTO events VALUES ('2024-01-02', 'a'), ('2024-01-03', 'b'), "
                           "('2024-01-02', 'c')"));
    }
    QSqlDatabase::removeDatabase("masterdetail.events");
    TVQMemoryDataSet texts, dates;
    texts.DefineField("day", ftString);
    texts.AppendRecord({"2024-01-03"});
    dates.DefineField("day", ftDate);
    dates.AppendRecord({"2024-01-02"});
    dates.AppendRecord({"2024-01-03"});
    texts.Open();
    dates.Open();
    TDataSource source;
    source.SetDataSet(&texts);
    TVQSqlDataSet events;
    events.SetDatabaseFile(FFile);
    events.SetSQL("SELECT what FROM events WHERE day = :day ORDER BY rowid");
    events.SetMasterSource(&source);
    events.Open();
    EXPECT_TRUE(events.ReadsSqliteDirectly());
    EXPECT_EQ(Rows(events, "what"), " b");
    // A master of dates while open: the data set goes over to Qt's driver. Should that fail
    // (here the file is gone for a moment), it has no records and tries again at the next move.
    const QString path = QString::fromStdString(FFile), moved = path + ".moved";
    ASSERT_TRUE(QFile::rename(path, moved));
    EXPECT_THROW(source.SetDataSet(&dates), EDatabaseError);
    EXPECT_TRUE(events.IsEmpty());
    EXPECT_EQ(events.GetRecordCount(), 0);
    ASSERT_TRUE(QFile::rename(moved, path));
    dates.Next();
    EXPECT_FALSE(events.ReadsSqliteDirectly());
    EXPECT_EQ(Rows(events, "what"), " b");
    dates.First();
    EXPECT_EQ(Rows(events, "what"), " a c");
    events.Close();
    events.Open();
    EXPECT_FALSE(events.ReadsSqliteDirectly());
    EXPECT_EQ(Rows(events, "what"), " a c");
}

TEST_F(MasterDetailTest, CirclesAndMissingKeysAreRefused) {
    TVQMemoryDataSet a, b;
    a.DefineField("k", ftInteger);
    b.DefineField("k", ftInteger);
    TDataSource sa, sb;
    sa.SetDataSet(&a);
    sb.SetDataSet(&b);
    EXPECT_THROW(a.SetMasterSource(&sa), EDatabaseError);
    b.SetMasterSource(&sa);
    EXPECT_THROW(a.SetMasterSource(&sb), EDatabaseError);
    EXPECT_EQ(a.GetMasterSource(), nullptr);
    // A circle made afterwards through a source's data set does not recurse without end.
    TDataSource later;
    a.SetMasterSource(&later);
    b.SetMasterFields("k");
    a.SetMasterFields("k");
    later.SetDataSet(&b);
    a.AppendRecord({1});
    b.AppendRecord({1});
    a.Open();
    b.Open();
    a.Next();
    EXPECT_TRUE(a.Eof());
    EXPECT_TRUE(b.Eof());

    // A key field missing here fails the opening, one missing in the master its move.
    TVQMemoryDataSet master, detail;
    master.DefineField("k", ftInteger);
    master.AppendRecord({1});
    master.AppendRecord({2});
    detail.DefineField("k", ftInteger);
    detail.DefineField("j", ftInteger);
    TDataSource source;
    source.SetDataSet(&master);
    detail.SetMasterSource(&source);
    detail.SetMasterFields("k;nokey");
    EXPECT_THROW(detail.Open(), EDatabaseError);
    EXPECT_FALSE(detail.GetActive());
    detail.SetMasterFields("j");
    detail.Open(); // the master is closed: nothing to compare yet
    EXPECT_TRUE(detail.IsEmpty());
    EXPECT_THROW(master.Open(), EDatabaseError);
}

TEST(MasterDetailProperties, PublishedAndStoredByName) {
    RegisterDataClasses();
    TComponent form;
    auto* source = new TDataSource(&form);
    source->SetName("Customers");
    auto* memory = new TVQMemoryDataSet(&form);
    auto* sql = new TVQSqlDataSet(&form);
    for (TDataSet* ds : {static_cast<TDataSet*>(memory), static_cast<TDataSet*>(sql)}) {
        SCOPED_TRACE(ds->ClassName());
        const TPropInfo& prop = GetPropInfo(*ds, "MasterSource");
        EXPECT_EQ(prop.Kind, tkComponent);
        EXPECT_FALSE(IsStoredProp(*ds, prop));
        SetPropText(*ds, "MasterSource", "customers");
        EXPECT_EQ(ds->GetMasterSource(), source);
        EXPECT_EQ(GetPropText(*ds, "MasterSource"), "Customers");
        EXPECT_TRUE(IsStoredProp(*ds, prop));
    }
    SetPropText(*memory, "MasterFields", "cust;ord");
    EXPECT_EQ(memory->GetMasterFields(), "cust;ord");
    EXPECT_EQ(GetPropValue(*memory, "MasterFields"), Variant("cust;ord"));
    EXPECT_EQ(FindPropInfo(*sql, "MasterFields"), nullptr);
    delete source; // the links become none
    EXPECT_EQ(memory->GetMasterSource(), nullptr);
    EXPECT_EQ(sql->GetMasterSource(), nullptr);
}

} // namespace
} // namespace vq
