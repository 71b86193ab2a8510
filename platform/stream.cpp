// Byte streams: little-endian helpers, memory streams and POSIX file streams with share modes.
#include "kolvex/platform/stream.h"
#include "kolvex/platform/stream_p.h"

#include "kolvex/platform/atomicfile.h"
#include "kolvex/platform/exception.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vq {

// ---- TStream ----

int64_t TStream::GetSize() {
    // The size comes from three seeks: note the position, seek to the end, then go back. Leaving
    // out the last seek would make every size query move the caller's position.
    const int64_t pos = Seek(0, soCurrent);
    const int64_t size = Seek(0, soEnd);
    Seek(pos, soBeginning);
    return size;
}

// All or nothing for the caller: a short read raises EReadError, though the bytes that did arrive
// are already in the buffer and consumed from the stream. A zero or negative count returns before
// the buffer is touched.
void TStream::ReadBuffer(void* buffer, int64_t count) {
    if (count <= 0) return;
    if (Read(buffer, count) != count) throw EReadError();
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
    if (count <= 0) return;
    if (Write(buffer, count) != count) throw EWriteError();
}

// A count of 0 means the whole source from its start; any other count copies from the source's
// current position. An empty source then leaves count at 0, so the loop is skipped and 0 is
// returned.
int64_t TStream::CopyFrom(TStream& source, int64_t count) {
    if (count == 0) {
        source.SetPosition(0);
        count = source.GetSize();
    }
    const int64_t total = count;
    std::vector<uint8_t> chunk(static_cast<size_t>(std::min<int64_t>(count, 1 << 16)));
    while (count > 0) {
        // The last chunk is usually partial: 150000 bytes go as 65536, 65536 and 18928.
        const int64_t n = std::min<int64_t>(count, static_cast<int64_t>(chunk.size()));
        source.ReadBuffer(chunk.data(), n);
        WriteBuffer(chunk.data(), n);
        count -= n;
    }
    return total;
}

namespace {
// Building the value with shifts gives the same result on any host byte order: the bytes 34 12
// (hex) read as 0x1234. ReadBuffer raises on a short read, so no half-filled value is returned.
template <typename T> T ReadLE(TStream& s) {
    uint8_t b[sizeof(T)];
    s.ReadBuffer(b, sizeof(T));
    uint64_t v = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        v |= static_cast<uint64_t>(b[i]) << (8 * i);
    return static_cast<T>(v);
}
// The counterpart of ReadLE, lowest byte first; the two must change together or stored data no
// longer reads back.
template <typename T> void WriteLE(TStream& s, T value) {
    uint8_t b[sizeof(T)];
    const auto v = static_cast<uint64_t>(value);
    for (size_t i = 0; i < sizeof(T); ++i)
        b[i] = static_cast<uint8_t>(v >> (8 * i));
    s.WriteBuffer(b, sizeof(T));
}
} // namespace

uint8_t TStream::ReadByte() {
    return ReadLE<uint8_t>(*this);
}
uint16_t TStream::ReadUInt16() {
    return ReadLE<uint16_t>(*this);
}
int32_t TStream::ReadInt32() {
    return static_cast<int32_t>(ReadLE<uint32_t>(*this));
}
int64_t TStream::ReadInt64() {
    return static_cast<int64_t>(ReadLE<uint64_t>(*this));
}
double TStream::ReadDouble() {
    const uint64_t bits = ReadLE<uint64_t>(*this);
    double d;
    // Copies the bit pattern, not the numeric value, so every double survives a round trip
    // exactly.
    std::memcpy(&d, &bits, sizeof d);
    return d;
}
void TStream::WriteByte(uint8_t v) {
    WriteLE(*this, v);
}
void TStream::WriteUInt16(uint16_t v) {
    WriteLE(*this, v);
}
void TStream::WriteInt32(int32_t v) {
    WriteLE(*this, static_cast<uint32_t>(v));
}
void TStream::WriteInt64(int64_t v) {
    WriteLE(*this, static_cast<uint64_t>(v));
}
void TStream::WriteDouble(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    WriteLE(*this, bits);
}

// Reads a 32-bit byte count followed by that many bytes, with no terminator, as WriteString lays
// them out. A zero or negative count gives an empty string.
AnsiString TStream::ReadString() {
    const int32_t len = ReadInt32();
    if (len <= 0) return {};
    // A damaged length must not make us allocate gigabytes before the read fails.
    if (len > Remaining()) throw EReadError();
    AnsiString s(static_cast<size_t>(len), '\0');
    ReadBuffer(s.data(), len);
    return s;
}

