// The SQL data set on a host connection to a real PostgreSQL server, which the test starts on a
// Unix socket in a scratch folder of its own (no port, no other client) and stops at the end.
// Skipped where no server program is installed.
#include "kolvex/data/sqldataset.h"
#include "kolvex/platform/exception.h"

#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <pwd.h>
#include <unistd.h>

namespace vq {
namespace {

namespace fs = std::filesystem;

// initdb, pg_ctl and postgres: on the PATH, or in Debian's versioned folder.
QString ServerTool(const char* name) {
    QString path = QStandardPaths::findExecutable(name);
    if (!path.isEmpty()) return path;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        const fs::path candidate = e.path() / "bin" / name;
        if (fs::exists(candidate)) return QString::fromStdString(candidate.string());
    }
    return {};
}

class PostgresServer {
public:
    PostgresServer() {
        FInitdb = ServerTool("initdb");
        FPgCtl = ServerTool("pg_ctl");
        if (FInitdb.isEmpty() || FPgCtl.isEmpty() || ServerTool("postgres").isEmpty()) {
            FSkip = "no PostgreSQL server program is installed";
            return;
        }
        // The set-up installs the driver with the server, so its absence is a failure.
        if (!QSqlDatabase::isDriverAvailable("QPSQL")) {
            FError = "Qt's PostgreSQL driver (libqt6sql6-psql) is not installed";
            return;
        }
        std::string pattern = (fs::temp_directory_path() / "kolvex-pg-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            FError = "mkdtemp failed";
            return;
        }
        FDir = QString::fromStdString(pattern);
        // The server refuses to run as root: it runs as an unprivileged user that owns the folder.
        if (::geteuid() == 0) {
            const passwd* user = ::getpwnam("postgres");
            if (!user) user = ::getpwnam("nobody");
            if (!user || ::chown(pattern.c_str(), user->pw_uid, user->pw_gid) != 0) {
                FError = "no unprivileged user for the server";
                return;
            }
            FUser = QString::fromLocal8Bit(user->pw_name);
        }
        QString out;
        if (!Run(FInitdb, {"-D", Data(), "-U", "kolvex", "-A", "trust", "-N", "-E", "UTF8"}, out)) {
            FError = "initdb failed: " + out.toStdString();
            return;
        }
        const QString options = "-k " + FDir + " -c listen_addresses= -F";
        if (!Run(FPgCtl, {"-D", Data(), "-o", options, "-l", FDir + "/log", "-w", "start"}, out)) {
            FError = "the server did not start: " + out.toStdString();
            return;
        }
        FStarted = true;
    }
    ~PostgresServer() {
        QString out;
        if (FStarted) Run(FPgCtl, {"-D", Data(), "-m", "immediate", "-w", "stop"}, out);
        std::error_code ec;
        if (!FDir.isEmpty()) fs::remove_all(FDir.toStdString(), ec);
    }

    const std::string& Skip() const { return FSkip; }
    const std::string& Error() const { return FError; }
    const QString& SocketFolder() const { return FDir; }

private:
    QString Data() const { return FDir + "/data"; }
    // A server program, as the unprivileged user when the test runs as root.
    bool Run(const QString& program, const QStringList& args, QString& out) const {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setWorkingDirectory(FDir);
        // The server's messages in English, whatever the machine's locale: the tests read them.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LC_CTYPE"})
            env.remove(name);
        env.insert("LC_ALL", "C");
        p.setProcessEnvironment(env);
        if (FUser.isEmpty())
            p.start(program, args);
        else
            p.start("runuser", QStringList{"-u", FUser, "--", program} + args);
        const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit &&
                        p.exitCode() == 0;
        out = QString::fromLocal8Bit(p.readAll());
        return ok;
    }

