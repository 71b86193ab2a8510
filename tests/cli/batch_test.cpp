// kolvex render --each: the plan of a batch (file names, columns, shards), and end to end a few
// hundred invoices in three shards, byte for byte as single renders, resumed after damage, with a
// failing row reported while the others are written.
#include "kolvex/cli/renderbatch.h"
#include "support/run.h"
#include "support/scratch_dir.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace vq::test {
namespace {

using namespace vq::cli;

// Tests a batch at two levels. The plan test calls BatchFileName, PlanBatch and ChooseShard
// directly and compares what they return, or the text of the EUsageError they throw. The render
// tests run the kolvex command in a scratch folder and then look at the exit code, the error
// output, the manifest and the files left there. Manifest reads the JSON lines into a map by file
// name, which shows which rows a run recorded. The steps of the three-shard test must keep their
// order, since its resumed run builds on the files and manifest of the first runs.
const std::string kExamples = std::string(KOLVEX_BINARY_DIR) + "/examples";
const std::string kInvoice = kExamples + "/invoice.json";
// The order is fixed so that row numbers are too: with ids 1 to 300, row n is order n, and the
// shard of an invoice follows from its id.
const std::string kEveryOrder = "SELECT id AS order_id FROM orders ORDER BY id";

// A file that cannot be opened gives an empty string, not an error, so two missing files would
// compare equal. The render test therefore asserts the exit code before it compares bytes.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Turns a refusal into text that can be compared. A step that throws nothing gives "no error",
// which equals none of the expected messages; an exception of another type passes through and
// fails the test.
std::string UsageError(const std::function<void()>& AStep) {
    try {
        AStep();
    } catch (const EUsageError& e) {
        return e.what();
    }
    return "no error";
}

TEST(BatchPlan, FileNamesColumnsAndShards) {
    const std::vector<std::string> columns{"order_id", "customer"};
    // The slash written in the pattern stays a folder separator, while the one inside the value
    // becomes an underscore, as do the colon, quotes and star. The space is kept.
    EXPECT_EQ(BatchFileName("out/{customer}/inv-{order_id}.pdf", columns, {"7", "A/B: \"x\"*"}),
              "out/A_B_ _x__/inv-7.pdf");
    // A value of ".." would name the parent folder; the whole value becomes a single underscore.
    EXPECT_EQ(BatchFileName("{customer}-{order_id}.pdf", columns, {"1", ".."}), "_-1.pdf");
    EXPECT_EQ(BatchFileName("{customer}.pdf", columns, {"1", "line\nbreak"}), "line_break.pdf");

    const std::set<std::string> params{"order_id"};
    const std::vector<std::vector<std::string>> rows{{"1", "Ann"}, {"2", "Bob"}};
    // Only order_id is a query parameter here. The column customer is accepted because the pattern
    // names it, and it must not turn up among the Params of the document.
    const auto plan = PlanBatch(columns, rows, "inv-{order_id}-{customer}.pdf", params, {});
    ASSERT_EQ(plan.size(), 2u);
    EXPECT_EQ(plan[1].File, "inv-2-Bob.pdf");
    EXPECT_EQ(plan[1].Params, (TAssignments{{"order_id", "2"}}));

    struct Row {
        const char* Name;
        std::function<void()> Step;
        std::string Error;
    } refused[] = {
        {"a column neither a parameter nor named",
         [&] { PlanBatch(columns, rows, "inv-{order_id}.pdf", params, {}); },
         "--each: the column customer is neither a parameter of a query nor named in -o"},
        {"a pattern that names no column",
         [&] { PlanBatch({"order_id"}, {{"1"}}, "inv.pdf", params, {}); },
         "-o: the pattern names no column of the --each query ({column}); every document would "
         "overwrite the last"},
        {"two rows with one file",
         [&] {
             // Both rows have the customer Ann and the pattern leaves out order_id, so the names
             // collide. The message counts rows from 1.
             PlanBatch(columns, {{"1", "Ann"}, {"2", "Ann"}}, "{customer}.pdf", params, {});
         },
         "--each: rows 1 and 2 both give the file Ann.pdf"},
        {"a name that is no column",
         [&] { PlanBatch(columns, rows, "{order_id}-{cust}.pdf", params, {}); },
         "-o: {cust} is not a column of the --each query"},
        {"a column also given by --param",
         [&] {
             // The last argument holds the values given by --param; order_id would then have two
             // sources.
             PlanBatch(columns, rows, "{order_id}-{customer}.pdf", params, {{"order_id", "3"}});
         },
         "--param order_id is also a column of the --each query"},
        {"a shard outside the count", [] { ChooseShard("3/3", std::nullopt); },
         "--shard: shard 3 lies outside 0..2"},
        {"a shard that does not read", [] { ChooseShard("1-3", std::nullopt); },
         "--shard: expected K/N (shard K of N, K from 0), not \"1-3\""},
    };
    for (const Row& r : refused)
        EXPECT_EQ(UsageError(r.Step), r.Error) << r.Name;

    // A Kubernetes indexed job and a Slurm array say the shard through the environment.
    ::setenv("JOB_COMPLETION_INDEX", "2", 1);
    // The count comes from the argument and only the index from the environment. The variable is
    // unset afterwards so that it cannot take part in the Slurm case below.
    const TShard indexed = ChooseShard(std::nullopt, std::string("4"));
    EXPECT_EQ(indexed.Index, 2u);
    EXPECT_EQ(indexed.Count, 4u);
    ::unsetenv("JOB_COMPLETION_INDEX");
    ::setenv("SLURM_ARRAY_TASK_ID", "1", 1);
    ::setenv("SLURM_ARRAY_TASK_COUNT", "5", 1);
    // With neither argument given, both numbers come from the Slurm variables.
    const TShard slurm = ChooseShard(std::nullopt, std::nullopt);
    EXPECT_EQ(slurm.Index, 1u);
    EXPECT_EQ(slurm.Count, 5u);
    ::unsetenv("SLURM_ARRAY_TASK_ID");
    ::unsetenv("SLURM_ARRAY_TASK_COUNT");
}

// The manifest's lines by file.
std::map<std::string, QJsonObject> Manifest(const std::string& AFile) {
    std::map<std::string, QJsonObject> lines;
    std::ifstream in(AFile);
    for (std::string line; std::getline(in, line);) {
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        // A file listed twice keeps its last line only, so the size of the map counts distinct
        // files, not lines.
        lines[o.value("file").toString().toStdString()] = o;
    }
    return lines;
}

TEST(BatchRender, ThreeShardsMakeEveryInvoiceOnceAsASingleRenderWould) {
    ScratchDir dir;
    // A fixed time keeps dates in the PDF files from differing between runs, without which the
    // byte comparisons below could not hold.
    const TRunOptions clock = TRunOptions().With("SOURCE_DATE_EPOCH", "1700000000");
    const std::string pattern = dir.File("out/invoice-{order_id}.pdf");
    std::map<std::string, QJsonObject> all;
    for (int k = 0; k < 3; ++k) {
        const std::vector<std::string> args{
            "render", kInvoice, "--each",  kEveryOrder,
            "-o",     pattern,  "--shard", std::to_string(k) + "/3"};
        std::vector<std::string> withJobs = args;
        // Only the last shard gets three jobs, so the comparison with a single render also covers
        // documents made in parallel.
        if (k == 2) withJobs.insert(withJobs.end(), {"--jobs", "3"});
        const TRun run = RunKolvex(withJobs, clock);
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        const auto lines = Manifest(dir.File("out/manifest-" + std::to_string(k) + "-of-3.jsonl"));
        EXPECT_EQ(lines.size(), 100u) << k;
        for (const auto& [file, line] : lines) {
            // The insertion fails if an earlier shard already recorded the same file.
            EXPECT_TRUE(all.emplace(file, line).second) << file << " in two shards";
            // Rows are dealt out in turn and count from 1: row 5 gives (5 - 1) % 3 = 1, so it
            // belongs to shard 1.
            EXPECT_EQ((line.value("row").toInt() - 1) % 3, k) << file;
        }
    }
    // The union is exactly the query's rows, each file once.
    ASSERT_EQ(all.size(), 300u);
    for (int id = 1; id <= 300; ++id) {
        const std::string file = dir.File("out/invoice-" + std::to_string(id) + ".pdf");
        ASSERT_TRUE(all.count(file)) << file;
        EXPECT_EQ(all[file].value("params").toObject().value("order_id").toString().toStdString(),
                  std::to_string(id));
    }
    // One invoice from each shard: 1 is in shard 0, 299 in shard 1 and 150 in shard 2, the one run
    // with three jobs.
    for (int id : {1, 150, 299}) {
        const std::string single = dir.File("single.pdf");
        ASSERT_EQ(RunKolvex({"render", kInvoice, "--param", "order_id=" + std::to_string(id), "-o",
                             single},
                            clock)
                      .ExitCode,
                  0);
        EXPECT_EQ(ReadBytes(single),
                  ReadBytes(dir.File("out/invoice-" + std::to_string(id) + ".pdf")))
            << id;
    }

    // A shard run again after damage makes only what is missing or changed.
    std::filesystem::remove(dir.File("out/invoice-2.pdf"));
    // Invoices 2 and 5 both fall in shard 1, as (2 - 1) % 3 and (5 - 1) % 3 are 1. One is missing
    // and one changed, which leaves 98 of the shard's 100 untouched.
    std::ofstream(dir.File("out/invoice-5.pdf")) << "damaged";
    const TRun again = RunKolvex(
        {"render", kInvoice, "--each", kEveryOrder, "-o", pattern, "--shard", "1/3"}, clock);
    EXPECT_EQ(again.ExitCode, 0) << again.Err;
    EXPECT_NE(again.Err.find("2 written, 98 already done"), std::string::npos) << again.Err;
    EXPECT_EQ(Manifest(dir.File("out/manifest-1-of-3.jsonl")).size(), 100u);
    // Searching backwards from position 0 can only match at the start, so this tests that the
    // damaged file begins as a PDF again.
    EXPECT_EQ(ReadBytes(dir.File("out/invoice-5.pdf")).rfind("%PDF-", 0), 0u);
}

TEST(BatchRender, AFailingRowIsReportedAndTheOthersAreWritten) {
    ScratchDir dir;
    // Row 3's folder is a file, so its document cannot be written.
    std::ofstream(dir.File("blocked")) << "x";
    const std::string query =
        "SELECT id AS order_id, CASE WHEN id = 3 THEN 'blocked' ELSE 'ok' END AS folder "
        "FROM orders WHERE id <= 5 ORDER BY id";
    const TRun run =
        RunKolvex({"render", kInvoice, "--each", query, "-o",
                   dir.File("{folder}/invoice-{order_id}.pdf"), "--manifest", dir.File("m.jsonl")});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("kolvex: row 3 (order_id=3): "), std::string::npos) << run.Err;
    const auto lines = Manifest(dir.File("m.jsonl"));
    // Only rows that were written are recorded: 1, 2, 4 and 5. Rows 4 and 5 show that the run went
    // on after the failure.
    EXPECT_EQ(lines.size(), 4u);
    for (int id : {1, 2, 4, 5})
        EXPECT_TRUE(std::filesystem::exists(dir.File("ok/invoice-" + std::to_string(id) + ".pdf")));
}

