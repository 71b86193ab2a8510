// The canvas bridge: code conversions and their defaults, colours, font sizing, pen scaling,
// clipping, text placement and justification, dashed wide lines, image data and font metrics.
#include "kolvex/metafile/graphicobjects.h"
#include "kolvex/metafile/metavcl.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/application.h"
#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/stream.h"
#include "kolvex/utils/justify.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vq {
namespace {

// Checks that pens, brushes, fonts, colours and pictures survive the trip into their recorded meta
// form and back, and that the canvas routines paint the right pixels from that form. Conversion
// tests compare values directly. Drawing tests paint small in-memory bitmaps through the routine
// under test, then either compare them with a reference bitmap through SamePixels, or look at
// single pixels with PixelAt and at colour runs with RowRuns. Tests on this fixture need the
// application object, which is set up once before the first of them; the MetaCodes and PenInflate
// tests do without it. Each test builds its own bitmaps, so no drawing state passes between tests.
class CanvasBridge : public testing::Test {
protected:
    static void SetUpTestSuite() { EnsureApplication(); }
};

// ---- codes

TEST(MetaCodes, PenModesRoundTripAndDefaultToCopy) {
    // The meta code is the platform ordinal plus one, which leaves 0 free to mean no valid mode.
    // The loop pins that offset for the whole enum, so inserting or reordering a mode on one side
    // breaks it.
    for (int m = pmBlack; m <= pmNotXor; ++m) {
        SCOPED_TRACE(m);
        const uint8_t code = ToMetaPenMode(static_cast<TPenMode>(m));
        EXPECT_EQ(code, m + 1);
        EXPECT_EQ(FromMetaPenMode(code), m);
    }
    EXPECT_EQ(ToMetaPenMode(pmCopy), 5);
    // 16 is one past the last mode and -1 is below the first. Both must fall back to the copy code
    // 5 rather than give 17 or wrap to 0.
    EXPECT_EQ(ToMetaPenMode(static_cast<TPenMode>(16)), 5);
    EXPECT_EQ(ToMetaPenMode(static_cast<TPenMode>(-1)), 5);
    // On the way back the valid codes are 1 to 16, so 0 and 17 are the nearest bad values on
    // either side and 255 is the largest a byte can hold.
    for (int code : {0, 17, 255})
        EXPECT_EQ(FromMetaPenMode(static_cast<uint8_t>(code)), pmCopy) << code;
}

TEST(MetaCodes, PenAndBrushStylesRoundTripAndDefaultToSolid) {
    // Pen styles and brush styles use the same ordinal-plus-one rule as pen modes, but their
    // ranges differ: pens end at code 7 and brushes at code 8.
    for (int s = psSolid; s <= psInsideFrame; ++s) {
        EXPECT_EQ(ToMetaPenStyle(static_cast<TPenStyle>(s)), s + 1);
        EXPECT_EQ(FromMetaPenStyle(static_cast<uint8_t>(s + 1)), s);
    }
    for (int s = bsSolid; s <= bsDiagCross; ++s) {
        EXPECT_EQ(ToMetaBrushStyle(static_cast<TBrushStyle>(s)), s + 1);
        EXPECT_EQ(FromMetaBrushStyle(static_cast<uint8_t>(s + 1)), s);
    }
    // The first ordinal past each enum, 7 for pens and 8 for brushes, must become the solid code 1
    // and not the next free code.
    EXPECT_EQ(ToMetaPenStyle(static_cast<TPenStyle>(7)), 1);
    EXPECT_EQ(ToMetaBrushStyle(static_cast<TBrushStyle>(8)), 1);
    // Code 8 is a valid brush style but one too many for a pen, so the two lists of bad codes must
    // not be merged.
    for (int code : {0, 8, 200})
        EXPECT_EQ(FromMetaPenStyle(static_cast<uint8_t>(code)), psSolid) << code;
    for (int code : {0, 9, 200})
        EXPECT_EQ(FromMetaBrushStyle(static_cast<uint8_t>(code)), bsSolid) << code;
}

TEST(MetaCodes, PitchStylesAlignmentLayout) {
    struct PitchRow {
        TFontPitch pitch;
        uint8_t code;
    };
    for (const PitchRow& r : {PitchRow{fpDefault, 1}, {fpVariable, 2}, {fpFixed, 3}}) {
        EXPECT_EQ(ToMetaFontPitch(r.pitch), r.code);
        EXPECT_EQ(FromMetaFontPitch(r.code), r.pitch);
    }
    EXPECT_EQ(ToMetaFontPitch(static_cast<TFontPitch>(9)), 1);
    EXPECT_EQ(FromMetaFontPitch(0), fpDefault);
    EXPECT_EQ(FromMetaFontPitch(4), fpDefault);

    // Font styles are a bit set, not an ordinal: bold is 1, italic 2, underline 4 and strike-out
    // 8, so bold with strike-out gives 1 + 8 = 9.
    EXPECT_EQ(ToMetaFontStyles(TFontStyles{fsBold, fsStrikeOut}), 9);
    EXPECT_EQ(FromMetaFontStyles(0xFF), (TFontStyles{fsBold, fsItalic, fsUnderline, fsStrikeOut}));
    EXPECT_EQ(FromMetaFontStyles(0x12), TFontStyles{fsItalic}); // bits above 8 are dropped
    // Character sets pass through unchanged in both directions; there is no offset and no default,
    // unlike the other codes here.
    EXPECT_EQ(ToMetaFontCharset(238), 238);
    EXPECT_EQ(FromMetaFontCharset(2), 2);

    struct AlignRow {
        TAlignment alignment;
        uint8_t code;
    };
    // Right is 2 and centre is 3 in the recorded form. The table spells out each pair so that the
    // test does not depend on the order in which the platform enum lists them.
    for (const AlignRow& r :
         {AlignRow{taLeftJustify, 1}, {taRightJustify, 2}, {taCenter, 3}, {taJustify, 4}}) {
        EXPECT_EQ(ToMetaTextAlignment(r.alignment), r.code);
        EXPECT_EQ(FromMetaTextAlignment(r.code), r.alignment);
    }
    EXPECT_EQ(ToMetaTextAlignment(static_cast<TAlignment>(7)), 1);
    EXPECT_EQ(FromMetaTextAlignment(0), taLeftJustify);
    EXPECT_EQ(FromMetaTextAlignment(5), taLeftJustify);

    EXPECT_EQ(ToMetaTextLayout(tlTop), 1);
    // Centre is 3 and bottom is 2, so a layout code cannot be derived from top, centre, bottom
    // order by adding one.
    EXPECT_EQ(ToMetaTextLayout(tlCenter), 3);
    EXPECT_EQ(ToMetaTextLayout(tlBottom), 2);
    EXPECT_EQ(ToMetaTextLayout(static_cast<TTextLayout>(5)), 1);
    struct LayoutRow {
        uint8_t code;
        TTextLayout layout;
    };
    // Code 4 reads back as bottom although no layout is written as 4, so this mapping is not a
    // strict inverse of ToMetaTextLayout. Codes outside 1 to 4 read back as top.
    for (const LayoutRow& r :
         {LayoutRow{1, tlTop}, {2, tlBottom}, {3, tlCenter}, {4, tlBottom}, {0, tlTop}, {9, tlTop}})
        EXPECT_EQ(FromMetaTextLayout(r.code), r.layout) << int(r.code);
}

TEST(MetaCodes, ColoursResolveSystemColours) {
    EXPECT_EQ(ToMetaColor(RGB(1, 2, 3)), MetaColor(1, 2, 3));
    EXPECT_EQ(FromMetaColor(MetaColor(1, 2, 3)), RGB(1, 2, 3));
    // A system colour is a reference into the current colour scheme. Recording it must store the
    // resolved red, green and blue, so the way back yields that plain colour and not the system
    // constant.
    for (TColor system : {clBtnFace, clWindow, clWindowText, clHighlight}) {
        const TColor rgb = ColorToRGB(system);
        EXPECT_EQ(ToMetaColor(system), MetaColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)));
        EXPECT_EQ(FromMetaColor(ToMetaColor(system)), rgb);
    }
}

