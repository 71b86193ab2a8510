// The log file: line form, appending, deletion, best-effort failures and the fresh log of each run.
#include "scratch_dir.h"
#include "utils/utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

namespace {

namespace fs = std::filesystem;

class LogFile : public ::testing::Test {
protected:
    void SetUp() override { FSaved = vq::LogFileName; }
    void TearDown() override { vq::LogFileName = FSaved; }
    ScratchDir FDir;
    std::string FSaved;
};

TEST_F(LogFile, AppendsTimedLines) {
    EXPECT_EQ(FSaved, "vqib.log");
    vq::LogFileName = FDir.File("run.log");
    vq::Log("first entry");
    vq::Log("");
    vq::Log("second: with colon");
    const std::regex shape("[0-9]{2}:[0-9]{2}:[0-9]{2}: first entry\n"
                           "[0-9]{2}:[0-9]{2}:[0-9]{2}: \n"
                           "[0-9]{2}:[0-9]{2}:[0-9]{2}: second: with colon\n");
    const std::string content = ScratchDir::Read(vq::LogFileName);
    EXPECT_TRUE(std::regex_match(content, shape)) << content;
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
    EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 1) << content;
}

TEST_F(LogFile, FailuresAreSilent) {
    const std::string unwritable[] = {FDir.File("missing/dir/run.log"), FDir.Path(), ""};
    for (const auto& name : unwritable) {
        SCOPED_TRACE(name);
        vq::LogFileName = name;
        EXPECT_NO_THROW(vq::Log("lost"));
        EXPECT_NO_THROW(vq::LogClear());
    }
    EXPECT_TRUE(fs::is_directory(FDir.Path()));
    EXPECT_FALSE(fs::exists(FDir.File("missing")));
}

TEST_F(LogFile, EachRunStartsAFreshLog) {
    const std::string old = FDir.File("vqib.log");
    ScratchDir::Write(old, "previous run\n");
    const std::string command = "cd '" + FDir.Path() + "' && '" + UTILS_EXIT_HELPER + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_FALSE(fs::exists(old));
}

} // namespace
