// TVQSqlDataSet: forward-only reading through QSqlQuery with bound parameters.
#include "kolvex/data/sqldataset.h"

#include "kolvex/data/qtvalue_p.h"
#include "kolvex/data/sqlauthorizer_p.h"
#include "kolvex/data/sqlguard_p.h"
#include "kolvex/platform/exception.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QUrl>

#include <algorithm>
#include <charconv>
#include <mutex>

#include <dlfcn.h>

namespace vq {

namespace {

// The statement handle belongs to the SQLite library the Qt driver loaded; its functions are
// looked up in that same library, so no second copy and no build dependency come in. Without
// it, types come from the driver and writing statements are caught by the text check alone.
struct TSqliteApi {
    const char* (*ColumnDecltype)(void*, int) = nullptr;
    int (*StmtReadonly)(void*) = nullptr;
    // For reading rows directly (absent functions leave the generic path).
    int (*PrepareV2)(void*, const char*, int, void**, const char**) = nullptr;
    int (*Finalize)(void*) = nullptr;
    int (*Reset)(void*) = nullptr;
    int (*Step)(void*) = nullptr;
    int (*ColumnCount)(void*) = nullptr;
    const char* (*ColumnName)(void*, int) = nullptr;
    // A column's value is taken once (one turn of the connection's mutex) and read through the
    // value functions, which take none.
    void* (*ColumnValue)(void*, int) = nullptr;
    int (*ValueType)(void*) = nullptr;
    long long (*ValueInt64)(void*) = nullptr;
    double (*ValueDouble)(void*) = nullptr;
    const unsigned char* (*ValueText)(void*) = nullptr;
    const void* (*ValueBlob)(void*) = nullptr;
    int (*ValueBytes)(void*) = nullptr;
    int (*BindParameterCount)(void*) = nullptr;
    int (*BindParameterIndex)(void*, const char*) = nullptr;
    int (*BindNull)(void*, int) = nullptr;
    int (*BindInt64)(void*, int, long long) = nullptr;
    int (*BindDouble)(void*, int, double) = nullptr;
    int (*BindText)(void*, int, const char*, int, void (*)(void*)) = nullptr;
    const char* (*Errmsg)(void*) = nullptr;
    void* (*DbHandle)(void*) = nullptr;
    int (*SetAuthorizer)(void*,
                         int (*)(void*, int, const char*, const char*, const char*, const char*),
                         void*) = nullptr;
    long long (*HardHeapLimit)(long long) = nullptr;
    void (*Interrupt)(void*) = nullptr;
    bool Direct = false;
};

template <typename F> void Bind(void* lib, F& f, const char* name) {
    f = reinterpret_cast<F>(dlsym(lib, name));
}

const TSqliteApi* SqliteApi() {
    static TSqliteApi api;
    if (!api.StmtReadonly) {
        void* lib = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_NOLOAD);
        if (!lib) return nullptr;
        Bind(lib, api.ColumnDecltype, "sqlite3_column_decltype");
        Bind(lib, api.StmtReadonly, "sqlite3_stmt_readonly");
        Bind(lib, api.PrepareV2, "sqlite3_prepare_v2");
        Bind(lib, api.Finalize, "sqlite3_finalize");
        Bind(lib, api.Reset, "sqlite3_reset");
        Bind(lib, api.Step, "sqlite3_step");
        Bind(lib, api.ColumnCount, "sqlite3_column_count");
        Bind(lib, api.ColumnName, "sqlite3_column_name");
        Bind(lib, api.ColumnValue, "sqlite3_column_value");
        Bind(lib, api.ValueType, "sqlite3_value_type");
        Bind(lib, api.ValueInt64, "sqlite3_value_int64");
        Bind(lib, api.ValueDouble, "sqlite3_value_double");
        Bind(lib, api.ValueText, "sqlite3_value_text");
        Bind(lib, api.ValueBlob, "sqlite3_value_blob");
        Bind(lib, api.ValueBytes, "sqlite3_value_bytes");
        Bind(lib, api.BindParameterCount, "sqlite3_bind_parameter_count");
        Bind(lib, api.BindParameterIndex, "sqlite3_bind_parameter_index");
        Bind(lib, api.BindNull, "sqlite3_bind_null");
        Bind(lib, api.BindInt64, "sqlite3_bind_int64");
        Bind(lib, api.BindDouble, "sqlite3_bind_double");
        Bind(lib, api.BindText, "sqlite3_bind_text");
        Bind(lib, api.Errmsg, "sqlite3_errmsg");
        Bind(lib, api.DbHandle, "sqlite3_db_handle");
        Bind(lib, api.SetAuthorizer, "sqlite3_set_authorizer");
        Bind(lib, api.HardHeapLimit, "sqlite3_hard_heap_limit64");
        Bind(lib, api.Interrupt, "sqlite3_interrupt");
        dlclose(lib); // NOLOAD took a reference; the driver keeps the library loaded
        if (!api.ColumnDecltype || !api.StmtReadonly) {
            api = {};
            return nullptr;
        }
        api.Direct = api.PrepareV2 && api.Finalize && api.Reset && api.Step && api.ColumnCount &&
                     api.ColumnName && api.ColumnValue && api.ValueType && api.ValueInt64 &&
                     api.ValueDouble && api.ValueText && api.ValueBlob && api.ValueBytes &&
                     api.BindParameterCount && api.BindParameterIndex && api.BindNull &&
                     api.BindInt64 && api.BindDouble && api.BindText && api.Errmsg && api.DbHandle;
    }
    return &api;
}

// SQLite's codes.
constexpr int kSqliteOk = 0, kSqliteRow = 100, kSqliteDone = 101;
constexpr int kSqliteInteger = 1, kSqliteFloat = 2, kSqliteText = 3, kSqliteNull = 5;
// Blobs are what the column-type switch leaves to its default branch.
[[maybe_unused]] constexpr int kSqliteBlob = 4;

void* SqliteConnection(const QSqlDatabase& db) {
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<void* const*>(h.constData());
}

bool IsIntegerType(TFieldType t) {
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc || t == ftLargeint;
}
bool IsRealType(TFieldType t) {
    return t == ftFloat || t == ftCurrency || t == ftBCD;
}
// Types whose values are kept as text whatever they hold.
bool IsTextType(TFieldType t) {
    return !IsIntegerType(t) && !IsRealType(t) && t != ftBoolean && t != ftDate && t != ftTime &&
           t != ftDateTime && t != ftTimeStamp;
}

void* SqliteStatement(const QSqlQuery& q) {
    const QVariant h = q.result() ? q.result()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3_stmt*") != 0) return nullptr;
    return *static_cast<void* const*>(h.constData());
}

std::string ErrorText(const QSqlError& e) {
    QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    return text.trimmed().toStdString();
}

int gConnectionCounter = 0;

// "@name" and "$name" are parameters where SQLite reads the text.
bool SqliteSigns(const std::string& AFile, const std::string& AConnection) {
    if (!AFile.empty()) return true;
    return QSqlDatabase::database(QString::fromStdString(AConnection), false)
        .driverName()
        .startsWith(QLatin1String("QSQLITE"));
}

// The database file as a read-only URI. A database in WAL mode that no one has open (no -wal
// and no -shm file beside it) is opened immutable: otherwise even a reader creates both files.
QString ReadOnlyUri(const std::string& AFile) {
    const QFileInfo info(QString::fromStdString(AFile));
    QString uri = QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded);
    uri += QLatin1String("?mode=ro");
    QFile file(info.absoluteFilePath());
    QByteArray header;
    if (file.open(QIODevice::ReadOnly)) header = file.read(20);
    // Bytes 18 and 19 of the header, the write and read versions, are 2 in WAL mode.
    const bool wal = header.size() == 20 && header[18] == 2 && header[19] == 2;
    if (wal && !QFileInfo::exists(info.absoluteFilePath() + QLatin1String("-wal")) &&
        !QFileInfo::exists(info.absoluteFilePath() + QLatin1String("-shm")))
        uri += QLatin1String("&immutable=1");
    return uri;
}