TEST(MetaCodes, PointsAndRectangles) {
    const TPointArray pts{{1, 2}, {-3, 4}, {5, -6}};
    // The array conversion must keep both the order and the sign of the points; checking the
    // middle element directly catches an error that two mirrored conversions would cancel out.
    const TVQMetaPointArray meta = ToMetaPointArray(pts);
    ASSERT_EQ(meta.size(), 3u);
    EXPECT_EQ(meta[1], MetaPoint(-3, 4));
    EXPECT_EQ(FromMetaPointArray(meta), pts);
    EXPECT_EQ(ToMetaRect(Rect(1, 2, 3, 4)), MetaRect(1, 2, 3, 4));
    EXPECT_EQ(FromMetaRect(MetaRect(-1, -2, 3, 4)), Rect(-1, -2, 3, 4));
    EXPECT_EQ(FromMetaPoint(ToMetaPoint(Point(7, -8))), Point(7, -8));
}

// ---- attributes

TEST_F(CanvasBridge, PenAndBrushTravelBothWays) {
    TPen pen;
    // A system colour is used on purpose: it comes back as its resolved RGB value, which is why
    // the last checks compare with ColorToRGB and not with clBtnShadow itself.
    pen.SetColor(clBtnShadow);
    pen.SetMode(pmXor);
    pen.SetStyle(psDashDotDot);
    pen.SetWidth(3);
    TVQMetaPen meta(nullptr);
    ToMetaPen(pen, meta);
    EXPECT_EQ(meta.GetColor(), ToMetaColor(clBtnShadow));
    EXPECT_EQ(meta.GetMode(), mpmXor);
    EXPECT_EQ(meta.GetStyle(), mpsDashDotDot);
    EXPECT_EQ(meta.GetWidth(), 3);
    // The target starts as a default pen, so each attribute checked below must have been written
    // by FromMetaPen.
    TPen back;
    FromMetaPen(meta, back);
    EXPECT_EQ(back.GetColor(), ColorToRGB(clBtnShadow));
    EXPECT_EQ(back.GetMode(), pmXor);
    EXPECT_EQ(back.GetStyle(), psDashDotDot);
    EXPECT_EQ(back.GetWidth(), 3);

    TBrush brush;
    brush.SetColor(RGB(9, 8, 7));
    brush.SetStyle(bsCross);
    TVQMetaBrush mb(nullptr);
    ToMetaBrush(brush, mb);
    EXPECT_EQ(mb.GetColor(), MetaColor(9, 8, 7));
    EXPECT_EQ(mb.GetStyle(), mbsCross);
    TBrush bb;
    FromMetaBrush(mb, bb);
    EXPECT_EQ(bb.GetColor(), RGB(9, 8, 7));
    EXPECT_EQ(bb.GetStyle(), bsCross);
}

TEST_F(CanvasBridge, FontTravelsBothWays) {
    TVQGraphicSurface surface;
    TVQTextObject* text = surface.NewObject<TVQTextObject>();
    TFont font;
    font.SetName("Times New Roman");
    // The resolution is set before the size because the font's pixel height follows from both. The
    // height check further down compares the recorded height with the one this font ends up with.
    font.SetPixelsPerInch(300);
    font.SetSize(12);
    font.SetStyle(TFontStyles{fsItalic, fsUnderline});
    font.SetPitch(fpVariable);
    font.SetCharset(SYMBOL_CHARSET);
    font.SetColor(clRed);
    TVQMetaFont& meta = text->GetFont();
    ToMetaFont(font, meta);
    EXPECT_EQ(meta.GetPixelsPerInch(), 300);
    EXPECT_EQ(meta.GetSize(), 12);
    EXPECT_EQ(meta.GetHeight(), font.GetHeight());
    EXPECT_EQ(meta.GetName(), "Times New Roman");
    EXPECT_EQ(meta.GetStyle(), mfsItalic | mfsUnderline);
    EXPECT_EQ(meta.GetPitch(), mfpVariable);
    EXPECT_EQ(meta.GetCharset(), SYMBOL_CHARSET);
    EXPECT_EQ(meta.GetColor(), MetaColor(255, 0, 0));

    TFont back;
    // The target font's resolution is an input of FromMetaFont, not something it copies. With 300
    // on both sides and a factor of 1 the size stays 12; at another resolution it would be
    // rescaled.
    back.SetPixelsPerInch(300);
    FromMetaFont(meta, back, 1.0);
    EXPECT_EQ(back.GetName(), "Times New Roman");
    EXPECT_EQ(back.GetSize(), 12);
    EXPECT_EQ(back.GetStyle(), (TFontStyles{fsItalic, fsUnderline}));
    EXPECT_EQ(back.GetPitch(), fpVariable);
    EXPECT_EQ(back.GetCharset(), SYMBOL_CHARSET);
    EXPECT_EQ(back.GetColor(), clRed);
}

