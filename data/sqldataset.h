// A read-only data set over a Qt Sql query: any Qt Sql connection of the host, or a SQLite file
// that the data set opens read-only itself. Parameters are bound through the driver.
#pragma once

#include "kolvex/platform/dataset.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QSqlDatabase;
class QSqlQuery;

namespace vq {

// Parameter values given as text (command lines, definition files): a text that reads as a
// number is bound as one, an integer when it has no fraction or exponent and fits 64 bits, else
// a real; anything else is bound as text. A number is an optional "-", digits without a
// leading zero (so "007" stays text), an optional "." fraction and an optional exponent.
Variant ParamValueFromText(std::string_view text);
// The text form of a parameter value that ParamValueFromText reads back (reals in the shortest
// form with a ".", whatever the locale; whole reals end in ".0").
std::string ParamValueToText(const Variant& value);

// The largest text or blob read from one field of one record.
constexpr size_t kMaxSqlValueBytes = size_t{64} << 20;

class TVQSqlDataSet : public TDataSet {
public:
    explicit TVQSqlDataSet(TComponent* owner = nullptr);
    ~TVQSqlDataSet() override;
    std::string ClassName() const override { return "TVQSqlDataSet"; }

    // A connection of the host, by its Qt connection name; the host keeps it open while the
    // data set is active. Setting one forgets a database file and the other way round.
    void SetConnectionName(const std::string& name);
    void SetDatabase(const QSqlDatabase& database);
    const std::string& GetConnectionName() const { return FConnectionName; }
    // A SQLite file, opened read-only on a connection of the data set's own when it opens and
    // removed when it closes (so no file is ever created or written).
    void SetDatabaseFile(const std::string& path);
    const std::string& GetDatabaseFile() const { return FDatabaseFile; }

    // One statement that reads (SELECT, WITH ... SELECT, VALUES), with ":name" or "?"
    // parameters; statements that would write are refused when the data set opens.
    const std::string& GetSQL() const { return FSQL; }
    void SetSQL(std::string sql);
    // Values for ":name" parameters (name without the colon); "?" parameters are named "1",
    // "2"... in order. Every parameter needs a value and every value a parameter.
    void SetParam(const std::string& name, const Variant& value);
    void ClearParams();
    const std::map<std::string, Variant>& GetParams() const { return FParams; }
    std::vector<std::string> GetParamNames() const;
    // Overrides the type a column gets from the driver (for drivers that report none).
    void SetFieldType(const std::string& fieldName, TFieldType type);

    // On a SQLite connection, rows are read through the SQLite library of Qt's driver (same
    // values, field classes and texts, at a fraction of the cost) wherever nothing could differ:
    // columns of declared types, parameters that are null, Boolean, numbers or text. Off: always
    // through Qt Sql. Changed only while the data set is closed.
    void SetSqliteDirect(bool on);
    bool GetSqliteDirect() const { return FSqliteDirect; }
    // Whether the open data set reads SQLite directly.
    bool ReadsSqliteDirectly() const;

    // The heap SQLite may use, in bytes, set when the data set opens a file on a connection of
    // its own (0 leaves it as it is). SQLite keeps one limit for the whole process.
    // Stops a statement SQLite is running on the open data set's connection (it then fails with
    // "interrupted"); safe to call from another thread, and a no-op when nothing runs.
    void Interrupt();

    void SetSqliteHeapLimit(int64_t bytes) { FSqliteHeapLimit = bytes; }
    int64_t GetSqliteHeapLimit() const { return FSqliteHeapLimit; }

    // With a master source, every ":name" parameter that shares its name with a field of the
    // master takes that field's value on the master's current record (over a value set for it),
    // and each move of the master runs the prepared statement again with the new values, on
    // either reading path. While the master has no current record (closed, empty, at the end)
    // the data set has no records and runs nothing. May change while open.
    using TDataSet::SetMasterSource;

protected:
    void InternalOpen() override;
    void InternalClose() override;
    bool InternalFirst() override;
    bool InternalNext() override;
    int InternalRecordCount() override;
    void InternalGetFieldValue(int index, Variant& value) override;
    void MasterChanged(bool activeChanged) override;

private:
    struct TImpl;
    class TDirect;
    void CheckInactive(const char* what) const;
    [[noreturn]] void QueryError(const std::string& what) const;
    // Raises what SQLite's authorizer refused while the statement was prepared, if anything.
    void RaiseRefusal() const;
    // Raises EDatabaseError naming the field and record for a value past kMaxSqlValueBytes.
    void CheckValueSize(int index, int64_t bytes) const;
    bool OpenDirect();
    bool StepDirect();
    // Finds the parameters that the master's fields give; EDatabaseError for a parameter
    // without a value once records are to be read.
    void ResolveMasterParams();
    Variant ParamValue(const std::string& name) const;
    void BindParams(QSqlQuery& query) const;
    // Binds every parameter (all) or those the master gives to the direct statement; false
    // when a value cannot be bound there.
    bool BindDirectParams(TDirect& direct, bool all);
    void Rebind(bool activeChanged);

    std::unique_ptr<TImpl> F;
    std::string FConnectionName;
    std::string FDatabaseFile;
    std::string FSQL;
    std::map<std::string, Variant> FParams;
    std::vector<std::pair<std::string, TFieldType>> FFieldTypes;
    bool FSqliteDirect = true;
    int64_t FSqliteHeapLimit = int64_t{1} << 30;
};

} // namespace vq
