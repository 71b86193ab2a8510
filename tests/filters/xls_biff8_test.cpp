// The BIFF8 workbook stream and its compound file, record by record and byte for byte.
#include "kolvex/filters/xls/biff8book_p.h"
#include "kolvex/filters/xls/biff8records_p.h"
#include "kolvex/filters/xls/compoundfile_p.h"
#include "kolvex/filters/xls/xlsmodel.h"
#include "kolvex/platform/stream.h"
#include "xls_test_util.h"

#include <gtest/gtest.h>

namespace vq {
namespace {

using namespace xlstest;

// A workbook of one sheet whose ranges are made by hand.
struct TBook {
    // Book must stay declared before Sheet: members are initialised in declaration order, and
    // Sheet's initialiser calls Book.NewSheet(), which needs a constructed workbook.
    TVQXLSWorkbook Book;
    TVQXLSWorksheet& Sheet = Book.NewSheet();
    // Corners are zero based and inclusive, column before row, so {2, 1, 4, 2} covers columns 2 to
    // 4 of rows 1 to 2. Columns and rows from 0 up to the far corner are made as well, which gives
    // gaps in the sheet their own row entries. Every call puts those rows back to height 20, so a
    // test that wants another height must set it after its last Add.
    TVQXLSRange& Add(TVQXLSCellArea A, const AnsiString& AText = "x") {
        auto range = Sheet.NewRange(A.X0, A.Y0, A.X1, A.Y1);
        range->SetValue(AText);
        for (int32_t c = 0; c <= A.X1; ++c)
            Sheet.FindCol(c, true);
        for (int32_t r = 0; r <= A.Y1; ++r)
            Sheet.FindRow(r, true)->FHeight = 20;
        // The sheet takes ownership and the local pointer is spent; the returned reference lets a
        // test set a font or decoration on the range before the workbook is built.
        return Sheet.AddRange(std::move(range));
    }
    // Builds the stream anew on every call, so changes made to Book or Sheet between two calls
    // show up in the second result.
    std::vector<TRecord> Records() const { return xlstest::Records(BuildBIFF8Workbook(Book)); }
};

// The records of the globals, up to their EOF.
std::vector<TRecord> Globals(const std::vector<TRecord>& ARecords) {
    std::vector<TRecord> globals;
    for (const TRecord& r : ARecords) {
        globals.push_back(r);
        // The first EOF closes the globals and is kept in the result. Later EOF records belong to
        // sheets, so going on would mix sheet records into the list.
        if (r.Id == biff8::EOF_) break;
    }
    return globals;
}

// Order and repeats are kept, so a comparison also checks how many FONT and XF records stand in a
// row.
std::vector<uint16_t> Ids(const std::vector<TRecord>& ARecords) {
    std::vector<uint16_t> ids;
    for (const TRecord& r : ARecords)
        ids.push_back(r.Id);
    return ids;
}

TEST(CompoundFile, TheTableCoversEverySectorAndDifatSectorsHoldFatSectorsPastTheHeader) {
    struct TRow {
        uint64_t Bytes;
        uint32_t Stream, Fat, Difat;
    };
    // A FAT sector holds 512 / 4 = 128 entries and must also describe itself, the DIFAT sectors
    // and the directory. 126 stream sectors + 1 FAT + 1 directory fill it exactly; one more stream
    // sector needs a second. Likewise 13842 + 109 + 1 = 13952 = 109 * 128. In the last row, 1575 -
    // 109 = 1466 FAT sectors are left for the DIFAT, and 1466 / 127 rounds up to 12.
    const TRow rows[] = {
        {100, 8, 1, 0},         // padded to the mini stream cutoff
        {126 * 512, 126, 1, 0}, // all 128 entries of one FAT sector in use
        {127 * 512, 127, 2, 0},
        {128 * 512 - 1, 128, 2, 0},
        {13842 * 512, 13842, 109, 0}, // the most the header's 109 entries describe
        {13843 * 512, 13843, 110, 1},
        {200000 * 512, 200000, 1575, 12},
    };
    for (const TRow& row : rows) {
        const TVQCompoundLayout l = CompoundLayout(row.Bytes);
        EXPECT_EQ(l.StreamSectors, row.Stream) << row.Bytes;
        EXPECT_EQ(l.FatSectors, row.Fat) << row.Bytes;
        EXPECT_EQ(l.DifatSectors, row.Difat) << row.Bytes;
        // These two bounds hold whatever the exact counts: the FAT has an entry for every sector,
        // and the header and DIFAT together have a slot for every FAT sector. A DIFAT sector gives
        // 127 slots, not 128, because its last one links to the next DIFAT sector.
        EXPECT_GE(uint64_t(l.FatSectors) * 128, l.TotalSectors()) << row.Bytes;
        EXPECT_GE(109 + uint64_t(l.DifatSectors) * 127, l.FatSectors) << row.Bytes;
    }
}

// The header takes the first 512 bytes and is not counted as a sector, so sector s starts at byte
// 512 * (s + 1). That puts the FAT, sector 8, at 512 * 9 and the directory, sector 9, at 512 * 10.
TEST(CompoundFile, HeaderFatAndDirectoryOfASmallStream) {
    const uint8_t clsid[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    TMemoryStream out;
    WriteCompoundFile(out, "Workbook", std::string(1000, 'w'), clsid);
    std::string f(static_cast<size_t>(out.GetSize()), '\0');
    // Writing leaves the position at the end of the stream, so it must go back to the start before
    // the bytes are read.
    out.Seek(0, soBeginning);
    out.ReadBuffer(f.data(), static_cast<int64_t>(f.size()));
    // Header, 8 stream sectors (4,096 bytes), one FAT sector, one directory sector.
    ASSERT_EQ(f.size(), 512u * 11);
    EXPECT_EQ(f.substr(0, 8), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    EXPECT_EQ(U16(f, 24), 0x003E);
    EXPECT_EQ(U16(f, 26), 3);
    EXPECT_EQ(U16(f, 28), 0xFFFE);
    // The sector size is stored as a power of two: 2^9 = 512.
    EXPECT_EQ(U16(f, 30), 9);
    EXPECT_EQ(U32(f, 44), 1u); // FAT sectors
    EXPECT_EQ(U32(f, 48), 9u); // the directory after 8 stream sectors and the FAT
    EXPECT_EQ(U32(f, 56), 4096u);
    EXPECT_EQ(U32(f, 60), cfb::EndOfChain);
    EXPECT_EQ(U32(f, 68), cfb::EndOfChain); // no DIFAT
    // The header's list of FAT sectors starts here: its first slot names sector 8 and the next one
    // is unused.
    EXPECT_EQ(U32(f, 76), 8u);
    EXPECT_EQ(U32(f, 80), cfb::FreeSect);
    EXPECT_EQ(f.substr(512, 1000), std::string(1000, 'w'));
    EXPECT_EQ(f.substr(1512, 3096), std::string(3096, '\0'));
    const size_t fat = 512 * 9;
    // An entry holds the number of the sector that follows in the chain, so the stream runs 0, 1,
    // ... 7 and ends there. The FAT sector has its own mark instead of a link, and the directory
    // is a chain of one.
    for (uint32_t s = 0; s < 7; ++s)
        EXPECT_EQ(U32(f, fat + 4 * s), s + 1);
    EXPECT_EQ(U32(f, fat + 4 * 7), cfb::EndOfChain);
    EXPECT_EQ(U32(f, fat + 4 * 8), cfb::FatSect);
    EXPECT_EQ(U32(f, fat + 4 * 9), cfb::EndOfChain);
    EXPECT_EQ(U32(f, fat + 4 * 10), cfb::FreeSect);
    const size_t dir = 512 * 10;
    // Directory entries are 128 bytes, and the name length at offset 64 counts bytes of 16-bit
    // characters with the closing zero: (10 + 1) * 2 = 22 here, (8 + 1) * 2 = 18 for "Workbook".
    EXPECT_EQ(U16(f, dir + 64), 22); // "Root Entry" and its zero
    EXPECT_EQ(f[dir + 66], 5);
    EXPECT_EQ(U32(f, dir + 76), 1u); // child: the stream
    EXPECT_EQ(f.substr(dir + 80, 16), std::string(reinterpret_cast<const char*>(clsid), 16));
    EXPECT_EQ(U32(f, dir + 116), cfb::EndOfChain);
    EXPECT_EQ(U16(f, dir + 128), 'W');
    EXPECT_EQ(U16(f, dir + 128 + 64), 18);
    EXPECT_EQ(f[dir + 128 + 66], 2);
    EXPECT_EQ(U32(f, dir + 128 + 116), 0u);
    EXPECT_EQ(U32(f, dir + 128 + 120), 4096u); // the padded size
    // Entry 2 is unused, yet its link must say NoStream: a plain zero would name entry 0, the
    // root.
    EXPECT_EQ(U32(f, dir + 256 + 68), cfb::NoStream);
}

TEST(CompoundFile, AStreamPastTheHeadersTableGetsADifatSector) {
    const uint8_t clsid[16] = {};
    const uint32_t n = 13843;
    TMemoryStream out;
    WriteCompoundFile(out, "Workbook", std::string(size_t(n) * 512, 'w'), clsid);
    std::string f(static_cast<size_t>(out.GetSize()), '\0');
    out.Seek(0, soBeginning);
    out.ReadBuffer(f.data(), static_cast<int64_t>(f.size()));
    // Header, stream, 110 FAT sectors, one DIFAT sector and one directory sector, in that order.
    // The FAT therefore takes sectors n to n + 109, the DIFAT is n + 110 and the directory n +
    // 111.
    ASSERT_EQ(f.size(), 512u * (1 + n + 110 + 1 + 1));
    EXPECT_EQ(U32(f, 44), 110u);
    EXPECT_EQ(U32(f, 68), n + 110); // first DIFAT sector
    EXPECT_EQ(U32(f, 72), 1u);
    // Slot 108 is the last of the header's 109, so the FAT sector after it, n + 109, has to be
    // listed in the DIFAT sector.
    EXPECT_EQ(U32(f, 76 + 4 * 108), n + 108);
    const size_t difat = 512 * (1 + size_t(n) + 110);
    EXPECT_EQ(U32(f, difat), n + 109); // the 110th FAT sector
    EXPECT_EQ(U32(f, difat + 4), cfb::FreeSect);
    EXPECT_EQ(U32(f, difat + 508), cfb::EndOfChain);
    // The FAT sectors lie next to each other from sector n on, so s / 128 picks the FAT sector and
    // s % 128 the entry in it; the 1 skips the header.
    auto fatEntry = [&](uint32_t s) {
        return U32(f, 512 * (1 + size_t(n) + s / 128) + 4 * (s % 128));
    };
    EXPECT_EQ(fatEntry(n - 1), cfb::EndOfChain);
    EXPECT_EQ(fatEntry(n + 109), cfb::FatSect);
    EXPECT_EQ(fatEntry(n + 110), cfb::DifSect);
    EXPECT_EQ(fatEntry(n + 111), cfb::EndOfChain); // the directory
    EXPECT_EQ(U32(f, 48), n + 111);
}

TEST(BIFF8Workbook, GlobalsInOrderWithOneStyleAndStringsOnlyWhenThereAreAny) {
    TBook strings;
    strings.Add({0, 0, 0, 0}, "text");
    // The list is compared whole, so it fixes the counts too: four fonts, and seventeen XF records
    // of which the last is the format of the one cell.
    const std::vector<uint16_t> expected = {biff8::BOF,
                                            biff8::INTERFACEHDR,
                                            biff8::MMS,
                                            biff8::INTERFACEEND,
                                            biff8::WRITEACCESS,
                                            biff8::CODEPAGE,
                                            biff8::DSF,
                                            biff8::EXCEL9FILE,
                                            biff8::TABID,
                                            biff8::FNGROUPCOUNT,
                                            biff8::WINDOWPROTECT,
                                            biff8::PROTECT,
                                            biff8::PASSWORD,
                                            biff8::PROT4REV,
                                            biff8::PROT4REVPASS,
                                            biff8::WINDOW1,
                                            biff8::BACKUP,
                                            biff8::HIDEOBJ,
                                            biff8::DATEMODE,
                                            biff8::PRECISION,
                                            biff8::REFRESHALL,
                                            biff8::BOOKBOOL,
                                            biff8::FONT,
                                            biff8::FONT,
                                            biff8::FONT,
                                            biff8::FONT,
                                            biff8::XF,
                                            biff8::XF,
                                            biff8::XF,
                                            biff8::XF,
                                            biff8::XF,
                                            biff8::XF,
                                            biff8::XF,
                                            biff8::XF,
                                            biff8::XF,
                                            biff8::XF,
                                            biff8::XF,
                                            biff8::XF,
                                            biff8::XF,
                                            biff8::XF,
                                            biff8::XF,
                                            biff8::XF,
                                            biff8::XF,
                                            biff8::STYLE,
                                            biff8::USESELFS,
                                            biff8::BOUNDSHEET,
                                            biff8::COUNTRY,
                                            biff8::SST,
                                            biff8::EXTSST,
                                            biff8::EOF_};
    const auto globals = Globals(strings.Records());
    EXPECT_EQ(Ids(globals), expected);
    // The Normal style, built in, on the style XF 0.
    EXPECT_EQ(RecordsWithId(globals, biff8::STYLE)[0].Data, std::string("\x00\x80\x00\xFF", 4));
    // The one cell format after the default one is XF 16.
    const auto all = strings.Records();
    // Cell records begin with row, column and XF index, two bytes each, so the XF index is at
    // offset 4.
    EXPECT_EQ(U16(RecordsWithId(all, biff8::LABELSST)[0].Data, 4), 16);

    TBook numbers;
    // With this set, text that reads as a number or date is written as a NUMBER record. Left
    // unset, as in the first book, cell text goes to the string table.
    numbers.Book.SetFindValueCells(true);
    numbers.Add({0, 0, 0, 0}, "12.5");
    const auto noStrings = numbers.Records();
    EXPECT_TRUE(RecordsWithId(noStrings, biff8::SST).empty());
    EXPECT_TRUE(RecordsWithId(noStrings, biff8::EXTSST).empty());
    const auto number = RecordsWithId(noStrings, biff8::NUMBER);
    ASSERT_EQ(number.size(), 1u);
    EXPECT_EQ(F64(number[0].Data, 6), 12.5);
}

TEST(BIFF8Workbook, FontsFormatsAndCellFormats) {
    TBook b;
    b.Book.SetFindValueCells(true);
    TVQXLSFont bold;
    bold.Name = "Times New Roman";
    bold.Size = 12;
    bold.Style = mfsBold | mfsItalic;
    TVQXLSFont navy;
    navy.Color = {0, 0, 128};
    b.Add({0, 0, 0, 0}, "plain");
    b.Add({1, 0, 1, 0}, "bold").SetFont(bold);
    b.Add({2, 0, 2, 0}, "31/12/2023");
    b.Add({3, 0, 3, 0}, "plain too");
    b.Add({4, 0, 4, 0}, "navy").SetFont(navy);
    const auto records = b.Records();
    const auto fonts = RecordsWithId(records, biff8::FONT);
    // The four fonts at the start plus bold and navy; the plain cells add none. New fonts are
    // appended in order of use, so bold is record 4 and navy record 5.
    ASSERT_EQ(fonts.size(), 6u);
    EXPECT_EQ(U16(fonts[0].Data, 0), 200); // 10 points
    EXPECT_EQ(U16(fonts[0].Data, 6), 400); // normal
    EXPECT_EQ(U16(fonts[4].Data, 0), 240);
    EXPECT_EQ(U16(fonts[4].Data, 2), 0x0002);                           // italic
    EXPECT_EQ(U16(fonts[4].Data, 6), 700);                              // bold
    EXPECT_EQ(fonts[4].Data.substr(14, 2), std::string("\x0F\x01", 2)); // 15 characters, 16-bit
    EXPECT_EQ(U16(fonts[4].Data, 16), 'T');
    // A colour index is the palette position plus 8, so position 10 is written as 18.
    EXPECT_EQ(U16(fonts[5].Data, 4), 18); // navy: palette position 10, no palette change
    EXPECT_TRUE(RecordsWithId(records, biff8::PALETTE).empty());

    const auto formats = RecordsWithId(records, biff8::FORMAT);
    ASSERT_EQ(formats.size(), 1u);
    EXPECT_EQ(U16(formats[0].Data, 0), 164); // past the built-in formats
    EXPECT_EQ(U16(formats[0].Data, 2), 12);

    // XF 15 the default, then plain (16), bold (17), date (18), navy (19); plain too shares 16.
    const auto xfs = RecordsWithId(records, biff8::XF);
    ASSERT_EQ(xfs.size(), 20u);
    EXPECT_EQ(U16(xfs[17].Data, 0), 5); // font list position 4 is index 5
    EXPECT_EQ(U16(xfs[18].Data, 2), 164);
    EXPECT_EQ(U16(xfs[19].Data, 0), 6);
    const auto cells = RecordsWithId(records, biff8::LABELSST);
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(U16(cells[0].Data, 4), 16);
    // The date went to a NUMBER record, so the string cells are plain, bold, plain too and navy,
    // and entry 2 is "plain too".
    EXPECT_EQ(U16(cells[2].Data, 4), 16);
    const auto date = RecordsWithId(records, biff8::NUMBER);
    ASSERT_EQ(date.size(), 1u);
    EXPECT_EQ(U16(date[0].Data, 4), 18);
    // The date is stored as a day number: 45291 is 31 December 2023, one less than 45292 for 1
    // January 2024.
    EXPECT_EQ(F64(date[0].Data, 6), 45291);
}

// The value stands only in the top left cell, row 1, column 2. The other cells are blanks with the
// same XF: columns 3 to 4 in row 1 and 2 to 4 in row 2. A MULBLANK has 6 fixed bytes plus 2 per
// column, hence 10 and 12 bytes.
TEST(BIFF8Workbook, MergedRangeHasItsValueBlanksAndOneMergeArea) {
    TBook b;
    b.Add({2, 1, 4, 2}, "merged");
    const auto records = b.Records();
    const auto label = RecordsWithId(records, biff8::LABELSST);
    ASSERT_EQ(label.size(), 1u);
    EXPECT_EQ(U16(label[0].Data, 0), 1);
    EXPECT_EQ(U16(label[0].Data, 2), 2);
    const uint16_t xf = U16(label[0].Data, 4);
    const auto blanks = RecordsWithId(records, biff8::MULBLANK);
    ASSERT_EQ(blanks.size(), 2u);
    // rw, first column, one XF per column, last column.
    EXPECT_EQ(blanks[0].Data.size(), 10u);
    EXPECT_EQ(U16(blanks[0].Data, 0), 1);
    EXPECT_EQ(U16(blanks[0].Data, 2), 3);
    EXPECT_EQ(U16(blanks[0].Data, 4), xf);
    EXPECT_EQ(U16(blanks[0].Data, 8), 4);
    EXPECT_EQ(blanks[1].Data.size(), 12u);
    EXPECT_EQ(U16(blanks[1].Data, 0), 2);
    EXPECT_EQ(U16(blanks[1].Data, 2), 2);
    EXPECT_EQ(U16(blanks[1].Data, 10), 4);
    const auto merge = RecordsWithId(records, biff8::MERGE);
    ASSERT_EQ(merge.size(), 1u);
    // Little-endian words: one area, rows 1 to 2, columns 2 to 4. Rows come first here, unlike in
    // TVQXLSCellArea. The explicit length is needed because the literal contains zero bytes.
    EXPECT_EQ(merge[0].Data, std::string("\x01\x00\x01\x00\x02\x00\x02\x00\x04\x00", 10));
    const auto xfs = RecordsWithId(records, biff8::XF);
    EXPECT_EQ(U16(xfs[xf].Data, 8), 0x7C20); // the merge bit
    EXPECT_EQ(U16(xfs[15].Data, 8), 0x0000);
}

TEST(BIFF8Workbook, BordersAndFillOfAHostsRangeGoIntoItsCellFormat) {
    TBook b;
    TVQXLSCellDecoration& d = b.Add({0, 0, 0, 0}).Decoration();
    d.FBorders[bdEdgeLeft] = {{255, 0, 0}, lsThin, weThin};      // red: index 10
    d.FBorders[bdEdgeBottom] = {{0, 0, 128}, lsDouble, weThick}; // navy: index 18
    d.FFillPattern = fpSolid;
    d.FForegroundColor = {255, 255, 0}; // yellow: index 13
    b.Add({1, 0, 1, 0});                // no decoration: the plain cell format
    const auto xfs = RecordsWithId(b.Records(), biff8::XF);
    ASSERT_EQ(xfs.size(), 18u);
    const std::string& x = xfs[16].Data;
    // The four line styles take four bits each, with left in the lowest and bottom in the highest,
    // so the unset right and top leave zeros between them.
    EXPECT_EQ(U16(x, 10), lsThin | lsDouble << 12);
    EXPECT_EQ(U16(x, 12), 10);                  // left colour; right has no line
    EXPECT_EQ(U32(x, 14), 18u << 7 | 1u << 26); // bottom colour, solid fill
    EXPECT_EQ(U16(x, 18), 13 | 8 << 7);
    EXPECT_EQ(U16(xfs[17].Data, 10), 0);
    EXPECT_EQ(U32(xfs[17].Data, 14), 0u);
    // Without a fill both colour fields hold index 8: 8 | 8 << 7 = 0x0408. The filled cell above
    // replaces only the lower one, with 13.
    EXPECT_EQ(U16(xfs[17].Data, 18), 0x0408);
}

TEST(BIFF8Workbook, MergeRecordsCarryAtMost1026Areas) {
    TBook b;
    // Every range spans two columns of its own even row, so it is a real merge and touches no
    // other. 1030 areas split into 1026 and 4, and the second record starts with range 1026, in
    // row 2 * 1026.
    for (int i = 0; i < 1030; ++i)
        b.Add({0, 2 * i, 1, 2 * i});
    const auto merges = RecordsWithId(b.Records(), biff8::MERGE);
    ASSERT_EQ(merges.size(), 2u);
    EXPECT_EQ(U16(merges[0].Data, 0), 1026);
    EXPECT_EQ(merges[0].Data.size(), 2u + 8 * 1026);
    EXPECT_EQ(U16(merges[1].Data, 0), 4);
    EXPECT_EQ(U16(merges[1].Data, 2), 2 * 1026);
}

TEST(BIFF8Workbook, LongStringsContinueWithTheOptionByteAndBucketsFollowTheCount) {
    TBook b;
    const AnsiString longText(5000, 'a');
    b.Add({0, 0, 0, 0}, "short");
    b.Add({1, 0, 1, 0}, longText);
    b.Add({2, 0, 2, 0}, "after");
    // The stream is built once and parsed from that copy, because EXTSST is checked against record
    // offsets in it.
    const std::string stream = BuildBIFF8Workbook(b.Book);
    const auto records = Records(stream);
    size_t at = 0;
    while (records[at].Id != biff8::SST)
        ++at;
    const TRecord& sst = records[at];
    const TRecord& cont = records[at + 1];
    ASSERT_EQ(cont.Id, biff8::CONTINUE);
    EXPECT_EQ(U32(sst.Data, 0), 3u);
    EXPECT_EQ(U32(sst.Data, 4), 3u);
    EXPECT_EQ(sst.Data.size(), 8224u);
    // "short": count 5, option 1, ten bytes; then the long string's count and option.
    EXPECT_EQ(U16(sst.Data, 8), 5);
    EXPECT_EQ(U16(sst.Data, 21), 5000);
    EXPECT_EQ(sst.Data[23], 1);
    // The table's two counts take 8 bytes, "short" 2 + 1 + 10 = 13, and the long string's count
    // and option 3, so its characters start at 24. (8224 - 24) / 2 = 4100 fit and 900 go on in
    // CONTINUE after a repeated option byte. "after" then adds 3 + 10 bytes.
    const size_t firstPart = (8224 - 24) / 2;
    EXPECT_EQ(cont.Data[0], 1);
    EXPECT_EQ(cont.Data.size(), 1 + 2 * (5000 - firstPart) + 3 + 10);
    EXPECT_EQ(U16(cont.Data, 1 + 2 * (5000 - firstPart)), 5); // "after"
    const TRecord& ext = records[at + 2];
    ASSERT_EQ(ext.Id, biff8::EXTSST);
    EXPECT_EQ(U16(ext.Data, 0), 8);
    ASSERT_EQ(ext.Data.size(), 10u);
    // A bucket gives its first string's place twice: as a position in the whole stream, and from
    // the start of the SST record. Both include the 4-byte record header and the 8 bytes of
    // counts, which makes 12.
    EXPECT_EQ(U32(ext.Data, 2), sst.Offset + 12); // the first string's count
    EXPECT_EQ(U16(ext.Data, 6), 12);

    // A cell holds at most 32,767 characters.
    TBook huge;
    huge.Add({0, 0, 0, 0}, AnsiString(40000, 'q'));
    const auto hugeSst = RecordsWithId(huge.Records(), biff8::SST);
    ASSERT_EQ(hugeSst.size(), 1u);
    EXPECT_EQ(U16(hugeSst[0].Data, 8), 32767);

    TBook many;
    for (int i = 0; i < 2000; ++i)
        many.Add({0, i, 0, i}, std::to_string(i));
    const auto ext2 = RecordsWithId(many.Records(), biff8::EXTSST);
    ASSERT_EQ(ext2.size(), 1u);
    // 2000 / 128 is 15.6, so a bucket takes 16 strings, and 2000 / 16 = 125 buckets of 8 bytes
    // follow the 2-byte size. The three strings above show 8 as the size for a small table.
    EXPECT_EQ(U16(ext2[0].Data, 0), 16); // 2,000 strings in at most 128 buckets
    EXPECT_EQ(ext2[0].Data.size(), 2u + 8 * 125);
}

TEST(BIFF8Workbook, WriteAccessSetupHeadersAndLimits) {
    TBook b;
    b.Book.SetUserName(std::string(80, 'u'));
    b.Book.GetPageSetup().CenterHeader = "Title";
    b.Book.GetPageSetup().LeftFooter = std::string(300, 'f');
    TVQXLSRange& r = b.Add({0, 0, 0, 1});
    (void)r;
    // These come after Add, which would set the height back to 20. 1000 pixels would be 15000
    // twips, past the row limit of 8192, and the width is likewise chosen to exceed the column
    // limit of 65280.
    b.Sheet.FindRow(1, false)->FHeight = 1000;
    b.Sheet.FindCol(0, false)->FWidth = 100000;
    const auto records = b.Records();
    const auto access = RecordsWithId(records, biff8::WRITEACCESS);
    ASSERT_EQ(access.size(), 1u);
    ASSERT_EQ(access[0].Data.size(), 112u);
    // The record is always 112 bytes: a 2-byte count, an option byte and 16-bit characters. (112 -
    // 3) / 2 leaves room for 54 of the 80 characters, and the one byte left over is filled with a
    // space.
    EXPECT_EQ(U16(access[0].Data, 0), 54);
    EXPECT_EQ(access[0].Data[2], 1);
    EXPECT_EQ(access[0].Data[111], ' ');
    const auto setup = RecordsWithId(records, biff8::SETUP);
    ASSERT_EQ(setup.size(), 1u);
    EXPECT_EQ(U16(setup[0].Data, 0), 9);       // A4
    EXPECT_EQ(U16(setup[0].Data, 10), 0x0002); // portrait, nothing else
    const auto header = RecordsWithId(records, biff8::HEADER);
    ASSERT_EQ(header.size(), 1u);
    EXPECT_EQ(U16(header[0].Data, 0), 7); // "&CTitle", 16-bit count
    EXPECT_EQ(U16(header[0].Data, 3), '&');
    const auto footer = RecordsWithId(records, biff8::FOOTER);
    ASSERT_EQ(footer.size(), 1u);
    // The section code "&L" and 300 characters make 302, cut to 255.
    EXPECT_EQ(U16(footer[0].Data, 0), 255);
    const auto rows = RecordsWithId(records, biff8::ROW);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(U16(rows[0].Data, 6), 300);  // 20 pixels, 15 twips each
    EXPECT_EQ(U16(rows[1].Data, 6), 8192); // clamped
    EXPECT_EQ(U16(rows[0].Data, 12), 0x0140);
    const auto cols = RecordsWithId(records, biff8::COLINFO);
    ASSERT_EQ(cols.size(), 1u);
    EXPECT_EQ(U16(cols[0].Data, 4), 65280);

    TVQBIFF8Buffer buffer;
    buffer.BeginRecord(biff8::MULBLANK);
    // One byte over the 8224 a record may hold. Filling the buffer is allowed; the size is checked
    // when the record is ended.
    buffer.Zeros(8225);
    EXPECT_THROW(buffer.EndRecord(), EXLSError);
}

TEST(BIFF8Workbook, ColoursOutsideThePaletteReplaceFreeEntriesThenTakeTheNearest) {
    TBook b;
    // 32 entries are neither standard colours nor used: 32 new colours fit, the 33rd does not.
    for (int i = 0; i < 33; ++i) {
        TVQXLSFont font;
        font.Color = {static_cast<uint8_t>(1 + i), 2, 3};
        b.Add({0, i, 0, i}).SetFont(font);
    }
    // Close to the standard red but not equal to it. It comes after the free entries have run out,
    // so it has to settle for an existing colour.
    TVQXLSFont nearRed;
    nearRed.Color = {250, 4, 4};
    b.Add({0, 33, 0, 33}).SetFont(nearRed);
    const auto records = b.Records();
    const auto palette = RecordsWithId(records, biff8::PALETTE);
    ASSERT_EQ(palette.size(), 1u);
    ASSERT_EQ(palette[0].Data.size(), 2u + 4 * 56);
    const auto fonts = RecordsWithId(records, biff8::FONT);
    ASSERT_EQ(fonts.size(), 4u + 34);
    // The first new colour goes to position 16 (index 24), the first that is not standard;
    // positions 24 to 31 repeat standard colours, so the ninth goes to 32 (index 40).
    EXPECT_EQ(U16(fonts[4].Data, 4), 24);
    EXPECT_EQ(palette[0].Data.substr(2 + 4 * 16, 4), std::string("\x01\x02\x03\x00", 4));
    EXPECT_EQ(U16(fonts[12].Data, 4), 40);
    // The 32 free entries are positions 16 to 23 and 32 to 55. The 32nd new colour, in font record
    // 4 + 31 = 35, takes the last one, position 55, index 63.
    EXPECT_EQ(U16(fonts[35].Data, 4), 63);
    // The 33rd takes the nearest colour, (32, 2, 3), never white.
    EXPECT_EQ(U16(fonts[36].Data, 4), 63);
    const uint16_t red = U16(fonts[37].Data, 4);
    EXPECT_EQ(red, 10);
}

TEST(BIFF8Workbook, IndexAndDBCellsPointAtTheRowsAndCells) {
    TBook b;
    // Rows with r % 3 == 1 get no cells but still exist, since Add makes the rows above its range.
    // Row 69 has a cell, so there are 70 rows, in blocks of 32, 32 and 6. The varying first column
    // and width mix single cells with merged ones.
    for (int r = 0; r < 70; ++r)
        if (r % 3 != 1) b.Add({r % 4, r, r % 4 + (r % 2), r});
    const std::string stream = BuildBIFF8Workbook(b.Book);
    const auto records = Records(stream);
    // Keyed by where a record starts, so a stored offset that misses a record boundary is not
    // found. The pointers refer into records, which must stay unchanged while the map is used.
    std::map<size_t, const TRecord*> byOffset;
    for (const TRecord& r : records)
        byOffset[r.Offset] = &r;
    const auto boundsheet = RecordsWithId(records, biff8::BOUNDSHEET);
    ASSERT_EQ(boundsheet.size(), 1u);
    const size_t bof = U32(boundsheet[0].Data, 0);
    ASSERT_TRUE(byOffset.count(bof));
    EXPECT_EQ(byOffset[bof]->Id, biff8::BOF);
    EXPECT_EQ(U16(byOffset[bof]->Data, 2), 0x0010);
    const auto index = RecordsWithId(records, biff8::INDEX);
    ASSERT_EQ(index.size(), 1u);
    EXPECT_EQ(U32(index[0].Data, 4), 0u);
    EXPECT_EQ(U32(index[0].Data, 8), 70u);
    ASSERT_EQ(index[0].Data.size(), 16u + 4 * 3);
    int rowsSeen = 0;
    for (int block = 0; block < 3; ++block) {
        const size_t at = U32(index[0].Data, 16 + 4 * block);
        ASSERT_TRUE(byOffset.count(at)) << block;
        const TRecord& db = *byOffset[at];
        ASSERT_EQ(db.Id, biff8::DBCELL);
        // DBCELL stores how far back the block's first ROW record lies, followed by one 2-byte
        // offset per row, from which the row count below is worked out.
        const size_t firstRow = at - U32(db.Data, 0);
        ASSERT_TRUE(byOffset.count(firstRow));
        ASSERT_EQ(byOffset[firstRow]->Id, biff8::ROW);
        const size_t rows = (db.Data.size() - 4) / 2;
        size_t cell = firstRow + 20; // the second ROW record's start
        for (size_t i = 0; i < rows; ++i, ++rowsSeen) {
            // The offsets are relative and add up: the first counts from the second ROW record (4
            // header bytes + 16 of data = 20 past the first), later ones from the position reached
            // for the row before.
            cell += U16(db.Data, 4 + 2 * i);
            ASSERT_TRUE(byOffset.count(cell)) << block << " " << i;
            const TRecord& c = *byOffset[cell];
            // Row 31 is empty and the last of its block, so no cell can follow it there. The loop
            // step still runs after continue, so the row is counted in rowsSeen.
            if (c.Id == biff8::DBCELL) continue; // a row without cells
            EXPECT_TRUE(c.Id == biff8::LABELSST || c.Id == biff8::BLANK || c.Id == biff8::MULBLANK);
            const int row = block * 32 + static_cast<int>(i);
            if (row % 3 != 1) {
                EXPECT_EQ(U16(c.Data, 0), row) << "first cell of row " << row;
            }
        }
    }
    EXPECT_EQ(rowsSeen, 70);
}

} // namespace
} // namespace vq
