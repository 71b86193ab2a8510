// kolvex query: walks a SQLite query or a CSV file as a data set and prints the display texts
// of every record, so that report authors can check their data and display formats.
#include "kolvex/cli/command.h"
#include "kolvex/cli/json.h"
#include "kolvex/cli/output.h"
#include "kolvex/data/memorydataset.h"
#include "kolvex/data/sqldataset.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using vq::cli::Fail;
using vq::cli::UsageText;

const vq::cli::TCommandLine kQuery{
    "query",
    "(--db FILE.sqlite SQL | --csv FILE.csv)",
    "the display texts of a SQLite query or a CSV file, as a table or JSON",
    {{"db", "FILE.sqlite", "the database; the query follows", false, nullptr, false, true},
     {"csv", "FILE.csv", "a CSV file instead of a query", false, nullptr, false, true},
     {"param", "NAME=VALUE", "a parameter of the query (a number when it reads as one)", true},
     {"mask", "FIELD=FORMAT", "the display format of a field", true},
     {"json", nullptr, "as JSON"}}};

// Tabs and line breaks inside a text would break the table and control characters would reach
// the terminal: they are shown escaped, the way dump's JSON shows them.
void AppendCell(std::string& out, std::string_view text) {
    vq::cli::AppendTerminalText(out, text);
}

// A display format for the field's kind: number or date-time pattern, the edit mask of a
// string field, the "true;false" texts of a Boolean field.
void ApplyMask(vq::TField& field, const std::string& format) {
    if (field.IsBlob())
        throw vq::EDatabaseError("Field '" + field.GetFieldName() + "' has no display format");
    if (auto* b = dynamic_cast<vq::TBooleanField*>(&field))
        b->SetDisplayValues(format);
    else if (dynamic_cast<vq::TStringField*>(&field))
        field.SetEditMask(format);
    else
        field.SetDisplayFormat(format);
}

// A message as one line: each run of blanks that holds a line break becomes one space (a query
// written on several lines is quoted in driver errors).
std::string OneLine(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        size_t j = i;
        bool lineBreak = false;
        while (j < text.size() &&
               (text[j] == ' ' || text[j] == '\t' || text[j] == '\n' || text[j] == '\r')) {
            lineBreak = lineBreak || text[j] == '\n' || text[j] == '\r';
            ++j;
        }
        if (j > i) {
            out += lineBreak ? std::string_view(" ") : text.substr(i, j - i);
            i = j;
        } else {
            out += text[i++];
        }
    }
    return out;
}

int Query(const vq::cli::TParsedArgs& AArgs) {
    const std::string db = AArgs.Value("db").value_or("");
    const std::string csv = AArgs.Value("csv").value_or("");
    const auto params = AArgs.Assignments("param");
    const auto masks = AArgs.Assignments("mask");
    const bool json = AArgs.Has("json");
    // The query follows the database file: "--db FILE SQL".
    if (db.empty() == csv.empty() || AArgs.Arguments.size() != (db.empty() ? 0u : 1u))
        return Fail(UsageText(kQuery));
    const std::string sql = db.empty() ? std::string() : AArgs.Arguments[0];
    if (!csv.empty() && !params.empty()) return Fail("--param needs a query (--db)");

    std::unique_ptr<vq::TDataSet> ds;
    if (!db.empty()) {
        auto q = std::make_unique<vq::TVQSqlDataSet>();
        q->SetDatabaseFile(db);
        q->SetSQL(sql);
        // A value that reads as a number is bound as a number, anything else as text.
        for (const auto& [name, v] : params)
            q->SetParam(name, vq::ParamValueFromText(v));
        ds = std::move(q);
    } else {
        // A pipe is read once from start to end, which is all a CSV needs; a folder is no file.
        if (std::filesystem::is_directory(csv)) return Fail(csv + ": not a regular file");
        auto m = std::make_unique<vq::TVQMemoryDataSet>();
        m->LoadFromCSVFile(csv);
        if (!m->GetEncodingWarning().empty())
            std::fprintf(stderr, "kolvex: warning: %s\n", m->GetEncodingWarning().c_str());
        ds = std::move(m);
    }
    ds->Open();
    for (const auto& [name, format] : masks)
        ApplyMask(ds->FieldByName(name), format);

    // Row by row: a long or endless query prints as it goes, in memory of one row.
    std::string out;
    const int n = ds->GetFieldCount();
    if (json) {
        out += '[';
        bool first = true;
        for (; !ds->Eof(); ds->Next()) {
            vq::cli::Out(out);
            out.clear();
            out += first ? "\n  {" : ",\n  {";
            first = false;
            for (int i = 0; i < n; ++i) {
                const vq::TField& f = ds->GetField(i);
                if (i) out += ", ";
                vq::cli::AppendJsonString(out, f.GetFieldName());
                out += ": ";
                vq::cli::AppendJsonString(out, f.GetDisplayText());
            }
            out += '}';
        }
        out += first ? "]\n" : "\n]\n";
    } else {
        for (int i = 0; i < n; ++i) {
            if (i) out += '\t';
            AppendCell(out, ds->GetField(i).GetDisplayLabel());
        }
        out += '\n';
        for (; !ds->Eof(); ds->Next()) {
            vq::cli::Out(out);
            out.clear();
            for (int i = 0; i < n; ++i) {
                if (i) out += '\t';
                AppendCell(out, ds->GetField(i).GetDisplayText());
            }
            out += '\n';
        }
    }
    vq::cli::Out(out);
    return 0;
}

int RunQuery(const vq::cli::TParsedArgs& AArgs) {
    try {
        return Query(AArgs);
    } catch (const vq::cli::EOutputError&) {
        throw;
    } catch (const vq::cli::EUsageError&) {
        throw;
    } catch (const std::exception& e) {
        return Fail(OneLine(e.what()));
    }
}

const vq::cli::CommandRegistration reg{{kQuery, &RunQuery}};

} // namespace