void TStream::WriteString(const AnsiString& s) {
    WriteInt32(static_cast<int32_t>(s.size()));
    WriteBuffer(s.data(), static_cast<int64_t>(s.size()));
}

// ---- TMemoryStream ----

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
    // The position may lie beyond the end, since Seek sets no upper limit; such a read returns 0,
    // like one at the end.
    const int64_t size = GetSize();
    if (count <= 0 || FPosition >= size) return 0;
    const int64_t n = std::min(count, size - FPosition);
    std::memcpy(buffer, FData.data() + FPosition, static_cast<size_t>(n));
    FPosition += n;
    return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
    if (count <= 0) return 0;
    const int64_t end = FPosition + count;
    // Writing beyond the end fills the gap with zeros: with 4 bytes stored and the position at 10,
    // writing 2 bytes gives a size of 12, with bytes 4 to 9 zero.
    if (end > GetSize()) FData.resize(static_cast<size_t>(end));
    std::memcpy(FData.data() + FPosition, buffer, static_cast<size_t>(count));
    FPosition = end;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
    int64_t base = 0;
    if (origin == soCurrent)
        base = FPosition;
    else if (origin == soEnd)
        base = GetSize();
    // Seeking before the start stops at 0 instead of failing.
    FPosition = std::max<int64_t>(0, base + offset);
    return FPosition;
}

void TMemoryStream::SetSize(int64_t size) {
    FData.resize(static_cast<size_t>(std::max<int64_t>(0, size)));
    FPosition = std::min<int64_t>(FPosition, GetSize());
}

void TMemoryStream::Clear() {
    FData.clear();
    FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream& source) {
    source.SetPosition(0);
    const int64_t size = source.GetSize();
    // Reads into a separate buffer first, so a failed read leaves the present contents and
    // position as they were.
    std::vector<uint8_t> data(static_cast<size_t>(size));
    source.ReadBuffer(data.data(), size);
    FData = std::move(data);
    FPosition = 0;
}

void TMemoryStream::SaveToStream(TStream& target) {
    target.WriteBuffer(FData.data(), GetSize());
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
    // Takes a shared lock, so several loaders can read the file at once, while an exclusive holder
    // makes the open fail.
    TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(f);
}

void TMemoryStream::SaveToFile(const std::string& fileName) {
    TAtomicFileWriter f(fileName);
    SaveToStream(f.Stream());
    // Must come last: an exception while saving skips the commit.
    f.Commit();
}

// ---- TFileStream ----

namespace {
std::string SystemError(int err) {
    return std::strerror(err);
}
} // namespace

// The mode packs three fields: the high byte asks for creation, the two lowest bits choose the
// access, and the 0xF0 bits the sharing. Creation ignores the access bits and opens for reading
// and writing.
TFileStream::TFileStream(const std::string& fileName, uint16_t mode) : FFileName(fileName) {
    const bool create = (mode & 0xFF00) == fmCreate;
    int flags = O_CLOEXEC;
    if (create) {
        flags |= O_RDWR | O_CREAT;
    } else {
        switch (mode & 0x3) {
        case fmOpenWrite:
            flags |= O_WRONLY;
            break;
        case fmOpenReadWrite:
            flags |= O_RDWR;
            break;
        default:
            flags |= O_RDONLY;
            break;
        }
    }
    FHandle = ::open(fileName.c_str(), flags, 0666);
    if (FHandle < 0) {
        // Saved at once, because building the message can change errno.
        const int err = errno;
        if (create)
            throw EFCreateError("Cannot create file \"" + fileName + "\". " + SystemError(err));
        throw EFOpenError("Cannot open file \"" + fileName + "\". " + SystemError(err));
    }
    // Creating implies exclusive use, as on the host.
    const uint16_t share = create && (mode & 0xF0) == 0 ? fmShareExclusive : (mode & 0xF0);
    // Share modes other than exclusive and deny-write take no lock. flock is advisory, so it holds
    // back only programs that also use it.
    int lock = 0;
    if (share == fmShareExclusive)
        lock = LOCK_EX;
    else if (share == fmShareDenyWrite)
        lock = LOCK_SH;
    // LOCK_NB makes a conflict fail immediately rather than wait for the other holder.
    if (lock != 0 && ::flock(FHandle, lock | LOCK_NB) != 0) {
        const int err = errno;
        ::close(FHandle);
        FHandle = -1;
        const std::string msg =
            (create ? "Cannot create file \"" : "Cannot open file \"") + fileName + "\". " +
            (err == EWOULDBLOCK ? std::string("The file is in use by another process.")
                                : SystemError(err));
        if (create) throw EFCreateError(msg);
        throw EFOpenError(msg);
    }
    // Truncate only once the lock is ours, so a refused create leaves the file untouched.
    if (create && ::ftruncate(FHandle, 0) != 0) {
        // The destructor does not run when a constructor throws, so the handle has to be closed
        // here.
        const int err = errno;
        ::close(FHandle);
        FHandle = -1;
        throw EFCreateError("Cannot create file \"" + fileName + "\". " + SystemError(err));
    }
}

