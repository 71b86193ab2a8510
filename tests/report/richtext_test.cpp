// The rich-text interpreter recorded onto a surface and read back as text objects (text, font,
// size, style, colour, line and place), its tokens and tables under hostile numbers, the same
// documents on a canvas, and the rich-text controls printed in a band, sized, loaded from the
// property registry and bound to a data field.
#include "elements_test_util.h"
#include "richtext_cases.h"

#include "kolvex/data/memorydataset.h"
#include "kolvex/metafile/graphicobjects.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/ansi.h"
#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/platform/dialogs.h"
#include "kolvex/platform/properties.h"
#include "kolvex/report/band.h"
#include "kolvex/report/report.h"
#include "kolvex/report/richstate_p.h"
#include "kolvex/report/richtext.h"
#include "kolvex/report/richtextcontrols.h"
#include "kolvex/report/richtokens_p.h"
#include "kolvex/utils/auxbitmap.h"
#include "kolvex/utils/consts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

namespace vq::test {
namespace {

// Checks the rich-text code from several sides. The first tests render documents with
// RenderRichText and read positions and fonts back from the surface; MeasureRichText and a canvas
// must reach the same extent. The tokenizer and the table readers are then driven directly. The
// last tests put controls into bands, where PrepareStatics runs before PrintStatics, and look at
// the printed texts and the resulting heights. ElementFont supplies the starting font, which is
// set before rendering wherever fonts are compared, because unformatted text takes it.
TFont ElementFont() {
    TFont font;
    font.SetName(kElementFont);
    font.SetSize(kElementSize);
    return font;
}

// Objects of other kinds are skipped, and the recording order is kept. The pointers belong to the
// surface, so they must not be used after it is cleared.
std::vector<const TVQTextObject*> TextObjects(const TVQGraphicSurface& surface) {
    std::vector<const TVQTextObject*> texts;
    for (int i = 0; i < surface.GetObjectCount(); ++i)
        if (auto* t = dynamic_cast<const TVQTextObject*>(surface.ObjectAt(i))) texts.push_back(t);
    return texts;
}

// Brackets keep the boundaries in the comparison: "a" and "b" give [a][b], while "ab" gives [ab].
std::string Joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& t : texts)
        all += "[" + t + "]";
    return all;
}

// A file that cannot be opened gives an empty string and no error, so the caller has to check for
// that.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TColor ColorOf(const TVQTextObject& t) {
    const TVQMetaColor c = t.GetFont().GetColor();
    return RGB(c.Red, c.Green, c.Blue);
}

void ExpectFormat(const TVQTextObject& t, const TExpectedText& e) {
    EXPECT_EQ(t.GetFont().GetName(), e.Font);
    EXPECT_EQ(t.GetFont().GetSize(), e.Size);
    EXPECT_EQ(t.GetFont().GetStyle(), e.Style);
    EXPECT_EQ(ColorOf(t), e.Color);
}

