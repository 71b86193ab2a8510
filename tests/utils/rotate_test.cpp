// Rotated bitmaps (sizes, exact quarter turns, transparency) and the bounds of turned text.
#include "kolvex/platform/canvas.h"
#include "kolvex/utils/auxbitmap.h"
#include "kolvex/utils/geometry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// Every pixel names its own position: blue = x, green = y.
std::unique_ptr<vq::TBitmap> NumberedBitmap(int32_t w, int32_t h) {
    auto bitmap = vq::NewBitmap(w, h);
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = bitmap->ScanLine(y);
        for (int32_t x = 0; x < w; ++x) {
            // Positions are stored in one byte each, so sides above 256 would repeat values and
            // make pixels ambiguous.
            row[4 * x] = static_cast<uint8_t>(x);
            row[4 * x + 1] = static_cast<uint8_t>(y);
            // The same red value everywhere marks a pixel as copied from the source, even where
            // its position reads 0, 0.
            row[4 * x + 2] = 0x55;
            row[4 * x + 3] = 0xFF;
        }
    }
    return bitmap;
}

struct SourcePixel {
    int32_t x, y;
};

// Where destination pixel (i, j) of a quarter turn comes from, for a w x h source.
using QuarterMap = std::function<SourcePixel(int32_t i, int32_t j, int32_t w, int32_t h)>;

struct QuarterCase {
    const char* name;
    double angle;
    // True for odd quarter turns, where a w x h source gives an h x w result.
    bool swapsSides;
    QuarterMap from;
};

TEST(RotatedBitmap, QuarterTurnsAreExactPermutations) {
    // Each map runs backwards, from a destination pixel to its source.
    const QuarterCase turns[] = {
        {"0", 0, false,
         [](int32_t i, int32_t j, int32_t, int32_t) {
             return SourcePixel{i, j};
         }},
        // Counter-clockwise: the source's top-right corner comes to the top-left.
        {"90", 90, true,
         [](int32_t i, int32_t j, int32_t w, int32_t) {
             // For a 20 x 10 source the result is 10 x 20, and its pixel (0, 0) comes from (19,
             // 0).
             return SourcePixel{w - 1 - j, i};
         }},
        {"180", 180, false,
         [](int32_t i, int32_t j, int32_t w, int32_t h) {
             return SourcePixel{w - 1 - i, h - 1 - j};
         }},
        {"270", 270, true,
         [](int32_t i, int32_t j, int32_t, int32_t h) {
             // For a 20 x 10 source the pixel (0, 0) comes from (0, 9), the bottom-left corner.
             return SourcePixel{j, h - 1 - i};
         }},
        {"-90", -90, true,
         [](int32_t i, int32_t j, int32_t, int32_t h) {
             return SourcePixel{j, h - 1 - i};
         }},
        {"450", 450, true,
         [](int32_t i, int32_t j, int32_t w, int32_t) {
             return SourcePixel{w - 1 - j, i};
         }},
    };
    // Even sides have their centre between two pixels and odd ones on a pixel, so both kinds are
    // tried; a slip of half a pixel would show in one of them. The last two sizes are a single
    // pixel and a single column.
    const std::pair<int32_t, int32_t> sizes[] = {{20, 10}, {21, 11}, {10, 10}, {1, 1}, {1, 7}};
    for (const auto& [w, h] : sizes) {
        const auto source = NumberedBitmap(w, h);
        for (const auto& turn : turns) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " by " + turn.name);
            const auto rotated = vq::RotatedBitmap(*source, turn.angle);
            ASSERT_EQ(rotated->GetWidth(), turn.swapsSides ? h : w);
            ASSERT_EQ(rotated->GetHeight(), turn.swapsSides ? w : h);
            for (int32_t j = 0; j < rotated->GetHeight(); ++j) {
                const uint8_t* row = rotated->ScanLine(j);
                for (int32_t i = 0; i < rotated->GetWidth(); ++i) {
                    const SourcePixel p = turn.from(i, j, w, h);
                    // Assertions that stop the test keep one wrong turn from reporting every
                    // pixel.
                    ASSERT_EQ(row[4 * i], p.x) << "at " << i << "," << j;
                    ASSERT_EQ(row[4 * i + 1], p.y) << "at " << i << "," << j;
                }
            }
        }
    }
}

TEST(RotatedBitmap, OtherAnglesKeepTheCentre) {
    const auto source = NumberedBitmap(21, 11);
    for (double angle : {30.0, 45.0, 135.0, -60.0}) {
        SCOPED_TRACE(angle);
        const auto rotated = vq::RotatedBitmap(*source, angle);
        // The turned corner pixels span the new size.
        vq::TPointArray corners{{0, 0}, {20, 0}, {20, 10}, {0, 10}};
        vq::RotatePoints(corners, angle);
        const vq::TPoint size = vq::PointsSize(corners);
        // The corners are pixel positions, so their distance is one less than the number of
        // pixels. At 45 degrees they span x from -1 to 21 and y from -6 to 16, a size of 22 x 22,
        // and the bitmap is 23 x 23.
        ASSERT_EQ(rotated->GetWidth(), size.X + 1);
        ASSERT_EQ(rotated->GetHeight(), size.Y + 1);
        // Odd sizes: the centre pixel of the result is the centre pixel of the source.
        if (rotated->GetWidth() % 2 == 1 && rotated->GetHeight() % 2 == 1) {
            // With an even side no single pixel is the centre, so such results are left out. In
            // the 23 x 23 result the centre is (11, 11) and must hold source pixel (10, 5), the
            // middle of 21 x 11.
            const uint8_t* row = rotated->ScanLine(rotated->GetHeight() / 2);
            EXPECT_EQ(row[4 * (rotated->GetWidth() / 2)], 10);
            EXPECT_EQ(row[4 * (rotated->GetWidth() / 2) + 1], 5);
        }
        // Corners of the result lie outside the turned source: the source's top-left pixel.
        EXPECT_EQ(rotated->ScanLine(0)[0], 0);
        EXPECT_EQ(rotated->ScanLine(0)[1], 0);
    }
}

TEST(RotatedBitmap, KeepsTransparencySettings) {
    auto source = NumberedBitmap(4, 2);
    source->SetTransparent(true);
    // None of the three settings is part of the pixels, so the rotation has to carry them over
    // separately.
    source->SetTransparentColor(vq::clFuchsia);
    source->SetTransparentMode(vq::tmFixed);
    const auto rotated = vq::RotatedBitmap(*source, 90);
    EXPECT_TRUE(rotated->GetTransparent());
    EXPECT_EQ(rotated->GetTransparentColor(), vq::clFuchsia);
    EXPECT_EQ(rotated->GetTransparentMode(), vq::tmFixed);
    EXPECT_EQ(rotated->GetPixelFormat(), vq::pf32bit);
}

TEST(RotatedBitmap, EmptySourceGivesEmptyBitmap) {
    vq::TBitmap empty;
    const auto rotated = vq::RotatedBitmap(empty, 90);
    // An empty source gives an empty bitmap object, not a null pointer, so callers can use the
    // result without a null test.
    ASSERT_NE(rotated, nullptr);
    EXPECT_TRUE(rotated->Empty());
}

TEST(RotateBitmap, FillsTheWholeDestination) {
    const auto source = NumberedBitmap(3, 3);
    // Here the caller fixes the size of the destination, unlike RotatedBitmap, which derives it
    // from the angle.
    vq::TBitmap dest(5, 5);
    vq::RotateBitmap(*source, dest, 0);
    // The 3 x 3 source sits in the middle; the border takes the source's top-left pixel.
    for (int32_t j = 0; j < 5; ++j) {
        for (int32_t i = 0; i < 5; ++i) {
            // The margin is (5 - 3) / 2 = 1 on each side, so destination pixel (i, j) shows source
            // pixel (i - 1, j - 1).
            const bool inside = i >= 1 && i <= 3 && j >= 1 && j <= 3;
            const uint8_t* px = dest.ScanLine(j) + 4 * i;
            EXPECT_EQ(px[0], inside ? i - 1 : 0) << i << "," << j;
            EXPECT_EQ(px[1], inside ? j - 1 : 0) << i << "," << j;
            // Checked in the border as well: zeros in blue and green alone could also come from
            // pixels that were never written.
            EXPECT_EQ(px[2], 0x55);
        }
    }
}

TEST(TextBounds, TurnsTheMeasuredBox) {
    vq::TFont font;
    font.SetName("Arial");
    font.SetSize(12);
    const vq::AnsiString text = "Quarterly total ";
    // The expected box is measured on a canvas with the same font, because text sizes depend on
    // the fonts installed.
    vq::TBitmap probe(1, 1);
    probe.Canvas().Font().Assign(font);
    const int32_t w = probe.Canvas().TextWidth(text);
    const int32_t h = probe.Canvas().TextHeight(text);
    // With equal sides the swap at 90 degrees could not be noticed.
    ASSERT_GT(w, h);
    EXPECT_EQ(vq::TextBounds(text, font, 0), (vq::TPoint{w, h}));
    EXPECT_EQ(vq::TextBounds(text, font, 90), (vq::TPoint{h, w}));
    EXPECT_EQ(vq::TextBounds(text, font, 180), (vq::TPoint{w, h}));
    const vq::TPoint turned = vq::TextBounds(text, font, 45);
    // At 45 degrees each side of the turned box is w x cos 45 + h x sin 45, thus (w + h) x 0.7071
    // in both directions. The tolerance covers rounding to whole pixels.
    EXPECT_NEAR(turned.X, (w + h) * 0.7071, 1.5);
    EXPECT_NEAR(turned.Y, (w + h) * 0.7071, 1.5);
    // Only the width is fixed for an empty text; its height is left open.
    EXPECT_EQ(vq::TextBounds("", font, 0).X, 0);
}

} // namespace
