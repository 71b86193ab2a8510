// The project's generator of the benchmarks' reference customer data writes the rows of the
// shared reference generator: the line it prints matches the reference's for the same N, and
// the database holds the rows that line's hash stands for.
#include "support/run.h"
#include "support/scratch_dir.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace vq::test {
namespace {

const std::string kGenerator = std::string(KOLVEX_BINARY_DIR) + "/bench/make_customers";

// The hash over "id\tname\tcity\tcountry\tcents\tsince\n" of every row, read back.
std::string DatabaseDigest(const std::string& file, int& rows) {
    QCryptographicHash digest(QCryptographicHash::Sha256);
    rows = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "customerdata.check");
        db.setDatabaseName(QString::fromStdString(file));
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec("SELECT id, name, city, country, balance, since FROM customers "
                           "ORDER BY id"));
        while (q.next()) {
            ++rows;
            const auto cents = static_cast<long long>(std::llround(q.value(4).toDouble() * 100));
            const QString row = q.value(0).toString() + "\t" + q.value(1).toString() + "\t" +
                                q.value(2).toString() + "\t" + q.value(3).toString() + "\t" +
                                QString::number(cents) + "\t" + q.value(5).toString() + "\n";
            digest.addData(row.toUtf8());
        }
    }
    QSqlDatabase::removeDatabase("customerdata.check");
    return digest.result().toHex().toStdString();
}

TEST(CustomerData, TheRowsOfTheReferenceGenerator) {
    if (!QFileInfo::exists(QString::fromStdString(kGenerator)))
        GTEST_SKIP() << "make_customers not built (KOLVEX_BUILD_BENCH off)";
    ScratchDir dir;
    struct Row {
        int N;
        // What the reference generator (../shared/bench/make_customers.py N) prints.
        const char* Total;
        const char* Sha256;
    } rows[] = {
        {0, "0.00", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {1000, "486562755.97", "6e5b388260e6550c2018895b05238c176ef854a1948140b22cfce49f7e3778d2"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.N);
        const std::string file = dir.File("list" + std::to_string(r.N) + ".sqlite");
        const TRun run = RunProgram(kGenerator, {std::to_string(r.N), "--out", file});
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        EXPECT_EQ(run.Out, file + ": rows=" + std::to_string(r.N) + " total_balance=" + r.Total +
                               " sha256=" + r.Sha256 + "\n");
        int count = -1;
        EXPECT_EQ(DatabaseDigest(file, count), r.Sha256);
        EXPECT_EQ(count, r.N);
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(file + ".tmp")));
    }
}

} // namespace
} // namespace vq::test
