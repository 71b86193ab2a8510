// The Windows device-independent bitmap byte forms: BMP files and the DIBs inside ICO files.
#pragma once

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <string>

namespace vq::dib {

// Decodes a BMP file (file header + DIB). consumed receives the number of bytes the file
// occupies. Empty input gives a null image. Damaged data raise EInvalidGraphic.
QImage DecodeBmpFile(const uint8_t* data, size_t size, size_t& consumed);

// Decodes a DIB of an ICO entry: the info header, palette, colour bits and the AND mask
// (the header's height counts both). Damaged data raise EInvalidGraphic.
QImage DecodeIconDib(const uint8_t* data, size_t size);

// A BMP file of the image with 32 (or 24) bits per pixel, bottom-up, BITMAPINFOHEADER.
std::string EncodeBmpFile(const QImage& image, int bitsPerPixel);

// An ICO file with one 32-bit DIB entry (colour bits and AND mask).
std::string EncodeIcoFile(const QImage& image);

} // namespace vq::dib