// libpq's answer to whether a connection is idle outside a transaction, looked up in the library
// the driver loaded (as the SQLite functions above); -1 when it cannot be asked.
int PostgresTransactionStatus(const QSqlDatabase& ADb) {
    const QVariant h = ADb.driver()->handle();
    // Qt names the handle by libpq's struct ("pg_conn*"), older versions by its typedef.
    if (!h.isValid() ||
        (qstrcmp(h.typeName(), "pg_conn*") != 0 && qstrcmp(h.typeName(), "PGconn*") != 0))
        return -1;
    void* lib = dlopen("libpq.so.5", RTLD_NOW | RTLD_NOLOAD);
    if (!lib) return -1;
    auto status = reinterpret_cast<int (*)(void*)>(dlsym(lib, "PQtransactionStatus"));
    dlclose(lib);
    return status ? status(*static_cast<void* const*>(h.constData())) : -1;
}

// On servers that have read-only transactions, the data set's statements run inside one, so a
// function that writes (nextval(), a procedure) fails there whatever the text check saw. The
// host's own transaction is never taken over: a connection inside one is refused. Answers the
// statement that ends the transaction, empty for drivers without this guard.
QString BeginReadOnlyTransaction(QSqlDatabase& ADb, const std::string& AName) {
    const QString driver = ADb.driverName();
    const bool postgres = driver.startsWith(QLatin1String("QPSQL"));
    const bool mysql =
        driver.startsWith(QLatin1String("QMYSQL")) || driver.startsWith(QLatin1String("QMARIADB"));
    if (!postgres && !mysql) return {};
    auto refuse = [&AName](const std::string& why) {
        throw EDatabaseError("Connection '" + AName + "' " + why);
    };
    QSqlQuery q(ADb);
    if (postgres) {
        const int status = PostgresTransactionStatus(ADb);
        if (status < 0) refuse("cannot tell whether it is inside a transaction");
        if (status != 0) refuse("is inside a transaction; the data set needs one of its own");
    } else {
        // START TRANSACTION would commit the host's open transaction.
        if (!q.exec(QStringLiteral("SELECT @@in_transaction")) || !q.next())
            refuse("cannot tell whether it is inside a transaction: " + ErrorText(q.lastError()));
        if (q.value(0).toInt() != 0)
            refuse("is inside a transaction; the data set needs one of its own");
    }
    if (!q.exec(QStringLiteral("START TRANSACTION READ ONLY")))
        refuse("cannot start a read-only transaction: " + ErrorText(q.lastError()));
    return QStringLiteral("ROLLBACK");
}

} // namespace