TEST(RichText, DocumentsRecordTheirTextsWithFontStyleColourAndPlace) {
    for (const TRichCase& c : RichCases()) {
        SCOPED_TRACE(c.Name);
        TVQGraphicSurface surface;
        surface.SetFont(ElementFont());
        // The corner lies away from the origin, so a position that forgets the rectangle's left or
        // top shows up.
        const TRect r = Rect(10, 20, 10 + c.Width, 2000);
        const TPoint extent = RenderRichText(c.Document, surface, r, c.WordWrap);
        const auto texts = TextObjects(surface);
        std::vector<std::string> got, want;
        for (const TVQTextObject* t : texts)
            got.push_back(t->GetText());
        for (const TExpectedText& e : c.Texts)
            want.push_back(e.Text);
        // Must stop the test on a difference: the loop below indexes c.Texts by the position in
        // texts, and a missing or extra piece would run past the end or compare the wrong pair.
        ASSERT_EQ(Joined(got), Joined(want));

        // Lines are numbered by their tops; each starts where the one above ends.
        std::vector<int32_t> tops;
        // Keyed by the top of a line. The lowest bottom among its pieces counts, so a line with
        // mixed font sizes ends with its tallest piece.
        std::map<int32_t, int32_t> bottoms;
        // Starts as the extent of a document without text, X 0 and Y at the rectangle's top, and
        // grows to the furthest right and bottom edges, in surface coordinates rather than as a
        // size.
        TPoint reach{0, r.Top};
        for (const TVQTextObject* t : texts) {
            const TVQMetaRect& b = t->GetBoundsRect();
            // A new top opens a line. If a later piece went back up to an earlier line, its top
            // would be added again and the sort check below would fail.
            if (tops.empty() || tops.back() != b.Top) tops.push_back(b.Top);
            bottoms[b.Top] = std::max(bottoms[b.Top], b.Bottom);
            reach = {std::max(reach.X, b.Right), std::max(reach.Y, b.Bottom)};
        }
        ASSERT_TRUE(std::is_sorted(tops.begin(), tops.end()));
        if (!tops.empty()) {
            EXPECT_EQ(tops.front(), r.Top);
        }
        for (size_t i = 1; i < tops.size(); ++i)
            EXPECT_EQ(tops[i], bottoms[tops[i - 1]]) << "line " << i;
        EXPECT_EQ(extent.X, reach.X);
        EXPECT_EQ(extent.Y, reach.Y);

        for (size_t i = 0; i < texts.size(); ++i) {
            const TVQTextObject& t = *texts[i];
            const TExpectedText& e = c.Texts[i];
            SCOPED_TRACE(e.Text);
            ExpectFormat(t, e);
            const TVQMetaRect& b = t.GetBoundsRect();
            const int line =
                static_cast<int>(std::find(tops.begin(), tops.end(), b.Top) - tops.begin());
            EXPECT_EQ(line, e.Line);
            const int32_t w = b.Right - b.Left;
            // A left-aligned piece that shares its top with the one before must touch it;
            // otherwise it opens a line at the left edge.
            const bool follows = i > 0 && texts[i - 1]->GetBoundsRect().Top == b.Top;
            switch (e.Align) {
            case 'L':
                EXPECT_EQ(b.Left, follows ? texts[i - 1]->GetBoundsRect().Right : r.Left);
                break;
            case 'C':
                // Integer division rounds the odd pixel down: edges 10 and 410 with a piece 51
                // wide give (420 - 51) / 2 = 184.
                EXPECT_EQ(b.Left, (r.Left + r.Right - w) / 2);
                break;
            case 'R':
                EXPECT_EQ(b.Left, r.Right - w);
                break;
            case 'T':
                EXPECT_EQ(b.Left, r.Left + e.Tab);
                break;
            }
        }
    }
}

// Covers no characters, an empty group, a font table alone and a stray closing brace. The reach
// keeps X at 0, not at the rectangle's left edge 5, and Y at its top 7.
TEST(RichText, EmptyDocumentReachesNothing) {
    for (const char* document : {"", "{\\rtf1}", "{\\rtf1{\\fonttbl{\\f0 Arial;}}}", "}"}) {
        SCOPED_TRACE(document);
        TVQGraphicSurface surface;
        EXPECT_EQ(RenderRichText(document, surface, Rect(5, 7, 300, 300), true), Point(0, 7));
        EXPECT_EQ(surface.GetObjectCount(), 0);
    }
}

