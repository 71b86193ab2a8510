// Canvas pixel tests: shapes with the host's exclusive right and bottom edges, line end points,
// pen modes, styles, clipping, text backgrounds, pictures and pixel access.
#include "kolvex/platform/application.h"
#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/platform/internal/fontface.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>

namespace vq {
namespace {

// Draws small scenes on bitmaps through TCanvas and compares the resulting pixels with expected
// ones. Shape and line tests describe a scene as a DrawCase; RunCases draws it on a new bitmap,
// Grid turns the pixels into rows of symbols, and Rows builds the expected text in the same form.
// Other tests read single pixels or search the image for the extent of the ink. The fixture calls
// EnsureApplication once before its tests, so they must use TEST_F with this class. Canvas state
// such as pen, brush and clip lasts from call to call within a test, so the order of the setters
// matters.
class CanvasTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureApplication(); }
};

// The mask drops the alpha byte, so only the colour decides. A colour that is not one of the five
// exact values gives '?', which makes a blended edge pixel show up as a mismatch in a grid.
char Symbol(QRgb c) {
    switch (c & 0xFFFFFF) {
    case 0xFFFFFF:
        return '.';
    case 0x000000:
        return '#';
    case 0xFF0000:
        return 'r';
    case 0x0000FF:
        return 'b';
    case 0x00FF00:
        return 'g';
    default:
        return '?';
    }
}

// The top-left w x h pixels as rows of symbols.
std::string Grid(TBitmap& b, int w, int h) {
    // Pixels are read from the image and not through the canvas, so a clip set on the canvas hides
    // nothing here. w and h must not exceed the bitmap, as QImage::pixel needs coordinates inside
    // the image.
    const QImage& img = b.Image();
    std::string s;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            s += Symbol(img.pixel(x, y));
        // The newline makes each row w + 1 characters long; code that cuts a row out of the grid
        // must count it.
        s += '\n';
    }
    return s;
}

// Ends each row with a newline, the last one included, exactly as Grid does; otherwise equal
// pictures would compare unequal.
std::string Rows(std::initializer_list<const char*> rows) {
    std::string s;
    for (const char* r : rows)
        s += std::string(r) + '\n';
    return s;
}

struct DrawCase {
    const char* Name;
    std::function<void(TCanvas&)> Draw;
    std::string Expected;
};

// Each case gets its own white bitmap and canvas, so a pen width, style or position set by one
// case cannot reach the next. Expected must hold h rows of w symbols.
void RunCases(const std::vector<DrawCase>& rows, int w, int h) {
    for (const DrawCase& row : rows) {
        SCOPED_TRACE(row.Name);
        TBitmap b(w, h);
        TCanvas& c = b.Canvas();
        // Set before Draw runs, so that a case can still override the brush, for example with
        // bsClear.
        c.Brush().SetColor(clRed);
        row.Draw(c);
        EXPECT_EQ(Grid(b, w, h), row.Expected);
    }
}

