// The PDF writer's own pieces: number formats, escapes, object numbering and the
// cross-reference table, page content per object kind, fonts, images, the page flip.
#include "kolvex/filters/pdf/pdfbuffer_p.h"
#include "kolvex/filters/pdf/pdfcontent_p.h"
#include "kolvex/filters/pdf/pdfdocument_p.h"
#include "kolvex/filters/pdf/pdfobjects_p.h"
#include "kolvex/metafile/metavcl.h"
#include "kolvex/platform/application.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/platform/internal/fontface.h"
#include "kolvex/utils/auxbitmap.h"
#include "kolvex/utils/justify.h"
#include "pdf_test_util.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <clocale>
#include <cstdio>

namespace vq {
namespace {

using namespace pdftest;

// The result is null where the locale is not installed. The checks then still run, in whatever
// locale is in force.
TEST(PDFFormats, NumbersAreFixedPointWithoutTrailingZerosInAnyLocale) {
    // A decimal-comma locale must not reach the file (skipped where it is not installed).
    const char* old = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    // Values are rounded to four decimals and trailing zeros dropped, so 2.99996 becomes 3 and
    // 0.00004 becomes 0. A tiny negative value must not leave "-0", and 1e20 is held at a fixed
    // limit instead of going into an exponent, which PDF numbers do not allow.
    const struct {
        double In;
        const char* Out;
    } rows[] = {{12.5, "12.5"},           {3, "3"},       {0, "0"},
                {-0.75, "-0.75"},         {0.00004, "0"}, {-0.00004, "0"},
                {1.0 / 3, "0.3333"},      {2.99996, "3"}, {841.88976, "841.8898"},
                {1e20, "900000000000000"}};
    for (const auto& r : rows)
        EXPECT_EQ(PDF_FloatToStr(r.In), r.Out) << r.In;
    TVQPDFBuffer b;
    // Colour bytes are divided by 255: 128 / 255 = 0.50196, which rounds to 0.5020 and loses its
    // last zero.
    b.AppendRGB(255, 128, 0);
    EXPECT_EQ(b.Data(), "1 0.502 0");
    // Whole pixels take a path of their own; it must write what the general one writes.
    for (double px : {0.0, 1.0, -1.0, 2.0, 3.0, -3.0, 95.0, 1123.0, -70001.0, 999999999999.0}) {
        // Both formatters return the end of what they wrote, so the strings are built from pointer
        // pairs. The unary plus turns the array into a pointer, giving both ends the same type.
        char fast[TVQPDFBuffer::kFloatChars] = {}, general[TVQPDFBuffer::kFloatChars] = {};
        char* f = TVQPDFBuffer::FormatPoints(fast, px);
        char* g = TVQPDFBuffer::FormatFloat(general, PDF_PixelsToPoints(px));
        EXPECT_EQ(std::string(+fast, f), std::string(+general, g)) << px;
    }
    // Padding fills up to the width but does not cut: an eleven-digit number stays eleven digits.
    // An offset that long would break the fixed-width cross-reference entries, so the object
    // writer has to refuse it.
    EXPECT_EQ(PDF_Zeros(1234, 10), "0000001234");
    EXPECT_EQ(PDF_Zeros(12345678901, 10), "12345678901");
    if (old) std::setlocale(LC_NUMERIC, "C");
}

TEST(PDFFormats, TextAndInformationEscapes) {
    // Brackets and the backslash get a backslash, control characters and 0x7F become three-digit
    // octal, and the byte 0xE9 passes through as it is. Unlike the information texts below, page
    // text treats a backslash as plain text.
    EXPECT_EQ(PDF_EncodeText("(a)\\b\tc\n\x7F\xE9"), "\\(a\\)\\\\b\\011c\\012\\177\xE9");
    // Information texts may already hold valid escapes, so the encoder must tell these from stray
    // backslashes. For the surrogate row, U+1F600 is D83D DE00 in UTF-16: D8 is written \330, 3D
    // is the printable "=", DE is \336 and 00 is \000.
    const struct {
        const char* In;
        const char* Out;
    } rows[] = {
        {"Sales (Q1)", "Sales \\(Q1\\)"},
        {"a\\q", "a\\\\q"},                       // a backslash that starts no escape is doubled
        {"\\(kept\\) \\101", "\\(kept\\) \\101"}, // valid escapes stay
        {"trailing\\", "trailing\\\\"},
        {"caf\xC3\xA9", "caf\\351"},   // UTF-8 e-acute: PDFDocEncoding 0351
        {"\xE2\x82\xAC 5", "\\240 5"}, // the euro sign: PDFDocEncoding 0240
        {"\xE2\x80\x94", "\\204"},     // em dash
        {"tab\t", "tab\\011"},
        // Beyond Windows-1252: UTF-16BE with its byte-order mark, every byte escaped as needed.
        {"\xE4\xB8\xAD", "\\376\\377N-"},                   // U+4E2D
        {"\xCE\x91(", "\\376\\377\\003\\221\\000\\("},      // Greek capital alpha and "("
        {"\xF0\x9F\x98\x80", "\\376\\377\\330=\\336\\000"}, // U+1F600 as a surrogate pair
    };
    for (const auto& r : rows)
        EXPECT_EQ(PDF_EncodeInfoText(r.In), r.Out) << r.In;
}

// A document written into memory.
struct TDoc {
    // Declared before Doc, whose sink appends to it, so it is built first and destroyed last. The
    // sink holds this object's address, so a TDoc must stay where it was made.
    std::string Bytes;
    TVQPDFDocument Doc{[this](const char* d, size_t n) { Bytes.append(d, n); }};
    TVQPDFFaceCache Faces;
    TVQPDFComposeOptions Options;
    // Composing and writing are two steps: the composer turns the surface into content, then the
    // document numbers the fonts and images and writes the objects. The face cache is shared
    // between pages. Call it between BeginDoc and EndDoc.
    void Page(const TVQGraphicSurface& s) {
        TVQPDFPageComposer composer(Faces, Options);
        TVQPDFComposedPage page;
        composer.Compose(s, nullptr, page);
        Doc.WritePage(page);
    }
};

// Returns the content as composed, before a document has given out numbers. Font references
// therefore read "/F 10 Tf" and not "/F1 10 Tf", which the tests using this rely on.
std::string Content(const TVQGraphicSurface& s) {
    TVQPDFFaceCache faces;
    TVQPDFPageComposer composer(faces, {});
    TVQPDFComposedPage page;
    composer.Compose(s, nullptr, page);
    return page.Content;
}

TEST(PDFObjects, NumberingOfAOnePageDocumentWithAnImageAndATrueTypeFont) {
    EnsureApplication();
    TDoc d;
    d.Doc.BeginDoc({}, 794, 1123);
    auto s = NewPage(794, 1123);
    const auto checker = Checker(4);
    s->StretchDraw(Rect(10, 10, 50, 50), checker.get());
    s->GetFont().SetName("Times New Roman");
    s->TextOut(10, 100, "x");
    d.Page(*s);
    d.Doc.EndDoc();
    // File order 1, 2, 6, 5, 7, 8, 9, 10, 11, 4, 3.
    std::vector<size_t> at;
    // The newline in front keeps "1 0 obj" from being found inside "11 0 obj".
    for (int n : {1, 2, 6, 5, 7, 8, 9, 10, 11, 4, 3})
        at.push_back(d.Bytes.find(std::string("\n") + std::to_string(n) + " 0 obj"));
    for (size_t i = 0; i < at.size(); ++i) {
        ASSERT_NE(at[i], std::string::npos) << i;
        if (i > 0) {
            EXPECT_LT(at[i - 1], at[i]) << i;
        }
    }
    // Eleven objects and the free entry 0 make twelve, and the trailer's /Size must give the same
    // number.
    EXPECT_NE(d.Bytes.find("xref\r\n0 12\r\n"), std::string::npos);
    EXPECT_NE(d.Bytes.find("/Size 12\r\n/Root 2 0 R\r\n/Info 1 0 R\r\n"), std::string::npos);
    EXPECT_NE(d.Bytes.find("/Resources 4 0 R"), std::string::npos);
    // The shared resources are object 4, written near the end when the objects for the font (10)
    // and the image (6) are known. Pages can refer to it earlier because its number is reserved.
    EXPECT_NE(d.Bytes.find("/Font <<\r\n/F1 10 0 R\r\n>>\r\n/XObject <<\r\n/Image1 6 0 R\r\n>>"),
              std::string::npos);
    EXPECT_NE(d.Bytes.find("/Kids [ 7 0 R ]"), std::string::npos);
    ExpectValidXRef(d.Bytes);
    // The page content's length object holds the bytes between "stream" and "endstream".
    const size_t start = d.Bytes.find("stream\r\n", d.Bytes.find("\n8 0 obj")) + 8;
    const size_t end = d.Bytes.find("endstream", start);
    // Object 9 is the length of stream 8, written after it because the size is known only then.
    // The search text is ten characters long, so adding 10 lands on the first digit, and stoul
    // stops at the line end.
    const size_t length = d.Bytes.find("\n9 0 obj\r\n") + 10;
    EXPECT_EQ(std::stoul(d.Bytes.substr(length)), end - start);
}

TEST(PDFObjects, DocumentWithoutPages) {
    TDoc d;
    // Only the title is filled in. An empty field must leave its key out altogether, as the
    // missing /Subject shows, while the page tree still gets a valid /MediaBox from the size given
    // here.
    d.Doc.BeginDoc({"T(1)", "", "", "", "", ""}, 794, 1123);
    d.Doc.EndDoc();
    EXPECT_NE(d.Bytes.find("/Title(T\\(1\\))"), std::string::npos);
    EXPECT_EQ(d.Bytes.find("/Subject("), std::string::npos);
    EXPECT_NE(d.Bytes.find("/Font <<\r\n>>\r\n/XObject <<\r\n>>"), std::string::npos);
    EXPECT_NE(d.Bytes.find("/Count 0\r\n/MediaBox [ 0 0 595.5 842.25 ]\r\n/Kids [ ]"),
              std::string::npos);
    ExpectValidXRef(d.Bytes);
}

TEST(PDFObjects, OffsetsBeyondTheTableRaise) {
    // A sink that counts only: the writer's offsets pass ten digits without the bytes existing.
    TVQPDFObjectWriter w([](const char*, size_t) {});
    // An object at a small offset comes first, so that the table holds one entry that fits beside
    // the one that does not.
    w.BeginObj(0);
    w.EndObj();
    std::string block(1 << 20, ' ');
    // One-mebibyte blocks bring the position just past 9999000000, about a million bytes short of
    // the limit, where the loop breaks off.
    while (w.WritePos() <= 9999999999LL) {
        w.Write(block);
        w.Flush(true);
        if (w.WritePos() > 9999000000LL) break;
    }
    // Jump the rest with bigger blocks is not needed: one more object past the limit.
    std::string big(1 << 24, ' ');
    // A single 16 MiB block adds 16777216 bytes, more than is missing, so the position now has
    // eleven digits.
    while (w.WritePos() <= 9999999999LL) {
        w.Write(big);
        w.Flush(true);
    }
    w.BeginObj(0);
    w.EndObj();
    // Starting an object past the limit does not raise by itself. The error comes when the table
    // is written, because that is where an offset has to fit into ten digits.
    EXPECT_THROW(w.WriteXRefAndTrailer(1, 1), EVQPDFError);
}

TEST(PDFContent, EachKindPaintsAsTheCanvasDoes) {
    EnsureApplication();
    struct Row {
        const char* Name;
        void (*Draw)(TVQGraphicSurface&);
        const char* Expected; // exact content
    };
    // The page is 200 by 100 pixels, thus 75 points high, and PDF counts y upwards. The pixel at y
    // = 20 has its top edge at 75 - 15 = 60 and is 0.75 high, so its rectangle starts at 59.25.
    const Row rows[] = {
        {"pixel", [](TVQGraphicSurface& s) { s.SetPixels(10, 20, clRed); },
         "0 w\r\n0 J\r\n1 0 0 rg\r\n7.5 59.25 0.75 0.75 re\r\nf\r\n"},
        {"line",
         [](TVQGraphicSurface& s) {
             // The 96 pixels become 72 points, and y = 0 becomes the top edge at 75.
             s.GetPen().SetStyle(psDash);
             s.MoveTo(0, 0);
             s.LineTo(96, 0);
         },
         "0.75 w\r\n0 J\r\n[3] 0 d\r\n0 0 0 RG\r\n0 75 m\r\n72 75 l\r\nS\r\n"},
        {"line with a clear pen draws nothing",
         [](TVQGraphicSurface& s) {
             s.GetPen().SetStyle(psClear);
             s.LineTo(96, 0);
         },
         ""},
        {"rectangle filled and stroked", [](TVQGraphicSurface& s) { s.Rectangle(0, 0, 96, 20); },
         "0.75 w\r\n0 J\r\n[] 0 d\r\n0 0 0 RG\r\n1 1 1 rg\r\n0 60 72 15 re\r\nf\r\n"
         "0.375 60.375 71.25 14.25 re\r\nS\r\n"},
        {"rectangle with a clear brush is only stroked",
         [](TVQGraphicSurface& s) {
             // The stroke is drawn half a pen inside the box: 0.75 / 2 = 0.375 on each side leaves
             // 72 - 0.75 = 71.25 by 15 - 0.75 = 14.25. The line's outer edge then meets the edge
             // of the filled area in the row above.
             s.GetBrush().SetStyle(bsClear);
             s.Rectangle(0, 0, 96, 20);
         },
         "0.75 w\r\n0 J\r\n[] 0 d\r\n0 0 0 RG\r\n0.375 60.375 71.25 14.25 re\r\nS\r\n"},
        {"fill-rect with a clear brush draws nothing",
         [](TVQGraphicSurface& s) {
             s.GetBrush().SetStyle(bsClear);
             s.FillRect(Rect(0, 0, 10, 10));
         },
         ""},
        {"polygon of two points is a stroked line",
         [](TVQGraphicSurface& s) {
             // Two points enclose no area, so there is no fill colour and no fill operator. The
             // path is closed and stroked with "s".
             s.Polygon({{0, 0}, {10, 10}});
         },
         "0.75 w\r\n0 J\r\n[] 0 d\r\n0 0 0 RG\r\n0 75 m \r\n7.5 67.5 l \r\ns\r\n"},
        {"polygon of one point is skipped",
         [](TVQGraphicSurface& s) {
             s.Polygon({{5, 5}});
         },
         ""},
        {"polygon with a clear pen is only filled, even-odd",
         [](TVQGraphicSurface& s) {
             // With no pen the width is written as 0 and the path ends in "f*", the even-odd fill.
             // The last point lies at 75 - 96 * 0.75 = 3.
             s.GetPen().SetStyle(psClear);
             s.Polygon({{0, 0}, {96, 0}, {0, 96}});
         },
         "0 w\r\n0 J\r\n0 0 0 RG\r\n1 1 1 rg\r\n0 75 m \r\n72 75 l \r\n0 3 l \r\nf*\r\n"},
        {"polyline of one point is skipped",
         [](TVQGraphicSurface& s) {
             s.Polyline({{5, 5}});
         },
         ""},
        {"reset-clip without a clip writes nothing",
         [](TVQGraphicSurface& s) {
             // Ten pixels are 7.5 points, so the clip's lower edge is at 75 - 7.5 = 67.5. The q
             // and Q must pair up, so the second reset may not add another Q.
             s.SetClipRect(Rect(0, 0, 10, 10));
             s.ResetClipRect();
             s.ResetClipRect(); // the surface refuses: nothing recorded
         },
         "q\r\n0 67.5 7.5 7.5 re\r\nW n\r\nQ\r\n"},
        {"an open clip is closed at the page's end",
         [](TVQGraphicSurface& s) { s.SetClipRect(Rect(0, 0, 10, 10)); },
         "q\r\n0 67.5 7.5 7.5 re\r\nW n\r\nQ\r\n"},
        {"a clip of no extent leaves the page unclipped",
         [](TVQGraphicSurface& s) {
             // A box without width writes no "W n", since an empty clip would hide everything
             // after it. The q is still written, so that the reset's Q has its partner.
             s.SetClipRect(Rect(10, 10, 10, 50));
             s.ResetClipRect();
         },
         "q\r\nQ\r\n"},
        {"a text too tall to draw is left out",
         [](TVQGraphicSurface& s) {
             s.GetFont().SetSize(60000);
             s.TextOut(0, 0, "huge");
         },
         ""},
        {"an image of no size is skipped",
         [](TVQGraphicSurface& s) {
             // The target has a height but no width, and one missing dimension is enough to drop
             // the image.
             const auto b = Checker(4);
             s.StretchDraw(Rect(10, 10, 10, 30), b.get());
         },
         ""},
    };
    for (const Row& r : rows) {
        auto s = NewPage(200, 100);
        // Some rows make the surface raise, such as the second clip reset. What was recorded
        // before that stays in the surface and is still compared.
        try {
            r.Draw(*s);
        } catch (const Exception&) {
        }
        EXPECT_EQ(Content(*s), r.Expected) << r.Name;
    }
}

TEST(PDFContent, EachPageIsFlippedAgainstItsOwnHeight) {
    EnsureApplication();
    TDoc d;
    d.Doc.BeginDoc({}, 794, 1123);
    auto landscape = NewPage(1123, 794);
    landscape->MoveTo(0, 0);
    landscape->LineTo(96, 96);
    d.Page(*landscape);
    d.Doc.EndDoc();
    // The top edge of the 794-pixel page is at 595.5 points, not at the report's 842.25.
    EXPECT_NE(d.Bytes.find("0 595.5 m\r\n72 523.5 l\r\n"), std::string::npos);
    EXPECT_NE(d.Bytes.find("/MediaBox [ 0 0 842.25 595.5 ]"), std::string::npos);
}

TEST(PDFContent, TextIsEscapedClippedAndPlacedAsTheCanvasPlacesIt) {
    EnsureApplication();
    auto s = NewPage(400, 100);
    s->GetFont().SetName("Arial");
    s->GetFont().SetSize(10);
    s->GetFont().SetColor(clRed);
    // Right-aligned in a box ending at x = 300, with brackets and a backslash in the text, so one
    // call covers escaping, clipping and placement.
    s->TextRectEx(Rect(100, 10, 300, 40), 100, 10, "a(b)\\c", mtaRight, mtlTop, 0);
    s->TextOutEx(0, 50, "free", mtfUnclipped);
    const std::string c = Content(*s);
    EXPECT_NE(c.find("(a\\(b\\)\\\\c) Tj"), std::string::npos);
    EXPECT_NE(c.find("/F 10 Tf\r\nq\r\n"), std::string::npos); // the font number goes after /F
    // One clip for the clipped text only, widened by the width of "1" on the left.
    EXPECT_EQ(c.find(" re\r\nW n"), c.rfind(" re\r\nW n"));
    TFont f;
    f.SetName("Arial");
    f.SetSize(10);
    // The expected positions are measured on the auxiliary canvas with the same font and not
    // written as constants, because the widths depend on the face installed.
    TCanvas& canvas = NeedAuxBitmap().Canvas();
    canvas.Font().Assign(f);
    const int32_t w1 = canvas.TextWidth("1");
    const int32_t blank = canvas.TextWidth(" ");
    const int32_t tw = canvas.TextWidth("a(b)\\c");
    EXPECT_NE(c.find(std::string("q\r\n") + PDF_FloatToStr((100.0 - w1) * 0.75) + " "),
              std::string::npos);
    // Right-aligned: the canvas's x, half a blank in from the right edge less the text.
    const int32_t x = blank / 2 + (300 - (tw + blank));
    // Were a blank 4 pixels wide and the text 30, x would be 2 + (300 - 34) = 268. The text would
    // then end at 298, half a blank before the edge, and start at 201 points.
    EXPECT_NE(c.find(std::string("\r\n") + PDF_FloatToStr(x * 0.75) + " "), std::string::npos) << c;
}

// Texts set their colour and font outside their own q/Q, and only when these differ from what
// is in force; what is in force follows the content's own q/Q.
TEST(PDFContent, TextsSetColourAndFontOnlyWhereTheyChange) {
    EnsureApplication();
    auto s = NewPage(400, 400);
    struct Text {
        TColor Color;
        int Size;
    };
    // The order matters: repeats must write nothing, text 3 changes both settings inside a clip,
    // and text 4 returns to what was in force before that clip. Text 5 changes the colour alone.
    const Text texts[] = {{clRed, 10}, {clRed, 10},  {clRed, 10}, {clBlue, 12},
                          {clRed, 10}, {clBlue, 10}, {clBlue, 10}};
    s->GetFont().SetName("Arial");
    auto text = [&](int i) {
        s->GetFont().SetColor(texts[i].Color);
        s->GetFont().SetSize(texts[i].Size);
        // Appended, not "t" + to_string: GCC 12 misreads that as an overlapping copy.
        std::string label = "t";
        label += std::to_string(i);
        s->TextOut(10, 20 * i, label);
    };
    text(0);
    text(1);
    s->GetBrush().SetColor(clSilver);
    s->FillRect(Rect(0, 0, 50, 50)); // sets a fill colour of its own
    text(2);
    s->SetClipRect(Rect(0, 0, 300, 300));
    text(3);
    s->ResetClipRect(); // back to red at 10
    text(4);
    text(5);
    s->GetFont().SetStyle({fsUnderline}); // the underline's stroke stays within the text's q/Q
    text(6);
    const std::string c = Content(*s);
    // What a reader has in force at each text.
    struct State {
        std::string Fill, Font;
    };
    // A small reader of the content: the top of the stack is the state now in force, and seen
    // collects that state for each text shown.
    std::vector<State> stack(1), seen;
    size_t fills = 0, fonts = 0;
    // The content is read line by line, with one operator ending each line. A q copies the current
    // state, so a text inside its own q/Q is seen with the colour and font set outside it, and Q
    // drops whatever was set since.
    for (size_t at = 0, end; (end = c.find("\r\n", at)) != std::string::npos; at = end + 2) {
        const std::string line = c.substr(at, end - at);
        auto ends = [&](const char* op) {
            return line.size() > 3 && line.compare(line.size() - 3, 3, op) == 0;
        };
        if (line == "q") stack.push_back(stack.back());
        if (line == "Q") stack.pop_back();
        // The comma keeps the count under the same condition as the assignment, so each operator
        // written is counted once.
        if (ends(" rg")) stack.back().Fill = line, ++fills;
        if (ends(" Tf")) stack.back().Font = line, ++fonts;
        if (ends(" Tj")) seen.push_back(stack.back());
    }
    // Checked before the loop, because seen and texts are read with the same index there.
    ASSERT_EQ(seen.size(), std::size(texts)) << c;
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].Fill, texts[i].Color == clRed ? "1 0 0 rg" : "0 0 1 rg") << i << c;
        EXPECT_EQ(seen[i].Font, "/F " + std::to_string(texts[i].Size) + " Tf") << i << c;
    }
    // The clip's Q brings back red at size 10, so text 4 writes neither operator. A writer that
    // forgot to restore its idea of the state would either repeat both here or leave the text
    // blue.
    EXPECT_EQ(fills, 5u) << "texts 0, 2, 3 and 5 and the fill-rect" << c;
    EXPECT_EQ(fonts, 3u) << "texts 0, 3 and 6 (underlined: a font entry of its own)" << c;
}