// The listed texts are a selection, looked up by their exact text; other recorded pieces, the
// order and the line numbers are left open here.
TEST(RichText, LibreOfficeDocumentsKeepTheirFormats) {
    const struct {
        const char* file;
        std::vector<TExpectedText> texts;
    } files[] = {
        {"libreoffice_styles.rtf",
         {{"Styles and fonts", 0, 'L', "Arial", 16, kBold},
          {"bold words", 0, 'L', "Arial", 10, kBold},
          {"italic words", 0, 'L', "Arial", 10, kItalic},
          {"underlined words", 0, 'L', "Arial", 10, kUnderline},
          {"red", 0, 'L', "Times New Roman", 12, 0, RGB(192, 0, 0)},
          {"blue", 0, 'L', "Times New Roman", 12, 0, RGB(0, 96, 160)},
          {"Small print at eight points.", 0, 'L', "Arial", 8}}},
        {"libreoffice_alignment.rtf",
         {{"Left aligned paragraph.", 0, 'L', "Arial", 10},
          {"Centred paragraph.", 0, 'C', "Arial", 10},
          {"Right aligned paragraph.", 0, 'R', "Arial", 10},
          {"Caf\xc3\xa9 au lait; braces { and } and a back\\slash.", 0, 'L', "Arial", 10}}},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        const std::string document =
            ReadFile(std::string(KOLVEX_SOURCE_DIR) + "/tests/fixtures/rtf/" + f.file);
        ASSERT_FALSE(document.empty());
        TVQGraphicSurface surface;
        surface.SetFont(ElementFont());
        const TRect r = Rect(0, 0, 600, 2000);
        RenderRichText(document, surface, r, true);
        const auto texts = TextObjects(surface);
        // Style names, generator notes and page styles print nothing.
        for (const TVQTextObject* t : texts)
            for (const char* hidden : {"Normal", "Heading", "LibreOffice", "Default Page Style"})
                EXPECT_EQ(t->GetText().find(hidden), std::string::npos) << t->GetText();
        for (const TExpectedText& e : f.texts) {
            SCOPED_TRACE(e.Text);
            const auto it = std::find_if(texts.begin(), texts.end(),
                                         [&](auto* t) { return t->GetText() == e.Text; });
            ASSERT_NE(it, texts.end());
            ExpectFormat(**it, e);
            const TVQMetaRect& b = (*it)->GetBoundsRect();
            const int32_t w = b.Right - b.Left;
            // Centred and right-aligned pieces have an edge that follows from their width. A
            // left-aligned one may come after others on its line, so its recorded edge is taken as
            // it is.
            const int32_t left = e.Align == 'C'   ? (r.Right - w) / 2
                                 : e.Align == 'R' ? r.Right - w
                                                  : b.Left;
            EXPECT_EQ(b.Left, left);
        }
    }
}

// Recording, measuring and drawing must agree on the extent; a control sized by measuring would
// otherwise cut off its text or leave room below it.
TEST(RichText, CanvasAndMeasureReachWhatTheSurfaceRecords) {
    const std::string document = R"({\rtf1{\fonttbl{\f0 Arial;}}\f0\fs28\qc\b Title\par)"
                                 R"(\pard\fs20 Some words that wrap across the lines here.})";
    const TRect r = Rect(4, 6, 124, 200);
    TVQGraphicSurface surface;
    surface.SetFont(ElementFont());
    const TPoint recorded = RenderRichText(document, surface, r, true);
    EXPECT_GT(recorded.Y, r.Top + 40);
    EXPECT_EQ(MeasureRichText(document, ElementFont(), r, true), recorded);

    TBitmap bitmap(130, 220);
    TCanvas& canvas = bitmap.Canvas();
    // White everywhere first, so that a pixel of another colour can only come from the text drawn
    // afterwards.
    canvas.Brush().SetColor(clWhite);
    canvas.FillRect(Rect(0, 0, 130, 220));
    canvas.Font().Assign(ElementFont());
    EXPECT_EQ(RenderRichText(document, canvas, r, true), recorded);
    int inked = 0;
    for (int32_t y = 0; y < 220; ++y)
        for (int32_t x = 0; x < 130; ++x)
            if (canvas.GetPixel(x, y) != clWhite) {
                ++inked;
                // Nothing is drawn outside the lines reached, and no background is filled.
                EXPECT_LT(y, recorded.Y);
            }
    // Guards the loop above, which would also pass on a bitmap left blank.
    EXPECT_GT(inked, 50);
}

