// Conversions of reals to 32-bit integers used by every layout and writer: nearest with halves to
// even, truncation, and clamping, so that no conversion is undefined for huge values or NaN.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace vq {

// Truncates toward zero; values beyond the int32 range give its limits, NaN gives 0.
inline int32_t ClampToInt32(double value) {
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

inline int32_t ClampToInt32(int64_t value) {
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// Nearest integer, halves to the even neighbour, clamped as above. std::rint follows the current
// rounding mode, which the library never changes from round-to-nearest-even; g++ inlines it.
inline int32_t RoundToInt32(double value) {
    return ClampToInt32(std::rint(value));
}

// The same without the int32 limit (for intermediate values kept as reals).
inline double RoundHalfEven(double value) {
    return std::rint(value);
}

} // namespace vq
