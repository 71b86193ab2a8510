// The HTML filter: escapes for each place a text goes, the markup of page elements and their
// clips, documents in both styles with their navigation, pictures beside them, and exports that
// fail or are cancelled leaving no file behind.
#include "kolvex/filters/html/htmlfilter.h"
#include "kolvex/filters/html/htmlpage_p.h"
#include "kolvex/filters/html/htmltext.h"
#include "kolvex/filters/saveformats.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/application.h"
#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/utils/auxbitmap.h"
#include "kolvex/utils/consts.h"
#include "kolvex/utils/tempfiles.h"

#include "pdf_test_util.h"
#include "support/run.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <regex>

namespace vq {
namespace {

using pdftest::Checker;
using pdftest::NewPage;
using test::ScratchDir;

// Each search resumes one character after the last hit, so overlapping matches count too: "aa" is
// found twice in "aaa". The parts looked for below can't overlap themselves, so there the result
// is the plain number of occurrences.
size_t Count(const std::string& AText, const std::string& APart) {
    size_t n = 0;
    for (size_t at = AText.find(APart); at != std::string::npos; at = AText.find(APart, at + 1))
        ++n;
    return n;
}

// A store that frees itself at the end of the test.
struct TStore {
    // This initialiser runs before the constructor's body, so the storage already exists when
    // EnsureApplication is called. The destructor gives it up through Unlink, not delete.
    TVQGraphicStorage* Store = new TVQGraphicStorage();
    TStore() { EnsureApplication(); }
    ~TStore() { Store->Unlink(nullptr); }
    // The returned reference outlives the local pointer, so it is good only while the store holds
    // the page. Arial at 10 points is part of the contract: the tests below measure with that font
    // and look for it in the style sheet.
    TVQGraphicSurface& AddPage(int32_t AWidth = 400, int32_t AHeight = 300) {
        auto page = NewPage(AWidth, AHeight);
        page->GetFont().SetName("Arial");
        page->GetFont().SetSize(10);
        Store->Add(page);
        return *page;
    }
    // Pages with one text each, "Page 1", "Page 2", ...
    void AddPages(int ACount) {
        // The loop counts from 0 but the texts from 1, so with numbered files "Page 3" ends up in
        // the file with suffix 2. A count of 0 adds nothing.
        for (int i = 0; i < ACount; ++i)
            AddPage().TextOut(10, 10, "Page " + std::to_string(i + 1));
    }
};

// Runs one export with a fresh filter and returns what was written under AFileName. With
// dsOldStyle that is the first page's document; the tests read the other pages' files themselves.
std::string Export(TVQGraphicStorage& AStore, const std::string& AFileName,
                   TVQHTMLDocumentStyle AStyle = dsCSS2,
                   const std::function<void(TVQHTMLFilter&)>& ASetUp = {}) {
    TVQHTMLFilter filter;
    filter.SetShowProgress(false);
    filter.SetFileName(AFileName);
    filter.SetDocumentStyle(AStyle);
    // An empty std::function would throw when called, hence the check. The set-up comes after the
    // defaults, so it can override them, but the file read back is still AFileName.
    if (ASetUp) ASetUp(filter);
    filter.FilterPages(&AStore);
    return ScratchDir::Read(AFileName);
}

// The markup of one page, as the filter writes it.
std::string PageMarkup(TVQGraphicSurface& APage) {
    // Both hooks are stubs set before Write: every font maps to class 0, so texts carry "f0", and
    // every picture gets the same name without a file being written. That lets the page tests
    // check markup without a folder.
    TVQHTMLPageWriter writer;
    writer.FontClass = [](const TVQHTMLFontClass&) { return 0; };
    writer.SavePicture = [](const TGraphic&) { return std::string("pic.png"); };
    std::string out;
    writer.Write(APage, out);
    return out;
}

TEST(HTMLText, EachPlaceGetsItsOwnEscapes) {
    struct TRow {
        const char* Name;
        std::string (*Encode)(std::string_view);
        std::string In, Out;
    };
    // Some literals are split because a hex escape takes every hex digit that follows: "\x01b" in
    // one piece would be the single character 0x1B. In the URL rows the percent sign is itself
    // escaped, so "%2" becomes "%252" and can't be decoded as an escape, and the colon becomes
    // "%3A", so "c:" isn't taken for a scheme.
    const TRow rows[] = {
        {"text: markup characters", EncodeISO, "A & B < C > D", "A &amp; B &lt; C &gt; D"},
        {"text: upper half named", EncodeISO, "\xC3\xA9 \xC2\xA0\xC3\xBF", "&eacute; &nbsp;&yuml;"},
        {"text: quote and euro stay", EncodeISO, "\"\xE2\x82\xAC\"", "\"\xE2\x82\xAC\""},
        {"text: controls left out", EncodeISO,
         "a\x01"
         "b\x7F"
         "c\xC2\x85"
         "d",
         "abcd"},
        {"text: malformed UTF-8", EncodeISO,
         "a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"attribute: quote", HTMLAttributeText, "say \"hi\" & <go>",
         "say &quot;hi&quot; &amp; &lt;go&gt;"},
        {"url: hostile name", HTMLFileURL, "a&b <\"c'> #1 %2.htm",
         "a%26b%20%3C%22c%27%3E%20%231%20%252.htm"},
        {"url: scheme-like and UTF-8", HTMLFileURL, "c:x\xC3\xA9.png", "c%3Ax%C3%A9.png"},
        {"font: breakers left out", CSSFontFamily, "Ar\"ial'</style>{;}\\", "\"Arial/style\""},
    };
    for (const TRow& row : rows)
        EXPECT_EQ(row.Encode(row.In), row.Out) << row.Name;
    EXPECT_EQ(ColorToHex({255, 0, 0}), "FF0000");
    // Each channel needs its leading zero: 0x0A and 0x0C must give "0A" and "0C", or the result
    // would be shorter than six digits.
    EXPECT_EQ(ColorToHex({0x0A, 0xB0, 0x0C}), "0AB00C");
    // Recorded text is Windows-1252: 0x80 is the euro sign, not a C1 control.
    EXPECT_EQ(EncodeISO(HTMLRecordedText("\xE2\x82\xAC \xC3\xA9 \xE9")),
              "\xE2\x82\xAC &eacute; &eacute;");
}

TEST(HTMLPage, ElementsAreClippedAgainstTheirOwnCorner) {
    TStore s;
    TVQGraphicSurface& p = s.AddPage();
    p.GetBrush().SetColor(clRed);
    p.FillRect(Rect(10, 20, 30, 40)); // inside: no clip
    p.SetClipRect(Rect(50, 50, 100, 100));
    p.FillRect(Rect(40, 60, 70, 80));     // cut on the left
    p.FillRect(Rect(200, 200, 220, 220)); // outside: left out
    p.ResetClipRect();
    p.GetBrush().SetStyle(bsClear);
    p.FillRect(Rect(0, 0, 10, 10)); // a clear brush fills nothing
    const std::string m = PageMarkup(p);
    // The closing bracket right after the colour is part of the match, so this also proves that an
    // element wholly inside has no clip entry.
    EXPECT_NE(m.find("<div style=\"left:10px;top:20px;width:20px;height:20px;"
                     "background-color:#FF0000\"></div>"),
              std::string::npos)
        << m;
    // CSS orders the clip as top, right, bottom, left, counted from the element's own corner. The
    // box runs from 40 to 70 and the clip starts at 50, so the left value is 50 - 40 = 10 and the
    // right one stays at the full width of 30. Vertically nothing is cut, which gives 0 and 20.
    EXPECT_NE(m.find("<div style=\"left:40px;top:60px;width:30px;height:20px;"
                     "clip:rect(0px,30px,20px,10px);background-color:#FF0000\"></div>"),
              std::string::npos)
        << m;
    EXPECT_EQ(m.find("left:200px"), std::string::npos) << m;
    // Four fills were recorded; the one outside the clip and the one with the clear brush must
    // leave no trace.
    EXPECT_EQ(Count(m, "background-color"), 2u) << m;
    // Searching backwards from position 0 can match only at the very start, so this tests a
    // prefix.
    EXPECT_EQ(m.rfind("<div class=\"page\" style=\"width:400px;height:300px\">", 0), 0u) << m;
}

TEST(HTMLPage, TextsSitWhereTheCanvasPutsThem) {
    TStore s;
    TVQGraphicSurface& p = s.AddPage();
    // With a clear brush the two right-aligned texts get no background box, which the count at the
    // end of the test relies on.
    p.GetBrush().SetStyle(bsClear);
    p.TextRectEx(Rect(100, 10, 200, 30), 100, 10, "Right", mtaRight, mtlTop, 0);
    // A clipped right-aligned text that the clip cuts: offsets from the text's own left edge.
    p.SetClipRect(Rect(0, 0, 180, 300));
    p.TextRectEx(Rect(100, 40, 200, 60), 100, 40, "Cut", mtaRight, mtlTop, 0);
    p.ResetClipRect();
    p.GetBrush().SetStyle(bsSolid);
    p.GetBrush().SetColor(clYellow);
    p.TextOut(10, 100, "A  B");
    const std::string m = PageMarkup(p);
    // The expected positions are measured at run time with the font AddPage sets, because text
    // widths depend on the fonts installed. Name and size here must stay the same as there.
    TCanvas& c = NeedAuxBitmap().Canvas();
    c.Font().SetName("Arial");
    c.Font().SetSize(10);
    const int32_t half = c.TextWidth(" ") / 2;
    // The text is measured with one blank more, and half a blank is left free on the right. If
    // "Right" were 30 pixels wide and a blank 4, the text would start at 200 - 34 + 2 = 168 and
    // end at 198, two pixels before the edge of the rectangle.
    const int32_t right = 200 - c.TextWidth("Right ") + half;
    EXPECT_NE(m.find("<div class=\"t f0\" style=\"left:" + std::to_string(right) +
                     "px;top:10px;width:" + std::to_string(c.TextWidth("Right")) +
                     "px;height:" + std::to_string(c.TextHeight("Right")) + "px\">Right</div>"),
              std::string::npos)
        << m;
    // The same sum for the second text. Were "Cut" 22 pixels wide and a blank 4, it would start at
    // 176, and the clip edge at 180 would leave 4 pixels of it visible. The left value is 0
    // because the clip begins far to the left of the text.
    const int32_t cut = 200 - c.TextWidth("Cut ") + half;
    const std::string clip = "clip:rect(0px," + std::to_string(180 - cut) + "px," +
                             std::to_string(c.TextHeight("Cut")) + "px,0px)\">Cut</div>";
    EXPECT_NE(m.find("left:" + std::to_string(cut) + "px;top:40px;"), std::string::npos) << m;
    EXPECT_NE(m.find(clip), std::string::npos) << m;
    // Blanks are kept, and a solid brush fills the text cell only (the text is unclipped).
    EXPECT_NE(m.find(">A  B</div>"), std::string::npos) << m;
    // The box starts half a blank to the right of the given x and is as wide as the text itself,
    // without the extra blank.
    EXPECT_NE(m.find("<div style=\"left:" + std::to_string(10 + half) +
                     "px;top:100px;width:" + std::to_string(c.TextWidth("A  B")) + "px;height:" +
                     std::to_string(c.TextHeight("A")) + "px;background-color:#FFFF00\"></div>"),
              std::string::npos)
        << m;
    EXPECT_EQ(Count(m, "background-color"), 1u) << "clear brushes write no box\n" << m;
}

TEST(HTMLPage, ShapesAreRulesOrDrawingsWithPenAndBrush) {
    TStore s;
    TVQGraphicSurface& p = s.AddPage();
    p.GetPen().SetColor(clBlue);
    p.MoveTo(10, 50);
    p.LineTo(110, 50); // a rule
    p.MoveTo(10, 60);
    p.LineTo(110, 90); // sloping
    p.GetPen().SetWidth(3);
    p.GetBrush().SetColor(clLime);
    p.Rectangle(20, 100, 60, 140);
    p.Ellipse(100, 100, 160, 140);
    p.Polygon({{200, 100}, {250, 150}, {150, 150}});
    p.Polyline({{10, 200}, {50, 250}, {90, 200}});
    const std::string m = PageMarkup(p);
    EXPECT_EQ(m.find("<hr"), std::string::npos);
    // A level line of pen width 1 needs no drawing: from x 10 to 110 it becomes a box 100 pixels
    // wide and 1 high, filled with the pen's colour.
    EXPECT_NE(m.find("<div style=\"left:10px;top:50px;width:100px;height:1px;"
                     "background-color:#0000FF\"></div>"),
              std::string::npos)
        << m;
    // Drawing coordinates count from the shape's own upper left corner, moved by 1.5 for this pen
    // of width 1. The line covers 100 by 30 pixels, so its far end lies at 101.5 and 31.5.
    EXPECT_NE(m.find("<line x1=\"1.5\" y1=\"1.5\" x2=\"101.5\" y2=\"31.5\" stroke=\"#0000FF\""),
              std::string::npos)
        << m;
    // The outline reaches a pen width's half outwards.
    EXPECT_NE(m.find("<div style=\"left:19px;top:99px;width:42px;height:42px;"
                     "border:3px solid #0000FF;background-color:#00FF00\"></div>"),
              std::string::npos)
        << m;
    // With pen width 3 the shift is 2.5. The ellipse is 60 by 40 and its outline runs through
    // pixel centres, so the radii are 59 / 2 = 29.5 and 39 / 2 = 19.5, and the centre is at 29.5 +
    // 2.5 = 32 and 19.5 + 2.5 = 22.
    EXPECT_NE(m.find("<ellipse cx=\"32\" cy=\"22\" rx=\"29.5\" ry=\"19.5\" fill=\"#00FF00\" "
                     "stroke=\"#0000FF\" stroke-width=\"3\""),
              std::string::npos)
        << m;
    // The leftmost point has x 150 and the topmost y 100; both map to 2.5. The apex at 200
    // therefore lands on 50 + 2.5 = 52.5.
    EXPECT_NE(m.find("<polygon points=\"52.5,2.5 102.5,52.5 2.5,52.5\" fill-rule=\"evenodd\" "
                     "fill=\"#00FF00\" stroke=\"#0000FF\""),
              std::string::npos)
        << m;
    // An open line takes no fill, although the lime brush is still set.
    EXPECT_NE(m.find("<polyline points=\"2.5,2.5 42.5,52.5 82.5,2.5\" fill=\"none\" "
                     "stroke=\"#0000FF\""),
              std::string::npos)
        << m;
    // The four drawings are the sloping line, the ellipse, the polygon and the polyline. The level
    // line and the rectangle must stay plain boxes.
    EXPECT_EQ(Count(m, "<svg style=\"left:"), 4u) << m;
}

TEST(HTMLFilter, OneDocumentHoldsEveryPageWithBreaksBetween) {
    ScratchDir dir;
    TStore s;
    s.AddPages(3);
    // The last byte is not valid UTF-8 on its own. It is read as a Windows-1252 character and must
    // come out as a named entity, while the quotes stay as they are in element text.
    s.Store->SetTitle("Q&A <b>\"x\"</b> \xE9");
    const std::string doc = Export(*s.Store, dir.File("report.htm"));
    EXPECT_EQ(doc.rfind("<!DOCTYPE html>\r\n", 0), 0u);
    EXPECT_NE(doc.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(doc.find("<meta name=\"GENERATOR\" content=\"KolvexReport (Open Source) 3.71B\">"),
              std::string::npos);
    EXPECT_NE(doc.find("<title>Q&amp;A &lt;b&gt;\"x\"&lt;/b&gt; &eacute;</title>"),
              std::string::npos)
        << doc;
    EXPECT_EQ(Count(doc, "<html>"), 1u);
    EXPECT_EQ(Count(doc, "<div class=\"page\""), 3u);
    // Three pages need two breaks; one after the last page would print an empty sheet.
    EXPECT_EQ(Count(doc, "page-break-after:always"), 2u);
    EXPECT_EQ(Count(doc, "</html>"), 1u);
    EXPECT_LT(doc.find(">Page 1<"), doc.find(">Page 2<"));
    EXPECT_LT(doc.find(">Page 2<"), doc.find(">Page 3<"));
    // One class for the one font of all pages.
    EXPECT_EQ(Count(doc, "div.f"), 1u) << doc;
    EXPECT_NE(doc.find("div.f0 {font-family:\"Arial\"; font-size:10pt;"), std::string::npos);
    const auto files = dir.Files();
    // Without pictures the document is the sole file, so this also catches a working file left in
    // the folder.
    EXPECT_EQ(files, std::vector<std::string>{"report.htm"});
}

TEST(HTMLFilter, OneDocumentPerPageLinksItsSiblingsByName) {
    ScratchDir dir;
    TStore s;
    s.AddPages(3);
    Export(*s.Store, dir.File("report.htm"), dsOldStyle);
    // Sorted so that the comparison doesn't depend on the order in which the folder is listed.
    auto files = dir.Files();
    std::sort(files.begin(), files.end());
    // The first page keeps the given name and the others get a number before the extension, one
    // less than their page number: page 3 is report2.htm.
    ASSERT_EQ(files, (std::vector<std::string>{"report.htm", "report1.htm", "report2.htm"}));
    const std::string first = ScratchDir::Read(dir.File("report.htm"));
    const std::string middle = ScratchDir::Read(dir.File("report1.htm"));
    const std::string last = ScratchDir::Read(dir.File("report2.htm"));
    for (const std::string* doc : {&first, &middle, &last}) {
        EXPECT_EQ(Count(*doc, "<!DOCTYPE html>"), 1u);
        EXPECT_EQ(Count(*doc, "<div class=\"page\""), 1u);
        EXPECT_EQ(Count(*doc, "</html>"), 1u);
        // Links name the files without their folder.
        EXPECT_EQ(doc->find(dir.Path()), std::string::npos);
    }
    EXPECT_NE(first.find(">Page 1<"), std::string::npos);
    EXPECT_NE(last.find(">Page 3<"), std::string::npos);
    // The first page has nothing before it, so it offers no jump to the start; the last page
    // likewise offers none to the end.
    EXPECT_EQ(first.find("|&lt;"), std::string::npos);
    EXPECT_NE(first.find("<a href=\"report1.htm\">&gt;</a>"), std::string::npos) << first;
    EXPECT_NE(first.find("<a href=\"report2.htm\">&gt;|</a>"), std::string::npos) << first;
    EXPECT_NE(middle.find("<a href=\"report.htm\">|&lt;</a>"), std::string::npos) << middle;
    EXPECT_NE(middle.find("<a href=\"report.htm\">&lt;</a>"), std::string::npos) << middle;
    EXPECT_NE(middle.find("\r\n2\r\n"), std::string::npos) << "the current page is no link";
    EXPECT_EQ(last.find("&gt;|"), std::string::npos);
}

TEST(HTMLFilter, PageNumberLinksAreAWindowAroundTheCurrentPage) {
    ScratchDir dir;
    TStore s;
    s.AddPages(30);
    Export(*s.Store, dir.File("r.htm"), dsOldStyle);
    // The first group catches a linked page number, the second the current page, which stands
    // unlinked on a line of its own. Both are needed to see the whole window, and the arrow links
    // match neither as they hold no digits.
    const std::regex number(R"(<a href="r\d*\.htm">(\d+)</a>|\r\n(\d+)\r\n)");
    auto numbers = [&](const std::string& doc) {
        std::vector<int> found;
        // Exactly one of the two groups takes part in each match, so the matched flag tells which
        // one to convert; std::stoi would throw on the empty other one.
        for (auto it = std::sregex_iterator(doc.begin(), doc.end(), number);
             it != std::sregex_iterator(); ++it)
            found.push_back(std::stoi((*it)[1].matched ? (*it)[1].str() : (*it)[2].str()));
        return found;
    };
    std::vector<int> expected(20);
    for (int i = 0; i < 20; ++i)
        expected[static_cast<size_t>(i)] = 5 + i; // page 15 in the middle
    // r14.htm is page 15. Its window of twenty runs from 5 to 24, ten numbers before the current
    // page and nine after it.
    EXPECT_EQ(numbers(ScratchDir::Read(dir.File("r14.htm"))), expected);
    EXPECT_EQ(numbers(ScratchDir::Read(dir.File("r.htm"))).front(), 1);
    EXPECT_EQ(numbers(ScratchDir::Read(dir.File("r29.htm"))).back(), 30);
    // At the end of the report the window must slide back instead of shrinking: page 30 still
    // shows twenty numbers.
    EXPECT_EQ(numbers(ScratchDir::Read(dir.File("r29.htm"))).size(), 20u);
}

TEST(HTMLFilter, PicturesAreFilesBesideTheDocument) {
    ScratchDir dir;
    TStore s;
    TVQGraphicSurface& p = s.AddPage();
    const auto checker = Checker(16);
    p.StretchDraw(Rect(10, 10, 42, 42), checker.get());
    p.StretchDraw(Rect(50, 10, 66, 26), checker.get());
    // The name holds a blank, "#" and "&" to tell the two forms apart: the src attribute must be
    // percent-encoded, while the file on disk carries the plain characters.
    const std::string name = "a b#&c.htm";
    const std::string doc = Export(*s.Store, dir.File(name));
    EXPECT_NE(doc.find("<img style=\"left:10px;top:10px;width:32px;height:32px\" "
                       "src=\"a%20b%23%26c-img1.png\" alt=\"\">"),
              std::string::npos)
        << doc;
    EXPECT_NE(doc.find("src=\"a%20b%23%26c-img2.png\""), std::string::npos) << doc;
    const QImage picture(QString::fromStdString(dir.File("a b#&c-img1.png")), "PNG");
    ASSERT_FALSE(picture.isNull());
    // The picture is saved in its own size of 16 by 16, although it is drawn 32 by 32; the scaling
    // is left to the style of the img element.
    EXPECT_EQ(picture.size(), QSize(16, 16));
    EXPECT_EQ(picture.pixelColor(0, 0), QColor(220, 200, 0));
    // The document and two pictures: the same graphic drawn twice gets a file for each drawing.
    EXPECT_EQ(dir.Files().size(), 3u);

    // A handler decides: the first picture under its own name, the second left out.
    ScratchDir other;
    std::vector<std::string> proposed;
    const std::string handled =
        Export(*s.Store, other.File("r.htm"), dsCSS2, [&](TVQHTMLFilter& f) {
            // The handler is offered a full path and may replace it; the document then refers to
            // the new file by its bare name. Setting ASaved to false drops the img element
            // altogether.
            f.OnSaveGraphic = [&](TComponent&, const TGraphic&, std::string& AName, bool& ASaved) {
                proposed.push_back(AName);
                if (proposed.size() == 1)
                    AName = other.File("logo.png");
                else
                    ASaved = false;
            };
        });
    EXPECT_EQ(proposed,
              (std::vector<std::string>{other.File("r-img1.png"), other.File("r-img2.png")}));
    EXPECT_NE(handled.find("src=\"logo.png\""), std::string::npos) << handled;
    EXPECT_EQ(Count(handled, "<img"), 1u);
    EXPECT_EQ(other.Files(), std::vector<std::string>{"r.htm"}) << "the handler saves, not we";
}

TEST(HTMLFilter, AFailedOrCancelledExportLeavesNoFile) {
    ScratchDir dir, temp;
    // TempDir is shared by the whole program, so it has to be put back at the end. The checks up
    // to there are EXPECT ones on purpose of that order: an ASSERT would return early and leave
    // later tests with a folder that is gone.
    const std::string oldTemp = TempDir;
    TempDir = temp.Path();
    TStore s;
    for (int i = 0; i < 3; ++i) {
        TVQGraphicSurface& p = s.AddPage();
        const auto checker = Checker(8);
        p.StretchDraw(Rect(10, 10, 18, 18), checker.get());
        p.TextOut(10, 40, "Page");
    }
    {
        // The third picture fails, after two pictures and two pages were written.
        TVQHTMLFilter filter;
        filter.SetShowProgress(false);
        filter.SetDocumentStyle(dsOldStyle);
        filter.SetFileName(dir.File("r.htm"));
        int calls = 0;
        filter.OnSaveGraphic = [&](TComponent& AFilter, const TGraphic& AGraphic,
                                   std::string& AName, bool& ASaved) {
            // Every page holds one picture, so call 3 belongs to page 3. The exception has to
            // travel out of FilterPages with its type kept.
            if (++calls == 3) throw EWriteError("disk full");
            ASaved = false;
            (void)AFilter;
            (void)AGraphic;
            (void)AName;
        };
        EXPECT_THROW(filter.FilterPages(s.Store), EWriteError);
        // The documents of the earlier pages must be gone as well, not just the one being written
        // when the handler threw.
        EXPECT_TRUE(dir.Files().empty());
        EXPECT_TRUE(temp.Files().empty()) << "the working file is gone";
    }
    {
        TVQHTMLFilter filter;
        filter.SetShowProgress(false);
        filter.SetDocumentStyle(dsOldStyle);
        filter.SetFileName(dir.File("r.htm"));
        // Cancel is called from inside the running export, at the first picture. It must surface
        // as EAbort, with the same clean-up as after an error.
        filter.OnSaveGraphic = [&](TComponent&, const TGraphic&, std::string&, bool&) {
            filter.Cancel();
        };
        EXPECT_THROW(filter.FilterPages(s.Store), EAbort);
        EXPECT_TRUE(dir.Files().empty());
        EXPECT_TRUE(temp.Files().empty());
    }
    // A later export of the same filter writes everything.
    Export(*s.Store, dir.File("r.htm"), dsOldStyle);
    // Export builds its own filter without a handler, so the pictures are written too: three
    // documents and three pictures.
    EXPECT_EQ(dir.Files().size(), 6u);
    EXPECT_TRUE(temp.Files().empty());
    // Later tests in the same process use the global setting again, and the scratch folder is
    // removed when this test returns.
    TempDir = oldTemp;
}

TEST(HTMLFilter, TheTableAndTheCommandsKnowHtmlAndHtm) {
    // The lookup goes by the extension alone, in either case; neither path has to exist.
    for (const char* name : {"x/Report.HTML", "report.htm"}) {
        const TVQSaveFormat* format = SaveFormatByFileName(name);
        ASSERT_NE(format, nullptr) << name;
        EXPECT_EQ(format->Name, "html");
    }
    const std::unique_ptr<TVQCustomSaveFilter> made = CreateSaveFilter("out.html");
    // An ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(dynamic_cast<TVQHTMLFilter*>(made.get()), nullptr);
    EXPECT_EQ(made->GetDisplayName(), LocaleStrings.LS_WebPageStr);

    ScratchDir dir;
    TStore s;
    s.AddPages(2);
    s.Store->SaveToFile(dir.File("two.rpf"));
    auto run = test::RunKolvex({"convert", dir.File("two.rpf"), dir.File("two.HTM")});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const std::string two = ScratchDir::Read(dir.File("two.HTM"));
    EXPECT_EQ(Count(two, "<div class=\"page\""), 2u);
    EXPECT_LT(two.find(">Page 1<"), two.find(">Page 2<"));
    // The document style is a published setting.
    run = test::RunKolvex({"convert", dir.File("two.rpf"), dir.File("paged.htm"), "--set",
                           "DocumentStyle=dsOldStyle"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_NE(ScratchDir::Read(dir.File("paged1.htm")).find(">Page 2<"), std::string::npos);
    // The pair of checks shows the split: the second page is in the numbered file and absent from
    // the first.
    EXPECT_EQ(ScratchDir::Read(dir.File("paged.htm")).find(">Page 2<"), std::string::npos);
    run = test::RunKolvex({"render", std::string(KOLVEX_BINARY_DIR) + "/examples/customers.json",
                           "-o", dir.File("list.html"), "--pages", "2"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const std::string list = ScratchDir::Read(dir.File("list.html"));
    EXPECT_EQ(Count(list, "<div class=\"page\""), 1u);
    // Just one page is written, yet it keeps its number within the full report. The total is left
    // out of the match, so a change in the example's length doesn't break the test.
    EXPECT_NE(list.find(">Page 2 of "), std::string::npos) << list;
}

} // namespace
} // namespace vq
