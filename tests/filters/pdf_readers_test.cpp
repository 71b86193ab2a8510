// Whole PDF files read back by independent readers: qpdf checks the structure, poppler's pdfinfo
// the pages and their sizes, pdftotext where each text lands, pdftoppm how each page looks
// against our own playback of it. A reader that is not installed skips its test.
#include "kolvex/metafile/pagerender_p.h"
#include "kolvex/platform/application.h"
#include "pdf_test_util.h"

#include "support/imagediff.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace vq {
namespace {

using namespace pdftest;
using test::ScratchDir;

// A store of a portrait and a landscape page, each with every kind of object: a composite of
// two reports of different orientation.
struct TMixed {
    TVQGraphicStorage* Store = new TVQGraphicStorage();
    TMixed() {
        EnsureApplication();
        Store->SetOrientation(1);
        auto p = NewPage(794, 1123);
        DrawEveryKind(*p, "Portrait page");
        p->TextOut(600, 1080, "Foot");
        Store->Add(p);
        auto q = NewPage(1123, 794);
        DrawEveryKind(*q, "Landscape page");
        q->TextOut(900, 740, "Bottom");
        Store->Add(q);
    }
    ~TMixed() { Store->Unlink(nullptr); }
};

struct TWord {
    double XMin, YMin, XMax, YMax;
};

// The words pdftotext finds on page APage, by text (the first of each).
std::map<std::string, TWord> Words(const std::string& AFile, int APage) {
    int code = 0;
    const std::string html = RunTool("pdftotext -bbox -f " + std::to_string(APage) + " -l " +
                                         std::to_string(APage) + " '" + AFile + "' -",
                                     code);
    std::map<std::string, TWord> words;
    const std::regex re(
        R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), re); it != std::sregex_iterator();
         ++it) {
        const auto& m = *it;
        words.emplace(m[5].str(), TWord{std::stod(m[1].str()), std::stod(m[2].str()),
                                        std::stod(m[3].str()), std::stod(m[4].str())});
    }
    return words;
}

using test::ImageDifference;

TEST(PDFReaders, StructureAndPageSizesOfAMixedDocument) {
    if (!HaveTool("qpdf") || !HaveTool("pdfinfo")) GTEST_SKIP() << "qpdf or pdfinfo missing";
    ScratchDir dir;
    TMixed m;
    const std::string file = dir.File("mixed.pdf");
    const std::string bytes = Export(*m.Store, file);
    ExpectValidXRef(bytes);
    int code = 0;
    const std::string check = RunTool("qpdf --check '" + file + "'", code);
    EXPECT_EQ(code, 0) << check;
    EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
    const std::string info = RunTool("pdfinfo -f 1 -l 2 '" + file + "'", code);
    EXPECT_EQ(code, 0) << info;
    EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
    EXPECT_NE(info.find("Page    1 size:  595.5 x 842.25 pts"), std::string::npos) << info;
    EXPECT_NE(info.find("Page    2 size:  842.25 x 595.5 pts"), std::string::npos) << info;
}

