// Page model speed: recording text objects, saving and loading a large page, and replaying a
// page into A4 images at screen and printer resolution.
#include "kolvex/metafile/graphicobjects.h"
#include "kolvex/metafile/pagestream_p.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/application.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/platform/stream.h"
#include "kolvex/utils/internal/rounding.h"

#include <QImage>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vq;

std::vector<AnsiString> Texts() {
    std::vector<AnsiString> t;
    for (int i = 0; i < 1000; ++i)
        t.push_back("Customer " + std::to_string(i * 7919 % 100000));
    return t;
}

size_t HeapInUse() {
    return mallinfo2().uordblks;
}

// 1,000,000 texts on one surface, the pen and font unchanged between them as in a column.
void BM_RecordText(benchmark::State& state) {
    EnsureApplication();
    const std::vector<AnsiString> texts = Texts();
    const int n = 1000000;
    double heapPerObject = 0;
    for (auto _ : state) {
        auto s = std::make_unique<TVQGraphicSurface>();
        s->SetWidth(794);
        s->SetHeight(1123);
        const size_t before = HeapInUse();
        for (int i = 0; i < n; ++i)
            s->TextOut(40 + (i % 7) * 100, 40 + (i / 7) % 1000, texts[i % texts.size()]);
        heapPerObject = static_cast<double>(HeapInUse() - before) / n;
        benchmark::DoNotOptimize(s->GetObjectCount());
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["heap_bytes_per_object"] = heapPerObject;
}
BENCHMARK(BM_RecordText)->Unit(benchmark::kMillisecond);

// Texts, lines, rectangles, fills and polylines in the proportions of a list report.
void FillMixed(TVQGraphicSurface& s, int n) {
    const std::vector<AnsiString> texts = Texts();
    s.SetWidth(794);
    s.SetHeight(1123);
    s.GetMacros().Add("PageNo=1");
    for (int i = 0; i < n; ++i) {
        const int x = 40 + (i % 7) * 100, y = 40 + (i / 7) % 1000;
        switch (i % 10) {
        case 0:
            s.MoveTo(x, y);
            s.LineTo(x + 90, y);
            break;
        case 1:
            s.Rectangle(x, y, x + 90, y + 15);
            break;
        case 2:
            s.FillRect({x, y, x + 90, y + 15});
            break;
        case 3:
            s.Polyline({{x, y}, {x + 5, y + 5}, {x + 10, y}});
            break;
        default:
            s.TextRect({x, y, x + 90, y + 15}, x, y, texts[i % texts.size()]);
            break;
        }
    }
}

void BM_SavePage(benchmark::State& state) {
    EnsureApplication();
    const int n = 100000;
    TVQGraphicSurface s;
    FillMixed(s, n);
    int64_t bytes = 0;
    for (auto _ : state) {
        TMemoryStream m;
        s.SaveToStream(m);
        bytes = m.GetSize();
        benchmark::DoNotOptimize(m.Memory());
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["stream_bytes_per_object"] = static_cast<double>(bytes) / n;
}
BENCHMARK(BM_SavePage)->Unit(benchmark::kMillisecond);

// One list page (350 objects) at a time, as the page store serialises it: into a memory stream
// that is kept, and (what the store does) into one reused page buffer.
void BM_SaveListPage(benchmark::State& state) {
    EnsureApplication();
    const int n = 350;
    TVQGraphicSurface s;
    FillMixed(s, n);
    TMemoryStream m;
    TPageBuffer buffer;
    const bool reused = state.range(0) == 1;
    for (auto _ : state) {
        if (reused) {
            buffer.Clear();
            WritePageStream(buffer, s);
            benchmark::DoNotOptimize(buffer.Data());
        } else {
            m.Clear();
            s.SaveToStream(m);
            benchmark::DoNotOptimize(m.Memory());
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SaveListPage)->ArgName("reused_buffer")->Arg(0)->Arg(1);

// A page of many objects, and a list page (350 objects) loaded again and again as pages come back
// from the store: through a memory stream, and (what the store does) from the bytes in place.
void BM_LoadPage(benchmark::State& state) {
    EnsureApplication();
    const int n = static_cast<int>(state.range(0));
    const bool inPlace = state.range(1) == 1;
    TMemoryStream m;
    {
        TVQGraphicSurface s;
        FillMixed(s, n);
        s.SaveToStream(m);
    }
    TVQGraphicSurface r;
    for (auto _ : state) {
        if (inPlace) {
            r.LoadFromBytes(m.Memory(), static_cast<size_t>(m.GetSize()));
        } else {
            m.SetPosition(0);
            r.LoadFromStream(m);
        }
        benchmark::DoNotOptimize(r.GetObjectCount());
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["pages_per_s"] =
        benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["stream_bytes_per_object"] = static_cast<double>(m.GetSize()) / n;
}
BENCHMARK(BM_LoadPage)
    ->ArgNames({"objects", "in_place"})
    ->ArgsProduct({{100000, 350}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// A 5,000-object A4 page replayed into an image of the page's size at the given resolution.
void BM_PaintPage(benchmark::State& state) {
    EnsureApplication();
    const int n = 5000;
    const double dpi = static_cast<double>(state.range(0));
    TVQGraphicSurface s;
    FillMixed(s, n);
    const int w = RoundToInt32(794 * dpi / 96), h = RoundToInt32(1123 * dpi / 96);
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    const int dpm = static_cast<int>(dpi / 0.0254 + 0.5);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    TCanvas canvas(&image);
    for (auto _ : state) {
        image.fill(Qt::white);
        s.PaintTo(canvas, {0, 0, w, h});
        canvas.Flush();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PaintPage)->Arg(96)->Arg(300)->Unit(benchmark::kMillisecond);

} // namespace