TFileStream::~TFileStream() {
    if (FHandle >= 0) ::close(FHandle);
}

// Repeats short reads until the count is reached, the data ends or an error occurs, and returns
// the bytes obtained so far. An error therefore shows up as a short count, not as -1.
int64_t ReadHandle(int AHandle, void* ABuffer, int64_t ACount) {
    int64_t done = 0;
    auto* p = static_cast<uint8_t*>(ABuffer);
    while (done < ACount) {
        const ssize_t n = ::read(AHandle, p + done, static_cast<size_t>(ACount - done));
        // A signal interrupted the call before any data moved, so it is simply retried.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    return done;
}

int64_t WriteHandle(int AHandle, const void* ABuffer, int64_t ACount) {
    int64_t done = 0;
    const auto* p = static_cast<const uint8_t*>(ABuffer);
    while (done < ACount) {
        const ssize_t n = ::write(AHandle, p + done, static_cast<size_t>(ACount - done));
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes sets no error, so errno is cleared to keep an older code from being
        // taken for the cause of the short count.
        if (n == 0) errno = 0;
        if (n <= 0) break;
        done += n;
    }
    return done;
}

int64_t SeekHandle(int AHandle, int64_t AOffset, TSeekOrigin AOrigin) {
    const int whence = AOrigin == soBeginning ? SEEK_SET
                       : AOrigin == soCurrent ? SEEK_CUR
                                              : SEEK_END;
    const off_t r = ::lseek(AHandle, static_cast<off_t>(AOffset), whence);
    return r < 0 ? -1 : static_cast<int64_t>(r);
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
    return ReadHandle(FHandle, buffer, count);
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
    return WriteHandle(FHandle, buffer, count);
}

// pread leaves the file position alone, so this can be const and mixed with Read and Seek. Each
// round moves both buffer and offset by the bytes done.
int64_t TFileStream::ReadAt(void* buffer, int64_t count, int64_t position) const {
    int64_t done = 0;
    auto* p = static_cast<uint8_t*>(buffer);
    while (done < count) {
        const ssize_t n = ::pread(FHandle, p + done, static_cast<size_t>(count - done),
                                  static_cast<off_t>(position + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    return done;
}

int64_t TFileStream::WriteAt(const void* buffer, int64_t count, int64_t position) const {
    int64_t done = 0;
    const auto* p = static_cast<const uint8_t*>(buffer);
    while (done < count) {
        const ssize_t n = ::pwrite(FHandle, p + done, static_cast<size_t>(count - done),
                                   static_cast<off_t>(position + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    return done;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
    return SeekHandle(FHandle, offset, origin);
}

void TFileStream::SetSize(int64_t size) {
    if (::ftruncate(FHandle, static_cast<off_t>(size)) != 0) throw EWriteError();
    // Without this, the next write after shrinking would start past the new end and leave a gap of
    // zeros.
    if (GetPosition() > size) Seek(size, soBeginning);
}

bool FileExists(const std::string& fileName) {
    struct stat st;
    // stat follows symbolic links, so a link to a directory, or one whose target is gone, answers
    // false.
    return ::stat(fileName.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DeleteFile(const std::string& fileName) {
    return ::unlink(fileName.c_str()) == 0;
}

std::string SystemTempPath() {
    const char* env = std::getenv("TMPDIR");
    struct stat st;
    // TMPDIR counts only when it is an absolute path to an existing directory; otherwise the
    // result is /tmp.
    if (env && *env == '/' && ::stat(env, &st) == 0 && S_ISDIR(st.st_mode)) {
        std::string path = env;
        // Drops trailing slashes but keeps a lone root: "/var/tmp//" becomes "/var/tmp" and "/"
        // stays.
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        return path;
    }
    return "/tmp";
}

} // namespace vq