TEST_F(CanvasBridge, FromMetaFontSizesByFactorAndResolutions) {
    struct Row {
        const char* name;
        int32_t size;
        int32_t recordedPpi;
        int32_t fontPpi;
        // The scale of the output relative to the recording, multiplied in before the size is
        // converted to the target resolution.
        double factor;
        int32_t expected;
    };
    // The expected size is size x factor x recorded resolution / font resolution, rounded half to
    // even. The first row gives 10 x 6.25 x 96 / 600 = 10, the second 10 x 72 / 96 = 7.5, which
    // becomes 8. A half can go either way: 12.5 goes down to 12 while 11.5 goes up to 12, so
    // rounding halves upwards would fail the third row.
    const Row rows[] = {
        {"screen page on a 600-dpi printer", 10, 96, 600, 6.25, 10},
        {"recorded at 72, shown at 96 (7.5 to even)", 10, 72, 96, 1.0, 8},
        {"recorded resolution 0 counts as 96 (12.5 to even)", 10, 0, 96, 1.25, 12},
        {"zoomed preview", 9, 96, 96, 2.0, 18},
        {"11.5 to even", 23, 96, 96, 0.5, 12},
    };
    TVQGraphicSurface surface;
    TVQTextObject* text = surface.NewObject<TVQTextObject>();
    TVQMetaFont& meta = text->GetFont();
    meta.SetName("Arial");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        meta.SetSize(row.size);
        meta.SetPixelsPerInch(row.recordedPpi);
        meta.SetHeight(-999); // not used
        TFont font;
        // Must come before the conversion, which reads this resolution to work out the size.
        font.SetPixelsPerInch(row.fontPpi);
        FromMetaFont(meta, font, row.factor);
        EXPECT_EQ(font.GetSize(), row.expected);
    }
}

TEST(PenInflate, ScalesWidthsAboveOne) {
    struct Row {
        int32_t width;
        double factor;
        int32_t expected;
    };
    // Widths 0 and 1 are left alone whatever the factor. Wider pens are multiplied but never drop
    // below 1: 2 x 0.2 = 0.4 and 4 x 0 both give 1. Halves in these rows go down to an even
    // number: 4.5 to 4, 2.5 to 2 and 12.5 to 12.
    const Row rows[] = {{1, 3.0, 1}, {2, 0.2, 1},   {3, 1.5, 4}, {0, 5.0, 0},
                        {5, 0.5, 2}, {2, 6.25, 12}, {4, 0.0, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.width << " x " << row.factor);
        TPen pen;
        pen.SetWidth(row.width);
        PenInflate(pen, row.factor);
        EXPECT_EQ(pen.GetWidth(), row.expected);
    }
}

// ---- canvas helpers

TColor PixelAt(TBitmap& b, int x, int y) {
    // Relies on scan lines of four bytes a pixel stored blue, green, red, with the fourth byte
    // ignored. The column is not range-checked, so callers must keep x inside the bitmap.
    const uint8_t* p = b.ScanLine(y) + 4 * x;
    return RGB(p[2], p[1], p[0]);
}

bool SamePixels(TBitmap& a, TBitmap& b) {
    // Bitmaps of different size count as different, which also keeps the loops inside both. Two
    // untouched bitmaps count as equal, so a test where both sides might paint nothing needs a
    // separate check that something was drawn.
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return false;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            if (PixelAt(a, x, y) != PixelAt(b, x, y)) return false;
    return true;
}

// Whether any pixel outside r differs from white.
bool InkOutside(TBitmap& b, const TRect& r) {
    // The rectangle is half open: column r.Right and row r.Bottom already count as outside, in
    // line with how fills and clips treat their edges. Only meaningful on a bitmap whose
    // background is white.
    for (int y = 0; y < b.GetHeight(); ++y)
        for (int x = 0; x < b.GetWidth(); ++x)
            if ((x < r.Left || x >= r.Right || y < r.Top || y >= r.Bottom) &&
                PixelAt(b, x, y) != clWhite)
                return true;
    return false;
}

// ---- clipping

TEST_F(CanvasBridge, SetClipRectOfZeroExtentRemovesClipping) {
    TBitmap b(60, 60);
    TCanvas& c = b.Canvas();
    c.Brush().SetColor(clRed);

    CanvasSetClipRect(c, Rect(10, 10, 30, 30));
    EXPECT_EQ(CanvasGetClipRect(c), Rect(10, 10, 30, 30));
    // The fill covers the whole bitmap, so any limit seen in the pixels comes from the clip. Pixel
    // 29 is the last one inside and 30 the first outside, because the right and bottom edges are
    // exclusive.
    c.FillRect(Rect(0, 0, 60, 60));
    EXPECT_EQ(PixelAt(b, 10, 10), clRed);
    EXPECT_EQ(PixelAt(b, 29, 29), clRed);
    EXPECT_EQ(PixelAt(b, 30, 30), clWhite);
    EXPECT_EQ(PixelAt(b, 5, 5), clWhite);

    CanvasSetClipRect(c, Rect(10, 10, 10, 50)); // zero width: unclipped, not clipped away
    EXPECT_FALSE(c.IsClipped());
    // A new colour is needed here: a second red fill could not be told apart from the first one
    // inside the old clip.
    c.Brush().SetColor(clBlue);
    c.FillRect(Rect(0, 0, 60, 60));
    EXPECT_EQ(PixelAt(b, 5, 5), clBlue);
    EXPECT_EQ(PixelAt(b, 59, 59), clBlue);

    // A real clip is set first so that the zero-height rectangle has something to remove; on an
    // unclipped canvas the check would pass even if the call did nothing.
    CanvasSetClipRect(c, Rect(40, 40, 50, 50));
    CanvasSetClipRect(c, Rect(0, 20, 60, 20)); // zero height
    EXPECT_FALSE(c.IsClipped());

    CanvasSetClipRect(c, Rect(40, 40, 50, 50));
    CanvasResetClipRect(c);
    EXPECT_FALSE(c.IsClipped());
    // Without a clip the query answers with the full extent of the bitmap rather than an empty
    // rectangle.
    EXPECT_EQ(CanvasGetClipRect(c), Rect(0, 0, 60, 60));
}

