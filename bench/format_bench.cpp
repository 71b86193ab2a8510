// Number display texts per second: plain patterns ("#,##0.00", "0", "#,##0") through
// FormatFloat, which takes the short path, against the general pattern formatter it replaces,
// over the balances of the customer list's range; a pattern with sections, the general form and
// short dates for comparison.
#include "kolvex/platform/formatdate.h"
#include "kolvex/platform/formatnumber.h"
#include "kolvex/platform/formatnumber_p.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

const std::vector<double>& Balances() {
    static const std::vector<double> values = [] {
        std::mt19937_64 random(1);
        std::uniform_int_distribution<std::int64_t> cents(-5000000, 50000000);
        std::vector<double> v;
        for (int i = 0; i < 4096; ++i)
            v.push_back(static_cast<double>(cents(random)) / 100);
        return v;
    }();
    return values;
}

const vq::TFormatSettings& Settings() {
    static const vq::TFormatSettings fs = vq::TFormatSettings::Create("en_US");
    return fs;
}

void Doubles(benchmark::State& state, const char* pattern, bool General) {
    const std::vector<double>& values = Balances();
    size_t i = 0, bytes = 0;
    for (auto _ : state) {
        const double v = values[i++ & 4095];
        bytes += General ? vq::detail::FormatFloatGeneral(pattern, v, Settings()).size()
                         : vq::FormatFloat(pattern, v, Settings()).size();
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void Integers(benchmark::State& state, const char* pattern, bool General) {
    std::int64_t v = 1, bytes = 0;
    for (auto _ : state) {
        v = v * 6364136223846793005 + 1442695040888963407;
        const std::int64_t shown = v >> 40;
        bytes += static_cast<std::int64_t>(
            General ? vq::detail::FormatFloatGeneral(pattern, shown, Settings()).size()
                    : vq::FormatFloat(pattern, shown, Settings()).size());
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

// Dates of the customer list's range by the locale's short format, for scale.
void ShortDates(benchmark::State& state) {
    double day = 20000;
    size_t bytes = 0;
    for (auto _ : state) {
        day = day >= 46000 ? 20000 : day + 1;
        bytes += vq::FormatDateTime(Settings().ShortDateFormat, day, Settings()).size();
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

// The general form of a float field without a format (15 significant digits).
void GeneralForm(benchmark::State& state) {
    const std::vector<double>& values = Balances();
    size_t i = 0, bytes = 0;
    for (auto _ : state)
        bytes += vq::FloatToStrF(values[i++ & 4095], vq::ffGeneral, 15, 0, Settings()).size();
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

BENCHMARK(ShortDates);
BENCHMARK(GeneralForm);
BENCHMARK_CAPTURE(Doubles, grouped_two_decimals, "#,##0.00", false);
BENCHMARK_CAPTURE(Doubles, grouped_two_decimals_general, "#,##0.00", true);
BENCHMARK_CAPTURE(Doubles, whole, "0", false);
BENCHMARK_CAPTURE(Doubles, whole_general, "0", true);
BENCHMARK_CAPTURE(Doubles, sections, "#,##0.00;(#,##0.00);-", false);
BENCHMARK_CAPTURE(Integers, grouped, "#,##0", false);
BENCHMARK_CAPTURE(Integers, grouped_general, "#,##0", true);

} // namespace