// A page whose paper is known is that paper to the hundredth of a point, so that readers name
// it and printers do not scale; its top edge stays where the pixels put it.
TEST(PDFReaders, PagesOfAKnownPaperAreThatPaper) {
    if (!HaveTool("pdfinfo") || !HaveTool("pdftotext")) GTEST_SKIP() << "poppler missing";
    EnsureApplication();
    struct Row {
        const char* Name;
        int32_t Width, Height;          // pixels
        double PaperWidth, PaperHeight; // millimetres, 0 for none
        const char* MediaBox;
        const char* Info; // pdfinfo's size of the page
    } rows[] = {
        {"A4", 794, 1123, 210, 297, "595.2756 841.8898", "595.276 x 841.89 pts (A4)"},
        {"A4 across", 1123, 794, 210, 297, "841.8898 595.2756", "841.89 x 595.276 pts (A4)"},
        {"Letter", 816, 1056, 215.9, 279.4, "612 792", "612 x 792 pts (letter)"},
        {"A5", 559, 794, 148, 210, "419.5276 595.2756", "419.528 x 595.276 pts"},
        {"no paper", 794, 1123, 0, 0, "595.5 842.25", "595.5 x 842.25 pts (A4)"},
        {"a paper that is not the page's", 400, 300, 210, 297, "300 225", "300 x 225 pts"},
    };
    ScratchDir dir;
    TVQGraphicStorage* store = new TVQGraphicStorage();
    for (const Row& row : rows) {
        auto page = NewPage(row.Width, row.Height);
        if (row.PaperWidth > 0) {
            page->SetPaperWidth(row.PaperWidth);
            page->SetPaperHeight(row.PaperHeight);
        }
        page->GetFont().SetName("Arial");
        page->GetFont().SetSize(12);
        page->TextOut(60, 40, "Top");
        store->Add(page);
    }
    const std::string file = dir.File("papers.pdf");
    const std::string bytes = Export(*store, file);
    store->Unlink(nullptr);
    ExpectValidXRef(bytes);
    int code = 0;
    const std::string info = RunTool("pdfinfo -f 1 -l 6 '" + file + "'", code);
    ASSERT_EQ(code, 0) << info;
    size_t at = 0;
    int number = 1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        at = bytes.find("/Type/Page\r\n", at);
        ASSERT_NE(at, std::string::npos);
        const size_t box = bytes.find("/MediaBox [ 0 0 ", at);
        EXPECT_EQ(bytes.substr(box + 16, bytes.find(" ]", box) - box - 16), row.MediaBox);
        ++at;
        const std::string line = "Page    " + std::to_string(number) + " size:  " + row.Info;
        EXPECT_NE(info.find(line + "\n"), std::string::npos) << info;
        // The text at the top is as far from the top edge as on a page of the pixel size.
        const auto words = Words(file, number);
        ASSERT_TRUE(words.count("Top")) << number;
        EXPECT_NEAR(words.at("Top").YMin, Words(file, 5).at("Top").YMin, 0.01);
        ++number;
    }
}

