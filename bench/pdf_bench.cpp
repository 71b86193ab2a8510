// PDF export speed and memory: the customer list of the shared benchmark data (10,000 and
// 100,000 customers) prepared onto pages and exported, in pages and megabytes per second, with
// the peak memory of the whole run; export alone with one and with several composing threads.
// KOLVEX_BENCH_DB names the database made by make_customers.py (100,000 rows or more).
#include "customerlist.h"

#include "kolvex/filters/pdf/pdffilter.h"
#include "kolvex/platform/application.h"
#include "kolvex/platform/stream.h"
#include "kolvex/utils/tempfiles.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <map>

namespace {

using namespace vq;

double PeakRssMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Stores of the list, made once per size.
TVQGraphicStorage& Prepared(long rows) {
    EnsureApplication();
    return bench::PreparedCustomerList(rows);
}

int64_t FileSize(const std::string& name) {
    TFileStream f(name, fmOpenRead | fmShareDenyNone);
    return f.GetSize();
}

void Export(TVQGraphicStorage& store, const std::string& out, int threads) {
    TVQPDFFilter filter;
    filter.SetShowProgress(false);
    filter.SetThreads(threads);
    filter.SetFileName(out);
    filter.FilterPages(&store);
}

void BM_PDFExport(benchmark::State& state) {
    const long rows = state.range(0);
    const int threads = static_cast<int>(state.range(1));
    TVQGraphicStorage& store = Prepared(rows);
    const std::string out = GetTempFileName();
    RegisterTempFile(out);
    for (auto _ : state)
        Export(store, out, threads);
    const double bytes = static_cast<double>(FileSize(out));
    state.counters["pages"] = store.GetPageCount();
    state.counters["pages_per_s"] =
        benchmark::Counter(store.GetPageCount(), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["MB_per_s"] =
        benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["pdf_MB"] = bytes / 1e6;
    DeleteFile(out);
    UnregisterTempFile(out);
}
BENCHMARK(BM_PDFExport)
    ->Args({10000, 1})
    ->Args({10000, 0})
    ->Args({100000, 1})
    ->Args({100000, 0})
    ->ArgNames({"rows", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The data walk, the recording onto pages, the store and the export, with the peak memory of
// each run.
void BM_PrepareAndExportPDF(benchmark::State& state) {
    const long rows = state.range(0);
    EnsureApplication();
    const std::string out = GetTempFileName();
    RegisterTempFile(out);
    double peak = 0, pages = 0;
    for (auto _ : state) {
        ResetPeak();
        auto* store = new TVQGraphicStorage();
        bench::BuildCustomerList(bench::BenchDatabase(), rows, *store);
        Export(*store, out, 0);
        pages = store->GetPageCount();
        store->Unlink(nullptr);
        peak = PeakRssMb();
    }
    const double bytes = static_cast<double>(FileSize(out));
    state.counters["pages_per_s"] =
        benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["MB_per_s"] =
        benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_rss_mb"] = peak;
    DeleteFile(out);
    UnregisterTempFile(out);
}
BENCHMARK(BM_PrepareAndExportPDF)
    ->Arg(10000)
    ->Arg(100000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
