// Image data in hexadecimal text.
#pragma once

#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/graphics.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vq {

// Two upper-case hexadecimal digits, high nibble first.
std::string ByteToHex(uint8_t value);
// A byte from the first two characters (upper-cased); a character that is no hexadecimal digit
// (or is missing) counts as digit -1, and the result is taken modulo 256.
uint8_t HexToByte(std::string_view text);
// Bytes of a text read pair by pair; an odd last character is ignored.
std::string HexToBytes(std::string_view hex);
// Loads the shared scratch bitmap from hexadecimal bitmap data (a 32-bit byte count followed by a
// BMP file) and returns it; the caller copies it and must not free it. Damaged data raise
// EInvalidGraphic.
TVQBitmap& HexToBitmap(std::string_view hex);
// A graphic from hexadecimal data: a length byte n, a class name of n bytes ("TBitmap" or
// "TIcon", letter case ignored), then the graphic's stored data. Another class name, or a name
// longer than the data, gives none; damaged picture data raise the reader's error.
std::unique_ptr<TGraphic> HexToGraphic(std::string_view hex);

} // namespace vq
