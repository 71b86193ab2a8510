// The RTF filter: each object's piece of the body byte for byte, escapes, clipping worked out in
// recorded order, the metafile around a picture, the document's head and pages; and LibreOffice
// reading our files back: every word in reading order, each text within a few points of its
// place on the page.
#include "kolvex/filters/rtf/rtffilter.h"
#include "kolvex/filters/rtf/rtfunits_p.h"
#include "kolvex/filters/saveformats.h"
#include "kolvex/metafile/graphicobjects.h"
#include "kolvex/metafile/metavcl.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/application.h"
#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/canvas.h"
#include "support/run.h"
#include "support/scratch_dir.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace vq::test {
namespace {

// The default size is A4 at 96 pixels per inch. The fixed font is what makes text come out as
// \f0\fs20 in the expected pieces, since RTF counts font sizes in half points.
std::shared_ptr<TVQGraphicSurface> NewPage(int32_t AWidth = 794, int32_t AHeight = 1123) {
    auto page = std::make_shared<TVQGraphicSurface>();
    page->SetWidth(AWidth);
    page->SetHeight(AHeight);
    page->GetFont().SetName("Arial");
    page->GetFont().SetSize(10);
    return page;
}

// The whole document written for the pages.
std::string Export(const std::vector<std::shared_ptr<TVQGraphicSurface>>& APages,
                   const std::string& AFile) {
    // Takes the pages through a storage and the filter, then returns the written file's bytes. The
    // fixed language 1031 shows up as \deflang1031 in the head, so the result does not hang on the
    // machine's locale.
    auto* store = new TVQGraphicStorage();
    for (const auto& p : APages)
        store->Add(p);
    TVQRichFilter filter;
    filter.SetShowProgress(false);
    filter.SetLanguage(1031);
    filter.SetFileName(AFile);
    // Gives the storage back on every way out, including when FilterPages throws, which the failed
    // export test relies on. Declared after the filter, it is destroyed before it.
    struct THold {
        TVQGraphicStorage* Store;
        ~THold() { Store->Unlink(nullptr); }
    } hold{store};
    filter.FilterPages(store);
    return ScratchDir::Read(AFile);
}

// The body's lines (the document without its head and its last line).
std::vector<std::string> BodyLines(const std::string& ADocument) {
    // The margins line is the last of the head. The flag is set after the push, so that line
    // itself is left out, and the closing "\par}" is skipped. Carriage returns are cut off because
    // the tests compare whole lines.
    std::vector<std::string> lines;
    std::istringstream in(ADocument);
    bool body = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (body && line != "\\par}") lines.push_back(line);
        if (line == "\\margl0\\margt0\\margr0\\margb0") body = true;
    }
    return lines;
}

