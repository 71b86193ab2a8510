// The preview control over the customer list of the shared benchmark data (100,000 customers,
// 1,961 pages; KOLVEX_BENCH_DB names the database): the time to the first paint of page 1 and of
// page 1,961 with the page not in memory, and frames per second while scrolling at 100 %, on the
// offscreen platform.
#include "customerlist.h"

#include "kolvex/platform/application.h"
#include "kolvex/preview/preview.h"

#include <QCoreApplication>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

using namespace vq;

std::string Database() {
    const char* db = std::getenv("KOLVEX_BENCH_DB");
    return db ? db : "/tmp/kolvex-bench/customers.db";
}

TVQGraphicStorage& Store() {
    static TVQGraphicStorage* store = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        EnsureApplication();
        auto* s = new TVQGraphicStorage();
        bench::BuildCustomerList(Database(), 100000, *s);
        return s;
    }();
    return *store;
}

std::unique_ptr<TVQPreview> NewPreview() {
    auto preview = std::make_unique<TVQPreview>();
    preview->resize(1000, 800);
    preview->show();
    preview->SetPages(&Store());
    QCoreApplication::processEvents();
    return preview;
}

// From choosing the page to its pixels on the screen, the page read from the swap file.
void BM_FirstPaint(benchmark::State& state) {
    const int page = static_cast<int>(state.range(0)) - 1;
    TVQGraphicStorage& store = Store();
    if (page >= store.GetPageCount()) {
        state.SkipWithError("the store has fewer pages");
        return;
    }
    auto preview = NewPreview();
    for (auto _ : state) {
        state.PauseTiming();
        preview->SetPageIndex(page == 0 ? 1 : 0);
        // Pages elsewhere fill the cache, so the page comes from the swap file.
        for (int i = 0; i < TVQGraphicStorage::MaxCachedPages; ++i)
            store.GetPages((page + 100 + i) % store.GetPageCount());
        preview->PagesChanged();
        state.ResumeTiming();
        preview->SetPageIndex(page);
        preview->viewport()->repaint();
    }
    state.SetLabel("page " + std::to_string(page + 1));
}
BENCHMARK(BM_FirstPaint)->Arg(1)->Arg(1961)->Unit(benchmark::kMillisecond);

// One frame: the view moves by a wheel notch and repaints; at the page's end the next page.
void BM_ScrollFrames(benchmark::State& state) {
    auto preview = NewPreview();
    preview->SetZoomFactor(100);
    QScrollBar* v = preview->verticalScrollBar();
    for (auto _ : state) {
        if (v->value() >= v->maximum()) {
            preview->NextPage();
            preview->PageTop();
        } else {
            v->setValue(v->value() + TVQPreview::WheelStep);
        }
        preview->viewport()->repaint();
    }
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["page"] = preview->GetPageNumber();
}
BENCHMARK(BM_ScrollFrames)->Unit(benchmark::kMicrosecond);

} // namespace