// A control word is its letters, an optional signed number and one blank that belongs to it. So
// "\par  x" leaves " x", "\fs24abc" ends at the first letter after the digits, and the minus in
// "\b-x" stays text because no digit follows. Numbers outside 32 bits stop at the nearest limit:
// 2147483648 becomes 2147483647.
TEST(RichTextTokens, ControlWordsTakeBoundedNumbers) {
    const struct {
        const char* document;
        const char* name;
        int32_t number;
        bool hasNumber;
        const char* after; // the text of the next token
    } rows[] = {
        {"\\fi-360 x", "fi", -360, true, "x"},
        {"\\fs24abc", "fs", 24, true, "abc"},
        {"\\b-x", "b", 0, false, "-x"},
        {"\\fs99999999999999 x", "fs", INT32_MAX, true, "x"},
        {"\\li-99999999999 x", "li", INT32_MIN, true, "x"},
        {"\\f2147483648 x", "f", INT32_MAX, true, "x"},
        {"\\par  x", "par", 0, false, " x"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.document);
        TRichTokenizer tokens(row.document);
        const TRichToken word = tokens.Next();
        EXPECT_EQ(word.Kind, rtControlWord);
        EXPECT_EQ(word.Text, row.name);
        EXPECT_EQ(word.Number, row.number);
        EXPECT_EQ(word.HasNumber, row.hasNumber);
        const TRichToken next = tokens.Next();
        EXPECT_EQ(next.Kind, rtText);
        EXPECT_EQ(next.Text, row.after);
    }
    // A long name is cut, not kept whole.
    const std::string longName = "\\" + std::string(100000, 'a') + " x";
    TRichTokenizer tokens(longName);
    // The 100000 letters give one token of the greatest length; the rest of the name is dropped,
    // not returned as text, as the next token is "x".
    EXPECT_EQ(tokens.Next().Text.size(), MaxRichWordLength);
    EXPECT_EQ(tokens.Next().Text, "x");
    EXPECT_EQ(tokens.Next().Kind, rtEnd);
    EXPECT_EQ(tokens.Next().Kind, rtEnd);
}

TEST(RichTextTables, FontsByNumberAndColoursInOrder) {
    // Starts inside the table, as if its opening brace and \fonttbl had been read already. The
    // closing brace before "rest" ends it.
    TRichTokenizer fontTokens(
        R"({\f0\fswiss\fcharset0 Arial;}{\f3\froman Liberation Serif{\*\falt Times New Roman};})"
        R"(\f2000000000\fcharset238 Far;\f7 Caf\'e9 ;}rest)");
    TRichFontTable fonts;
    ReadRichFontTable(fontTokens, fonts, {"Default", DEFAULT_CHARSET});
    // The entries are 0, 3, 2000000000 and 7. These numbers are keys, not positions, so gaps stay
    // empty and 1 finds nothing.
    EXPECT_EQ(fonts.Count(), 4u);
    ASSERT_NE(fonts.Find(3), nullptr);
    // The nested \falt group adds nothing to the name around it.
    EXPECT_EQ(fonts.Find(3)->Name, "Liberation Serif");
    // This entry has no \fcharset, so the charset of the default passed in stays.
    EXPECT_EQ(fonts.Find(3)->Charset, DEFAULT_CHARSET);
    EXPECT_EQ(fonts.Find(0)->Charset, 0);
    EXPECT_EQ(fonts.Find(2000000000)->Name, "Far");
    EXPECT_EQ(fonts.Find(2000000000)->Charset, 238);
    // The escape is kept as the raw byte, not turned into UTF-8, and the blank before the
    // semicolon is trimmed.
    EXPECT_EQ(fonts.Find(7)->Name, "Caf\xe9");
    EXPECT_EQ(fonts.Find(1), nullptr);
    // The reader takes the closing brace with it and stops there, leaving the caller at the text
    // behind the table.
    EXPECT_EQ(fontTokens.Next().Text, "rest");

    // A table naming more fonts than it may hold keeps the first ones.
    std::string many;
    for (int i = 0; i < 5000; ++i)
        many += "{\\f" + std::to_string(i * 7) + " F;}";
    many += "}";
    TRichTokenizer manyTokens(many);
    ReadRichFontTable(manyTokens, fonts, {});
    EXPECT_EQ(fonts.Count(), MaxRichTableEntries);

    // A semicolon closes an entry, so the leading one makes entry 0 from the defaults alone.
    // \red300 keeps its low byte, 300 - 256 = 44, the blue that entry 2 leaves out comes from the
    // default 3, and the last colour has no semicolon and is not stored.
    TRichTokenizer colorTokens(R"(;\red255\green0\blue0;\red300\green16;\blue9})");
    TRichColorTable colors;
    ReadRichColorTable(colorTokens, colors, {1, 2, 3});
    ASSERT_EQ(colors.Count(), 3u);
    EXPECT_EQ(colors.Find(0)->Red, 1);
    EXPECT_EQ(colors.Find(1)->Red, 255);
    EXPECT_EQ(colors.Find(2)->Red, 300 & 0xFF);
    EXPECT_EQ(colors.Find(2)->Green, 16);
    EXPECT_EQ(colors.Find(2)->Blue, 3);
    EXPECT_EQ(colors.Find(3), nullptr); // not closed by a separator
    EXPECT_EQ(colors.Find(-1), nullptr);
}

