// Internals of the file streams, shared by TFileStream and the atomic file writer.
#pragma once

#include "kolvex/platform/stream.h"

#include <cstdint>

namespace vq {

// Moves count bytes through a POSIX handle, retrying interrupted calls; answers the bytes moved,
// fewer at the end of the file or on an error (errno then tells which, 0 for a write of none).
int64_t ReadHandle(int AHandle, void* ABuffer, int64_t ACount);
int64_t WriteHandle(int AHandle, const void* ABuffer, int64_t ACount);
// lseek with the stream's origins; -1 on failure.
int64_t SeekHandle(int AHandle, int64_t AOffset, TSeekOrigin AOrigin);

} // namespace vq