// A statement of our own on the SQLite connection of Qt's driver: rows are stepped and values
// read through the SQLite library itself, text converted once (SQLite's UTF-8 is kept), as Qt's
// driver would give them.
class TVQSqlDataSet::TDirect {
public:
    TDirect(const TSqliteApi& AApi, void* AStmt) : Api(AApi), Stmt(AStmt) {}
    ~TDirect() { Api.Finalize(Stmt); }
    TDirect(const TDirect&) = delete;
    TDirect& operator=(const TDirect&) = delete;

    // True on a row, false at the end; AError gets SQLite's message on an error.
    bool Step(std::string& AError) {
        const int r = Api.Step(Stmt);
        if (r == kSqliteRow) return true;
        if (r != kSqliteDone) AError = Api.Errmsg(Api.DbHandle(Stmt));
        return false;
    }
    void Rewind() { Api.Reset(Stmt); }

    // The current row's value of a column. SQLite hands it out without its connection's lock;
    // the statement and its connection are only ever used on the thread that opened the data
    // set, and the value is read before the statement steps again.
    void* Column(int AIndex) const { return Api.ColumnValue(Stmt, AIndex); }

    // AColumn is Column(AIndex), ASqlType its SQLite type and ABytes its size (asked only of
    // text and blobs: for a number SQLite would make its text just to count it).
    void Value(void* AColumn, int ASqlType, int ABytes, TFieldType AType, Variant& AOut) const {
        switch (ASqlType) {
        case kSqliteNull:
            AOut.SetNull();
            return;
        case kSqliteInteger: {
            const long long i = Api.ValueInt64(AColumn);
            if (IsIntegerType(AType) || IsRealType(AType))
                AOut.SetInt64(i);
            else
                data::FromQVariant(QVariant(static_cast<qlonglong>(i)), AType, AOut);
            return;
        }
        case kSqliteFloat: {
            const double d = Api.ValueDouble(AColumn);
            if (IsIntegerType(AType) || IsRealType(AType))
                AOut.SetDouble(d);
            else
                data::FromQVariant(QVariant(d), AType, AOut);
            return;
        }
        case kSqliteText: {
            const auto* p = reinterpret_cast<const char*>(Api.ValueText(AColumn));
            const auto n = static_cast<size_t>(ABytes);
            if (IsTextType(AType))
                AOut.SetString(std::string_view(p, n));
            else
                data::FromQVariant(QVariant(QString::fromUtf8(p, static_cast<qsizetype>(n))), AType,
                                   AOut);
            return;
        }
        default: { // a blob (kSqliteBlob)
            const auto* p = static_cast<const char*>(Api.ValueBlob(AColumn));
            data::FromQVariant(QVariant(QByteArray(p, ABytes)), AType, AOut);
            return;
        }
        }
    }

    const TSqliteApi& Api;
    void* Stmt;
};

struct TVQSqlDataSet::TImpl {
    QString OwnConnection; // non-empty while the data set holds a connection of its own
    QSqlDatabase Db;
    std::unique_ptr<QSqlQuery> Query;
    std::unique_ptr<TDirect> Direct; // instead of Query, on SQLite
    std::vector<TFieldType> Types;
    data::TSqlScan Scan;
    // Filled by SQLite's authorizer on the data set's own connection.
    data::TSqlAuthorization Authorization;
    // The SQLite connection while open, for Interrupt from another thread.
    std::mutex InterruptLock;
    void* InterruptTarget = nullptr;
    void (*InterruptFunction)(void*) = nullptr;
    QString EndTransaction; // ends the read-only transaction the data set started, if any
    int Position = -1;      // rows fetched since the last execution, -1 before the first
    int Count = -1;
    bool OnRow = false; // the direct statement stands on a row
    // Parameters given by the master's fields, with their placeholders (and their indexes in
    // the direct statement).
    struct TMasterParam {
        std::string Name;
        QString Placeholder;
        const TField* Field;
        int DirectIndex = 0;
    };
    std::vector<TMasterParam> MasterParams;
    bool NoMasterRow = false; // following a master that has no current record
};

TVQSqlDataSet::TVQSqlDataSet(TComponent* owner) : TDataSet(owner), F(std::make_unique<TImpl>()) {}

TVQSqlDataSet::~TVQSqlDataSet() {
    try {
        Close();
    } catch (...) {
        // nothing can be reported from a destructor
    }
}

void TVQSqlDataSet::CheckInactive(const char* what) const {
    if (GetActive())
        DatabaseError(std::string("Cannot change the ") + what + " of an open dataset");
}

void TVQSqlDataSet::SetConnectionName(const std::string& name) {
    CheckInactive("connection");
    FConnectionName = name;
    FDatabaseFile.clear();
}

void TVQSqlDataSet::SetDatabase(const QSqlDatabase& database) {
    SetConnectionName(database.connectionName().toStdString());
}

void TVQSqlDataSet::SetDatabaseFile(const std::string& path) {
    CheckInactive("database");
    FDatabaseFile = path;
    FConnectionName.clear();
}

void TVQSqlDataSet::SetSqliteDirect(bool on) {
    CheckInactive("reading path");
    FSqliteDirect = on;
}

bool TVQSqlDataSet::ReadsSqliteDirectly() const {
    return static_cast<bool>(F->Direct);
}

void TVQSqlDataSet::SetSQL(std::string sql) {
    CheckInactive("query");
    FSQL = std::move(sql);
}

Variant ParamValueFromText(std::string_view text) {
    size_t i = 0;
    const size_t n = text.size();
    auto digits = [&] {
        const size_t start = i;
        while (i < n && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i - start;
    };
    if (i < n && text[i] == '-') ++i;
    const size_t intStart = i;
    const size_t intDigits = digits();
    if (intDigits == 0 || (intDigits > 1 && text[intStart] == '0')) return Variant(text);
    bool integer = true;
    if (i < n && text[i] == '.') {
        ++i;
        if (digits() == 0) return Variant(text);
        integer = false;
    }
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits() == 0) return Variant(text);
        integer = false;
    }
    if (i != n) return Variant(text);
    if (integer) {
        long long v = 0;
        const auto r = std::from_chars(text.data(), text.data() + n, v);
        if (r.ec == std::errc() && r.ptr == text.data() + n) return Variant(v);
    }
    double d = 0;
    const auto r = std::from_chars(text.data(), text.data() + n, d);
    if (r.ec != std::errc() || r.ptr != text.data() + n) return Variant(text);
    return Variant(d);
}

std::string ParamValueToText(const Variant& value) {
    if (value.Type() == varDouble) {
        char buffer[32];
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, value.AsDouble());
        std::string text(buffer, r.ptr);
        // A whole real keeps a fraction, so that it does not read back as an integer.
        if (text.find_first_not_of("-0123456789") == std::string::npos) text += ".0";
        return text;
    }
    return VarToStr(value);
}

void TVQSqlDataSet::SetParam(const std::string& name, const Variant& value) {
    CheckInactive("parameters");
    const bool sign = !name.empty() && (name[0] == ':' || name[0] == '@' || name[0] == '$');
    FParams[sign ? name.substr(1) : name] = value;
}

void TVQSqlDataSet::ClearParams() {
    CheckInactive("parameters");
    FParams.clear();
}

std::vector<std::string> TVQSqlDataSet::GetParamNames() const {
    data::TSqlScan scan = data::ScanSql(FSQL, SqliteSigns(FDatabaseFile, FConnectionName));
    for (int i = 1; i <= scan.Positional; ++i)
        scan.Names.push_back(std::to_string(i));
    return scan.Names;
}

void TVQSqlDataSet::SetFieldType(const std::string& fieldName, TFieldType type) {
    for (auto& [name, t] : FFieldTypes)
        if (SameFieldName(name, fieldName)) {
            t = type;
            return;
        }
    FFieldTypes.emplace_back(fieldName, type);
}

void TVQSqlDataSet::RaiseRefusal() const {
    if (!F->Authorization.Refusal.empty())
        DatabaseError(F->Authorization.Refusal + " (query: " + FSQL + ")");
}

void TVQSqlDataSet::QueryError(const std::string& what) const {
    // SQLite's words for its heap limit, which the data set set on its own connection.
    if (what == "out of memory" && !F->OwnConnection.isEmpty() && FSqliteHeapLimit > 0)
        DatabaseError(what + ": the query needs more than the " +
                      std::to_string(FSqliteHeapLimit >> 20) +
                      " MiB SQLite may use (SqliteHeapLimit) (query: " + FSQL + ")");
    DatabaseError(what + " (query: " + FSQL + ")");
}

void TVQSqlDataSet::ResolveMasterParams() {
    TDataSource* source = GetMasterSource();
    const TDataSet* master = source ? source->GetDataSet() : nullptr;
    std::vector<TImpl::TMasterParam> bound;
    for (const std::string& n : F->Scan.Names)
        if (const TField* field = master ? master->FindField(n) : nullptr)
            bound.push_back({n, QLatin1Char(':') + QString::fromStdString(n), field});
    F->MasterParams = std::move(bound);
    // A master without a current record gives no records, so nothing is bound yet.
    if (source && !MasterRecord()) return;
    for (const std::string& n : GetParamNames())
        if (!FParams.count(n) &&
            std::none_of(F->MasterParams.begin(), F->MasterParams.end(),
                         [&](const TImpl::TMasterParam& p) { return p.Name == n; }))
            QueryError("No value for parameter '" + n + "'");
}

Variant TVQSqlDataSet::ParamValue(const std::string& name) const {
    for (const TImpl::TMasterParam& p : F->MasterParams)
        if (p.Name == name) return MasterRecord() ? p.Field->GetValue() : Variant::Null();
    const auto it = FParams.find(name);
    return it != FParams.end() ? it->second : Variant::Null();
}

void TVQSqlDataSet::BindParams(QSqlQuery& q) const {
    for (const std::string& n : F->Scan.Names)
        q.bindValue(QLatin1Char(':') + QString::fromStdString(n), data::ToQVariant(ParamValue(n)));
    for (int i = 1; i <= F->Scan.Positional; ++i)
        q.bindValue(i - 1, data::ToQVariant(ParamValue(std::to_string(i))));
}

void TVQSqlDataSet::InternalOpen() {
    auto fail = [this](const std::string& what) { QueryError(what); };
    F->Scan = data::ScanSql(FSQL, SqliteSigns(FDatabaseFile, FConnectionName));
    data::CheckReadOnlySql(F->Scan, FSQL);
    std::vector<std::string> names = GetParamNames();
    ResolveMasterParams();
    F->NoMasterRow = GetMasterSource() && !MasterRecord();
    for (const auto& [n, v] : FParams)
        if (std::find(names.begin(), names.end(), n) == names.end())
            fail("Parameter '" + n + "' is not used by the query");

    if (!FDatabaseFile.empty()) {
        const QFileInfo info(QString::fromStdString(FDatabaseFile));
        if (!info.exists()) DatabaseError("Database file '" + FDatabaseFile + "' does not exist");
        if (!info.isFile())
            DatabaseError("Database file '" + FDatabaseFile + "' is not a regular file");
        F->OwnConnection = QStringLiteral("kolvex.sqldataset.%1").arg(++gConnectionCounter);
        F->Db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), F->OwnConnection);
        if (!F->Db.isValid()) DatabaseError("The SQLite driver of Qt Sql is not available");
        F->Db.setDatabaseName(ReadOnlyUri(FDatabaseFile));
        F->Db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
        if (!F->Db.open())
            DatabaseError("Cannot open database '" + FDatabaseFile +
                          "': " + ErrorText(F->Db.lastError()));
        F->Authorization = {};
        const TSqliteApi* api = SqliteApi();
        void* db = SqliteConnection(F->Db);
        if (api && api->SetAuthorizer && db)
            api->SetAuthorizer(db, &data::SqliteAuthorize, &F->Authorization);
        // A query that builds huge values (hex(zeroblob(4e8)), a cross join's sort) fails with
        // SQLite's "out of memory" instead of taking the machine's. The limit is SQLite's, for
        // the whole process.
        if (api && api->HardHeapLimit && FSqliteHeapLimit > 0)
            api->HardHeapLimit(static_cast<long long>(FSqliteHeapLimit));
    } else {
        if (FConnectionName.empty()) DatabaseError("No database connection");
        F->Db = QSqlDatabase::database(QString::fromStdString(FConnectionName), false);
        if (!F->Db.isValid()) DatabaseError("Connection '" + FConnectionName + "' does not exist");
        if (!F->Db.isOpen()) DatabaseError("Connection '" + FConnectionName + "' is not open");
        F->EndTransaction = BeginReadOnlyTransaction(F->Db, FConnectionName);
    }

    if (F->Db.driverName().startsWith(QLatin1String("QSQLITE"))) {
        const TSqliteApi* api = SqliteApi();
        const std::lock_guard<std::mutex> hold(F->InterruptLock);
        F->InterruptTarget = SqliteConnection(F->Db);
        F->InterruptFunction = api ? api->Interrupt : nullptr;
    }
    // A driver that cannot prepare statements has Qt write the values into the query text.
    if ((!F->Scan.Names.empty() || F->Scan.Positional > 0) &&
        !F->Db.driver()->hasFeature(QSqlDriver::PreparedQueries))
        fail("The database driver cannot bind parameters");

    if (FSqliteDirect && F->Db.driverName().startsWith(QLatin1String("QSQLITE")) && OpenDirect())
        return;

    F->Query = std::make_unique<QSqlQuery>(F->Db);
    QSqlQuery& q = *F->Query;
    q.setForwardOnly(true);
    // The statement without its ";" and the comments after it, which drivers may take for a
    // second statement.
    if (!q.prepare(QString::fromStdString(F->Scan.Statement))) {
        RaiseRefusal();
        fail(ErrorText(q.lastError()));
    }
    void* stmt =
        F->Db.driverName().startsWith(QLatin1String("QSQLITE")) ? SqliteStatement(q) : nullptr;
    const TSqliteApi* api = stmt ? SqliteApi() : nullptr;
    if (api && !api->StmtReadonly(stmt)) fail("Only queries that read are allowed");
    // Run even without a master record: the driver tells the columns only once it has run.
    BindParams(q);
    if (!q.exec()) fail(ErrorText(q.lastError()));
    if (!q.isSelect()) fail("Only queries that read are allowed");
    F->Position = -1;
    F->Count = -1;

    const QSqlRecord rec = q.record();
    std::vector<TFieldDef> defs;
    F->Types.clear();
    for (int i = 0; i < rec.count(); ++i) {
        TFieldDef def;
        def.Name = rec.fieldName(i).toStdString();
        if (def.Name.empty()) def.Name = "Column" + std::to_string(i + 1);
        TFieldType type = ftUnknown;
        if (api)
            if (const char* declared = api->ColumnDecltype(stmt, i))
                type = data::FieldTypeOfDeclared(declared, &def.Size);
        if (type == ftUnknown) type = data::FieldTypeOfMeta(rec.field(i).metaType());
        for (const auto& [name, t] : FFieldTypes)
            if (SameFieldName(name, def.Name)) type = t;
        def.DataType = type;
        F->Types.push_back(type);
        defs.push_back(def);
    }
    SetFields(defs);
    if (F->NoMasterRow) q.finish(); // the columns are known: no row is read
}

