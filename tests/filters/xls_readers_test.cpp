// Whole spreadsheet files read back by independent readers: xlrd (cell types, values, formats,
// fonts, merged areas, column widths, row heights) and olefile (the container) for .xls,
// openpyxl for .xlsx, and LibreOffice, which turns both into the same CSV. The files are made
// and read once for the program; a reader that is missing skips the tests that need it.
#include "kolvex/filters/xls/xlsfilter.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/platform/application.h"
#include "kolvex/utils/consts.h"
#include "xls_test_util.h"

#include "support/locale.h"
#include "support/run.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <filesystem>
#include <set>

namespace vq {
namespace {

using namespace xlstest;

// Checks exported workbooks by comparing what outside programs report with the grid held by an
// in-process filter, with values known from the fixture pages, and with the sister file in the
// other format. The one-time suite set-up writes the workbooks to a scratch directory, runs the
// Python script and the office converter on them, and keeps their output in the object behind
// Shared. The tests make no files of their own; they look up that output, mostly through Book,
// Sheet and Cell, and so do not depend on each other's order. Set-up stores error text instead of
// asserting, and SetUp turns it into a failure before a test body starts.
const char* const Python = "/usr/bin/python3";

// Prints, as JSON, what xlrd and olefile read in each .xls and openpyxl in each .xlsx: per
// sheet the cells (row, column, type n/d/s, value, number format, bold), merged areas (first
// and last row and column), column widths and row heights.
const char* const DumpScript = R"py(
import json, sys
out = {}
for path in sys.argv[1:]:
    book = {'sheets': []}
    try:
        if path.endswith('.xls'):
            import olefile, xlrd
            ole = olefile.OleFileIO(path)
            book['streams'] = ole.listdir()
            book['size'] = ole.get_size('Workbook')
            ole.close()
            wb = xlrd.open_workbook(path, formatting_info=True)
            for sh in wb.sheets():
                s = {'name': sh.name, 'cells': [], 'merged': [], 'widths': {}, 'heights': {}}
                for r in range(sh.nrows):
                    for c in range(sh.ncols):
                        cell = sh.cell(r, c)
                        if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                            continue
                        xf = wb.xf_list[cell.xf_index]
                        kind = {1: 's', 2: 'n', 3: 'd'}[cell.ctype]
                        fmt = wb.format_map[xf.format_key].format_str
                        weight = wb.font_list[xf.font_index].weight
                        s['cells'].append([r, c, kind, cell.value, fmt, weight == 700, weight])
                for rlo, rhi, clo, chi in sh.merged_cells:
                    s['merged'].append([rlo, rhi - 1, clo, chi - 1])
                for c, info in sh.colinfo_map.items():
                    s['widths'][str(c)] = info.width
                for r, info in sh.rowinfo_map.items():
                    s['heights'][str(r)] = info.height
                book['sheets'].append(s)
        else:
            import openpyxl, datetime
            wb = openpyxl.load_workbook(path)
            for ws in wb.worksheets:
                s = {'name': ws.title, 'cells': [], 'merged': [], 'widths': {}, 'heights': {}}
                for row in ws.iter_rows():
                    for cell in row:
                        if cell.value is None or cell.value == '':
                            continue
                        v = cell.value
                        if isinstance(v, datetime.datetime):
                            kind = 'd'
                            v = (v - datetime.datetime(1899, 12, 30)).days
                        elif isinstance(v, (int, float)):
                            kind = 'n'
                        else:
                            kind = 's'
                        s['cells'].append([cell.row - 1, cell.column - 1, kind, v,
                                           cell.number_format, bool(cell.font.b), 0])
                for m in ws.merged_cells.ranges:
                    s['merged'].append([m.min_row - 1, m.max_row - 1, m.min_col - 1, m.max_col - 1])
                for key, dim in ws.column_dimensions.items():
                    if dim.width:
                        s['widths'][str(openpyxl.utils.column_index_from_string(key) - 1)] = dim.width
                for r, dim in ws.row_dimensions.items():
                    if dim.height is not None:
                        s['heights'][str(r - 1)] = dim.height
                book['sheets'].append(s)
    except Exception as e:
        book['error'] = repr(e)
    out[path] = book
print(json.dumps(out))
)py";

// AModules goes into a single import statement, so it may be a comma-separated list, and one
// module that cannot be imported makes the whole answer false.
bool HavePythonModules(const char* AModules) {
    const test::TRun run = test::RunProgram(Python, {"-c", std::string("import ") + AModules});
    return run.ExitCode == 0;
}

// Page 1: a title over several columns, a header line, three lines of names, amounts, dates and
// notes (one bold, one of 5,000 characters). Page 2: two lines.
TVQGraphicStorage* FixtureStore() {
    // The store is returned as a raw pointer that the caller must release; the suite set-up does
    // so with Unlink once its exports are done.
    auto* store = new TVQGraphicStorage();
    auto p1 = std::shared_ptr<TVQGraphicSurface>(NewPage().release());
    Text(*p1, 40, 20, 600, 44, "Quarterly report");
    Text(*p1, 40, 60, 200, 80, "Name");
    Text(*p1, 200, 60, 320, 80, "Amount", mtaRight);
    Text(*p1, 340, 60, 460, 80, "Date");
    Text(*p1, 480, 60, 700, 80, "Note");
    // UTF-8 bytes written as escapes. The euro sign lies outside Latin-1, so a writer that kept
    // one byte per character would lose it, and both the cell comparison and the CSV search would
    // show that.
    const char* names[] = {"M\xC3\xBCller \xE2\x82\xAC", "\xC3\x85ngstr\xC3\xB6m", "Plain"};
    // With value cells these become the numbers 1234.56, -12 and 0.5: the thousands comma goes,
    // and parentheses mean a negative amount.
    const char* amounts[] = {"1,234.56", "(12)", "0.5"};
    // 1 March 1900 is serial 61, the first date on which the spreadsheet count, which includes a
    // 29 February 1900 that never was, agrees with plain days since 30 December 1899. The third
    // entry is digits with leading zeros, which must stay text and not turn into 7.
    const char* dates[] = {"31/12/2023", "01/03/1900", "007"};
    const std::string notes[] = {"bold note", std::string(5000, 'z'), "x"};
    for (int i = 0; i < 3; ++i) {
        const int y = 80 + 20 * i;
        Text(*p1, 40, y, 200, y + 20, names[i]);
        Text(*p1, 200, y, 320, y + 20, amounts[i], mtaRight);
        Text(*p1, 340, y, 460, y + 20, dates[i]);
        // Text draws with the page's current font, so bold is set just for the first note and
        // taken back after it. Without the reset the later lines would be bold too, and the check
        // for weight 400 on the other cells would fail.
        if (i == 0) p1->GetFont().SetStyle(TFontStyles{fsBold});
        Text(*p1, 480, y, 700, y + 20, notes[i]);
        p1->GetFont().SetStyle(TFontStyles{});
    }
    store->Add(p1);
    auto p2 = std::shared_ptr<TVQGraphicSurface>(NewPage().release());
    Text(*p2, 40, 40, 200, 60, "Second page");
    // This is the last text of the last page; the one-sheet check relies on it being the final
    // cell read.
    Text(*p2, 200, 40, 320, 60, "42", mtaRight);
    store->Add(p2);
    return store;
}

// 50 pages of 750 lines of four texts in one sheet: a workbook stream of about 9 MB, more than
// the container's header can describe without DIFAT sectors.
TVQGraphicStorage* LargeStore() {
    auto* store = new TVQGraphicStorage();
    for (int p = 0; p < 50; ++p) {
        // 750 lines of 20 pixels fill the page height of 15000 exactly.
        auto page = std::shared_ptr<TVQGraphicSurface>(NewPage(794, 15000).release());
        // The line number runs on over the pages, from 0 to 49 * 750 + 749 = 37499, and the column
        // number is part of the text. No two texts are equal, so sharing strings cannot make the
        // stream smaller.
        for (int r = 0; r < 750; ++r)
            for (int c = 0; c < 4; ++c)
                Text(*page, 40 + 180 * c, 20 * r, 200 + 180 * c, 20 * r + 20,
                     "line " + std::to_string(p * 750 + r) + " text " + std::to_string(c));
        store->Add(page);
    }
    return store;
}

template <class Filter>
void Export(TVQGraphicStorage& AStore, const std::string& AFile, TVQXLSFilterOptions AOptions) {
    // A new filter for each file keeps options and workbook state of one export out of the next.
    // The options and the file name have to be set before FilterPages, which does the export.
    Filter filter;
    filter.SetShowProgress(false);
    filter.SetOptions(AOptions);
    filter.SetFileName(AFile);
    filter.FilterPages(&AStore);
}

// The example reports, each rendered by the command as .xls and as .xlsx ("NAME.xls",
// "NAMEx.xlsx"), with value cells.
const char* const Examples[] = {"customers", "orders_by_customer", "invoices", "address_labels",
                                "composite"};

// Members are destroyed in reverse order, so Dir, declared first, outlives Layout, whose file lies
// in that directory.
struct TShared {
    test::ScratchDir Dir;
    std::vector<std::string> Files; // every file the readers read
    std::string RenderError;
    std::string OfficeOutput; // what LibreOffice said, for a failure message
    bool HaveReaders = false, HaveOffice = false;
    QJsonObject Dump;
    std::map<std::string, std::string> Csv; // file name to content
    // The grid the filter made of the fixture, for comparison.
    std::unique_ptr<TVQXLSXFilter> Layout;
    std::string Error;
};

// Set between SetUpTestSuite and TearDownTestSuite and null outside them; the helpers and macros
// below use it without a check.
TShared* Shared = nullptr;

class XLSReaders : public ::testing::Test {
protected:
    // The order matters: the exports come first, then the example reports, then the readers, which
    // get the finished list in Files. The readers' results are stored under the names the tests
    // look up later.
    static void SetUpTestSuite() {
        EnsureApplication();
        Shared = new TShared;
        // Lives until the function returns, so the exports made in this process run under the same
        // number and date settings whatever the machine's locale is.
        test::ScopedFormatSettings c("C");
        TVQGraphicStorage* store = FixtureStore();
        Export<TVQXLSFilter>(*store, Shared->Dir.File("book.xls"), {foFindValueCells});
        // The extra x in the base name keeps the CSV files apart. LibreOffice names its output
        // after the base name and the sheet, so book.xls and book.xlsx would write to the same CSV
        // file.
        Export<TVQXLSXFilter>(*store, Shared->Dir.File("bookx.xlsx"), {foFindValueCells});
        Export<TVQXLSFilter>(*store, Shared->Dir.File("one.xls"), {foOneSheetOnly});
        Export<TVQXLSXFilter>(*store, Shared->Dir.File("onex.xlsx"), {foOneSheetOnly});
        // Kept alive after the export because the tests read its workbook. The options must match
        // those of book.xls and bookx.xlsx, or types and ranges would differ for reasons that have
        // nothing to do with the writers. Its own file, layout.xlsx, is not put in Files and so
        // goes to no reader.
        Shared->Layout = std::make_unique<TVQXLSXFilter>();
        Shared->Layout->SetShowProgress(false);
        Shared->Layout->SetOptions({foFindValueCells});
        Shared->Layout->SetFileName(Shared->Dir.File("layout.xlsx"));
        Shared->Layout->FilterPages(store);
        // Has to come after the last FilterPages call on this store.
        store->Unlink(nullptr);
        TVQGraphicStorage* large = LargeStore();
        Export<TVQXLSFilter>(*large, Shared->Dir.File("large.xls"), {foOneSheetOnly});
        large->Unlink(nullptr);
        Shared->Files = {"book.xls", "bookx.xlsx", "one.xls", "onex.xlsx"};
        const std::string examples = std::string(KOLVEX_BINARY_DIR) + "/examples/";
        for (const char* name : Examples) {
            for (const std::string& file :
                 {std::string(name) + ".xls", std::string(name) + "x.xlsx"}) {
                const test::TRun run =
                    test::RunKolvex({"render", examples + name + ".json", "-o",
                                     Shared->Dir.File(file), "--set", "Options=foFindValueCells"});
                // Failures are gathered over the whole loop, so the message names each example
                // that could not be rendered and not just the first.
                if (run.ExitCode != 0) Shared->RenderError += file + ": " + run.Err;
                Shared->Files.push_back(file);
            }
        }
        Shared->Files.push_back("large.xls");

        Shared->HaveReaders = HavePythonModules("xlrd, olefile, openpyxl");
        if (Shared->HaveReaders) {
            const std::string script = Shared->Dir.File("dump.py");
            test::ScratchDir::Write(script, DumpScript);
            // The script comes first because Python puts it in sys.argv[0]; the dump loop starts
            // at sys.argv[1].
            std::vector<std::string> args = {script};
            // The full path given here becomes the key in the JSON output, and Book builds the
            // same path to find the entry again.
            for (const std::string& f : Shared->Files)
                args.push_back(Shared->Dir.File(f));
            test::TRunOptions options;
            // Five minutes for the whole list, which includes the large workbook with its 150,000
            // cells.
            options.TimeoutMs = 300000;
            const test::TRun run = test::RunProgram(Python, args, options);
            // json.dumps escapes characters outside ASCII, so the child's output encoding does not
            // matter. Output that is not JSON gives an empty object here, not an error.
            Shared->Dump = QJsonDocument::fromJson(QByteArray::fromStdString(run.Out)).object();
            // The script catches exceptions file by file and puts them under "error" in that book,
            // so a non-zero exit means the script itself failed. A workbook that cannot be read
            // shows up in the tests that use it.
            if (run.ExitCode != 0) Shared->Error = run.Err;
        }
        // "command" is built into the shell, so the lookup on the PATH has to go through sh.
        const test::TRun which = test::RunProgram("/bin/sh", {"-c", "command -v soffice"});
        Shared->HaveOffice = which.ExitCode == 0;
        if (Shared->HaveOffice) {
            // One run for every file: each sheet to a CSV of its own, cells as shown.
            const std::string csv = Shared->Dir.File("csv");
            std::filesystem::create_directory(csv);
            // A profile directory of its own keeps the run apart from the user's settings and from
            // an office instance already open, which could otherwise take over the request. In the
            // filter string 44 and 34 are the character codes of comma and double quote, and the
            // closing -1 asks for all sheets, giving files such as "book-SHEET.csv".
            std::vector<std::string> args = {
                "--headless",
                "-env:UserInstallation=file://" + Shared->Dir.File("office"),
                "--convert-to",
                "csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,true,true,false,false,-1",
                "--outdir",
                csv};
            for (const std::string& f : Shared->Files)
                args.push_back(Shared->Dir.File(f));
            test::TRunOptions options;
            options.TimeoutMs = 300000;
            options.With("HOME", Shared->Dir.File("office"));
            const test::TRun office = test::RunProgram("soffice", args, options);
            Shared->OfficeOutput =
                "exit code " + std::to_string(office.ExitCode) + "\n" + office.Out + office.Err;
            // Keyed by the bare file name, without the directory. If the conversion wrote nothing
            // the map stays empty, which the LibreOffice test checks first.
            for (const auto& e : std::filesystem::directory_iterator(csv))
                Shared->Csv[e.path().filename().string()] =
                    test::ScratchDir::Read(e.path().string());
        }
    }
    static void TearDownTestSuite() {
        delete Shared;
        Shared = nullptr;
    }
    // A fatal failure in SetUp keeps googletest from running the test body, so broken preparation
    // is reported with its own message and not as a wrong cell.
    void SetUp() override {
        if (!Shared->Error.empty()) FAIL() << Shared->Error;
        if (!Shared->RenderError.empty()) FAIL() << Shared->RenderError;
    }

