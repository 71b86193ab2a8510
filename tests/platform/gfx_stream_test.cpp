// Streams: exact little-endian bytes, read errors, length checks and file share modes.
#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/filecheck.h"
#include "kolvex/platform/stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace vq {
namespace {

// The process id in the name keeps test processes that run at the same time apart. Only a path is
// built here; nothing is created on disk.
std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("kolvex_gfx_" + std::to_string(::getpid()) + "_" + name))
        .string();
}

TEST(MemoryStream, WritesLittleEndianBytes) {
    TMemoryStream m;
    m.WriteByte(0xAB);
    m.WriteUInt16(0x1234);
    m.WriteInt32(-2);
    m.WriteInt64(0x0102030405060708LL);
    m.WriteDouble(1.0);
    m.WriteString("hi");
    m.WriteString("");
    // Multi-byte values go out lowest byte first: -2 becomes FE FF FF FF, and 1.0, whose bits are
    // 3FF0000000000000, ends in F0 3F. A string is a four-byte length followed by its characters
    // with no terminator, so "hi" takes six bytes and the empty string four zero bytes.
    const std::vector<uint8_t> expected = {0xAB, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0x08, 0x07,
                                           0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0x00,
                                           0x00, 0x00, 0x00, 0xF0, 0x3F, 0x02, 0x00, 0x00, 0x00,
                                           'h',  'i',  0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(m.Bytes(), expected);

    // The writes left the position at the end. The bytes carry no type marks, so the reads have to
    // follow the order of the writes exactly.
    m.SetPosition(0);
    EXPECT_EQ(m.ReadByte(), 0xAB);
    EXPECT_EQ(m.ReadUInt16(), 0x1234);
    EXPECT_EQ(m.ReadInt32(), -2);
    EXPECT_EQ(m.ReadInt64(), 0x0102030405060708LL);
    EXPECT_EQ(m.ReadDouble(), 1.0);
    EXPECT_EQ(m.ReadString(), "hi");
    EXPECT_EQ(m.ReadString(), "");
    EXPECT_EQ(m.Remaining(), 0);
}

TEST(MemoryStream, WritePastEndExtendsWithZeros) {
    TMemoryStream m;
    // Seeking beyond the end is allowed; the write that follows fills the gap, here offsets 0 to
    // 2, with zeros.
    m.Seek(3, soBeginning);
    m.WriteByte(7);
    EXPECT_EQ(m.Bytes(), (std::vector<uint8_t>{0, 0, 0, 7}));
    // Shrinking from four bytes to two pulls the position back from 4 to the new end.
    m.SetSize(2);
    EXPECT_EQ(m.GetPosition(), 2);
    EXPECT_EQ(m.Read(nullptr, 0), 0);
}

// One row of the short-read table: a read that asks for more than Bytes can give. Whatever the
// kind of read, the error type and text must be the same.
struct ReadFailure {
    const char* Name;
    std::vector<uint8_t> Bytes;
    std::function<void(TStream&)> Read;
};

TEST(Stream, ShortReadsRaiseReadError) {
    const ReadFailure rows[] = {
        {"int32 from 3 bytes", {1, 2, 3}, [](TStream& s) { s.ReadInt32(); }},
        {"byte from nothing", {}, [](TStream& s) { s.ReadByte(); }},
        {"buffer longer than data",
         {1, 2},
         [](TStream& s) {
             uint8_t b[3];
             s.ReadBuffer(b, 3);
         }},
        {"string length beyond data", {5, 0, 0, 0, 'a', 'b'}, [](TStream& s) { s.ReadString(); }},
        // A damaged length of 2 GiB must fail before anything is allocated.
        {"string length of 2 GiB",
         {0xFF, 0xFF, 0xFF, 0x7F, 'a'},
         [](TStream& s) { s.ReadString(); }},
        {"string length prefix cut", {1, 0}, [](TStream& s) { s.ReadString(); }},
    };
    for (const ReadFailure& row : rows) {
        SCOPED_TRACE(row.Name);
        TMemoryStream m(row.Bytes);
        try {
            row.Read(m);
            // ADD_FAILURE does not leave the function, so the remaining rows still run.
            ADD_FAILURE() << "no error";
        } catch (const EReadError& e) {
            EXPECT_STREQ(e.what(), "Stream read error");
        }
    }
}

TEST(Stream, NegativeStringLengthGivesEmptyText) {
    // The length prefix reads as -1. Its four bytes are consumed and no characters are taken,
    // which leaves 'x' as the next byte.
    TMemoryStream m(std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 'x'});
    EXPECT_EQ(m.ReadString(), "");
    EXPECT_EQ(m.ReadByte(), 'x');
}

