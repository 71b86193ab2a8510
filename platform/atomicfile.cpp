// All-or-nothing file writing: a temporary file beside the target, renamed over it when complete.
#include "kolvex/platform/atomicfile.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/exitcleanup.h"
#include "kolvex/platform/stream.h"
#include "kolvex/platform/stream_p.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vq {

namespace {

bool gReplaceReadOnlyFiles = false;
bool gDurableCommits = true;

std::string Reason(int AErr) {
    return std::strerror(AErr);
}

[[noreturn]] void RaiseCreate(const std::string& AFileName, const std::string& AReason) {
    throw EFCreateError("Cannot create file \"" + AFileName + "\". " + AReason);
}

[[noreturn]] void RaiseWrite(const std::string& AFileName, int AErr) {
    throw EWriteError("Cannot write file \"" + AFileName + "\". " + Reason(AErr));
}

std::string FolderOf(const std::string& APath) {
    const auto slash = APath.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return APath.substr(0, slash);
}

std::string BaseOf(const std::string& APath) {
    const auto slash = APath.rfind('/');
    return slash == std::string::npos ? APath : APath.substr(slash + 1);
}

// The destination of a link (a link to a link included); the name itself otherwise.
std::string FollowLink(const std::string& AFileName) {
    struct stat st;
    if (::lstat(AFileName.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return AFileName;
    char* real = ::realpath(AFileName.c_str(), nullptr);
    if (!real) return AFileName; // a dangling link is replaced by the new file
    std::string result = real;
    std::free(real);
    return result;
}

} // namespace

class TAtomicFileWriter::TWriteStream : public TStream {
public:
    TWriteStream(int AHandle, const std::string& AFileName)
        : FHandle(AHandle), FFileName(AFileName) {}
    ~TWriteStream() override { Close(); }

    int64_t Read(void* ABuffer, int64_t ACount) override {
        return ReadHandle(FHandle, ABuffer, ACount);
    }
    int64_t Write(const void* ABuffer, int64_t ACount) override {
        const int64_t done = WriteHandle(FHandle, ABuffer, ACount);
        // The system's reason is worth more than a short count: "No space left on device".
        if (done < ACount) RaiseWrite(FFileName, errno != 0 ? errno : ENOSPC);
        return done;
    }
    int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override {
        return SeekHandle(FHandle, AOffset, AOrigin);
    }
    void SetSize(int64_t ASize) override {
        if (::ftruncate(FHandle, static_cast<off_t>(ASize)) != 0) RaiseWrite(FFileName, errno);
        if (GetPosition() > ASize) Seek(ASize, soBeginning);
    }

    // Data on the disk, then the handle closed; the first failure raises.
    void Finish(bool ARegular) {
        if (gDurableCommits && ::fsync(FHandle) != 0) {
            const int err = errno;
            // Terminals, pipes and the null device have nothing to make durable.
            if (ARegular || (err != EINVAL && err != EROFS && err != ENOTSUP)) {
                Close();
                RaiseWrite(FFileName, err);
            }
        }
        const int handle = FHandle;
        FHandle = -1;
        if (::close(handle) != 0 && errno != EINTR) RaiseWrite(FFileName, errno);
    }
    void Close() {
        if (FHandle >= 0) ::close(FHandle);
        FHandle = -1;
    }

private:
    int FHandle;
    const std::string& FFileName;
};

void SetReplaceReadOnlyFiles(bool AReplace) {
    gReplaceReadOnlyFiles = AReplace;
}

void SetDurableCommits(bool ADurable) {
    gDurableCommits = ADurable;
}

TAtomicFileWriter::TAtomicFileWriter(const std::string& AFileName)
    : FFileName(AFileName), FTargetName(FollowLink(AFileName)) {
    if (AFileName.empty()) RaiseCreate(AFileName, "No file name.");
    struct stat st;
    const bool exists = ::stat(FTargetName.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) RaiseCreate(AFileName, "It is a folder.");
    if (exists && !S_ISREG(st.st_mode)) {
        // No rename can replace a device or a pipe: write into it as it is. A pipe that no one
        // reads would block the open for ever, so it is opened without waiting.
        const int handle = ::open(FTargetName.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NONBLOCK);
        if (handle < 0 && errno == ENXIO)
            RaiseCreate(AFileName, "It is a pipe that no program reads.");
        if (handle < 0) RaiseCreate(AFileName, Reason(errno));
        ::fcntl(handle, F_SETFL, ::fcntl(handle, F_GETFL) & ~O_NONBLOCK);
        FStream = std::make_unique<TWriteStream>(handle, FFileName);
        return;
    }
    // As cp does: a file its owner made read-only is not replaced unless that is asked for.
    // No write bit counts for root too, who may write anything.
    if (exists && !gReplaceReadOnlyFiles &&
        ((st.st_mode & 0222) == 0 || (::access(FTargetName.c_str(), W_OK) != 0 && errno == EACCES)))
        RaiseCreate(AFileName, "It is read-only.");
    // A name of at most NAME_MAX bytes whatever the target's: ".<start of base>.<number>.tmp".
    const std::string base = BaseOf(FTargetName).substr(0, 200);
    const std::string prefix = FolderOf(FTargetName) + "/." + base + ".";
    static thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<int32_t> number(0, 2147483646);
    int handle = -1;
    const TExitCleanupSignalsHeld held; // until the new file is noted for removal
    for (int attempt = 0; attempt < 1000 && handle < 0; ++attempt) {
        std::string name = prefix + std::to_string(number(generator)) + ".tmp";
        handle = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (handle >= 0) {
            FTempName = std::move(name);
        } else if (errno != EEXIST) {
            RaiseCreate(AFileName, Reason(errno));
        }
    }
    if (handle < 0) RaiseCreate(AFileName, "No free temporary name beside it.");
    RegisterExitCleanupFile(FTempName);
    FStream = std::make_unique<TWriteStream>(handle, FFileName);
    // The replacement keeps the owner (where we may give it) and permissions of the file it
    // replaces; the owner first, as changing it clears set-id bits.
    if (exists) {
        const bool otherOwner = st.st_uid != ::geteuid() || st.st_gid != ::getegid();
        // Refused unless we are root: the new file is then ours, as any file we create.
        if (otherOwner && ::fchown(handle, st.st_uid, st.st_gid) != 0) errno = 0;
        ::fchmod(handle, st.st_mode & 07777);
    }
}

TAtomicFileWriter::~TAtomicFileWriter() {
    Discard();
}

TStream& TAtomicFileWriter::Stream() {
    if (!FStream) throw EInvalidOperation("The file \"" + FFileName + "\" is already closed.");
    return *FStream;
}

void TAtomicFileWriter::Close() {
    if (!FStream) throw EInvalidOperation("The file \"" + FFileName + "\" is already closed.");
    try {
        FStream->Finish(!FTempName.empty());
        FStream.reset();
        FClosed = true;
    } catch (...) {
        Discard();
        throw;
    }
}

void TAtomicFileWriter::Commit() {
    if (!FClosed) Close();
    try {
        FClosed = false;
        if (!FTempName.empty()) {
            if (::rename(FTempName.c_str(), FTargetName.c_str()) != 0)
                RaiseCreate(FFileName, Reason(errno));
            UnregisterExitCleanupFile(FTempName);
            FTempName.clear();
            // The new name itself made durable; a folder that refuses this changes nothing.
            const int folder =
                gDurableCommits ? ::open(FolderOf(FTargetName).c_str(), O_RDONLY | O_CLOEXEC) : -1;
            if (folder >= 0) {
                ::fsync(folder);
                ::close(folder);
            }
        }
    } catch (...) {
        Discard();
        throw;
    }
}

void TAtomicFileWriter::Discard() {
    FStream.reset();
    FClosed = false;
    if (FTempName.empty()) return;
    ::unlink(FTempName.c_str());
    UnregisterExitCleanupFile(FTempName);
    FTempName.clear();
}

void WriteFileAtomically(const std::string& AFileName, std::string_view ABytes) {
    TAtomicFileWriter out(AFileName);
    out.Stream().WriteBuffer(ABytes.data(), static_cast<int64_t>(ABytes.size()));
    out.Commit();
}

} // namespace vq
