// Page store speed and memory: pages of about 200 objects added, saved in format 3 (against a
// plain copy of the swap file) and in format 2, loaded, and paged through; peak memory for
// 1,000 and 10,000 pages shows the cache keeps it flat.
#include "kolvex/metafile/storage.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/application.h"
#include "kolvex/platform/stream.h"
#include "kolvex/utils/tempfiles.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace vq;

// Peak resident memory (VmHWM) in MiB; ResetPeak makes the kernel start it again from now.
double PeakRssMb() {
    // The value follows the six characters of "VmHWM:"; std::stod skips the blanks before the
    // number and stops at the unit after it. The kernel reports kB, so 204800 becomes 200. The
    // result is 0 when the file cannot be read or has no such line.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}
// Memory resident at this moment, not the peak; BM_StorageAdd takes it as the baseline its growth
// is measured from.
double RssMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}
void ResetPeak() {
    // The temporary stream is destroyed at the end of this statement, so the write has reached the
    // kernel before the function returns. If the file cannot be opened, the write is silently
    // dropped and the peak keeps its earlier value.
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A list-report page: 150 texts, 30 rules, 10 frames and 10 fills.
const TVQGraphicSurface& TemplatePage() {
    // Built by the lambda on the first call and kept for the process; every later call returns the
    // same page.
    static std::unique_ptr<TVQGraphicSurface> page = [] {
        EnsureApplication();
        auto s = std::make_unique<TVQGraphicSurface>();
        s->SetWidth(794);
        s->SetHeight(1123);
        s->SetOrientation(1);
        s->SetPaperWidth(210);
        s->SetPaperHeight(297);
        // Five columns 140 apart and thirty rows 34 apart: text 7 falls in column 2 of row 1, at
        // (320, 74). The multiplier varies the digits, and the remainder keeps the number below
        // 100000: i = 13 gives 102947, printed as 2947.
        for (int i = 0; i < 150; ++i)
            s->TextOut(40 + (i % 5) * 140, 40 + (i / 5) * 34,
                       "Customer " + std::to_string(i * 7919 % 100000));
        // Each rule lies 30 below the top of its text row; the last, at 70 + 29 * 34 = 1056, still
        // fits the height of 1123.
        for (int i = 0; i < 30; ++i) {
            s->MoveTo(40, 70 + i * 34);
            s->LineTo(750, 70 + i * 34);
        }
        for (int i = 0; i < 10; ++i) {
            s->Rectangle(30, 30 + i * 100, 760, 120 + i * 100);
            s->FillRect(Rect(31, 31 + i * 100, 60, 60 + i * 100));
        }
        return s;
    }();
    return *page;
}

// Draws the shared template into a fresh surface, so the caller may own and change the result; the
// PageNo macro is what differs from page to page.
std::shared_ptr<TVQGraphicSurface> NewPage(int number) {
    auto page = std::make_shared<TVQGraphicSurface>();
    const TVQGraphicSurface& t = TemplatePage();
    page->SetWidth(t.GetWidth());
    page->SetHeight(t.GetHeight());
    page->Draw(0, 0, t);
    page->GetMacros().SetValue("PageNo", std::to_string(number));
    return page;
}

// Stores of n pages and their format-3 files, built once per size.
struct Fixture {
    std::unique_ptr<TVQGraphicStorage> Store;
    std::string File;
};
// A null Store marks a size not built yet. Map references survive later insertions, so a benchmark
// can hold its fixture while other sizes are added. Benchmarks of the same size share one store
// and must leave its settings as they found them.
Fixture& Prepared(int n) {
    static std::map<int, Fixture> fixtures;
    Fixture& f = fixtures[n];
    if (!f.Store) {
        f.Store = std::make_unique<TVQGraphicStorage>();
        for (int i = 0; i < n; ++i)
            f.Store->Add(NewPage(i + 1));
        f.File = GetTempFileName();
        RegisterTempFile(f.File);
        f.Store->SaveToFile(f.File);
    }
    return f;
}

void BM_StorageAdd(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    // Builds the template now, so that its cost falls neither into the first timed pass nor into
    // the memory baseline.
    TemplatePage();
    double peak = 0, growth = 0, swapBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double before = RssMb();
        ResetPeak();
        auto store = std::make_unique<TVQGraphicStorage>();
        state.ResumeTiming();
        for (int i = 0; i < n; ++i) {
            // Building the page is kept off the clock; only the Add call is timed.
            state.PauseTiming();
            auto page = NewPage(i + 1);
            state.ResumeTiming();
            // Moving hands over the only reference, so the benchmark itself keeps no page alive to
            // inflate the peak.
            store->Add(std::move(page));
        }
        // Reading the figures and destroying the store are untimed. The swap size has to be read
        // before the reset, and the peak before anything else can raise it.
        state.PauseTiming();
        peak = PeakRssMb();
        growth = peak - before;
        swapBytes = static_cast<double>(store->GetSwapFileSize());
        store.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
    // This counter kind multiplies by the iterations before dividing by the time: 1000 pages over
    // 20 passes in 2 s give 10,000 pages/s.
    state.counters["pages_per_s"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_rss_mb"] = peak;
    state.counters["peak_growth_mb"] = growth;
    state.counters["swap_bytes_per_page"] = swapBytes / n;
}
BENCHMARK(BM_StorageAdd)->Arg(1000)->Unit(benchmark::kMillisecond);
// One fixed pass, so the library does not repeat the large run to fill its minimum time.
BENCHMARK(BM_StorageAdd)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StorageSaveFormat3(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Fixture& f = Prepared(n);
    const std::string out = GetTempFileName();
    RegisterTempFile(out);
    for (auto _ : state)
        f.Store->SaveToFile(out);
    // Counts the swap file's size, not the size of the file written; BM_SwapFileCopy uses the same
    // figure, so the two byte rates compare directly.
    state.SetBytesProcessed(state.iterations() * f.Store->GetSwapFileSize());
    state.counters["pages_per_s"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
    DeleteFile(out);
    UnregisterTempFile(out);
}
BENCHMARK(BM_StorageSaveFormat3)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// What format 3 is measured against: a file of the same pages copied as it is (the swap file
// itself has no name in the folder).
void BM_SwapFileCopy(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Fixture& f = Prepared(n);
    const std::string in = GetTempFileName();
    RegisterTempFile(in);
    f.Store->SaveToFile(in);
    const std::string out = GetTempFileName();
    RegisterTempFile(out);
    for (auto _ : state) {
        // Both streams are created and destroyed in every pass, so opening the files is timed
        // along with the copying.
        TFileStream source(in, fmOpenRead | fmShareDenyNone);
        TFileStream target(out, fmCreate);
        target.CopyFrom(source, 0);
    }
    state.SetBytesProcessed(state.iterations() * f.Store->GetSwapFileSize());
    state.counters["pages_per_s"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
    DeleteFile(in);
    UnregisterTempFile(in);
    DeleteFile(out);
    UnregisterTempFile(out);
}
BENCHMARK(BM_SwapFileCopy)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_StorageSaveFormat2(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Fixture& f = Prepared(n);
    const std::string out = GetTempFileName();
    RegisterTempFile(out);
    f.Store->SetFileVersion(2);
    for (auto _ : state)
        f.Store->SaveToFile(out);
    // The fixture is shared, so format 3 must be put back, or later benchmarks that save this
    // store would write format 2.
    f.Store->SetFileVersion(3);
    state.counters["pages_per_s"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
    DeleteFile(out);
    UnregisterTempFile(out);
}
BENCHMARK(BM_StorageSaveFormat2)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_StorageLoad(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Fixture& f = Prepared(n);
    double peak = 0;
    for (auto _ : state) {
        TVQGraphicStorage store;
        // Reset after the store is constructed, so the peak covers the load; it is still the whole
        // process's figure, with the fixture's memory in it.
        ResetPeak();
        store.LoadFromFile(f.File);
        peak = PeakRssMb();
        benchmark::DoNotOptimize(store.GetPageCount());
    }
    state.counters["pages_per_s"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_rss_mb"] = peak;
}
BENCHMARK(BM_StorageLoad)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Every page read back from the swap file once: through the page cache, as a print or the
// preview does, or as a private copy, as the PDF writer's worker threads take them.
void BM_StorageWalkPages(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bool copies = state.range(1) == 1;
    Fixture& f = Prepared(n);
    int64_t objects = 0;
    for (auto _ : state)
        for (int i = 0; i < n; ++i)
            objects += copies ? f.Store->ReadPageCopy(i)->GetObjectCount()
                              : f.Store->GetPages(i)->GetObjectCount();
    benchmark::DoNotOptimize(objects);
    state.counters["pages_per_s"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
    // The objects add up over all passes, so the average divides by passes times pages: 2,000,000
    // objects in 10 passes of 1000 pages are 200 a page.
    state.counters["objects_per_page"] = static_cast<double>(objects) / (state.iterations() * n);
    // A plain rate, as the count already spans every pass; the iteration-invariant kind would
    // multiply it by the passes again.
    state.counters["objects_per_s"] =
        benchmark::Counter(static_cast<double>(objects), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StorageWalkPages)
    ->ArgNames({"pages", "copies"})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace
