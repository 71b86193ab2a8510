// TVQSqlDataSet: forward-only reading through QSqlQuery with bound parameters.
#include "kolvex/data/sqldataset.h"

#include "kolvex/data/qtvalue_p.h"
#include "kolvex/data/sqlguard_p.h"
#include "kolvex/platform/exception.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include <algorithm>
#include <charconv>

#include <dlfcn.h>

namespace vq {

namespace {

// The statement handle belongs to the SQLite library the Qt driver loaded; its functions are
// looked up in that same library, so no second copy and no build dependency come in. Without
// it, types come from the driver and writing statements are caught by the text check alone.
struct TSqliteApi {
    const char* (*ColumnDecltype)(void*, int) = nullptr;
    int (*StmtReadonly)(void*) = nullptr;
};

const TSqliteApi* SqliteApi() {
    static TSqliteApi api;
    if (!api.StmtReadonly) {
        void* lib = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_NOLOAD);
        if (!lib) return nullptr;
        api.ColumnDecltype =
            reinterpret_cast<const char* (*)(void*, int)>(dlsym(lib, "sqlite3_column_decltype"));
        api.StmtReadonly = reinterpret_cast<int (*)(void*)>(dlsym(lib, "sqlite3_stmt_readonly"));
        dlclose(lib); // NOLOAD took a reference; the driver keeps the library loaded
        if (!api.ColumnDecltype || !api.StmtReadonly) {
            api = {};
            return nullptr;
        }
    }
    return &api;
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

} // namespace

struct TVQSqlDataSet::TImpl {
    QString OwnConnection; // non-empty while the data set holds a connection of its own
    QSqlDatabase Db;
    std::unique_ptr<QSqlQuery> Query;
    std::vector<TFieldType> Types;
    data::TSqlScan Scan;
    int Position = -1; // rows fetched since the last execution, -1 before the first
    int Count = -1;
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
    FParams[name.starts_with(':') ? name.substr(1) : name] = value;
}

void TVQSqlDataSet::ClearParams() {
    CheckInactive("parameters");
    FParams.clear();
}

std::vector<std::string> TVQSqlDataSet::GetParamNames() const {
    data::TSqlScan scan = data::ScanSql(FSQL);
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

void TVQSqlDataSet::InternalOpen() {
    auto fail = [this](const std::string& what) { DatabaseError(what + " (query: " + FSQL + ")"); };
    F->Scan = data::ScanSql(FSQL);
    data::CheckReadOnlySql(F->Scan, FSQL);
    std::vector<std::string> names = GetParamNames();
    for (const std::string& n : names)
        if (!FParams.count(n)) fail("No value for parameter '" + n + "'");
    for (const auto& [n, v] : FParams)
        if (std::find(names.begin(), names.end(), n) == names.end())
            fail("Parameter '" + n + "' is not used by the query");

    if (!FDatabaseFile.empty()) {
        if (!QFileInfo(QString::fromStdString(FDatabaseFile)).isFile())
            DatabaseError("Database file '" + FDatabaseFile + "' does not exist");
        F->OwnConnection = QStringLiteral("kolvex.sqldataset.%1").arg(++gConnectionCounter);
        F->Db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), F->OwnConnection);
        if (!F->Db.isValid()) DatabaseError("The SQLite driver of Qt Sql is not available");
        F->Db.setDatabaseName(QString::fromStdString(FDatabaseFile));
        F->Db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!F->Db.open())
            DatabaseError("Cannot open database '" + FDatabaseFile +
                          "': " + ErrorText(F->Db.lastError()));
    } else {
        if (FConnectionName.empty()) DatabaseError("No database connection");
        F->Db = QSqlDatabase::database(QString::fromStdString(FConnectionName), false);
        if (!F->Db.isValid()) DatabaseError("Connection '" + FConnectionName + "' does not exist");
        if (!F->Db.isOpen()) DatabaseError("Connection '" + FConnectionName + "' is not open");
    }

    // A driver that cannot prepare statements has Qt write the values into the query text.
    if ((!F->Scan.Names.empty() || F->Scan.Positional > 0) &&
        !F->Db.driver()->hasFeature(QSqlDriver::PreparedQueries))
        fail("The database driver cannot bind parameters");

    F->Query = std::make_unique<QSqlQuery>(F->Db);
    QSqlQuery& q = *F->Query;
    q.setForwardOnly(true);
    // The statement without its ";" and the comments after it, which drivers may take for a
    // second statement.
    if (!q.prepare(QString::fromStdString(FSQL.substr(0, F->Scan.End))))
        fail(ErrorText(q.lastError()));
    void* stmt =
        F->Db.driverName().startsWith(QLatin1String("QSQLITE")) ? SqliteStatement(q) : nullptr;
    const TSqliteApi* api = stmt ? SqliteApi() : nullptr;
    if (api && !api->StmtReadonly(stmt)) fail("Only queries that read are allowed");
    for (const std::string& n : F->Scan.Names)
        q.bindValue(QLatin1Char(':') + QString::fromStdString(n), data::ToQVariant(FParams[n]));
    for (int i = 1; i <= F->Scan.Positional; ++i)
        q.bindValue(i - 1, data::ToQVariant(FParams[std::to_string(i)]));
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
}

void TVQSqlDataSet::InternalClose() {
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
    QSqlQuery& q = *F->Query;
    if (F->Position > 0) {
        // Forward only: going back to the start runs the query again.
        if (!q.exec()) DatabaseError(ErrorText(q.lastError()) + " (query: " + FSQL + ")");
        F->Position = -1;
    }
    if (F->Position < 0) {
        F->Position = 0;
        const bool any = q.next();
        if (!any && q.lastError().isValid())
            DatabaseError(ErrorText(q.lastError()) + " (query: " + FSQL + ")");
        return any;
    }
    return q.isValid();
}

bool TVQSqlDataSet::InternalNext() {
    QSqlQuery& q = *F->Query;
    ++F->Position;
    const bool any = q.next();
    if (!any && q.lastError().isValid())
        DatabaseError(ErrorText(q.lastError()) + " (query: " + FSQL + ")");
    return any;
}

int TVQSqlDataSet::InternalRecordCount() {
    if (F->Count >= 0) return F->Count;
    QSqlQuery& q = *F->Query;
    if (F->Db.driver()->hasFeature(QSqlDriver::QuerySize) && q.size() >= 0)
        return F->Count = q.size();
    // Counted by the database, with the same parameters; the statement as prepared above.
    const std::string inner = FSQL.substr(0, F->Scan.End);
    QSqlQuery c(F->Db);
    c.setForwardOnly(true);
    const std::string text = "SELECT COUNT(*) FROM (\n" + inner + "\n) AS vq_count";
    if (!c.prepare(QString::fromStdString(text)))
        DatabaseError(ErrorText(c.lastError()) + " (query: " + text + ")");
    for (const std::string& n : F->Scan.Names)
        c.bindValue(QLatin1Char(':') + QString::fromStdString(n), data::ToQVariant(FParams[n]));
    for (int i = 1; i <= F->Scan.Positional; ++i)
        c.bindValue(i - 1, data::ToQVariant(FParams[std::to_string(i)]));
    if (!c.exec() || !c.next()) DatabaseError(ErrorText(c.lastError()) + " (query: " + text + ")");
    return F->Count = c.value(0).toInt();
}

void TVQSqlDataSet::InternalGetFieldValue(int index, Variant& value) {
    data::FromQVariant(F->Query->value(index), F->Types[static_cast<size_t>(index)], value);
}

} // namespace vq
