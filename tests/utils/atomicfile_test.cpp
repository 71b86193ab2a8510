// All-or-nothing file writing: the target changes only on Commit, and no temporary file stays.
#include "kolvex/platform/exception.h"
#include "kolvex/platform/stream.h"
#include "kolvex/utils/atomicfile.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using vq::test::ScratchDir;

// The names in a folder, to show that nothing was left beside the target.
std::vector<std::string> Listing(const std::string& AFolder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(AFolder))
        names.push_back(e.path().filename().string());
    // Directory iteration comes in no fixed order, so the names are sorted before a test compares
    // them with a literal list.
    std::sort(names.begin(), names.end());
    return names;
}

// Passes the length explicitly, so zero bytes would be written too. An exception from the stream
// goes through to the test, which the full-disk test below relies on.
void Put(vq::TAtomicFileWriter& AOut, const std::string& ABytes) {
    AOut.Stream().WriteBuffer(ABytes.data(), static_cast<int64_t>(ABytes.size()));
}

TEST(AtomicFile, TargetChangesOnlyOnCommit) {
    ScratchDir dir;
    const std::string target = dir.File("out.rpf");
    ScratchDir::Write(target, "old content");
    {
        // The writer lives in its own block so that its destructor has run before the folder is
        // listed at the end.
        vq::TAtomicFileWriter out(target);
        Put(out, "new");
        // The temporary file must be in the target's own folder, because a rename replaces a file
        // atomically only within one file system.
        EXPECT_EQ(fs::path(out.TempFileName()).parent_path(), fs::path(dir.Path()));
        EXPECT_TRUE(fs::exists(out.TempFileName()));
        EXPECT_EQ(ScratchDir::Read(target), "old content");
        out.Commit();
        // An empty name after Commit tells that there is no temporary file any more.
        EXPECT_TRUE(out.TempFileName().empty());
    }
    EXPECT_EQ(ScratchDir::Read(target), "new");
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"out.rpf"});
}

TEST(AtomicFile, AbandonedWriteLeavesTargetAndNoTemporary) {
    ScratchDir dir;
    const std::string existing = dir.File("kept.rpf");
    const std::string fresh = dir.File("never.png");
    ScratchDir::Write(existing, "old content");
    {
        // Neither writer is committed, so leaving the block must clean up after both. One has an
        // existing target and the other has none: the first must keep its bytes, the second must
        // not come into being.
        vq::TAtomicFileWriter a(existing);
        vq::TAtomicFileWriter b(fresh);
        Put(a, "half");
        Put(b, "half");
    }
    EXPECT_EQ(ScratchDir::Read(existing), "old content");
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"kept.rpf"});

    vq::TAtomicFileWriter c(fresh);
    Put(c, "x");
    // Discard gives up the write while the writer is still alive. A later Commit has nothing to
    // put in place and must throw instead of passing silently.
    c.Discard();
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_THROW(c.Commit(), vq::EInvalidOperation);
}

// A file-size limit stands in for a full disk: writes past it fail with EFBIG.
TEST(AtomicFile, FailedWriteKeepsTheOldFile) {
    ScratchDir dir;
    const std::string target = dir.File("big.rpf");
    ScratchDir::Write(target, "old content");
    // The default action of SIGXFSZ ends the process. With the signal ignored, the write returns
    // an error that the writer can turn into an exception.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered; the hard limit stays, so the process may raise the soft one
    // again afterwards without privileges.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string message;
    try {
        vq::TAtomicFileWriter out(target);
        // 10000 bytes exceed the limit of 4096. Put and Commit are both inside the try, so it does
        // not matter whether the error shows at the write or only when buffered bytes are flushed.
        Put(out, std::string(10000, 'x'));
        out.Commit();
    } catch (const vq::EWriteError& e) {
        message = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Limit and signal handler belong to the whole process, so both are restored before the checks
    // below, whose own output may go to a file.
    std::signal(SIGXFSZ, oldHandler);
    // The message stays empty if nothing was thrown, so these two checks also fail when the write
    // wrongly succeeds.
    EXPECT_NE(message.find(target), std::string::npos) << message;
    EXPECT_NE(message.find(std::strerror(EFBIG)), std::string::npos) << message;
    EXPECT_EQ(ScratchDir::Read(target), "old content");
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"big.rpf"});
}

TEST(AtomicFile, ReplacementKeepsPermissionsAndLinks) {
    ScratchDir dir;
    const std::string real = dir.File("real.rpf");
    const std::string link = dir.File("link.rpf");
    ScratchDir::Write(real, "old");
    // Mode 0640 differs from the usual 0644 of a new file and from the 0600 of a typical temporary
    // file, so it can only come from the old file.
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(real, link);
    // Run as root, the owner of the old file stays the owner.
    const bool root = ::geteuid() == 0;
    // Giving a file to another owner normally needs root, so ownership is prepared and checked
    // only then.
    if (root) {
        ASSERT_EQ(::chown(real.c_str(), 65534, 65534), 0);
    }
    // The write goes through the link: the file behind it must be replaced, while a plain rename
    // onto this path would replace the link itself.
    vq::WriteFileAtomically(link, "new");
    if (root) {
        struct stat st;
        ASSERT_EQ(::stat(real.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ScratchDir::Read(real), "new");
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Listing(dir.Path()), (std::vector<std::string>{"link.rpf", "real.rpf"}));
}

TEST(AtomicFile, DevicesAreWrittenInPlaceAndFoldersRefused) {
    vq::WriteFileAtomically("/dev/null", "gone");
    // Renaming a temporary file over the device would leave a regular file here, so the file type
    // shows that the bytes went into the device itself.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    try {
        // Linux fails every write to /dev/full with ENOSPC, which gives a real disk-full error
        // without filling a disk.
        vq::WriteFileAtomically("/dev/full", std::string(100, 'x'));
        ADD_FAILURE() << "writing to /dev/full succeeded";
    } catch (const vq::EWriteError& e) {
        EXPECT_NE(std::string(e.what()).find(std::strerror(ENOSPC)), std::string::npos);
    }
    EXPECT_TRUE(fs::is_character_file("/dev/full"));

    ScratchDir dir;
    EXPECT_THROW(vq::WriteFileAtomically(dir.Path(), "x"), vq::EFCreateError);
    EXPECT_THROW(vq::WriteFileAtomically(dir.File("missing/x.rpf"), "x"), vq::EFCreateError);
    // Both refusals must happen without a temporary file being left in the folder.
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}