// Right and bottom are exclusive: Rectangle(1, 1, 7, 6) covers x 1..6 and y 1..5. The one-pixel
// pen takes the border of that 6 x 5 block and leaves 4 x 3 pixels for the brush.
TEST_F(CanvasTest, RectanglesCoverExactlyTheirPixels) {
    // FillRect and FrameRect use the brush colour for both the area and the frame, which is why no
    // '#' appears in their grids although the pen is black.
    const std::vector<DrawCase> rows = {
        {"pen and brush", [](TCanvas& c) { c.Rectangle(1, 1, 7, 6); },
         Rows(
             {"........", ".######.", ".#rrrr#.", ".#rrrr#.", ".#rrrr#.", ".######.", "........"})},
        {"pen width 0 is one pixel",
         [](TCanvas& c) {
             c.Pen().SetWidth(0);
             c.Rectangle(1, 1, 7, 6);
         },
         Rows(
             {"........", ".######.", ".#rrrr#.", ".#rrrr#.", ".#rrrr#.", ".######.", "........"})},
        {"clear pen fills everything",
         [](TCanvas& c) {
             // Without an outline the fill grows to the full 6 x 5 block; it does not leave a
             // white border where the pen would have been.
             c.Pen().SetStyle(psClear);
             c.Rectangle(1, 1, 7, 6);
         },
         Rows(
             {"........", ".rrrrrr.", ".rrrrrr.", ".rrrrrr.", ".rrrrrr.", ".rrrrrr.", "........"})},
        {"clear brush",
         [](TCanvas& c) {
             c.Brush().SetStyle(bsClear);
             c.Rectangle(1, 1, 7, 6);
         },
         Rows(
             {"........", ".######.", ".#....#.", ".#....#.", ".#....#.", ".######.", "........"})},
        {"swapped corners", [](TCanvas& c) { c.Rectangle(7, 6, 1, 1); },
         Rows(
             {"........", ".######.", ".#rrrr#.", ".#rrrr#.", ".#rrrr#.", ".######.", "........"})},
        {"one pixel high", [](TCanvas& c) { c.Rectangle(1, 2, 7, 3); },
         Rows(
             {"........", "........", ".######.", "........", "........", "........", "........"})},
        {"empty draws nothing", [](TCanvas& c) { c.Rectangle(3, 3, 3, 6); },
         Rows(
             {"........", "........", "........", "........", "........", "........", "........"})},
        {"fill rect is brush only", [](TCanvas& c) { c.FillRect(Rect(2, 1, 5, 3)); },
         Rows(
             {"........", "..rrr...", "..rrr...", "........", "........", "........", "........"})},
        {"frame rect", [](TCanvas& c) { c.FrameRect(Rect(1, 1, 5, 5)); },
         Rows(
             {"........", ".rrrr...", ".r..r...", ".r..r...", ".rrrr...", "........", "........"})},
        // A wide outline is centred on the edge pixels; an inside frame stays within them.
        {"pen width 2 centred",
         [](TCanvas& c) {
             // The edge pixels lie at x = 1 and 6 and y = 1 and 5. The second pixel of the width
             // falls outside them on each side, so the outline reaches columns 0..7 and rows 0..6,
             // and the red area stays 4 x 3.
             c.Pen().SetWidth(2);
             c.Rectangle(1, 1, 7, 6);
         },
         Rows(
             {"########", "########", "##rrrr##", "##rrrr##", "##rrrr##", "########", "########"})},
        {"inside frame width 2",
         [](TCanvas& c) {
             c.Pen().SetWidth(2);
             // The outer edge stays at 6 x 5 and the extra width goes inwards, leaving 6 - 4 = 2
             // by 5 - 4 = 1 red pixels.
             c.Pen().SetStyle(psInsideFrame);
             c.Rectangle(1, 1, 7, 6);
         },
         Rows(
             {"........", ".######.", ".######.", ".##rr##.", ".######.", ".######.", "........"})},
    };
    // An 8 x 7 grid leaves one white pixel around the 6 x 5 rectangle, so paint that spills over
    // an edge becomes visible.
    RunCases(rows, 8, 7);
}

// The start pixel is painted and the end pixel is not, whichever way the line runs. Consecutive
// lines can then share a point without painting it twice, which matters for modes such as xor.
TEST_F(CanvasTest, LinesLeaveOutTheirEndPoint) {
    const std::vector<DrawCase> rows = {
        {"rightwards",
         [](TCanvas& c) {
             c.MoveTo(1, 1);
             c.LineTo(6, 1);
         },
         Rows({"........", ".#####..", "........", "........", "........", "........"})},
        {"leftwards",
         [](TCanvas& c) {
             // Starting from the right, x 6..2 are painted and x = 1 stays white, so the row
             // differs from the one of the rightward line.
             c.MoveTo(6, 1);
             c.LineTo(1, 1);
         },
         Rows({"........", "..#####.", "........", "........", "........", "........"})},
        {"downwards",
         [](TCanvas& c) {
             c.MoveTo(1, 0);
             c.LineTo(1, 4);
         },
         Rows({".#......", ".#......", ".#......", ".#......", "........", "........"})},
        {"upwards",
         [](TCanvas& c) {
             c.MoveTo(1, 4);
             c.LineTo(1, 0);
         },
         Rows({"........", ".#......", ".#......", ".#......", ".#......", "........"})},
        {"diagonal back",
         [](TCanvas& c) {
             // Paints (5, 5), (4, 4), (3, 3) and (2, 2); the target (1, 1) stays white.
             c.MoveTo(5, 5);
             c.LineTo(1, 1);
         },
         Rows({"........", "........", "..#.....", "...#....", "....#...", ".....#.."})},
        {"polyline joints once, last point out",
         [](TCanvas& c) {
             // The corner (5, 1) ends one segment and starts the next, so it is painted; (5, 5)
             // ends the whole polyline and stays white.
             c.Polyline({Point(1, 1), Point(5, 1), Point(5, 5)});
         },
         Rows({"........", ".#####..", ".....#..", ".....#..", ".....#..", "........"})},
        {"clear pen draws nothing",
         [](TCanvas& c) {
             c.Pen().SetStyle(psClear);
             c.MoveTo(0, 0);
             c.LineTo(7, 0);
         },
         Rows({"........", "........", "........", "........", "........", "........"})},
        // Wide pens have round ends that reach half the width beyond both end points.
        {"wide pen",
         [](TCanvas& c) {
             // Three pixels reach one pixel to either side of the line: rows 1..3 and columns 2 -
             // 1 = 1 to 6 + 1 = 7. The rule that leaves out the end point does not apply to this
             // width.
             c.Pen().SetWidth(3);
             c.MoveTo(2, 2);
             c.LineTo(6, 2);
         },
         Rows({"........", ".#######", ".#######", ".#######", "........", "........"})},
    };
    RunCases(rows, 8, 6);
}

