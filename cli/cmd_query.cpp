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

using vq::cli::Args;
using vq::cli::Fail;

constexpr const char* kUsage = "usage: kolvex query (--db FILE.sqlite SQL | --csv FILE.csv) "
                               "[--param NAME=VALUE ...] [--mask FIELD=FORMAT ...] [--json]";

// "NAME=VALUE" split at the first "="; false without one or with an empty name.
bool SplitAssignment(const std::string& text, std::pair<std::string, std::string>& out) {
    const size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    out = {text.substr(0, eq), text.substr(eq + 1)};
    return true;
}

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

int Query(const Args& args) {
    std::string db, sql, csv;
    std::vector<std::pair<std::string, std::string>> params, masks;
    bool json = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The argument after the option, or none at the end of the line.
        auto value = [&]() -> const std::string* {
            return i + 1 < args.size() ? &args[++i] : nullptr;
        };
        if (a == "--db") {
            const std::string* file = value();
            const std::string* text = file ? value() : nullptr;
            if (!text)
                return Fail("--db needs a database file and a query; " + std::string(kUsage));
            db = *file;
            sql = *text;
        } else if (a == "--csv") {
            const std::string* file = value();
            if (!file) return Fail("--csv needs a file; " + std::string(kUsage));
            csv = *file;
        } else if (a == "--param" || a == "--mask") {
            const std::string* text = value();
            std::pair<std::string, std::string> kv;
            if (!text || !SplitAssignment(*text, kv))
                return Fail(a + " needs " + (a == "--param" ? "NAME=VALUE" : "FIELD=FORMAT"));
            auto& list = a == "--param" ? params : masks;
            // A second value would silently replace the first.
            for (const auto& [name, v] : list)
                if (name == kv.first) return Fail(a + " " + name + " is given twice");
            list.push_back(kv);
        } else if (a == "--json") {
            json = true;
        } else {
            return Fail("unknown argument '" + a + "'; " + kUsage);
        }
    }
    if (db.empty() == csv.empty()) return Fail(kUsage);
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

int RunQuery(const Args& args) {
    try {
        return Query(args);
    } catch (const vq::cli::EOutputError&) {
        throw;
    } catch (const std::exception& e) {
        return Fail(OneLine(e.what()));
    }
}

vq::cli::CommandRegistration reg{{"query",
                                  "query (--db FILE.sqlite SQL | --csv FILE.csv) [--param "
                                  "NAME=VALUE ...] [--mask FIELD=FORMAT ...] [--json]",
                                  &RunQuery}};

} // namespace
