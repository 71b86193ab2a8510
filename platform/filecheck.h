// Checks made before a file is read whole: that it exists, is a regular file (a pipe would block
// and a device never end) and is not larger than what is read of that kind.
#pragma once

#include <cstdint>
#include <string>

namespace vq {

// The bounds of files read whole into memory.
constexpr uint64_t kMaxDefinitionFileBytes = uint64_t{64} << 20;
constexpr uint64_t kMaxPictureFileBytes = uint64_t{256} << 20;
constexpr uint64_t kMaxCsvFileBytes = uint64_t{1} << 30;

// Why the file cannot be read whole: "does not exist", "is not a regular file" or "is 300 MiB,
// more than the 256 MiB read of a picture file" (the kind names the bound); "" when it can.
std::string FileReadProblem(const std::string& path, uint64_t maxBytes, const char* kind);

// Raises EFOpenError "Cannot open file "PATH": PROBLEM" when there is a problem.
void CheckFileToRead(const std::string& path, uint64_t maxBytes, const char* kind);

} // namespace vq
