// Save filters: the output file is written beside the target and replaces it only when the
// document ended well.
#include "kolvex/filters/filter.h"

#include "kolvex/platform/exception.h"
#include "kolvex/platform/stream.h"
#include "kolvex/utils/tempfiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace vq {

namespace {

[[noreturn]] void CannotCreate(const std::string& AFileName, int AError) {
    throw EFCreateError("Cannot create file \"" + AFileName + "\". " + std::strerror(AError));
}

// The mode a new file gets from the process's umask, or the target's when it exists.
mode_t TargetMode(const std::string& AFileName) {
    struct stat st {};
    if (::stat(AFileName.c_str(), &st) == 0) return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

// The temporary file in the target's folder (so the rename stays on one file system), registered
// so that program end removes it should the run never finish.
struct TVQCustomSaveFilter::TOutput {
    std::string Target;
    std::string TempName;
    std::unique_ptr<TFileStream> Stream;

    explicit TOutput(const std::string& ATarget) : Target(ATarget) {
        if (ATarget.empty()) CannotCreate(ATarget, ENOENT);
        const size_t slash = ATarget.find_last_of('/');
        const std::string folder = slash == std::string::npos ? "." : ATarget.substr(0, slash);
        const std::string base = slash == std::string::npos ? ATarget : ATarget.substr(slash + 1);
        std::string pattern = folder + "/." + base + ".XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        const int fd = ::mkstemp(name.data());
        if (fd < 0) CannotCreate(ATarget, errno);
        TempName = name.data();
        RegisterTempFile(TempName);
        ::fchmod(fd, TargetMode(ATarget));
        ::close(fd);
        try {
            Stream = std::make_unique<TFileStream>(TempName, fmOpenReadWrite | fmShareExclusive);
        } catch (...) {
            Discard();
            throw;
        }
    }

    void Commit() {
        Stream.reset();
        if (std::rename(TempName.c_str(), Target.c_str()) != 0) {
            const int err = errno;
            Discard();
            CannotCreate(Target, err);
        }
        UnregisterTempFile(TempName);
    }

    void Discard() noexcept {
        Stream.reset();
        ::unlink(TempName.c_str());
        UnregisterTempFile(TempName);
    }
};

TVQCustomSaveFilter::TVQCustomSaveFilter(TComponent* AOwner) : TVQCustomFilter(AOwner) {}

TVQCustomSaveFilter::~TVQCustomSaveFilter() {
    if (FOutput) FOutput->Discard();
}

TStream& TVQCustomSaveFilter::Output() {
    if (!FOutput) FOutput = std::make_unique<TOutput>(FFileName);
    return *FOutput->Stream;
}

bool TVQCustomSaveFilter::OutputOpened() const {
    return FOutput != nullptr;
}

void TVQCustomSaveFilter::InternalAbortDoc() noexcept {
    if (!FOutput) return;
    FOutput->Discard();
    FOutput.reset();
}

void TVQCustomSaveFilter::InternalCommitDoc() {
    if (!FOutput) return;
    std::unique_ptr<TOutput> output = std::move(FOutput);
    output->Commit();
}

} // namespace vq
