// Byte-level pieces of the prepared-report file shared by the store, the tools and the tests:
// signatures, the old-format page and record, and the format-2 orientation rewrite.
#pragma once

#include "kolvex/platform/types.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vq {

class TMemoryStream;
class TStream;
class TVQGraphicSurface;

// Signatures, each ended by 0x1A.
// Format 4 is format 3 with UTF-8 macro lines; its page records are page streams of version 3
// or 4, each named by its own signature.
inline constexpr std::string_view RpfSignature4{"VQGraphicStorage4\x1A", 18};
inline constexpr std::string_view RpfSignature3{"VQGraphicStorage3\x1A", 18};
inline constexpr std::string_view RpfSignature2{"RPF2\x1A", 5};
inline constexpr std::string_view RpfSignature1{"Kolvex Metafile\x1A", 16};

// Old-format object record: 120 bytes, fields at these offsets (bytes not listed are 0).
namespace oldrec {
constexpr int Size = 120;
constexpr int Rect = 0;         // 4 x int32: bounds, or from X, from Y, to X, to Y for a line
constexpr int Origin = 16;      // 2 x int32: text origin
constexpr int ImageType = 24;   // int32: 0 bitmap, 2 icon, anything else no image
constexpr int Kind = 28;        // byte: kind codes below
constexpr int PixelColor = 32;  // int32 platform colour (red in the low byte, 0xFF top: system)
constexpr int HasPen = 36;      // byte
constexpr int PenColor = 40;    // int32
constexpr int PenMode = 44;     // byte, pen mode code - 1
constexpr int PenStyle = 45;    // byte, pen style code - 1
constexpr int PenWidth = 48;    // int32
constexpr int HasBrush = 52;    // byte
constexpr int BrushColor = 56;  // int32
constexpr int BrushStyle = 60;  // byte, brush style code - 1
constexpr int HasFont = 64;     // byte
constexpr int FontColor = 72;   // int32
constexpr int FontHeight = 76;  // int32
constexpr int FontPitch = 80;   // byte, pitch code - 1
constexpr int FontStyle = 92;   // byte, style bits
constexpr int FontCharset = 93; // byte
constexpr int FontName = 104;   // int32 string index of a text's font name
constexpr int Content = 112;    // int32 string index of text, image bytes or points, -1 when none
constexpr int Alignment = 116;  // byte, alignment code - 1
constexpr int Unclipped = 117;  // byte, 1 when the text is drawn unclipped

// Kind codes.
constexpr uint8_t Pixel = 0, Line = 1, Rectangle = 2, TextUnclipped = 3, Text = 4, FillRect = 5,
                  Image = 6, Image2 = 7, Ellipse = 8, Polygon = 9, Polyline = 10, SetClip = 11,
                  ResetClip = 12;
// Image types. A picture without data is written with a type that reads back as none.
constexpr int32_t ImageBitmap = 0, ImageNone = 1, ImageIcon = 2;
} // namespace oldrec

// Reads the signature (one byte at a time up to 0x1A, 20 bytes or the end) and answers the
// format version; otherwise raises "Corrupt file header "<bytes>"!".
int32_t ReadRpfSignature(TStream& AStream);

// The old-format page of ASurface: width, height, strings, records (page macros are not kept).
// Texts are written in Windows-1252; answers how many characters became '?'.
size_t WriteOldPage(const TVQGraphicSurface& ASurface, TStream& AStream);
// Reads an old-format page at the stream's position into ASurface (whose page macros the caller
// has set) as objects. Counts and string indices are checked; damage raises.
void ReadOldPage(TStream& AStream, TVQGraphicSurface& ASurface);

// The format-2 macro line rewrites of the orientation (stored 0-based there).
std::string Format2OrientationOut(const std::string& ALine);
std::string Format2OrientationIn(const std::string& ALine);

// Decimal integer text with optional sign and surrounding blanks; ADefault otherwise.
int32_t StrToIntDef(std::string_view AText, int32_t ADefault);

// Copies ACount bytes from ASource to ATarget through ABuffer.
void CopyStream(TStream& ASource, TStream& ATarget, int64_t ACount, TMemoryStream& ABuffer);

} // namespace vq