// Rich-text controls in a band of a stand-in report.
class RichTextControls : public ::testing::Test {
protected:
    void SetUp() override {
        report = new TTestReport(&form);
        report->SetBounds(0, 0, 600, 800);
        band = new TTestBand(&form);
        band->SetParent(report);
        band->SetBounds(0, 0, 600, 300);
    }
    template <class T> T* Add(const std::string& name) {
        auto* e = new T(&form);
        e->SetName(name);
        e->SetParent(band);
        e->SetBounds(10, 20, 300, 40);
        e->GetFont().Assign(ElementFont());
        return e;
    }
    // Printing takes two passes in the writing state, prepare and then print. The surface is
    // cleared first, so Printed() shows this run alone and pointers from an earlier run are no
    // longer valid.
    void PrintBand() {
        report->State = rsWriting;
        band->Surface.Clear();
        band->PrepareStatics();
        band->PrintStatics();
        report->State = rsReady;
    }
    std::vector<std::string> Printed() const {
        std::vector<std::string> texts;
        for (const TVQTextObject* t : TextObjects(band->Surface))
            texts.push_back(t->GetText());
        return texts;
    }
    static TStringList Lines(const std::string& text) {
        TStringList lines;
        lines.SetText(text);
        return lines;
    }
    TComponent form;
    TTestReport* report = nullptr;
    TTestBand* band = nullptr;
};

TEST_F(RichTextControls, LinesPrintAndSizeTheControlByTheDocument) {
    auto* rich = Add<TVQRichText>("Rich1");
    EXPECT_TRUE(rich->GetWordWrap());
    EXPECT_TRUE(rich->GetBehavior().Contains(beSiteExpander));
    // The line feed between \par and \qc splits the document over two lines of the control; it
    // must not add a text or a line of its own.
    rich->SetLines(Lines("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Hello\\par\n"
                         "\\qc\\b World}"));
    PrintBand();
    EXPECT_EQ(Joined(Printed()), "[Hello][World]");
    const auto texts = TextObjects(band->Surface);
    // The document's own alignment, not the control's, and its extent as the height.
    TRect client;
    rich->CalcPrintClientRect(client);
    const TVQMetaRect world = texts[1]->GetBoundsRect();
    EXPECT_EQ(world.Left, (client.Left + client.Right - (world.Right - world.Left)) / 2);
    EXPECT_EQ(world.Top,
              client.Top + (texts[0]->GetBoundsRect().Bottom - texts[0]->GetBoundsRect().Top));
    EXPECT_EQ(rich->GetHeight(), world.Bottom - client.Top);

    // Borders add their room; an empty document takes none of its own.
    rich->GetBorders().SetSides(sdAll);
    rich->GetBorders().SetWidth(2);
    rich->AdjustBounds();
    // Borders two pixels wide on the four sides add 6 to the height, and the same 6 is what
    // remains below once the document is empty.
    EXPECT_EQ(rich->GetHeight(), world.Bottom - client.Top + 6);
    rich->SetLines(TStringList());
    PrintBand();
    EXPECT_TRUE(Printed().empty());
    EXPECT_EQ(rich->GetHeight(), 6);
    rich->GetBorders().SetSides(sdNone);
    report->State = rsWriting;
    rich->AdjustBounds();
    EXPECT_EQ(rich->GetHeight(), 0);
}