// The position becomes the end point itself, although its pixel is not painted, so a following
// LineTo continues from there. TextOut moves X by the width of the text and leaves Y at the top
// passed to it.
TEST_F(CanvasTest, LineToMovesThePenPosition) {
    TBitmap b(10, 10);
    TCanvas& c = b.Canvas();
    c.MoveTo(1, 2);
    c.LineTo(5, 7);
    EXPECT_EQ(c.GetPenPos(), Point(5, 7));
    c.Font().SetName("Arial");
    c.TextOut(2, 3, "ab");
    EXPECT_EQ(c.GetPenPos(), Point(2 + c.TextWidth("ab"), 3));
}

TEST_F(CanvasTest, EllipseAndPolygonStayInsideTheirBox) {
    TBitmap b(30, 30);
    TCanvas& c = b.Canvas();
    c.Brush().SetColor(clRed);
    c.Ellipse(5, 6, 25, 20);
    const QImage& img = b.Image();
    // The limits start inverted, so the first ink pixel sets all four. If nothing were drawn they
    // would keep these values and the checks below would fail.
    int l = 99, t = 99, r = -1, bt = -1;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            if (Symbol(img.pixel(x, y)) != '.') {
                l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), bt = std::max(bt, y);
            }
    EXPECT_EQ(l, 5);
    EXPECT_EQ(t, 6);
    // The box ends at 25 and 20, both exclusive, so the last painted column is 24 and the last row
    // 19.
    EXPECT_EQ(r, 24);
    EXPECT_EQ(bt, 19);
    // The middle of the box, (5 + 25) / 2 and (6 + 20) / 2, proves that the ellipse is filled and
    // not just outlined.
    EXPECT_EQ(Symbol(img.pixel(15, 13)), 'r');
    EXPECT_EQ(Symbol(img.pixel(5, 6)), '.'); // the corner is outside the ellipse

    TBitmap p(12, 12);
    p.Canvas().Brush().SetColor(clBlue);
    p.Canvas().Pen().SetStyle(psClear);
    // The slanted side runs along x + y = 11. The probe (2, 2) sums to 4 and lies inside; (9, 9)
    // sums to 18 and lies outside, though still within the bounding box.
    p.Canvas().Polygon({Point(1, 1), Point(10, 1), Point(1, 10)});
    EXPECT_EQ(Symbol(p.Image().pixel(2, 2)), 'b');
    EXPECT_EQ(Symbol(p.Image().pixel(9, 9)), '.');
}

struct ModeCase {
    const char* Name;
    TPenMode Mode;
    TColor Pen;
    TColor Expected; // over a destination of RGB(10, 20, 30)
};