namespace {

// Binds the kinds of value whose binding is plain; false for others (dates and the rest go
// through Qt's driver, which has its own text forms for them).
bool BindDirect(const TSqliteApi& api, void* stmt, int index, const Variant& v) {
    switch (v.Type()) {
    case varEmpty:
    case varNull:
        return api.BindNull(stmt, index) == kSqliteOk;
    case varBoolean:
        return api.BindInt64(stmt, index, v.AsBoolean() ? 1 : 0) == kSqliteOk;
    case varInteger:
    case varInt64:
        return api.BindInt64(stmt, index, v.AsInt64()) == kSqliteOk;
    case varDouble:
        return api.BindDouble(stmt, index, v.AsDouble()) == kSqliteOk;
    case varString: {
        const std::string& s = v.StringRef();
        // SQLite copies the text (SQLITE_TRANSIENT).
        return api.BindText(stmt, index, s.data(), static_cast<int>(s.size()),
                            reinterpret_cast<void (*)(void*)>(-1)) == kSqliteOk;
    }
    default:
        return false;
    }
}

// Master fields whose values BindDirect always takes (null, Boolean, numbers, text), so that
// every move of the master can be bound on the direct statement.
bool BindsDirectly(TFieldType t) {
    switch (t) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
    case ftFloat:
    case ftBoolean:
    case ftString:
    case ftWideString:
    case ftMemo:
    case ftWideMemo:
    case ftFmtMemo:
        return true;
    default:
        return false;
    }
}

} // namespace

bool TVQSqlDataSet::BindDirectParams(TDirect& direct, bool all) {
    const TSqliteApi& api = direct.Api;
    if (!all) {
        for (const TImpl::TMasterParam& p : F->MasterParams)
            if (!BindDirect(api, direct.Stmt, p.DirectIndex, p.Field->GetValue())) return false;
        return true;
    }
    for (const std::string& n : F->Scan.Names) {
        const int index = api.BindParameterIndex(direct.Stmt, (":" + n).c_str());
        if (index <= 0 || !BindDirect(api, direct.Stmt, index, ParamValue(n))) return false;
        for (TImpl::TMasterParam& p : F->MasterParams)
            if (p.Name == n) p.DirectIndex = index;
    }
    for (int i = 1; i <= F->Scan.Positional; ++i)
        if (!BindDirect(api, direct.Stmt, i, ParamValue(std::to_string(i)))) return false;
    return true;
}

