// The BIFF8 workbook stream, record by record, after the Excel Binary File Format (MS-XLS):
// globals substream, then one worksheet substream per sheet.
#include "kolvex/filters/xls/biff8book_p.h"

#include "kolvex/filters/xls/biff8records_p.h"
#include "kolvex/filters/xls/compoundfile_p.h"
#include "kolvex/filters/xls/xlsmodel.h"
#include "kolvex/filters/xls/xlstext_p.h"

#include <algorithm>
#include <array>
#include <map>
#include <unordered_map>

namespace vq {

// Turns a filled TVQXLSWorkbook into the bytes of a BIFF8 stream and puts them into a compound
// file. The globals come first in the stream but hold the tables that the cells refer to by
// number. So BuildLists first walks every range to fix its font, format, XF and string numbers,
// then WriteGlobals writes the tables, and WriteSheet uses those numbers. One palette is shared by
// the whole save and may still change until the last font is written. Positions known only later
// (sheet starts, row blocks) are first written as zeros and patched afterwards.
const uint32_t XLSDefaultPalette[56] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};

namespace {

// The workbook's class id, written into the container's root entry.
constexpr uint8_t WorkbookClassId[16] = {0x20, 0x08, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                         0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

constexpr uint16_t FirstCustomFormat = 164; // below are the built-in number formats
constexpr uint16_t FirstCellXF = 15;        // XF 0 to 14 are style formats
constexpr uint32_t TwipsPerPixel = 15;      // 1440 twips an inch, 96 pixels an inch
constexpr int RowsPerBlock = 32;

// Packs a colour as 0xRRGGBB, the layout of XLSDefaultPalette, so that palette entries compare as
// plain numbers: red 0x12, green 0x34, blue 0x56 gives 0x123456.
uint32_t Rgb(const TVQMetaColor& c) {
    return (uint32_t(c.Red) << 16) | (uint32_t(c.Green) << 8) | c.Blue;
}

// The palette of one save: default colours, replaced where a colour is not in it.
class TPalette {
public:
    TPalette() { std::copy(std::begin(XLSDefaultPalette), std::end(XLSDefaultPalette), FColors); }

    // The BIFF8 colour index (palette position + 8).
    uint16_t Index(const TVQMetaColor& AColor) {
        // Three stages: an entry with exactly this colour, else an entry that may be given up,
        // else the nearest one. The result is between 8 and 63, so it fits the 7-bit colour fields
        // of an XF.
        const uint32_t rgb = Rgb(AColor);
        // Noted before the search, so that a default entry that matches a used colour is never
        // overwritten later; indexes already handed out keep their colour.
        if (std::find(FUsed.begin(), FUsed.end(), rgb) == FUsed.end()) FUsed.push_back(rgb);
        for (int i = 0; i < 56; ++i)
            if (FColors[i] == rgb) return static_cast<uint16_t>(i + 8);
        // Gives up the first entry that is neither a standard colour nor in use. In a fresh
        // palette 0x123456 passes the 16 standard colours at positions 0 to 15, replaces 0x9999FF
        // at position 16 and returns 24. Positions 24 to 31 repeat standard colours, so 32 entries
        // can be replaced in all.
        for (int i = 0; i < 56; ++i) {
            if (Standard(FColors[i]) ||
                std::find(FUsed.begin(), FUsed.end(), FColors[i]) != FUsed.end())
                continue;
            FColors[i] = rgb;
            FModified = true;
            return static_cast<uint16_t>(i + 8);
        }
        // A full palette: the nearest colour.
        int best = 0;
        // Smallest squared distance over red, green and blue. The comparison is strict, so of two
        // equally near entries the lower position wins. The palette itself stays as it is.
        int64_t bestDistance = INT64_MAX;
        for (int i = 0; i < 56; ++i) {
            const int dr = int((FColors[i] >> 16) & 0xFF) - AColor.Red;
            const int dg = int((FColors[i] >> 8) & 0xFF) - AColor.Green;
            const int db = int(FColors[i] & 0xFF) - AColor.Blue;
            const int64_t d = int64_t(dr) * dr + int64_t(dg) * dg + int64_t(db) * db;
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        return static_cast<uint16_t>(best + 8);
    }
    bool Modified() const { return FModified; }
    uint32_t Color(int i) const { return FColors[i]; }

private:
    // The 16 basic colours, which keep their places even when no cell uses them.
    static bool Standard(uint32_t rgb) {
        static const uint32_t standard[16] = {
            0xFFFFFF, 0x000000, 0xC0C0C0, 0x808080, 0xFF0000, 0x800000, 0xFFFF00, 0x808000,
            0x00FF00, 0x008000, 0x00FFFF, 0x008080, 0x0000FF, 0x000080, 0xFF00FF, 0x800080};
        return std::find(std::begin(standard), std::end(standard), rgb) != std::end(standard);
    }
    uint32_t FColors[56];
    // Every colour asked for so far, including those that had to settle for the nearest entry.
    std::vector<uint32_t> FUsed;
    // Set once an entry is replaced; without it the PALETTE record is left out, since readers then
    // assume the default colours.
    bool FModified = false;
};

using TXFBytes = std::array<uint8_t, 20>;

// What BuildLists worked out for one range and WriteCells reads back. SST has a meaning only for a
// string range with a non-empty value; for others it stays 0 and isn't written.
struct TRangeRec {
    uint16_t XF = FirstCellXF;
    uint32_t SST = 0;
};

// The state of a single save. The lists only grow and Write moves the finished bytes out, so a
// writer serves one call of Write. The workbook is held by reference and must stay alive and
// unchanged meanwhile.
class TBookWriter {
public:
    explicit TBookWriter(const TVQXLSWorkbook& ABook) : FBook(ABook) {}
    std::string Write();

private:
    void BuildLists();
    uint16_t FontIndex(const TVQXLSFont& AFont);
    uint16_t FormatIndex(const std::string& AFormat);
    TXFBytes CellXF(const TVQXLSRange& ARange, uint16_t AFont, uint16_t AFormat);
    void WriteGlobals();
    void WriteFont(const TVQXLSFont& AFont);
    void WriteSST();
    void WriteSheet(int ASheet);
    void WriteRows(const TVQXLSWorksheet& ASheet, int ASheetIndex, std::vector<uint32_t>& ADBCells);
    void WriteCells(TVQBIFF8Buffer& ACells, const TVQXLSWorksheet& ASheet, int ASheetIndex,
                    int32_t ARow, const std::vector<int32_t>& ARanges);
    // A counted string: cch (8 or 16 bits), the option byte 1 (16-bit characters), the units.
    void String(std::u16string_view AUnits, bool AShortCount);

    const TVQXLSWorkbook& FBook;
    TVQBIFF8Buffer FOut;
    TPalette FPalette;
    // The FONT records in stream order. A font's number follows from its position, so entries must
    // not be reordered once FontIndex has handed out an index.
    std::vector<TVQXLSFont> FFonts;
    // Indexes already found, keyed by the address of the font object; this holds because the
    // workbook doesn't change during the save.
    std::unordered_map<const TVQXLSFont*, uint16_t> FFontOf;
    std::vector<std::string> FFormats;
    // The cell formats in stream order; entry 0 is XF 15, the default for columns.
    std::vector<TXFBytes> FXFs;
    // Finds the XF index of a given 20-byte record, so that ranges that look alike share one XF.
    std::map<TXFBytes, uint16_t> FXFOf;
    std::vector<std::vector<TRangeRec>> FRecs; // per sheet, per range
    // The number of non-empty string ranges. Equal strings aren't merged: each range has its own
    // entry.
    uint32_t FStrings = 0;
    std::vector<size_t> FBoundSheets; // stream offsets of the lbPlyPos fields
};

// The count is in UTF-16 units, not bytes, and is cut to its field, so callers limit the length
// first (255 for a font name). Two characters with a short count take 1 + 1 + 4 = 6 bytes.
void TBookWriter::String(std::u16string_view AUnits, bool AShortCount) {
    if (AShortCount)
        FOut.U8(static_cast<uint8_t>(AUnits.size()));
    else
        FOut.U16(static_cast<uint16_t>(AUnits.size()));
    FOut.U8(1);
    FOut.Units(AUnits);
}

// Looks the font up by address first, then by value, so that equal fonts held in different objects
// share a record. BuildLists has filled positions 0 to 3 with the default font: a range in that
// font gets index 0, and the first other font lands at position 4 and gets index 5.
uint16_t TBookWriter::FontIndex(const TVQXLSFont& AFont) {
    auto known = FFontOf.find(&AFont);
    if (known != FFontOf.end()) return known->second;
    size_t position = std::find(FFonts.begin(), FFonts.end(), AFont) - FFonts.begin();
    if (position == FFonts.size()) FFonts.push_back(AFont);
    // BIFF8 has no font index 4: positions from 4 on are indexes from 5 on.
    const auto index = static_cast<uint16_t>(position < 4 ? position : position + 1);
    FFontOf.emplace(&AFont, index);
    return index;
}

// Equal format strings share an entry, and the number is 164 plus the position: the first custom
// format is 164, the second 165. FORMAT records are written with the same sum in WriteGlobals.
uint16_t TBookWriter::FormatIndex(const std::string& AFormat) {
    if (AFormat.empty()) return 0; // General
    for (size_t i = 0; i < FFormats.size(); ++i)
        if (FFormats[i] == AFormat) return static_cast<uint16_t>(FirstCustomFormat + i);
    FFormats.push_back(AFormat);
    return static_cast<uint16_t>(FirstCustomFormat + FFormats.size() - 1);
}

// A cell XF (MS-XLS XF record, cell formats): font, format, locked with parent style 0,
// alignment, rotation, used-attribute flags with the merge bit, borders, pattern and colours.
TXFBytes TBookWriter::CellXF(const TVQXLSRange& ARange, uint16_t AFont, uint16_t AFormat) {
    // Starts all zero, so that bits not set below stay 0 and equal ranges give equal bytes;
    // BuildLists relies on that to find duplicates.
    TXFBytes x{};
    auto put16 = [&](size_t at, uint32_t v) {
        x[at] = v & 0xFF;
        x[at + 1] = (v >> 8) & 0xFF;
    };
    put16(0, AFont);
    put16(2, AFormat);
    put16(4, 0x0001);
    // Horizontal alignment in bits 0 to 2, wrapping in bit 3, vertical alignment from bit 4.
    // Horizontal 2 with wrapping and vertical 1 gives 2 + 8 + 16 = 26. The alignment values go
    // into the file unchanged, so they must be the file's own codes.
    x[6] = static_cast<uint8_t>(ARange.FHorizontalAlignment + (ARange.FWrapText ? 8 : 0) +
                                ARange.FVerticalAlignment * 16);
    x[7] = ARange.FRotation;
    // Bits 10 to 14 say that number format, font, alignment, borders and pattern are the cell's
    // own rather than the parent style's; bit 5 (0x20) is added for a range of more than one cell.
    put16(8, ARange.CellArea().SingleCell() ? 0x7C00 : 0x7C20);
    const TVQXLSCellDecoration& d = ARange.GetDecoration();
    const TVQXLSBorder* b = d.FBorders;
    auto line = [&](TVQXLSBorderType t) { return uint32_t(b[t].LineStyle) & 0x0F; };
    // A side without a line gives 0 and doesn't ask the palette, so an invisible border uses up no
    // palette entry.
    auto colour = [&](TVQXLSBorderType t) -> uint32_t {
        return b[t].LineStyle == lsNone ? 0 : FPalette.Index(b[t].Color) & 0x7F;
    };
    // Four bits a side: left 1, right 1, top 2 and no bottom line give 0x0211.
    put16(10, line(bdEdgeLeft) | line(bdEdgeRight) << 4 | line(bdEdgeTop) << 8 |
                  line(bdEdgeBottom) << 12);
    const bool down = b[bdDiagonalDown].LineStyle != lsNone;
    const bool up = b[bdDiagonalUp].LineStyle != lsNone;
    put16(12, colour(bdEdgeLeft) | colour(bdEdgeRight) << 7 | (down ? 1u << 14 : 0) |
                  (up ? 1u << 15 : 0));
    // The record has two direction flags but room for one diagonal line style and colour, so where
    // both diagonals are drawn, the downward one supplies them. With neither, the upward one is
    // read and gives 0 for both.
    const TVQXLSBorderType diagonal = down ? bdDiagonalDown : bdDiagonalUp;
    // Top, bottom and diagonal colours take 7 bits each (0 to 20), the diagonal style bits 21 to
    // 24 and the fill pattern bits 26 to 31; bit 25 stays 0. The 32 bits are then stored low half
    // first.
    const uint32_t border = colour(bdEdgeTop) | colour(bdEdgeBottom) << 7 | colour(diagonal) << 14 |
                            line(diagonal) << 21 | (uint32_t(d.FFillPattern) & 0x3F) << 26;
    put16(14, border & 0xFFFF);
    put16(16, border >> 16);
    // Both fill colours are looked up whatever the pattern, so they count as used colours even for
    // a cell without a fill.
    put16(18, (FPalette.Index(d.FForegroundColor) & 0x7F) |
                  (FPalette.Index(d.FBackgroundColor) & 0x7F) << 7);
    return x;
}

// Must run before anything is written: it sets every number that the globals and the cells share.
// It visits sheets, and ranges within a sheet, in index order, and WriteSST has to repeat that
// order.
void TBookWriter::BuildLists() {
    // Four default fonts come first because the style XFs refer to fonts 0, 1 and 2, and because
    // the numbering skips index 4.
    FFonts.assign(4, TVQXLSFont());
    // XF 15, the plain cell format that COLINFO refers to. Its colours are 64 and 65, the system's
    // text and background colours, which TPalette::Index never returns, so no range's format can
    // equal it.
    FXFs.push_back({0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x20, 0x00, 0x00, 0x00,
                    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x20});
    const TVQXLSFont* lastFont = nullptr;
    uint16_t lastFontIndex = 0;
    FRecs.resize(static_cast<size_t>(FBook.GetSheetCount()));
    for (int s = 0; s < FBook.GetSheetCount(); ++s) {
        const TVQXLSWorksheet& sheet = FBook.GetWorkSheet(s);
        auto& recs = FRecs[static_cast<size_t>(s)];
        recs.resize(static_cast<size_t>(sheet.GetRangeCount()));
        for (int r = 0; r < sheet.GetRangeCount(); ++r) {
            const TVQXLSRange& range = sheet.GetRange(r);
            // Consecutive ranges that share a font object reuse the last index without a lookup.
            if (&range.GetFont() != lastFont) {
                lastFont = &range.GetFont();
                lastFontIndex = FontIndex(*lastFont);
            }
            const TXFBytes xf = CellXF(range, lastFontIndex, FormatIndex(range.GetFormat()));
            // The index is worked out before the record is added: with only the default in the
            // list, the first range gets 1 + 15 = 16. If the bytes are already known, emplace
            // changes nothing and returns the earlier index.
            auto [it, added] = FXFOf.emplace(xf, static_cast<uint16_t>(FXFs.size() + FirstCellXF));
            if (added) FXFs.push_back(xf);
            TRangeRec& rec = recs[static_cast<size_t>(r)];
            rec.XF = it->second;
            // Numbers strings in the order met. WriteSST must use the same test, or cells would
            // show the text of other cells.
            if (range.GetDataType() == ctString && !range.GetValue().empty()) rec.SST = FStrings++;
        }
    }
    // The 15 style XFs count too, so up to 4,035 entries of FXFs pass. The check comes after the
    // loop but before any output, and it also catches a count too large for the 16-bit indexes.
    if (FXFs.size() + FirstCellXF > 4050)
        throw EXLSError("The workbook needs more than 4,050 cell formats.");
}

void TBookWriter::WriteFont(const TVQXLSFont& AFont) {
    FOut.BeginRecord(biff8::FONT);
    // The height is in twentieths of a point: size 10 gives 200. The limits keep it between 1
    // point and a little over 409 points.
    FOut.U16(static_cast<uint16_t>(std::clamp(AFont.Size * 20, 20, 8191)));
    FOut.U16(((AFont.Style & mfsItalic) ? 0x0002 : 0) |
             ((AFont.Style & mfsStrikeOut) ? 0x0008 : 0));
    // May still replace a palette entry, which is why the fonts must be written before the PALETTE
    // record.
    FOut.U16(FPalette.Index(AFont.Color));
    FOut.U16((AFont.Style & mfsBold) ? 700 : 400);
    FOut.U16(0);
    FOut.U8((AFont.Style & mfsUnderline) ? 1 : 0);
    FOut.U8(AFont.Pitch);
    FOut.U8(AFont.Charset);
    FOut.U8(0);
    String(XLSUtf16(AFont.Name, 255), true);
    FOut.EndRecord();
}

// Writes the tables from BuildLists in the fixed record order of the globals. Fonts and XFs carry
// no number of their own; readers count them, so their order here must be that of the lists.
void TBookWriter::WriteGlobals() {
    FOut.BeginRecord(biff8::BOF);
    FOut.U16(0x0600);
    FOut.U16(0x0005); // workbook globals
    FOut.U16(5612);
    FOut.U16(1997);
    FOut.U32(0);
    FOut.U32(0x0600);
    FOut.EndRecord();
    FOut.Record16(biff8::INTERFACEHDR, 1252);
    FOut.Record16(biff8::MMS, 0);
    FOut.BeginRecord(biff8::INTERFACEEND);
    FOut.EndRecord();
    // WRITEACCESS: a counted string, padded with blanks to 112 bytes (54 characters fit).
    FOut.BeginRecord(biff8::WRITEACCESS);
    String(XLSUtf16(FBook.GetUserName(), 54), false);
    // The string takes 3 + 2n bytes, at most 111 for 54 units, so the padding is never negative. A
    // four-letter name takes 11 bytes and gets 101 blanks.
    FOut.Append(std::string(112 - FOut.RecordSize(), ' '));
    FOut.EndRecord();
    FOut.Record16(biff8::CODEPAGE, 1252);
    FOut.Record16(biff8::DSF, 0);
    FOut.BeginRecord(biff8::EXCEL9FILE);
    FOut.EndRecord();
    FOut.BeginRecord(biff8::TABID);
    for (int s = 0; s < FBook.GetSheetCount(); ++s)
        FOut.U16(static_cast<uint16_t>(s));
    FOut.EndRecord();
    FOut.Record16(biff8::FNGROUPCOUNT, 14);
    // All zero: neither the workbook's structure nor its windows are protected, and there is no
    // password.
    for (const uint16_t id : {biff8::WINDOWPROTECT, biff8::PROTECT, biff8::PASSWORD,
                              biff8::PROT4REV, biff8::PROT4REVPASS})
        FOut.Record16(id, 0);
    FOut.BeginRecord(biff8::WINDOW1);
    for (const uint16_t v : {360, 30, 7454, 6240, 0x0038, 0, 0, 1, 600})
        FOut.U16(v);
    FOut.EndRecord();
    FOut.Record16(biff8::BACKUP, 0);
    FOut.Record16(biff8::HIDEOBJ, 0);
    FOut.Record16(biff8::DATEMODE, 0); // the 1900 date system
    FOut.Record16(biff8::PRECISION, 1);
    FOut.Record16(biff8::REFRESHALL, 0);
    FOut.Record16(biff8::BOOKBOOL, 0);

    for (const TVQXLSFont& font : FFonts)
        WriteFont(font);
    for (size_t i = 0; i < FFormats.size(); ++i) {
        FOut.BeginRecord(biff8::FORMAT);
        FOut.U16(static_cast<uint16_t>(FirstCustomFormat + i));
        String(XLSUtf16(FFormats[i], 255), false);
        FOut.EndRecord();
    }
    // Style XFs: Normal (0), then the fourteen the built-in styles expect (1 to 14).
    for (int i = 0; i < 15; ++i) {
        // Exactly 15 of these must be written, as FirstCellXF counts on it. XFs 1 and 2 use font
        // 1, XFs 3 and 4 font 2, the rest font 0; the bytes 0xF5 0xFF mark a style XF, which has
        // no parent.
        const uint8_t font = i == 1 || i == 2 ? 1 : i == 3 || i == 4 ? 2 : 0;
        const uint8_t used = i == 0 ? 0x00 : 0xF4;
        FOut.BeginRecord(biff8::XF);
        for (const uint8_t b :
             {font,          uint8_t(0),    uint8_t(0), uint8_t(0),    uint8_t(0xF5),
              uint8_t(0xFF), uint8_t(0x20), uint8_t(0), uint8_t(0),    used,
              uint8_t(0),    uint8_t(0),    uint8_t(0), uint8_t(0),    uint8_t(0),
              uint8_t(0),    uint8_t(0),    uint8_t(0), uint8_t(0xC0), uint8_t(0x20)})
            FOut.U8(b);
        FOut.EndRecord();
    }
    for (const TXFBytes& xf : FXFs) {
        FOut.BeginRecord(biff8::XF);
        FOut.Append(std::string_view(reinterpret_cast<const char*>(xf.data()), xf.size()));
        FOut.EndRecord();
    }
    // Stands after the fonts and XFs because only then have all colours been looked up; written
    // earlier, it could miss a replaced entry. It lists all 56 colours, not just the changed ones.
    if (FPalette.Modified()) {
        FOut.BeginRecord(biff8::PALETTE);
        FOut.U16(56);
        for (int i = 0; i < 56; ++i) {
            FOut.U8((FPalette.Color(i) >> 16) & 0xFF);
            FOut.U8((FPalette.Color(i) >> 8) & 0xFF);
            FOut.U8(FPalette.Color(i) & 0xFF);
            FOut.U8(0);
        }
        FOut.EndRecord();
    }
    // The Normal style alone: a STYLE record must name a style XF, and XF 0 is the only one
    // the cell formats use as their parent.
    FOut.BeginRecord(biff8::STYLE);
    FOut.U16(0x8000); // built-in, XF 0
    FOut.U8(0);       // Normal
    FOut.U8(0xFF);
    FOut.EndRecord();
    FOut.Record16(biff8::USESELFS, 0);
    for (int s = 0; s < FBook.GetSheetCount(); ++s) {
        FOut.BeginRecord(biff8::BOUNDSHEET);
        // Taken right after the record header, so it is the offset of the four zero bytes that
        // follow; WriteSheet overwrites them with the start of the sheet's BOF.
        FBoundSheets.push_back(FOut.Size());
        FOut.U32(0);
        FOut.U16(0);
        String(XLSUtf16(FBook.GetWorkSheet(s).GetTitle(), XLSMaxTitleLength), true);
        FOut.EndRecord();
    }
    FOut.BeginRecord(biff8::COUNTRY);
    FOut.U16(7);
    FOut.U16(7);
    FOut.EndRecord();
    if (FStrings > 0) WriteSST();
    FOut.BeginRecord(biff8::EOF_);
    FOut.EndRecord();
}

// The shared strings (MS-XLS SST and CONTINUE): a string's count and option byte never split
// from its first character; its characters split only between two units, the rest going on
// in a CONTINUE record that begins with the option byte again. EXTSST marks where every bucket
// of strings begins, with at most 128 buckets.
void TBookWriter::WriteSST() {
    // Strings per bucket, rounded up and at least 8: 1,000 strings give 8 and so 125 buckets;
    // 1,025 strings give 9 and 114 buckets.
    const uint32_t bucket = std::max<uint32_t>(8, (FStrings + 127) / 128);
    std::vector<std::pair<uint32_t, uint16_t>> buckets;
    FOut.BeginRecord(biff8::SST);
    // The number of references and the number of distinct entries, equal because every string cell
    // has its own entry.
    FOut.U32(FStrings);
    FOut.U32(FStrings);
    uint32_t number = 0;
    for (int s = 0; s < FBook.GetSheetCount(); ++s) {
        const TVQXLSWorksheet& sheet = FBook.GetWorkSheet(s);
        for (int r = 0; r < sheet.GetRangeCount(); ++r) {
            const TVQXLSRange& range = sheet.GetRange(r);
            // The same test and order as in BuildLists. It looks at the recorded value, not the
            // converted text, so a text that converts to nothing is still written with count 0 and
            // the later numbers stay right.
            if (range.GetDataType() != ctString || range.GetValue().empty()) continue;
            const std::u16string units =
                XLSUtf16(XLSRecordedText(range.GetValue()), XLSMaxTextLength);
            // Three bytes of count and option plus one 16-bit character make 5; with less room the
            // string starts in a new record.
            if (biff8::MaxRecordData - FOut.RecordSize() < 5) {
                FOut.EndRecord();
                FOut.BeginRecord(biff8::CONTINUE);
            }
            // Comes after the possible change of record, so that both offsets point to where the
            // string really starts: one within the stream, one within the current record.
            if (number % bucket == 0)
                buckets.emplace_back(static_cast<uint32_t>(FOut.Size()),
                                     static_cast<uint16_t>(FOut.Size() - FOut.RecordStart()));
            ++number;
            FOut.U16(static_cast<uint16_t>(units.size()));
            FOut.U8(1);
            std::u16string_view rest = units;
            for (;;) {
                // Whole characters only: with 9 bytes left, 4 go in and one byte stays unused.
                const size_t room = (biff8::MaxRecordData - FOut.RecordSize()) / 2;
                const size_t n = std::min(room, rest.size());
                FOut.Units(rest.substr(0, n));
                rest.remove_prefix(n);
                // Leaves before opening another record, so a text that exactly fills this one
                // isn't followed by an empty CONTINUE.
                if (rest.empty()) break;
                FOut.EndRecord();
                FOut.BeginRecord(biff8::CONTINUE);
                FOut.U8(1);
            }
        }
    }
    FOut.EndRecord();
    FOut.BeginRecord(biff8::EXTSST);
    FOut.U16(static_cast<uint16_t>(bucket));
    for (const auto& [ib, cb] : buckets) {
        FOut.U32(ib);
        FOut.U16(cb);
        FOut.U16(0);
    }
    FOut.EndRecord();
}

// Writes one row's share of each range. The value goes into the top left cell alone; the other
// cells become blanks with the same XF, so that borders and fill cover the whole area. For columns
// 2 to 4 and rows 5 to 6, row 5 gets the value in column 2 and blanks in 3 and 4, and row 6 gets
// blanks in 2 to 4. ARanges must be sorted by column.
void TBookWriter::WriteCells(TVQBIFF8Buffer& ACells, const TVQXLSWorksheet& ASheet, int ASheetIndex,
                             int32_t ARow, const std::vector<int32_t>& ARanges) {
    for (const int32_t index : ARanges) {
        const TVQXLSRange& range = ASheet.GetRange(index);
        const TVQXLSCellArea& a = range.CellArea();
        const TRangeRec& rec = FRecs[static_cast<size_t>(ASheetIndex)][static_cast<size_t>(index)];
        int32_t column = a.X0;
        if (ARow == a.Y0) {
            const bool text = range.GetDataType() == ctString;
            // An empty text has no shared string to point to, so its cell is a BLANK. Anything
            // that isn't a string is written as a number.
            if (text && range.GetValue().empty()) {
                ACells.BeginRecord(biff8::BLANK);
            } else {
                ACells.BeginRecord(text ? biff8::LABELSST : biff8::NUMBER);
            }
            ACells.U16(static_cast<uint16_t>(ARow));
            ACells.U16(static_cast<uint16_t>(column));
            ACells.U16(rec.XF);
            if (text && !range.GetValue().empty())
                ACells.U32(rec.SST);
            else if (!text)
                ACells.F64(range.GetNumber());
            ACells.EndRecord();
            ++column;
        }
        // Nothing is left to fill in a range one column wide on its first row.
        if (column > a.X1) continue;
        // A MULBLANK covers several columns, so a single one is a BLANK. The loop then writes one
        // XF, and the last column, which only a MULBLANK carries, is left out.
        ACells.BeginRecord(column == a.X1 ? biff8::BLANK : biff8::MULBLANK);
        ACells.U16(static_cast<uint16_t>(ARow));
        ACells.U16(static_cast<uint16_t>(column));
        for (int32_t c = column; c <= a.X1; ++c)
            ACells.U16(rec.XF);
        if (column != a.X1) ACells.U16(static_cast<uint16_t>(a.X1));
        ACells.EndRecord();
    }
}

// Rows in blocks of 32: the ROW records, the cells of those rows, a DBCELL that points back at
// them (MS-XLS DBCell: the offset to the block's first ROW, then per row the offset from the
// second ROW record, or from the previous row's first cell, to this row's first cell).
void TBookWriter::WriteRows(const TVQXLSWorksheet& ASheet, int ASheetIndex,
                            std::vector<uint32_t>& ADBCells) {
    const TVQXLSCellArea& area = ASheet.GetCellArea();
    // Adds no block, in keeping with the 0 entries WriteSheet reserves for an empty area.
    if (area.Empty()) return;
    std::vector<int32_t> ranges;
    TVQBIFF8Buffer cells;
    std::vector<size_t> cellStarts;
    for (int32_t first = area.Y0; first <= area.Y1; first += RowsPerBlock) {
        const int32_t last = std::min(area.Y1, first + RowsPerBlock - 1);
        const size_t firstRow = FOut.Size();
        // Cells are gathered apart because all ROW records of a block come before its first cell;
        // cellStarts therefore counts from the block's first cell.
        cells.Bytes().clear();
        cellStarts.clear();
        for (int32_t r = first; r <= last; ++r) {
            const auto& inRow = ASheet.RangesInRow(r);
            // A copy, since the sheet's own list is constant. Sorting by left column puts the
            // cells in column order and lets the first and last entries give the row's column
            // bounds.
            ranges.assign(inRow.begin(), inRow.end());
            std::sort(ranges.begin(), ranges.end(), [&](int32_t a, int32_t b) {
                return ASheet.GetRange(a).CellArea().X0 < ASheet.GetRange(b).CellArea().X0;
            });
            const TVQXLSRow* row = ASheet.FindRow(r);
            FOut.BeginRecord(biff8::ROW);
            FOut.U16(static_cast<uint16_t>(r));
            FOut.U16(ranges.empty()
                         ? 0
                         : static_cast<uint16_t>(ASheet.GetRange(ranges.front()).CellArea().X0));
            FOut.U16(ranges.empty()
                         ? 0
                         : static_cast<uint16_t>(ASheet.GetRange(ranges.back()).CellArea().X1 + 1));
            if (row != nullptr) {
                // Pixels to twips: 20 pixels give 300. A negative height counts as 0, and the cap
                // is applied in 64 bits, before the value is cut to 16.
                const int64_t twips = int64_t(std::max(row->FHeight, 0)) * TwipsPerPixel;
                FOut.U16(static_cast<uint16_t>(std::min<int64_t>(twips, XLSMaxRowHeightTwips)));
            } else {
                // The default height, 255 twips or 12.75 points, the same as in DEFAULTROWHEIGHT.
                FOut.U16(255);
            }
            FOut.U16(0);
            FOut.U16(0);
            // Option flags: bit 8 is always set; bit 6, the height was set by hand.
            FOut.U16(row != nullptr ? 0x0140 : 0x0100);
            FOut.U16(0);
            FOut.EndRecord();
            cellStarts.push_back(cells.Size());
            WriteCells(cells, ASheet, ASheetIndex, r, ranges);
        }
        const size_t rowCount = cellStarts.size();
        FOut.Append(cells.Bytes());
        const size_t dbcell = FOut.Size();
        FOut.BeginRecord(biff8::DBCELL);
        FOut.U32(static_cast<uint32_t>(dbcell - firstRow));
        for (size_t i = 0; i < rowCount; ++i) {
            // A ROW record is 20 bytes: 4 of header and 16 of data. Three rows with one 18-byte
            // NUMBER each have cell starts 0, 18 and 36, which gives the offsets 40, 18 and 18,
            // and a distance of 60 + 54 = 114 back to the first ROW. A change to the ROW record
            // must change the 20 too.
            const size_t offset =
                i == 0 ? 20 * (rowCount - 1) + cellStarts[0] : cellStarts[i] - cellStarts[i - 1];
            FOut.U16(static_cast<uint16_t>(offset));
        }
        FOut.EndRecord();
        ADBCells.push_back(static_cast<uint32_t>(dbcell));
    }
}

// Needs WriteGlobals to have run, as it fills in the sheet's BOUNDSHEET offset. Within the sheet,
// INDEX comes before the rows it points to, so its entries are reserved first and patched after
// WriteRows.
void TBookWriter::WriteSheet(int ASheet) {
    const TVQXLSWorksheet& sheet = FBook.GetWorkSheet(ASheet);
    const TVQXLSPageSetup& setup = FBook.GetPageSetup();
    const TVQXLSCellArea& area = sheet.GetCellArea();
    // An area without a valid first column also counts as empty, but only for DIMENSIONS; INDEX
    // and the rows go by Empty() alone.
    const bool empty = area.Empty() || area.X0 < 0;
    // Must stay ahead of the BOF record, while the stream's size is still the sheet's start.
    FOut.PatchU32(FBoundSheets[static_cast<size_t>(ASheet)], static_cast<uint32_t>(FOut.Size()));

    FOut.BeginRecord(biff8::BOF);
    FOut.U16(0x0600);
    FOut.U16(0x0010); // worksheet
    FOut.U16(5612);
    FOut.U16(1997);
    FOut.U32(0);
    FOut.U32(0);
    FOut.EndRecord();

    // Rows divided by 32, rounded up: rows 0 to 31 give 63 / 32 = 1, rows 0 to 32 give 64 / 32 =
    // 2. It must match the number of DBCELL records WriteRows makes, as each of them is patched
    // into one reserved entry.
    const uint32_t blocks =
        area.Empty() ? 0 : static_cast<uint32_t>((area.Y1 - area.Y0 + RowsPerBlock) / RowsPerBlock);
    FOut.BeginRecord(biff8::INDEX);
    FOut.U32(0);
    FOut.U32(area.Empty() ? 0 : static_cast<uint32_t>(area.Y0));
    FOut.U32(area.Empty() ? 0 : static_cast<uint32_t>(area.Y1 + 1));
    FOut.U32(0);
    const size_t indexEntries = FOut.Size();
    FOut.Zeros(4 * blocks);
    FOut.EndRecord();

    FOut.Record16(biff8::CALCMODE, 1);
    FOut.Record16(biff8::CALCCOUNT, 100);
    FOut.Record16(biff8::REFMODE, 1);
    FOut.Record16(biff8::ITERATION, 0);
    FOut.BeginRecord(biff8::DELTA);
    FOut.F64(0.001);
    FOut.EndRecord();
    FOut.Record16(biff8::SAVERECALC, 1);
    FOut.Record16(biff8::PRINTHEADERS, setup.PrintHeaders ? 1 : 0);
    FOut.Record16(biff8::PRINTGRIDLINES, setup.PrintGridLines ? 1 : 0);
    FOut.Record16(biff8::GRIDSET, 1);
    FOut.BeginRecord(biff8::GUTS);
    FOut.Zeros(8);
    FOut.EndRecord();
    FOut.BeginRecord(biff8::DEFAULTROWHEIGHT);
    FOut.U16(0);
    FOut.U16(255);
    FOut.EndRecord();
    FOut.Record16(biff8::WSBOOL, 0x04C1);
    for (const auto& [id, text] : {std::pair{biff8::HEADER, setup.HeaderText()},
                                   std::pair{biff8::FOOTER, setup.FooterText()}}) {
        // A sheet without a header or footer text gets no such record.
        if (text.empty()) continue;
        FOut.BeginRecord(id);
        String(XLSUtf16(text, XLSMaxHeaderLength), false);
        FOut.EndRecord();
    }
    FOut.Record16(biff8::HCENTER, setup.CenterHorizontally ? 1 : 0);
    FOut.Record16(biff8::VCENTER, setup.CenterVertically ? 1 : 0);
    for (const auto& [id, cm] : {std::pair{biff8::LEFTMARGIN, setup.LeftMargin},
                                 std::pair{biff8::RIGHTMARGIN, setup.RightMargin},
                                 std::pair{biff8::TOPMARGIN, setup.TopMargin},
                                 std::pair{biff8::BOTTOMMARGIN, setup.BottomMargin}}) {
        FOut.BeginRecord(id);
        // The page setup is in centimetres, the file in inches: 2.54 becomes 1.0.
        FOut.F64(cm / 2.54);
        FOut.EndRecord();
    }
    FOut.BeginRecord(biff8::SETUP);
    FOut.U16(setup.PaperSize);
    FOut.U16(static_cast<uint16_t>(setup.Zoom));
    FOut.U16(static_cast<uint16_t>(setup.FirstPageNumber));
    FOut.U16(setup.FitToPagesWide ? 1 : 0);
    FOut.U16(setup.FitToPagesTall ? 1 : 0);
    // Portrait is the set bit, landscape the clear one. The last flag tells readers to use the
    // first page number given above, so it is set only when that differs from 1.
    FOut.U16((setup.Order == odOverThenDown ? 0x01 : 0) |
             (setup.Orientation == orPortrait ? 0x02 : 0) | (setup.BlackAndWhite ? 0x08 : 0) |
             (setup.Draft ? 0x10 : 0) | (setup.PrintNotes ? 0x20 : 0) |
             (setup.FirstPageNumber != 1 ? 0x80 : 0));
    FOut.U16(0);
    FOut.U16(0);
    FOut.F64(setup.HeaderMargin / 2.54);
    FOut.F64(setup.FooterMargin / 2.54);
    FOut.U16(static_cast<uint16_t>(setup.Copies));
    FOut.EndRecord();
    FOut.Record16(biff8::DEFCOLWIDTH, 8);
    // One record for each column, with the same first and last index; neighbours of equal width
    // aren't joined.
    for (int c = 0; c < sheet.GetColCount(); ++c) {
        const TVQXLSCol& col = sheet.GetCol(c);
        FOut.BeginRecord(biff8::COLINFO);
        FOut.U16(static_cast<uint16_t>(col.FIndex));
        FOut.U16(static_cast<uint16_t>(col.FIndex));
        FOut.U16(static_cast<uint16_t>(std::clamp(col.FWidth, 0, XLSMaxColumnWidth)));
        FOut.U16(FirstCellXF);
        FOut.U16(0);
        FOut.U16(0);
        FOut.EndRecord();
    }
    FOut.BeginRecord(biff8::DIMENSIONS);
    // The ends are one past the last row and column: rows 0 to 9 are written as 0 and 10. Rows
    // take 32 bits, columns 16.
    FOut.U32(empty ? 0 : static_cast<uint32_t>(area.Y0));
    FOut.U32(empty ? 0 : static_cast<uint32_t>(area.Y1 + 1));
    FOut.U16(empty ? 0 : static_cast<uint16_t>(area.X0));
    FOut.U16(empty ? 0 : static_cast<uint16_t>(area.X1 + 1));
    FOut.U16(0);
    FOut.EndRecord();

    std::vector<uint32_t> dbcells;
    WriteRows(sheet, ASheet, dbcells);
    // Entries are 4 bytes each, in block order, the order in which WriteRows collected the
    // offsets.
    for (size_t i = 0; i < dbcells.size(); ++i)
        FOut.PatchU32(indexEntries + 4 * i, dbcells[i]);

    FOut.BeginRecord(biff8::WINDOW2);
    // The two values differ in bit 9, the selected flag: just the first sheet is selected, which
    // agrees with the one selected tab in WINDOW1.
    FOut.U16(ASheet == 0 ? 0x06B6 : 0x04B6);
    FOut.U16(0);
    FOut.U16(0);
    FOut.U32(64);
    FOut.U16(0);
    FOut.U16(0);
    FOut.U32(0);
    FOut.EndRecord();
    FOut.BeginRecord(biff8::SELECTION);
    FOut.U8(3);
    FOut.U16(0);
    FOut.U16(0);
    FOut.U16(0);
    FOut.U16(1);
    FOut.U16(0);
    FOut.U16(0);
    FOut.U8(0);
    FOut.U8(0);
    FOut.EndRecord();

    std::vector<const TVQXLSCellArea*> merged;
    // Every range of more than one cell is a merged area; the blanks from WriteCells lie beneath
    // it.
    for (int r = 0; r < sheet.GetRangeCount(); ++r)
        if (!sheet.GetRange(r).CellArea().SingleCell())
            merged.push_back(&sheet.GetRange(r).CellArea());
    // A record holds a limited number of areas, so a longer list goes on in further MERGE records.
    // Without merged ranges none is written.
    for (size_t from = 0; from < merged.size(); from += biff8::MaxMergeAreas) {
        const size_t count = std::min(biff8::MaxMergeAreas, merged.size() - from);
        FOut.BeginRecord(biff8::MERGE);
        FOut.U16(static_cast<uint16_t>(count));
        for (size_t i = from; i < from + count; ++i) {
            FOut.U16(static_cast<uint16_t>(merged[i]->Y0));
            FOut.U16(static_cast<uint16_t>(merged[i]->Y1));
            FOut.U16(static_cast<uint16_t>(merged[i]->X0));
            FOut.U16(static_cast<uint16_t>(merged[i]->X1));
        }
        FOut.EndRecord();
    }
    FOut.BeginRecord(biff8::EOF_);
    FOut.EndRecord();
}

// The order is fixed: lists, globals, then sheets in index order. Moving the bytes out leaves the
// buffer without its content.
std::string TBookWriter::Write() {
    BuildLists();
    WriteGlobals();
    for (int s = 0; s < FBook.GetSheetCount(); ++s)
        WriteSheet(s);
    return std::move(FOut.Bytes());
}

} // namespace

// A new writer for each call, so palette, fonts and string numbers start afresh with every save.
std::string BuildBIFF8Workbook(const TVQXLSWorkbook& AWorkbook) {
    return TBookWriter(AWorkbook).Write();
}

void TVQXLSWorkbook::SaveToStream(TStream& AStream) const {
    // The whole stream is built in memory first, so an EXLSError for too many formats is raised
    // before anything reaches AStream.
    const std::string stream = BuildBIFF8Workbook(*this);
    WriteCompoundFile(AStream, "Workbook", stream, WorkbookClassId);
}

} // namespace vq
