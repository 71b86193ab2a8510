// Value types: rectangle intersection and the resolution of system colours.
#include "kolvex/platform/types.h"

#include <gtest/gtest.h>

namespace vq {
namespace {

struct IntersectRow {
    const char* Name;
    TRect A, B, Expected;
    bool NonEmpty;
};

TEST(Rects, Intersection) {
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
        TRect r{1, 2, 3, 4};
        EXPECT_EQ(IntersectRect(r, row.A, row.B), row.NonEmpty);
        EXPECT_EQ(r, row.Expected);
    }
}

TEST(Rects, ExtremeExtentsClampInsteadOfOverflowing) {
    const TRect wide{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    EXPECT_EQ(wide.Width(), INT32_MAX);
    EXPECT_EQ(wide.Height(), INT32_MAX);
    const TRect inverted{INT32_MAX, 0, INT32_MIN, 10};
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