// The statement prepared on SQLite itself; false (and nothing kept) wherever the result could
// differ from Qt's driver, which then serves the query.
bool TVQSqlDataSet::OpenDirect() {
    const TSqliteApi* api = SqliteApi();
    void* db = SqliteConnection(F->Db);
    if (!api || !api->Direct || !db) return false;
    // Qt's driver gives reals as text under the other precision policies.
    if (F->Db.driver()->numericalPrecisionPolicy() != QSql::LowPrecisionDouble) return false;
    const std::string& sql = F->Scan.Statement;
    void* stmt = nullptr;
    const char* tail = nullptr;
    if (api->PrepareV2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt, &tail) != kSqliteOk ||
        !stmt) {
        if (stmt) api->Finalize(stmt);
        RaiseRefusal();
        return false; // Qt's driver reports the error in its words
    }
    auto direct = std::make_unique<TDirect>(*api, stmt);
    if (tail && std::string_view(tail).find_first_not_of(" \t\r\n") != std::string_view::npos)
        return false;
    const int columns = api->ColumnCount(stmt);
    if (columns == 0) return false;
    if (!api->StmtReadonly(stmt))
        DatabaseError("Only queries that read are allowed (query: " + FSQL + ")");

    if (F->Scan.Positional > 0 && !F->Scan.Names.empty()) return false;
    if (api->BindParameterCount(stmt) !=
        F->Scan.Positional + static_cast<int>(F->Scan.Names.size()))
        return false;
    for (const TImpl::TMasterParam& p : F->MasterParams)
        if (!BindsDirectly(p.Field->GetDataType())) return false;
    if (!BindDirectParams(*direct, true)) return false;

    std::vector<TFieldDef> defs;
    std::vector<TFieldType> types;
    for (int i = 0; i < columns; ++i) {
        TFieldDef def;
        // Named as Qt's driver names them: without double quotes and table prefix.
        std::string name = api->ColumnName(stmt, i) ? api->ColumnName(stmt, i) : "";
        std::erase(name, '"');
        if (const size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(0, dot + 1);
        def.Name = name.empty() ? "Column" + std::to_string(i + 1) : name;
        TFieldType type = ftUnknown;
        if (const char* declared = api->ColumnDecltype(stmt, i))
            type = data::FieldTypeOfDeclared(declared, &def.Size);
        for (const auto& [n, t] : FFieldTypes)
            if (SameFieldName(n, def.Name)) type = t;
        // Columns of expressions are typed by Qt's driver from their first value.
        if (type == ftUnknown) return false;
        def.DataType = type;
        types.push_back(type);
        defs.push_back(def);
    }
    F->Direct = std::move(direct);
    F->Types = std::move(types);
    F->Position = -1;
    F->Count = -1;
    SetFields(defs);
    return true;
}

void TVQSqlDataSet::MasterChanged(bool activeChanged) {
    try {
        Rebind(activeChanged);
    } catch (...) {
        F->NoMasterRow = true; // reads as no records, whatever state the statement is in
        throw;
    }
}

void TVQSqlDataSet::Rebind(bool activeChanged) {
    if (!F->Direct && !F->Query) {
        // A hand-over to Qt's driver failed before: try again from the start.
        InternalClose();
        InternalOpen();
        return;
    }
    // Coming to a master record after none, every value is needed again.
    const bool rebindAll = activeChanged || F->NoMasterRow;
    F->NoMasterRow = false;
    if (rebindAll) ResolveMasterParams();
    F->Position = -1;
    F->Count = -1;
    F->NoMasterRow = GetMasterSource() && !MasterRecord();
    // The statement stays prepared: only the values change.
    if (F->Direct) {
        F->Direct->Rewind();
        F->OnRow = false;
        if (F->NoMasterRow) return;
        if (rebindAll && std::any_of(F->MasterParams.begin(), F->MasterParams.end(),
                                     [](const TImpl::TMasterParam& p) {
                                         return !BindsDirectly(p.Field->GetDataType());
                                     })) {
            // A new master whose values the direct statement cannot take: Qt's driver serves.
            InternalClose();
            InternalOpen();
            return;
        }
        if (!BindDirectParams(*F->Direct, rebindAll))
            QueryError("A parameter's value cannot be bound");
        return;
    }
    QSqlQuery& q = *F->Query;
    if (F->NoMasterRow) {
        q.finish();
        return;
    }
    if (rebindAll)
        BindParams(q);
    else
        for (const TImpl::TMasterParam& p : F->MasterParams)
            q.bindValue(p.Placeholder, data::ToQVariant(p.Field->GetValue()));
    if (!q.exec()) QueryError(ErrorText(q.lastError()));
}

void TVQSqlDataSet::Interrupt() {
    const std::lock_guard<std::mutex> hold(F->InterruptLock);
    if (F->InterruptFunction && F->InterruptTarget) F->InterruptFunction(F->InterruptTarget);
}

