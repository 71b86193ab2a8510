// Conversions of reals to int32: halves to even, truncation, clamping and NaN.
#include "kolvex/utils/internal/rounding.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// One input with both results: rounded is for RoundToInt32, truncated for ClampToInt32.
struct RealCase {
    const char* name;
    double value;
    int32_t rounded;
    int32_t truncated;
};

// Halves go to the even neighbour: 1.5 gives 2 and 2.5 gives 2 as well. The value just below half
// catches rounding done as floor(x + 0.5), because that sum is already 1.0 in double arithmetic.
TEST(Rounding, RoundAndClamp) {
    const RealCase cases[] = {
        {"zero", 0.0, 0, 0},
        {"half down to even", 0.5, 0, 0},
        {"one and a half up to even", 1.5, 2, 1},
        {"two and a half down to even", 2.5, 2, 2},
        {"negative half", -0.5, 0, 0},
        {"negative one and a half", -1.5, -2, -1},
        {"negative two and a half", -2.5, -2, -2},
        {"just below half", 0.49999999999999994, 0, 0},
        {"ordinary", 7.6, 8, 7},
        {"negative ordinary", -7.6, -8, -7},
        {"largest int32", 2147483647.0, kMax, kMax},
        {"half below largest", 2147483646.5, 2147483646, 2147483646},
        {"above int32", 2147483647.6, kMax, kMax},
        {"smallest int32", -2147483648.0, kMin, kMin},
        {"below int32", -2147483649.0, kMin, kMin},
        {"huge", 1e300, kMax, kMax},
        {"huge negative", -1e300, kMin, kMin},
        {"infinity", kInf, kMax, kMax},
        {"negative infinity", -kInf, kMin, kMin},
        {"not a number", kNaN, 0, 0},
    };
    for (const auto& c : cases) {
        // Names the failing row, since the checks themselves show only numbers.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vq::RoundToInt32(c.value), c.rounded);
        EXPECT_EQ(vq::ClampToInt32(c.value), c.truncated);
    }
}

TEST(Rounding, ClampsInt64) {
    // The low 32 bits of 2^40 are all zero, so a plain cast would give 0 instead of the limit.
    EXPECT_EQ(vq::ClampToInt32(int64_t{1} << 40), kMax);
    EXPECT_EQ(vq::ClampToInt32(-(int64_t{1} << 40)), kMin);
    EXPECT_EQ(vq::ClampToInt32(int64_t{-123}), -123);
    // Widened before the addition, so the sum does not overflow. One above the largest int32 must
    // stay there and not wrap to the smallest.
    EXPECT_EQ(vq::ClampToInt32(int64_t{kMax} + 1), kMax);
}

} // namespace
