// The .xlsx writer over libxlsxwriter.
#include "kolvex/filters/xls/xlsxbook_p.h"

#include "kolvex/filters/xls/xlsmodel.h"
#include "kolvex/filters/xls/xlstext_p.h"

#include <xlsxwriter.h>

#include <clocale>
#include <locale.h>

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>

namespace vq {

namespace {

// Turns the workbook model into an .xlsx file through libxlsxwriter. WriteXLSXWorkbook goes sheet
// by sheet: page setup, column widths, row heights, then the cell ranges, each with a format that
// TFormats builds once and hands out again. Check raises the library's error codes as EXLSError,
// and TClose closes the book when an exception leaves the function. The library writes its XML
// while closing, so the number locale set by TCNumbers has to last until workbook_close has
// returned.
void Check(lxw_error AError, const char* AWhat) {
    if (AError != LXW_NO_ERROR)
        throw EXLSError(std::string("Writing the .xlsx workbook failed (") + AWhat +
                        "): " + lxw_strerror(AError));
}

// haGeneral and unlisted values give LXW_ALIGN_NONE, which leaves the choice of side to the
// reader.
uint8_t HorizontalAlign(TVQXLSHorizontalAlignmentType A) {
    switch (A) {
    case haLeft:
        return LXW_ALIGN_LEFT;
    case haCenter:
        return LXW_ALIGN_CENTER;
    case haRight:
        return LXW_ALIGN_RIGHT;
    case haFill:
        return LXW_ALIGN_FILL;
    case haJustify:
        return LXW_ALIGN_JUSTIFY;
    case haCenterAcrossSelection:
        return LXW_ALIGN_CENTER_ACROSS;
    default:
        return LXW_ALIGN_NONE;
    }
}

// Unlisted values fall to the bottom, which is also where a spreadsheet puts text by default.
uint8_t VerticalAlign(TVQXLSVerticalAlignmentType A) {
    switch (A) {
    case vaTop:
        return LXW_ALIGN_VERTICAL_TOP;
    case vaCenter:
        return LXW_ALIGN_VERTICAL_CENTER;
    case vaJustify:
        return LXW_ALIGN_VERTICAL_JUSTIFY;
    default:
        return LXW_ALIGN_VERTICAL_BOTTOM;
    }
}

// Packs the channels as 0xRRGGBB: red 255, green 128, blue 0 gives 0xFF8000.
lxw_color_t Color(const TVQMetaColor& c) {
    return (lxw_color_t(c.Red) << 16) | (lxw_color_t(c.Green) << 8) | c.Blue;
}

// One lxw_format per distinct look: the BIFF8 writer's cell formats, by what they are made of.
class TFormats {
public:
    explicit TFormats(lxw_workbook* ABook) : FBook(ABook) {}
    lxw_format* Of(const TVQXLSRange& R) {
        // Font and number format enter the key by address, not by content. Ranges share a format
        // only when the model hands out the same font and format objects for them, and the model
        // must stay unchanged while this map is in use.
        const auto key = std::make_tuple(&R.GetFont(), &R.GetFormat(), int(R.FHorizontalAlignment),
                                         int(R.FVerticalAlignment), R.FWrapText, int(R.FRotation));
        auto it = FFormats.find(key);
        if (it != FFormats.end()) return it->second;
        // The workbook owns the new format and frees it on closing, so the map keeps plain
        // pointers.
        lxw_format* f = workbook_add_format(FBook);
        const TVQXLSFont& font = R.GetFont();
        format_set_font_name(f, font.Name.c_str());
        format_set_font_size(f, font.Size);
        format_set_font_color(f, Color(font.Color));
        if (font.Style & mfsBold) format_set_bold(f);
        if (font.Style & mfsItalic) format_set_italic(f);
        if (font.Style & mfsUnderline) format_set_underline(f, LXW_UNDERLINE_SINGLE);
        if (font.Style & mfsStrikeOut) format_set_font_strikeout(f);
        if (!R.GetFormat().empty()) format_set_num_format(f, R.GetFormat().c_str());
        if (R.FHorizontalAlignment != haGeneral)
            format_set_align(f, HorizontalAlign(R.FHorizontalAlignment));
        // format_set_align keeps horizontal and vertical alignment apart, so this call does not
        // undo the one before.
        format_set_align(f, VerticalAlign(R.FVerticalAlignment));
        if (R.FWrapText) format_set_text_wrap(f);
        // The model counts 0 to 90 as degrees upwards, larger values as 90 plus the degrees
        // downwards, and 255 as stacked letters. The library wants -90 to 90, or 270 for stacked:
        // 45 stays 45, 135 becomes 90 - 135 = -45.
        if (R.FRotation != 0)
            format_set_rotation(f, R.FRotation == 255  ? 270
                                   : R.FRotation <= 90 ? R.FRotation
                                                       : 90 - R.FRotation);
        FFormats.emplace(key, f);
        return f;
    }

private:
    lxw_workbook* FBook;
    std::map<std::tuple<const void*, const void*, int, int, bool, int>, lxw_format*> FFormats;
};

void WritePageSetup(lxw_worksheet* ASheet, const TVQXLSPageSetup& S) {
    // Centimetres to the library's inches: 2.54 becomes 1.
    worksheet_set_margins(ASheet, S.LeftMargin / 2.54, S.RightMargin / 2.54, S.TopMargin / 2.54,
                          S.BottomMargin / 2.54);
    if (S.Orientation == orLandscape)
        worksheet_set_landscape(ASheet);
    else
        worksheet_set_portrait(ASheet);
    worksheet_set_paper(ASheet, static_cast<uint8_t>(S.PaperSize));
    if (S.Order == odOverThenDown) worksheet_print_across(ASheet);
    // The library shows grid lines on the screen but not in print unless told otherwise; this
    // setting shows them in both.
    if (S.PrintGridLines) worksheet_gridlines(ASheet, LXW_SHOW_ALL_GRIDLINES);
    if (S.PrintHeaders) worksheet_print_row_col_headers(ASheet);
    if (S.CenterHorizontally) worksheet_center_horizontally(ASheet);
    if (S.CenterVertically) worksheet_center_vertically(ASheet);
    // A zoom outside 10 to 400 is skipped and the sheet keeps the library's default scale.
    if (S.Zoom >= 10 && S.Zoom <= 400)
        worksheet_set_print_scale(ASheet, static_cast<uint16_t>(S.Zoom));
    if (S.FirstPageNumber != 1)
        worksheet_set_start_page(ASheet, static_cast<uint16_t>(S.FirstPageNumber));
    // The library refuses an overlong header or footer with an error, which Check would turn into
    // a failed export, so the texts are cut first.
    const std::string header = XLSCutUtf8(S.HeaderText(), XLSMaxHeaderLength);
    const std::string footer = XLSCutUtf8(S.FooterText(), XLSMaxHeaderLength);
    if (!header.empty()) Check(worksheet_set_header(ASheet, header.c_str()), "header");
    if (!footer.empty()) Check(worksheet_set_footer(ASheet, footer.c_str()), "footer");
}

void WriteRange(lxw_worksheet* ASheet, const TVQXLSRange& R, lxw_format* AFormat) {
    const TVQXLSCellArea& a = R.CellArea();
    const auto row = static_cast<lxw_row_t>(a.Y0);
    const auto col = static_cast<lxw_col_t>(a.X0);
    // Merging writes empty formatted cells over the whole area, so it has to come before the
    // value, which then replaces the top left cell. Single cells skip it because the library
    // refuses to merge one cell.
    if (!a.SingleCell())
        Check(worksheet_merge_range(ASheet, row, col, static_cast<lxw_row_t>(a.Y1),
                                    static_cast<lxw_col_t>(a.X1), "", AFormat),
              "merged area");
    // Every data type other than ctString is written as a number; the cell's number format decides
    // how it looks.
    if (R.GetDataType() != ctString) {
        Check(worksheet_write_number(ASheet, row, col, R.GetNumber(), AFormat), "number");
    } else if (R.GetValue().empty()) {
        // An empty text still gets a cell, so that its format is kept.
        Check(worksheet_write_blank(ASheet, row, col, AFormat), "blank");
    } else {
        // The length limit applies to the converted text, so the cut comes last. Written as a
        // string, a text such as "=A1" stays text and does not become a formula.
        const std::string text = XLSCutUtf8(XLSRecordedText(R.GetValue()), XLSMaxTextLength);
        Check(worksheet_write_string(ASheet, row, col, text.c_str(), AFormat), "text");
    }
}

// libxlsxwriter prints numbers (values, widths, heights, margins) into its XML with the C
// library's printf, which follows LC_NUMERIC: under a decimal-comma locale "1234.56" would go out
// as "1234,56", which readers take as 1234. While the library works, this thread uses the C
// locale's numbers; other threads and the process keep theirs.
class TCNumbers {
public:
    TCNumbers() {
        // uselocale with a null argument only asks for the current locale. The copy keeps the
        // thread's other categories, as only LC_NUMERIC is replaced.
        const locale_t current = duplocale(uselocale(static_cast<locale_t>(nullptr)));
        FC = current ? newlocale(LC_NUMERIC_MASK, "C", current) : static_cast<locale_t>(nullptr);
        // On success newlocale takes over the copy; only after a failure is it still ours to free.
        if (!FC && current) freelocale(current);
        FOld = FC ? uselocale(FC) : static_cast<locale_t>(nullptr);
    }
    ~TCNumbers() {
        if (!FC) return;
        // The old locale goes back first, because a locale still in use must not be freed.
        uselocale(FOld);
        freelocale(FC);
    }
    TCNumbers(const TCNumbers&) = delete;
    TCNumbers& operator=(const TCNumbers&) = delete;

private:
    locale_t FC = nullptr, FOld = nullptr;
};

} // namespace

void WriteXLSXWorkbook(const TVQXLSWorkbook& AWorkbook, const std::string& AFileName) {
    // Declared first and so destroyed last: the close in TClose also runs under the C locale.
    const TCNumbers numbers;
    // Zeroed options leave the library's constant-memory mode off. That mode needs rows in
    // ascending order, whereas here all rows are set before the first cell is written.
    lxw_workbook_options options{};
    lxw_workbook* book = workbook_new_opt(AFileName.c_str(), &options);
    if (book == nullptr) throw EXLSError("Cannot create the .xlsx workbook " + AFileName + ".");
    // The library's own objects go with the workbook, on every way out.
    struct TClose {
        lxw_workbook* Book;
        bool Closed = false;
        ~TClose() {
            // Closing is what frees the library's objects. The result is dropped, since this runs
            // while another exception is on its way.
            if (!Closed) workbook_close(Book);
        }
    } closer{book};
    TFormats formats(book);
    for (int s = 0; s < AWorkbook.GetSheetCount(); ++s) {
        const TVQXLSWorksheet& sheet = AWorkbook.GetWorkSheet(s);
        // The library returns null for a name it does not accept, such as one already used in the
        // book.
        lxw_worksheet* ws = workbook_add_worksheet(book, sheet.GetTitle().c_str());
        if (ws == nullptr) throw EXLSError("Cannot add the sheet " + sheet.GetTitle() + ".");
        WritePageSetup(ws, AWorkbook.GetPageSetup());
        for (int c = 0; c < sheet.GetColCount(); ++c) {
            const TVQXLSCol& col = sheet.GetCol(c);
            // Widths are held in 1/256 of a character: 2560 gives 10.
            const double characters = std::clamp(col.FWidth, 0, XLSMaxColumnWidth) / 256.0;
            Check(worksheet_set_column(ws, static_cast<lxw_col_t>(col.FIndex),
                                       static_cast<lxw_col_t>(col.FIndex), characters, nullptr),
                  "column");
        }
        for (int r = 0; r < sheet.GetRowCount(); ++r) {
            const TVQXLSRow& row = sheet.GetRow(r);
            // Points from pixels at 96 per inch, as the BIFF8 file's twips (15 a pixel) / 20.
            const double points =
                std::min<double>(std::max(row.FHeight, 0) * 15.0, XLSMaxRowHeightTwips) / 20.0;
            // A row of 20 pixels arrives here as 20 * 15 / 20 = 15 points, one of negative height
            // as 0.
            Check(worksheet_set_row(ws, static_cast<lxw_row_t>(row.FIndex), points, nullptr),
                  "row");
        }
        for (int r = 0; r < sheet.GetRangeCount(); ++r) {
            const TVQXLSRange& range = sheet.GetRange(r);
            WriteRange(ws, range, formats.Of(range));
        }
    }
    // Set before closing, since workbook_close frees the book even when it fails; otherwise the
    // exception from Check would make TClose close it a second time.
    closer.Closed = true;
    Check(workbook_close(book), "file");
}

} // namespace vq
