// Fonts and text measurement: size/height conversion, face resolution, advance tables that agree
// with the drawn ink, linear scaling across resolutions and the outline metrics.
#include "kolvex/platform/ansi.h"
#include "kolvex/platform/application.h"
#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/platform/graphics.h"
#include "kolvex/platform/internal/fontface.h"

#include <QImage>
#include <QRawFont>

#include <gtest/gtest.h>

#include <cmath>

namespace vq {
namespace {

// Checks how TFont turns point sizes into pixel heights, which font file FontFace picks for a name
// and style, and whether measured widths agree with what the canvas draws. A TFont holds the
// request, FontFace resolves it at a given resolution into a TFontFace with glyphs and advances,
// and TCanvas measures and draws with the face of its own font. Several tests therefore measure
// the same text through a face and through a canvas, or at two resolutions. The fixture calls
// EnsureApplication before its tests. Expected names and numbers rely on the Liberation fonts
// being installed.
class FontTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureApplication(); }
};

// Used in both directions: one test sets Points and expects Height, the other does the reverse. A
// negative Height is the character size in pixels; a positive one is the whole cell.
struct SizeRow {
    const char* Name;
    int32_t PixelsPerInch;
    int32_t Points;
    int32_t Height;
};

// The height is -(points * pixels per inch / 72), with halves rounded away from zero. 10 points at
// 96 give 13.33 and so -13; 3 points at 300 give 12.5 and so -13. A negative size turns the sign
// round.
TEST_F(FontTest, SizeGivesHeight) {
    const SizeRow rows[] = {
        {"10pt at 96", 96, 10, -13},    {"8pt at 96", 96, 8, -11},
        {"11pt at 96", 96, 11, -15},    {"9pt at 96", 96, 9, -12},
        {"10pt at 600", 600, 10, -83},  {"half rounds away", 300, 3, -13},
        {"negative size", 300, -3, 13}, {"zero", 96, 0, 0},
    };
    for (const SizeRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TFont f;
        // The resolution goes in first, so that SetSize converts the points at the row's
        // resolution.
        f.SetPixelsPerInch(row.PixelsPerInch);
        f.SetSize(row.Points);
        EXPECT_EQ(f.GetHeight(), row.Height);
    }
}

// The inverse is -(height * 72 / pixels per inch), again with halves rounded away from zero: -6 at
// 96 gives 4.5 and so 5, and -11 gives 8.25 and so 8.
TEST_F(FontTest, HeightGivesSize) {
    const SizeRow rows[] = {
        {"-13 at 96", 96, 10, -13},   {"-2 at 96 (1.5)", 96, 2, -2}, {"-6 at 96 (4.5)", 96, 5, -6},
        {"cell height", 96, -10, 13}, {"-42 at 300", 300, 10, -42},  {"-11 at 96", 96, 8, -11},
    };
    for (const SizeRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TFont f;
        f.SetPixelsPerInch(row.PixelsPerInch);
        f.SetHeight(row.Height);
        EXPECT_EQ(f.GetSize(), row.Points);
    }
}

TEST_F(FontTest, ResolutionChangeKeepsPointSize) {
    TFont f;
    f.SetSize(10);
    f.SetPixelsPerInch(300);
    // Computed from the points: 10 * 300 / 72 = 41.67, so 42. Scaling the rounded height would
    // give 13 * 300 / 96 = 40.6 and so 41.
    EXPECT_EQ(f.GetHeight(), -42);
    EXPECT_EQ(f.GetSize(), 10);

    TFont screen; // 10 points at 96 pixels per inch
    screen.SetName("Courier New");
    screen.SetStyle({fsBold, fsUnderline});
    screen.SetColor(clRed);
    TFont printer;
    printer.SetPixelsPerInch(600);
    const uint32_t before = printer.ChangeCount();
    // Assign takes over the point size, name, style and colour, while the target keeps its own
    // resolution. The height is therefore worked out again: 10 * 600 / 72 = 83.3, so -83.
    printer.Assign(screen);
    EXPECT_EQ(printer.GetPixelsPerInch(), 600);
    EXPECT_EQ(printer.GetHeight(), -83);
    EXPECT_EQ(printer.GetName(), "Courier New");
    EXPECT_EQ(printer.GetStyle(), (TFontStyles{fsBold, fsUnderline}));
    EXPECT_EQ(printer.GetColor(), clRed);
    // The count has to change on Assign as well, because it is how a change of the font can be
    // noticed.
    EXPECT_NE(printer.ChangeCount(), before);

    TFont same;
    same.SetHeight(-17);
    TFont copy;
    copy.Assign(same);
    EXPECT_EQ(copy.GetHeight(), -17);
}