TEST(PDFReaders, TextsLandAtTheirRecordedPositions) {
    if (!HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext missing";
    ScratchDir dir;
    TMixed m;
    const std::string file = dir.File("mixed.pdf");
    Export(*m.Store, file);
    // Each word's box lies in its recorded text cell (points, y downwards), within two points;
    // left texts start half a blank in, right texts end half a blank before the edge, as on the
    // canvas.
    struct TExpected {
        const char* Word;
        double Left, Top, Right, Bottom; // the text cell in pixels
        bool RightAligned;
    };
    const TExpected rows[] = {
        {"Foot", 602, 1080, 0, 1080 + 19, false},
        {"Left", 62, 600, 0, 600 + 19, false},
        {"side", 0, 640, 298, 640 + 19, true}, // of "Right side"
    };
    const TExpected landscapeRows[] = {
        {"Bottom", 902, 740, 0, 740 + 19, false},
        {"Landscape", 62, 40, 0, 40 + 23, false},
    };
    auto check = [](const std::map<std::string, TWord>& words, const TExpected& e, int page) {
        const auto it = words.find(e.Word);
        ASSERT_NE(it, words.end()) << e.Word << " on page " << page;
        const TWord& w = it->second;
        if (e.RightAligned)
            EXPECT_NEAR(w.XMax, e.Right * 0.75, 2.0) << e.Word;
        else
            EXPECT_NEAR(w.XMin, e.Left * 0.75, 2.0) << e.Word;
        EXPECT_GE(w.YMin, e.Top * 0.75 - 2.0) << e.Word << " on page " << page;
        EXPECT_LE(w.YMax, e.Bottom * 0.75 + 2.0) << e.Word << " on page " << page;
    };
    const auto portrait = Words(file, 1);
    for (const TExpected& e : rows)
        check(portrait, e, 1);
    const auto landscape = Words(file, 2);
    for (const TExpected& e : landscapeRows)
        check(landscape, e, 2);
}

TEST(PDFReaders, RenderedPagesMatchOurPlayback) {
    if (!HaveTool("pdftoppm")) GTEST_SKIP() << "pdftoppm missing";
    ScratchDir dir;
    TMixed m;
    const std::string file = dir.File("mixed.pdf");
    Export(*m.Store, file);
    int code = 0;
    const std::string out =
        RunTool("pdftoppm -r 96 -png '" + file + "' '" + dir.File("page") + "'", code);
    ASSERT_EQ(code, 0) << out;
    const QImage own[2] = {RenderPage(*m.Store->GetPages(0), 96),
                           RenderPage(*m.Store->GetPages(1), 96)};
    for (int i = 0; i < 2; ++i) {
        const QImage theirs(
            QString::fromStdString(dir.File("page-" + std::to_string(i + 1) + ".png")));
        ASSERT_FALSE(theirs.isNull()) << i;
        const double d = ImageDifference(own[i], theirs);
        EXPECT_LT(d, 0.01) << "page " << i + 1;
        RecordProperty("difference_page_" + std::to_string(i + 1), std::to_string(d));
    }
    // The measure tells pages apart: a page against its content shifted is far off.
    const QImage theirs(QString::fromStdString(dir.File("page-1.png")));
    EXPECT_GT(ImageDifference(own[0], theirs.copy(0, 40, theirs.width(), theirs.height())), 0.03);
}

// Names beyond Windows-1252 go into composite fonts of the faces that draw them, embedded as
// subsets with a ToUnicode map: poppler gives every character back and shows the page as we do.
TEST(PDFReaders, TextBeyondWindows1252IsEmbeddedReadBackAndLooksAsPlayedBack) {
    if (!HaveTool("qpdf") || !HaveTool("pdffonts") || !HaveTool("pdftotext") ||
        !HaveTool("pdftoppm"))
        GTEST_SKIP() << "qpdf or poppler missing";
    EnsureApplication();
    const std::vector<std::string> names = {
        "\xC5\x81\xC3\xB3"
        "d\xC5\xBA",                                        // Lodz, Polish
        "\xC5\xBDi\xC5\xBEkov",                             // Zizkov, Czech
        "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1",         // Athens, Greek
        "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", // Moscow, Russian
        "\xE1\x83\x97\xE1\x83\x91\xE1\x83\x98\xE1\x83\x9A\xE1\x83\x98\xE1\x83\xA1\xE1\x83"
        "\x98",                       // Tbilisi, a fallback face
        "Caf\xC3\xA9 \xE2\x82\xAC 5", // Windows-1252 as before
    };
    auto* store = new TVQGraphicStorage();
    auto page = NewPage(794, 400);
    page->GetFont().SetName("Arial");
    page->GetFont().SetSize(14);
    for (size_t i = 0; i < names.size(); ++i) {
        page->GetFont().SetStyle(i % 2 ? TFontStyles{fsBold} : TFontStyles{});
        page->TextRect(
            Rect(40, 20 + 40 * static_cast<int32_t>(i), 400, 50 + 40 * static_cast<int32_t>(i)), 40,
            20 + 40 * static_cast<int32_t>(i), names[i]);
    }
    page->TextRectEx(Rect(400, 20, 760, 50), 400, 20, names[2], mtaRight, mtlTop, 0);
    store->Add(page);
    ScratchDir dir;
    const std::string file = dir.File("names.pdf");
    const std::string bytes = Export(*store, file);
    ExpectValidXRef(bytes);
    int code = 0;
    const std::string check = RunTool("qpdf --check '" + file + "'", code);
    EXPECT_EQ(code, 0) << check;
    EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;

    // Subsets embedded with a ToUnicode map: the regular and bold Liberation faces, DejaVu for
    // Georgian; the Windows-1252 text stays in the simple TrueType font.
    const std::string fonts = RunTool("pdffonts '" + file + "'", code);
    EXPECT_EQ(code, 0) << fonts;
    std::istringstream lines(fonts);
    int composite = 0;
    bool dejaVu = false, simple = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("CID TrueType") != std::string::npos) {
            ++composite;
            EXPECT_NE(line.find("Identity-H       yes yes yes"), std::string::npos) << line;
            EXPECT_EQ(line[6], '+') << line;
            dejaVu = dejaVu || line.find("DejaVu") != std::string::npos;
        }
        if (line.rfind("Arial", 0) == 0 && line.find("WinAnsi") != std::string::npos) simple = true;
    }
    EXPECT_EQ(composite, 3) << fonts;
    EXPECT_TRUE(dejaVu) << fonts;
    EXPECT_TRUE(simple) << fonts;

    const std::string text = RunTool("pdftotext -raw '" + file + "' -", code);
    EXPECT_EQ(code, 0) << text;
    for (const std::string& name : names)
        EXPECT_NE(text.find(name + "\n"), std::string::npos) << name << " in:\n" << text;

    RunTool("pdftoppm -r 96 -png '" + file + "' '" + dir.File("names") + "'", code);
    ASSERT_EQ(code, 0);
    const QImage theirs(QString::fromStdString(dir.File("names-1.png")));
    ASSERT_FALSE(theirs.isNull());
    EXPECT_LT(ImageDifference(RenderPage(*store->GetPages(0), 96), theirs), 0.01);
    store->Unlink(nullptr);
}

} // namespace
} // namespace vq