void TVQSqlDataSet::InternalClose() {
    {
        const std::lock_guard<std::mutex> hold(F->InterruptLock);
        F->InterruptTarget = nullptr;
    }
    F->MasterParams.clear();
    F->NoMasterRow = false;
    F->Direct.reset();
    // The transaction ends first: a statement freed inside a failed one would fail to go.
    if (F->Query) F->Query->finish();
    if (!F->EndTransaction.isEmpty()) {
        QSqlQuery(F->Db).exec(F->EndTransaction);
        F->EndTransaction.clear();
    }
    F->Query.reset();
    F->Types.clear();
    if (!F->OwnConnection.isEmpty()) {
        F->Db.close();
        F->Db = QSqlDatabase();
        QSqlDatabase::removeDatabase(F->OwnConnection);
        F->OwnConnection.clear();
    } else {
        F->Db = QSqlDatabase();
    }
}

bool TVQSqlDataSet::InternalFirst() {
    if (F->NoMasterRow) return false;
    if (F->Direct) {
        if (F->Position > 0) {
            F->Direct->Rewind();
            F->Position = -1;
        }
        if (F->Position < 0) {
            F->Position = 0;
            F->OnRow = StepDirect();
        }
        return F->OnRow;
    }
    QSqlQuery& q = *F->Query;
    if (F->Position > 0) {
        // Forward only: going back to the start runs the query again.
        if (!q.exec()) QueryError(ErrorText(q.lastError()));
        F->Position = -1;
    }
    if (F->Position < 0) {
        F->Position = 0;
        const bool any = q.next();
        if (!any && q.lastError().isValid()) QueryError(ErrorText(q.lastError()));
        return any;
    }
    return q.isValid();
}

bool TVQSqlDataSet::StepDirect() {
    std::string error;
    const bool row = F->Direct->Step(error);
    if (!error.empty()) QueryError(error);
    return row;
}

bool TVQSqlDataSet::InternalNext() {
    ++F->Position;
    if (F->Direct) return F->OnRow = StepDirect();
    QSqlQuery& q = *F->Query;
    const bool any = q.next();
    if (!any && q.lastError().isValid()) QueryError(ErrorText(q.lastError()));
    return any;
}

int TVQSqlDataSet::InternalRecordCount() {
    if (F->NoMasterRow) return 0;
    if (F->Count >= 0) return F->Count;
    if (F->Query && F->Db.driver()->hasFeature(QSqlDriver::QuerySize) && F->Query->size() >= 0)
        return F->Count = F->Query->size();
    // Counted by the database, with the same parameters; the statement as prepared above.
    const std::string& inner = F->Scan.Statement;
    QSqlQuery c(F->Db);
    c.setForwardOnly(true);
    const std::string text = "SELECT COUNT(*) FROM (\n" + inner + "\n) AS vq_count";
    if (!c.prepare(QString::fromStdString(text)))
        DatabaseError(ErrorText(c.lastError()) + " (query: " + text + ")");
    BindParams(c);
    if (!c.exec() || !c.next()) DatabaseError(ErrorText(c.lastError()) + " (query: " + text + ")");
    return F->Count = c.value(0).toInt();
}

void TVQSqlDataSet::CheckValueSize(int index, int64_t bytes) const {
    if (bytes <= static_cast<int64_t>(kMaxSqlValueBytes)) return;
    DatabaseError("Field '" + GetField(index).GetFieldName() + "' of record " +
                  std::to_string(F->Position + 1) + " holds " + std::to_string(bytes >> 20) +
                  " MiB; at most " + std::to_string(kMaxSqlValueBytes >> 20) +
                  " MiB are read of one value (query: " + FSQL + ")");
}

void TVQSqlDataSet::InternalGetFieldValue(int index, Variant& value) {
    if (F->Direct) {
        // Off a row SQLite's column values are undefined; Qt's driver gives null there.
        if (F->OnRow) {
            const TDirect& direct = *F->Direct;
            void* column = direct.Column(index);
            const int type = direct.Api.ValueType(column);
            int bytes = 0;
            if (type != kSqliteNull && type != kSqliteInteger && type != kSqliteFloat) {
                bytes = direct.Api.ValueBytes(column);
                CheckValueSize(index, bytes);
            }
            direct.Value(column, type, bytes, F->Types[static_cast<size_t>(index)], value);
        } else {
            value.SetNull();
        }
        return;
    }
    const QVariant v = F->Query->value(index);
    if (v.typeId() == QMetaType::QByteArray) CheckValueSize(index, v.toByteArray().size());
    if (v.typeId() == QMetaType::QString) CheckValueSize(index, v.toString().size() * 2);
    data::FromQVariant(v, F->Types[static_cast<size_t>(index)], value);
}

} // namespace vq
