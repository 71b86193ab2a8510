// The state of a rich-text document while it is interpreted: its font and colour tables, the
// character format and paragraph alignment of each open group, and reading the two tables.
#pragma once

#include "kolvex/report/richlayout_p.h"
#include "kolvex/report/richtext.h"
#include "kolvex/report/richtokens_p.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vq {

// Tables hold at most this many entries; a document naming more keeps the first ones.
constexpr size_t MaxRichTableEntries = 4096;
// Groups nested deeper than this are skipped whole.
constexpr int MaxRichGroupDepth = 128;
// Font sizes are kept within what a page can show (points).
constexpr int32_t MaxRichFontSize = 1638;

// Fonts by their number; numbers without a font take no room.
class TRichFontTable {
public:
    void Clear() { FFonts.clear(); }
    // The entry numbered n, or none.
    const TRichFont* Find(int32_t n) const;
    // The entry numbered n, made with the given defaults when new; none when the table is full.
    TRichFont* Add(int32_t n, const TRichFont& defaults);
    size_t Count() const { return FFonts.size(); }

private:
    std::map<int32_t, TRichFont> FFonts;
};

class TRichColorTable {
public:
    void Clear() { FColors.clear(); }
    const TRichRGB* Find(int32_t n) const;
    void Add(const TRichRGB& color);
    size_t Count() const { return FColors.size(); }

private:
    std::vector<TRichRGB> FColors;
};

// The character format text is written in.
struct TRichFormat {
    std::string Name;
    TFontCharset Charset = DEFAULT_CHARSET;
    int32_t Size = 10; // points
    TColor Color = clBlack;
    TFontStyles Style;
    // Taken from a platform font, and given to one (only what differs is set).
    static TRichFormat FromFont(const TFont& font);
    void ApplyTo(TFont& font) const;
};

// What each open group keeps: its character format and paragraph alignment, restored when the
// group closes. Depth 0 is outside every group.
class TRichGroups {
public:
    explicit TRichGroups(const TRichFormat& base);
    int Depth() const { return FDepth; }
    bool IsFull() const { return FDepth >= MaxRichGroupDepth; }
    // A new group inherits the current format and alignment (callers check IsFull first).
    void Open();
    // False when no group is open.
    bool Close();
    TRichFormat& Format() { return FLevels[static_cast<size_t>(FDepth)].Format; }
    uint8_t& Alignment() { return FLevels[static_cast<size_t>(FDepth)].Alignment; }
    // The format the document started with (what \plain and missing table entries return to).
    const TRichFormat& Base() const { return FBase; }

private:
    struct TLevel {
        TRichFormat Format;
        uint8_t Alignment = raLeft;
    };
    TRichFormat FBase;
    std::array<TLevel, MaxRichGroupDepth + 1> FLevels;
    int FDepth = 0;
};

// Reads a font table after its \fonttbl word up to the close of the table's group: entries in
// their own groups or not, each "\f n ... name;" put at its number, nested groups inside an
// entry (alternative names, panose numbers) skipped. New entries start with defaults.
void ReadRichFontTable(TRichTokenizer& tokens, TRichFontTable& table, const TRichFont& defaults);
// Reads a colour table after its \colortbl word: "\red n\green n\blue n;" entries, an empty
// entry (the usual leading ";") being defaultColor.
void ReadRichColorTable(TRichTokenizer& tokens, TRichColorTable& table,
                        const TRichRGB& defaultColor);
// Reads to the close of the group just opened, inner groups included.
void SkipRichGroup(TRichTokenizer& tokens);

} // namespace vq
