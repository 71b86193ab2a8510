// Value types: rectangle intersection and the resolution of system colours.
#include "kolvex/platform/graphics.h"
#include "kolvex/platform/types.h"

#include <gtest/gtest.h>

#include <functional>

namespace vq {
namespace {

// Pins down the value rules of rectangles, colours, pens, brushes and fonts with tables of inputs
// and expected results. The rectangle and colour tests pass each row to one function and compare
// what comes back. The last test runs a setter on newly built drawing objects and reads their
// change counters, so it fixes both the default values and what counts as a change.
struct IntersectRow {
    const char* Name;
    TRect A, B, Expected;
    bool NonEmpty;
};

TEST(Rects, Intersection) {
    // Right and bottom edges are exclusive: a rectangle ending at x = 10 and one starting there
    // have no common pixel. In the first row the larger left and top (5, 5) and the smaller right
    // and bottom (10, 10) form the result.
    const IntersectRow rows[] = {
        {"overlap", {0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}, true},
        {"inside", {0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}, true},
        {"touching edges share no pixel", {0, 0, 10, 10}, {10, 0, 20, 10}, {0, 0, 0, 0}, false},
        {"disjoint", {0, 0, 10, 10}, {20, 20, 30, 30}, {0, 0, 0, 0}, false},
        {"empty operand", {0, 0, 0, 10}, {0, 0, 10, 10}, {0, 0, 0, 0}, false},
        {"negative coordinates", {-10, -10, 0, 0}, {-5, -20, 5, -5}, {-5, -10, 0, -5}, true},
    };
    for (const IntersectRow& row : rows) {
        SCOPED_TRACE(row.Name);
        // Starts with values that no row expects, so an empty intersection must really write zeros
        // and not just return false.
        TRect r{1, 2, 3, 4};
        EXPECT_EQ(IntersectRect(r, row.A, row.B), row.NonEmpty);
        EXPECT_EQ(r, row.Expected);
    }
}

TEST(Rects, ExtremeExtentsClampInsteadOfOverflowing) {
    const TRect wide{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    // The true width is 2^32 - 1, which does not fit in 32 bits, so it is limited to the largest
    // value.
    EXPECT_EQ(wide.Width(), INT32_MAX);
    EXPECT_EQ(wide.Height(), INT32_MAX);
    const TRect inverted{INT32_MAX, 0, INT32_MIN, 10};
    // Here right minus left is -(2^32 - 1), limited at the other end. The sign survives, so the
    // rectangle still counts as empty although its height is 10.
    EXPECT_EQ(inverted.Width(), INT32_MIN);
    EXPECT_TRUE(inverted.IsEmpty());
    EXPECT_EQ((TRect{-5, 3, 7, 10}.Width()), 12);
}

struct ColorRow {
    const char* Name;
    TColor Color;
    TColor Expected;
};

TEST(Colors, SystemColoursResolveToTheFixedPalette) {
    // System colours are an index with a flag and resolve through a fixed table, so results do not
    // depend on the desktop theme. An index without an entry gives black, and a top byte of 0x02
    // is removed while the lower three bytes stay.
    const ColorRow rows[] = {
        {"plain colour unchanged", RGB(1, 2, 3), RGB(1, 2, 3)},
        {"button face", clBtnFace, RGB(240, 240, 240)},
        {"window", clWindow, clWhite},
        {"window text", clWindowText, clBlack},
        {"highlight", clHighlight, RGB(51, 153, 255)},
        {"grey text", clGrayText, RGB(109, 109, 109)},
        {"button shadow", clBtnShadow, RGB(160, 160, 160)},
        {"tool-tip background", clInfoBk, RGB(255, 255, 225)},
        {"menu bar (30)", SystemColor(30), RGB(240, 240, 240)},
        {"unknown system colour", SystemColor(99), clBlack},
        {"flag byte dropped", 0x02000000 | RGB(9, 8, 7), RGB(9, 8, 7)},
        {"default", clDefault, clBlack},
    };
    for (const ColorRow& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(ColorToRGB(row.Color), row.Expected);
    }
}

} // namespace
} // namespace vq

namespace vq {
namespace {

// Recording compares change counters, so an equal value must not count as a change, and any
// other value must.
TEST(AttributeChanges, EqualValuesChangeNothingOthersDo) {
    // Set receives all three objects so that pen, brush and font rows fit in one table; a row
    // touches only those it needs.
    struct Step {
        const char* Name;
        std::function<void(TPen&, TBrush&, TFont&)> Set;
    };
    // Each value here is what a newly built object already holds. Changing a default, say a pen
    // width of 1, therefore makes its row fail even if the setter is right.
    const Step equal[] = {
        {"pen colour", [](TPen& p, TBrush&, TFont&) { p.SetColor(clBlack); }},
        {"pen width", [](TPen& p, TBrush&, TFont&) { p.SetWidth(1); }},
        {"pen style", [](TPen& p, TBrush&, TFont&) { p.SetStyle(psSolid); }},
        {"pen mode", [](TPen& p, TBrush&, TFont&) { p.SetMode(pmCopy); }},
        {"brush colour", [](TPen&, TBrush& b, TFont&) { b.SetColor(clWhite); }},
        {"brush style", [](TPen&, TBrush& b, TFont&) { b.SetStyle(bsSolid); }},
        {"font name", [](TPen&, TBrush&, TFont& f) { f.SetName("Arial"); }},
        {"font size", [](TPen&, TBrush&, TFont& f) { f.SetSize(10); }},
        {"font style", [](TPen&, TBrush&, TFont& f) { f.SetStyle({}); }},
        {"font colour", [](TPen&, TBrush&, TFont& f) { f.SetColor(clBlack); }},
        {"font pitch", [](TPen&, TBrush&, TFont& f) { f.SetPitch(fpDefault); }},
        {"font charset", [](TPen&, TBrush&, TFont& f) { f.SetCharset(DEFAULT_CHARSET); }},
        {"assigned equals", [](TPen& p, TBrush& b, TFont& f) {
             p.Assign(TPen());
             b.Assign(TBrush());
             f.Assign(TFont());
         }}};
    // New objects for each row keep the counts independent. The sum also catches a change counted
    // on an object that the row did not mean to touch.
    const auto changes = [](const Step& s) {
        TPen pen;
        TBrush brush;
        TFont font;
        s.Set(pen, brush, font);
        return pen.ChangeCount() + brush.ChangeCount() + font.ChangeCount();
    };
    for (const Step& s : equal)
        EXPECT_EQ(changes(s), 0u) << s.Name;
    // Each row must count exactly once. Names are compared with case, so "ARIAL" differs from
    // "Arial".
    const Step other[] = {
        {"font name case", [](TPen&, TBrush&, TFont& f) { f.SetName("ARIAL"); }},
        // Height -13 is what size 10 gives, but a height set in pixels is drawn differently.
        {"font height", [](TPen&, TBrush&, TFont& f) { f.SetHeight(-13); }},
        {"font size", [](TPen&, TBrush&, TFont& f) { f.SetSize(11); }},
        {"pen width", [](TPen& p, TBrush&, TFont&) { p.SetWidth(2); }},
        {"brush style", [](TPen&, TBrush& b, TFont&) { b.SetStyle(bsClear); }},
        {"assigned font", [](TPen&, TBrush&, TFont& f) {
             // Styling this local font raises only its own counter; the sum sees just the one
             // change that Assign makes to f.
             TFont bold;
             bold.SetStyle({fsBold});
             f.Assign(bold);
         }}};
    for (const Step& s : other)
        EXPECT_EQ(changes(s), 1u) << s.Name;
    // A font of another resolution assigned with the same point size is the same font.
    TFont print;
    print.SetPixelsPerInch(300);
    TFont screen; // 96 pixels per inch
    // Taken after the resolution is set, so only Assign is measured. Size 10 is about 42 pixels at
    // 300 per inch and 13 at 96, so a comparison by pixel height would wrongly report a change.
    const uint32_t before = print.ChangeCount();
    print.Assign(screen);
    EXPECT_EQ(print.ChangeCount(), before);
}

} // namespace
} // namespace vq