TEST(PDFFonts, StandardAndTrueTypeFonts) {
    EnsureApplication();
    TDoc d;
    d.Doc.BeginDoc({}, 794, 1123);
    auto s = NewPage(794, 1123);
    const struct {
        const char* Name;
        TFontStyles Style;
    } fonts[] = {{"Helvetica", {}},     {"Times New Roman", {}}, {"helvetica", {}}, // same as F1
                 {"Courier", {fsBold}}, {"Arial", {}},           {"Arial", {fsBold, fsUnderline}},
                 {"Arial", {fsItalic}}, {"Symbol", {}}};
    // Numbers go out in order of first use: Helvetica 1, Times New Roman 2, Courier bold 3, Arial
    // 4, its bold 5, its italic 6 and Symbol 7. The lower-case "helvetica" reuses 1, so no F8 may
    // appear.
    for (const auto& f : fonts) {
        s->GetFont().SetName(f.Name);
        s->GetFont().SetStyle(f.Style);
        s->TextOut(10, 10, "x");
    }
    d.Page(*s);
    d.Doc.EndDoc();
    const std::string& b = d.Bytes;
    EXPECT_NE(
        b.find("/Type/Font/Subtype/Type1/Name/F1/BaseFont/Helvetica/Encoding/WinAnsiEncoding\r\n"
               ">> endobj"),
        std::string::npos);
    EXPECT_NE(b.find("/Subtype/TrueType/Name/F2/BaseFont/TimesNewRoman\r\n/FirstChar "),
              std::string::npos);
    EXPECT_EQ(b.find("/Name/F8"), std::string::npos);
    EXPECT_NE(b.find("/Name/F3/BaseFont/Courier-Bold/Encoding"), std::string::npos);
    EXPECT_NE(b.find("/Name/F5/BaseFont/Arial,Bold\r\n"), std::string::npos);
    // Underlining is not part of a PDF font's name. The writer draws it as a stroke, so it must
    // not show up here.
    EXPECT_EQ(b.find(",Underline"), std::string::npos);
    // Symbol has an encoding of its own, so its object ends without the /Encoding entry that the
    // other standard fonts carry.
    EXPECT_NE(b.find("/Name/F7/BaseFont/Symbol\r\n>> endobj"), std::string::npos);
    // Descriptors: one per TrueType font, italic angle in degrees, descent negative.
    size_t descriptors = 0;
    for (size_t at = b.find("/Type/FontDescriptor"); at != std::string::npos;
         at = b.find("/Type/FontDescriptor", at + 1))
        ++descriptors;
    // Times New Roman and the three Arial styles have descriptors. The four uses of standard fonts
    // have none.
    EXPECT_EQ(descriptors, 4u);
    const size_t italic = b.find("/FontName/Arial,Italic");
    ASSERT_NE(italic, std::string::npos);
    // The search starts at the italic font's name, so that the angle of an upright face written
    // earlier cannot satisfy it.
    EXPECT_NE(b.find("/ItalicAngle -12\r\n", italic), std::string::npos);
    EXPECT_EQ(b.find("/Descent 2"), std::string::npos);
    EXPECT_NE(b.find("/Descent -"), std::string::npos);
    // Widths of the TrueType font: 18 to a line, those of the font metrics.
    TVQMetaFontMetrics m;
    FontGetMetrics("Times New Roman", {}, m);
    std::string widths = "/Widths [\r\n";
    // c is the character code that indexes the widths and k counts the numbers written. The line
    // break goes in before the 19th, 37th and so on, so a list of exactly 18 gets no empty line.
    for (int32_t c = m.FirstChar, k = 0; c <= m.LastChar; ++c, ++k) {
        if (k > 0 && k % 18 == 0) widths += "\r\n";
        widths += std::to_string(m.Widths[c]) + " ";
    }
    widths += "\r\n]\r\n";
    EXPECT_NE(b.find(widths), std::string::npos);
    ExpectValidXRef(b);
}

