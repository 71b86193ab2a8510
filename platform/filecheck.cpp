// Checks made before a file is read whole.
#include "kolvex/platform/filecheck.h"

#include "kolvex/platform/exception.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace vq {

namespace {

// Tests a file's metadata with stat, without opening it, and turns the first failed test, in the
// order existence, type, size, into a text that CheckFileToRead throws as EFOpenError.
std::string InMiB(uint64_t bytes) {
    // Rounds up, so that a file one byte over 256 MiB reads as 257 MiB and not as equal to its
    // bound.
    return std::to_string((bytes + (uint64_t{1} << 20) - 1) >> 20) + " MiB";
}

} // namespace

std::string FileReadProblem(const std::string& path, uint64_t maxBytes, const char* kind) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? "does not exist" : std::strerror(errno);
    if (!S_ISREG(st.st_mode)) return "is not a regular file";
    const auto size = static_cast<uint64_t>(st.st_size);
    if (size > maxBytes)
        return "is " + InMiB(size) + ", more than the " + InMiB(maxBytes) + " read of " + kind;
    return {};
}

void CheckFileToRead(const std::string& path, uint64_t maxBytes, const char* kind) {
    const std::string problem = FileReadProblem(path, maxBytes, kind);
    if (!problem.empty()) throw EFOpenError("Cannot open file \"" + path + "\": " + problem);
}

} // namespace vq
