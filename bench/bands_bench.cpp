// Band engine speed: a list of detail bands of six cells each, printed by a pager that plays
// the report (a counter stands for the records), with a page header and footer, its pages
// going to a page store.
#include "kolvex/metafile/graphicobjects.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/platform/application.h"
#include "kolvex/report/pager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace vq;

class TListReport : public TVQCustomPager {
public:
    explicit TListReport(TComponent* owner) : TVQCustomPager(owner) {
        SetAlign(faNone);
        SetBounds(0, 0, 794, 1123); // A4 at 96 pixels per inch
    }
    bool IsReport() const override { return true; }
    bool IsSkipper() const override { return true; }
    TVQReportState GetReportState() const override { return rsWriting; }
    bool GetDataEof() const override { return Record >= Records; }
    TVQGraphicSurface* FindParentSurface() const override {
        if (!Page) {
            Page = std::make_shared<TVQGraphicSurface>();
            Page->SetWidth(GetWidth());
            Page->SetHeight(GetHeight());
            Page->Open();
        }
        return Page.get();
    }
    void Run() {
        SortBands();
        BeginDoc();
        for (Record = 0; Record < Records; ++Record)
            PrintDetails();
        EndDoc();
    }
    int Record = 0, Records = 0;
    TVQGraphicStorage Store;

protected:
    void SurfaceClosed() override {
        TVQCustomPager::SurfaceClosed();
        Store.Add(std::move(Page));
    }

private:
    mutable std::shared_ptr<TVQGraphicSurface> Page;
};

// A cell that records one text at its print bounds.
class TBenchCell : public TVQCustomControl {
public:
    using TVQCustomControl::TVQCustomControl;
    void InternalPrint() override {
        TRect r;
        CalcPrintBoundsRect(r);
        RequestParentSurface()->TextRectEx(r, r.Left, r.Top, Text, gtaLeft, gtlTop, gtfWholeLine);
    }
    AnsiString Text = "Customer 4711";
};

TVQBand* Band(TComponent& form, TListReport& report, TVQBandType type, int cells) {
    auto* band = new TVQBand(&form);
    band->SetBandType(type);
    band->SetParent(&report);
    band->SetHeight(19);
    for (int c = 0; c < cells; ++c) {
        auto* cell = new TBenchCell(&form);
        cell->SetParent(band);
        cell->SetBounds(c * 120, 0, 118, 19);
    }
    return band;
}

// 10,000 detail bands a run (about 190 pages).
void BM_DetailBands(benchmark::State& state) {
    EnsureApplication();
    TComponent form;
    auto* report = new TListReport(&form);
    Band(form, *report, btHeader, 6);
    Band(form, *report, btDetail, 6);
    Band(form, *report, btFooter, 1);
    report->Records = 10000;
    for (auto _ : state) {
        report->Store.Clear();
        report->Run();
        benchmark::DoNotOptimize(report->Store.GetPageCount());
    }
    state.SetItemsProcessed(state.iterations() * report->Records);
    state.counters["pages"] = report->Store.GetPageCount();
}
BENCHMARK(BM_DetailBands)->Unit(benchmark::kMillisecond);

} // namespace
