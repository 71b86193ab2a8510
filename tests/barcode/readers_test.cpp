// Our barcodes read back by outside tools: zbarimg decodes the PNGs of the barcode control at
// two module sizes, a PDF of printed barcodes (bitmaps and vector bars) rendered by pdftoppm,
// and a PNG of the kolvex command; for the symbologies zbar has no decoder for, the module
// patterns are compared with zint's. A missing tool skips its test.
#include "../filters/pdf_test_util.h"
#include "../report/elements_test_util.h"

#include "kolvex/barcode/barcode.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/platform/application.h"
#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/canvas.h"

#include "support/run.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdio>
#include <map>
#include <regex>

namespace vq::test {
namespace {

// The tool's standard output (its errors left out).
std::string Shell(const std::string& command, int& code) {
    // The braces group the command, so the redirection covers all of it, a pipeline included, and
    // not just its last part.
    return pdftest::RunTool("{ " + command + " 2>/dev/null; }", code);
}

// One row drives both the picture test and the PDF test: Type, Text and CheckSum go into the
// control, Name labels a failure, and Read is compared whole with what ZbarRead returns.
struct TReadCase {
    const char* Name;
    TVQBarcodeType Type;
    const char* Text;
    bool CheckSum;
    const char* Read; // zbar's symbol type and data
};

// Every symbology zbar decodes, with check digits where the symbology has them. zbar gives
// Code 39 as it is (no full-ASCII pairs resolved) and Codabar with its start and stop.
const TReadCase ReadCases[] = {
    {"interleaved 2 of 5", bcCode2OF5Interleaved, "123456", false, "I2/5:123456"},
    {"interleaved 2 of 5, odd count", bcCode2OF5Interleaved, "12345", false, "I2/5:012345"},
    {"code 39 with check", bcCode39, "CODE-39 AB", true, "CODE-39:CODE-39 AB+"},
    {"code 39 full ASCII", bcCode39Extended, "Kolvex 1", false, "CODE-39:K+O+L+V+E+X 1"},
    {"code 128A", bcCode128A, "KOLVEX-128", false, "CODE-128:KOLVEX-128"},
    {"code 128B", bcCode128B, "Kolvex, 128!", false, "CODE-128:Kolvex, 128!"},
    {"code 128C", bcCode128C, "1234567", false, "CODE-128:01234567"},
    {"code 93", bcCode93, "CODE 93", false, "CODE-93:CODE 93"},
    // 26 characters: the C weights start again after 20, the K weights after 15
    {"code 93, long", bcCode93, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", false,
     "CODE-93:ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
    {"code 93 full ASCII", bcCode93Extended, "Kolvex93", false, "CODE-93:Kolvex93"},
    {"codabar", bcCodaBar, "40156-$", false, "Codabar:A40156-$B"},
    {"EAN-8", bcEAN8, "1234567", true, "EAN-8:12345670"},
    {"EAN-13", bcEAN13, "590123412345", true, "EAN-13:5901234123457"},
    {"UPC-A", bcUPC_A, "03600029145", true, "UPC-A:036000291452"},
    {"UPC-E", bcUPC_E0, "425261", true, "UPC-E:04252614"},
    {"two-digit add-on", bcUPC_Supp2, "12", false, "EAN-2:12"},
    {"five-digit add-on", bcUPC_Supp5, "52495", false, "EAN-5:52495"},
    {"GS1-128 A", bcEAN128A, "AB-12", false, "CODE-128:AB-12"},
    {"GS1-128 B with check", bcEAN128B, "0112345", true, "CODE-128:01123456"},
    {"GS1-128 C", bcEAN128C, "0112345678901231", false, "CODE-128:0112345678901231"},
};

// Counted in modules so that the blank zone grows with the bars. Twelve covers the ten modules
// Code 39 and Code 128 ask for and the eleven to the left of an EAN-13.
constexpr int kQuietModules = 12;

// A barcode of one case with quiet zones the standards ask for.
void SetUpBarcode(TVQCustomBarcode& b, const TReadCase& c, int32_t module) {
    b.SetColor(clWhite);
    b.SetTransparent(false);
    b.SetBarcodeType(c.Type);
    b.SetCheckSum(c.CheckSum);
    b.SetModule(module);
    // Margins are given in millimetres, pixels being taken at 96 to the inch: at module 2 the zone
    // is 12 * 2 = 24 pixels, and 24 * 25.4 / 96 = 6.35 mm.
    b.GetMargins().SetLeftMargin(kQuietModules * module * 25.4 / 96);
    b.GetMargins().SetRightMargin(kQuietModules * module * 25.4 / 96);
    b.SetCaption(c.Text);
    // Module 2 gives max(50, 40) = 50 pixels and module 3 gives 60, so wider bars also become
    // taller but never fall below 50.
    b.SetHeight(std::max(50, 20 * module));
}

// The page takes its size from the control, so SetUpBarcode has to run first. The assertions here
// leave only this function: the caller goes on, and a picture that was not written shows up later
// as a missing reading.
void SavePng(TVQCustomBarcode& b, const std::string& file) {
    TBitmap page(b.GetWidth(), b.GetHeight());
    page.Canvas().Brush().SetColor(clWhite);
    page.Canvas().FillRect(Rect(0, 0, page.GetWidth(), page.GetHeight()));
    // The control reports where its bitmap belongs inside the rectangle. Drawing at that offset on
    // the white page keeps the quiet zones around the bars.
    const auto placed = b.CreatePlacedBitmap(Rect(0, 0, page.GetWidth(), page.GetHeight()));
    ASSERT_TRUE(placed.Bitmap);
    page.Canvas().Draw(placed.At.X, placed.At.Y, *placed.Bitmap);
    ASSERT_TRUE(page.ToImage().save(QString::fromStdString(file), "PNG"));
}

// One zbarimg run over many pictures: the symbols found in each, as "TYPE:data", sorted.
std::map<std::string, std::vector<std::string>> ZbarRead(const std::vector<std::string>& files) {
    // The table expects the types EAN-2, EAN-5, UPC-A and UPC-E, so these are switched on by name.
    // A UPC-A symbol is also a valid EAN-13 with a leading zero and could otherwise come back
    // under that type.
    std::string command = "zbarimg -q --xml -Sean2.enable -Sean5.enable -Supca.enable "
                          "-Supce.enable";
    // Each path stands in single quotes for the shell and is later read back from a single-quoted
    // href, so it must not contain an apostrophe itself.
    for (const std::string& f : files)
        command += " '" + f + "'";
    int code = 0;
    // The exit code is not looked at here. A picture without a symbol ends as an empty or missing
    // list, which the callers compare with what they expect.
    const std::string xml = Shell(command, code);
    std::map<std::string, std::vector<std::string>> found;
    // [\s\S] also matches line breaks, which a dot does not, and the lazy *? stops at the first
    // closing tag, so one match cannot swallow the next picture. Group 1 is the path, group 2 the
    // symbols inside.
    const std::regex source(R"(<source href='([^']*)'>([\s\S]*?)</source>)");
    const std::regex symbol(
        R"(<symbol type='([^']*)'[^>]*><data><!\[CDATA\[([\s\S]*?)\]\]></data>)");
    for (auto s = std::sregex_iterator(xml.begin(), xml.end(), source); s != std::sregex_iterator();
         ++s) {
        // The inner iterator keeps pointers into this string, so it needs a named copy that lives
        // as long as the loop; a temporary would be gone after the first step.
        const std::string body = (*s)[2].str();
        // Indexing creates the entry even when the picture holds no symbol, so a listed source
        // without symbols gives an empty list and not a missing key.
        auto& list = found[(*s)[1].str()];
        for (auto y = std::sregex_iterator(body.begin(), body.end(), symbol);
             y != std::sregex_iterator(); ++y)
            list.push_back((*y)[1].str() + ":" + (*y)[2].str());
        // Sorting makes the result independent of the order in which zbar meets the symbols, which
        // matters for a page with many barcodes.
        std::sort(list.begin(), list.end());
    }
    return found;
}

// All pictures are written first and read in a single zbarimg run, then matched to their cases by
// file path. The whole list is compared, so a second, false symbol in a picture fails just as a
// missing one does.
TEST(BarcodeReaders, ZbarReadsEveryReadableSymbologyAtTwoModuleSizes) {
    if (!pdftest::HaveTool("zbarimg")) GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    EnsureApplication();
    ScratchDir dir;
    std::vector<std::string> files;
    // The pointers go into the constant table, which outlives the test.
    std::map<std::string, const TReadCase*> cases;
    for (int32_t module : {2, 3}) {
        int i = 0;
        for (const TReadCase& c : ReadCases) {
            TVQBarcode b;
            SetUpBarcode(b, c, module);
            EXPECT_FALSE(b.GetInvalid()) << c.Name;
            // The index starts again for each module size, so the size goes in front to keep the
            // files apart: the first case gives 2_0.png and 3_0.png.
            std::string name = std::to_string(module);
            name += '_';
            name += std::to_string(i++);
            name += ".png";
            const std::string file = dir.File(name);
            SavePng(b, file);
            files.push_back(file);
            cases[file] = &c;
        }
    }
    // Turned bars read the same.
    TVQBarcode turned;
    // Index 5 is the Code 128B row. A row inserted before it changes which case is turned, here
    // and in the cases entry below.
    SetUpBarcode(turned, ReadCases[5], 2);
    turned.SetOrientation(boTopToBottom);
    // Turned bars run down the picture, so the quiet zones must lie above and below them. The side
    // margins are copied first and cleared afterwards; the other order would copy zeros.
    turned.GetMargins().SetTopMargin(turned.GetMargins().GetLeftMargin());
    turned.GetMargins().SetBottomMargin(turned.GetMargins().GetRightMargin());
    turned.GetMargins().SetLeftMargin(0);
    turned.GetMargins().SetRightMargin(0);
    const std::string turnedFile = dir.File("turned.png");
    SavePng(turned, turnedFile);
    files.push_back(turnedFile);
    cases[turnedFile] = &ReadCases[5];

    const auto found = ZbarRead(files);
    for (const std::string& f : files) {
        const auto it = found.find(f);
        // A file zbar did not list counts as an empty reading, so the comparison fails with the
        // case's name and the end iterator is never dereferenced.
        const std::vector<std::string> read =
            it == found.end() ? std::vector<std::string>{} : it->second;
        EXPECT_EQ(read, std::vector<std::string>{cases[f]->Read}) << cases[f]->Name << " in " << f;
    }
}

// All cases printed by the controls into a band and moved onto one page, bitmaps or vector bars.
std::shared_ptr<TVQGraphicSurface> PrintedPage(bool vectorBars) {
    // The report, band and barcodes are created with this form as their owner, so there is no
    // delete here; only the page is handed to the caller.
    TComponent form;
    auto* report = new TTestReport(&form);
    auto* band = new TTestBand(&form);
    band->SetParent(report);
    const int32_t rowHeight = 70;
    // The twenty cases make 20 + 70 * 20 = 1420 pixels. The first barcode starts at 10 and the
    // last ends at 10 + 19 * 70 + 60 = 1400, so none is cut off.
    const int32_t height = 20 + rowHeight * static_cast<int32_t>(std::size(ReadCases));
    report->SetBounds(0, 0, 794, height);
    band->SetBounds(0, 0, 794, height);
    int32_t top = 10;
    for (const TReadCase& c : ReadCases) {
        auto* b = new TVQBarcode(&form);
        b->SetParent(band);
        SetUpBarcode(*b, c, 2);
        b->SetVectorBars(vectorBars);
        b->SetShowText(boCode);
        b->SetLeft(20);
        b->SetTop(top);
        // SetUpBarcode has set 50 pixels for module 2; this replaces it and leaves a gap of 10 in
        // each row of 70.
        b->SetHeight(60);
        top += rowHeight;
    }
    // No report run takes place, so the writing state is set by hand before the band prepares and
    // prints its controls. Only after that does the band's surface hold what is drawn onto the
    // page below.
    report->State = rsWriting;
    band->PrepareStatics();
    band->PrintStatics();
    auto page = std::make_shared<TVQGraphicSurface>();
    page->SetWidth(794);
    page->SetHeight(height);
    page->Draw(0, 0, band->Surface);
    return page;
}

TEST(BarcodeReaders, ZbarReadsAPdfOfBitmapAndVectorBarsAt300Dpi) {
    if (!pdftest::HaveTool("zbarimg")) GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    if (!pdftest::HaveTool("pdftoppm")) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    EnsureApplication();
    ScratchDir dir;
    auto* store = new TVQGraphicStorage();
    // The order fixes the page numbers: bitmaps become page 1 and vector bars page 2, which the
    // failure message at the end relies on.
    store->Add(PrintedPage(false));
    store->Add(PrintedPage(true));
    {
        // The inner scope ends the filter before the store is given up and before pdftoppm opens
        // the file.
        TVQPDFFilter filter;
        filter.SetShowProgress(false);
        filter.SetFileName(dir.File("barcodes.pdf"));
        filter.FilterPages(store);
    }
    store->Unlink(nullptr);
    int code = 0;
    Shell("pdftoppm -r 300 -png '" + dir.File("barcodes.pdf") + "' '" + dir.File("page") + "'",
          code);
    ASSERT_EQ(code, 0) << "pdftoppm failed";
    std::vector<std::string> expected;
    for (const TReadCase& c : ReadCases)
        expected.push_back(c.Read);
    // ZbarRead returns sorted lists, so the expected one is sorted the same way. Equality then
    // means that each case was read exactly once on the page.
    std::sort(expected.begin(), expected.end());
    // With fewer than ten pages pdftoppm writes the page number as a single digit; a document of
    // ten or more would give page-01.png.
    const auto found = ZbarRead({dir.File("page-1.png"), dir.File("page-2.png")});
    for (const char* page : {"page-1.png", "page-2.png"}) {
        const auto it = found.find(dir.File(page));
        ASSERT_NE(it, found.end()) << page;
        EXPECT_EQ(it->second, expected)
            << (std::string(page) == "page-1.png" ? "bitmaps" : "vector bars");
    }
}

// zint's dump: rows of hexadecimal digits, a bit a module.
std::vector<std::string> ZintRows(const std::string& args) {
    int code = 0;
    const std::string out = Shell("zint --dump " + args, code);
    std::vector<std::string> rows;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        // A last line without a line break still counts as a row.
        if (end == std::string::npos) end = out.size();
        std::string bits;
        for (char c : out.substr(start, end - start)) {
            // Blanks between the digits are skipped, so grouping in the dump does not matter.
            if (!std::isxdigit(static_cast<unsigned char>(c))) continue;
            const int v = std::isdigit(static_cast<unsigned char>(c))
                              ? c - '0'
                              : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
            // The highest bit comes first, as the leftmost module: the digit B is 11 and becomes
            // 1011.
            for (int b = 3; b >= 0; --b)
                bits += (v >> b) & 1 ? '1' : '0';
        }
        if (!bits.empty()) rows.push_back(bits);
        start = end + 1;
    }
    return rows;
}

// The modules up to the last bar (a trailing space does not show).
std::string TrimTrailingSpace(std::string bits) {
    // A hexadecimal digit always stands for four modules, so zint's row is filled up with zeros to
    // a multiple of four. Both sides are trimmed before they are compared.
    while (!bits.empty() && bits.back() == '0')
        bits.pop_back();
    return bits;
}

TEST(BarcodeReaders, SymbologiesZbarLacksMatchZintsModulePatterns) {
    if (!pdftest::HaveTool("zint")) GTEST_SKIP() << "zint is not installed";
    struct Row {
        const char* Name;
        TVQBarcodeType Type;
        const char* Text;
        const char* ZintArgs;
        int WideModules; // zint's wide-to-narrow ratio for the symbology
        // The MSI rows leave this false although zint adds a mod-10 digit, so the encoder is
        // expected to add it by itself. For 1234, the 4 and 2 doubled give 8 and 4, with 3 and 1
        // that makes 16, and 4 more reach 20.
        bool CheckSum = false;
    };
    const Row rows[] = {
        {"industrial 2 of 5", bcCode2OF5Industry, "0123456789", "-b C25IND -d 0123456789", 3},
        {"industrial 2 of 5, one digit", bcCode2OF5Industry, "7", "-b C25IND -d 7", 3},
        {"matrix 2 of 5", bcCode2OF5Matrix, "0123456789", "-b C25STANDARD -d 0123456789", 3},
        {"matrix 2 of 5, odd count", bcCode2OF5Matrix, "98765", "-b C25STANDARD -d 98765", 3},
        // zint's mod-10 option gives the check digit the symbology standard describes
        {"msi 1234, check 4", bcMSI, "1234", "-b MSI_PLESSEY --vers=1 -d 1234", 2},
        {"msi, long", bcMSI, "80523319562846029", "-b MSI_PLESSEY --vers=1 -d 80523319562846029",
         2},
        {"msi 0", bcMSI, "0", "-b MSI_PLESSEY --vers=1 -d 0", 2},
        // zbar reads UPC-E of number system 0 only; zint computes the check digit of 1, too
        {"UPC-E1", bcUPC_E1, "425261", "-b UPCE -d 1425261", 2, true},
        {"UPC-E1, other parity", bcUPC_E1, "123456", "-b UPCE -d 1123456", 2, true},
    };
    for (const Row& r : rows) {
        const TVQBarcodeEncoding e = EncodeBarcode(r.Type, r.Text, {r.CheckSum, cmModule10});
        EXPECT_FALSE(e.Invalid) << r.Name;
        const std::vector<std::string> zint = ZintRows(r.ZintArgs);
        // A linear symbol dumps as one row. The assertion also guards the access to zint[0] when
        // the tool printed nothing.
        ASSERT_EQ(zint.size(), 1u) << r.Name;
        EXPECT_EQ(TrimTrailingSpace(BarDataModules(e.Bars, r.WideModules)),
                  TrimTrailingSpace(zint[0]))
            << r.Name;
    }

    // POSTNET: zint adds the check digit our data carries itself, and draws one-module spaces;
    // the sequence of full and half bars must agree. 1 + 2 + 3 + 4 + 5 = 15, check digit 5.
    struct Zip {
        // Digits goes to zint, WithCheck to our encoder. For 555551237 the digits add up to 38, so
        // the check digit is 2.
        const char* Digits;
        const char* WithCheck;
    };
    for (const Zip zip : {Zip{"12345", "123455"}, Zip{"555551237", "5555512372"}}) {
        const TVQBarcodeEncoding e = EncodeBarcode(bcPostNet, zip.WithCheck, {});
        std::string bars;
        // In the bar data '5' is a full bar and 'A' a half one; other characters, the spaces among
        // them, are dropped. Both sides are thus reduced to a string of F and h.
        for (char c : e.Bars)
            if (c == '5' || c == 'A') bars += c == '5' ? 'F' : 'h';
        const std::vector<std::string> zint = ZintRows(std::string("-b POSTNET -d ") + zip.Digits);
        ASSERT_EQ(zint.size(), 2u) << zip.Digits;
        std::string theirs;
        // The lower row shows each bar, the upper row only the full ones, so a 1 below with a 1
        // above is F and without it h. The length check covers an upper row that is shorter than
        // the lower.
        for (size_t i = 0; i < zint[1].size(); ++i)
            if (zint[1][i] == '1') theirs += i < zint[0].size() && zint[0][i] == '1' ? 'F' : 'h';
        EXPECT_EQ(bars, theirs) << zip.Digits;
    }
}

TEST(BarcodeReaders, TheCommandPrintsTheBarDataAndWritesAReadablePicture) {
    ScratchDir dir;
    const std::string kolvex = std::string(KOLVEX_BINARY_DIR) + "/cli/kolvex";
    const TRun run =
        RunProgram(kolvex, {"barcode", "ean13", "590123412345", "--checksum", "--module", "2",
                            "--text", "both", "-o", dir.File("ean.png")});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // The expected bars come from the library call with the same settings, so this checks that the
    // command passes type, text and check digit through unchanged.
    const std::string bars = EncodeBarcode(bcEAN13, "590123412345", {true, cmModule10}).Bars;
    EXPECT_EQ(run.Out.substr(0, run.Out.find('\n')), "bars: " + bars);
    EXPECT_NE(run.Out.find("\nvalid: yes\n"), std::string::npos) << run.Out;

    // The asterisk is Code 39's start and stop character and cannot be data. Text that does not
    // fit is reported as a result, so the exit code stays 0, unlike the wrong arguments below.
    const TRun invalid = RunProgram(kolvex, {"barcode", "Code39", "a*b"});
    EXPECT_EQ(invalid.ExitCode, 0);
    EXPECT_NE(invalid.Out.find("\nvalid: no\n"), std::string::npos) << invalid.Out;
    // In turn an unknown symbology, a module size out of range, an unknown choice for --text and a
    // missing text. Each must fail with a message that starts with the program's name.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"barcode", "EAN14", "1"},
          std::vector<std::string>{"barcode", "EAN13", "1", "--module", "50"},
          std::vector<std::string>{"barcode", "EAN13", "1", "--text", "all"},
          std::vector<std::string>{"barcode", "EAN13"}}) {
        const TRun r = RunProgram(kolvex, bad);
        EXPECT_NE(r.ExitCode, 0) << bad.back();
        EXPECT_EQ(r.Err.rfind("kolvex: ", 0), 0u) << r.Err;
    }
    // This skip comes last so that the checks of the command's output above run even where zbarimg
    // is missing.
    if (!pdftest::HaveTool("zbarimg")) GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    const auto found = ZbarRead({dir.File("ean.png")});
    ASSERT_EQ(found.count(dir.File("ean.png")), 1u);
    EXPECT_EQ(found.at(dir.File("ean.png")), std::vector<std::string>{"EAN-13:5901234123457"});
}

} // namespace
} // namespace vq::test