    // A file that is not in the dump gives an empty object, which has no "error" entry either.
    // Callers therefore also need a check on the sheets or cells they expect.
    static QJsonObject Book(const std::string& AFile) {
        return Shared->Dump.value(QString::fromStdString(Shared->Dir.File(AFile))).toObject();
    }
    static QJsonObject Sheet(const std::string& AFile, int AIndex) {
        const QJsonObject book = Book(AFile);
        // EXPECT and not ASSERT, because the fatal form returns without a value and cannot be used
        // in a function that returns one. An index past the last sheet gives an empty object.
        EXPECT_FALSE(book.contains("error"))
            << AFile << ": " << book.value("error").toString().toStdString();
        return book.value("sheets").toArray().at(AIndex).toObject();
    }
    // The cell at (ARow, ACol) as [row, col, type, value, format, bold, weight], or empty.
    static QJsonArray Cell(const QJsonObject& ASheet, int ARow, int ACol) {
        // Row and column count from 0 for both formats; the script subtracts 1 from openpyxl's
        // numbers. A merged area is found by its top left corner, where its value is stored.
        for (const auto& c : ASheet.value("cells").toArray()) {
            const QJsonArray a = c.toArray();
            if (a.at(0).toInt() == ARow && a.at(1).toInt() == ACol) return a;
        }
        return {};
    }
};

// Has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper
// function it would leave the helper and let the test run on.
#define NEED_READERS()                                                                             \
    if (!Shared->HaveReaders) GTEST_SKIP() << "xlrd, olefile or openpyxl (python3) missing"
#define NEED_OFFICE()                                                                              \
    if (!Shared->HaveOffice) GTEST_SKIP() << "LibreOffice (soffice) missing"

// Takes the filter's own grid as the model and looks up each of its ranges in book.xls, then
// checks some fixture values directly, so that an error shared by model and file does not pass
// unseen.
TEST_F(XLSReaders, XlrdReadsEveryRangeWithItsTypeValueAndFormat) {
    NEED_READERS();
    const TVQXLSWorkbook& model = Shared->Layout->GetWorkbook();
    ASSERT_EQ(Book("book.xls").value("sheets").toArray().size(), 2);
    for (int s = 0; s < model.GetSheetCount(); ++s) {
        const TVQXLSWorksheet& sheet = model.GetWorkSheet(s);
        const QJsonObject read = Sheet("book.xls", s);
        EXPECT_EQ(read.value("name").toString().toStdString(), sheet.GetTitle());
        // The script leaves out empty and blank cells, so equal counts mean that the file holds no
        // value beyond the ranges of the model.
        EXPECT_EQ(read.value("cells").toArray().size(), sheet.GetRangeCount());
        for (int i = 0; i < sheet.GetRangeCount(); ++i) {
            const TVQXLSRange& r = sheet.GetRange(i);
            const QJsonArray cell = Cell(read, r.CellArea().Y0, r.CellArea().X0);
            // Fatal, because the lines below index into the array and an empty one would only add
            // misleading failures.
            ASSERT_FALSE(cell.isEmpty()) << r.GetValue();
            const char* kind = r.GetDataType() == ctString ? "s"
                               : r.GetDataType() == ctDate ? "d"
                                                           : "n";
            EXPECT_EQ(cell.at(2).toString().toStdString(), kind) << r.GetValue();
            // Dates take the numeric branch: xlrd gives a date cell as its serial number, so
            // 31/12/2023 is compared as 45291.
            if (r.GetDataType() == ctString)
                EXPECT_EQ(cell.at(3).toString().toStdString(), r.GetValue());
            else
                EXPECT_EQ(cell.at(3).toDouble(), r.GetNumber()) << r.GetValue();
        }
    }
    const QJsonObject page1 = Sheet("book.xls", 0);
    // The amounts: numbers; the first date a date with its format; "007" stays text.
    const QJsonArray amount = Cell(page1, 2, 1);
    ASSERT_FALSE(amount.isEmpty());
    EXPECT_EQ(amount.at(2).toString(), "n");
    EXPECT_EQ(amount.at(3).toDouble(), 1234.56);
    bool sawDate = false, sawBold = false, sawText007 = false;
    for (const auto& c : page1.value("cells").toArray()) {
        const QJsonArray a = c.toArray();
        if (a.at(2).toString() == "d") {
            sawDate = true;
            // The backslashes belong to the number format: they make the slashes literal, where a
            // bare slash would stand for the locale's date separator.
            EXPECT_EQ(a.at(4).toString(), "dd\\/mm\\/yyyy");
        }
        // toString gives an empty string for a JSON number, so a cell turned into the number 7
        // would not match and the flag would stay false.
        if (a.at(3).toString() == "007") sawText007 = a.at(2).toString() == "s";
        // Field 5 is true for weight 700. Each other cell, numbers included, must have the normal
        // weight 400, which shows that bold did not spread to other cells.
        if (a.at(3).toString() == "bold note")
            sawBold = a.at(5).toBool();
        else
            EXPECT_EQ(a.at(6).toInt(), 400) << a.at(3).toString().toStdString();
    }
    EXPECT_TRUE(sawDate);
    EXPECT_TRUE(sawBold);
    EXPECT_TRUE(sawText007);
}

TEST_F(XLSReaders, MergedAreasWidthsAndHeightsAsLaidOut) {
    NEED_READERS();
    const TVQXLSWorksheet& sheet = Shared->Layout->GetWorkbook().GetWorkSheet(0);
    // Sets, because the readers may list merged areas in another order than the grid. Each entry
    // is first row, last row, first column, last column, with the last ones included; the script
    // subtracts 1 from xlrd's ends, which lie one past the area.
    std::set<std::vector<int>> merged;
    for (int i = 0; i < sheet.GetRangeCount(); ++i) {
        const TVQXLSCellArea& a = sheet.GetRange(i).CellArea();
        if (!a.SingleCell()) merged.insert({a.Y0, a.Y1, a.X0, a.X1});
    }
    ASSERT_FALSE(merged.empty()); // the title at least
    for (const char* file : {"book.xls", "bookx.xlsx"}) {
        const QJsonObject read = Sheet(file, 0);
        std::set<std::vector<int>> got;
        for (const auto& m : read.value("merged").toArray()) {
            std::vector<int> v;
            for (const auto& x : m.toArray())
                v.push_back(x.toInt());
            got.insert(v);
        }
        EXPECT_EQ(got, merged) << file;
        const QJsonObject widths = read.value("widths").toObject();
        const QJsonObject heights = read.value("heights").toObject();
        for (int c = 0; c < sheet.GetColCount(); ++c) {
            // xlrd gives widths in 1/256 of a character, the unit of FWidth, so they must match
            // exactly; openpyxl gives characters. A width of 2560 must read as 2560 from the .xls
            // and as 10, give or take 0.72, from the .xlsx. A column missing from the dump reads
            // as 0.
            const double w = widths.value(QString::number(c)).toDouble();
            if (std::string(file).ends_with(".xls"))
                EXPECT_EQ(w, sheet.GetCol(c).FWidth) << file << " column " << c;
            else
                EXPECT_NEAR(w, sheet.GetCol(c).FWidth / 256.0, 0.72) << file << " column " << c;
        }
        // A row of 20 pixels is 300 twips in the .xls and 15 points in the .xlsx. That is the
        // default height, so the fallback of 15 stands in for it there. A row missing from the
        // .xls dump would also read as 15 and fail against 300.
        for (int r = 0; r < sheet.GetRowCount(); ++r) {
            // The .xlsx leaves out rows of the default height, 15 points.
            const double h = heights.value(QString::number(r)).toDouble(15);
            // Twips, 15 a pixel, and points, 0.75 a pixel.
            const double expected = std::string(file).ends_with(".xls")
                                        ? sheet.GetRow(r).FHeight * 15.0
                                        : sheet.GetRow(r).FHeight * 0.75;
            EXPECT_EQ(h, expected) << file << " row " << r;
        }
    }
}

// Compares the two formats with each other and not with the model, which brings in the example
// reports, for which no grid is kept.
TEST_F(XLSReaders, OpenpyxlReadsTheSameCellsAsXlrd) {
    NEED_READERS();
    std::vector<std::pair<std::string, std::string>> pairs = {{"book.xls", "bookx.xlsx"},
                                                              {"one.xls", "onex.xlsx"}};
    for (const char* name : Examples)
        pairs.emplace_back(std::string(name) + ".xls", std::string(name) + "x.xlsx");
    for (const auto& [xls, xlsx] : pairs) {
        ASSERT_FALSE(Book(xls).contains("error"))
            << xls << Book(xls).value("error").toString().toStdString();
        ASSERT_FALSE(Book(xlsx).contains("error"))
            << xlsx << Book(xlsx).value("error").toString().toStdString();
        const QJsonArray a = Book(xls).value("sheets").toArray();
        const QJsonArray b = Book(xlsx).value("sheets").toArray();
        // Catches a pair in which neither file was dumped: both would have no sheets and otherwise
        // compare as equal.
        ASSERT_GT(a.size(), 0) << xls;
        ASSERT_EQ(a.size(), b.size()) << xls;
        for (int s = 0; s < a.size(); ++s) {
            const QJsonObject x = a.at(s).toObject(), y = b.at(s).toObject();
            EXPECT_EQ(x.value("name"), y.value("name"));
            const QJsonArray xc = x.value("cells").toArray(), yc = y.value("cells").toArray();
            ASSERT_EQ(xc.size(), yc.size()) << xls << " sheet " << s;
            // Comparing by index works because both branches of the script walk the sheet row by
            // row and, within a row, column by column.
            for (int i = 0; i < xc.size(); ++i) {
                const QJsonArray p = xc.at(i).toArray(), q = yc.at(i).toArray();
                // Row, column, type and value. The script turns openpyxl's dates into days since
                // 30 December 1899 so that they equal xlrd's serial numbers. Number formats are
                // not compared, nor is the weight, which is a fixed 0 on the openpyxl side.
                for (int k = 0; k < 4; ++k)
                    EXPECT_EQ(p.at(k), q.at(k)) << xls << " cell " << i << " field " << k;
                EXPECT_EQ(p.at(5), q.at(5)) << "bold, cell " << i;
            }
        }
    }
    // One sheet only: both pages in one sheet, the second below the first.
    EXPECT_EQ(Book("one.xls").value("sheets").toArray().size(), 1);
    // Cells come in row order, so the last one belongs to the lowest row; finding page 2's closing
    // text there shows that page 2 lies below page 1.
    const QJsonArray cells = Sheet("one.xls", 0).value("cells").toArray();
    EXPECT_EQ(cells.last().toArray().at(3).toString(), "42"); // text without value cells
}

TEST_F(XLSReaders, ALargeWorkbookStreamIsReadThroughDifatSectors) {
    NEED_READERS();
    const QJsonObject book = Book("large.xls");
    ASSERT_FALSE(book.contains("error")) << book.value("error").toString().toStdString();
    // The header has room for 109 FAT sectors, each listing 128 sectors of 512 bytes, which covers
    // 7,143,424 bytes. A larger stream needs DIFAT sectors, so this makes sure that the test still
    // exercises them if the fixture or the writer changes.
    EXPECT_GT(book.value("size").toDouble(), 109.0 * 128 * 512); // past the header's FAT sectors
    // olefile lists each stream as a path of names, hence the array within an array: one stream,
    // at the root.
    EXPECT_EQ(book.value("streams").toArray(), QJsonArray{QJsonArray{"Workbook"}});
    const QJsonArray sheets = book.value("sheets").toArray();
    int cells = 0;
    for (const auto& s : sheets)
        cells += s.toObject().value("cells").toArray().size();
    EXPECT_EQ(cells, 50 * 750 * 4);
    const QJsonArray last = sheets.last().toObject().value("cells").toArray().last().toArray();
    // Page 49, row 749 and column 3, the last text drawn; a chain of sectors cut short or joined
    // in the wrong order would hardly end with it.
    EXPECT_EQ(last.at(3).toString(), "line 37499 text 3");
}

TEST_F(XLSReaders, LibreOfficeGivesTheSameCsvForBothWorkbooks) {
    NEED_OFFICE();
    ASSERT_FALSE(Shared->Csv.empty()) << "LibreOffice wrote no CSV";
    const std::string page = LocaleStrings.LS_PageStr;
    std::vector<std::pair<std::string, std::string>> pairs = {{"book", "bookx"}, {"one", "onex"}};
    for (const char* name : Examples)
        pairs.emplace_back(name, std::string(name) + "x");
    for (const auto& [xls, xlsx] : pairs) {
        int sheets = 0;
        // Sheet numbers are tried from 1 to 20, as the number of sheets differs between reports; a
        // sheet beyond 20 would not be compared.
        for (int n = 1; n <= 20; ++n) {
            const std::string sheet = page + std::to_string(n);
            const std::string a = xls + "-" + sheet + ".csv";
            const std::string b = xlsx + "-" + sheet + ".csv";
            // A number missing on both sides is passed over, while a sheet found on one side fails
            // at the two assertions below.
            if (!Shared->Csv.count(a) && !Shared->Csv.count(b)) continue;
            ++sheets;
            ASSERT_TRUE(Shared->Csv.count(a)) << a;
            ASSERT_TRUE(Shared->Csv.count(b)) << b;
            EXPECT_EQ(Shared->Csv[a], Shared->Csv[b]) << a;
        }
        // Without this a report with no CSV on either side would pass with nothing compared.
        EXPECT_GT(sheets, 0) << xls << ": " << Shared->OfficeOutput;
    }
    // Indexing the map adds an empty string if the file is missing, so the searches below then
    // fail instead of reading something invalid.
    const std::string& csv = Shared->Csv["book-" + page + "1.csv"];
    EXPECT_NE(csv.find("M\xC3\xBCller \xE2\x82\xAC"), std::string::npos) << csv;
    // The commas on both sides make the search match a whole field; this works because amounts and
    // dates stand between other columns. The number appears without its thousands comma, and
    // "(12)" from the page comes out as -12.
    EXPECT_NE(csv.find(",1234.56,"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",-12,"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",0.5,"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",31/12/2023,"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",007,"), std::string::npos) << csv;
    EXPECT_NE(csv.find(std::string(5000, 'z')), std::string::npos);
    // The large workbook opens: every line of the last sheet is there.
    size_t lines = 0;
    // Adds up the line ends of each CSV made from large.xls. The texts contain no line breaks, so
    // one line end stands for one row, 37,500 in total.
    for (const auto& [name, content] : Shared->Csv)
        if (name.starts_with("large-")) lines += std::count(content.begin(), content.end(), '\n');
    EXPECT_EQ(lines, 50u * 750);
}

} // namespace
} // namespace vq
