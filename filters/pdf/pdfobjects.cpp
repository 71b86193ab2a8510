// Object numbering, framing and the cross-reference table of the PDF writer.
#include "kolvex/filters/pdf/pdfobjects_p.h"

#include <algorithm>

namespace vq {

namespace {
// Hands out object numbers, frames objects and streams in a memory buffer, and passes the buffer
// to the sink in large blocks. Each object's file position is recorded as it begins, and the
// cross-reference table is written from those positions. Numbers may be reserved early and used
// for an object later, but every number up to the highest must have been begun before the table is
// written.
constexpr size_t kFlushBlock = 1 << 20;
// An xref entry holds ten decimal digits of offset (PDF 1.7, 7.5.4).
constexpr int64_t kMaxXRefOffset = 9999999999LL;
} // namespace

TVQPDFObjectWriter::TVQPDFObjectWriter(TSink ASink) : FSink(std::move(ASink)) {
    // The extra quarter leaves room for the object that carries the buffer past the block size,
    // since flushing waits for the next object to begin.
    FBuffer.Reserve(kFlushBlock + (kFlushBlock >> 2));
}

void TVQPDFObjectWriter::Reset() {
    FBuffer.Clear();
    FFlushed = 0;
    FObjects.clear();
    FObjectCount = 0;
    FMaxReserved = 0;
    FReserved.clear();
}

// Without AForce, anything under 1 MiB stays buffered. FFlushed advances only after the sink
// returns, so a throwing sink leaves the buffer and count unchanged.
void TVQPDFObjectWriter::Flush(bool AForce) {
    if (FBuffer.Empty() || (!AForce && FBuffer.Size() < kFlushBlock)) return;
    FSink(FBuffer.Data().data(), FBuffer.Size());
    FFlushed += static_cast<int64_t>(FBuffer.Size());
    FBuffer.Clear();
}

// Takes the number above both counters: with 3 objects numbered and none reserved it gives 4, and
// the next NewObjId skips to 5.
int32_t TVQPDFObjectWriter::ReservObj() {
    const int32_t n = std::max(FObjectCount, FMaxReserved) + 1;
    FMaxReserved = n;
    if (FReserved.size() <= static_cast<size_t>(n))
        FReserved.resize(static_cast<size_t>(n) * 2 + 16);
    FReserved[static_cast<size_t>(n)] = true;
    return n;
}

bool TVQPDFObjectWriter::IsReservedObj(int32_t AObject) const {
    return AObject > 0 && static_cast<size_t>(AObject) < FReserved.size() &&
           FReserved[static_cast<size_t>(AObject)];
}

int32_t TVQPDFObjectWriter::NextObjId() const {
    int32_t n = FObjectCount + 1;
    while (IsReservedObj(n))
        ++n;
    return n;
}

int32_t TVQPDFObjectWriter::NewObjId() {
    FObjectCount = NextObjId();
    return FObjectCount;
}

int32_t TVQPDFObjectWriter::GetLastObjectId() const {
    return std::max(FObjectCount, FMaxReserved);
}

void TVQPDFObjectWriter::SetOffset(int32_t AObject) {
    // New slots hold -1, meaning not yet written; object n sits at index n - 1.
    if (FObjects.size() < static_cast<size_t>(AObject))
        FObjects.resize(std::max(static_cast<size_t>(AObject), FObjects.size() * 2), -1);
    FObjects[static_cast<size_t>(AObject) - 1] = WritePos();
}

int32_t TVQPDFObjectWriter::BeginObj(int32_t AObject) {
    if (AObject == 0) AObject = NewObjId();
    Flush();
    SetOffset(AObject);
    FBuffer.AppendInt(AObject);
    Writeln(" 0 obj <<");
    return AObject;
}

int32_t TVQPDFObjectWriter::BeginShortObj(int32_t AObject) {
    if (AObject == 0) AObject = NewObjId();
    Flush();
    SetOffset(AObject);
    FBuffer.AppendInt(AObject);
    Writeln(" 0 obj");
    return AObject;
}

int64_t TVQPDFObjectWriter::BeginStream() {
    Writeln(">>");
    Writeln("stream");
    return WritePos();
}

// Returns the position before the endstream keyword, so subtracting BeginStream's result gives the
// stream's length.
int64_t TVQPDFObjectWriter::EndStream() {
    const int64_t end = WritePos();
    Writeln("endstream");
    Writeln("endobj");
    return end;
}

void TVQPDFObjectWriter::WriteLengthObj(int32_t AObject, int64_t ALength) {
    BeginShortObj(AObject);
    FBuffer.AppendInt(ALength);
    FBuffer.EndLine();
    EndShortObj();
}

void TVQPDFObjectWriter::WriteXRefAndTrailer(int32_t ARoot, int32_t AInfo) {
    Flush();
    const int64_t xref = WritePos();
    const int32_t last = GetLastObjectId();
    Writeln("xref");
    Write("0 ");
    FBuffer.AppendInt(static_cast<int64_t>(last) + 1);
    FBuffer.EndLine();
    Writeln("0000000000 65535 f");
    // Reserved numbers beyond the last written object get -1 here, so the loop reports them
    // instead of reading past the end.
    if (FObjects.size() < static_cast<size_t>(last)) FObjects.resize(static_cast<size_t>(last), -1);
    for (int32_t n = 1; n <= last; ++n) {
        const int64_t offset = FObjects[static_cast<size_t>(n) - 1];
        if (offset < 0) throw EVQPDFError("PDF object " + std::to_string(n) + " was never written");
        if (offset > kMaxXRefOffset)
            throw EVQPDFError("PDF file too large: an object offset does not fit the "
                              "cross-reference table");
        // Exactly 20 bytes with no terminating zero: offset 1234 becomes 0000001234, then the
        // generation, n and CR LF.
        char entry[20];
        int64_t v = offset;
        for (int i = 9; i >= 0; --i) {
            entry[i] = static_cast<char>('0' + v % 10);
            v /= 10;
        }
        std::copy_n(" 00000 n\r\n", 10, entry + 10);
        Write(std::string_view(entry, 20));
        Flush();
    }
    Writeln("trailer");
    Writeln("<<");
    Write("/Size ");
    FBuffer.AppendInt(static_cast<int64_t>(last) + 1);
    FBuffer.EndLine();
    Write("/Root ");
    Writeln(PDF_IndirectObjStr(ARoot));
    Write("/Info ");
    Writeln(PDF_IndirectObjStr(AInfo));
    Writeln(">>");
    Writeln("startxref");
    FBuffer.AppendInt(xref);
    FBuffer.EndLine();
    Writeln("%%EOF");
    // Forced, because the remaining tail is usually shorter than a block.
    Flush(true);
}

} // namespace vq