// ---- text

struct TextCase {
    const char* name;
    uint8_t alignment;
    uint8_t layout;
    uint16_t flags;
};

// Where the text of a case must start: the blank-widened text placed in the rectangle.
TPoint ExpectedOrigin(TCanvas& c, const TRect& r, TPoint origin, const AnsiString& text,
                      uint8_t alignment, uint8_t layout) {
    // The routine treats the text as widened by one blank, half of it on each side. The division
    // drops a remainder, so a blank of 5 pixels shifts the text by 2.
    const int32_t h = c.TextWidth(" ") / 2;
    const int32_t w = c.TextWidth(text + " ");
    const int32_t ht = c.TextHeight(text + " ");
    int32_t x = h + origin.X, y = origin.Y;
    // With a blank of 4, a widened width of 60 and a rectangle from 20 to 180, right alignment
    // starts at 2 + 120 = 122 and centring at 2 + 140 / 2 = 72. Left alignment, and any unknown
    // code, starts from origin.X and ignores the rectangle's left edge.
    if (alignment == mtaRight)
        x = h + (r.Right - w);
    else if (alignment == mtaCenter)
        x = h + (r.Left + r.Right - w) / 2;
    // For a rectangle from 10 to 60 and a height of 20, bottom starts at 40 and centre at (70 -
    // 20) / 2 = 25. Other layouts keep origin.Y.
    if (layout == mtlBottom)
        y = r.Bottom - ht;
    else if (layout == mtlCenter)
        y = (r.Top + r.Bottom - ht) / 2;
    return {x, y};
}

TEST_F(CanvasBridge, TextRectExPlacesByAlignmentAndLayout) {
    const TRect r{20, 10, 180, 60};
    // The origin differs from the rectangle's top-left corner (20, 10), so a routine that mixes up
    // the two gives different pixels in the left and top cases.
    const TPoint origin{25, 14};
    const AnsiString text = "Total: 1234";
    const TextCase cases[] = {
        {"left top", mtaLeft, mtlTop, 0},
        {"right top", mtaRight, mtlTop, 0},
        {"centre centre", mtaCenter, mtlCenter, 0},
        {"left bottom", mtaLeft, mtlBottom, 0},
        {"right bottom", mtaRight, mtlBottom, 0},
        {"layout 4 like top", mtaLeft, mtlJustify, 0},
        {"unknown codes", 9, 9, 0},
        {"unclipped", mtaRight, mtlCenter, mtfUnclipped},
    };
    for (const TextCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        TBitmap got(200, 80), want(200, 80);
        for (TBitmap* b : {&got, &want}) {
            b->Canvas().Font().SetName("Arial");
            b->Canvas().Font().SetSize(14);
            // A clear brush leaves the area behind the text unpainted, so the comparison depends
            // on the glyphs alone and not on how far each call fills its background.
            b->Canvas().Brush().SetStyle(bsClear);
        }
        CanvasTextRectEx(got.Canvas(), r, origin.X, origin.Y, text, tc.alignment, tc.layout,
                         tc.flags);
        // Measured on the reference canvas, which has the same font, so the expected position owes
        // nothing to the state of the canvas under test.
        const TPoint at = ExpectedOrigin(want.Canvas(), r, origin, text, tc.alignment, tc.layout);
        want.Canvas().TextOut(at.X, at.Y, text);
        EXPECT_TRUE(SamePixels(got, want)) << "expected at " << at.X << "," << at.Y;
    }
}

TEST_F(CanvasBridge, TextRectExRightAlignmentFromMeasuredWidths) {
    // The rectangle (0, 0, 100, 20): x = 100 - width(text + blank) + blank div 2.
    TBitmap b(120, 30);
    TCanvas& c = b.Canvas();
    c.Font().SetName("Arial");
    c.Font().SetSize(10);
    // Widths are measured rather than written as numbers because they depend on the font the
    // machine supplies for Arial.
    const int32_t blank = c.TextWidth(" ");
    const int32_t w = c.TextWidth("Amount ");
    // Guards against a font that measures nothing: with zero widths the alignment formula would no
    // longer be exercised.
    ASSERT_GT(blank, 0);
    ASSERT_GT(w, blank);
    TBitmap want(120, 30);
    // The reference needs the same font as the canvas under test, or equal positions would still
    // give different glyphs.
    want.Canvas().Font().Assign(c.Font());
    want.Canvas().TextRect(Rect(0, 0, 100, 20), 100 - w + blank / 2, 0, "Amount");
    CanvasTextRectEx(c, Rect(0, 0, 100, 20), 0, 0, "Amount", mtaRight, mtlTop, 0);
    EXPECT_TRUE(SamePixels(b, want));
}

TEST_F(CanvasBridge, TextRectExClipsUnlessUnclipped) {
    const TRect r{10, 10, 40, 25};
    const AnsiString text = "A text much wider than its box";
    for (uint16_t flags : {uint16_t(0), uint16_t(mtfWholeLine), uint16_t(mtfUnclipped)}) {
        SCOPED_TRACE(flags);
        TBitmap b(300, 40);
        b.Canvas().Font().SetName("Arial");
        b.Canvas().Font().SetSize(10);
        CanvasTextRectEx(b.Canvas(), r, 10, 10, text, mtaLeft, mtlTop, flags);
        // Only the unclipped flag may let ink past the box. The whole-line flag is in the list to
        // show that it leaves clipping on.
        EXPECT_EQ(InkOutside(b, r), (flags & mtfUnclipped) != 0);
    }
}

