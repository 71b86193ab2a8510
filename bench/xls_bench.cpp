// Spreadsheet export speed, memory and size: the customer list of the shared benchmark data
// (100,000 customers, 1,961 pages) exported as .xls and as .xlsx, a sheet per page and all in
// one sheet, beside the PDF export of the same pages: time, pages per second, the process's memory
// before and at its peak during the export (the prepared pages included), and the file's size.
// Run one format per process (--benchmark_filter) for peaks that earlier runs do not raise.
// KOLVEX_BENCH_DB names the database made by make_customers.py.
#include "customerlist.h"

#include "kolvex/filters/pdf/pdffilter.h"
#include "kolvex/filters/xls/xlsfilter.h"
#include "kolvex/metafile/graphicobjects.h"
#include "kolvex/platform/application.h"
#include "kolvex/platform/stream.h"
#include "kolvex/utils/tempfiles.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>

namespace {

using namespace vq;

// VmHWM (the peak) or VmRSS (now) of the process, in MiB.
double RssMb(const char* AField = "VmHWM:") {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(AField, 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

std::string Database() {
    const char* db = std::getenv("KOLVEX_BENCH_DB");
    return db ? db : "/tmp/kolvex-bench/customers.db";
}

TVQGraphicStorage& Prepared(long rows) {
    static std::map<long, std::unique_ptr<TVQGraphicStorage>> stores;
    auto& s = stores[rows];
    if (!s) {
        EnsureApplication();
        s = std::make_unique<TVQGraphicStorage>();
        bench::BuildCustomerList(Database(), rows, *s);
    }
    return *s;
}

int64_t FileSize(const std::string& name) {
    TFileStream f(name, fmOpenRead | fmShareDenyNone);
    return f.GetSize();
}

// 0 .xls, 1 .xlsx, 2 PDF.
std::unique_ptr<TVQCustomSaveFilter> NewFilter(int AFormat, bool AOneSheet) {
    std::unique_ptr<TVQCustomSaveFilter> filter;
    if (AFormat == 2) {
        filter = std::make_unique<TVQPDFFilter>();
    } else {
        auto xls =
            AFormat == 0 ? std::make_unique<TVQXLSFilter>() : std::make_unique<TVQXLSXFilter>();
        xls->SetOptions(AOneSheet ? TVQXLSFilterOptions{foFindValueCells, foOneSheetOnly}
                                  : TVQXLSFilterOptions{foFindValueCells});
        filter = std::move(xls);
    }
    filter->SetShowProgress(false);
    return filter;
}

void BM_SpreadsheetExport(benchmark::State& state) {
    const long rows = state.range(0);
    const int format = static_cast<int>(state.range(1));
    const bool oneSheet = state.range(2) != 0;
    TVQGraphicStorage& store = Prepared(rows);
    const std::string out = GetTempFileName();
    RegisterTempFile(out);
    double peak = 0, before = -1;
    for (auto _ : state) {
        ResetPeak();
        // The first run's start: later ones start with what the allocator kept.
        if (before < 0) before = RssMb("VmRSS:");
        auto filter = NewFilter(format, oneSheet);
        filter->SetFileName(out);
        filter->FilterPages(&store);
        filter.reset();
        peak = std::max(peak, RssMb());
    }
    state.counters["pages"] = store.GetPageCount();
    state.counters["peak_rss_mb"] = peak;
    state.counters["rss_before_mb"] = before;
    state.counters["file_MB"] = static_cast<double>(FileSize(out)) / 1e6;
    state.counters["pages_per_s"] =
        benchmark::Counter(store.GetPageCount(), benchmark::Counter::kIsIterationInvariantRate);
    DeleteFile(out);
    UnregisterTempFile(out);
}
BENCHMARK(BM_SpreadsheetExport)
    ->Args({100000, 0, 0})
    ->Args({100000, 0, 1})
    ->Args({100000, 1, 0})
    ->Args({100000, 1, 1})
    ->Args({100000, 2, 0})
    ->ArgNames({"rows", "format", "one_sheet"})
    ->UseRealTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace
