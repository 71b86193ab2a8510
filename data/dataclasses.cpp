// Registration of the data sets' published properties.
#include "kolvex/data/dataclasses.h"

#include "kolvex/data/memorydataset.h"
#include "kolvex/data/sqldataset.h"
#include "kolvex/platform/properties.h"

namespace vq {

namespace {

TStringList ParamLines(const TVQSqlDataSet& dataSet) {
    TStringList lines;
    for (const auto& [name, value] : dataSet.GetParams())
        lines.Add(name + "=" + VarToStr(value));
    return lines;
}

// Parameters come back as text; the driver converts them where the column asks for a number.
void SetParamLines(TVQSqlDataSet& dataSet, const TStringList& lines) {
    dataSet.ClearParams();
    for (int i = 0; i < lines.Count(); ++i)
        dataSet.SetParam(lines.Names(i), Variant(lines.ValueFromIndex(i)));
}

void Register() {
    RegisterClass<TVQMemoryDataSet>("TVQMemoryDataSet", "TDataSet").Creatable();
    RegisterClass<TVQSqlDataSet>("TVQSqlDataSet", "TDataSet")
        .Creatable()
        .String("ConnectionName", &TVQSqlDataSet::GetConnectionName,
                &TVQSqlDataSet::SetConnectionName)
        .String("DatabaseFile", &TVQSqlDataSet::GetDatabaseFile, &TVQSqlDataSet::SetDatabaseFile)
        .String("SQL", &TVQSqlDataSet::GetSQL,
                [](TVQSqlDataSet& d, const std::string& sql) { d.SetSQL(sql); })
        .StringMap("Params", &ParamLines, &SetParamLines);
}

} // namespace

void RegisterDataClasses() {
    EnsureRegistered(&Register);
}

} // namespace vq