TEST_F(CanvasBridge, TextRectExJustifiesUntilTheLineFills) {
    const TRect r{0, 0, 300, 20};
    const AnsiString text = "one two three";
    TBitmap got(320, 30), want(320, 30);
    for (TBitmap* b : {&got, &want}) {
        b->Canvas().Font().SetName("Arial");
        b->Canvas().Font().SetSize(10);
    }
    TCanvas& c = got.Canvas();
    // The origin is (0, 0), so the reference below starts at half a blank and has the rest of the
    // rectangle, r.Right - x, to fill.
    CanvasTextRectEx(c, r, 0, 0, text, mtaJustify, mtlTop, 0);

    // The same widening done by the shared justification routine, measured on this canvas.
    const int32_t x = c.TextWidth(" ") / 2;
    AnsiString justified = text;
    // JustifyText changes the string in place and measures through the callback, so it must be
    // given the canvas whose font the widths should follow.
    JustifyText(justified, r.Right - x, [&](const AnsiString& s) { return c.TextWidth(s); });
    // Without this, an implementation and a helper that both left the text alone would still
    // agree. More than twenty added characters prove that the line was really widened.
    EXPECT_GT(justified.size(), text.size() + 20);
    EXPECT_GT(c.TextWidth(justified + " "), r.Right - x); // stopped because it no longer fits
    want.Canvas().TextRect(r, x, 0, justified);
    EXPECT_TRUE(SamePixels(got, want));

    // A text without an inner gap is drawn as it is.
    TBitmap single(320, 30), plain(320, 30);
    for (TBitmap* b : {&single, &plain}) {
        b->Canvas().Font().SetName("Arial");
        b->Canvas().Font().SetSize(10);
    }
    // With one word there is no gap to widen, so justified output must match left alignment pixel
    // for pixel.
    CanvasTextRectEx(single.Canvas(), r, 0, 0, "Word", mtaJustify, mtlTop, 0);
    CanvasTextRectEx(plain.Canvas(), r, 0, 0, "Word", mtaLeft, mtlTop, 0);
    EXPECT_TRUE(SamePixels(single, plain));
}

// ---- dashed lines

struct ColorRun {
    char kind; // '#' pen colour, '-' brush colour, '.' anything else
    int length;
    friend bool operator==(const ColorRun&, const ColorRun&) = default;
};

// Runs of colours along row y from x = from, stepping by step, for count pixels.
std::vector<ColorRun> RowRuns(TBitmap& b, int y, int from, int step, int count, TColor pen,
                              TColor brush) {
    // Neighbouring pixels of the same kind are merged, so the lengths add up to count and adjacent
    // runs differ in kind. The pen colour is tested first and wins if pen and brush share a
    // colour. The caller must keep from + i * step inside the bitmap.
    std::vector<ColorRun> runs;
    for (int i = 0; i < count; ++i) {
        const TColor c = PixelAt(b, from + i * step, y);
        const char kind = c == pen ? '#' : c == brush ? '-' : '.';
        if (runs.empty() || runs.back().kind != kind) runs.push_back({kind, 0});
        ++runs.back().length;
    }
    return runs;
}

// Dash segments are four pen widths a unit: with width 2 a dash (3 units) is 24 pixels and a gap
// (1 unit) 8. The platform draws wide pens with round caps, which lengthen every drawn piece by
// the same few pixels at its far end; the period of dash and gap stays exact.
TEST_F(CanvasBridge, WideDashesAreDrawnInFourPenWidthUnits) {
    struct Row {
        const char* name;
        int from, to;
    };
    // The same line is drawn both ways because the pattern has to start at the point the pen
    // leaves from, not at the left end.
    for (const Row& row : {Row{"left to right", 10, 50}, Row{"right to left", 50, 10}}) {
        SCOPED_TRACE(row.name);
        TBitmap b(60, 20);
        TCanvas& c = b.Canvas();
        c.Pen().SetColor(clBlack);
        c.Pen().SetWidth(2);
        c.Pen().SetStyle(psDash);
        c.Brush().SetColor(clYellow);
        c.MoveTo(row.from, 10);
        CanvasLineToEx(c, row.to, 10);
        // The routine draws the pieces itself, so it must hand the pen back with its style, width
        // and colour as they were and leave the position at the end of the line, as LineTo does.
        EXPECT_EQ(c.Pen().GetStyle(), psDash);
        EXPECT_EQ(c.Pen().GetWidth(), 2);
        EXPECT_EQ(c.Pen().GetColor(), clBlack);
        EXPECT_EQ(c.GetPenPos(), Point(row.to, 10));

        // Walk from the start point along the line.
        const int step = row.to > row.from ? 1 : -1;
        EXPECT_NE(PixelAt(b, row.from - step, 10), clBlack); // nothing before the start
        // The line is 40 pixels long: a dash of 24, a gap of 8, then 8 left for a cut-off dash.
        // The walk takes 46 to go past the end and show white there, and still stays within the 60
        // columns in both directions.
        const std::vector<ColorRun> runs = RowRuns(b, 10, row.from, step, 46, clBlack, clYellow);
        ASSERT_EQ(runs.size(), 4u);
        // The round cap adds the same few pixels to each dash and takes them from the gap after
        // it. Measuring it on the first dash keeps the other checks exact: with a cap of 1 the
        // runs are 25, 7 and 9.
        const int cap = runs[0].length - 24;
        EXPECT_GE(cap, 0);
        EXPECT_LE(cap, 2);
        EXPECT_EQ(runs[0], (ColorRun{'#', 24 + cap}));
        EXPECT_EQ(runs[1], (ColorRun{'-', 8 - cap}));
        EXPECT_EQ(runs[2], (ColorRun{'#', 8 + cap}));
        EXPECT_EQ(runs[3].kind, '.');
    }
}