// A pipe no program reads is refused at once instead of blocking; a read-only file is kept, as
// cp keeps it, unless replacing it was asked for.
TEST(AtomicFile, UnreadPipesAndReadOnlyFilesAreRefused) {
    ScratchDir dir;
    const std::string pipe = dir.File("out.pdf");
    // Opening a pipe for writing normally waits for a reader, so a writer that lost its check
    // would hang here rather than fail.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    try {
        vq::WriteFileAtomically(pipe, "x");
        ADD_FAILURE() << "wrote into a pipe without a reader";
    } catch (const vq::EFCreateError& e) {
        EXPECT_NE(std::string(e.what()).find("It is a pipe that no program reads."),
                  std::string::npos)
            << e.what();
    }

    const std::string kept = dir.File("kept.pdf");
    ScratchDir::Write(kept, "old");
    // Renaming over a file needs write permission on the folder only, so the refusal has to come
    // from looking at the file's own mode.
    fs::permissions(kept, fs::perms::owner_read | fs::perms::group_read);
    try {
        vq::WriteFileAtomically(kept, "new");
        ADD_FAILURE() << "replaced a read-only file";
    } catch (const vq::EFCreateError& e) {
        EXPECT_NE(std::string(e.what()).find("It is read-only."), std::string::npos) << e.what();
    }
    EXPECT_EQ(ScratchDir::Read(kept), "old");
    // The setting outlasts the call, so it is switched back right after the write; otherwise later
    // tests would run with it.
    vq::SetReplaceReadOnlyFiles(true);
    vq::WriteFileAtomically(kept, "new");
    vq::SetReplaceReadOnlyFiles(false);
    EXPECT_EQ(ScratchDir::Read(kept), "new");
    EXPECT_EQ(Listing(dir.Path()), (std::vector<std::string>{"kept.pdf", "out.pdf"}));
}

// A writer of many files closes each once written: a hundred writers alive under a limit of a
// few dozen handles, put in place together, or dropped together.
TEST(AtomicFile, ClosedWritersHoldNoHandle) {
    ScratchDir dir;
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit low = old;
    // The minimum keeps an already lower limit as it is, since 64 might otherwise exceed the hard
    // limit.
    low.rlim_cur = std::min<rlim_t>(old.rlim_cur, 64);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    {
        std::vector<std::unique_ptr<vq::TAtomicFileWriter>> kept, dropped;
        for (int i = 0; i < 100; ++i) {
            // Even numbers are committed later and odd ones dropped: f0 to f98 in one list, f1 to
            // f99 in the other.
            auto& list = i % 2 ? dropped : kept;
            // Appended, not "f" + to_string: GCC 12 misreads that as an overlapping copy.
            std::string name = "f";
            name += std::to_string(i) + ".txt";
            list.push_back(std::make_unique<vq::TAtomicFileWriter>(dir.File(name)));
            Put(*list.back(), std::to_string(i));
            // Without Close the loop would run out of handles before its hundredth writer. The
            // write itself stays pending and can still be committed.
            list.back()->Close();
        }
        EXPECT_THROW(kept.front()->Stream(), vq::EInvalidOperation);
        for (auto& w : kept)
            w->Commit();
        // A second Commit on the same writer is an error, not a repeat.
        EXPECT_THROW(kept.front()->Commit(), vq::EInvalidOperation);
    }
    ::setrlimit(RLIMIT_NOFILE, &old);
    const auto names = Listing(dir.Path());
    // Of the 100 writers 50 were committed; the other 50 left neither a target nor a temporary
    // file when their list was destroyed.
    EXPECT_EQ(names.size(), 50u);
    EXPECT_EQ(ScratchDir::Read(dir.File("f98.txt")), "98");
    EXPECT_FALSE(fs::exists(dir.File("f99.txt")));
}

TEST(AtomicFile, StreamSeeksAndReadsBack) {
    ScratchDir dir;
    const std::string target = dir.File("t.bin");
    vq::TAtomicFileWriter out(target);
    vq::TStream& s = out.Stream();
    // Two integers take bytes 0 to 3 and 4 to 7. Going back to 0 overwrites the first with 42,
    // leaves the 7 at offset 4 alone and keeps the size at 8.
    s.WriteInt32(0);
    s.WriteInt32(7);
    s.SetPosition(0);
    s.WriteInt32(42);
    s.SetPosition(4);
    EXPECT_EQ(s.ReadInt32(), 7);
    EXPECT_EQ(s.GetSize(), 8);
    out.Commit();
    // Integers are stored low byte first, so 42 becomes 2a 00 00 00. The length 8 is given because
    // the literal contains zero bytes.
    EXPECT_EQ(ScratchDir::Read(target), std::string("\x2a\0\0\0\x07\0\0\0", 8));
}

} // namespace