    QString FInitdb, FPgCtl, FDir, FUser;
    std::string FSkip, FError;
    bool FStarted = false;
};

class PostgresDataSet : public ::testing::Test {
protected:
    static void SetUpTestSuite() { GServer = new PostgresServer; }
    static void TearDownTestSuite() {
        QSqlDatabase::removeDatabase(kHost);
        delete GServer;
        GServer = nullptr;
    }
    void SetUp() override {
        if (!GServer->Skip().empty()) GTEST_SKIP() << GServer->Skip();
        ASSERT_EQ(GServer->Error(), "");
        QSqlDatabase db = QSqlDatabase::contains(kHost) ? QSqlDatabase::database(kHost, false)
                                                        : QSqlDatabase::addDatabase("QPSQL", kHost);
        db.setHostName(GServer->SocketFolder());
        db.setUserName("kolvex");
        db.setDatabaseName("postgres");
        ASSERT_TRUE(db.isOpen() || db.open()) << db.lastError().text().toStdString();
        Exec("DROP TABLE IF EXISTS items");
        Exec("DROP SEQUENCE IF EXISTS ids");
        Exec("CREATE SEQUENCE ids");
        Exec("CREATE TABLE items (id integer, copy text, lock integer)");
        Exec("INSERT INTO items VALUES (1, 'a', 10), (2, 'b', 20)");
    }
    void Exec(const char* sql) {
        QSqlQuery q(QSqlDatabase::database(kHost, false));
        ASSERT_TRUE(q.exec(sql)) << sql << ": " << q.lastError().text().toStdString();
    }
    std::string Value(const char* sql) {
        QSqlQuery q(QSqlDatabase::database(kHost, false));
        EXPECT_TRUE(q.exec(sql) && q.next()) << sql;
        return q.value(0).toString().toStdString();
    }
    static std::string OpenError(TVQSqlDataSet& ds) {
        try {
            ds.Open();
        } catch (const EDatabaseError& e) {
            return e.what();
        }
        return {};
    }

    static constexpr const char* kHost = "test.postgres";
    static PostgresServer* GServer;
};

PostgresServer* PostgresDataSet::GServer = nullptr;

// Functions that write pass any text check; the read-only transaction stops them.
TEST_F(PostgresDataSet, WritingFunctionsFailInsideTheReadOnlyTransaction) {
    for (const char* sql : {"SELECT nextval('ids')", "SELECT setval('ids', 50)",
                            "WITH t AS (SELECT 1) SELECT * FROM items FOR UPDATE"}) {
        SCOPED_TRACE(sql);
        TVQSqlDataSet ds;
        ds.SetConnectionName(kHost);
        ds.SetSQL(sql);
        EXPECT_NE(OpenError(ds).find("read-only transaction"), std::string::npos);
    }
    EXPECT_EQ(Value("SELECT is_called FROM ids"), "false");
    // The transaction ended with the data set: the host's connection writes again.
    Exec("INSERT INTO items VALUES (3, 'c', 30)");
    EXPECT_EQ(Value("SELECT count(*) FROM items"), "3");
}

TEST_F(PostgresDataSet, ReadsWithColumnsNamedLikeKeywordsAndParameters) {
    TVQSqlDataSet ds;
    ds.SetConnectionName(kHost);
    ds.SetSQL("SELECT copy, lock FROM items WHERE id = :id");
    ds.SetParam("id", Variant(2));
    ds.Open();
    EXPECT_EQ(ds.FieldByName("copy").GetDisplayText(), "b");
    EXPECT_EQ(ds.FieldByName("lock").GetDisplayText(), "20");
    ds.Close();
}

// The data set never starts its transaction inside the host's: that one stays the host's.
TEST_F(PostgresDataSet, HostTransactionIsLeftAlone) {
    QSqlDatabase db = QSqlDatabase::database(kHost, false);
    ASSERT_TRUE(db.transaction());
    Exec("INSERT INTO items VALUES (4, 'd', 40)");
    TVQSqlDataSet ds;
    ds.SetConnectionName(kHost);
    ds.SetSQL("SELECT id FROM items");
    EXPECT_EQ(OpenError(ds), std::string("Connection '") + kHost +
                                 "' is inside a transaction; the data set needs one of its own");
    ASSERT_TRUE(db.rollback());
    EXPECT_EQ(Value("SELECT count(*) FROM items"), "2");
}

} // namespace
} // namespace vq
