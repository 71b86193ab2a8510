// The BIFF8 record framing.
#include "kolvex/filters/xls/biff8records_p.h"

#include "kolvex/filters/xls/xlsmodel.h"

#include <cstring>

namespace vq {

void TVQBIFF8Buffer::BeginRecord(uint16_t AId) {
    FRecordStart = FBytes.size();
    U16(AId);
    U16(0);
}

void TVQBIFF8Buffer::EndRecord() {
    const size_t size = RecordSize();
    if (size > biff8::MaxRecordData)
        throw EXLSError("A BIFF8 record of " + std::to_string(size) + " bytes is longer than " +
                        std::to_string(biff8::MaxRecordData) + ".");
    FBytes[FRecordStart + 2] = static_cast<char>(size & 0xFF);
    FBytes[FRecordStart + 3] = static_cast<char>(size >> 8);
}

void TVQBIFF8Buffer::Record16(uint16_t AId, uint16_t AValue) {
    BeginRecord(AId);
    U16(AValue);
    EndRecord();
}

void TVQBIFF8Buffer::U16(uint16_t v) {
    const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    FBytes.append(b, 2);
}

void TVQBIFF8Buffer::U32(uint32_t v) {
    const char b[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                       static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
    FBytes.append(b, 4);
}

void TVQBIFF8Buffer::F64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    U32(static_cast<uint32_t>(bits));
    U32(static_cast<uint32_t>(bits >> 32));
}

void TVQBIFF8Buffer::Units(std::u16string_view AUnits) {
    for (const char16_t u : AUnits)
        U16(static_cast<uint16_t>(u));
}

void TVQBIFF8Buffer::PatchU32(size_t AOffset, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        FBytes[AOffset + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

} // namespace vq