// Each mode combines pen and destination bit by bit in each colour channel. Xor with RGB(255, 0,
// 15) gives 10 ^ 255 = 245, 20 ^ 0 = 20 and 30 ^ 15 = 17. Mask is AND and merge is OR; "mask pen
// not" inverts the destination, while "mask not pen" inverts the pen, so a black pen there leaves
// the destination as it was.
TEST_F(CanvasTest, PenModesAreRasterOperations) {
    const TColor dst = RGB(10, 20, 30);
    const ModeCase rows[] = {
        {"copy", pmCopy, RGB(1, 2, 3), RGB(1, 2, 3)},
        {"black", pmBlack, clWhite, clBlack},
        {"white", pmWhite, clBlack, clWhite},
        {"nop", pmNop, clBlack, dst},
        {"not", pmNot, clBlack, RGB(245, 235, 225)},
        {"not copy", pmNotCopy, RGB(0, 255, 15), RGB(255, 0, 240)},
        {"xor", pmXor, RGB(255, 0, 15), RGB(245, 20, 17)},
        {"not xor", pmNotXor, RGB(255, 0, 15), RGB(10, 235, 238)},
        {"mask", pmMask, RGB(0x0F, 0xF0, 0xFF), RGB(10 & 0x0F, 20 & 0xF0, 30)},
        {"merge", pmMerge, RGB(0x01, 0x01, 0x01), RGB(11, 21, 31)},
        {"not merge", pmNotMerge, RGB(0, 0, 0), RGB(245, 235, 225)},
        {"not mask", pmNotMask, RGB(255, 255, 255), RGB(245, 235, 225)},
        {"mask pen not", pmMaskPenNot, RGB(255, 255, 255), RGB(245, 235, 225)},
        {"mask not pen", pmMaskNotPen, RGB(0, 0, 0), dst},
        {"merge pen not", pmMergePenNot, RGB(0, 0, 0), RGB(245, 235, 225)},
        {"merge not pen", pmMergeNotPen, RGB(255, 255, 255), dst},
    };
    for (const ModeCase& row : rows) {
        SCOPED_TRACE(row.Name);
        TBitmap b(6, 3);
        TCanvas& c = b.Canvas();
        c.Brush().SetColor(dst);
        // The background is painted before the mode is set, so the destination is plain dst for
        // each row.
        c.FillRect(Rect(0, 0, 6, 3));
        c.Pen().SetMode(row.Mode);
        c.Pen().SetColor(row.Pen);
        c.MoveTo(0, 1);
        // The end point x = 6 lies just past the bitmap, so leaving it out still paints the full
        // row 0..5.
        c.LineTo(6, 1);
        EXPECT_EQ(c.GetPixel(3, 1), row.Expected);
        EXPECT_EQ(c.GetPixel(3, 0), dst);
        // Raster operations never make the bitmap transparent.
        EXPECT_EQ(qAlpha(b.Image().pixel(3, 1)), 255);
    }
}

// Works because d ^ p ^ p = d. It holds for the rectangle only if the mode applies to the brush
// fill as well as to the outline.
TEST_F(CanvasTest, XorTwiceRestoresTheRectangle) {
    TBitmap b(10, 10);
    TCanvas& c = b.Canvas();
    c.Brush().SetColor(clBlue);
    c.FillRect(Rect(0, 0, 5, 10));
    // A deep copy, so that later drawing cannot alter the picture used for comparison.
    const QImage before = b.ToImage().copy();
    c.Pen().SetMode(pmXor);
    c.Pen().SetColor(clWhite);
    c.Brush().SetColor(clRed);
    // Columns 2..7 straddle the blue area (0..4) and the white rest, so both kinds of destination
    // are restored.
    c.Rectangle(2, 2, 8, 8);
    // Makes sure the first call changed something; two calls that drew nothing would also pass the
    // final check.
    EXPECT_NE(b.ToImage(), before);
    c.Rectangle(2, 2, 8, 8);
    EXPECT_EQ(b.ToImage(), before);
}