TEST_F(RichTextControls, GrowsWithTheDocumentAtItsPrintedWidth) {
    auto* rich = Add<TVQRichText>("Rich1");
    rich->SetWidth(120);
    std::string words;
    for (int i = 0; i < 30; ++i)
        words += "word ";
    rich->SetLines(Lines("{\\rtf1 " + words + "}"));
    PrintBand();
    const auto texts = TextObjects(band->Surface);
    ASSERT_GT(texts.size(), 5u);
    TRect client;
    rich->CalcPrintClientRect(client);
    // Every line fits the width, and the control ends with the last line.
    for (const TVQTextObject* t : texts)
        EXPECT_LE(t->GetBoundsRect().Right, client.Right);
    EXPECT_EQ(rich->GetHeight(), texts.back()->GetBoundsRect().Bottom - client.Top);
    // Read before the next PrintBand, which clears the surface these texts belong to.
    const int32_t lineHeight = texts.front()->GetBoundsRect().Bottom - client.Top;
    // Without word wrap the document keeps one line.
    rich->SetWordWrap(false);
    PrintBand();
    EXPECT_EQ(TextObjects(band->Surface).size(), 1u);
    EXPECT_EQ(rich->GetHeight(), lineHeight);
}

TEST_F(RichTextControls, DataRichTextPrintsItsFieldAndNamesAMissingOne) {
    auto* data = new TVQMemoryDataSet(&form);
    data->DefineField("Notes", ftMemo);
    data->AppendRecord({Variant(R"({\rtf1{\colortbl;\red0\green128\blue0;}\cf1 Green \b note})")});
    data->Open();
    auto* source = new TDataSource(&form);
    source->SetDataSet(data);
    auto* rich = Add<TVQDBRichText>("DBRich1");
    rich->SetDataSource(source);
    rich->SetDataField("Notes");
    PrintBand();
    EXPECT_EQ(Joined(Printed()), "[Green ][note]");
    EXPECT_EQ(ColorOf(*TextObjects(band->Surface)[0]), RGB(0, 128, 0));

    rich->SetDataField("Nope");
    report->State = rsWriting;
    // An unknown field fails while preparing, before anything prints, and the message names the
    // control, the property and the value.
    try {
        band->PrepareStatics();
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Not found: DBRich1.DataField \"Nope\"");
    }
}