// Name is what the caller asks for. Family is the expected family name in one test and the start
// of the expected file name in another.
struct FamilyRow {
    const char* Name;
    const char* Family;
};

// The names match regardless of case. The face is loaded as well, which shows that the mapped
// family is really the one in use.
TEST_F(FontTest, CommonNamesResolveToLiberationFaces) {
    const FamilyRow rows[] = {
        {"Arial", "Liberation Sans"},
        {"Helvetica", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Times", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"Courier", "Liberation Mono"},
        {"ARIAL", "Liberation Sans"},
        {"courier new", "Liberation Mono"},
        {"tImEs", "Liberation Serif"},
    };
    for (const FamilyRow& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(ResolveFontFamily(row.Name), row.Family);
        TFont f;
        f.SetName(row.Name);
        EXPECT_EQ(FontFace(f, 96).FamilyName(), row.Family);
    }
    EXPECT_EQ(ResolveFontFamily("DejaVu Sans"), "DejaVu Sans");
    // Only whole names are mapped: this one begins with "Arial" but must stay as it is.
    EXPECT_EQ(ResolveFontFamily("Arial Black"), "Arial Black");
}

// The font's revision from its 'head' table, as the file says it.
double FileRevision(const std::string& file) {
    // The size 12 has no bearing on the result, as the table is read in its raw form.
    const QRawFont raw(QString::fromStdString(file), 12);
    const QByteArray head = raw.fontTable("head");
    // The revision occupies bytes 4 to 7. A missing or short table gives 0, which then fails the
    // caller's check for at least 2.0.
    if (head.size() < 8) return 0;
    // Goes through uint8_t because char may be signed; a byte of 0x80 or more would otherwise
    // become negative and spoil the sum.
    const auto u = [&](int o) { return static_cast<uint32_t>(static_cast<uint8_t>(head[o])); };
    // The value is big-endian 16.16 fixed point: bytes 00 02 00 00 make 0x00020000, and dividing
    // by 65536 gives 2.0.
    return ((u(4) << 24) | (u(5) << 16) | (u(6) << 8) | u(7)) / 65536.0;
}

// With Liberation 1 installed beside Liberation 2 (the set-up installs both), the common names
// still get the Liberation 2 file of their style.
TEST_F(FontTest, CommonNamesLoadTheLiberation2FileOfEachStyle) {
    const FamilyRow rows[] = {
        {"Arial", "LiberationSans"},
        {"Helvetica", "LiberationSans"},
        {"Times New Roman", "LiberationSerif"},
        {"Times", "LiberationSerif"},
        {"Courier New", "LiberationMono"},
        {"Courier", "LiberationMono"},
    };
    const struct {
        TFontStyles Style;
        const char* Suffix;
    } styles[] = {{{}, "-Regular.ttf"},
                  {{fsBold}, "-Bold.ttf"},
                  {{fsItalic}, "-Italic.ttf"},
                  {{fsBold, fsItalic}, "-BoldItalic.ttf"}};
    for (const FamilyRow& row : rows) {
        for (const auto& style : styles) {
            SCOPED_TRACE(std::string(row.Name) + style.Suffix);
            TFont f;
            f.SetName(row.Name);
            f.SetStyle(style.Style);
            for (double dpi : {96.0, 600.0}) {
                const std::string file = FontFace(f, dpi).FileName();
                // Without a slash find_last_of returns npos, and npos + 1 wraps to 0, so the whole
                // name is kept.
                const std::string base = file.substr(file.find_last_of('/') + 1);
                EXPECT_EQ(base, std::string(row.Family) + style.Suffix);
                EXPECT_GE(FileRevision(file), 2.0);
            }
            // Metrics and drawing must come from the same file, or reported heights would not
            // match the glyphs on the page.
            EXPECT_EQ(GetOutlineMetrics(f, 96).FileName, FontFace(f, 96).FileName());
        }
    }
}

// For an unknown name the pitch picks the substitute: the monospaced face for fpFixed and the sans
// face otherwise. A name that is installed is used as it stands.
TEST_F(FontTest, UnknownNamesFallBackToFixedFaces) {
    TFont f;
    f.SetName("No Such Font Anywhere");
    EXPECT_EQ(FontFace(f, 96).FamilyName(), "Liberation Sans");
    f.SetPitch(fpFixed);
    EXPECT_EQ(FontFace(f, 96).FamilyName(), "Liberation Mono");
    f.SetName("DejaVu Sans");
    f.SetPitch(fpDefault);
    EXPECT_EQ(FontFace(f, 96).FamilyName(), "DejaVu Sans");
}

TEST_F(FontTest, FaceSizesFollowSizeHeightAndResolution) {
    TFont f; // 10 points: drawn at the exact size, though Height reads -13
    EXPECT_EQ(f.GetHeight(), -13);
    EXPECT_NEAR(FontFace(f, 96).PixelSize(), 40.0 / 3, 1.0 / 1024);
    // The exact size is 10 * 600 / 72 = 250 / 3. Starting from the rounded height -13 would give
    // 81.25 instead, and text would drift between screen and printer.
    EXPECT_NEAR(FontFace(f, 600).PixelSize(), 250.0 / 3, 1.0 / 1024);
    f.SetHeight(-13); // a pixel height is taken as it is
    EXPECT_DOUBLE_EQ(FontFace(f, 96).PixelSize(), 13.0);
    // The font itself stands at 96 pixels per inch, so its 13 pixels grow to 13 * 300 / 96 =
    // 40.625 when the face is asked for at 300.
    EXPECT_NEAR(FontFace(f, 300).PixelSize(), 13.0 * 300 / 96, 1.0 / 1024);
    // A positive height is the cell: ascent + descent of Liberation Sans are 2288 of 2048 units.
    f.SetHeight(15);
    // The character size is the cell without its internal leading: 15 * 2048 / 2288 is about 13.43
    // pixels, while the line height stays 15.
    EXPECT_NEAR(FontFace(f, 96).PixelSize(), 15.0 * 2048 / 2288, 1.0 / 1024);
    EXPECT_EQ(FontFace(f, 96).LineHeight(), 15);
    f.SetSize(9);
    EXPECT_EQ(f.GetHeight(), -12);
    EXPECT_NEAR(FontFace(f, 96).PixelSize(), 12.0, 1.0 / 1024);
}

// A text measured on the screen takes the same share of its box on a printer: the canvas font
// of the printer is set to the same point size, as replaying a page does.
TEST_F(FontTest, PrinterCanvasWidthIsScreenWidthScaled) {
    for (int dpi : {300, 600}) {
        QImage printer(8, 8, QImage::Format_ARGB32);
        // Qt wants dots per metre: 300 / 0.0254 is 11811.02, so 11811.
        printer.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
        printer.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
        TCanvas onPaper(&printer);
        TBitmap screen(8, 8);
        for (const char* name : {"Arial", "Times New Roman", "Courier New"})
            for (int size : {7, 8, 9, 10, 11, 12, 14}) {
                SCOPED_TRACE(std::to_string(dpi) + " " + name + " " + std::to_string(size));
                // Each canvas font gets the same points and converts them at its own resolution;
                // copying a pixel height across would print the text too small.
                for (TCanvas* c : {&onPaper, &screen.Canvas()}) {
                    c->Font().SetName(name);
                    c->Font().SetSize(size);
                }
                // A lone \x80 is not valid UTF-8; it stands for the euro sign as a single
                // code-page byte.
                const std::string text = "Wellington Importadora 1,234,567.89 \x80";
                EXPECT_NEAR(onPaper.TextWidthF(text), screen.Canvas().TextWidthF(text) * dpi / 96.0,
                            1.0);
                // TextWidth is rounded to whole pixels, so half a screen pixel becomes 300 / 96 /
                // 2 = 1.56 printer pixels. The limit is one whole screen pixel, whereas the
                // unrounded widths above must agree within one printer pixel.
                EXPECT_NEAR(onPaper.TextWidth(text), screen.Canvas().TextWidth(text) * dpi / 96.0,
                            dpi / 96.0);
            }
    }
}

TEST_F(FontTest, WidthIsSumOfAdvancesAndScalesLinearly) {
    const char* texts[] = {"Hello World", "Total 1,234.56",
                           "\xE2\x82\xAC 99.90 \xE2\x80\x93 WAVY Ta", "iiiiiiiiiiiiiiii",
                           "The quick brown fox jumps over the lazy dog"};
    for (const char* name : {"Arial", "Times New Roman", "Courier New"}) {
        for (int size : {7, 10, 13, 24}) {
            TFont f;
            f.SetName(name);
            f.SetSize(size);
            const TFontFace& screen = FontFace(f, 96);
            // The reference to the screen face is still in use, so asking for a second face must
            // not invalidate the first.
            const TFontFace& printer = FontFace(f, 300);
            for (const char* text : texts) {
                SCOPED_TRACE(std::string(name) + " " + std::to_string(size) + " " + text);
                double sum = 0;
                // The conversion leaves one byte per character, which indexes the advance table.
                // The loop variable is unsigned because bytes from 0x80 up would otherwise give
                // negative indexes.
                for (unsigned char c : Utf8ToAnsi(text))
                    sum += screen.Advances()[c];
                // The width is the plain sum of the advances. Pairs such as "AV" and "Ta" are in
                // the texts because kerning would make their width differ from that sum.
                EXPECT_DOUBLE_EQ(screen.Width(text), sum);
                EXPECT_NEAR(printer.Width(text), screen.Width(text) * 300.0 / 96.0, 1.0);
            }
        }
    }
}

// Enormous sizes must neither crash the font engine nor stop scaling linearly.
TEST_F(FontTest, EnormousSizesMeasureWithoutFailing) {
    TFont small;
    small.SetName("Arial");
    small.SetSize(10);
    TFont huge;
    huge.Assign(small);
    huge.SetSize(100000);
    TBitmap bitmap(4, 4);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Font().Assign(huge);
    const double hugeWidth = canvas.TextWidthF("Wide text");
    canvas.Font().Assign(small);
    const double smallWidth = canvas.TextWidthF("Wide text");
    // 100000 points over 10 points is a factor of 10000, so the large width must not be cut off or
    // measured at a smaller size without scaling back.
    EXPECT_NEAR(hugeWidth / smallWidth, 10000.0, 1.0);
    canvas.Font().Assign(huge);
    canvas.TextOut(0, 0, "Wide text"); // drawn at the engine's largest size, clipped to 4x4
}

// Pages from files may ask for any number of sizes: the cache of faces stays bounded, a canvas
// notices that its face went and measures the same afterwards, and a face handed out just
// before the cache was emptied stays usable.
TEST_F(FontTest, ManySizesKeepTheCacheBounded) {
    TBitmap bitmap(4, 4);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Font().SetName("Arial");
    canvas.Font().SetSize(10);
    const double before = canvas.TextWidthF("Kept width");
    TFont font;
    font.SetName("Arial");
    const TFontFace* held = nullptr;
    for (int i = 0; i < 1500; ++i) {
        // Gives 1500 different heights, from -20 to -1519, and so a new face on each pass.
        font.SetHeight(-(20 + i));
        const TFontFace& face = FontFace(font, 96);
        if (i == 1000) held = &face;
    }
    // held was taken at i = 1000, and 499 more sizes were requested after it. A cache that
    // destroyed old faces at once would leave this pointer dangling.
    EXPECT_GT(held->Width("x"), 0.0);
    // Compared for exact equality: when the canvas has to fetch its face again, it must get the
    // same size and not a near one.
    EXPECT_EQ(canvas.TextWidthF("Kept width"), before);
}

// Widths and sizes past the int32 range clamp instead of wrapping to negative numbers.
TEST_F(FontTest, LengthsBeyondInt32Clamp) {
    TBitmap bitmap(4, 4);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Font().SetName("Arial");
    canvas.Font().SetSize(100000);
    const AnsiString text(20000, 'W'); // about 2.5e9 pixels
    // A precondition: if the exact width did not exceed the int32 range, the clamping below would
    // not be exercised.
    ASSERT_GT(canvas.TextWidthF(text), 2147483647.0);
    EXPECT_EQ(canvas.TextWidth(text), INT32_MAX);
    canvas.Font().SetStyle(TFontStyles{fsUnderline, fsStrikeOut}); // lines as wide as the text
    canvas.TextOut(1000, 0, text);
    // The start at x = 1000 plus a width already clamped to INT32_MAX would overflow too, so the
    // sum needs clamping as well.
    EXPECT_EQ(canvas.GetPenPos(), Point(INT32_MAX, 0));
    canvas.TextOut(0, INT32_MAX - 10, "W"); // the baseline lies below the int32 range
    EXPECT_EQ(canvas.GetPenPos().Y, INT32_MAX - 10);

    struct Row {
        const char* name;
        int32_t points;
        int32_t height;
    };
    // 1610612736 * 96 / 72 is exactly 2147483648, one more than an int32 can hold. The result is
    // limited to INT32_MAX in either direction, so changing its sign cannot overflow.
    const Row rows[] = {
        {"size whose height is exactly 2^31", 1610612736, -INT32_MAX},
        {"largest size", INT32_MAX, -INT32_MAX},
        {"smallest size", INT32_MIN, INT32_MAX},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TFont f;
        f.SetSize(row.points);
        EXPECT_EQ(f.GetHeight(), row.height);
    }
}

TEST_F(FontTest, MonospaceAdvancesAreEqual) {
    TFont f;
    f.SetName("Courier");
    const TFontFace& face = FontFace(f, 96);
    // Rules out a table of zeros, which would pass the equality checks below.
    EXPECT_GT(face.Advances()['i'], 0);
    EXPECT_DOUBLE_EQ(face.Advances()['i'], face.Advances()['W']);
    EXPECT_DOUBLE_EQ(face.Advances()['i'], face.Advances()[0xE9]);
}

// The ink a text leaves lies where its advances say: the first glyph's left bearing from the
// start, the last glyph's right edge from the start of its advance.
TEST_F(FontTest, DrawnInkMatchesMeasuredWidth) {
    const char* texts[] = {"Hello World", "Total 1,234.56", "MINIMUM", "Quantity"};
    for (int size : {8, 10, 12, 20, 36}) {
        for (const char* text : texts) {
            SCOPED_TRACE(std::to_string(size) + " " + text);
            TBitmap b(900, 80);
            TCanvas& c = b.Canvas();
            c.Font().SetName("Arial");
            c.Font().SetSize(size);
            // With a clear brush the background stays white, so any pixel darker than white is
            // ink.
            c.Brush().SetStyle(bsClear);
            const int x = 20, y = 5;
            c.TextOut(x, y, text);
            const TFontFace& face = c.Face();
            const std::string s = text;
            const QRawFont& raw = face.RawFont();
            // Glyph rectangles are in pixels relative to the glyph's own origin. Indexing by byte
            // works here because the texts are plain ASCII.
            const double firstLeft =
                raw.boundingRect(face.Glyphs()[(unsigned char)s.front()]).left();
            const double lastRight =
                raw.boundingRect(face.Glyphs()[(unsigned char)s.back()]).right();
            const double expectedLeft = x + firstLeft;
            // The start plus the full width minus the last advance is where the last glyph begins;
            // adding its right edge gives the end of the ink.
            const double expectedRight =
                x + face.Width(s) - face.Advances()[(unsigned char)s.back()] + lastRight;

            const QImage& img = b.Image();
            int inkLeft = img.width(), inkRight = -1, inkTop = img.height(), inkBottom = -1;
            for (int py = 0; py < img.height(); ++py)
                for (int px = 0; px < img.width(); ++px)
                    if (qRed(img.pixel(px, py)) < 255) {
                        inkLeft = std::min(inkLeft, px);
                        // Right and bottom are stored one past the last ink pixel, so their
                        // difference from left and top is a true width and height.
                        inkRight = std::max(inkRight, px + 1);
                        inkTop = std::min(inkTop, py);
                        inkBottom = std::max(inkBottom, py + 1);
                    }
            ASSERT_GE(inkRight, 0) << "nothing drawn";
            EXPECT_NEAR(inkLeft, expectedLeft, 1.0);
            EXPECT_NEAR(inkRight, expectedRight, 1.0);
            // Checked on its own because the two edges could each be off by one pixel in opposite
            // directions and together be wrong by two.
            EXPECT_NEAR(inkRight - inkLeft, expectedRight - expectedLeft, 1.0);
            // The ink stays inside the measured cell.
            EXPECT_GE(inkLeft, x - 1);
            EXPECT_LE(inkRight, x + c.TextWidth(s) + 1);
            // Unlike left and right, the top and bottom get no slack: ink above y or below the
            // text height would be cut off by a neighbouring line.
            EXPECT_GE(inkTop, y);
            EXPECT_LE(inkBottom, y + c.TextHeight(s));
        }
    }
}

// Ink of a text drawn in black on white: left, right, top, bottom; right < 0 when none.
struct Ink {
    int Left, Right, Top, Bottom;
};
// Draws at (20, 5) in Arial, and callers count on that start when they check the edges. The bitmap
// is 600 x 80 pixels, so a text must fit in it to be measured fully.
Ink DrawnInk(const std::string& AText, int ASize) {
    TBitmap b(600, 80);
    TCanvas& c = b.Canvas();
    c.Font().SetName("Arial");
    c.Font().SetSize(ASize);
    c.Brush().SetStyle(bsClear);
    c.TextOut(20, 5, AText);
    const QImage& img = b.Image();
    Ink ink{img.width(), -1, img.height(), -1};
    for (int py = 0; py < img.height(); ++py)
        for (int px = 0; px < img.width(); ++px)
            if (qRed(img.pixel(px, py)) < 255) {
                ink.Left = std::min(ink.Left, px);
                ink.Right = std::max(ink.Right, px + 1);
                ink.Top = std::min(ink.Top, py);
                ink.Bottom = std::max(ink.Bottom, py + 1);
            }
    return ink;
}

// Characters beyond Windows-1252 are measured and drawn with the face's own glyphs, or with a
// face fontconfig offers that has them; a combining mark takes no room and stays on its letter.
TEST_F(FontTest, TextBeyondWindows1252IsMeasuredAndDrawnByItsGlyphs) {
    TFont f;
    f.SetName("Arial");
    f.SetSize(12);
    const TFontFace& face = FontFace(f, 96);
    const struct {
        const char* Name;
        std::string Text;
        bool Fallback;
    } rows[] = {
        {"greek", "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1", false},
        {"cyrillic", "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", false},
        {"polish and czech",
         "\xC5\x81\xC3\xB3"
         "d\xC5\xBA \xC5\xBDi\xC5\xBEkov",
         false},
        {"georgian", "\xE1\x83\x90\xE1\x83\x91", true}, // not in Liberation Sans
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        double sum = 0;
        bool fellBack = false;
        // The loop has no step of its own: Choose moves i past the character it handled, and would
        // have to do so for the loop to end.
        for (size_t i = 0; i < row.Text.size();) {
            const TGlyphChoice g = face.Choose(row.Text, i);
            // Glyph 0 is the font's placeholder for a missing character, so it would mean that no
            // face with the character was found.
            EXPECT_NE(g.Glyph, 0u);
            EXPECT_GT(g.Advance, 0);
            sum += g.Advance;
            // Face 0 is the requested face itself. Another number names a substitute, which must
            // come from a different, existing file.
            if (g.Face != 0) {
                fellBack = true;
                EXPECT_NE(face.FaceFile(g.Face), face.FileName());
                EXPECT_FALSE(face.FaceFile(g.Face).empty());
            }
        }
        EXPECT_EQ(fellBack, row.Fallback);
        // Width has to make the same choices as Choose, including the advances of a substitute
        // face; otherwise following text would be misplaced.
        EXPECT_DOUBLE_EQ(face.Width(row.Text), sum);
        EXPECT_NEAR(FontFace(f, 300).Width(row.Text), sum * 300.0 / 96.0, 1.0);

        const Ink ink = DrawnInk(row.Text, 12);
        ASSERT_GE(ink.Right, 0) << "nothing drawn";
        // The text starts at x = 20, and one pixel of slack on each side allows for smoothed
        // edges.
        EXPECT_GE(ink.Left, 19);
        EXPECT_LE(ink.Right, 20 + static_cast<int>(std::lround(sum)) + 1);
    }
    // e and a combining acute accent: the width of e, the accent drawn above it.
    const std::string decomposed = "e\xCC\x81";
    // The mark must add exactly nothing to the width. The rows above hold no such marks, as they
    // require a positive advance for each step.
    EXPECT_DOUBLE_EQ(face.Width(decomposed), face.Width("e"));
    const Ink plain = DrawnInk("e", 20), accented = DrawnInk(decomposed, 20);
    // y grows downwards, so a smaller Top is higher. The accent has to rise more than two pixels
    // above the bare letter.
    EXPECT_LT(accented.Top, plain.Top - 2);
    EXPECT_NEAR(accented.Left, plain.Left, 2);
    EXPECT_NEAR(accented.Right, plain.Right, 3);
}

TEST_F(FontTest, TextWidthIsRoundedExactWidth) {
    TBitmap b(1, 1);
    TCanvas& c = b.Canvas();
    c.Font().SetName("Times New Roman");
    c.Font().SetSize(11);
    // The last text consists of Latin-1 bytes that form no valid UTF-8, so malformed text must be
    // measured the same way by canvas and face.
    for (const char* text : {"", "a", "Invoice total", "\xC4\xD6\xDC\xDF"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(c.TextWidth(text), std::lround(c.TextWidthF(text)));
        EXPECT_DOUBLE_EQ(c.TextWidthF(text), FontFace(c.Font(), 96).Width(text));
    }
    EXPECT_EQ(c.TextWidth(""), 0);
    // The cache follows changes of the canvas font.
    const double regular = c.TextWidthF("Bold text");
    // The style changes after a width was already measured with this canvas; a face kept from
    // before would return the regular width again.
    c.Font().SetStyle({fsBold});
    EXPECT_GT(c.TextWidthF("Bold text"), regular);
}

struct OutlineRow {
    const char* Name;
    const char* Font;
    TFontStyles Style;
    TOutlineMetrics Expected;
};

// Expected values: the font tables of Liberation 2.1 (units per em 2048) scaled to an em of
// 1000 pixels (750 points at 96 pixels per inch) and rounded.
TEST_F(FontTest, OutlineMetricsFromFontTables) {
    // The arguments are positional and mostly plain ints, so a swapped pair still compiles. The
    // box is given as left, top, right, bottom, with positive values above the baseline, hence the
    // negative bottom.
    auto metrics = [](int first, int last, TRect box, int italic, int cap, int x, int asc, int desc,
                      int leading, int maxw, int avg) {
        TOutlineMetrics m;
        m.Valid = m.TrueType = true;
        m.FirstChar = first, m.LastChar = last, m.BBox = box, m.ItalicAngle = italic;
        m.CapHeight = cap, m.XHeight = x, m.Ascent = asc, m.Descent = desc;
        // The internal leading is what the cell has beyond the em of 1000: 905 + 212 - 1000 = 117
        // for the sans row and 833 + 300 - 1000 = 133 for the mono row.
        m.InternalLeading = leading, m.MaxWidth = maxw, m.AvgWidth = avg;
        return m;
    };
    const OutlineRow rows[] = {
        {"sans",
         "Arial",
         {},
         metrics(32, 65532, {-544, 980, 1302, -303}, 0, 688, 528, 905, 212, 117, 1338, 580)},
        {"serif italic",
         "Times New Roman",
         {fsItalic},
         metrics(32, 65532, {-544, 981, 1287, -303}, -163, 655, 459, 891, 216, 107, 1278, 536)},
        {"mono bold",
         "Courier New",
         {fsBold},
         metrics(32, 65059, {-482, 988, 697, -376}, 0, 659, 528, 833, 300, 133, 600, 600)},
    };
    for (const OutlineRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TFont f;
        f.SetName(row.Font);
        f.SetStyle(row.Style);
        // 750 * 96 / 72 = 1000 pixels, so one pixel is a thousandth of the em.
        f.SetSize(750);
        const TOutlineMetrics m = GetOutlineMetrics(f, 96);
        const TOutlineMetrics& e = row.Expected;
        EXPECT_TRUE(m.Valid);
        EXPECT_EQ(m.TrueType, e.TrueType);
        EXPECT_EQ(m.FirstChar, e.FirstChar);
        EXPECT_EQ(m.LastChar, e.LastChar);
        EXPECT_EQ(m.BBox, e.BBox);
        EXPECT_EQ(m.ItalicAngle, e.ItalicAngle);
        EXPECT_EQ(m.CapHeight, e.CapHeight);
        EXPECT_EQ(m.XHeight, e.XHeight);
        EXPECT_EQ(m.Ascent, e.Ascent);
        EXPECT_EQ(m.Descent, e.Descent);
        EXPECT_EQ(m.InternalLeading, e.InternalLeading);
        EXPECT_EQ(m.MaxWidth, e.MaxWidth);
        EXPECT_EQ(m.AvgWidth, e.AvgWidth);
    }
}

TEST_F(FontTest, OutlineMetricsScaleWithResolution) {
    TFont f;
    f.SetSize(12);
    const TOutlineMetrics screen = GetOutlineMetrics(f, 96);
    const TOutlineMetrics printer = GetOutlineMetrics(f, 600);
    // Both values are whole pixels. Rounding on the screen can cost half a pixel, which is 3.125
    // at 600 pixels per inch, so one screen pixel, 6.25, is allowed.
    EXPECT_NEAR(printer.Ascent, screen.Ascent * 600.0 / 96.0, 600.0 / 96.0);
    EXPECT_NEAR(printer.CapHeight, screen.CapHeight * 600.0 / 96.0, 600.0 / 96.0);
}

} // namespace
} // namespace vq
