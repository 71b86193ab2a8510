// VQXLSFilter's workbook model: sheets of cell ranges with their columns, rows and page setup,
// the cell grid that the spreadsheet layout builds and the .xls and .xlsx writers both write.
#pragma once

#include "kolvex/filters/xls/xlsvalue.h"
#include "kolvex/metafile/metarecords.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/persistent.h"
#include "kolvex/platform/types.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace vq {

class TStream;
class TVQXLSWorkbook;
class TVQXLSWorksheet;

// A workbook that cannot be written: a page whose own grid is larger than a sheet, a record
// past its format's limit.
class EXLSError : public Exception {
public:
    using Exception::Exception;
};

// The limits of a BIFF8 sheet; the layout keeps every sheet inside them, also for .xlsx, so that
// both workbooks hold the same grid.
constexpr int32_t XLSMaxRows = 65536;
constexpr int32_t XLSMaxCols = 256;
constexpr int32_t XLSMaxTextLength = 32767;  // characters of one cell
constexpr int32_t XLSMaxHeaderLength = 255;  // characters of a header or footer
constexpr int32_t XLSMaxColumnWidth = 65280; // 1/256 of a character
constexpr int32_t XLSMaxRowHeightTwips = 8192;
constexpr int32_t XLSMaxTitleLength = 31;

struct TVQXLSCellArea {
    int32_t X0 = -1, Y0 = -1, X1 = -1, Y1 = -1;
    bool Empty() const { return X0 < 0 || Y0 < 0; }
    bool SingleCell() const { return X0 == X1 && Y0 == Y1; }
    friend bool operator==(const TVQXLSCellArea&, const TVQXLSCellArea&) = default;
};

enum TVQXLSCellDataType : uint8_t { ctNumber, ctString, ctDate, ctTime };
enum TVQXLSHorizontalAlignmentType : uint8_t {
    haGeneral,
    haLeft,
    haCenter,
    haRight,
    haFill,
    haJustify,
    haCenterAcrossSelection
};
enum TVQXLSVerticalAlignmentType : uint8_t { vaTop, vaCenter, vaBottom, vaJustify };
enum TVQXLSLineStyleType : uint8_t {
    lsNone,
    lsThin,
    lsMedium,
    lsDashed,
    lsDotted,
    lsThick,
    lsDouble,
    lsHair,
    lsMediumDashed,
    lsDashDot,
    lsMediumDashDot,
    lsDashDotDot,
    lsMediumDashDotDot,
    lsSlantedDashDot
};
enum TVQXLSWeightType : uint8_t { weHairline, weThin, weMedium, weThick };
enum TVQXLSBorderType {
    bdDiagonalDown,
    bdDiagonalUp,
    bdEdgeBottom,
    bdEdgeLeft,
    bdEdgeRight,
    bdEdgeTop
};
// The ordinals are the BIFF8 fill pattern codes.
enum TVQXLSFillPattern : uint8_t {
    fpNone,
    fpSolid,
    fpGray50,
    fpGray75,
    fpGray25,
    fpHorizontal,
    fpVertical,
    fpDown,
    fpUp,
    fpChecker,
    fpSemiGray75,
    fpLightHorizontal,
    fpLightVertical,
    fpLightDown,
    fpLightUp,
    fpGrid,
    fpCrissCross,
    fpGray16,
    fpGray8
};
enum TVQXLSOrderType { odDownThenOver, odOverThenDown };
enum TVQXLSOrientationType { orPortrait, orLandscape };
// The spreadsheet paper codes 0 (other) to 66; the named ones are those hosts mostly use.
using TVQXLSPaperSizeType = uint16_t;
constexpr TVQXLSPaperSizeType szPaperOther = 0, szPaperLetter = 1, szPaperLegal = 5, szPaperA3 = 8,
                              szPaperA4 = 9, szPaperA5 = 11, szPaperA3ExtraTransverse = 66;

// A cell font: what a FONT record or an .xlsx font holds.
struct TVQXLSFont {
    std::string Name = "Arial";
    int32_t Size = 10;    // points
    TVQMetaColor Color{}; // black
    uint8_t Style = 0;    // mfsBold, mfsItalic, mfsUnderline, mfsStrikeOut
    uint8_t Charset = 0;
    uint8_t Pitch = 0; // the pitch-and-family byte: 0 default, 1 fixed, 2 variable
    friend bool operator==(const TVQXLSFont&, const TVQXLSFont&) = default;
};
// The cell font of a recorded font.
TVQXLSFont XLSFontFromMeta(const TVQMetaFont& AFont);

struct TVQXLSBorder {
    TVQMetaColor Color{};
    TVQXLSLineStyleType LineStyle = lsNone;
    TVQXLSWeightType Weight = weHairline;
};

// Borders, fill and its colours: what a host may give a range; the layout never does, so a
// range holds them only once they are asked for.
struct TVQXLSCellDecoration {
    TVQXLSBorder FBorders[6];
    TVQXLSFillPattern FFillPattern = fpNone;
    TVQMetaColor FForegroundColor{}, FBackgroundColor{};
};

// Page setup of every sheet; Assign copies every field.
class TVQXLSPageSetup : public TPersistent {
public:
    std::string ClassName() const override { return "TVQXLSPageSetup"; }

    int32_t Copies = 1;
    int32_t Zoom = 100;
    int32_t FirstPageNumber = 1;
    bool FitToPagesWide = true, FitToPagesTall = true;
    bool CenterHorizontally = false, CenterVertically = false;
    bool BlackAndWhite = false, Draft = false, PrintNotes = false, PrintGridLines = false;
    double LeftMargin = 2.0, RightMargin = 2.0, TopMargin = 2.5, BottomMargin = 2.5; // cm
    double HeaderMargin = 0, FooterMargin = 0;                                       // cm
    std::string LeftHeader, CenterHeader, RightHeader; // host text (UTF-8)
    std::string LeftFooter, CenterFooter, RightFooter;
    TVQXLSOrderType Order = odDownThenOver;
    TVQXLSOrientationType Orientation = orPortrait;
    TVQXLSPaperSizeType PaperSize = szPaperA4;
    bool PrintHeaders = false;

    void Assign(const TVQXLSPageSetup& AOther) { *this = AOther; }
    // "&L" left, "&C" centre, "&R" right, each only when not empty.
    std::string HeaderText() const;
    std::string FooterText() const;
};

class TVQXLSCol {
public:
    int32_t FIndex = 0;
    int32_t FWidth = 2048; // 1/256 of a character width
    int32_t FX = 0;        // the widths of the columns listed before it
};

class TVQXLSRow {
public:
    int32_t FIndex = 0;
    int32_t FHeight = 17; // pixels at 96 per inch
    int32_t FY = 0;       // the heights of the rows listed before it
};

// One cell or a merged block: its area, the printed text, and what recognition made of it.
class TVQXLSRange {
public:
    // A text cell of no text in the default font, not yet on the sheet's list.
    explicit TVQXLSRange(TVQXLSWorksheet* AWorksheet);

    TVQXLSWorksheet* GetWorksheet() const { return FWorksheet; }
    TVQXLSCellArea& CellArea() { return FCellArea; }
    const TVQXLSCellArea& CellArea() const { return FCellArea; }

    // The text as printed (CR LF as LF), and for numbers and dates the value recognised in it
    // when the workbook looks for values. A join appends to the printed text, never to the
    // number's own digits.
    void SetValue(const AnsiString& AText);
    const AnsiString& GetValue() const { return FValue; }
    double GetNumber() const { return FNumber; }
    TVQXLSCellDataType GetDataType() const { return FDataType; }
    // The number format ("" for General).
    const std::string& GetFormat() const { return *FFormat; }
    void SetFormat(const std::string& AFormat);
    const TVQXLSFont& GetFont() const { return *FFont; }
    void SetFont(const TVQXLSFont& AFont);

    // Borders, fill pattern and colours: none, black, until Decoration() gives the range its
    // own.
    const TVQXLSCellDecoration& GetDecoration() const;
    TVQXLSCellDecoration& Decoration();

    TVQXLSHorizontalAlignmentType FHorizontalAlignment = haGeneral;
    TVQXLSVerticalAlignmentType FVerticalAlignment = vaBottom;
    bool FWrapText = false;
    uint8_t FRotation = 0;

private:
    TVQXLSCellDataType FDataType = ctString;
    TVQXLSCellArea FCellArea;
    TVQXLSWorksheet* FWorksheet;
    AnsiString FValue;
    double FNumber = 0;
    const std::string* FFormat;
    const TVQXLSFont* FFont;
    std::unique_ptr<TVQXLSCellDecoration> FDecoration;
};

class TVQXLSWorksheet {
public:
    explicit TVQXLSWorksheet(TVQXLSWorkbook* AWorkbook);

    TVQXLSWorkbook* GetWorkbook() const { return FWorkbook; }
    const std::string& GetTitle() const { return FTitle; }
    // Keeps the first 31 characters, blanks trimmed.
    void SetTitle(const std::string& AValue);
    const TVQXLSCellArea& GetCellArea() const { return FCellArea; }
    int GetIndex() const;