TEST_F(CanvasBridge, WideDashesLeaveGapsOpenWithAClearBrush) {
    TBitmap b(60, 20);
    TCanvas& c = b.Canvas();
    c.Pen().SetColor(clBlack);
    c.Pen().SetWidth(2);
    c.Pen().SetStyle(psDot); // 1, 1: dots of 8, gaps of 8
    c.Brush().SetStyle(bsClear);
    // The colour is set although the brush is clear, so that a gap painted by mistake would show
    // up as a '-' run instead of passing for background.
    c.Brush().SetColor(clYellow);
    c.MoveTo(10, 10);
    CanvasLineToEx(c, 42, 10);
    // The line covers exactly two periods of 16, so the 32 pixels hold two dots and two gaps and
    // nothing beyond the end.
    const std::vector<ColorRun> runs = RowRuns(b, 10, 10, 1, 32, clBlack, clYellow);
    ASSERT_EQ(runs.size(), 4u);
    const int cap = runs[0].length - 8;
    EXPECT_GE(cap, 0);
    EXPECT_LE(cap, 2);
    EXPECT_EQ(runs, (std::vector<ColorRun>{
                        {'#', 8 + cap}, {'.', 8 - cap}, {'#', 8 + cap}, {'.', 8 - cap}}));
}

// Only the visible part of a line is split into dashes: a line that starts two thousand million
// pixels away paints the same pixels as one that starts a whole number of patterns nearer, in
// either direction, across a clipped canvas too; a line that never crosses the canvas paints
// nothing but still leaves the pen at its end.
TEST_F(CanvasBridge, FarDashedLinesPaintTheirVisiblePart) {
    const int32_t period = (3 + 1) * 4 * 2; // a dash pattern at pen width 2
    // A whole number of periods keeps the dash phase the same for near and far starts. 62500000 x
    // 32 = 2000000000 still fits a signed 32-bit coordinate, but the third row's line is twice
    // that long, so its length needs a wider type.
    const int32_t far = 62500000 * period;
    struct Row {
        const char* name;
        int32_t fromX, toX;
        int32_t nearFromX, nearToX;
        bool clipped;
    };
    // Each near start lies a whole number of 32-pixel periods from the far one, for example -22
    // against 10 - far. The near end of the second row, 106, is already past the 60-pixel canvas,
    // so both lines show the same part.
    const Row rows[] = {
        {"from far left", 10 - far, 50, 10 - period, 50, false},
        {"to far right", 10, 10 + far, 10, 10 + 3 * period, false},
        {"through a clip", 10 - far, 10 + far, 10 - 2 * period, 10 + far, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TBitmap got(60, 20), want(60, 20);
        for (TBitmap* b : {&got, &want}) {
            b->Canvas().Pen().SetWidth(2);
            b->Canvas().Pen().SetStyle(psDash);
            b->Canvas().Brush().SetStyle(bsClear);
            if (row.clipped) b->Canvas().IntersectClipRect({20, 0, 40, 20});
        }
        got.Canvas().MoveTo(row.fromX, 10);
        CanvasLineToEx(got.Canvas(), row.toX, 10);
        want.Canvas().MoveTo(row.nearFromX, 10);
        CanvasLineToEx(want.Canvas(), row.nearToX, 10);
        EXPECT_TRUE(SamePixels(got, want));
        TBitmap blank(60, 20);
        // Makes sure the reference has ink; otherwise two empty bitmaps would pass the comparison
        // above.
        EXPECT_FALSE(SamePixels(want, blank));
        EXPECT_EQ(got.Canvas().GetPenPos(), Point(row.toX, 10));
    }
    TBitmap b(60, 20), blank(60, 20);
    b.Canvas().Pen().SetWidth(3);
    b.Canvas().Pen().SetStyle(psDot);
    b.Canvas().MoveTo(-far, -far);
    // The line drops by only 10 over its whole run and stays about two thousand million pixels
    // above the first row. The skipping must therefore work vertically as well, and the pen still
    // has to arrive at the end point.
    CanvasLineToEx(b.Canvas(), far, -far + 10); // passes above the canvas
    EXPECT_TRUE(SamePixels(b, blank));
    EXPECT_EQ(b.Canvas().GetPenPos(), Point(far, -far + 10));
}

TEST_F(CanvasBridge, ThinOrSolidPensDrawOrdinaryLines) {
    struct Row {
        const char* name;
        TPenStyle style;
        int width;
    };
    // Each row misses one condition for the special dashing: a pen of width 1, or a style without
    // gaps. The result must then equal a plain LineTo, even with a yellow brush that would show in
    // any filled gap. The slanted line also covers the case that is not horizontal.
    for (const Row& row : {Row{"thin dash", psDash, 1}, Row{"wide solid", psSolid, 3},
                           Row{"wide inside frame", psInsideFrame, 3}}) {
        SCOPED_TRACE(row.name);
        TBitmap got(60, 20), want(60, 20);
        for (TBitmap* b : {&got, &want}) {
            b->Canvas().Pen().SetStyle(row.style);
            b->Canvas().Pen().SetWidth(row.width);
            b->Canvas().Brush().SetColor(clYellow);
            b->Canvas().MoveTo(5, 8);
        }
        CanvasLineToEx(got.Canvas(), 55, 12);
        want.Canvas().LineTo(55, 12);
        EXPECT_TRUE(SamePixels(got, want));
    }
}

// ---- image data

std::string PngBytes(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 8, y * 12, 77));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

