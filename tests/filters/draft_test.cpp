// The draft filter without a print system: command codes, the bytes of small pages exactly, the
// outputs and their failures.
#include "draft_test_util.h"
#include "kolvex/filters/draft/draftcommands.h"
#include "kolvex/filters/draft/draftdevice.h"
#include "kolvex/filters/draft/draftfilter.h"
#include "kolvex/filters/draft/drafttext.h"
#include "kolvex/filters/printers.h"
#include "kolvex/filters/saveformats.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/properties.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

namespace {

using namespace vq;
using vq::test::ScratchDir;

// No print system: the 300-dpi Letter defaults (unprintable border 75 of 2550 and 3300).
const bool kNoPrintSystem = [] {
    // This runs while the file's globals are initialised, before a test body starts, and the last
    // argument 1 replaces a value already in the environment. The socket path does not exist, so
    // the print system cannot be reached, which both the default margins and the EPrinter cases
    // below depend on.
    setenv("CUPS_SERVER", "/nonexistent/kolvex-no-print-system.sock", 1);
    return true;
}();

// Binary mode keeps CR and LF as written, since both are part of the expected output. A file that
// cannot be opened reads as an empty string rather than an error; the wait loop for the started
// program relies on that.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The bytes as one line, control and upper bytes as \xNN, so that a difference is readable.
std::string Shown(const std::string& s) {
    std::string out;
    for (const char c : s) {
        // Where char is signed, a byte such as 0xC4 would be negative and print as FFFFFFC4; the
        // cast keeps it at two digits.
        const auto u = static_cast<unsigned char>(c);
        // The backslash is escaped too, so a printed \x1B always stands for the byte and cannot be
        // four typed characters. Two different inputs therefore never look the same.
        if (u >= 32 && u < 127 && c != '\\') {
            out += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            out += hex;
        }
    }
    return out;
}

// A macro rather than a function, so that a failure is reported at the line of the test that used
// it.
#define EXPECT_BYTES(a, b) EXPECT_EQ(Shown(a), Shown(b))

std::string Rep(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// Letter pages, 816 x 1056 pixels; the printable origin is at (24, 24).
constexpr int kCut = 24;

// 215.9 x 279.4 mm is 8.5 x 11 inches, which at 96 pixels an inch gives 816 x 1056; the paper and
// pixel sizes have to be changed together. Each callback draws its page here, once, before the
// filter sees the store. The caller owns the result and must release it with Unlink, which
// TStoreHold does.
TVQGraphicStorage* LetterStore(const std::vector<std::function<void(TVQGraphicSurface&)>>& pages) {
    auto* store = new TVQGraphicStorage();
    store->SetPaperWidth(215.9);
    store->SetPaperHeight(279.4);
    for (const auto& draw : pages) {
        auto page = std::make_shared<TVQGraphicSurface>();
        page->SetWidth(816);
        page->SetHeight(1056);
        page->SetPaperWidth(215.9);
        page->SetPaperHeight(279.4);
        draw(*page);
        store->Add(page);
    }
    return store;
}

// Releases the store on scope exit, also when a filter throws or an assertion leaves the test
// early. A copy would unlink the same store a second time, so keep one holder per store.
struct TStoreHold {
    TVQGraphicStorage* Store;
    ~TStoreHold() { Store->Unlink(nullptr); }
};

// The bytes the filter writes for the pages, with the settings of ASetUp.
std::string Print(const std::vector<std::function<void(TVQGraphicSurface&)>>& pages,
                  const std::function<void(TVQDraftFilter&)>& setUp = {}) {
    // Reading the constant ties this helper to the initialiser that hides the print system; the
    // expected bytes hold for the default margins only.
    EXPECT_TRUE(kNoPrintSystem);
    ScratchDir dir;
    TVQDraftFilter filter;
    filter.SetShowProgress(false);
    filter.SetDeviceKind(dkFileName);
    filter.SetDevicePath(dir.File("out.prn"));
    // With a fixed pitch of 10 a cell is 9.6 pixels wide whatever the font, so the column counts
    // in the tests can be worked out by hand.
    filter.SetCPPSelection(csFixed10CPP);
    // Runs after the defaults, so a case can override any of them, the pitch included. An empty
    // function means that the defaults stay.
    if (setUp) setUp(filter);
    TStoreHold hold{LetterStore(pages)};
    FilterPages(hold.Store, &filter);
    return Read(dir.File("out.prn"));
}

// ESC @ initialises the printer and ESC x 0 selects draft quality. It is expected once per
// document, while kCPP10 opens every page.
const std::string kReset = "\x1b@\x1bx0";
const std::string kCPP10 = "\x1bP\x12";
const std::string kCRLF = "\r\n";
// Feeds n/72 inch: ESC A sets the line spacing, CR LF moves by it, and ESC 2 goes back to 1/6
// inch, so Micro(6) is half a line. The A and the 2 stand in literals of their own because a hex
// escape swallows all hex digits that follow it. The distance is sent as one byte.
std::string Micro(int n) {
    return "\x1b"
           "A" +
           std::string(1, static_cast<char>(n)) +
           "\r\n\x1b"
           "2";
}
// From line AUnits down to the next page: 792 units of 1/72 inch a page.
std::string EjectFrom(int AUnits) {
    // Whole lines of 12 units come first and the remainder as one micro feed. From 30, 762 units
    // are left: 63 lines make 756 and Micro(6) does the rest. From 0 it is 66 lines and no micro
    // feed.
    const int lines = (792 - AUnits) / 12;
    const int rest = 792 - AUnits - lines * 12;
    return Rep(kCRLF, lines) + (rest ? Micro(rest) : "") + "\r";
}

TEST(DraftCommands, CodesFollowTheSyntax) {
    TStringList epson, escp2;
    GetProgrammingCodes(fmEpsonLike, epson);
    GetProgrammingCodes(fmESCP2, escp2);
    TStringList custom;
    // Parameter 258 is 0x0102, so #L gives 02, #H gives 01 and a lone $ writes the decimal digits
    // "258". With ESC and "ab" that makes the eight bytes expected below.
    custom.Add("Two=$1B,'ab',#L,#H,$");
    custom.Add("Cut=27,,99");
    const struct {
        // A reference, so the three lists must outlive the array. A name that is not in the table
        // yields no bytes instead of an exception, as the "Missing" case shows.
        const TStringList& Table;
        const char* Name;
        int Param;
        std::string Bytes;
    } cases[] = {
        {epson, "CR", 0, "\r"},
        {epson, "reset", 0, kReset},
        {epson, "MicroOn", 6,
         "\x1b"
         "A\x06"},
        {escp2, "MicroOn", 59, "\x1b+;"},
        {epson, "RAW", 300, std::string("\x1bL\x2c\x01", 4)},
        {epson, "UnderlineOn", 0, "\x1b-1"},
        {epson, "Missing", 0, ""},
        {custom, "Two", 258,
         std::string("\x1b"
                     "ab\x02\x01"
                     "258",
                     8)},
        {custom, "Cut", 0, "\x1b"}, // an empty field ends the code
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrintCode(c.Table, c.Name, c.Param), c.Bytes) << c.Name;
    // The cases above already got bytes for MicroOn from both tables, so this compares two real
    // positions and not two failed lookups.
    EXPECT_EQ(escp2.IndexOfName("MicroOn"), epson.IndexOfName("MicroOn"));
    for (const char* bad : {"27,x", "256", "-1", "$", "27,'a"}) {
        TStringList list;
        // A lone $ is valid, as in the custom table above, so that entry is swapped for $G, which
        // is not a hex number. The others are a bare word, two values outside a byte and a quote
        // left open.
        list.Add(std::string("Bad=") + (std::string(bad) == "$" ? "$G" : bad));
        EXPECT_THROW(PrintCode(list, "Bad"), EDraftCommandError) << bad;
        // Checking a whole table refuses the same lines as sending one code, which is what lets
        // the filter reject a table before it opens its output.
        EXPECT_THROW(CheckCommands(list), EDraftCommandError) << bad;
    }
}

TEST(DraftFilter, SettingsByNameAndTheirRules) {
    SaveFormats(); // the format folders register their classes
    TVQDraftFilter filter;
    // A new family brings its table; fmCustom keeps the lines and stores them.
    SetPropText(filter, "PrinterFamily", "fmESCP2");
    EXPECT_EQ(filter.GetCommands().GetValue("MicroOn"), "27,'+',#");
    // The lines follow from the family here, so there is nothing to store; under fmCustom they can
    // no longer be derived from it.
    EXPECT_FALSE(IsStoredProp(filter, GetPropInfo(filter, "Commands")));
    SetPropText(filter, "PrinterFamily", "fmCustom");
    EXPECT_EQ(filter.GetCommands().GetValue("MicroOn"), "27,'+',#");
    EXPECT_TRUE(IsStoredProp(filter, GetPropInfo(filter, "Commands")));
    SetPropText(filter, "FillArtMethod", "fmLetterX");
    EXPECT_EQ(filter.GetFillArtMethod(), TVQFillArtMethod::fmLetterX);
    // Styles set by hand make the decoration customised; a decoration resets the styles.
    SetPropText(filter, "TextStyles", "tsBold");
    EXPECT_EQ(filter.GetTextDecoration(), ddCustomized);
    EXPECT_EQ(GetPropText(filter, "TextStyles"), "tsBold");
    SetPropText(filter, "TextDecoration", "ddIncludeNone");
    EXPECT_TRUE(filter.GetTextStyles().Empty());
    // Where the bytes go is not a setting a definition reaches.
    for (const char* hidden : {"DeviceKind", "DevicePath", "DriverName"})
        EXPECT_EQ(FindPropInfo(filter, hidden), nullptr) << hidden;
    // The form follows the orientation unless chosen.
    filter.SetOrientation(poLandscape);
    // Index 2 is the 132-column form, the same one that SmallPagesGiveExactBytes selects by
    // number.
    EXPECT_EQ(filter.GetOptionIndex(), 2);
    filter.SetFormSelection(fs80Cols);
    filter.SetOrientation(poPortrait);
    EXPECT_EQ(filter.GetOptionIndex(), 1);
    EXPECT_EQ(filter.GetOptions().size(), 3u);
}

TEST(DraftFilter, SmallPagesGiveExactBytes) {
    // Positions count from the printable origin; adding kCut turns them into page pixels. The
    // returned function keeps only the pointer to the text, so pass string literals.
    const auto text = [](int x, int y, const char* s) {
        return [=](TVQGraphicSurface& p) { p.TextOut(kCut + x, kCut + y, s); };
    };
    const struct {
        const char* Name;
        std::vector<std::function<void(TVQGraphicSurface&)>> Pages;
        std::function<void(TVQDraftFilter&)> SetUp;
        // The pattern is kReset, then for each page kCPP10, its content and the feed from the last
        // line reached. In the 132-column case 100 pixels are 10.4 cells, which times 1.65 is
        // 17.2, hence 17 blanks before the W.
        std::string Bytes;
    } cases[] = {
        {"an empty page", {[](TVQGraphicSurface&) {}}, {}, kReset + kCPP10 + EjectFrom(0)},
        // 40 pixels down is 30 units: two lines and 6; 96 pixels across are ten cells.
        {"a text 30 units down, 96 pixels across",
         {text(96, 40, "Hi")},
         {},
         kReset + kCPP10 + kCRLF + kCRLF + Micro(6) + Rep(" ", 10) + "Hi" + EjectFrom(30)},
        {"a 132-column form stretches a portrait page by 1.65",
         {text(100, 0, "W")},
         [](TVQDraftFilter& f) { f.SetOptionIndex(2); },
         kReset + kCPP10 + Rep(" ", 17) + "W" + EjectFrom(0)},
        {"a text above the origin prints on the head's line",
         {[&](TVQGraphicSurface& p) {
             // B is drawn first but A is expected first: output goes down the page, not in drawing
             // order. 16 pixels are 12 units, so B stands exactly one line down and the eject
             // starts at 12.
             text(0, 16, "B")(p);
             text(24, -40, "A")(p);
         }},
         {},
         kReset + kCPP10 + "  A" + kCRLF + "B" + EjectFrom(12)},
        {"accents overprinted",
         {text(0, 0, "a\xc3\xa7\xc3\xa3o")},
         {},
         kReset + kCPP10 +
             "a,\b"
             "c~\b"
             "ao" +
             EjectFrom(0)},
        {"accents taken out",
         {text(0, 0, "a\xc3\xa7\xc3\xa3o")},
         [](TVQDraftFilter& f) { f.SetAccentMethod(amTakeOut); },
         kReset + kCPP10 + "acao" + EjectFrom(0)},
        {"control bytes in a text are blanks",
         {text(0, 0,
               "a\r\n\t\x0c\x1b\x7f"
               "b")},
         {},
         kReset + kCPP10 + "a      b" + EjectFrom(0)},
        {"the euro in PC858",
         {text(0, 0,
               "\xe2\x82\xac"
               "5")},
         [](TVQDraftFilter& f) { f.SetCodePage(TVQDraftCodePage::cpPC858); },
         kReset + "\x1b(t" + std::string("\x03\x00\x01\x0d\x00", 5) + "\x1bt\x01" + kCPP10 +
             "\xd5"
             "5" +
             EjectFrom(0)},
        {"two pages: Reset once, an eject after each",
         {text(0, 0, "1"), text(0, 0, "2")},
         {},
         kReset + kCPP10 + "1" + EjectFrom(0) + kCPP10 + "2" + EjectFrom(0)},
        {"the form feed ejects",
         {text(0, 0, "1")},
         [](TVQDraftFilter& f) { f.SetEjectMethod(ejForceWithCode); },
         kReset + kCPP10 + "1\x0c"},
        {"ESC/P 2 feeds in 1/360 inch",
         {text(0, 40, "X")},
         [](TVQDraftFilter& f) {
             f.SetPrinterFamily(fmESCP2);
             // Without a feed to the page's end the expected bytes stay short: one CR LF and a CR
             // after the X.
             f.SetEjectMethod(ejLeavePage);
         },
         // 40 pixels are 150 units: two lines of 60 and 30.
         kReset + kCPP10 + kCRLF + kCRLF +
             "\x1b+\x1e\r\n\x1b"
             "2" +
             "X" + kCRLF + "\r"},
        {"bold text switches bold on and off",
         {[](TVQGraphicSurface& p) {
             // The style has to be set before TextOut for the text to carry it. Bold goes out as
             // ESC G and ESC H, switched around this text alone.
             p.GetFont().SetStyle(TFontStyles{fsBold});
             p.TextOut(kCut, kCut, "B");
         }},
         {},
         kReset + kCPP10 +
             "\x1bG"
             "B\x1bH" +
             EjectFrom(0)},
        {"styles left out by TextStyles",
         {[](TVQGraphicSurface& p) {
             p.GetFont().SetStyle(TFontStyles{fsBold});
             p.TextOut(kCut, kCut, "B");
         }},
         [](TVQDraftFilter& f) { f.SetTextDecoration(ddIncludeNone); },
         kReset + kCPP10 + "B" + EjectFrom(0)},
    };
    // Each case gets a fresh filter, store and folder from Print, so no setting carries over to
    // the next one.
    for (const auto& c : cases)
        EXPECT_EQ(Shown(Print(c.Pages, c.SetUp)), Shown(c.Bytes)) << c.Name;
}

TEST(DraftFilter, OutlinesAndFillsBecomeLineCharacters) {
    // 96 x 48 pixels: ten cells across, three lines down; its top edge 12 units down.
    const auto frame = [](TColor colour, TPenStyle style) {
        return [=](TVQGraphicSurface& p) {
            p.GetPen().SetColor(colour);
            p.GetPen().SetStyle(style);
            // A clear brush leaves only the outline to be printed.
            p.GetBrush().SetStyle(bsClear);
            p.Rectangle(kCut, kCut + 16, kCut + 96, kCut + 64);
        };
    };
    const std::string sides = "\r|" + Rep(" ", 8) + "|";
    // The edges lie at 12 and 48 units, but the dashes are expected at 6 and 42, half a line
    // higher, because a dash sits in the middle of its line. The sides take the three lines at 12,
    // 24 and 36, with a micro feed of 6 before and after them.
    EXPECT_BYTES(Print({frame(clBlack, psSolid)}),
                 kReset + kCPP10 + Micro(6) + Rep("-", 10) + Micro(6) + sides + kCRLF + sides +
                     kCRLF + sides + Micro(6) + Rep("-", 10) + EjectFrom(42));
    // A silver pen, like the dashed one below, leaves no characters at all: the result equals that
    // of an empty page.
    EXPECT_BYTES(Print({frame(clSilver, psSolid)}), kReset + kCPP10 + EjectFrom(0));
    EXPECT_BYTES(Print({frame(clBlack, psDash)}), kReset + kCPP10 + EjectFrom(0));
    const auto graphic = [](TVQDraftFilter& f) { f.SetLineDrawMethod(ldGraphicCharset); };
    const std::string boxed = Print({frame(clBlack, psSolid)}, graphic);
    // 0xC4 and 0xB3 are the horizontal and vertical line characters of the PC code pages. Ten in a
    // row means that the edge fills the full width of the frame.
    EXPECT_NE(boxed.find(Rep("\xc4", 10)), std::string::npos);
    EXPECT_NE(boxed.find("\xb3"), std::string::npos);

    const auto fill = [](TVQGraphicSurface& p) {
        p.GetBrush().SetColor(clBlack);
        p.FillRect(TRect{kCut, kCut + 16, kCut + 48, kCut + 64});
    };
    EXPECT_BYTES(Print({fill}), kReset + kCPP10 + EjectFrom(0)); // fills are left out by default
    // 48 pixels are five cells, hence five letters. Their row is at 6, half a line above the top
    // edge at 12, as with the frame's dashes.
    EXPECT_BYTES(
        Print({fill}, [](TVQDraftFilter& f) { f.SetFillArtMethod(TVQFillArtMethod::fmLetterX); }),
        kReset + kCPP10 + Micro(6) + "xxxxx" + EjectFrom(6));
}

TEST(DraftFilter, ImagesBecomeStripsOfEightDots) {
    TBitmap black(100, 20);
    black.Canvas().Brush().SetColor(clBlack);
    black.Canvas().FillRect(TRect{0, 0, 100, 20});
    const auto image = [&](TVQGraphicSurface& p) {
        p.StretchDraw(TRect{kCut, kCut, kCut + 100, kCut + 20}, &black);
    };
    // 126 x 14 dots: a strip of eight rows, then one of six eight units further down.
    const std::string bytes = Print({image});
    // ESC L takes its column count as two bytes, low first: 7E 00 is 126. The explicit length 4
    // keeps the zero byte, at which a plain literal would end. The top dot is the highest bit, so
    // the six rows of the second strip give FC.
    EXPECT_BYTES(bytes, kReset + kCPP10 + std::string("\x1bL\x7e\x00", 4) + Rep("\xff", 126) +
                            Micro(8) + std::string("\x1bL\x7e\x00", 4) + Rep("\xfc", 126) +
                            EjectFrom(8));
    EXPECT_BYTES(Print({image}, [](TVQDraftFilter& f) { f.SetDitheringMethod(dmNone); }),
                 kReset + kCPP10 + EjectFrom(0));
    // Under ESC/P 2 a dot row is five units of 1/360 inch: the second strip is 40 units down.
    const std::string escp2 = Print({image}, [](TVQDraftFilter& f) {
        f.SetPrinterFamily(fmESCP2);
        f.SetEjectMethod(ejForceWithCode);
    });
    // Eight dot rows of five units make 40, and the byte 40 is the character "(". The form feed
    // chosen above ends the page, so no feed in 1/360 inch has to be spelled out.
    EXPECT_BYTES(escp2, kReset + kCPP10 + std::string("\x1bL\x7e\x00", 4) + Rep("\xff", 126) +
                            "\x1b+(\r\n\x1b"
                            "2" +
                            std::string("\x1bL\x7e\x00", 4) + Rep("\xfc", 126) + "\x0c");

    // Mid grey (128) on the 4 x 4 matrix: the dots whose entry is above 128 are black.
    TBitmap grey(100, 20);
    grey.Canvas().Brush().SetColor(0x808080);
    grey.Canvas().FillRect(TRect{0, 0, 100, 20});
    const std::string g = Print({[&](TVQGraphicSurface& p) {
        p.StretchDraw(TRect{kCut, kCut, kCut + 100, kCut + 20}, &grey);
    }});
    const size_t first = g.find("\x1bL");
    // Needed before the indexing below, which would otherwise start from npos.
    ASSERT_NE(first, std::string::npos);
    int dots = 0;
    // Counts one 4 x 4 tile: the first four columns after the four bytes of the command, and in
    // each the upper four bits, which are the top four rows. Seven of the sixteen matrix entries
    // lie above 128.
    for (int col = 0; col < 4; ++col)
        for (int bit = 0; bit < 4; ++bit)
            dots += (static_cast<uint8_t>(g[first + 4 + col]) >> (7 - bit)) & 1;
    EXPECT_EQ(dots, 7);
}

TEST(DraftFilter, FailuresAreErrorsAndLeaveNothing) {
    ScratchDir dir;
    TStoreHold hold{LetterStore({[](TVQGraphicSurface& p) { p.TextOut(30, 30, "x"); }})};
    {
        // A bad command is refused before anything is written.
        TVQDraftFilter filter;
        filter.SetShowProgress(false);
        filter.SetDeviceKind(dkFileName);
        filter.SetDevicePath(dir.File("bad.prn"));
        TStringList commands = filter.GetCommands();
        // A bare word is not valid in a code. The page has no bold text, so this refusal comes
        // from checking the table as a whole and not from sending BoldOn.
        commands.SetValue("BoldOn", "27,Bold");
        filter.SetCommands(commands);
        EXPECT_THROW(FilterPages(hold.Store, &filter), EDraftCommandError);
        EXPECT_FALSE(std::filesystem::exists(dir.File("bad.prn")));
    }
    {
        TVQDraftFilter filter;
        filter.SetShowProgress(false);
        filter.SetDeviceKind(dkFileName);
        filter.SetDevicePath(dir.File("no/such/folder/x.prn"));
        EXPECT_THROW(FilterPages(hold.Store, &filter), Exception);
    }
    for (const TVQDeviceKind kind : {dkPrinter, dkPrinterPort}) {
        // No printer: the spooler cannot take the job.
        TVQDraftFilter filter;
        filter.SetShowProgress(false);
        filter.SetDeviceKind(kind);
        EXPECT_THROW(FilterPages(hold.Store, &filter), EPrinter) << kind;
    }
    {
        TVQDraftFilter filter;
        filter.SetShowProgress(false);
        filter.SetDeviceKind(dkProgram);
        // The command line is well formed; what fails is starting the program, and that has to
        // reach the caller as an exception.
        filter.SetDevicePath(dir.File("no-such-program") + " %f");
        EXPECT_THROW(FilterPages(hold.Store, &filter), EInOutError);
    }
}

TEST(DraftFilter, AnOutputThatFailsHalfWayIsDroppedAndStartsNoProgram) {
    ScratchDir dir;
    // The second page holds a damaged picture: drawing it fails after the first page was sent.
    TStoreHold hold{
        LetterStore({[](TVQGraphicSurface& p) { p.TextOut(kCut, kCut, "one"); },
                     [](TVQGraphicSurface& p) {
                         TBitmap dot(1, 1);
                         p.StretchDraw(TRect{kCut, kCut, kCut + 10, kCut + 10}, &dot);
                         // Object 0 is the image StretchDraw has just added, which is what makes
                         // the cast valid. The data is replaced only after a good bitmap was
                         // drawn, so the error appears when the filter reaches page two and not
                         // while the store is built.
                         static_cast<TVQImageObject*>(p.GetObjects(0))->SetData("BMPdamaged");
                     }})};
    for (const TVQDeviceKind kind : {dkFileName, dkProgram}) {
        TVQDraftFilter filter;
        filter.SetShowProgress(false);
        filter.SetDeviceKind(kind);
        // For dkProgram the path is a command line. Its copy would land in the same folder, so the
        // check for an empty folder covers both kinds of output.
        filter.SetDevicePath(kind == dkFileName ? dir.File("out.prn")
                                                : "cp %f " + dir.File("copied.prn"));
        EXPECT_ANY_THROW(FilterPages(hold.Store, &filter)) << kind;
    }
    // cp would have been started at the document's end, which never came.
    EXPECT_TRUE(dir.Files().empty());
}

TEST(DraftFilter, TheProgramGetsTheFileAsOneArgument) {
    ScratchDir dir;
    TStoreHold hold{LetterStore({[](TVQGraphicSurface& p) { p.TextOut(kCut, kCut, "ok"); }})};
    const std::string copy = dir.File("copy.prn");
    TVQDraftFilter filter;
    filter.SetShowProgress(false);
    filter.SetDeviceKind(dkProgram);
    filter.SetCPPSelection(csFixed10CPP);
    // %F in capitals is replaced like %f.
    filter.SetDevicePath("cp %F " + copy);
    const std::string expected = kReset + kCPP10 + "ok" + EjectFrom(0);
    // Removing a file that is not there is no error. What the loop reads afterwards can only come
    // from this run.
    std::filesystem::remove(copy);
    FilterPages(hold.Store, &filter);
    // The program runs on its own; wait for its copy (no fixed sleep).
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Compares the content and not just the file's existence, because cp creates its target before
    // filling it. The loop ends at the first match; after 20 seconds the last content read goes
    // into the comparison below, which then shows the difference.
    while ((got = Read(copy)) != expected && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_BYTES(got, expected);

    // Substituted names stay one argument each, blanks and quotes and all.
    const TDraftProgramCall call =
        DraftProgramCall("lp -d %p %f -t a%Pb", "My \"Printer\"", "/t/x y");
    // The template is taken apart at its blanks before names are put in, so a blank inside a name
    // does not split an argument. A placeholder within a word, as in a%Pb, is replaced in place.
    EXPECT_EQ(call.Program, "lp");
    EXPECT_EQ(call.Arguments, (std::vector<std::string>{"-d", "My \"Printer\"", "/t/x y", "-t",
                                                        "aMy \"Printer\"b"}));
}

TEST(DraftText, TextsAreClippedAlignedAndPlacedByPitch) {
    // A clipped text of ten characters with room for four, by alignment.
    const struct {
        uint8_t Alignment;
        std::string Printed;
    } cases[] = {{1, "ABCD"}, {2, "GHIJ"}, {3, "DEFG"}};
    for (const auto& c : cases) {
        const std::string bytes = Print({[&](TVQGraphicSurface& p) {
            // 30 pixels are 37 pins of 1/120 inch and a cell takes 12, so the part of a cell left
            // after three still counts. Six characters have to go: at the end for 1, at the start
            // for 2, three on each side for 3.
            const TRect room{kCut, kCut, kCut + 30, kCut + 16}; // 37 pins: room for four cells
            p.TextRectEx(room, kCut, kCut, "ABCDEFGHIJ", c.Alignment, gtlTop, 0);
        }});
        // The cast makes a failure print the number; a uint8_t would be streamed as a character.
        EXPECT_NE(bytes.find(c.Printed), std::string::npos) << int(c.Alignment);
        EXPECT_EQ(bytes.find(c.Printed + c.Printed.back()), std::string::npos);
    }
    // A change from pitch 5 to 12 ends double width, selects 12 and returns the carriage.
    TVQDraftFilter probe;
    // Looks for the first Arial size that maps to each pitch instead of fixing sizes here. Zero
    // means not found yet, and the assertion after the loop stops the test if either is missing.
    int size5 = 0, size12 = 0;
    for (int size = 1; size <= 120 && (!size5 || !size12); ++size) {
        const int cpp = probe.FontSizeToCPP("Arial", size);
        if (cpp == 5 && !size5) size5 = size;
        if (cpp == 12 && !size12) size12 = size;
    }
    ASSERT_TRUE(size5 && size12);
    const std::string bytes = Print({[&](TVQGraphicSurface& p) {
                                        p.GetFont().SetName("Arial");
                                        p.GetFont().SetSize(size5);
                                        p.TextOut(kCut, kCut, "W");
                                        // Each text keeps the font that was set when it was drawn,
                                        // so one page can hold both pitches.
                                        p.GetFont().SetSize(size12);
                                        p.TextOut(kCut + 96, kCut, "n");
                                    }},
                                    [](TVQDraftFilter& f) { f.SetCPPSelection(csAutomatic); });
    // Pitch 5 is pitch 10 in double width, hence the second kCPP10 before ESC W 1. The blanks for
    // the n are counted from the left edge in the new pitch, which is why a CR precedes them: 96
    // pixels are one inch, or 12 cells. Pitch 10 is restored before the eject. The length 3 keeps
    // the zero byte of ESC W 0.
    EXPECT_BYTES(bytes, kReset + kCPP10 + kCPP10 +
                            "\x1bW\x01"
                            "W" +
                            std::string("\x1bW\x00", 3) + "\x1bM\x12\r" + Rep(" ", 12) + "n" +
                            kCPP10 + "\r" + EjectFrom(0));
}

} // namespace
