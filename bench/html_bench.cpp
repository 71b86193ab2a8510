// HTML export speed: the customer list of the shared benchmark data (10,000 and 100,000
// customers) exported as one document and as one document per page, in pages and megabytes per
// second. KOLVEX_BENCH_DB names the database made by make_customers.py.
#include "customerlist.h"

#include "kolvex/filters/html/htmlfilter.h"
#include "kolvex/platform/application.h"
#include "kolvex/platform/stream.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

using namespace vq;

TVQGraphicStorage& Prepared(long rows) {
    EnsureApplication();
    return bench::PreparedCustomerList(rows);
}

void BM_HTMLExport(benchmark::State& state) {
    const long rows = state.range(0);
    const auto style = static_cast<TVQHTMLDocumentStyle>(state.range(1));
    TVQGraphicStorage& store = Prepared(rows);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kolvex-html-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    for (auto _ : state) {
        TVQHTMLFilter filter;
        filter.SetShowProgress(false);
        filter.SetDocumentStyle(style);
        filter.SetFileName((dir / "list.htm").string());
        filter.FilterPages(&store);
    }
    double bytes = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        bytes += static_cast<double>(e.file_size());
    std::filesystem::remove_all(dir);
    state.counters["pages_per_s"] =
        benchmark::Counter(store.GetPageCount(), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["MB_per_s"] =
        benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["html_MB"] = bytes / 1e6;
}
BENCHMARK(BM_HTMLExport)
    ->Args({10000, dsCSS2})
    ->Args({10000, dsOldStyle})
    ->Args({100000, dsCSS2})
    ->ArgNames({"rows", "style"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