TEST_F(CanvasTest, DashedPensAndHatchedBrushes) {
    TBitmap b(60, 12);
    TCanvas& c = b.Canvas();
    c.Pen().SetStyle(psDash);
    // The brush style decides what the gaps of a dashed line show, so the line at y = 1 is drawn
    // with a clear brush and the one at y = 3 with a solid red one.
    c.Brush().SetStyle(bsClear);
    c.MoveTo(0, 1);
    c.LineTo(60, 1);
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(clRed);
    c.MoveTo(0, 3);
    c.LineTo(60, 3);
    int dashBlack = 0, gapWhite = 0, gapRed = 0, black3 = 0;
    for (int x = 0; x < 60; ++x) {
        const char top = Symbol(b.Image().pixel(x, 1)), bottom = Symbol(b.Image().pixel(x, 3));
        dashBlack += top == '#';
        gapWhite += top == '.';
        black3 += bottom == '#';
        gapRed += bottom == 'r';
    }
    // Gaps show through with a clear brush and take the brush colour with a solid one.
    EXPECT_GT(dashBlack, 30);
    // The limits are loose on purpose, so the test does not depend on the exact dash length.
    EXPECT_GT(gapWhite, 5);
    // Both lines start at x = 0 and run 60 pixels, so they must have the same number of dash
    // pixels, and the red gap pixels must match the white ones.
    EXPECT_EQ(black3, dashBlack);
    EXPECT_EQ(gapRed, gapWhite);

    TBitmap h(16, 16);
    h.Canvas().Brush().SetStyle(bsHorizontal);
    h.Canvas().Brush().SetColor(clBlue);
    h.Canvas().FillRect(Rect(0, 0, 16, 16));
    int blueRows = 0, whiteRows = 0;
    for (int y = 0; y < 16; ++y) {
        // A grid row is 16 symbols and a newline, so row y starts at y * 17. A row of mixed
        // colours would count neither as blue nor as white.
        const std::string row = Grid(h, 16, 16).substr(static_cast<size_t>(y) * 17, 16);
        blueRows += row == std::string(16, 'b');
        whiteRows += row == std::string(16, '.');
    }
    EXPECT_EQ(blueRows, 2); // one line every 8 pixels, the background left as it was
    EXPECT_EQ(whiteRows, 14);
}

// IntersectClipRect can only shrink the area that is already set; ResetClip is what brings the
// full bitmap back.
TEST_F(CanvasTest, ClippingIntersectsAndResets) {
    TBitmap b(10, 8);
    TCanvas& c = b.Canvas();
    EXPECT_EQ(c.GetClipRect(), Rect(0, 0, 10, 8));
    EXPECT_FALSE(c.IsClipped());
    c.IntersectClipRect(Rect(2, 1, 6, 5));
    EXPECT_EQ(c.GetClipRect(), Rect(2, 1, 6, 5));
    c.IntersectClipRect(Rect(4, 0, 20, 20));
    // Takes the larger left and top and the smaller right and bottom: max(2, 4) = 4, max(1, 0) =
    // 1, min(6, 20) = 6 and min(5, 20) = 5.
    EXPECT_EQ(c.GetClipRect(), Rect(4, 1, 6, 5));
    c.Brush().SetColor(clRed);
    c.FillRect(Rect(0, 0, 10, 8));
    EXPECT_EQ(Grid(b, 10, 8), Rows({"..........", "....rr....", "....rr....", "....rr....",
                                    "....rr....", "..........", "..........", ".........."}));
    // The pixel exists in the bitmap, yet GetPixel answers -1 because the clip excludes it.
    EXPECT_EQ(c.GetPixel(1, 1), -1); // outside the clip
    EXPECT_EQ(c.GetPixel(4, 1), clRed);

    c.IntersectClipRect(Rect(0, 6, 2, 8)); // disjoint: everything is clipped away
    EXPECT_TRUE(c.GetClipRect().IsEmpty());
    c.Brush().SetColor(clBlue);
    c.FillRect(Rect(0, 0, 10, 8));
    // An empty clip must block drawing completely; treating it as "no clip" would turn the bitmap
    // blue.
    EXPECT_EQ(Grid(b, 10, 8).find('b'), std::string::npos);

    c.ResetClip();
    EXPECT_EQ(c.GetClipRect(), Rect(0, 0, 10, 8));
    c.FillRect(Rect(0, 7, 10, 8));
    EXPECT_EQ(c.GetPixel(0, 7), clBlue);
}

TEST_F(CanvasTest, PixelsReadAndWritten) {
    TBitmap b(4, 4);
    TCanvas& c = b.Canvas();
    c.SetPixel(1, 2, RGB(1, 2, 3));
    EXPECT_EQ(c.GetPixel(1, 2), RGB(1, 2, 3));
    EXPECT_EQ(c.GetPixel(0, 0), clWhite);
    EXPECT_EQ(c.GetPixel(-1, 0), -1);
    // Column 4 is the first one past a bitmap four pixels wide. Positions outside give -1, the
    // same answer as outside the clip.
    EXPECT_EQ(c.GetPixel(4, 0), -1);
    c.SetPixel(0, 0, clBtnFace); // system colours resolve to RGB
    EXPECT_EQ(c.GetPixel(0, 0), RGB(240, 240, 240));
    // Row access sees what the canvas drew: blue, green, red, alpha.
    const uint8_t* row = b.ScanLine(2);
    // Pixels take four bytes, so x = 1 starts at byte 4, and RGB(1, 2, 3) reads back as 3, 2, 1
    // and an opaque alpha.
    EXPECT_EQ(row[4], 3);
    EXPECT_EQ(row[5], 2);
    EXPECT_EQ(row[6], 1);
    EXPECT_EQ(row[7], 255);
}

