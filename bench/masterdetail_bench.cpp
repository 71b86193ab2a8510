// Master records per second of a walk over 10,000 customers with their 50,000 orders in SQLite,
// reading every order: the SQL detail re-bound at each move of the master (read directly and
// through Qt Sql), the same detail closed, given the customer and opened again for each, and a
// memory detail chosen by key. And moves per second of a memory data set of 1,000,000 records
// with no source, with a source but no links, and with one link.
#include "kolvex/data/memorydataset.h"
#include "kolvex/data/sqldataset.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

constexpr int kCustomers = 10000;
constexpr int kOrdersEach = 5;
const char* const kDetailSql = "SELECT ord, amount FROM orders WHERE cust = :cust";
const char* const kHost = "bench.masterdetail";

// The database lives in the temporary directory for the run and is removed at exit; the host
// connection stays open beside it.
class BenchDatabase {
public:
    BenchDatabase() {
        FPath = QDir::temp().filePath(
            QStringLiteral("kolvex_masterdetail_bench_%1.sqlite").arg(::getpid()));
        QFile::remove(FPath);
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", kHost);
        db.setDatabaseName(FPath);
        if (!db.open()) std::abort();
        QSqlQuery q(db);
        const bool ok =
            q.exec("CREATE TABLE orders (ord INTEGER, cust INTEGER, amount REAL)") &&
            q.exec(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM "
                                  "c WHERE x < %1) INSERT INTO orders SELECT x, x % %2 + 1, "
                                  "x * 0.5 FROM c")
                       .arg(kCustomers * kOrdersEach - 1)
                       .arg(kCustomers)) &&
            q.exec("CREATE INDEX orders_cust ON orders (cust)");
        if (!ok) std::abort();
    }
    ~BenchDatabase() {
        QSqlDatabase::database(kHost, false).close();
        QSqlDatabase::removeDatabase(kHost);
        QFile::remove(FPath);
    }

private:
    QString FPath;
};

void Database() {
    static BenchDatabase db;
}

void Customers(vq::TVQMemoryDataSet& ds) {
    ds.DefineField("cust", vq::ftInteger);
    for (int i = 1; i <= kCustomers; ++i)
        ds.AppendRecord({i});
    ds.Open();
}

// One walk of the master, reading every detail record; returns the orders read.
long Walk(vq::TDataSet& master, vq::TDataSet& detail, double& sum) {
    long read = 0;
    vq::TField& amount = detail.FieldByName("amount");
    for (master.First(); !master.Eof(); master.Next())
        for (detail.First(); !detail.Eof(); detail.Next()) {
            sum += amount.GetAsFloat();
            ++read;
        }
    return read;
}

void Report(benchmark::State& state, long orders) {
    state.counters["masters/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kCustomers, benchmark::Counter::kIsRate);
    if (orders != static_cast<long>(state.iterations()) * kCustomers * kOrdersEach)
        state.SkipWithError("the detail did not give every order once");
}

// The detail follows the master: prepared once, re-bound and run again at each move. With
// "held", the host holds a transaction on the connection, so SQLite takes its file lock once
// instead of at every run of the statement (which outweighs the rest of a move).
void BM_SqlDetailRebound(benchmark::State& state) {
    Database();
    QSqlDatabase host = QSqlDatabase::database(kHost, false);
    if (state.range(1) != 0 && !host.transaction()) state.SkipWithError("no transaction");
    vq::TVQMemoryDataSet master;
    Customers(master);
    vq::TDataSource source;
    source.SetDataSet(&master);
    vq::TVQSqlDataSet detail;
    detail.SetConnectionName(kHost);
    detail.SetSqliteDirect(state.range(0) != 0);
    detail.SetSQL(kDetailSql);
    detail.SetMasterSource(&source);
    detail.Open();
    if (detail.ReadsSqliteDirectly() != (state.range(0) != 0)) state.SkipWithError("wrong path");
    long orders = 0;
    double sum = 0;
    for (auto _ : state)
        orders += Walk(master, detail, sum);
    benchmark::DoNotOptimize(sum);
    Report(state, orders);
    detail.Close();
    if (state.range(1) != 0) host.rollback();
}
BENCHMARK(BM_SqlDetailRebound)
    ->ArgNames({"direct", "held"})
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The same walk with the detail closed, given the customer and opened for every master record:
// the statement is prepared and its columns defined each time.
void BM_SqlDetailReopened(benchmark::State& state) {
    Database();
    vq::TVQMemoryDataSet master;
    Customers(master);
    vq::TVQSqlDataSet detail;
    detail.SetConnectionName(kHost);
    detail.SetSqliteDirect(state.range(0) != 0);
    detail.SetSQL(kDetailSql);
    vq::TField& cust = master.FieldByName("cust");
    long orders = 0;
    double sum = 0;
    for (auto _ : state)
        for (master.First(); !master.Eof(); master.Next()) {
            detail.Close();
            detail.SetParam("cust", cust.GetValue());
            detail.Open();
            vq::TField& amount = detail.FieldByName("amount");
            for (; !detail.Eof(); detail.Next()) {
                sum += amount.GetAsFloat();
                ++orders;
            }
        }
    benchmark::DoNotOptimize(sum);
    Report(state, orders);
}
BENCHMARK(BM_SqlDetailReopened)->ArgName("direct")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// A memory detail of the same orders, chosen by key at each move.
void BM_MemoryDetailByKey(benchmark::State& state) {
    Database();
    vq::TVQMemoryDataSet master;
    Customers(master);
    vq::TDataSource source;
    source.SetDataSet(&master);
    vq::TVQMemoryDataSet detail;
    detail.DefineField("ord", vq::ftInteger);
    detail.DefineField("cust", vq::ftInteger);
    detail.DefineField("amount", vq::ftFloat);
    for (int x = 0; x < kCustomers * kOrdersEach; ++x)
        detail.AppendRecord({x, x % kCustomers + 1, x * 0.5});
    detail.SetMasterSource(&source);
    detail.SetMasterFields("cust");
    detail.Open();
    long orders = 0;
    double sum = 0;
    for (auto _ : state)
        orders += Walk(master, detail, sum);
    benchmark::DoNotOptimize(sum);
    Report(state, orders);
}
BENCHMARK(BM_MemoryDetailByKey)->Unit(benchmark::kMillisecond);

// A link that only counts.
class CountingLink : public vq::TDataLink {
public:
    long Moves = 0;

protected:
    void RecordChanged() override { ++Moves; }
};

// Moving through 1,000,000 records: 0 no source, 1 a source without links, 2 a source with a
// link. The first two cost the same: nothing is registered or searched per record.
void BM_MovesAndListeners(benchmark::State& state) {
    constexpr int kRows = 1000000;
    vq::TVQMemoryDataSet ds;
    ds.DefineField("n", vq::ftInteger);
    for (int i = 0; i < kRows; ++i)
        ds.AppendRecord({i});
    ds.Open();
    vq::TDataSource source;
    CountingLink link;
    if (state.range(0) >= 1) source.SetDataSet(&ds);
    if (state.range(0) >= 2) link.SetDataSource(&source);
    long moves = 0;
    for (auto _ : state)
        for (ds.First(); !ds.Eof(); ds.Next())
            ++moves;
    benchmark::DoNotOptimize(link.Moves);
    state.counters["moves/s"] =
        benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MovesAndListeners)
    ->ArgName("listeners")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);

} // namespace
