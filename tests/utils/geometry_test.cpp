// Rectangle arithmetic, proportional scaling and point arrays: bounds, rotation, scaling.
#include "kolvex/utils/geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using vq::TPoint;
using vq::TPointArray;
using vq::TRect;

TEST(Rect, Arithmetic) {
    // Left and right are absolute edges, not a width: 110 - 10 makes a width of 100, and 70 - 20 a
    // height of 50.
    const TRect r{10, 20, 110, 70};
    const TRect margins{1, 2, 3, 4};
    EXPECT_EQ(vq::RectWidth(r), 100);
    EXPECT_EQ(vq::RectHeight(r), 50);
    // The second argument is the new top-left corner, not an offset. Width 100 and height 50 are
    // kept, so the far corner is -5 + 100 = 95 and 7 + 50 = 57.
    EXPECT_EQ(vq::MoveRect(r, {-5, 7}), (TRect{-5, 7, 95, 57}));
    // Each margin belongs to its own side: left and top are added (10 + 1, 20 + 2), right and
    // bottom subtracted (110 - 3, 70 - 4). Four different margins expose a mix-up of sides.
    EXPECT_EQ(vq::ReduceRect(r, margins), (TRect{11, 22, 107, 66}));
    EXPECT_EQ(vq::DiffRect(r, margins), (TRect{11, 22, 107, 66}));
    EXPECT_EQ(vq::IncreaseRect(r, margins), (TRect{9, 18, 113, 74}));
    // Increasing undoes reducing with the same margins as long as no edge meets the int32 limits.
    EXPECT_EQ(vq::IncreaseRect(vq::ReduceRect(r, margins), margins), r);
}

TEST(Rect, ArithmeticClampsInsteadOfOverflowing) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    // Both horizontal edges already lie on the limits, so 10 more units outward must leave them
    // there instead of wrapping to the other sign.
    EXPECT_EQ(vq::IncreaseRect({kMin, 0, kMax, 0}, {10, 0, 10, 0}), (TRect{kMin, 0, kMax, 0}));
    // The left edge moves to 100 as asked, while 100 + kMax does not fit and stays at kMax. A
    // clamped move therefore narrows the rectangle.
    EXPECT_EQ(vq::MoveRect({0, 0, kMax, 10}, {100, 0}), (TRect{100, 0, kMax, 10}));
}

struct ScaleCase {
    const char* name;
    TRect source;
    TRect target;
    // True places the scaled rectangle in the middle of the target, false at the target's top-left
    // corner.
    bool center;
    TRect expected;
};

