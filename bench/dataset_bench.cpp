// Rows per second of the SQL data set (display text of every field) and of a plain Qt Sql
// loop (every value as text) over the same 1,000,000-row SQLite query, and their ratio.
#include "kolvex/data/sqldataset.h"
#include "kolvex/platform/formatsettings.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>

namespace {

// KOLVEX_BENCH_ROWS makes a smaller table, for runs under a profiler.
int Rows() {
    const char* v = std::getenv("KOLVEX_BENCH_ROWS");
    return v && std::atoi(v) > 0 ? std::atoi(v) : 1000000;
}
const char* const kQuery = "SELECT id, name, amount, born, qty FROM customers";

// The database lives in the temporary directory for the run and is removed at exit.
class BenchDatabase {
public:
    BenchDatabase() {
        FPath = QDir::temp().filePath(
            QStringLiteral("kolvex_dataset_bench_%1.sqlite").arg(QCoreApplication_pid()));
        QFile::remove(FPath);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench.setup");
            db.setDatabaseName(FPath);
            if (!db.open()) std::abort();
            QSqlQuery q(db);
            const bool ok =
                q.exec("CREATE TABLE customers (id INTEGER, name TEXT, amount REAL, born DATE, "
                       "qty INTEGER)") &&
                q.exec(QStringLiteral(
                           "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                           "WHERE x < %1) INSERT INTO customers SELECT x, 'Customer ' || x, "
                           "x * 1.25, date('1950-01-01', '+' || (x % 20000) || ' days'), "
                           "x % 100 FROM c")
                           .arg(Rows()));
            if (!ok) std::abort();
        }
        QSqlDatabase::removeDatabase("bench.setup");
    }
    ~BenchDatabase() { QFile::remove(FPath); }
    std::string Path() const { return FPath.toStdString(); }
    const QString& QPath() const { return FPath; }

private:
    static qint64 QCoreApplication_pid() { return static_cast<qint64>(::getpid()); }
    QString FPath;
};

const BenchDatabase& Database() {
    static BenchDatabase db;
    return db;
}

// One walk with Qt Sql alone; returns the number of rows.
long PlainLoop(std::size_t& bytes) {
    long rows = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench.plain");
        db.setDatabaseName(Database().QPath());
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        db.open();
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.exec(kQuery);
        const int n = 5;
        while (q.next()) {
            for (int i = 0; i < n; ++i)
                bytes += static_cast<std::size_t>(q.value(i).toString().size());
            ++rows;
        }
    }
    QSqlDatabase::removeDatabase("bench.plain");
    return rows;
}

long DataSetLoop(std::size_t& bytes) {
    vq::TVQSqlDataSet ds;
    ds.SetDatabaseFile(Database().Path());
    ds.SetSQL(kQuery);
    ds.Open();
    const int n = ds.GetFieldCount();
    long rows = 0;
    for (; !ds.Eof(); ds.Next()) {
        for (int i = 0; i < n; ++i)
            bytes += ds.GetField(i).GetDisplayText().size();
        ++rows;
    }
    return rows;
}

void SetUp() {
    Database();
    vq::SetFormatSettings(vq::TFormatSettings::Create("en_US"));
}

void BM_PlainQtSqlLoop(benchmark::State& state) {
    SetUp();
    long rows = 0;
    std::size_t bytes = 0;
    for (auto _ : state)
        rows += PlainLoop(bytes);
    benchmark::DoNotOptimize(bytes);
    state.counters["rows/s"] =
        benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainQtSqlLoop)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_SqlDataSetDisplayText(benchmark::State& state) {
    SetUp();
    long rows = 0;
    std::size_t bytes = 0;
    for (auto _ : state)
        rows += DataSetLoop(bytes);
    benchmark::DoNotOptimize(bytes);
    state.counters["rows/s"] =
        benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SqlDataSetDisplayText)->Unit(benchmark::kMillisecond)->MinTime(2);

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Both loops in turn in every iteration, timed in CPU time of this thread so that other load on
// the machine counts less: the data set's rate divided by the plain loop's.
void BM_DataSetToPlainRatio(benchmark::State& state) {
    SetUp();
    double plain = 0, data = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        PlainLoop(bytes);
        const double t1 = ThreadSeconds();
        DataSetLoop(bytes);
        const double t2 = ThreadSeconds();
        plain += t1 - t0;
        data += t2 - t1;
    }
    benchmark::DoNotOptimize(bytes);
    state.counters["ratio"] = plain / data;
}
BENCHMARK(BM_DataSetToPlainRatio)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
