// kolvex render --each: documents per row of a query, shards, worker processes, the manifest.
#include "kolvex/cli/renderbatch.h"

#include "kolvex/cli/command.h"
#include "kolvex/cli/filtersettings.h"
#include "kolvex/cli/messageline.h"
#include "kolvex/cli/outputguard.h"
#include "kolvex/data/sqldataset.h"
#include "kolvex/filters/filter.h"
#include "kolvex/filters/filterclasses.h"
#include "kolvex/filters/saveformats.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/platform/atomicfile.h"
#include "kolvex/platform/exitcleanup.h"
#include "kolvex/platform/field.h"
#include "kolvex/platform/properties.h"
#include "kolvex/platform/stringlist.h"
#include "kolvex/report/report.h"
#include "kolvex/utils/jsontext.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <set>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Turns each row of a query into one rendered document and keeps a JSON-lines manifest of what was
// written. Control starts in RenderEach: it settles the shard, runs the query, plans every
// document before rendering any, drops those the manifest already proves done, and renders the
// rest here or in worker processes. A worker is this same program started again with its share of
// the rows; it sends finished manifest lines over a pipe, and the parent alone writes the
// manifest. The row number ties it together: shards, workers and the final order of the manifest
// all derive from it.
extern char** environ;

namespace vq::cli {

namespace {

// Accepts the text just when all of it is one unsigned decimal number. Empty text, a sign, a
// blank, a trailing character or a number too large for size_t gives false. After "12x" AValue
// already holds 12, so callers must look at the result first.
bool ParseCount(std::string_view AText, size_t& AValue) {
    const auto [end, error] = std::from_chars(AText.data(), AText.data() + AText.size(), AValue);
    return error == std::errc() && end == AText.data() + AText.size();
}

// An unset variable and an empty one look the same to the caller; a null from getenv must not
// reach std::string.
std::string EnvValue(const char* AName) {
    const char* v = std::getenv(AName);
    return v ? v : "";
}

// Takes an unsigned char so that the bytes of non-ASCII UTF-8 text, which are 0x80 and above, do
// not compare as below 0x20.
bool UnsafeInFileName(unsigned char c) {
    return c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' ||
           c == '"' || c == '<' || c == '>' || c == '|';
}

// The pattern's column names, in order of their first use.
std::vector<std::string> PatternNames(const std::string& APattern) {
    std::vector<std::string> names;
    for (size_t at = APattern.find('{'); at != std::string::npos; at = APattern.find('{', at + 1)) {
        const size_t close = APattern.find('}', at);
        // A brace without its partner ends the search; BatchFileName copies such a tail literally.
        if (close == std::string::npos) break;
        std::string name = APattern.substr(at + 1, close - at - 1);
        // "{a}/{b}-{a}" gives a, b: a repeated column is listed once.
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
}

// Labels a row in error messages, counted from 1 as in the manifest. The parameters identify it;
// when no column is a parameter, the file name does.
std::string DescribeRow(const TBatchDocument& ADocument) {
    std::string text = "row " + std::to_string(ADocument.Row + 1);
    std::string values;
    for (const auto& [name, value] : ADocument.Params)
        values += (values.empty() ? "" : ", ") + name + "=" + value;
    return values.empty() ? text + " (" + ADocument.File + ")" : text + " (" + values + ")";
}

// The rows of the --each query, as texts, run read-only on the definition's database.
void RunEachQuery(const std::string& ASql, const TRenderJob& AJob,
                  std::vector<std::string>& AColumns,
                  std::vector<std::vector<std::string>>& ARows) {
    std::string database = AJob.Options().Database;
    if (database.empty()) {
        // A set, so several queries on the same file still count as one database. Without --db
        // there must be exactly one, otherwise it would be a guess which one --each means.
        std::set<std::string> files;
        for (const TVQSqlDataSet* q : AJob.Queries())
            if (!q->GetDatabaseFile().empty()) files.insert(q->GetDatabaseFile());
        if (files.size() != 1)
            throw EUsageError(
                "--each: " + AJob.Options().Definition +
                (files.empty() ? " names no database file" : " names several database files") +
                "; give the database of the query with --db");
        database = *files.begin();
    }
    TVQSqlDataSet query;
    query.SetDatabaseFile(database);
    query.SetSQL(ASql);
    try {
        query.Open();
    } catch (const std::exception& e) {
        // A query that does not open is reported as a mistake in the command line, since its SQL
        // came from there.
        throw EUsageError("--each: " + std::string(e.what()));
    }
    // Columns are collected outside the row loop, so PlanBatch can check them and the pattern even
    // when the query returns no row.
    for (int i = 0; i < query.GetFieldCount(); ++i)
        AColumns.push_back(query.GetField(i).GetFieldName());
    for (query.First(); !query.Eof(); query.Next()) {
        std::vector<std::string> row;
        for (int i = 0; i < query.GetFieldCount(); ++i)
            row.push_back(query.GetField(i).GetAsString());
        ARows.push_back(std::move(row));
    }
}

// An explicit --manifest wins; otherwise the manifest lies beside the output. Shards get a name
// each, so that concurrent shards do not write the same file: "out/{id}.pdf" as shard 2 of 8 gives
// "out/manifest-2-of-8.jsonl".
std::string ManifestFile(const TParsedArgs& AArgs, const std::string& APattern,
                         const TShard& AShard) {
    if (auto given = AArgs.Value("manifest")) return *given;
    std::filesystem::path folder = std::filesystem::path(APattern).parent_path();
    const std::string name = AShard.Count == 1
                                 ? "manifest.jsonl"
                                 : "manifest-" + std::to_string(AShard.Index) + "-of-" +
                                       std::to_string(AShard.Count) + ".jsonl";
    return (folder / name).string();
}

// Renders the documents, one after the other, handing each line of the manifest to AWritten as
// soon as its document is written. Returns the number that failed.
size_t RenderDocuments(TRenderJob& AJob, const std::vector<const TBatchDocument*>& ADocuments,
                       const TFilterSettings& ASettings,
                       const std::function<void(const std::string&)>& AWritten) {
    AJob.Report().SetShowProgress(false);
    // One filter for each output format, made at its first document and reused for the later ones,
    // which change the file name and the pages.
    std::map<std::string, std::unique_ptr<TVQCustomSaveFilter>> filters;
    size_t failed = 0;
    for (const TBatchDocument* document : ADocuments) {
        const auto started = std::chrono::steady_clock::now();
        try {
            // Closes the data sets and sets this row's values, so Prepare runs the queries again.
            // Values given by --param stay, as PlanBatch refuses a column that repeats one.
            AJob.SetParams(document->Params, "--each column");
            if (!AJob.Prepare()) {
                // Prepare reports its own error; this line adds which row it belonged to. The loop
                // goes on, so one bad row does not stop the batch.
                ++failed;
                Fail(DescribeRow(*document) + ": not written");
                continue;
            }
            TVQGraphicStorage& pages = AJob.Pages();
            const std::string& file = document->File;
            const std::filesystem::path folder = std::filesystem::path(file).parent_path();
            // The pattern may put columns into the folder part, so the folder can differ from row
            // to row.
            if (!folder.empty()) std::filesystem::create_directories(folder);
            if (const TVQSaveFormat* format = SaveFormatByFileName(file)) {
                auto& filter = filters[format->Name];
                if (!filter) {
                    auto own = AJob.Outputs().find(format->Name);
                    if (own != AJob.Outputs().end()) {
                        // The definition's own output settings for this format are used when it
                        // has them. The move empties the entry in Outputs, which is fine because
                        // the filter is found in the map from now on.
                        filter = std::move(own->second);
                    } else {
                        filter = CreateSaveFilter(file);
                        ApplyCommandDefaults(*filter);
                    }
                    filter->SetShowProgress(false);
                    // Short documents gain nothing from composing pages on several threads, and
                    // starting them per document costs more than the document; --jobs runs
                    // documents side by side instead.
                    RegisterFilterClasses();
                    if (FindPropInfo(*filter, "Threads")) SetPropText(*filter, "Threads", "1");
                    // Comes after the definition's settings, the command defaults and the thread
                    // count, so that a --set has the last word.
                    ApplyFilterSettings(*filter, ASettings);
                }
                filter->SetFileName(file);
                filter->FilterPages(&pages, 1, -1, "", FilterAllPages);
            } else {
                // No save format matches, which after the check in RenderEach leaves .rpf: the
                // prepared pages themselves are stored.
                pages.SaveToFile(file);
            }
            // Taken before the file is hashed, so the manifest's seconds cover preparing and
            // writing but not the checksum.
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            // Size and hash are read back from the finished file, the same way DoneDocuments
            // checks them in a later run. A line is handed on just for a document that got this
            // far.
            AWritten(ManifestLine(*document, pages.GetPageCount(), std::filesystem::file_size(file),
                                  FileSha256(file), seconds));
        } catch (const std::exception& e) {
            ++failed;
            Fail(DescribeRow(*document) + ": " + MessageLine(e.what()));
        }
    }
    return failed;
}

// The command line of worker AIndex of ACount: this command's own, with its share.
std::vector<std::string> WorkerArguments(const TParsedArgs& AArgs, const TRenderOptions& AOptions,
                                         const TShard& AShard, size_t AIndex, size_t ACount) {
    // The first element is merely argv[0]; StartWorker picks the program itself.
    std::vector<std::string> args{"kolvex", "render", AOptions.Definition};
    for (const char* name : {"report", "db", "each", "output", "now"})
        if (auto v = AArgs.Value(name)) {
            args.push_back(std::string("--") + name);
            args.push_back(*v);
        }
    for (const char* name : {"param", "set"})
        for (const std::string& v : AArgs.Values(name)) {
            args.push_back(std::string("--") + name);
            args.push_back(v);
        }
    if (AArgs.Has("force")) args.push_back("--force");
    // The shard is passed in its resolved form, even as 0/1. --shard comes first in ChooseShard,
    // so the worker does not consult the scheduler's variables again. --jobs is left out, since a
    // worker renders its share by itself.
    args.push_back("--shard");
    args.push_back(std::to_string(AShard.Index) + "/" + std::to_string(AShard.Count));
    args.push_back("--worker");
    args.push_back(std::to_string(AIndex) + "/" + std::to_string(ACount));
    return args;
}

// One child process as the parent sees it. Out turns -1 once the pipe has ended and is closed.
// Pending keeps the bytes after the last line break, because a read may stop in the middle of a
// line.
struct TWorker {
    pid_t Pid = -1;
    int Out = -1; // the read end of its standard output: manifest lines
    std::string Pending;
};

TWorker StartWorker(const std::vector<std::string>& AArgs) {
    int pipefd[2];
    // Close-on-exec keeps both ends out of workers started later. If one of them inherited this
    // write end, the pipe would not reach its end when this worker exits, and RunWorkers would
    // keep waiting.
    if (::pipe2(pipefd, O_CLOEXEC) != 0)
        throw Exception("cannot start a worker: " + std::string(std::strerror(errno)));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy made by dup2 does not carry the close-on-exec flag, so it survives as the worker's
    // standard output. Standard error is inherited, so its messages appear directly.
    posix_spawn_file_actions_adddup2(&actions, pipefd[1], STDOUT_FILENO);
    std::vector<char*> argv;
    // The pointers refer into AArgs, which has to stay unchanged until posix_spawn returns. The
    // list must end with a null pointer.
    for (const std::string& a : AArgs)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    TWorker worker;
    const int rc =
        posix_spawn(&worker.Pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipefd[1]);
    // posix_spawn returns the error number instead of setting errno, hence strerror(rc) here and
    // strerror(errno) for the pipe above.
    if (rc != 0) {
        ::close(pipefd[0]);
        throw Exception("cannot start a worker: " + std::string(std::strerror(rc)));
    }
    worker.Out = pipefd[0];
    return worker;
}

// Runs the workers and appends their manifest lines as they come; false when any failed.
bool RunWorkers(std::vector<TWorker>& AWorkers, std::ostream& AManifest,
                std::vector<std::string>& ALines) {
    // Moves the complete lines out of Pending into the manifest and ALines. With all set, an
    // unfinished rest is dropped, so a line cut short by a dying worker does not get into the
    // manifest.
    auto take = [&](TWorker& w, bool all) {
        size_t nl;
        while ((nl = w.Pending.find('\n')) != std::string::npos) {
            const std::string line = w.Pending.substr(0, nl);
            w.Pending.erase(0, nl + 1);
            // Flushed line by line, so an interrupted run still has a record of the documents
            // finished so far.
            AManifest << line << '\n' << std::flush;
            ALines.push_back(line);
        }
        if (all) w.Pending.clear();
    };
    size_t open = AWorkers.size();
    while (open > 0) {
        // Rebuilt each round with the same indexes as AWorkers. A finished worker stays in with
        // descriptor -1, which poll ignores. After an interrupted poll all revents are still 0, so
        // the loop below does nothing and poll is called again.
        std::vector<pollfd> fds;
        for (const TWorker& w : AWorkers)
            fds.push_back({w.Out, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
        for (size_t i = 0; i < AWorkers.size(); ++i) {
            TWorker& w = AWorkers[i];
            // POLLHUP and POLLERR count as readable too: a worker that has exited may report just
            // these, and only the read then shows the end of its output.
            if (w.Out < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            const ssize_t n = ::read(w.Out, buffer, sizeof buffer);
            if (n > 0) {
                w.Pending.append(buffer, static_cast<size_t>(n));
                // A read of "line1\nli" passes on line1 and keeps "li" until the next read
                // completes it.
                take(w, false);
            } else if (n == 0 || errno != EINTR) {
                take(w, true);
                ::close(w.Out);
                w.Out = -1;
                --open;
            }
        }
    }
    bool ok = true;
    // Workers are waited for after their pipes are drained. Waiting first could hang, with a
    // worker blocked on a full pipe that nobody reads.
    for (TWorker& w : AWorkers) {
        int status = 0;
        while (::waitpid(w.Pid, &status, 0) < 0 && errno == EINTR) {
        }
        // A worker ended by a signal counts as failed, like one with a nonzero exit status. The
        // loop goes on after a failure so that the other children are collected too.
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return ok;
}

} // namespace

// Brings each source into the one form "K/N" and parses it in one place; source remembers where it
// came from for the messages. For instance --shards 8 with JOB_COMPLETION_INDEX=3 becomes "3/8".
TShard ChooseShard(const std::optional<std::string>& AShard,
                   const std::optional<std::string>& AShards) {
    TShard shard;
    std::string source, text;
    if (AShard) {
        source = "--shard";
        text = *AShard;
    } else if (AShards) {
        size_t count = 0;
        // Checked ahead of the common parsing, so a bad count is blamed on --shards and not on the
        // job's index.
        if (!ParseCount(*AShards, count) || count == 0)
            throw EUsageError("--shards needs a count above 0, not \"" + *AShards + "\"");
        const std::string index = EnvValue("JOB_COMPLETION_INDEX");
        if (index.empty())
            throw EUsageError("--shards needs JOB_COMPLETION_INDEX (the index of an indexed job)");
        source = "JOB_COMPLETION_INDEX";
        text = index + "/" + *AShards;
    } else if (!EnvValue("SLURM_ARRAY_TASK_ID").empty()) {
        source = "SLURM_ARRAY_TASK_ID";
        // If the count variable is not set the text ends in a slash, as in "3/", and is refused
        // below as malformed.
        text = EnvValue("SLURM_ARRAY_TASK_ID") + "/" + EnvValue("SLURM_ARRAY_TASK_COUNT");
    } else {
        return shard;
    }
    // Splits at the first slash; "1/2/3" fails because "2/3" is not a number.
    const size_t slash = text.find('/');
    if (slash == std::string::npos ||
        !ParseCount(std::string_view(text).substr(0, slash), shard.Index) ||
        !ParseCount(std::string_view(text).substr(slash + 1), shard.Count) || shard.Count == 0)
        throw EUsageError(source + ": expected K/N (shard K of N, K from 0), not \"" + text + "\"");
    // Indexes count from 0, so a job array numbered 1 to 4 is refused at its last task: 4/4 lies
    // outside 0..3.
    if (shard.Index >= shard.Count)
        throw EUsageError(source + ": shard " + std::to_string(shard.Index) + " lies outside 0.." +
                          std::to_string(shard.Count - 1));
    return shard;
}

// Copies the pattern and replaces each column on the way. AValues must have a value for every
// column, in the same order. Pattern "out/{region}-{id}.pdf" with region "N/S" and id 7 gives
// "out/N_S-7.pdf": slashes of the pattern make folders, slashes of a value do not.
std::string BatchFileName(const std::string& APattern, const std::vector<std::string>& AColumns,
                          const std::vector<std::string>& AValues) {
    std::string out;
    size_t at = 0;
    while (at < APattern.size()) {
        const size_t open = APattern.find('{', at);
        const size_t close = open == std::string::npos ? open : APattern.find('}', open);
        if (close == std::string::npos) {
            out += APattern.substr(at);
            break;
        }
        out += APattern.substr(at, open - at);
        const std::string name = APattern.substr(open + 1, close - open - 1);
        const auto column = std::find(AColumns.begin(), AColumns.end(), name);
        if (column == AColumns.end())
            throw EUsageError("-o: {" + name + "} is not a column of the --each query");
        std::string value = AValues[static_cast<size_t>(column - AColumns.begin())];
        for (char& c : value)
            if (UnsafeInFileName(static_cast<unsigned char>(c))) c = '_';
        // An empty value would leave a nameless path part, and "." or ".." as a whole part would
        // lead to another folder.
        if (value.empty() || value == "." || value == "..") value = "_";
        out += value;
        at = close + 1;
    }
    return out;
}

std::vector<TBatchDocument> PlanBatch(const std::vector<std::string>& AColumns,
                                      const std::vector<std::vector<std::string>>& ARows,
                                      const std::string& APattern,
                                      const std::set<std::string>& AParamNames,
                                      const TAssignments& AFixedParams) {
    // These checks need no row, so a wrong pattern is refused even when the query result is empty.
    // BatchFileName repeats the column test for callers that use it directly.
    const std::vector<std::string> named = PatternNames(APattern);
    if (named.empty())
        throw EUsageError("-o: the pattern names no column of the --each query ({column}); every "
                          "document would overwrite the last");
    for (const std::string& name : named)
        if (std::find(AColumns.begin(), AColumns.end(), name) == AColumns.end())
            throw EUsageError("-o: {" + name + "} is not a column of the --each query");
    std::vector<size_t> paramColumns;
    for (size_t i = 0; i < AColumns.size(); ++i) {
        const std::string& c = AColumns[i];
        // A column may be both a parameter and part of the file name. One that is neither is
        // refused, since it would have no effect on the output.
        const bool param = AParamNames.count(c) != 0;
        if (!param && std::find(named.begin(), named.end(), c) == named.end())
            throw EUsageError("--each: the column " + c +
                              " is neither a parameter of a query nor named in -o");
        for (const auto& [name, value] : AFixedParams)
            if (param && name == c)
                throw EUsageError("--param " + name + " is also a column of the --each query");
        if (param) paramColumns.push_back(i);
    }
    std::vector<TBatchDocument> documents;
    // Maps each file name to the first row that gave it. Names are compared after the replacement
    // of characters, so "a/b" and "a:b" collide as "a_b" and are refused.
    std::map<std::string, size_t> files;
    for (size_t r = 0; r < ARows.size(); ++r) {
        TBatchDocument d;
        // The position in the full query result, before any sharding; every shard and worker must
        // number the rows alike for their shares to fit together.
        d.Row = r;
        for (size_t i : paramColumns)
            d.Params.emplace_back(AColumns[i], ARows[r][i]);
        d.File = BatchFileName(APattern, AColumns, ARows[r]);
        if (auto [it, added] = files.emplace(d.File, r); !added)
            throw EUsageError("--each: rows " + std::to_string(it->second + 1) + " and " +
                              std::to_string(r + 1) + " both give the file " + d.File);
        documents.push_back(std::move(d));
    }
    return documents;
}

std::string ManifestLine(const TBatchDocument& ADocument, int APages, uint64_t ABytes,
                         const std::string& ASha256, double ASeconds) {
    // "row" has to stay the first key with its number right behind the colon, because RenderEach
    // sorts the lines by the number after the first colon.
    std::string line = "{\"row\": " + std::to_string(ADocument.Row + 1) + ", \"params\": {";
    for (size_t i = 0; i < ADocument.Params.size(); ++i) {
        if (i) line += ", ";
        AppendJsonString(line, ADocument.Params[i].first);
        line += ": ";
        AppendJsonString(line, ADocument.Params[i].second);
    }
    line += "}, \"file\": ";
    AppendJsonString(line, ADocument.File);
    char seconds[32];
    // to_chars does not depend on the locale, so the decimal sign stays a point as JSON requires;
    // 1.5 becomes 1.500.
    const auto end =
        std::to_chars(seconds, seconds + sizeof seconds, ASeconds, std::chars_format::fixed, 3).ptr;
    line += ", \"pages\": " + std::to_string(APages) + ", \"bytes\": " + std::to_string(ABytes) +
            ", \"sha256\": \"" + ASha256 + "\", \"seconds\": " + std::string(seconds, end) + "}";
    return line;
}

// Maps a file to its manifest line, kept word for word so that RenderEach can write it again.
// Without a manifest the result is empty and everything is rendered.
std::map<std::string, std::string> DoneDocuments(const std::string& AManifest) {
    std::map<std::string, std::string> done;
    std::ifstream in(AManifest);
    std::string line;
    while (std::getline(in, line)) {
        const QJsonDocument json = QJsonDocument::fromJson(QByteArray::fromStdString(line));
        if (!json.isObject()) continue;
        const QJsonObject o = json.object();
        const std::string file = o.value("file").toString().toStdString();
        const std::string sha = o.value("sha256").toString().toStdString();
        std::error_code ec;
        // The form with an error code reports a missing file without throwing; such a document is
        // simply rendered again.
        const auto size = std::filesystem::file_size(file, ec);
        // Size is compared before the hash, so a file of a different length is ruled out without
        // being read.
        if (file.empty() || ec || size != static_cast<uint64_t>(o.value("bytes").toDouble()) ||
            FileSha256(file) != sha)
            continue;
        // When several lines name the same file, the last one that matches it stays.
        done[file] = line;
    }
    return done;
}

std::string FileSha256(const std::string& AFile) {
    QFile file(QString::fromStdString(AFile));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Reads through the device in pieces, so a large document is not loaded as a whole.
    if (!hash.addData(&file)) return {};
    return hash.result().toHex().toStdString();
}

int RenderEach(const TParsedArgs& AArgs, const TRenderOptions& AOptions) {
    // Dereferenced without a test, as is --each below: the caller must have made sure that both
    // options were given.
    const std::string pattern = *AArgs.Value("output");
    if (AArgs.Has("pages") || AArgs.Has("timeout"))
        throw EUsageError("--pages and --timeout apply to one document, not to --each");
    const TShard shard = ChooseShard(AArgs.Value("shard"), AArgs.Value("shards"));
    size_t jobs = 1;
    if (auto j = AArgs.Value("jobs"); j && (!ParseCount(*j, jobs) || jobs == 0 || jobs > 1024))
        throw EUsageError("--jobs needs a count from 1 to 1024, not \"" + *j + "\"");
    // A worker of a --jobs run: its share of the shard, lines of the manifest on standard output.
    TShard worker;
    if (auto w = AArgs.Value("worker")) {
        worker = ChooseShard(*w, std::nullopt);
        // A worker does not start workers of its own.
        jobs = 1;
    }
    // The extension comes from the pattern, so one check covers every document. .rpf is let
    // through separately since it has no save filter.
    if (!SaveFormatByFileName(pattern) &&
        !SameText(std::filesystem::path(pattern).extension().string(), ".rpf"))
        throw EUsageError(pattern + ": no output format for this file extension (" +
                          SaveFormatExtensions() + ", .rpf)");
    const TFilterSettings settings = AArgs.Assignments("set");
    const TAssignments fixed = AArgs.Assignments("param");
    // Documents are written whole (renamed into place) but not waited for one by one: a resumed
    // run checks every file by its hash, and the manifest is written after one sync.
    SetDurableCommits(false);

    TRenderJob job(AOptions);
    job.SetParams(fixed);
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
    RunEachQuery(*AArgs.Value("each"), job, columns, rows);
    // The plan covers all rows, not just this shard's, so two rows with the same file are caught
    // even when different shards would write them.
    const std::vector<TBatchDocument> all =
        PlanBatch(columns, rows, pattern, job.ParamNames(), fixed);
    const std::vector<std::string> inputs = job.InputFiles();
    // Checked for the whole plan before the first document is written, so that no output replaces
    // the definition or a database it reads.
    for (const TBatchDocument& d : all)
        RefuseOutputOverInputs(d.File, inputs);

    const std::string manifest = ManifestFile(AArgs, pattern, shard);
    const std::map<std::string, std::string> done = DoneDocuments(manifest);
    std::vector<const TBatchDocument*> mine;
    size_t inShard = 0, skipped = 0;
    std::vector<std::string> lines;
    for (const TBatchDocument& d : all) {
        // Rows are dealt out in turn. With rows 0 to 9, shard 1 of 3 has 1, 4 and 7; of these,
        // worker 0 of 2 takes 1 and 7 and worker 1 takes 4. inShard counts before the lookup in
        // done, so a worker's share depends on the row order and not on what is finished.
        if (d.Row % shard.Count != shard.Index) continue;
        if (inShard++ % worker.Count != worker.Index) continue;
        if (auto it = done.find(d.File); it != done.end()) {
            ++skipped;
            lines.push_back(it->second);
            continue;
        }
        // Points into all, which must not change while mine is in use.
        mine.push_back(&d);
    }

    // In a worker, standard output belongs to the manifest lines that RunWorkers reads. Nothing
    // else may be printed there, so this branch returns before the journal and the summary.
    if (AArgs.Has("worker")) {
        const size_t failures = RenderDocuments(job, mine, settings, [](const std::string& line) {
            std::cout << line << '\n' << std::flush;
        });
        ::sync();
        return failures == 0 ? 0 : 1;
    }

    // The lines of this run are appended as documents are written, so an interrupted run keeps
    // what it made; at the end the manifest is written again with one line per document.
    if (const auto folder = std::filesystem::path(manifest).parent_path(); !folder.empty())
        std::filesystem::create_directories(folder);
    std::ofstream journal(manifest, std::ios::app);
    if (!journal) throw Exception(manifest + ": cannot write the manifest");
    size_t failed = 0;
    // A single document is rendered in this process, as starting a worker would bring nothing.
    if (jobs == 1 || mine.size() <= 1) {
        failed = RenderDocuments(job, mine, settings, [&](const std::string& line) {
            journal << line << '\n' << std::flush;
            lines.push_back(line);
        });
    } else {
        std::vector<TWorker> workers;
        // No more workers than documents left to render: --jobs 8 with 3 documents starts 3.
        for (size_t j = 0; j < std::min(jobs, mine.size()); ++j)
            workers.push_back(StartWorker(
                WorkerArguments(AArgs, AOptions, shard, j, std::min(jobs, mine.size()))));
        // Workers tell success or failure by exit status, not how many documents failed, so failed
        // is just a flag here.
        if (!RunWorkers(workers, journal, lines)) failed = 1;
    }
    journal.close();
    // Lines arrive in the order of completion. They are compared as numbers, so row 10 comes after
    // row 9.
    std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
        auto row = [](const std::string& l) { return std::atoll(l.c_str() + l.find(':') + 1); };
        return row(a) < row(b);
    });
    std::string text;
    for (const std::string& l : lines)
        text += l + '\n';
    ::sync();
    // The sync above brings the documents to disk first; then durable commits are on again for the
    // manifest, so it does not vouch for files a crash could still lose.
    SetDurableCommits(true);
    // Replaces the journal by the lines collected here, which drops old entries whose file no
    // longer matches or is no longer planned.
    WriteFileAtomically(manifest, text);
    // lines holds the skipped documents' old lines too, so the difference is what this run wrote.
    const size_t written = lines.size() - skipped;
    std::cerr << "kolvex: " << written << " written, " << skipped << " already done"
              << (failed ? ", some failed" : "") << " (" << manifest << ")\n";
    return failed ? 1 : 0;
}

} // namespace vq::cli
