// Value axes of charts: the range widened to round steps of 1, 2 or 5 times a power of ten, as
// many ticks as fit the axis's height.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vq {

struct TVQAxisTicks {
    double Low = 0;  // the axis's first tick
    double High = 1; // its last tick
    double Step = 1;
    std::vector<double> Values; // Low, Low + Step, ..., High
};

// Ticks for values from minimum to maximum on an axis of the given height (pixels) with at
// least minSpacing pixels between ticks. Zero is always on the axis (bars grow from it); an
// empty or all-zero range gives 0..1, and non-finite bounds count as 0.
TVQAxisTicks ChartAxisTicks(double minimum, double maximum, int32_t height, int32_t minSpacing);

// A tick value as the shortest text that reads back as it (no locale), "-0" as "0".
std::string FormatTickValue(double value);

} // namespace vq
