// Meta records: exact byte forms of pens, brushes and fonts, pen scaling, point bounds, group ids,
// the point-decimal number form (also under a decimal-comma locale), graphic clipping and font
// names kept in the surface's list.
#include "kolvex/metafile/graphicobjects.h"
#include "kolvex/metafile/metarecords.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/application.h"
#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/stream.h"
#include "support/locale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace vq {
namespace {

using Bytes = std::vector<uint8_t>;

// Each call writes to a new stream, so the result holds just this attribute's bytes. Comparing two
// results therefore compares the full stored state.
template <typename T> Bytes Saved(const T& attribute) {
    TMemoryStream s;
    attribute.SaveToStream(s);
    return s.Bytes();
}

// A pen takes 9 bytes: three for the colour, one for the mode, one for the style and four for the
// width, low byte first. A fresh pen has mode 5, style 1 and width 0.
TEST(MetaPen, BytesOfDefaultAndSetPen) {
    TVQMetaPen pen(nullptr);
    EXPECT_EQ(Saved(pen), (Bytes{0, 0, 0, 5, 1, 0, 0, 0, 0}));

    pen.SetColor(MetaColor(0x11, 0x22, 0x33));
    pen.SetMode(mpmXor);
    pen.SetStyle(mpsDashDot);
    pen.SetWidth(-2);
    // The width is signed and written in two's complement, so -2 becomes FE FF FF FF.
    EXPECT_EQ(Saved(pen), (Bytes{0x11, 0x22, 0x33, 15, 4, 0xFE, 0xFF, 0xFF, 0xFF}));

    TMemoryStream s(Saved(pen));
    TVQMetaPen back(nullptr);
    back.LoadFromStream(s);
    EXPECT_EQ(back.GetColor(), MetaColor(0x11, 0x22, 0x33));
    EXPECT_EQ(back.GetMode(), mpmXor);
    EXPECT_EQ(back.GetStyle(), mpsDashDot);
    EXPECT_EQ(back.GetWidth(), -2);
    // Loading must consume exactly one pen. In a page record the brush follows directly, so
    // reading a byte more or less would shift everything after it.
    EXPECT_EQ(s.GetPosition(), kMetaPenBytes);
}

// A brush takes 4 bytes: three for the colour and one for the style, which starts at 1.
TEST(MetaBrush, BytesAndAssign) {
    TVQMetaBrush brush(nullptr);
    EXPECT_EQ(Saved(brush), (Bytes{0, 0, 0, 1}));
    brush.SetColor(MetaColor(0xFF, 0x80, 0x01));
    brush.SetStyle(mbsDiagCross);
    EXPECT_EQ(Saved(brush), (Bytes{0xFF, 0x80, 0x01, 8}));

    TVQMetaBrush copy(nullptr);
    // Neither brush has an owner here, so Assign must work without one.
    copy.Assign(brush);
    EXPECT_EQ(Saved(copy), Saved(brush));

    TMemoryStream s(Saved(brush));
    TVQMetaBrush back(nullptr);
    back.LoadFromStream(s);
    EXPECT_EQ(Saved(back), Saved(brush));
}

// A font takes 22 bytes: 4 for pixels per inch, 1 charset, 3 colour, 4 height, 4 name id, 1 pitch,
// 4 size and 1 style. The defaults that are not zero are 72 pixels per inch and pitch 1.
TEST(MetaFont, BytesOfDefaultAndSetFont) {
    TVQMetaFont font(nullptr);
    EXPECT_EQ(Saved(font),
              (Bytes{72, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}));

    font.SetPixelsPerInch(600);
    font.SetCharset(238);
    font.SetColor(MetaColor(1, 2, 3));
    font.SetHeight(-13);
    // The id can be set without a surface because it is stored as a plain number; it is looked up
    // in a list when the name is asked for. Four different bytes show up any wrong byte order.
    font.SetNameId(0x01020304);
    font.SetPitch(mfpFixed);
    // Height and size are stored separately: setting the size to 10 must leave the height at -13,
    // and both go into the bytes.
    font.SetSize(10);
    font.SetStyle(mfsBold | mfsUnderline);
    const Bytes expected{0x58, 0x02, 0,    0,    // pixels per inch 600
                         238,                    // charset
                         1,    2,    3,          // colour
                         0xF3, 0xFF, 0xFF, 0xFF, // height -13
                         0x04, 0x03, 0x02, 0x01, // name id
                         3,                      // pitch
                         10,   0,    0,    0,    // size
                         5};                     // style
    EXPECT_EQ(Saved(font), expected);

    TMemoryStream s(expected);
    TVQMetaFont back(nullptr);
    back.LoadFromStream(s);
    EXPECT_EQ(Saved(back), expected);
    EXPECT_EQ(back.GetNameId(), 0x01020304);
    EXPECT_EQ(back.GetHeight(), -13);
}

TEST(MetaAttributes, StreamEndingEarlyRaisesReadError) {
    struct Row {
        const char* name;
        size_t bytes;
    };
    // Each count is one byte short of the full form (9, 4 and 22 bytes), so the read that fails is
    // the one for the last field.
    for (const Row& row : {Row{"pen", 8}, Row{"brush", 3}, Row{"font", 21}}) {
        SCOPED_TRACE(row.name);
        // The round brackets matter: they make a vector of that many zero bytes, while braces
        // would list the two values as elements.
        TMemoryStream s(Bytes(row.bytes, 0));
        // Copied to a string so that == compares the text and not the addresses of two literals.
        const std::string name = row.name;
        if (name == "pen") {
            TVQMetaPen a(nullptr);
            EXPECT_THROW(a.LoadFromStream(s), EReadError);
        } else if (name == "brush") {
            TVQMetaBrush a(nullptr);
            EXPECT_THROW(a.LoadFromStream(s), EReadError);
        } else {
            TVQMetaFont a(nullptr);
            EXPECT_THROW(a.LoadFromStream(s), EReadError);
        }
    }
}

// Inflate multiplies the width by the factor and rounds the product. A width of 0 stays 0; other
// results are held between 1 and the largest 32-bit value, so 1000000 x 1e6 gives 2147483647
// instead of overflowing. A factor that is not a number gives 1.
TEST(MetaPen, InflateRoundsHalvesToEvenAndKeepsAtLeastOne) {
    struct Row {
        int32_t width;
        double factor;
        int32_t expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Row rows[] = {
        {1, 0.5, 1},   // 0.5 rounds to 0, kept at 1
        {4, 0.5, 2},   //
        {0, 7.0, 0},   // no width stays no width
        {1, 2.5, 2},   // 2.5 goes to the even neighbour
        {3, 2.5, 8},   // 7.5 goes to the even neighbour
        {5, 0.5, 2},   // 2.5
        {7, 0.5, 4},   // 3.5
        {10, 0.01, 1}, //
        {1000000, 1e6, std::numeric_limits<int32_t>::max()},
        {3, nan, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.width << " x " << row.factor);
        TVQMetaPen pen(nullptr);
        pen.SetWidth(row.width);
        pen.Inflate(row.factor);
        EXPECT_EQ(pen.GetWidth(), row.expected);
    }
}

// The bounds are the extremes of the points widened by one on each side: x from -4 to 10 and y
// from -3 to 8 give (-5,-4,11,9). No points at all give the same result as a single point at
// (0,0). At the ends of the 32-bit range the widening is clamped, since min - 1 and max + 1 would
// overflow.
TEST(MetaRecords, GetPointsBounds) {
    struct Row {
        const char* name;
        TVQMetaPointArray points;
        TVQMetaRect expected;
    };
    const int32_t max = std::numeric_limits<int32_t>::max();
    const int32_t min = std::numeric_limits<int32_t>::min();
    const Row rows[] = {
        {"empty", {}, {-1, -1, 1, 1}},
        {"single", {{5, 7}}, {4, 6, 6, 8}},
        {"several", {{10, -3}, {-4, 8}, {2, 2}}, {-5, -4, 11, 9}},
        {"extremes are clamped", {{min, min}, {max, max}}, {min, min, max, max}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(GetPointsBounds(row.points), row.expected);
    }
}

TEST(MetaRecords, NewGroupIdAdvancesTheCurrentId) {
    // The id is shared state that earlier calls may have advanced, so the test compares with the
    // value found here and not with a fixed number.
    const int32_t before = CurrentGroupId();
    const int32_t id = NewGroupId();
    EXPECT_EQ(id, before + 1);
    EXPECT_EQ(CurrentGroupId(), id);
    EXPECT_EQ(NewGroupId(), id + 1);
}

struct PtStrRow {
    const char* text;
    double expected; // the default is 7 when the text is not a number
};
// No valid row expects 7, so a result of 7 can only come from the default. That keeps a parsed "0"
// apart from text that was refused.
const PtStrRow kPtStrRows[] = {
    {"297.0000", 297}, {"0", 0},          {"-1.5", -1.5},  {"+2.25", 2.25},
    {"1e3", 1000},     {"1.5E-2", 0.015}, {"-2e+2", -200}, {"000012.5000", 12.5},
    {"abc", 7},        {"", 7},           {"1,5", 7}, // a comma is never a decimal separator
    {"1.", 7},                                        // digits must follow the point
    {".5", 7},                                        // and precede it
    {" 1", 7},                                        // no blanks around the number
    {"1 ", 7},                                        //
    {"1e", 7},                                        // exponent without digits
    {"1e+", 7},                                       //
    {"+", 7},                                         //
    {"-", 7},                                         //
    {"+-1", 7},                                       //
    {"0x10", 7},                                      //
    {"inf", 7},                                       //
    {"nan", 7},                                       //
    {"1e999", 7},                                     // out of range
    {"12abc", 7},                                     // not complete
};

// Holds the checks for both tests below, so the comma locale has to pass exactly what the normal
// one passes. Writing gives four decimals; reading accepts the whole text or falls back to the
// default.
void CheckPointDecimalForm() {
    EXPECT_EQ(FloatToPtStr(210), "210.0000");
    EXPECT_EQ(FloatToPtStr(297), "297.0000");
    EXPECT_EQ(FloatToPtStr(-1.5), "-1.5000");
    EXPECT_EQ(FloatToPtStr(0), "0.0000");
    EXPECT_EQ(FloatToPtStr(0.12345), "0.1235");
    EXPECT_EQ(FloatToPtStr(1234567.25), "1234567.2500"); // no grouping
    EXPECT_EQ(FloatToPtStr(-0.00001), "0.0000");         // no minus before a zero
    for (const PtStrRow& row : kPtStrRows) {
        SCOPED_TRACE(row.text);
        EXPECT_DOUBLE_EQ(PtStrToFloat(row.text, 7), row.expected);
    }
    // Writing and reading back may lose at most half a unit of the fourth decimal, which is 5e-5.
    // The default of -1 is none of the values, so a failed parse cannot pass as a match.
    for (double v : {0.0, 210.0, 297.0, -1.5, 215.9, 1e9 + 0.25}) {
        SCOPED_TRACE(v);
        EXPECT_NEAR(PtStrToFloat(FloatToPtStr(v), -1), v, 5e-5);
    }
}

TEST(PointDecimalForm, FormatsAndParsesWithAPoint) {
    CheckPointDecimalForm();
}

// The same under a locale whose decimal separator is a comma.
TEST(PointDecimalForm, IgnoresADecimalCommaLocale) {
    const test::ScopedCLocale german("de_DE.UTF-8");
    if (!german.Active()) GTEST_SKIP() << "no de_DE.UTF-8 locale";
    // Proves that the comma is really in force. Without this check the test could pass under a
    // point locale and show nothing.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    CheckPointDecimalForm();
}

// A 100 x 50 bitmap whose pixel (x, y) has red x and green y.
TBitmap PositionBitmap() {
    // Each pixel has four bytes in the order blue, green, red, alpha. Both sides are below 256, so
    // a coordinate fits in one byte and each pixel tells where it came from.
    TBitmap b(100, 50);
    for (int y = 0; y < 50; ++y) {
        uint8_t* row = b.ScanLine(y);
        for (int x = 0; x < 100; ++x) {
            row[4 * x] = 0;
            row[4 * x + 1] = static_cast<uint8_t>(y);
            row[4 * x + 2] = static_cast<uint8_t>(x);
            row[4 * x + 3] = 255;
        }
    }
    return b;
}

// The graphic position shown at pixel (x, y) of a clipped bitmap.
TPoint SourceAt(const TBitmap& b, int x, int y) {
    // Undoes PositionBitmap: byte 2 is the x and byte 1 the y of the source pixel.
    const uint8_t* row = b.ScanLine(y);
    return {row[4 * x + 2], row[4 * x + 1]};
}

// ClipGraphic cuts without scaling and narrows the caller's rectangle to the part that gets drawn.
// Placed at (10,10) in a 190 x 190 rectangle, the 100 x 50 graphic narrows it to (10,10,110,60).
// Centred in 200 x 100 it moves in by (200 - 100) / 2 = 50 and (100 - 50) / 2 = 25. Centred in 40
// x 40 the offsets are -30 and -5, so drawing starts at graphic position (30,5).
TEST(ClipGraphic, PlacesCentresAndNarrows) {
    EnsureApplication();
    const TBitmap graphic = PositionBitmap();
    struct Row {
        const char* name;
        TRect rect;
        bool center;
        TRect narrowed;
        TPoint topLeftShows; // graphic position at the result's (0, 0)
    };
    const Row rows[] = {
        {"top-left corner", {0, 0, 40, 40}, false, {0, 0, 40, 40}, {0, 0}},
        {"centred shows the middle", {0, 0, 40, 40}, true, {0, 0, 40, 40}, {30, 5}},
        // (41 - 100) div 2 = -29 and (41 - 50) div 2 = -4: division truncates toward zero.
        {"centred, odd differences", {0, 0, 41, 41}, true, {0, 0, 41, 41}, {29, 4}},
        {"larger rectangle", {10, 10, 200, 200}, false, {10, 10, 110, 60}, {0, 0}},
        {"centred in larger", {0, 0, 200, 100}, true, {50, 25, 150, 75}, {0, 0}},
        {"partly outside", {-20, -10, 30, 30}, false, {-20, -10, 30, 30}, {0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A copy, because ClipGraphic changes the rectangle it is given and the table is constant.
        TRect r = row.rect;
        const std::unique_ptr<TBitmap> b = ClipGraphic(graphic, r, row.center);
        // Stops the test on null, as the lines below dereference the bitmap.
        ASSERT_TRUE(b);
        EXPECT_EQ(r, row.narrowed);
        EXPECT_EQ(b->GetWidth(), r.Width());
        EXPECT_EQ(b->GetHeight(), r.Height());
        EXPECT_EQ(b->GetPixelFormat(), pf32bit);
        EXPECT_EQ(SourceAt(*b, 0, 0), row.topLeftShows);
        // Together with the first pixel this rules out scaling: in the 41 x 41 case the corners
        // show (29,4) and (69,44), which are 40 apart in both directions.
        const TPoint last = SourceAt(*b, r.Width() - 1, r.Height() - 1);
        EXPECT_EQ(last,
                  Point(row.topLeftShows.X + r.Width() - 1, row.topLeftShows.Y + r.Height() - 1));
    }
}

// When there is nothing to draw the result is null and the rectangle comes back empty, so a caller
// can test either. Inverted rectangles count as empty, and centring must not turn an empty one
// into something drawable.
TEST(ClipGraphic, NothingForAnEmptyRectangleOrGraphic) {
    EnsureApplication();
    const TBitmap graphic = PositionBitmap();
    struct Row {
        const char* name;
        TRect rect;
        bool center;
    };
    const Row rows[] = {
        {"zero width", {10, 10, 10, 50}, false},
        {"zero width, centred", {10, 10, 10, 50}, true},
        {"zero height", {0, 20, 100, 20}, false},
        {"inverted", {50, 50, 10, 10}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TRect r = row.rect;
        EXPECT_EQ(ClipGraphic(graphic, r, row.center), nullptr);
        EXPECT_TRUE(r.IsEmpty());
    }
    TRect r{0, 0, 40, 40};
    // A default bitmap has no pixels, so even a good 40 x 40 rectangle must come back empty.
    EXPECT_EQ(ClipGraphic(TBitmap(), r, false), nullptr);
    EXPECT_TRUE(r.IsEmpty());
}

// A font holds an index into its surface's list, not the name itself. Setting a name looks it up
// first and appends it when it is new, so "ARIAL" gets the index of "Arial" and reads back in the
// spelling stored first.
TEST(MetaFontName, NamesLiveInTheSurfaceList) {
    TVQGraphicSurface surface;
    TVQTextObject* a = surface.NewObject<TVQTextObject>();
    TVQTextObject* b = surface.NewObject<TVQTextObject>();
    a->GetFont().SetName("Arial");
    b->GetFont().SetName("ARIAL"); // letter case ignored: one entry
    EXPECT_EQ(surface.GetFonts().Count(), 1);
    EXPECT_EQ(b->GetFont().GetNameId(), a->GetFont().GetNameId());
    EXPECT_EQ(b->GetFont().GetName(), "Arial");

    b->GetFont().SetName("Courier New");
    EXPECT_EQ(surface.GetFonts().Count(), 2);
    EXPECT_EQ(b->GetFont().GetNameId(), 1);
    EXPECT_EQ(b->GetFont().GetName(), "Courier New");

    // With two entries the valid ids are 0 and 1. The setter takes any number; the error comes
    // when the name is looked up.
    b->GetFont().SetNameId(2); // outside the list
    EXPECT_THROW(b->GetFont().GetName(), EListError);
    b->GetFont().SetNameId(-1);
    EXPECT_THROW(b->GetFont().GetName(), EListError);
}

// Assign carries the name over as text and registers it in the target's list. Copying the id would
// point to the wrong entry, or to none, as each surface numbers its own fonts.
TEST(MetaFontName, AssignRegistersTheNameInTheOwnSurface) {
    TVQGraphicSurface source, target;
    TVQTextObject* s = source.NewObject<TVQTextObject>();
    TVQTextObject* t = target.NewObject<TVQTextObject>();
    // This first name moves "Courier New" to id 1 in the source. Otherwise both surfaces would use
    // id 0 and a copied id would go unnoticed.
    s->GetFont().SetName("Times New Roman");
    s->GetFont().SetName("Courier New");
    s->GetFont().SetSize(12);
    s->GetFont().SetStyle(mfsItalic);
    s->GetFont().SetPixelsPerInch(300);
    s->GetFont().SetHeight(-50);
    s->GetFont().SetCharset(2);
    s->GetFont().SetPitch(mfpVariable);
    s->GetFont().SetColor(MetaColor(9, 8, 7));
    t->GetFont().Assign(s->GetFont());
    EXPECT_EQ(s->GetFont().GetNameId(), 1);
    EXPECT_EQ(t->GetFont().GetNameId(), 0); // the id of the target's own list
    EXPECT_EQ(t->GetFont().GetName(), "Courier New");
    EXPECT_EQ(target.GetFonts().Count(), 1);
    // Apart from the name id the bytes are the same.
    Bytes sb = Saved(s->GetFont()), tb = Saved(t->GetFont());
    // The name id starts at byte 12, after 4 + 1 + 3 + 4 bytes. The ids 1 and 0 differ in their
    // low byte alone, so clearing that byte is enough.
    sb[12] = tb[12] = 0;
    EXPECT_EQ(sb, tb);
}

// Without an owner there is no list to store a name in or read it from, so both calls raise.
TEST(MetaFontName, NeedsAUserOnASurface) {
    TVQMetaFont font(nullptr);
    EXPECT_THROW(font.SetName("Arial"), Exception);
    EXPECT_THROW(font.GetName(), Exception);
}

} // namespace
} // namespace vq