TEST(ScaleRect, Proportions) {
    // The smaller of the two side factors applies to both sides. "shrinking" has 100 / 400 and 100
    // / 100, so 0.25 gives 100 x 25; centring adds (100 - 25) / 2 = 37.5, cut to 37, hence top 47
    // and bottom 72. A source without positive width and height collapses to the target's top-left
    // corner even when centring is on, whereas a zero-width target still centres the empty result:
    // 5 + 45 / 2 gives 27.
    const ScaleCase cases[] = {
        {"wide source centred", {0, 0, 100, 50}, {0, 0, 200, 200}, true, {0, 50, 200, 150}},
        {"wide source at top-left", {0, 0, 100, 50}, {0, 0, 200, 200}, false, {0, 0, 200, 100}},
        {"tall source centred", {0, 0, 50, 100}, {0, 0, 200, 200}, true, {50, 0, 150, 200}},
        {"same proportions", {5, 5, 15, 25}, {100, 100, 110, 120}, true, {100, 100, 110, 120}},
        {"shrinking", {0, 0, 400, 100}, {10, 10, 110, 110}, true, {10, 47, 110, 72}},
        // 30 x 100 / 200 = 15: the odd remainder of the centring truncates.
        {"odd centring offset", {0, 0, 30, 200}, {0, 0, 100, 100}, true, {42, 0, 57, 100}},
        // 3 x 5 / 2 = 7.5 rounds to the even 8; 1 x 5 / 2 = 2.5 rounds to 2.
        {"half rounds up to even", {0, 0, 3, 2}, {0, 0, 100, 5}, false, {0, 0, 8, 5}},
        {"half rounds down to even", {0, 0, 1, 2}, {0, 0, 100, 5}, false, {0, 0, 2, 5}},
        {"zero-width source", {10, 10, 10, 50}, {20, 30, 200, 200}, true, {20, 30, 20, 30}},
        {"zero-height source", {0, 0, 40, 0}, {20, 30, 200, 200}, false, {20, 30, 20, 30}},
        {"empty source", {0, 0, 0, 0}, {-5, -6, 10, 10}, true, {-5, -6, -5, -6}},
        {"inverted source", {10, 10, 0, 0}, {0, 0, 10, 10}, true, {0, 0, 0, 0}},
        {"zero-width target", {0, 0, 10, 10}, {5, 5, 5, 50}, true, {5, 27, 5, 27}},
        {"empty target", {0, 0, 10, 20}, {7, 8, 7, 8}, true, {7, 8, 7, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vq::ScaleRect(c.source, c.target, c.center), c.expected);
    }
}

TEST(Points, BoundsAndSize) {
    const TPointArray points{{3, 7}, {-2, 4}, {10, -1}, {0, 0}};
    // Right and bottom are the largest coordinates themselves, not one past them: the size is 10 -
    // (-2) = 12 by 7 - (-1) = 8, and a single point has size zero.
    EXPECT_EQ(vq::PointsRect(points), (TRect{-2, -1, 10, 7}));
    EXPECT_EQ(vq::PointsSize(points), (TPoint{12, 8}));
    EXPECT_EQ(vq::PointsRect({{5, 6}}), (TRect{5, 6, 5, 6}));
    // No points means size zero; a search that starts from extreme values must not leak them here.
    EXPECT_EQ(vq::PointsSize({}), (TPoint{0, 0}));
}

TEST(RotatePoints, QuarterTurnsMapTheSquareOntoItself) {
    // The mean of the corners is (5, 5), a whole point, so quarter turns about it can be compared
    // exactly. At 90 degrees an offset (dx, dy) becomes (dy, -dx): (-5, -5) turns into (-5, 5),
    // which is the point (0, 10).
    const TPointArray square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    struct Case {
        double angle;
        TPointArray expected;
    };
    // Angles are in degrees and may be negative or exceed a full turn: -90 equals 270, and 450
    // equals 90.
    const Case cases[] = {
        {0, square},
        // Counter-clockwise on screen: the top-left corner goes to the bottom-left.
        {90, {{0, 10}, {0, 0}, {10, 0}, {10, 10}}},
        {180, {{10, 10}, {0, 10}, {0, 0}, {10, 0}}},
        {270, {{10, 0}, {10, 10}, {0, 10}, {0, 0}}},
        {-90, {{10, 0}, {10, 10}, {0, 10}, {0, 0}}},
        {360, square},
        {450, {{0, 10}, {0, 0}, {10, 0}, {10, 10}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        // RotatePoints changes the array in place, so each case starts from a new copy.
        TPointArray points = square;
        vq::RotatePoints(points, c.angle);
        EXPECT_EQ(points, c.expected);
    }
}

TEST(RotatePoints, FortyFiveDegreesKeepsDistances) {
    TPointArray points{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    vq::RotatePoints(points, 45);
    // The corners lie 5 x sqrt(2) = 7.07 from the centre (5, 5). The tolerance leaves room for
    // rounding each turned coordinate to a whole number.
    for (const TPoint& p : points)
        EXPECT_NEAR(std::hypot(p.X - 5, p.Y - 5), 7.07, 0.5) << p.X << "," << p.Y;
    // The top-left corner (-5, -5 from the centre) turns to the left: (-7, 0).
    EXPECT_EQ(points[0], (TPoint{-2, 5}));
    // The offset (5, 5) turns to (7.07, 0), which rounds to (7, 0) and lands at (12, 5).
    EXPECT_EQ(points[2], (TPoint{12, 5}));
}

TEST(RotatePoints, CentreIsTheRoundedMean) {
    // Mean (0.5, 0.5) rounds to (0, 0) (halves to even), so the turn is about the origin.
    TPointArray points{{0, 0}, {1, 1}};
    // A centre rounded up to (1, 1) would instead give (2, 2) and (1, 1), so this result tells the
    // two roundings apart.
    vq::RotatePoints(points, 180);
    EXPECT_EQ(points, (TPointArray{{0, 0}, {-1, -1}}));
    TPointArray none;
    // An empty array has no mean to divide out and must come back empty.
    vq::RotatePoints(none, 90);
    EXPECT_TRUE(none.empty());
}

TEST(RotatePoints, HugeCoordinatesAreClamped) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    // The centre is (0, 0); turning (kMin, kMin) gives y = 2^31, beyond int32.
    TPointArray points{{kMin, kMin}, {kMax, kMax}};
    vq::RotatePoints(points, 90);
    EXPECT_EQ(points, (TPointArray{{kMin, kMax}, {kMax, -kMax}}));
    TPointArray nan{{1, 2}, {3, 4}};
    // With an angle that is not a number the turned offsets count as zero, so both points fall on
    // the centre, the mean (2, 3).
    vq::RotatePoints(nan, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(nan, (TPointArray{{2, 3}, {2, 3}}));
}

struct FitCase {
    const char* name;
    TPointArray points;
    TRect rect;
    // Proportional: one factor for both axes, placed from the top-left corner of rect.
    TPointArray scaled;
    // Each axis has its own factor, so the bounds fill rect.
    TPointArray stretched;
    // Moved only; the distances between the points stay as they were.
    TPointArray centred;
};

TEST(Points, ScaleStretchCenter) {
    // In the first case the bounds are 10 x 5 and the rectangle 20 x 20. Scaling takes the smaller
    // factor 2, stretching takes 2 and 4, and centring shifts by (20 - 10) / 2 = 5 and (20 - 5) /
    // 2 = 7.5, cut to 7. The second case shows that the bounds' own top-left corner is subtracted
    // first.
    const FitCase cases[] = {
        {"wide bounds into a square",
         {{0, 0}, {10, 5}},
         {100, 100, 120, 120},
         {{100, 100}, {120, 110}},
         {{100, 100}, {120, 120}},
         {{105, 107}, {115, 112}}},
        {"offset bounds",
         {{10, 10}, {20, 30}},
         {0, 0, 40, 40},
         {{0, 0}, {20, 40}},
         {{0, 0}, {40, 40}},
         {{15, 10}, {25, 30}}},
        // Zero-width bounds: the width factor takes the height's value.
        {"vertical line",
         {{5, 0}, {5, 10}},
         {0, 0, 100, 20},
         {{0, 0}, {0, 20}},
         {{0, 0}, {0, 20}},
         {{50, 5}, {50, 15}}},
        // A single point: both factors are zero, scaling leaves it alone, stretching moves it.
        {"single point", {{7, 8}}, {0, 0, 10, 10}, {{7, 8}}, {{0, 0}}, {{5, 5}}},
        // 3 x 2.5 = 7.5 rounds to 8, 1 x 2.5 = 2.5 rounds to 2.
        {"halves to even",
         {{0, 0}, {1, 0}, {3, 0}, {4, 4}},
         {0, 0, 10, 10},
         {{0, 0}, {2, 0}, {8, 0}, {10, 10}},
         {{0, 0}, {2, 0}, {8, 0}, {10, 10}},
         {{3, 3}, {4, 3}, {6, 3}, {7, 7}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All three functions work in place, so each gets its own copy of the points.
        TPointArray scaled = c.points, stretched = c.points, centred = c.points;
        vq::ScalePoints(scaled, c.rect);
        vq::StretchPoints(stretched, c.rect);
        vq::CenterPoints(centred, c.rect);
        EXPECT_EQ(scaled, c.scaled);
        EXPECT_EQ(stretched, c.stretched);
        EXPECT_EQ(centred, c.centred);
    }
}

} // namespace