// A text beyond Windows-1252 shows the glyph numbers of the face that draws it (Identity-H); the
// font's widths are those glyphs' advances and its ToUnicode map gives each glyph its character.
// A Windows-1252 text beside it keeps its simple font and bytes.
TEST(PDFFonts, TextBeyondWindows1252IsAType0FontOfTheFacesGlyphs) {
    EnsureApplication();
    TDoc d;
    d.Doc.BeginDoc({}, 794, 1123);
    auto s = NewPage(794, 1123);
    s->GetFont().SetName("Arial");
    s->GetFont().SetSize(10);
    const std::string alphaBeta = "\xCE\x91\xCE\x92"; // Greek capital alpha, beta
    // Alpha is used twice to show that the text repeats its glyph while the widths and the
    // ToUnicode map list it once.
    s->TextOut(10, 100, alphaBeta + "\xCE\x91");
    s->TextOut(10, 130, "Caf\xC3\xA9");
    d.Page(*s);
    d.Doc.EndDoc();

    TFont font;
    font.SetName("Arial");
    font.SetSize(10);
    // The face is looked up for the same font, so that the expected glyph numbers come from the
    // installed file and need no constants.
    const TFontFace& face = FontFace(font, 96);
    const TGlyphChoice alpha = face.Choose(U'\u0391'), beta = face.Choose(U'\u0392');
    // Index 0 is the face itself and not a fallback. The glyph numbers expected below are valid in
    // that face only.
    ASSERT_EQ(alpha.Face, 0);
    char hex[16];
    std::snprintf(hex, sizeof hex, "<%04X%04X%04X> Tj", alpha.Glyph, beta.Glyph, alpha.Glyph);
    EXPECT_NE(d.Bytes.find(std::string("/F1 10 Tf\r\n") + hex), std::string::npos) << d.Bytes;
    EXPECT_NE(d.Bytes.find("(Caf\xE9) Tj"), std::string::npos);
    EXPECT_NE(d.Bytes.find("/Subtype/Type0/Name/F1/BaseFont/"), std::string::npos);
    // The plus sign ends the subset tag in front of the name. Arial is drawn by Liberation Sans
    // here, so the test needs that face to be installed.
    EXPECT_NE(d.Bytes.find("+LiberationSans\r\n/Encoding/Identity-H\r\n"), std::string::npos);
    EXPECT_NE(d.Bytes.find("/Type/Font/Subtype/CIDFontType2\r\n"), std::string::npos);
    EXPECT_NE(d.Bytes.find("/CIDToGIDMap/Identity\r\n"), std::string::npos);
    // Widths in thousandths of the em; alpha and beta are neighbours in the font.
    ASSERT_EQ(beta.Glyph, alpha.Glyph + 1);
    // Converts an advance in pixels to thousandths of the em: 9 pixels at a pixel size of 13 give
    // 9000 / 13 = 692.3077. As the two glyphs are neighbours, both widths go into one bracketed
    // run after alpha's number.
    const auto perEm = [&](const TGlyphChoice& g) {
        TVQPDFBuffer b;
        b.AppendFloat(g.Advance * 1000.0 / face.PixelSize());
        return b.Data();
    };
    EXPECT_NE(d.Bytes.find("/W [\r\n" + std::to_string(alpha.Glyph) + " [ " + perEm(alpha) + " " +
                           perEm(beta) + " ]\r\n]\r\n"),
              std::string::npos);
    std::snprintf(hex, sizeof hex, "<%04X> <0391>", alpha.Glyph);
    EXPECT_NE(d.Bytes.find(std::string("2 beginbfchar\r\n") + hex), std::string::npos);
    // The font program is embedded although this test switches no option on: glyph numbers mean
    // nothing to a reader without the face they belong to.
    EXPECT_NE(d.Bytes.find("/FontFile2 "), std::string::npos);
    // The Greek text came first and took F1, so the simple font for the Windows-1252 text is F2.
    EXPECT_NE(d.Bytes.find("/Subtype/TrueType/Name/F2/BaseFont/Arial\r\n"), std::string::npos);
    ExpectValidXRef(d.Bytes);
}