// Positions are in twips, 15 to a pixel at 96 per inch: x 20 becomes 300 and a height of 16
// becomes 240. The text frames are 90 twips wider than their 100 pixels, on the side away from the
// alignment. The right-aligned one therefore starts at 4500 - 90 = 4410 and still ends at 4410 +
// 1590 = 6000, which is pixel 400.
TEST(RtfWriter, EachObjectIsOneExactPiece) {
    EnsureApplication();
    ScratchDir dir;
    auto page = NewPage();
    page->TextRectEx(Rect(20, 40, 120, 56), 20, 40,
                     "a {b} \\c\td\r\ne\x01\xc3\xa9 \xce\xb1\xf0\x9f\x98\x80", mtaLeft, mtlTop, 0);
    page->GetFont().SetStyle({fsBold, fsUnderline});
    page->TextRectEx(Rect(300, 40, 400, 56), 300, 40, "Right", mtaRight, mtlTop, 0);
    page->GetFont().SetStyle({});
    // The lowest byte of a TColor is red, hence \dplinecor255 below.
    page->GetPen().SetColor(TColor(0x0000FF));
    page->GetPen().SetStyle(psDash);
    page->GetPen().SetWidth(2);
    page->MoveTo(10, 100);
    // The line runs to the left, so its width must stay negative (-150); a positive one would
    // mirror it.
    page->LineTo(0, 120);
    page->GetBrush().SetStyle(bsCross);
    page->GetBrush().SetColor(TColor(0x00FF00));
    page->GetPen().SetStyle(psSolid);
    page->Rectangle(Rect(30, 200, 60, 230));
    page->Polygon(TPointArray{});
    const std::vector<std::string> lines = BodyLines(Export({page}, dir.File("a.rtf")));
    const std::vector<std::string> expected = {
        "\\pard\\plain\\absw1590\\absh-240\\rin-1000\\pvpg\\posy600\\phpg\\posx300{\\*\\flyanchor2"
        "\\flypage1}\\ql{\\f0\\fs20 a \\{b\\} \\\\c\\tab d\\line e \\'e9 "
        "\\u945?\\u-10179?\\u-8704?}"
        "\\par\\pard",
        "\\pard\\plain\\absw1590\\absh-240\\lin-1000\\pvpg\\posy600\\phpg\\posx4410{\\*\\flyanchor2"
        "\\flypage1}\\qr{\\f0\\fs20\\b\\ul Right\\ul0\\b0}\\par\\pard",
        "{\\*\\do\\dobxpage\\dobypage\\dpline\\dpx150\\dpy1500\\dpxsize-150\\dpysize300"
        "\\dplinedash\\dplinecor255\\dplinecog0\\dplinecob0\\dplinew30}",
        "{\\*\\do\\dobxpage\\dobypage\\dprect\\dpx450\\dpy3000\\dpxsize450\\dpysize450"
        "\\dplinesolid\\dplinecor255\\dplinecog0\\dplinecob0\\dplinew30\\dpfillpat18"
        "\\dpfillbgcr0\\dpfillbgcg255\\dpfillbgcb0}",
    };
    // This stops the test on a wrong count, because the checks below index into the lines.
    ASSERT_EQ(lines.size(), expected.size() + 1);
    // A polygon without points (bounds around its origin, so it reads first): its count and no
    // point pieces.
    EXPECT_NE(lines[0].find("\\dppolygon"), std::string::npos) << lines[0];
    // The line style directly after the count shows that no point was written in between.
    EXPECT_NE(lines[0].find("\\dppolycount0\\dplinesolid"), std::string::npos) << lines[0];
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines[i + 1], expected[i]) << i;
}

// The body must hold four lines: "half", "after", the page break and "two". Clipping follows the
// order of recording, whereas the written lines are sorted by place, so the two orders must not be
// mixed up.
TEST(RtfWriter, ClipsAreWorkedOutInRecordedOrderAndPagesAreNumbered) {
    EnsureApplication();
    ScratchDir dir;
    auto first = NewPage();
    first->SetClipRect(Rect(0, 0, 400, 100));
    // Below the clip's top, it sorts after the reset, but it was recorded inside the clip.
    first->TextRectEx(Rect(10, 50, 300, 70), 10, 50, "half", mtaLeft, mtlTop, 0);
    // Its top, 150, lies below the clip's bottom, 100, so nothing of it remains and no piece is
    // written.
    first->TextRectEx(Rect(10, 150, 300, 170), 10, 150, "outside", mtaLeft, mtlTop, 0);
    first->ResetClipRect();
    first->NewObject<TVQResetClipRectObject>(); // an unmatched reset goes back to the page
    first->TextRectEx(Rect(10, 300, 110, 320), 10, 300, "after", mtaLeft, mtlTop, 0);
    auto second = NewPage();
    second->TextRectEx(Rect(10, 10, 110, 30), 10, 10, "two", mtaLeft, mtlTop, 0);
    const std::string document = Export({first, second}, dir.File("b.rtf"));
    // The paper size is the page in twips: 794 * 15 = 11910 and 1123 * 15 = 16845.
    EXPECT_EQ(document.rfind("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031\r\n{\\fonttbl{\r\n"
                             "\\f0\\fnil\\fcharset0 Arial;\r\n}}\r\n\\paperw11910\r\n"
                             "\\paperh16845\r\n\\viewkind1\r\n",
                             0),
              0u)
        << document.substr(0, 300);
    const std::vector<std::string> lines = BodyLines(document);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[0].find("\\absw4575\\absh-300"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(" half}"), std::string::npos);
    EXPECT_NE(lines[1].find(" after}"), std::string::npos) << "outside is not written";
    EXPECT_EQ(lines[2], "\\par\\page\\pard\\plain\\par");
    // The frame carries the number of its page, so text from the second page is tied to \flypage2.
    EXPECT_NE(lines[3].find("\\flypage2}\\ql{\\f0\\fs20 two}"), std::string::npos) << lines[3];
}

