// Byte streams: the abstract stream with little-endian helpers, memory streams and file streams
// with share modes.
#pragma once

#include "kolvex/platform/types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vq {

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
public:
    virtual ~TStream() = default;
    // Reads or writes up to count bytes and answers how many were moved.
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
    virtual int64_t GetSize();
    virtual void SetSize(int64_t size) = 0;

    int64_t GetPosition() { return Seek(0, soCurrent); }
    void SetPosition(int64_t pos) { Seek(pos, soBeginning); }
    int64_t Remaining() { return GetSize() - GetPosition(); }

    // Exactly count bytes, or EReadError / EWriteError.
    void ReadBuffer(void* buffer, int64_t count);
    void WriteBuffer(const void* buffer, int64_t count);
    // Copies count bytes from source (all of it from its start when count is 0).
    int64_t CopyFrom(TStream& source, int64_t count);

    // Little-endian integers and length-prefixed 8-bit strings.
    uint8_t ReadByte();
    uint16_t ReadUInt16();
    int32_t ReadInt32();
    int64_t ReadInt64();
    double ReadDouble();
    void WriteByte(uint8_t v);
    void WriteUInt16(uint16_t v);
    void WriteInt32(int32_t v);
    void WriteInt64(int64_t v);
    void WriteDouble(double v);
    // A 32-bit signed length followed by the bytes; a read length <= 0 gives an empty text.
    // A length larger than what remains in the stream raises EReadError before allocating.
    AnsiString ReadString();
    void WriteString(const AnsiString& s);
};

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<uint8_t> bytes) : FData(std::move(bytes)) {}
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t GetSize() override { return static_cast<int64_t>(FData.size()); }
    void SetSize(int64_t size) override;
    void Clear();

    const uint8_t* Memory() const { return FData.data(); }
    uint8_t* Memory() { return FData.data(); }
    const std::vector<uint8_t>& Bytes() const { return FData; }
    std::string AsString() const { return std::string(FData.begin(), FData.end()); }

    void LoadFromStream(TStream& source);
    void SaveToStream(TStream& target);
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName);

private:
    std::vector<uint8_t> FData;
    int64_t FPosition = 0;
};

// Open modes and share modes, combined with "|".
constexpr uint16_t fmCreate = 0xFF00;
constexpr uint16_t fmOpenRead = 0x0000;
constexpr uint16_t fmOpenWrite = 0x0001;
constexpr uint16_t fmOpenReadWrite = 0x0002;
constexpr uint16_t fmShareExclusive = 0x0010;
constexpr uint16_t fmShareDenyWrite = 0x0020;
constexpr uint16_t fmShareDenyNone = 0x0040;

// A file stream. Share modes are advisory locks held while the stream lives: exclusive takes an
// exclusive lock, deny-write a shared one, so two exclusive openers of one file exclude each
// other. fmCreate creates or truncates. Failures raise EFCreateError / EFOpenError.
class TFileStream : public TStream {
public:
    TFileStream(const std::string& fileName, uint16_t mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    void SetSize(int64_t size) override;
    const std::string& FileName() const { return FFileName; }
    // At a position, leaving the stream's position alone: safe from several threads at once.
    // Answer how many bytes were moved (short at the end of the file or on an error).
    int64_t ReadAt(void* buffer, int64_t count, int64_t position) const;
    int64_t WriteAt(const void* buffer, int64_t count, int64_t position) const;

private:
    std::string FFileName;
    int FHandle = -1;
};

bool FileExists(const std::string& fileName);
bool DeleteFile(const std::string& fileName);
// The system's folder for temporary files: TMPDIR when it names an existing folder, else /tmp
// (a TMPDIR that names nothing must not scatter files into the current folder).
std::string SystemTempPath();

} // namespace vq