TEST(PDFFonts, AFaceWithoutOutlineMetricsIsWrittenAsHelveticaOfItsStyle) {
    EnsureApplication();
    TDoc d;
    // Replaces the document's source of metrics with one that always raises, standing for a face
    // without outlines. It is set before any page is written, so no font can be measured the usual
    // way.
    d.Doc.FontMetrics = [](const std::string&, TFontStyles, TVQMetaFontMetrics&) {
        throw Exception("Invalid font for GetOutlineTextMetrics");
    };
    d.Doc.BeginDoc({}, 794, 1123);
    auto s = NewPage(794, 1123);
    s->GetFont().SetName("Raster Face");
    s->GetFont().SetStyle({fsBold, fsItalic});
    s->TextOut(10, 10, "x");
    d.Page(*s);
    d.Doc.EndDoc();
    EXPECT_NE(d.Bytes.find("/Subtype/Type1/Name/F1/BaseFont/Helvetica-BoldOblique/Encoding"),
              std::string::npos);
    // A standard Type 1 font needs no descriptor, and without metrics there would be nothing to
    // put into one.
    EXPECT_EQ(d.Bytes.find("/FontDescriptor"), std::string::npos);
    ExpectValidXRef(d.Bytes);
}

TEST(PDFContent, JustifiedTextGetsTheCanvasBlanksAndUnderlinesAreDrawn) {
    EnsureApplication();
    auto s = NewPage(400, 100);
    s->GetFont().SetName("Arial");
    s->GetFont().SetSize(10);
    s->TextRectEx(Rect(0, 0, 300, 20), 0, 0, "a b c", mtaJustify, mtlTop, 0);
    const std::string justified = Content(*s);
    // The same widening the canvas does, with the same measures.
    TCanvas& canvas = NeedAuxBitmap().Canvas();
    canvas.Font().Assign(s->GetFont());
    AnsiString expected = "a b c";
    // The width to fill is the box's 300 pixels less half a blank. Using another width here would
    // add a different number of blanks than the writer does.
    JustifyText(expected, 300 - canvas.TextWidth(" ") / 2,
                [&](const AnsiString& t) { return canvas.TextWidth(t); });
    // Makes sure blanks were really added to the five characters. Otherwise the next check would
    // also pass if the writer did not justify at all.
    EXPECT_GT(expected.size(), 5u);
    EXPECT_NE(justified.find("(" + expected + ") Tj"), std::string::npos) << justified;

    // A box far wider than its text (from a hostile file) costs a few measurements, not one
    // pass per blank, and still gets the canvas's blanks.
    auto wide = NewPage(400, 100);
    wide->GetFont().Assign(s->GetFont());
    wide->TextRectEx(Rect(0, 0, 2000000, 20), 0, 0, "a b", mtaJustify, mtlTop, 0);
    AnsiString wideExpected = "a b";
    JustifyText(wideExpected, 2000000 - canvas.TextWidth(" ") / 2,
                [&](const AnsiString& t) { return canvas.TextWidth(t); });
    // Shows that the expected text is really huge, so the comparison below covers the case of very
    // many added blanks.
    EXPECT_GT(wideExpected.size(), 100000u);
    EXPECT_NE(Content(*wide).find("(" + wideExpected + ") Tj"), std::string::npos);

    auto u = NewPage(400, 100);
    u->GetFont().SetStyle({fsUnderline, fsStrikeOut});
    u->TextOut(0, 0, "under");
    const std::string lines = Content(*u);
    size_t strokes = 0;
    for (size_t at = lines.find(" l S\r\n"); at != std::string::npos;
         at = lines.find(" l S\r\n", at + 1))
        ++strokes;
    // One stroke for the underline and one for the strike-out. Both are drawn as lines because the
    // PDF font knows neither.
    EXPECT_EQ(strokes, 2u) << lines;
}