TEST(RichTextInBands, TheBandGrowsWithItsDocument) {
    SetVersion(VQVersionMajor, VQVersionMinor, std::string(VQVersionRelease));
    // The replaced service is kept so that it can be put back at the end, for whatever runs later
    // in the same process.
    auto saved = SetMessageService(std::make_unique<TRecordingMessageService>());
    TComponent form;
    auto* data = new TVQMemoryDataSet(&form);
    data->DefineField("Notes", ftMemo);
    data->AppendRecord({Variant(R"({\rtf1 A1\par A2\par A3})")});
    data->AppendRecord({Variant(R"({\rtf1 B1})")});
    data->AppendRecord({Variant(R"({\rtf1 C1\par C2})")});
    data->Open();
    auto* source = new TDataSource(&form);
    source->SetDataSet(data);
    auto* report = new TVQReport(&form);
    report->SetShowProgress(false);
    report->SetDataSource(source);
    auto* band = new TVQBand(&form);
    band->SetBandType(btDetail);
    band->SetParent(report);
    auto* rich = new TVQDBRichText(&form);
    rich->SetParent(band);
    rich->SetBounds(0, 0, 200, 17);
    rich->SetDataSource(source);
    rich->SetDataField("Notes");
    // Set after the control took its first size: a shrinking child shrinks its band.
    band->SetHeight(20);
    ASSERT_TRUE(report->Prepare());
    ASSERT_EQ(report->GetPages().GetPageCount(), 1);
    const auto page = report->GetPages().GetPages(0);
    // Keyed by text, which works because the six texts differ.
    std::map<std::string, TVQMetaRect> placed;
    for (const TVQTextObject* t : TextObjects(*page))
        placed[t->GetText()] = t->GetBoundsRect();
    ASSERT_EQ(placed.size(), 6u);
    const int32_t line = placed["A1"].Bottom - placed["A1"].Top;
    EXPECT_GT(line, 10);
    EXPECT_EQ(placed["A2"].Top, placed["A1"].Bottom);
    EXPECT_EQ(placed["A3"].Top, placed["A2"].Bottom);
    EXPECT_EQ(placed["C2"].Top, placed["C1"].Bottom);
    // Each record's band holds its document and grows by the lines it adds.
    const int32_t bandA = placed["B1"].Top - placed["A1"].Top;
    const int32_t bandB = placed["C1"].Top - placed["B1"].Top;
    EXPECT_GE(bandA, 3 * line);
    EXPECT_GE(bandB, 20);
    // Tops of neighbouring records are one band apart. If a line is 17 pixels high, B with one
    // line keeps the band at 20 and A with three makes it 54, a difference of 34.
    EXPECT_EQ(bandA - bandB, 2 * line);
    SetMessageService(std::move(saved));
}

TEST(RichTextRegistry, PublishedLikeTheMemosAndPaintedAtDesignTime) {
    RegisterReportClasses();
    TComponent form;
    // The list in own must be published; absent is a property of the sibling class, which keeps
    // the two property lists from mixing.
    const struct {
        const char* name;
        std::vector<const char*> own;
        const char* absent;
    } rows[] = {
        {"TVQRichText", {"Lines", "WordWrap", "Alignment", "Layout"}, "DataField"},
        {"TVQDBRichText", {"DataField", "DataFormula", "DataSource", "WordWrap"}, "Lines"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto* e = dynamic_cast<TVQCustomMultiLine*>(CreateComponent(row.name, &form));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->ClassName(), row.name);
        EXPECT_TRUE(e->GetWordWrap());
        const TClassInfo& info = *GetClassInfo(*e);
        for (const char* prop : row.own)
            EXPECT_NE(info.FindProperty(prop), nullptr) << prop;
        EXPECT_EQ(info.FindProperty(row.absent), nullptr);
        EXPECT_EQ(info.FindProperty("Caption"), nullptr);
    }
    auto* rich = dynamic_cast<TVQRichText*>(CreateComponent("TVQRichText", &form));
    SetPropText(*rich, "Lines", "{\\rtf1\\qr\\b WWWW}");
    // Lines and caption hold the same text, and the list form ends a line with CR LF even when it
    // is the only one.
    EXPECT_EQ(rich->GetCaption(), "{\\rtf1\\qr\\b WWWW}\r\n");

    rich->SetDesigning(true);
    rich->SetColor(clWhite);
    rich->SetBounds(0, 0, 200, 40);
    TBitmap bitmap(200, 40);
    rich->Paint(bitmap.Canvas());
    TCanvas& c = bitmap.Canvas();
    int left = 0, right = 0;
    // Skips a frame of six pixels where the corner marks lie, then counts ink in the halves left
    // and right of x 100.
    for (int32_t y = 6; y < 34; ++y)
        for (int32_t x = 6; x < 194; ++x)
            if (c.GetPixel(x, y) != clWhite) ++(x < 100 ? left : right);
    // Right-aligned by the document, clear of the corner marks.
    EXPECT_EQ(left, 0);
    EXPECT_GT(right, 20);
}

} // namespace
} // namespace vq::test
