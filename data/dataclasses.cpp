// Registration of the data sets' published properties.
#include "kolvex/data/dataclasses.h"

#include "kolvex/data/memorydataset.h"
#include "kolvex/data/sqldataset.h"
#include "kolvex/platform/properties.h"

namespace vq {

namespace {

// Tells the property registry how to read and write the properties of field settings and of the
// memory and SQL data sets by name. Each registration chain pairs a quoted name with a getter and
// a setter that work on the object passed in. Query parameters travel as NAME=VALUE lines:
// ParamLines writes them from the typed values and SetParamLines reads them back into typed
// values.
TStringList ParamLines(const TVQSqlDataSet& dataSet) {
    TStringList lines;
    for (const auto& [name, value] : dataSet.GetParams())
        lines.Add(name + "=" + ParamValueToText(value));
    return lines;
}

// A value that reads as a number is bound as a number, anything else as text.
void SetParamLines(TVQSqlDataSet& dataSet, const TStringList& lines) {
    // The lines replace the whole set, so a parameter that is absent from them does not keep its
    // earlier value.
    dataSet.ClearParams();
    for (int i = 0; i < lines.Count(); ++i)
        dataSet.SetParam(lines.Names(i), ParamValueFromText(lines.ValueFromIndex(i)));
}

// The quoted names do not depend on the C++ members behind them: renaming a member leaves them as
// they are, while changing a quoted name changes what callers of the registry must ask for.
void Register() {
    using F = TFieldSettings;
    RegisterClass<F>("TFieldSettings")
        .String(
            "DisplayLabel", [](const F& f) { return f.DisplayLabel; },
            [](F& f, const std::string& v) { f.DisplayLabel = v; })
        .String(
            "DisplayFormat", [](const F& f) { return f.DisplayFormat; },
            [](F& f, const std::string& v) { f.DisplayFormat = v; })
        .String(
            "EditFormat", [](const F& f) { return f.EditFormat; },
            [](F& f, const std::string& v) { f.EditFormat = v; })
        .String(
            "EditMask", [](const F& f) { return f.EditMask; },
            [](F& f, const std::string& v) { f.EditMask = v; })
        .String(
            "DisplayValues", [](const F& f) { return f.DisplayValues; },
            [](F& f, const std::string& v) { f.DisplayValues = v; })
        .Boolean(
            "Currency", [](const F& f) { return f.Currency; }, [](F& f, bool v) { f.Currency = v; },
            false);
    RegisterClass<TVQMemoryDataSet>("TVQMemoryDataSet", "TDataSet")
        .Creatable()
        .String("FileName", &TVQMemoryDataSet::GetFileName,
                [](TVQMemoryDataSet& d, const std::string& v) { d.SetFileName(v); })
        .Component("MasterSource", "TDataSource", &TDataSet::GetMasterSource,
                   &TVQMemoryDataSet::SetMasterSource)
        .String("MasterFields", &TVQMemoryDataSet::GetMasterFields,
                &TVQMemoryDataSet::SetMasterFields);
    // Params is the one property here that goes through the two helper functions above, since its
    // values are typed while the registry exchanges text lines. The number given with
    // SqliteHeapLimit, 1 << 30, is 1,073,741,824.
    RegisterClass<TVQSqlDataSet>("TVQSqlDataSet", "TDataSet")
        .Creatable()
        .Component("MasterSource", "TDataSource", &TDataSet::GetMasterSource,
                   &TVQSqlDataSet::SetMasterSource)
        .String("ConnectionName", &TVQSqlDataSet::GetConnectionName,
                &TVQSqlDataSet::SetConnectionName)
        .String("DatabaseFile", &TVQSqlDataSet::GetDatabaseFile, &TVQSqlDataSet::SetDatabaseFile)
        .String("SQL", &TVQSqlDataSet::GetSQL,
                [](TVQSqlDataSet& d, const std::string& sql) { d.SetSQL(sql); })
        .StringMap("Params", &ParamLines, &SetParamLines)
        .Int64("SqliteHeapLimit", &TVQSqlDataSet::GetSqliteHeapLimit,
               &TVQSqlDataSet::SetSqliteHeapLimit, int64_t{1} << 30);
}

} // namespace

void RegisterDataClasses() {
    // Register has no guard of its own against a second run, so it is handed to EnsureRegistered
    // instead of being called directly.
    EnsureRegistered(&Register);
}

} // namespace vq
