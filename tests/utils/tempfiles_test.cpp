// Temporary files: distinct names created exclusively in TempDir, the registry, and deletion of
// registered files at program exit.
#include "kolvex/platform/exception.h"
#include "kolvex/utils/tempfiles.h"
#include "kolvex/utils/tempfiles_p.h"
#include "support/run.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <vector>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using vq::test::ScratchDir;

class TempFiles : public ::testing::Test {
protected:
    void SetUp() override {
        FSavedTempDir = vq::TempDir;
        vq::TempDir = FDir.Path();
    }
    void TearDown() override {
        vq::ClearTempFiles();
        vq::TempDir = FSavedTempDir;
    }
    ScratchDir FDir;
    std::string FSavedTempDir;
};

TEST_F(TempFiles, ModuleStartUsesTheSystemDirectory) {
    EXPECT_TRUE(fs::equivalent(FSavedTempDir, fs::temp_directory_path())) << FSavedTempDir;
}

TEST_F(TempFiles, ThousandCallsCreateDistinctFiles) {
    const std::regex shape("~qz[0-9]+\\.tmp");
    std::set<std::string> names;
    for (int i = 0; i < 1000; ++i) {
        const std::string name = vq::GetTempFileName();
        ASSERT_TRUE(names.insert(name).second) << "repeated " << name;
        const fs::path path(name);
        ASSERT_EQ(path.parent_path(), fs::path(FDir.Path()));
        ASSERT_TRUE(std::regex_match(path.filename().string(), shape)) << name;
        ASSERT_TRUE(fs::is_regular_file(path)) << name;
        ASSERT_EQ(fs::file_size(path), 0u);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(FDir.Path()), fs::directory_iterator()), 1000);
}

TEST_F(TempFiles, AnExistingFileIsNeverReused) {
    // Predict the next two numbers and occupy the first name with a file of our own.
    std::mt19937 copy = vq::TempNameGenerator();
    std::uniform_int_distribution<int32_t> number(0, 2147483646);
    const std::string taken = FDir.File("~qz" + std::to_string(number(copy)) + ".tmp");
    const std::string next = FDir.File("~qz" + std::to_string(number(copy)) + ".tmp");
    ScratchDir::Write(taken, "keep me");

    const std::string name = vq::GetTempFileName();
    EXPECT_NE(name, taken);
    EXPECT_EQ(name, next);
    EXPECT_EQ(ScratchDir::Read(taken), "keep me");
}

TEST_F(TempFiles, DirectoryForms) {
    vq::TempDir = FDir.Path() + "/";
    EXPECT_EQ(fs::path(vq::GetTempFileName()).parent_path(), fs::path(FDir.Path()));
    vq::TempDir = FDir.Path() + "/missing";
    EXPECT_THROW(vq::GetTempFileName(), vq::EFCreateError);
}

TEST_F(TempFiles, RegistryDeletesRegisteredFiles) {
    const std::string kept = FDir.File("Kept.tmp");
    const std::string gone = FDir.File("gone.tmp");
    const std::string twice = FDir.File("twice.tmp");
    for (const auto& name : {kept, gone, twice})
        ScratchDir::Write(name, "x");
    vq::RegisterTempFile(kept);
    vq::RegisterTempFile(gone);
    vq::RegisterTempFile(twice);
    vq::RegisterTempFile(twice);
    vq::RegisterTempFile(FDir.File("never-created.tmp"));
    // Letter case is ignored; only the first of two equal entries goes.
    vq::UnregisterTempFile(FDir.File("KEPT.tmp"));
    vq::UnregisterTempFile(twice);
    vq::UnregisterTempFile(FDir.File("not-registered.tmp"));
    vq::ClearTempFiles();
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_FALSE(fs::exists(gone));
    EXPECT_FALSE(fs::exists(twice));
    // The registry is empty now: a new file of an old name survives another clear.
    ScratchDir::Write(gone, "y");
    vq::ClearTempFiles();
    EXPECT_TRUE(fs::exists(gone));
}

TEST_F(TempFiles, ProgramExitDeletesRegisteredFiles) {
    const std::string a = FDir.File("a.tmp"), b = FDir.File("b.tmp");
    ScratchDir::Write(a, "x");
    ScratchDir::Write(b, "x");
    ASSERT_EQ(vq::test::RunProgram(UTILS_EXIT_HELPER, {a, b}).ExitCode, 0);
    EXPECT_FALSE(fs::exists(a));
    EXPECT_FALSE(fs::exists(b));
}

// The helper run with its arguments as a list (no shell) and an environment of its own.
struct HelperRun {
    int Signal = 0; // the signal that ended it, 0 for a normal exit
    int Code = -1;
    std::string Out;
};

HelperRun RunHelper(const std::vector<std::string>& AArgs, const char* ATmpDir = nullptr) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], 1);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        if (ATmpDir) ::setenv("TMPDIR", ATmpDir, 1);
        std::vector<char*> argv{const_cast<char*>(UTILS_EXIT_HELPER)};
        for (const std::string& a : AArgs)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(UTILS_EXIT_HELPER, argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    HelperRun run;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        run.Out.append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) run.Signal = WTERMSIG(status);
    if (WIFEXITED(status)) run.Code = WEXITSTATUS(status);
    return run;
}

// No destructor and no exit handler runs when a signal ends a program: the handlers remove the
// registered files and an unfinished output, keep the old target, and end by the same signal.
TEST_F(TempFiles, SignalsLeaveNoTemporaryOrPartialFile) {
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        SCOPED_TRACE(sig);
        const std::string swap = FDir.File("swap.tmp");
        const std::string target = FDir.File("out.rpf");
        ScratchDir::Write(swap, "x");
        ScratchDir::Write(target, "old");
        const HelperRun run = RunHelper({swap, "--atomic", target, "--raise", std::to_string(sig)});
        EXPECT_EQ(run.Signal, sig);
        EXPECT_FALSE(fs::exists(swap));
        EXPECT_EQ(ScratchDir::Read(target), "old");
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(FDir.Path()))
            left.push_back(e.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"out.rpf"});
    }
}

TEST_F(TempFiles, MissingTmpdirFallsBackToTheSystemFolder) {
    EXPECT_EQ(RunHelper({"--tempdir"}, FDir.Path().c_str()).Out, FDir.Path() + "\n");
    EXPECT_EQ(RunHelper({"--tempdir"}, (FDir.Path() + "/missing").c_str()).Out, "/tmp\n");
    EXPECT_EQ(RunHelper({"--tempdir"}, "relative").Out, "/tmp\n");
}

} // namespace
