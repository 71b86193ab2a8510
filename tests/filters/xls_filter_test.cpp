// The spreadsheet filters as hosts and the command line use them: the table of formats, the
// locale's numbers, an export that fails leaving the target as it was, --set on convert and
// render, and what LibreOffice makes of fonts and row heights.
#include "kolvex/filters/saveformats.h"
#include "kolvex/filters/xls/biff8records_p.h"
#include "kolvex/filters/xls/xlsfilter.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/platform/application.h"
#include "kolvex/utils/consts.h"
#include "xls_test_util.h"

#include "support/locale.h"
#include "support/run.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vq {
namespace {

using namespace xlstest;
using test::ScratchDir;

// Both halves of the command-line test read from here: customers.json is rendered directly, and
// shop.sqlite is copied beside a definition that is changed in a scratch directory.
const std::string kExamples = std::string(KOLVEX_BINARY_DIR) + "/examples";

// Pages, fonts and filters are used in these tests, so the application is set up before each test
// body runs.
class XLSFilter : public ::testing::Test {
protected:
    void SetUp() override { EnsureApplication(); }
};

// The pages move into the store: release() empties each unique_ptr and a shared_ptr takes over, so
// the caller's vector holds only nulls afterwards. The store comes back as a plain pointer, and
// the tests finish with it by calling Unlink(nullptr).
TVQGraphicStorage* StoreOf(std::vector<std::unique_ptr<TVQGraphicSurface>> APages) {
    auto* store = new TVQGraphicStorage();
    for (auto& page : APages)
        store->Add(std::shared_ptr<TVQGraphicSurface>(page.release()));
    return store;
}

// The BIFF8 records of an .xls file: its stream starts at the first sector, after the header.
std::vector<TRecord> FileRecords(const std::string& AFile) {
    // An output shorter than 512 bytes makes substr throw, so a truncated file fails the test
    // instead of passing as one without records.
    return Records(ScratchDir::Read(AFile).substr(512));
}

TEST_F(XLSFilter, TheTableOffersBothFormatsWithTheirNamesAndExtensions) {
    // The upper-case extension has to find the filter too, although GetDefaultExt answers in lower
    // case.
    auto xls = CreateSaveFilter("report.XLS");
    auto xlsx = CreateSaveFilter("report.xlsx");
    ASSERT_NE(xls, nullptr);
    ASSERT_NE(xlsx, nullptr);
    EXPECT_EQ(xls->ClassName(), "TVQXLSFilter");
    EXPECT_EQ(xlsx->ClassName(), "TVQXLSXFilter");
    EXPECT_EQ(xls->GetDisplayName(), LocaleStrings.LS_XLSFormatStr);
    EXPECT_EQ(xls->GetDefaultExt(), ".xls");
    EXPECT_EQ(xlsx->GetDefaultExt(), ".xlsx");
    // The cast is to a reference, so a filter of another class throws here. The empty option set
    // is the starting point for the convert run without --set further down, which gives strings
    // and several sheets.
    EXPECT_EQ(dynamic_cast<TVQXLSFilter&>(*xls).GetOptions(), TVQXLSFilterOptions{});
}

TEST_F(XLSFilter, NumbersAreReadInTheLocalesOwnWay) {
    ScratchDir dir;
    auto page = NewPage();
    // Each text is a number in just one of the two locales. With a decimal comma, 1.234,56 is
    // 1234.56, while 1,234.56 has its grouping point after the decimals and stays a string.
    Text(*page, 0, 0, 100, 20, "1.234,56");
    Text(*page, 100, 0, 200, 20, "1,234.56");
    // A braced list copies its elements and a unique_ptr cannot be copied, so the store starts
    // empty and the page is added by itself.
    TVQGraphicStorage* store = StoreOf({});
    store->Add(std::shared_ptr<TVQGraphicSurface>(page.release()));
    for (const char* locale : {"de_DE", "C"}) {
        // The settings last until the end of the loop body, so the filter is made, lays out the
        // page and writes the file under one locale.
        test::ScopedFormatSettings settings(locale);
        TVQXLSFilter filter;
        filter.SetShowProgress(false);
        filter.SetOptions({foFindValueCells});
        filter.SetFileName(dir.File("n.xls"));
        filter.FilterPages(store);
        const TVQXLSWorksheet& sheet = filter.GetWorkbook().GetWorkSheet(0);
        const bool comma = std::string(locale) == "de_DE";
        EXPECT_EQ(sheet.GetRange(0).GetDataType(), comma ? ctNumber : ctString) << locale;
        EXPECT_EQ(sheet.GetRange(1).GetDataType(), comma ? ctString : ctNumber) << locale;
        // One NUMBER record is expected because the other text goes out as a string. The double
        // follows three 16-bit fields, for row, column and cell format, hence offset 6.
        const auto numbers = RecordsWithId(FileRecords(dir.File("n.xls")), biff8::NUMBER);
        ASSERT_EQ(numbers.size(), 1u);
        EXPECT_EQ(F64(numbers[0].Data, 6), 1234.56) << locale; // the same bytes in any locale
    }
    store->Unlink(nullptr);
}

TEST_F(XLSFilter, AFailedExportLeavesTheTargetAsItWas) {
    ScratchDir dir;
    // Stops 20 pixels apart over 6,000 pixels: more columns than a sheet has.
    auto page = NewPage(6000, 100);
    // The texts give 301 stops and so 300 columns, where a BIFF8 sheet holds 256. Even
    // unstretched, 20 pixels are 762 units, well above the minimum column width, so no stop is
    // passed over to bring the count down.
    for (int i = 0; i < 300; ++i)
        Text(*page, 20 * i, 0, 20 * i + 20, 20, "c");
    std::vector<std::unique_ptr<TVQGraphicSurface>> pages;
    pages.push_back(std::move(page));
    TVQGraphicStorage* store = StoreOf(std::move(pages));
    for (const char* name : {"old.xls", "old.xlsx"}) {
        const std::string target = dir.File(name);
        // The target exists beforehand, so a filter that opened or emptied it before failing would
        // be noticed by the comparison below.
        ScratchDir::Write(target, "earlier file");
        auto filter = CreateSaveFilter(target);
        filter->SetShowProgress(false);
        // The same store serves both formats, so the first failed export must leave its pages fit
        // for the second. The .xlsx filter is held to the column limit as well.
        EXPECT_THROW(filter->FilterPages(store), EXLSError) << name;
        EXPECT_EQ(ScratchDir::Read(target), "earlier file") << name;
    }
    EXPECT_EQ(dir.Files().size(), 2u); // nothing left beside the targets
    store->Unlink(nullptr);
}

TEST_F(XLSFilter, ConvertAndRenderTakeTheFiltersSettings) {
    ScratchDir dir;
    // One rendered document feeds the convert runs below, so their differences come from the
    // settings alone.
    const std::string rpf = dir.File("list.rpf");
    test::TRun run = test::RunKolvex({"render", kExamples + "/customers.json", "-o", rpf});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // Each setting has its own --set. Commas separate the members of an option set, and a dot
    // reaches into a nested object such as PageSetup.
    run = test::RunKolvex({"convert", rpf, dir.File("one.xls"), "--set",
                           "Options=foFindValueCells,foOneSheetOnly", "--set",
                           "PageSetup.CenterHeader=Customers", "--set", "PageSetup.Zoom=80"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const auto records = FileRecords(dir.File("one.xls"));
    EXPECT_EQ(RecordsWithId(records, biff8::BOUNDSHEET).size(), 1u);
    EXPECT_FALSE(RecordsWithId(records, biff8::NUMBER).empty());
    const auto header = RecordsWithId(records, biff8::HEADER);
    ASSERT_EQ(header.size(), 1u);
    // The record starts with its character count: 2 for the "&C" that centres the text and 9 for
    // "Customers".
    EXPECT_EQ(U16(header[0].Data, 0), 11); // "&CCustomers"
    // The scale in percent is the second 16-bit field of SETUP, after the paper size.
    EXPECT_EQ(U16(RecordsWithId(records, biff8::SETUP)[0].Data, 2), 80);

    // The same document without settings is the counter-check: more than one sheet shows that
    // foOneSheetOnly had pages to join, and the absence of numbers shows that foFindValueCells
    // made them.
    run = test::RunKolvex({"convert", rpf, dir.File("pages.xls")});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const auto plain = FileRecords(dir.File("pages.xls"));
    EXPECT_GT(RecordsWithId(plain, biff8::BOUNDSHEET).size(), 1u);
    EXPECT_TRUE(RecordsWithId(plain, biff8::NUMBER).empty());

    run = test::RunKolvex({"render", kExamples + "/customers.json", "-o", dir.File("list.xlsx"),
                           "--set", "Options=foFindValueCells"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // An .xlsx file is a zip archive, which begins with these two letters.
    EXPECT_EQ(ScratchDir::Read(dir.File("list.xlsx")).substr(0, 2), "PK");
    // From a definition's outputs, nested settings included.
    std::string definition =
        ScratchDir::Read(std::string(KOLVEX_SOURCE_DIR) + "/examples/customers.json");
    // The last closing brace ends the outermost object, so the text becomes its final member. The
    // leading comma relies on a member standing before it.
    definition.insert(definition.rfind('}'),
                      ", \"outputs\": {\"xls\": {\"Options\": [\"foOneSheetOnly\"], "
                      "\"PageSetup\": {\"CenterFooter\": \"Listing\"}}}");
    std::filesystem::copy_file(kExamples + "/shop.sqlite", dir.File("shop.sqlite"));
    ScratchDir::Write(dir.File("list.json"), definition);
    // No --set is given here, so the single sheet and the footer can only come from the
    // definition's entry for xls.
    run = test::RunKolvex({"render", dir.File("list.json"), "-o", dir.File("defined.xls")});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const auto defined = FileRecords(dir.File("defined.xls"));
    EXPECT_EQ(RecordsWithId(defined, biff8::BOUNDSHEET).size(), 1u);
    const auto footer = RecordsWithId(defined, biff8::FOOTER);
    ASSERT_EQ(footer.size(), 1u);
    EXPECT_EQ(U16(footer[0].Data, 0), 9); // "&CListing"

    // A wrong option name must stop the run before any output appears, and the message must repeat
    // the name so that the user can find it.
    run = test::RunKolvex({"convert", rpf, dir.File("bad.xls"), "--set", "Options=foEverything"});
    EXPECT_NE(run.ExitCode, 0);
    EXPECT_NE(run.Err.find("foEverything"), std::string::npos) << run.Err;
    EXPECT_FALSE(std::filesystem::exists(dir.File("bad.xls")));
}

// LibreOffice reads our .xls and writes it again as .xlsx; openpyxl reads what it understood.
TEST_F(XLSFilter, LibreOfficeSeesBoldOnlyWhereBoldAndRowsAsHighAsOnThePage) {
    // "command" is built into the shell, so the lookup goes through /bin/sh. Both checks come
    // first because a skip leaves the test at once.
    const test::TRun which = test::RunProgram("/bin/sh", {"-c", "command -v soffice"});
    if (which.ExitCode != 0) GTEST_SKIP() << "LibreOffice (soffice) missing";
    const test::TRun py = test::RunProgram("/usr/bin/python3", {"-c", "import openpyxl"});
    if (py.ExitCode != 0) GTEST_SKIP() << "openpyxl (python3) missing";
    ScratchDir dir;
    auto page = NewPage();
    Text(*page, 0, 0, 200, 32, "plain");
    // The page's font applies to texts printed from now on, so "plain" keeps the regular style.
    // The boxes meet at 32, which makes two rows of 32 and 20 pixels.
    page->GetFont().SetStyle(TFontStyles{fsBold});
    Text(*page, 0, 32, 200, 52, "bold");
    std::vector<std::unique_ptr<TVQGraphicSurface>> pages;
    pages.push_back(std::move(page));
    TVQGraphicStorage* store = StoreOf(std::move(pages));
    TVQXLSFilter filter;
    filter.SetShowProgress(false);
    filter.SetFileName(dir.File("fonts.xls"));
    filter.FilterPages(store);
    store->Unlink(nullptr);

    test::TRunOptions options;
    options.TimeoutMs = 180000;
    // A home and profile inside the scratch directory keep the user's own settings out of the
    // result, and keep an already running LibreOffice from taking over the job. Building a new
    // profile takes time, hence the long timeout.
    options.With("HOME", dir.File("office"));
    test::RunProgram("soffice",
                     {"--headless", "-env:UserInstallation=file://" + dir.File("office"),
                      "--convert-to", "xlsx", "--outdir", dir.File("out"), dir.File("fonts.xls")},
                     options);
    // The converter's exit code is not consulted; the file it should have written decides.
    ASSERT_TRUE(std::filesystem::exists(dir.File("out/fonts.xlsx"))) << "LibreOffice wrote nothing";
    const test::TRun read = test::RunProgram(
        "/usr/bin/python3", {"-c",
                             "import openpyxl, sys\n"
                             "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                             "for r in (1, 2):\n"
                             "    c = ws.cell(r, 1)\n"
                             "    print(c.value, c.font.b, ws.row_dimensions[r].height)\n",
                             dir.File("out/fonts.xlsx")});
    ASSERT_EQ(read.ExitCode, 0) << read.Err;
    // 32 and 20 pixels: 24 and 15 points.
    EXPECT_EQ(read.Out, "plain False 24.0\nbold True 15.0\n");
}

} // namespace
} // namespace vq
