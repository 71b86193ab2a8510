// Pictures kept as hexadecimal text: byte pairs, the scratch bitmap loaded from bitmap data, and
// graphics of a named class.
#include "kolvex/utils/hexdata.h"
#include "kolvex/platform/stream.h"
#include "kolvex/utils/auxbitmap.h"

namespace vq {

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

// 1-based position of c in kHexDigits (upper-cased), 0 for any other character.
int HexPosition(char c) {
    // The offset of 1 leaves 0 free to mean "no digit"; callers subtract it again, so 'A' gives 11
    // and counts as 10.
    if (c >= '0' && c <= '9') return c - '0' + 1;
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'F') return c - 'A' + 11;
    return 0;
}

// Copies the bytes, so the stream does not depend on the string's lifetime. from must not exceed
// bytes.size().
TMemoryStream BytesStream(const std::string& bytes, size_t from) {
    return TMemoryStream(
        std::vector<uint8_t>(bytes.begin() + static_cast<ptrdiff_t>(from), bytes.end()));
}

std::string UpperAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

} // namespace

std::string ByteToHex(uint8_t value) {
    return {kHexDigits[value >> 4], kHexDigits[value & 0x0F]};
}

uint8_t HexToByte(std::string_view text) {
    const int p1 = text.size() > 0 ? HexPosition(text[0]) : 0;
    const int p2 = text.size() > 1 ? HexPosition(text[1]) : 0;
    // "1F" has positions 2 and 16, giving 1 * 16 + 15 = 31. "G0" gives -1 * 16 + 0 = -16, which
    // the mask turns into 240; an empty text gives -17, hence 239.
    return static_cast<uint8_t>(((p1 - 1) * 16 + (p2 - 1)) & 0xFF);
}

std::string HexToBytes(std::string_view hex) {
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(HexToByte(hex.substr(i, 2)));
    return bytes;
}

// The result refers to the shared scratch bitmap, so the next load replaces its picture.
TVQBitmap& HexToBitmap(std::string_view hex) {
    TMemoryStream stream = BytesStream(HexToBytes(hex), 0);
    TVQBitmap& bitmap = NeedAuxBitmap();
    bitmap.ReadData(stream);
    return bitmap;
}

std::unique_ptr<TGraphic> HexToGraphic(std::string_view hex) {
    const std::string bytes = HexToBytes(hex);
    if (bytes.empty()) return nullptr;
    // The cast matters where char is signed: a length byte of 200 would otherwise turn negative
    // and become a huge size_t.
    const size_t nameLength = static_cast<uint8_t>(bytes[0]);
    // The subtraction cannot wrap, because empty data returned above. A name that fills the rest
    // exactly passes and leaves an empty stream for the reader.
    if (nameLength > bytes.size() - 1) return nullptr;
    const std::string name = UpperAscii(bytes.substr(1, nameLength));
    std::unique_ptr<TGraphic> graphic;
    if (name == "TBITMAP")
        graphic = std::make_unique<TBitmap>();
    else if (name == "TICON")
        graphic = std::make_unique<TIcon>();
    else
        return nullptr;
    // Skips the length byte and the name; for "TIcon" the picture data start at offset 6.
    TMemoryStream stream = BytesStream(bytes, 1 + nameLength);
    graphic->ReadData(stream);
    return graphic;
}

} // namespace vq