TEST(Stream, CopyFromWholeSourceAndPart) {
    TMemoryStream src(std::vector<uint8_t>{1, 2, 3, 4, 5});
    src.SetPosition(4);
    TMemoryStream dst;
    // A count of 0 means the whole source from its start, so the position 4 set above does not
    // limit the copy to one byte.
    EXPECT_EQ(dst.CopyFrom(src, 0), 5);
    EXPECT_EQ(dst.Bytes(), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    // With a non-zero count the copy starts at the current position: two bytes from offset 1 are 2
    // and 3. Asking for 10 after that exceeds what is left and raises an error.
    src.SetPosition(1);
    TMemoryStream part;
    part.CopyFrom(src, 2);
    EXPECT_EQ(part.Bytes(), (std::vector<uint8_t>{2, 3}));
    EXPECT_THROW(part.CopyFrom(src, 10), EReadError);
}

// Gives each test a file path of its own, made from the running test's name. The file is deleted
// before the test as well, because a crashed run can leave one behind.
class FileStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        FName = TempPath(::testing::UnitTest::GetInstance()->current_test_info()->name());
        DeleteFile(FName);
    }
    void TearDown() override { DeleteFile(FName); }
    std::string FName;
};

TEST_F(FileStreamTest, CreateWriteReadBack) {
    EXPECT_FALSE(FileExists(FName));
    {
        // The inner block closes this stream before the file is opened again; a created file is
        // held exclusively, so the reader below would otherwise be refused.
        TFileStream f(FName, fmCreate);
        f.WriteString("abc");
        // Four bytes of length plus three characters.
        EXPECT_EQ(f.GetSize(), 7);
    }
    EXPECT_TRUE(FileExists(FName));
    TFileStream f(FName, fmOpenRead | fmShareDenyWrite);
    EXPECT_EQ(f.ReadString(), "abc");
    EXPECT_THROW(f.ReadByte(), EReadError);
}

TEST_F(FileStreamTest, CreateTruncatesAnExistingFile) {
    // The old content is longer than the new, so without truncation 99 old bytes would follow the
    // 9.
    TMemoryStream m(std::vector<uint8_t>(100, 1));
    m.SaveToFile(FName);
    {
        TFileStream f(FName, fmCreate);
        f.WriteByte(9);
    }
    TMemoryStream back;
    back.LoadFromFile(FName);
    EXPECT_EQ(back.Bytes(), std::vector<uint8_t>{9});
}

// First is opened and kept open while Second is tried on the same file; SecondOpens tells whether
// that must succeed.
struct ShareCase {
    const char* Name;
    uint16_t First;
    uint16_t Second;
    bool SecondOpens;
};