TEST(PDFImages, SamplesAndJpeg) {
    EnsureApplication();
    const TBitmap white(1, 1);
    const AnsiString data = ToMetaGraphic(&white);
    TVQPDFImageData img;
    ASSERT_TRUE(MakePDFImage(data, ifBitmap, img));
    // One white pixel is three samples of two hex digits each, and ">" ends the ASCIIHex data.
    EXPECT_EQ(img.Stream, "FFFFFF>\r\n");
    // A bitmap in its original form stays samples, so asking for the original does not by itself
    // mean JPEG.
    ASSERT_TRUE(MakePDFImage(data, ifOriginal, img));
    EXPECT_FALSE(img.Jpeg);
    ASSERT_TRUE(MakePDFImage(data, ifJPeg, img));
    EXPECT_TRUE(img.Jpeg);
    EXPECT_EQ(img.Stream.compare(0, 2, "\xFF\xD8"), 0);
    // No picture and a broken picture are told apart: "NIL" and empty data return false, so the
    // caller can leave the image out, while data that claims to be a bitmap but cannot be read
    // raises.
    EXPECT_FALSE(MakePDFImage("NIL", ifJPeg, img));
    EXPECT_FALSE(MakePDFImage("", ifJPeg, img));
    EXPECT_THROW(MakePDFImage("BMPgarbage", ifJPeg, img), Exception);

    // Fourteen pixels to a line, the count running on across rows.
    const TBitmap wide(15, 2);
    // Fifteen by two pixels are 30 in all, written as 14, 14 and 2. At six digits each that gives
    // lines of 84, 84 and 12, so the second line starts with the last pixel of the first row.
    ASSERT_TRUE(MakePDFImage(ToMetaGraphic(&wide), ifBitmap, img));
    EXPECT_EQ(img.Stream, std::string(84, 'F') + "\r\n" + std::string(84, 'F') + "\r\n" +
                              std::string(12, 'F') + ">\r\n");

    TDoc d;
    d.Doc.BeginDoc({}, 100, 100);
    auto s = NewPage(100, 100);
    s->StretchDraw(Rect(0, 0, 96, 48), &white);
    // Must be set before Page, which hands the options to a new composer.
    d.Options.ImageFormat = ifBitmap;
    d.Page(*s);
    d.Doc.EndDoc();
    EXPECT_NE(d.Bytes.find("/Filter [/ASCIIHexDecode]\r\n>>\r\nstream\r\nFFFFFF>\r\nendstream"),
              std::string::npos);
    // The box of 96 by 48 pixels is 72 by 36 points. Its lower edge is at 75 - 36 = 39 on this
    // 75-point page, so the first matrix moves there and the second scales the unit square.
    EXPECT_NE(d.Bytes.find("q\r\n1 0 0 1 0 39 cm\r\n72 0 0 36 0 0 cm\r\n/Image1 Do\r\nQ\r\n"),
              std::string::npos);
    const size_t length = d.Bytes.find("\n5 0 obj\r\n");
    ASSERT_NE(length, std::string::npos);
    // The length counts six digits, the ">" and the line end: 6 + 1 + 2 = 9.
    EXPECT_EQ(d.Bytes.substr(length + 10, 3), "9\r\n");
}