TEST(BatchRender, BadBatchesAreRefusedBeforeAnythingIsWritten) {
    ScratchDir dir;
    const std::string out = dir.File("invoice-{order_id}.pdf");
    struct Row {
        std::vector<std::string> Args;
        std::string Message;
    } rows[] = {
        {{"--each", "DELETE FROM orders", "-o", out},
         "--each: Only queries that read are allowed, not DELETE"},
        {{"--each", "SELECT id AS order_id, status FROM orders", "-o", out},
         "--each: the column status is neither a parameter of a query nor named in -o"},
        {{"--each", kEveryOrder, "-o", dir.File("invoice.pdf")}, "-o: the pattern names no column"},
        {{"--each", kEveryOrder, "-o", out, "--shard", "3/3"}, "--shard: shard 3 lies outside"},
    };
    for (const Row& r : rows) {
        std::vector<std::string> args{"render", kInvoice};
        args.insert(args.end(), r.Args.begin(), r.Args.end());
        const TRun run = RunKolvex(args);
        EXPECT_NE(run.ExitCode, 0);
        // Tests the start of the output only, so the expected text may stop before the end of the
        // message.
        EXPECT_EQ(run.Err.rfind("kolvex: " + r.Message, 0), 0u) << run.Err;
    }
    // The output patterns all point into this folder, so a document or a manifest written before
    // the refusal would show here.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

} // namespace
} // namespace vq::test