TEST_F(CanvasTest, TextBackgroundFollowsTheBrush) {
    struct Row {
        const char* Name;
        TBrushStyle Style;
        // Whether the text cell takes the brush colour. Only the solid style does this; a hatched
        // brush leaves the cell as it was, like a clear one.
        bool Filled;
    };
    const Row rows[] = {{"solid fills the cell", bsSolid, true},
                        {"clear leaves it", bsClear, false},
                        {"hatched draws transparently", bsDiagCross, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TBitmap b(100, 30);
        TCanvas& c = b.Canvas();
        c.Font().SetName("Arial");
        c.Brush().SetColor(clRed);
        c.Brush().SetStyle(row.Style);
        c.TextOut(10, 5, "xx");
        const int w = c.TextWidth("xx"), h = c.TextHeight("xx");
        // Corners of the cell carry no ink of "x".
        EXPECT_EQ(c.GetPixel(10, 5) == clRed, row.Filled);
        // The cell spans x from 10 to 10 + w - 1 and y from 5 to 5 + h - 1. The two checks that
        // follow read the first pixel past each side, where no fill may show.
        EXPECT_EQ(c.GetPixel(10 + w - 1, 5 + h - 1) == clRed, row.Filled);
        EXPECT_EQ(c.GetPixel(10 + w, 5), clWhite);
        EXPECT_EQ(c.GetPixel(10, 5 + h), clWhite);
    }
}

TEST_F(CanvasTest, UnderlineAndStrikeOutSpanTheText) {
    struct Row {
        const char* Name;
        TFontStyle Style;
        bool BelowBaseline;
    };
    const Row rows[] = {{"underline", fsUnderline, true}, {"strike-out", fsStrikeOut, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        TBitmap plain(120, 40), styled(120, 40);
        // The bitmaps differ only in the font style, so the pixels that differ between them belong
        // to the line.
        for (TBitmap* b : {&plain, &styled}) {
            TCanvas& c = b->Canvas();
            c.Font().SetName("Arial");
            c.Font().SetSize(14);
            if (b == &styled) c.Font().SetStyle({row.Style});
            c.TextOut(10, 5, "Total");
        }
        TCanvas& c = styled.Canvas();
        const int w = c.TextWidth("Total");
        // BaselineOffset counts from the top of the text, so the y given to TextOut is added to
        // get a bitmap row.
        const int baseline = 5 + c.Face().BaselineOffset();
        int left = 999, right = -1, top = 999, bottom = -1;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 120; ++x)
                if (plain.Image().pixel(x, y) != styled.Image().pixel(x, y)) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        // Stops here when the pictures are identical, since the start values left = 999 and right
        // = -1 would otherwise cause confusing failures below.
        ASSERT_GE(right, 0) << "no line drawn";
        EXPECT_EQ(left, 10);
        // The line covers the whole advance width, including the space beside the outer letters,
        // not just their ink.
        EXPECT_EQ(right, 10 + w - 1);
        EXPECT_LE(bottom - top, 2); // a thin line
        if (row.BelowBaseline)
            EXPECT_GE(top, baseline);
        else
            EXPECT_LT(bottom, baseline);
        EXPECT_LT(bottom, 5 + c.TextHeight("Total"));
    }
}

TEST_F(CanvasTest, TextRectClipsTextAndFillsTheBox) {
    TBitmap b(200, 30);
    TCanvas& c = b.Canvas();
    c.Font().SetName("Arial");
    c.Font().SetSize(14);
    // With a clear brush the box stays white, so dark pixels can only come from the text.
    c.Brush().SetStyle(bsClear);
    c.TextRect(Rect(10, 0, 40, 30), 10, 5, "WWWWWWWWWWWW");
    const QImage& img = b.Image();
    bool inkInside = false, inkOutside = false;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 200; ++x)
            if (qRed(img.pixel(x, y)) < 200) (x >= 10 && x < 40 ? inkInside : inkOutside) = true;
    // Shows that the text was drawn at all; without ink the check for pixels outside would prove
    // nothing.
    EXPECT_TRUE(inkInside);
    EXPECT_FALSE(inkOutside);

    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(clBlue);
    // Empty text must still fill the box. Right and bottom are exclusive, so (119, 27) is blue and
    // (120, 27) is not.
    c.TextRect(Rect(100, 2, 120, 28), 100, 5, "");
    EXPECT_EQ(c.GetPixel(100, 2), clBlue);
    EXPECT_EQ(c.GetPixel(119, 27), clBlue);
    EXPECT_EQ(c.GetPixel(120, 27), clWhite);
}