    // The column or row of that index; with ACreate a missing one is appended (and the cell area
    // widened), else nullptr.
    TVQXLSCol* FindCol(int32_t AIndex, bool ACreate);
    TVQXLSRow* FindRow(int32_t AIndex, bool ACreate);
    const TVQXLSRow* FindRow(int32_t AIndex) const;
    int GetColCount() const { return static_cast<int>(FCols.size()); }
    int GetRowCount() const { return static_cast<int>(FRows.size()); }
    const TVQXLSCol& GetCol(int AIndex) const { return *FCols[static_cast<size_t>(AIndex)]; }
    const TVQXLSRow& GetRow(int AIndex) const { return *FRows[static_cast<size_t>(AIndex)]; }

    // A range of this sheet with the area given, not yet added.
    std::unique_ptr<TVQXLSRange> NewRange(int32_t X0, int32_t Y0, int32_t X1, int32_t Y1);
    // Appends the range, widens the cell area and indexes it by its rows.
    TVQXLSRange& AddRange(std::unique_ptr<TVQXLSRange> ARange);
    // Settles the new range against the ranges it shares cells with, from the last added to the
    // first. Answers false when the range was joined into an older one (then it is not to be
    // added). Areas only shrink, never invert, and afterwards no two ranges share a cell.
    bool SolveConflicts(TVQXLSRange& ARange);
    int GetRangeCount() const { return static_cast<int>(FRanges.size()); }
    const TVQXLSRange& GetRange(int AIndex) const { return FRanges[static_cast<size_t>(AIndex)]; }
    TVQXLSRange& GetRange(int AIndex) { return FRanges[static_cast<size_t>(AIndex)]; }
    // The ranges (indexes) that cover row ARow, in the order they were added.
    const std::vector<int32_t>& RangesInRow(int32_t ARow) const;

private:
    void Widen(const TVQXLSCellArea& AArea);
    void Split(TVQXLSRange& AOlder, TVQXLSRange& ANewer);

    TVQXLSWorkbook* FWorkbook;
    std::string FTitle;
    std::deque<TVQXLSRange> FRanges;               // no allocation of its own per range
    std::vector<std::unique_ptr<TVQXLSCol>> FCols; // by index
    std::vector<std::unique_ptr<TVQXLSRow>> FRows; // by index
    std::vector<std::vector<int32_t>> FRowRanges;  // per row: the ranges covering it
    std::vector<int32_t> FCandidates;              // SolveConflicts' scratch list
    TVQXLSCellArea FCellArea;
};

class TVQXLSWorkbook {
public:
    TVQXLSWorkbook();
    ~TVQXLSWorkbook();

    const std::string& GetUserName() const { return FUserName; }
    // Trimmed and cut to 66 characters.
    void SetUserName(const std::string& AValue);
    TVQXLSPageSetup& GetPageSetup() { return FPageSetup; }
    const TVQXLSPageSetup& GetPageSetup() const { return FPageSetup; }
    bool GetFindValueCells() const { return FFindValueCells; }
    void SetFindValueCells(bool AValue) { FFindValueCells = AValue; }
    // How numbers and dates are written where values are looked for; taken from the format
    // settings when the workbook is made.
    const TVQXLSValueSyntax& GetValueSyntax() const { return FValueSyntax; }
    void SetValueSyntax(const TVQXLSValueSyntax& AValue) { FValueSyntax = AValue; }

    // A new sheet titled by NewSheetTitle.
    TVQXLSWorksheet& NewSheet();
    TVQXLSWorksheet& GetWorkSheet(int AIndex) const {
        return *FSheets[static_cast<size_t>(AIndex)];
    }
    int GetSheetCount() const { return static_cast<int>(FSheets.size()); }
    int IndexOf(const TVQXLSWorksheet* ASheet) const;
    // Removes every sheet (and the fonts and formats their ranges shared).
    void Clear();
    // LS_PageStr and the first number from the sheet count + 1 that no sheet carries.
    std::string NewSheetTitle() const;

    // The BIFF8 workbook in a compound file, at the stream's position.
    void SaveToStream(TStream& AStream) const;
    void SaveToFile(const std::string& AFileName) const;

    // Shared copies of fonts and formats, so that a range holds a pointer.
    const TVQXLSFont* InternFont(const TVQXLSFont& AFont);
    const std::string* InternFormat(const std::string& AFormat);

private:
    std::string FUserName;
    std::vector<std::unique_ptr<TVQXLSWorksheet>> FSheets;
    TVQXLSPageSetup FPageSetup;
    bool FFindValueCells = false;
    TVQXLSValueSyntax FValueSyntax;
    std::deque<TVQXLSFont> FFonts;
    std::deque<std::string> FFormats;
};

} // namespace vq
