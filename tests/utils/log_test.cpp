// The log file: line form, appending, deletion, best-effort failures and the fresh log of each run.
#include "kolvex/platform/datetime.h"
#include "kolvex/platform/formatdate.h"
#include "kolvex/utils/log.h"
#include "support/run.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vq::test::ScratchDir;

class LogFile : public ::testing::Test {
protected:
    // LogFileName is a global that these tests redirect; it is saved here and put back in
    // TearDown, which also runs after a failed assertion, so no test inherits another's file.
    void SetUp() override { FSaved = vq::LogFileName; }
    void TearDown() override { vq::LogFileName = FSaved; }
    ScratchDir FDir;
    std::string FSaved;
};

TEST_F(LogFile, AppendsTimedLines) {
    // This checks the default name, which has no directory and so refers to the current one.
    // FSaved still holds it after the redirection below.
    EXPECT_EQ(FSaved, "vqib.log");
    vq::LogFileName = FDir.File("run.log");
    // The displayed time may change while the entries are written, so it is taken before and
    // after, and each line may carry either one.
    const std::string before = vq::FormatDateTime("t", vq::Time());
    vq::Log("first entry");
    vq::Log("");
    vq::Log("second: with colon");
    const std::string after = vq::FormatDateTime("t", vq::Time());
    ASSERT_FALSE(before.empty());

    std::istringstream content(ScratchDir::Read(vq::LogFileName));
    std::vector<std::string> texts;
    std::string line;
    while (std::getline(content, line)) {
        // The time in the short time format, ": ", the text.
        const bool early = line.rfind(before + ": ", 0) == 0;
        const bool late = line.rfind(after + ": ", 0) == 0;
        ASSERT_TRUE(early || late) << line;
        // The 2 skips the colon and blank. Cutting by prefix length keeps colons inside the text,
        // as in the third entry.
        texts.push_back(line.substr((early ? before : after).size() + 2));
    }
    // An empty text still gives a line of its own.
    EXPECT_EQ(texts, (std::vector<std::string>{"first entry", "", "second: with colon"}));
    EXPECT_TRUE(content.eof());
}

TEST_F(LogFile, ClearDeletesTheFile) {
    vq::LogFileName = FDir.File("run.log");
    vq::Log("entry");
    ASSERT_TRUE(fs::exists(vq::LogFileName));
    vq::LogClear();
    EXPECT_FALSE(fs::exists(vq::LogFileName));
    vq::LogClear(); // nothing to delete
    vq::Log("after clear");
    const std::string content = ScratchDir::Read(vq::LogFileName);
    // A single line break shows that logging created the file anew and the entry from before the
    // clearing did not return.
    EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 1) << content;
}

TEST_F(LogFile, FailuresAreSilent) {
    // A file in a directory that does not exist, a directory in place of a file, and no name at
    // all.
    const std::string unwritable[] = {FDir.File("missing/dir/run.log"), FDir.Path(), ""};
    for (const auto& name : unwritable) {
        SCOPED_TRACE(name);
        vq::LogFileName = name;
        EXPECT_NO_THROW(vq::Log("lost"));
        EXPECT_NO_THROW(vq::LogClear());
    }
    // Clearing must not remove a directory that bears the log's name, and logging must not create
    // missing directories.
    EXPECT_TRUE(fs::is_directory(FDir.Path()));
    EXPECT_FALSE(fs::exists(FDir.File("missing")));
}

TEST_F(LogFile, EachRunStartsAFreshLog) {
    const std::string old = FDir.File("vqib.log");
    ScratchDir::Write(old, "previous run\n");
    // The deletion happens as a program starts, so it takes a separate process. It runs inside the
    // scratch directory because the default log name is relative, and without arguments, so the
    // helper registers no file that its exit could delete instead.
    ASSERT_EQ(vq::test::RunProgram(UTILS_EXIT_HELPER, {}, vq::test::TRunOptions().In(FDir.Path()))
                  .ExitCode,
              0);
    EXPECT_FALSE(fs::exists(old));
}

} // namespace