// The JPEG file of a picture goes into the PDF file unchanged where the writer can declare it as
// it is; other JPEG files and other pictures are encoded again.
TEST(PDFImages, JpegFilesPassUnchangedWhereTheirFormAllows) {
    EnsureApplication();
    // Returns the encoded file as bytes. Qt encodes a grey image with a single component, which is
    // what sets the grey row apart from the colour rows.
    auto jpegOf = [](const QImage& image) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(image.save(&buffer, "JPEG", 80));
        return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
    };
    QImage colour(30, 12, QImage::Format_RGB32);
    colour.fill(QColor(200, 40, 10));
    QImage grey(30, 12, QImage::Format_Grayscale8);
    grey.fill(128);
    const std::string colourFile = jpegOf(colour), greyFile = jpegOf(grey);
    struct Row {
        const char* Name;
        std::string Data;
        TVQPDFFilterImageFormat Format;
        bool Unchanged;
    };
    // Each picture starts with a three-letter mark, JPG or BMP, in front of the file's bytes. All
    // rows are 30 by 12 pixels, so the size checks in the loop fit every one.
    const Row rows[] = {
        {"colour JPEG as JPEG", "JPG" + colourFile, ifJPeg, true},
        {"colour JPEG in its original form", "JPG" + colourFile, ifOriginal, true},
        {"colour JPEG as bitmap data", "JPG" + colourFile, ifBitmap, false},
        {"grey JPEG: the writer declares RGB", "JPG" + greyFile, ifJPeg, false},
        {"bitmap", ToMetaGraphic(std::make_unique<TBitmap>(30, 12).get()), ifJPeg, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        TVQPDFImageData out;
        ASSERT_TRUE(MakePDFImage(r.Data, r.Format, out));
        EXPECT_EQ(out.Width, 30);
        EXPECT_EQ(out.Height, 12);
        EXPECT_EQ(out.Jpeg, r.Format != ifBitmap);
        // Unchanged means the stream is the picture without its three-letter mark, plus two
        // closing bytes: a 500-byte file arrives as 503 and leaves as 502. The size test stops a
        // stream with extra data at its end from passing.
        const bool unchanged = out.Stream.size() == r.Data.size() - 3 + 2 &&
                               out.Stream.compare(0, r.Data.size() - 3, r.Data, 3) == 0;
        EXPECT_EQ(unchanged, r.Unchanged);
    }
}

} // namespace
} // namespace vq