TEST(RtfWriter, PicturesAreMetafilesAroundAnEightBitBitmap) {
    EnsureApplication();
    ScratchDir dir;
    TBitmap bitmap(10, 10);
    // The left half is red and the right half blue, so the palette needs just two entries.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            bitmap.Canvas().SetPixel(x, y, TColor(x < 5 ? 0x0000FF : 0xFF0000));
    auto page = NewPage();
    page->StretchDraw(Rect(100, 100, 110, 110), &bitmap);
    const std::string document = Export({page}, dir.File("c.rtf"));
    // The picture's size is in hundredths of a millimetre: 10 pixels at 96 per inch are 2.6458 mm,
    // rounded to 265.
    const size_t pict = document.find("{\\pict\\wmetafile8\\picw265\\pich265\\picbmp\\picbpp8\r\n");
    ASSERT_NE(pict, std::string::npos) << document;
    EXPECT_EQ(document.find("pngblip"), std::string::npos) << "two colours fit in 8 bits";
    std::string hex;
    for (size_t i = document.find('\n', pict) + 1; document[i] != '}'; ++i)
        if (document[i] != '\r' && document[i] != '\n') hex += document[i];
    // The bitmap file: 14 + 40 + a palette of 2 * 4 + 10 rows of 12 bytes = 182 bytes.
    const uint32_t S = 182;
    // The metafile header counts in 16-bit words: the whole file has 182 / 2 + 43 = 134 and its
    // largest record 182 / 2 + 7 = 98. Both are four-byte numbers with the lowest byte first.
    EXPECT_EQ(hex.substr(0, 36), "010009000003" + rtf::LittleEndianHex(S / 2 + 43, 4) + "0000" +
                                     rtf::LittleEndianHex(S / 2 + 7, 4) + "0000");
    // 134 words are 268 bytes, and two hexadecimal digits a byte make 536 characters.
    EXPECT_EQ(hex.size(), 2 * (2 * (S / 2 + 43)));
    // A metafile ends with an empty record: its size of 3 words, then function number 0.
    EXPECT_EQ(hex.substr(hex.size() - 12), "030000000000");
    // Hexadecimal lines break near 128 characters.
    std::istringstream lines(document.substr(document.find('\n', pict) + 1));
    std::vector<size_t> lengths;
    for (std::string line; std::getline(lines, line) && line.rfind('}', 0) != 0;)
        lengths.push_back(line.size() - (line.back() == '\r' ? 1 : 0));
    ASSERT_GE(lengths.size(), 3u);
    // The last line holds whatever is left over and may be short, so the loop stops before it.
    for (size_t i = 0; i + 1 < lengths.size(); ++i)
        EXPECT_TRUE(lengths[i] > 128 && lengths[i] <= 140) << i << ": " << lengths[i];
}

// A picture that cannot be read fails the export, and the target stays as it was.
TEST(RtfWriter, AFailedExportLeavesNoFile) {
    EnsureApplication();
    ScratchDir dir;
    auto page = NewPage();
    auto* image = page->NewObject<TVQImageObject>();
    image->SetBoundsRect({10, 10, 50, 50});
    // The data has a picture's tag but only filler behind it, so reading it fails during the
    // export.
    image->SetData("BMP" + std::string(40, 'x'));
    EXPECT_THROW(Export({page}, dir.File("new.rtf")), Exception);
    EXPECT_FALSE(std::filesystem::exists(dir.File("new.rtf")));
    ScratchDir::Write(dir.File("old.rtf"), "old contents");
    EXPECT_THROW(Export({page}, dir.File("old.rtf")), Exception);
    EXPECT_EQ(ScratchDir::Read(dir.File("old.rtf")), "old contents");
    // Only old.rtf may be left in the directory, so a count of one also rules out a temporary file
    // under whatever name.
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
        files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u) << "no temporary file stays behind";
}

// The texts of a PDF page with their boxes in points, as pdftotext -bbox gives them.
struct TWordBox {
    std::string Word;
    double X, Y;
};
// The pattern captures the left edge, the top and the word, in that order; the right and bottom
// edges are matched but dropped. A static pattern is compiled only once, on the first call.
std::vector<TWordBox> Words(const std::string& ABbox) {
    std::vector<TWordBox> words;
    static const std::regex word("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" "
                                 "yMax=\"[0-9.]+\">([^<]*)</word>");
    for (std::sregex_iterator it(ABbox.begin(), ABbox.end(), word), end; it != end; ++it)
        words.push_back({(*it)[3], std::stod((*it)[1]), std::stod((*it)[2])});
    return words;
}

