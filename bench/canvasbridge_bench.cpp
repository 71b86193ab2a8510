// Costs that once grew with sizes a page only declares: justifying a line into a room of a
// million pixels, and dashed wide lines two thousand million pixels long across a small page.
#include "kolvex/metafile/metarecords.h"
#include "kolvex/metafile/metavcl.h"
#include "kolvex/platform/application.h"
#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/canvas.h"

#include <benchmark/benchmark.h>

namespace {

void JustifiedLine(benchmark::State& state) {
    vq::EnsureApplication();
    vq::TBitmap b(200, 100);
    const int32_t room = static_cast<int32_t>(state.range(0));
    for (auto _ : state)
        vq::CanvasTextRectEx(b.Canvas(), {0, 0, 200, 20}, 200 - room, 0, "one two three four",
                             vq::mtaJustify, vq::mtlTop, 0);
}
BENCHMARK(JustifiedLine)->Arg(200)->Arg(1000000);

void DashedLine(benchmark::State& state) {
    vq::EnsureApplication();
    vq::TBitmap b(200, 100);
    vq::TCanvas& c = b.Canvas();
    c.Pen().SetWidth(2);
    c.Pen().SetStyle(vq::psDash);
    const int32_t length = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        c.MoveTo(-length / 2, 50);
        vq::CanvasLineToEx(c, length / 2, 50);
    }
}
BENCHMARK(DashedLine)->Arg(200)->Arg(2000000000);

} // namespace
