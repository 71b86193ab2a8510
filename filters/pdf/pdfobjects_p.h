// PDF objects and the cross-reference table: object numbering (allocated and reserved numbers),
// object and stream framing, 64-bit byte offsets, xref, trailer. Knows nothing of page content.
#pragma once

#include "kolvex/filters/pdf/pdfbuffer_p.h"
#include "kolvex/platform/exception.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace vq {

class TStream;

class EVQPDFError : public Exception {
    using Exception::Exception;
};

// Writes the file sequentially into a buffer that is handed to the sink whenever it grows past
// a block, so that memory stays flat whatever the page count.
class TVQPDFObjectWriter {
public:
    using TSink = std::function<void(const char* AData, size_t ACount)>;

    explicit TVQPDFObjectWriter(TSink ASink);
    // Forgets every number and offset and the write position (a new document).
    void Reset();

    // Output primitives; FWritePos counts every byte.
    void Write(std::string_view s) { FBuffer.Append(s); }
    void Writeln(std::string_view s) { FBuffer.Line(s); }
    void Writeln(std::string_view a, std::string_view b) {
        FBuffer.Append(a);
        FBuffer.Line(b);
    }
    TVQPDFBuffer& Buffer() { return FBuffer; }
    int64_t WritePos() const { return FFlushed + static_cast<int64_t>(FBuffer.Size()); }
    // Hands the buffer to the sink when it has grown past a block (or always, with AForce).
    void Flush(bool AForce = false);

    // Numbering. Numbers form an unbroken run 1..GetLastObjectId, each allocated or reserved.
    int32_t ReservObj();
    bool IsReservedObj(int32_t AObject) const;
    int32_t NextObjId() const;
    int32_t NewObjId();
    int32_t GetLastObjectId() const;

    // "n 0 obj <<" (allocating a number for 0); ">> endobj".
    int32_t BeginObj(int32_t AObject);
    void EndObj() { Writeln(">> endobj"); }
    // "n 0 obj" and "endobj" for objects that are not dictionaries.
    int32_t BeginShortObj(int32_t AObject);
    void EndShortObj() { Writeln("endobj"); }
    // ">>", "stream"; answers the position of the first data byte.
    int64_t BeginStream();
    // "endstream", "endobj"; answers the position after the last data byte.
    int64_t EndStream();
    // The length object of a stream: "n 0 obj", the length, "endobj".
    void WriteLengthObj(int32_t AObject, int64_t ALength);

    // The cross-reference table, the trailer and the end of file. Raises EVQPDFError when an
    // offset does not fit the table's ten digits, or when a number was never written.
    void WriteXRefAndTrailer(int32_t ARoot, int32_t AInfo);

private:
    void SetOffset(int32_t AObject);

    TSink FSink;
    TVQPDFBuffer FBuffer;
    int64_t FFlushed = 0;
    std::vector<int64_t> FObjects; // offset of object n at n - 1; -1 while not written
    int32_t FObjectCount = 0;
    int32_t FMaxReserved = 0;
    std::vector<bool> FReserved; // by object number
};

} // namespace vq
