// Font subsets for embedding, made by HarfBuzz's subsetter, and the few face metrics a font
// descriptor needs, read from the same file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vq {

// A face's subset and what its descriptor says of it, in thousandths of the em.
struct TVQPDFFontSubset {
    std::string Program;   // the subset font file
    bool TrueType = false; // TrueType outlines ('glyf'): FontFile2, else an OpenType FontFile3
    std::string PostScriptName;
    int32_t BBox[4] = {0, 0, 0, 0}; // left, bottom, right, top
    int32_t Ascent = 0, Descent = 0, CapHeight = 0, XHeight = 0;
    double ItalicAngle = 0; // degrees
};

// The glyphs AGlyphs of the face in AFile, keeping their numbers (what an Identity-H font
// shows by number). False when the file cannot be read or subset.
bool PDFSubsetGlyphs(const std::string& AFile, const std::vector<uint32_t>& AGlyphs,
                     TVQPDFFontSubset& AOut);
// The characters ACodePoints of a face's file, with its character map (what a simple font
// finds its glyphs by). False when the file cannot be read or subset.
bool PDFSubsetCharacters(const std::string& AFile, const std::vector<uint32_t>& ACodePoints,
                         TVQPDFFontSubset& AOut);

} // namespace vq
