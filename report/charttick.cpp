// Round tick steps for chart axes.
#include "kolvex/report/charttick.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vq {

namespace {

// m × 10^e, computed so that a negative exponent divides by an exact power of ten (so 0.1 is
// the double nearest to a tenth, not 1 × 0.1000000000000000055...).
double Scaled(double m, int e) {
    const double p = std::pow(10.0, std::abs(e));
    return e >= 0 ? m * p : m / p;
}

} // namespace

TVQAxisTicks ChartAxisTicks(double minimum, double maximum, int32_t height, int32_t minSpacing) {
    if (!std::isfinite(minimum)) minimum = 0;
    if (!std::isfinite(maximum)) maximum = 0;
    if (minimum > maximum) std::swap(minimum, maximum);
    double lo = std::min(minimum, 0.0);
    double hi = std::max(maximum, 0.0);
    if (lo == hi) hi = 1;
    // At least two ticks (both ends), more as the height allows.
    const int32_t maxIntervals = std::max<int32_t>(1, height / std::max<int32_t>(1, minSpacing));
    const double span = hi - lo;
    int e = static_cast<int>(std::floor(std::log10(span / maxIntervals)));
    TVQAxisTicks ticks;
    for (;; ++e) {
        bool found = false;
        for (const int m : {1, 2, 5}) {
            const double step = Scaled(m, e);
            // A quotient a rounding error above or below a whole number counts as that number.
            const double first = std::floor(lo / step + 1e-9);
            const double last = std::ceil(hi / step - 1e-9);
            if (last - first <= maxIntervals) {
                ticks.Step = step;
                ticks.Values.clear();
                for (double i = first; i <= last; ++i)
                    ticks.Values.push_back(Scaled(m * i, e));
                found = true;
                break;
            }
        }
        if (found) break;
    }
    ticks.Low = ticks.Values.front();
    ticks.High = ticks.Values.back();
    return ticks;
}

std::string FormatTickValue(double value) {
    if (value == 0) return "0";
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace vq
