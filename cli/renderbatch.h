// kolvex render --each: one definition, one document per row of a query, written whole or not
// at all, listed in a manifest, split into shards for a scheduler and over worker processes.
#pragma once

#include "kolvex/cli/options.h"
#include "kolvex/cli/renderjob.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vq::cli {

// One document of a batch: its row (from 0, in the query's order), its parameter values and
// its file.
struct TBatchDocument {
    size_t Row = 0;
    TAssignments Params;
    std::string File;
};

// "K/N": shard K (from 0) of N.
struct TShard {
    size_t Index = 0;
    size_t Count = 1;
};

// The shard from --shard K/N, else from --shards N with JOB_COMPLETION_INDEX (an indexed job)
// or from SLURM_ARRAY_TASK_ID and SLURM_ARRAY_TASK_COUNT; 0/1 when none is given. Raises
// EUsageError for a shard outside 0..N-1 or a malformed value.
TShard ChooseShard(const std::optional<std::string>& AShard,
                   const std::optional<std::string>& AShards);

// The file name of a row: each "{column}" of the pattern replaced by the column's text, with
// the characters unsafe in a file name ("/", "\", control characters, ":*?\"<>|") as "_" and a
// value "." or ".." as "_". Raises EUsageError for a "{name}" that is no column.
std::string BatchFileName(const std::string& APattern, const std::vector<std::string>& AColumns,
                          const std::vector<std::string>& AValues);

// The documents of every row: each column sets the parameter of its name or is only named in
// the pattern. Refused before anything is rendered: a column that is neither, a pattern that
// names no column, a column also given by --param, two rows with the same file.
std::vector<TBatchDocument> PlanBatch(const std::vector<std::string>& AColumns,
                                      const std::vector<std::vector<std::string>>& ARows,
                                      const std::string& APattern,
                                      const std::set<std::string>& AParamNames,
                                      const TAssignments& AFixedParams);

// The manifest's line for a written document (JSON, no line break).
std::string ManifestLine(const TBatchDocument& ADocument, int APages, uint64_t ABytes,
                         const std::string& ASha256, double ASeconds);

// The documents of a manifest that are done: the file named by a line exists with the line's
// size and hash, and the line's parameters are the row's. Lines that do not read are ignored.
std::map<std::string, std::string> DoneDocuments(const std::string& AManifest);

// The SHA-256 of a file in hexadecimal, "" when it cannot be read.
std::string FileSha256(const std::string& AFile);

// The batch of kolvex render: runs the --each query, plans, renders the shard's documents (in
// --jobs worker processes) and keeps the manifest. Exit status 0 when every document of the
// shard was written or already done.
int RenderEach(const TParsedArgs& AArgs, const TRenderOptions& AOptions);

} // namespace vq::cli