// The file goes through LibreOffice to PDF, and poppler's tools read that back in two ways: -bbox
// gives the place of each word, -layout the order. Without soffice or pdftotext the test is
// skipped, not failed.
TEST(RtfLibreOffice, EveryTextInReadingOrderAndInPlace) {
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty()) GTEST_SKIP() << "soffice (LibreOffice) not installed";
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) not installed";
    EnsureApplication();
    const std::string program = soffice.toStdString();
    std::cout << "Outside reader: " << RunProgram(program, {"--version"}).Out;
    ScratchDir dir;
    // Texts at known places on two pages, words of one font size.
    struct TPlaced {
        int Page;
        int32_t X, Y;
        const char* Text;
        uint8_t Alignment;
    } placed[] = {
        {0, 60, 60, "Quarterly", mtaLeft}, {0, 400, 60, "Report", mtaLeft},
        {0, 60, 300, "Alpha", mtaLeft},    {0, 60, 600, "Omega", mtaLeft},
        {1, 200, 100, "Second", mtaLeft},  {1, 200, 900, "Last", mtaLeft},
    };
    std::vector<std::shared_ptr<TVQGraphicSurface>> pages{NewPage(), NewPage()};
    for (const TPlaced& p : placed)
        pages[static_cast<size_t>(p.Page)]->TextRectEx(Rect(p.X, p.Y, p.X + 200, p.Y + 20), p.X,
                                                       p.Y, p.Text, p.Alignment, mtlTop, 0);
    // The rectangle surrounds "Alpha": a shape drawn around a text must not move it or hide it.
    pages[0]->Rectangle(Rect(50, 250, 300, 350));
    Export(pages, dir.File("placed.rtf"));
    TRunOptions options;
    // Starting LibreOffice with an empty profile can take long, hence the two minutes.
    options.TimeoutMs = 120000;
    const TRun run =
        RunProgram(program,
                   {"-env:UserInstallation=file://" + dir.File("profile"), "--headless",
                    "--convert-to", "pdf", "--outdir", dir.Path(), dir.File("placed.rtf")},
                   options);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const TRun pdfinfo = RunProgram("pdfinfo", {dir.File("placed.pdf")});
    EXPECT_TRUE(std::regex_search(pdfinfo.Out, std::regex("Pages: +2\\n"))) << pdfinfo.Out;
    const TRun bbox = RunProgram("pdftotext", {"-bbox", dir.File("placed.pdf"), "-"});
    ASSERT_EQ(bbox.ExitCode, 0) << bbox.Err;
    // Pages follow each other in the output: split at the second page's start.
    const size_t second = bbox.Out.find("<page", bbox.Out.find("<page") + 1);
    // Without a second page the position would be npos, and substr below would throw.
    ASSERT_NE(second, std::string::npos);
    std::vector<std::vector<TWordBox>> found{Words(bbox.Out.substr(0, second)),
                                             Words(bbox.Out.substr(second))};
    for (const TPlaced& p : placed) {
        SCOPED_TRACE(p.Text);
        const auto& words = found[static_cast<size_t>(p.Page)];
        const auto it = std::find_if(words.begin(), words.end(),
                                     [&](const TWordBox& w) { return w.Word == p.Text; });
        // The iterator is dereferenced next, so a missing word has to end the test here.
        ASSERT_NE(it, words.end());
        // Pixels at 96 per inch as points; the frame's top is the text cell's top.
        EXPECT_NEAR(it->X, p.X * 0.75, 4.0);
        // A point is 1/72 inch, so pixels are multiplied by 72 / 96 = 0.75: "Omega" at 60, 600 is
        // expected near 45, 450. The tolerance leaves room for the reader's own font metrics.
        EXPECT_NEAR(it->Y, p.Y * 0.75, 6.0);
    }
    // Reading order: the words of LibreOffice's pages, read by position, come in the order of
    // the places. (Its plain-text export leaves out the contents of frames.)
    const TRun layout = RunProgram("pdftotext", {"-layout", dir.File("placed.pdf"), "-"});
    ASSERT_EQ(layout.ExitCode, 0) << layout.Err;
    std::istringstream in(layout.Out);
    std::vector<std::string> order;
    // Reading by white space also swallows the form feed that pdftotext puts between pages, so
    // "Second" arrives without it.
    for (std::string w; in >> w;)
        order.push_back(w);
    EXPECT_EQ(order, (std::vector<std::string>{"Quarterly", "Report", "Alpha", "Omega", "Second",
                                               "Last"}));
}

} // namespace
} // namespace vq::test