TEST_F(FileStreamTest, ShareModes) {
    const ShareCase rows[] = {
        {"exclusive excludes exclusive", fmOpenReadWrite | fmShareExclusive,
         fmOpenReadWrite | fmShareExclusive, false},
        {"exclusive excludes deny-write reader", fmOpenReadWrite | fmShareExclusive,
         fmOpenRead | fmShareDenyWrite, false},
        {"deny-write readers share", fmOpenRead | fmShareDenyWrite, fmOpenRead | fmShareDenyWrite,
         true},
        {"deny-write reader excludes exclusive writer", fmOpenRead | fmShareDenyWrite,
         fmOpenWrite | fmShareExclusive, false},
        {"create is exclusive", fmCreate, fmOpenRead | fmShareDenyWrite, false},
        {"deny-none takes no lock", fmOpenRead | fmShareDenyNone,
         fmOpenReadWrite | fmShareExclusive, true},
    };
    for (const ShareCase& row : rows) {
        SCOPED_TRACE(row.Name);
        // Each row starts from a fresh file, since the fmCreate row empties it. The previous row's
        // stream is already destroyed here, so its lock cannot disturb this save.
        TMemoryStream(std::vector<uint8_t>{1, 2, 3}).SaveToFile(FName);
        TFileStream first(FName, row.First);
        bool opened = true;
        try {
            TFileStream second(FName, row.Second);
        } catch (const EStreamError& e) {
            opened = false;
            EXPECT_NE(std::string(e.what()).find(FName), std::string::npos);
        }
        EXPECT_EQ(opened, row.SecondOpens);
    }
}

TEST_F(FileStreamTest, RefusedCreateLeavesTheFileIntact) {
    TMemoryStream(std::vector<uint8_t>{1, 2, 3}).SaveToFile(FName);
    TFileStream reader(FName, fmOpenRead | fmShareDenyWrite);
    EXPECT_THROW(TFileStream(FName, fmCreate), EFCreateError);
    // The size shows the order inside a create: the lock has to be gained before the file is
    // truncated, or the reader would now see 0 bytes.
    EXPECT_EQ(reader.GetSize(), 3);
}

TEST_F(FileStreamTest, MissingFileRaisesOpenError) {
    try {
        TFileStream f(FName, fmOpenRead);
        FAIL() << "opened a missing file";
    } catch (const EFOpenError& e) {
        // Searching backwards from position 0 can match only at the start, so this tests a prefix
        // and leaves the text after the period open.
        EXPECT_EQ(std::string(e.what()).rfind("Cannot open file \"" + FName + "\".", 0), 0u);
    }
    EXPECT_FALSE(DeleteFile(FName));
}

// Files read whole are checked first: a pipe or a device would block or never end, and a
// sparse file of gigabytes would be read in full before it failed.
TEST(FileCheck, OnlyRegularFilesWithinTheBoundAreRead) {
    const std::string dir = TempPath("check");
    std::filesystem::create_directories(dir);
    const std::string small = dir + "/small.png", sparse = dir + "/sparse.png",
                      pipe = dir + "/pipe.png";
    for (const std::string& file : {small, sparse}) {
        TFileStream created(file, fmCreate);
        created.WriteBuffer("0123456789", 10);
    }
    // One byte over 300 MiB is reported as 301 MiB, so the size is rounded up. Growing the file
    // this way writes no data.
    std::filesystem::resize_file(sparse, (uint64_t{300} << 20) + 1);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    struct Row {
        std::string Path;
        std::string Problem;
    } rows[] = {
        {small, ""},
        {dir + "/missing.png", "does not exist"},
        {dir, "is not a regular file"},
        {pipe, "is not a regular file"},
        {"/dev/zero", "is not a regular file"},
        {sparse, "is 301 MiB, more than the 256 MiB read of a picture file"},
    };
    // An empty problem text means the file may be read.
    for (const Row& r : rows)
        EXPECT_EQ(FileReadProblem(r.Path, kMaxPictureFileBytes, "a picture file"), r.Problem)
            << r.Path;
    // The same check has to run inside LoadFromFile before the open: opening a pipe that has no
    // writer for reading would hang the test.
    TPicture picture;
    try {
        picture.LoadFromFile(pipe);
        ADD_FAILURE() << "read a pipe";
    } catch (const EFOpenError& e) {
        EXPECT_STREQ(e.what(),
                     ("Cannot open file \"" + pipe + "\": is not a regular file").c_str());
    }
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace vq