std::unique_ptr<TGraphic> LoadGraphic(const std::string& bytes) {
    // The stream gets its own copy of the bytes and lives only for this call.
    TMemoryStream s(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    return TPicture::LoadGraphic(s);
}

TEST_F(CanvasBridge, ImageDataOfBitmapsIconsAndOtherPictures) {
    // A missing picture is written as a tag of its own, so it can be told from an empty bitmap,
    // which is written as the tag BMP alone.
    EXPECT_EQ(ToMetaGraphic(nullptr), "NIL");

    TBitmap bmp(7, 5);
    bmp.Canvas().SetPixel(2, 3, RGB(10, 20, 30));
    const AnsiString bmpData = ToMetaGraphic(&bmp);
    ASSERT_GT(bmpData.size(), 5u);
    // Three characters name the kind and the file follows directly: BM is the start of every
    // Windows bitmap file.
    EXPECT_EQ(bmpData.substr(0, 5), "BMPBM");
    const std::unique_ptr<TGraphic> bmpBack = FromMetaGraphic(bmpData);
    auto* asBitmap = dynamic_cast<TVQBitmap*>(bmpBack.get());
    ASSERT_TRUE(asBitmap);
    EXPECT_EQ(asBitmap->GetWidth(), 7);
    EXPECT_EQ(asBitmap->GetHeight(), 5);
    EXPECT_EQ(PixelAt(*asBitmap, 2, 3), RGB(10, 20, 30));
    EXPECT_EQ(PixelAt(*asBitmap, 0, 0), clWhite);

    QImage iconImage(16, 16, QImage::Format_ARGB32);
    iconImage.fill(qRgb(0, 128, 255));
    TIcon icon;
    icon.Assign(iconImage);
    const AnsiString icoData = ToMetaGraphic(&icon);
    EXPECT_EQ(icoData.substr(0, 3), "ICO");
    TMemoryStream icoFile;
    icon.SaveToStream(icoFile);
    // Everything after the tag must equal what the icon itself writes to a stream, with no length
    // or padding between.
    EXPECT_EQ(icoData.substr(3), icoFile.AsString());
    const std::unique_ptr<TGraphic> icoBack = FromMetaGraphic(icoData);
    ASSERT_TRUE(dynamic_cast<TIcon*>(icoBack.get()));
    EXPECT_EQ(icoBack->GetWidth(), 16);

    // A compressed picture is kept as the bitmap it draws.
    const std::unique_ptr<TGraphic> png = LoadGraphic(PngBytes(30, 20));
    ASSERT_TRUE(png);
    const AnsiString pngData = ToMetaGraphic(png.get());
    // The PNG file is not embedded: the tag shows that the picture was turned into a bitmap before
    // writing, so its original format is lost but its size and pixels are kept.
    EXPECT_EQ(pngData.substr(0, 5), "BMPBM");
    const std::unique_ptr<TGraphic> pngBack = FromMetaGraphic(pngData);
    auto* pngBitmap = dynamic_cast<TVQBitmap*>(pngBack.get());
    ASSERT_TRUE(pngBitmap);
    EXPECT_EQ(pngBitmap->GetWidth(), 30);
    EXPECT_EQ(pngBitmap->GetHeight(), 20);
    EXPECT_EQ(PixelAt(*pngBitmap, 3, 4), RGB(24, 48, 77));
    // The last column and row give 29 x 8 = 232 and 19 x 12 = 228, which also shows that the
    // picture was not cut or scaled.
    EXPECT_EQ(PixelAt(*pngBitmap, 29, 19), RGB(232, 228, 77));
}

TEST_F(CanvasBridge, ImageDataWithoutAPicture) {
    struct Row {
        const char* name;
        AnsiString data;
    };
    // Data too short for the three-character tag, an unknown tag and NIL all mean no picture. The
    // tag is compared with case, and bytes after NIL are ignored. These inputs give null instead
    // of an exception, and drawing them leaves the canvas untouched.
    const Row rows[] = {
        {"empty", ""},
        {"one byte", "B"},
        {"two bytes", "BM"},
        {"NIL", "NIL"},
        {"NIL with bytes", "NILxyz"},
        {"unknown tag", "PNG\x89PNG"},
        {"lower-case tag", "bmpBM"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FromMetaGraphic(row.data), nullptr);
        TBitmap b(10, 10);
        CanvasStretchDraw(b.Canvas(), Rect(0, 0, 10, 10), row.data, false);
        TBitmap white(10, 10);
        EXPECT_TRUE(SamePixels(b, white));
    }
}

TEST_F(CanvasBridge, DamagedImageDataRaisesTheReaderError) {
    TBitmap bmp(4, 4);
    const AnsiString good = ToMetaGraphic(&bmp);
    // The length is passed explicitly because the data contains zero bytes, at which a plain C
    // string would end. The nine bytes are the tag and a six-byte icon directory announcing five
    // images that do not follow.
    const AnsiString icoHeader("ICO\x00\x00\x01\x00\x05\x00", 9);
    const struct {
        const char* name;
        AnsiString data;
    } rows[] = {
        {"not a bitmap file", "BMPgarbage that is no bitmap"},
        {"cut inside the headers", good.substr(0, 20)},
        {"cut inside the pixels", good.substr(0, good.size() - 9)},
        {"icon directory promising five images", icoHeader},
        {"icon that is a bitmap", "ICO" + good.substr(3)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_THROW(FromMetaGraphic(row.data), EInvalidGraphic);
        TBitmap b(10, 10);
        // Drawing must pass the reader's error on to the caller and not swallow it.
        EXPECT_THROW(CanvasStretchDraw(b.Canvas(), Rect(0, 0, 10, 10), row.data, true),
                     EInvalidGraphic);
    }
}

TEST_F(CanvasBridge, EmptyBitmapsTravelAsTheTagAlone) {
    TBitmap empty;
    const AnsiString data = ToMetaGraphic(&empty);
    EXPECT_EQ(data, "BMP");
    const std::unique_ptr<TGraphic> back = FromMetaGraphic(data);
    // The bare tag reads back as a bitmap object without pixels, not as null, so callers have to
    // check Empty as well as the pointer.
    ASSERT_TRUE(dynamic_cast<TVQBitmap*>(back.get()));
    EXPECT_TRUE(back->Empty());
    // Parity with a picture of no width draws nothing instead of dividing by zero.
    for (bool parity : {false, true}) {
        TBitmap b(10, 10), white(10, 10);
        CanvasStretchDraw(b.Canvas(), Rect(0, 0, 10, 10), data, parity);
        EXPECT_TRUE(SamePixels(b, white));
    }
}

TEST_F(CanvasBridge, StretchDrawWithParityUsesWholeMultiples) {
    TBitmap picture(10, 4);
    picture.Canvas().Brush().SetColor(clRed);
    picture.Canvas().FillRect(Rect(0, 0, 10, 4));
    const AnsiString data = ToMetaGraphic(&picture);
    struct Row {
        const char* name;
        TRect target;
        bool parity;
        // With parity the painted width is the whole multiples of the picture width plus one
        // column.
        int lastPainted; // last red column of row 1
    };
    // For a target 35 wide and a picture 10 wide, 35 div 10 = 3, so 31 columns are painted, 0 to
    // 30. An exact multiple also gets the extra column: 20 div 10 gives 21 columns from 5 to 25,
    // one past the target's exclusive right edge. A target of 7 holds no whole picture and keeps
    // just that one column.
    const Row rows[] = {
        {"no parity fills the target", {0, 0, 35, 4}, false, 34},
        {"parity: 3 whole widths + 1", {0, 0, 35, 4}, true, 30},
        {"parity: exact multiple", {5, 0, 25, 4}, true, 25},
        {"parity: narrower than the picture", {2, 0, 9, 4}, true, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TBitmap b(40, 4);
        CanvasStretchDraw(b.Canvas(), row.target, data, row.parity);
        EXPECT_EQ(PixelAt(b, row.target.Left, 1), clRed);
        EXPECT_EQ(PixelAt(b, row.lastPainted, 1), clRed);
        // The white pixel right after the last red one fixes the painted width exactly; the bitmap
        // is 40 wide so that this column exists in every row.
        EXPECT_EQ(PixelAt(b, row.lastPainted + 1, 1), clWhite);
    }
}

TEST_F(CanvasBridge, GetRectDataCopiesTheArea) {
    TBitmap b(50, 40);
    TCanvas& c = b.Canvas();
    c.Brush().SetColor(clBlue);
    c.FillRect(Rect(10, 10, 20, 20));
    c.SetPixel(12, 15, clLime);
    // The area is wider and taller than the blue square, so the copy contains its right and lower
    // borders. Positions become relative to the corner: the lime pixel at (12, 15) turns up at (2,
    // 5), and (10, 0) is the first white column.
    const AnsiString data = CanvasGetRectData(c, Rect(10, 10, 30, 25));
    const std::unique_ptr<TGraphic> g = FromMetaGraphic(data);
    auto* area = dynamic_cast<TBitmap*>(g.get());
    ASSERT_TRUE(area);
    EXPECT_EQ(area->GetWidth(), 20);
    EXPECT_EQ(area->GetHeight(), 15);
    EXPECT_EQ(PixelAt(*area, 0, 0), clBlue);
    EXPECT_EQ(PixelAt(*area, 2, 5), clLime);
    EXPECT_EQ(PixelAt(*area, 9, 9), clBlue);
    EXPECT_EQ(PixelAt(*area, 10, 0), clWhite);
    // Reads in canvas coordinates, unlike the copied area, whose origin is the corner of the
    // rectangle.
    EXPECT_EQ(CanvasGetPixels(c, 12, 15), clLime);
}

// ---- font metrics

TEST_F(CanvasBridge, FontGetMetricsOfLiberationSans) {
    TVQMetaFontMetrics m;
    FontGetMetrics("Liberation Sans", {}, m);
    EXPECT_TRUE(m.TrueType);
    EXPECT_EQ(m.BaseFont, "Liberation Sans");
    // The first character may lie below the blank, so only an upper limit is checked; the last one
    // is fixed at the end of the single-byte range.
    EXPECT_LE(m.FirstChar, 32);
    EXPECT_EQ(m.LastChar, 255);
    // Metric-compatible with Arial: advances in thousandths of the em.
    EXPECT_EQ(m.Widths[' '], 278);
    EXPECT_EQ(m.Widths['i'], 222);
    EXPECT_EQ(m.Widths['A'], 667);
    EXPECT_EQ(m.Widths['W'], 944);
    EXPECT_LT(m.Widths['i'], m.Widths['W']);
    const TVQMetaFontDescriptor& fd = m.FontDescriptor;
    EXPECT_EQ(fd.Name, "Liberation Sans");
    EXPECT_EQ(fd.Styles, "");
    EXPECT_EQ(fd.Flags, 32);
    // Vertical measures depend on the installed version of the face, so they are held to plausible
    // ranges in thousandths of the em instead of exact values.
    EXPECT_GT(fd.Ascent, 800);
    EXPECT_LT(fd.Ascent, 1000);
    EXPECT_GT(fd.Descent, 100);
    EXPECT_GT(fd.CapHeight, 600);
    EXPECT_LT(fd.XHeight, fd.CapHeight);
    EXPECT_GT(fd.XHeight, 400);
    EXPECT_EQ(fd.ItalicAngle, 0);
    // Some glyphs reach left of their origin, so the box starts at a negative x, and its top must
    // be at least the ascent.
    EXPECT_LT(fd.FontBBox.Left, 0);
    EXPECT_GT(fd.FontBBox.Top, fd.Ascent - 1);
    EXPECT_GT(fd.MaxWidth, fd.AvgWidth);
    EXPECT_GT(fd.AvgWidth, 300);
    EXPECT_EQ(fd.MissingWidth, 0);
    EXPECT_EQ(fd.StemV, 0);
}

TEST_F(CanvasBridge, FontGetMetricsOfStyledFaces) {
    TVQMetaFontMetrics regular, boldItalic, all;
    FontGetMetrics("Arial", {}, regular);
    FontGetMetrics("Arial", TFontStyles{fsBold, fsItalic}, boldItalic);
    FontGetMetrics("Arial", TFontStyles{fsBold, fsItalic, fsUnderline, fsStrikeOut}, all);
    EXPECT_EQ(boldItalic.FontDescriptor.Styles, "BoldItalic");
    // The style names are joined without separators in a fixed order, while BaseFont keeps the
    // plain family name. Code that needs the full face has to combine the two fields.
    EXPECT_EQ(all.FontDescriptor.Styles, "BoldItalicUnderlineStrikeOut");
    EXPECT_EQ(boldItalic.BaseFont, "Arial");
    EXPECT_LT(boldItalic.FontDescriptor.ItalicAngle, 0); // forward slant, tenths of a degree
    EXPECT_GT(boldItalic.FontDescriptor.ItalicAngle, -200);
    // The regular face gives 222 for the same letter, so this value shows that the widths come
    // from the styled face and not from the regular one.
    EXPECT_EQ(boldItalic.Widths['i'], 278); // bold faces are wider
    EXPECT_GT(boldItalic.Widths['i'], regular.Widths['i']);
}

} // namespace
} // namespace vq