TEST_F(CanvasTest, PicturesDrawnPlainStretchedAndTransparent) {
    TBitmap pic(2, 2);
    pic.Canvas().SetPixel(0, 0, clRed);
    pic.Canvas().SetPixel(1, 0, clBlue);
    pic.Canvas().SetPixel(0, 1, clGreen); // RGB(0, 128, 0): '?' in the grid
    pic.Canvas().SetPixel(1, 1, clBlack);

    TBitmap b(6, 4);
    b.Canvas().Draw(0, 0, pic);
    // Doubling 2 x 2 to 4 x 4 must turn each source pixel into a solid 2 x 2 block. Smoothing
    // would blend red and blue into colours that show as '?'.
    b.Canvas().StretchDraw(Rect(2, 0, 6, 4), pic);
    EXPECT_EQ(Grid(b, 6, 4), Rows({"rbrrbb", "?#rrbb", "..??##", "..??##"}));

    // Automatic transparency leaves out the bottom-left pixel's colour.
    TBitmap t(6, 4);
    t.Canvas().Brush().SetColor(clBlue);
    t.Canvas().FillRect(Rect(0, 0, 6, 4));
    pic.SetTransparent(true);
    // The bottom-left pixel of the picture is green, so its block is skipped and the blue
    // background shows. The blue block at the top right was really drawn and just matches the
    // background.
    t.Canvas().StretchDraw(Rect(0, 0, 4, 4), pic);
    EXPECT_EQ(Grid(t, 6, 4), Rows({"rrbbbb", "rrbbbb", "bb##bb", "bb##bb"}));
    pic.SetTransparentMode(tmFixed);
    // With a fixed colour the green pixel is drawn again and the red one is left out, so the
    // bottom row now reads "?#".
    pic.SetTransparentColor(clRed);
    t.Canvas().Draw(4, 0, pic);
    EXPECT_EQ(Grid(t, 6, 4), Rows({"rrbbbb", "rrbb?#", "bb##bb", "bb##bb"}));
}

TEST_F(CanvasTest, CopyRectBetweenCanvases) {
    TBitmap src(4, 4);
    src.Canvas().Brush().SetColor(clRed);
    src.Canvas().FillRect(Rect(0, 0, 2, 2));
    TBitmap dst(6, 4);
    // The target is twice the size of the source in both directions, so this copy stretches as
    // well.
    dst.Canvas().CopyRect(Rect(2, 0, 6, 4), src.Canvas(), Rect(0, 0, 2, 2));
    EXPECT_EQ(Grid(dst, 6, 4), Rows({"..rrrr", "..rrrr", "..rrrr", "..rrrr"}));
    // The source canvas goes on drawing after the copy.
    src.Canvas().FillRect(Rect(3, 3, 4, 4));
    EXPECT_EQ(src.Canvas().GetPixel(3, 3), clRed);
}

TEST_F(CanvasTest, FontResolutionIsTheDevices) {
    QImage printer(10, 10, QImage::Format_ARGB32);
    // Set before the canvas is created, so the device already has its resolution when the canvas
    // meets it.
    printer.setDotsPerMeterX(11811); // 300 pixels per inch
    printer.setDotsPerMeterY(11811);
    TCanvas c(&printer);
    EXPECT_EQ(c.PixelsPerInch(), 300);
    EXPECT_EQ(c.Font().GetPixelsPerInch(), 300);
    EXPECT_EQ(c.Font().GetSize(), 10);
    // 10 points at 300 pixels per inch are 10 * 300 / 72 = 41.67 pixels, rounded to 42; the minus
    // sign marks a character height as opposed to a cell height.
    EXPECT_EQ(c.Font().GetHeight(), -42);
    TBitmap screen(1, 1);
    EXPECT_EQ(screen.Canvas().Font().GetPixelsPerInch(), 96);
}

} // namespace
} // namespace vq
