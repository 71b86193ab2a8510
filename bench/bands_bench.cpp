// Band engine speed: a list of detail bands of six cells each, printed by a pager that plays
// the report (a counter stands for the records), with a page header and footer, its pages
// going to a page store. The cells are plain recorders, or data texts over an in-memory data
// set walked one record per band, as the customer list prints its rows.
#include "kolvex/metafile/graphicobjects.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/platform/application.h"
#include "kolvex/report/band.h"
#include "kolvex/report/pager.h"
#include "kolvex/report/textcontrols.h"

#include "customerdata.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace vq;

class TListReport : public TVQCustomPager, public TVQReportFacts {
public:
    explicit TListReport(TComponent* owner) : TVQCustomPager(owner) {
        SetKind(ekReport, true);
        SetKind(ekSkipper, true);
        SetAlign(faNone);
        SetBounds(0, 0, 794, 1123); // A4 at 96 pixels per inch
    }
    TVQReportFacts* GetReportFacts() const override { return const_cast<TListReport*>(this); }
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
        if (Data) Data->First();
        for (Record = 0; Record < Records; ++Record) {
            PrintDetails();
            DataNext();
        }
        EndDoc();
    }
    void DataNext() override {
        if (Data) Data->Next();
    }
    int Record = 0, Records = 0;
    TDataSet* Data = nullptr;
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

// Items are detail bands printed.
void RunList(benchmark::State& state, TListReport& report) {
    for (auto _ : state) {
        report.Store.Clear();
        report.Run();
        benchmark::DoNotOptimize(report.Store.GetPageCount());
    }
    state.SetItemsProcessed(state.iterations() * report.Records);
    state.counters["pages"] = report.Store.GetPageCount();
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
    RunList(state, *report);
}
BENCHMARK(BM_DetailBands)->Unit(benchmark::kMillisecond);

// The same list with data texts: six fields of the customer list's kinds a record.
void BM_DataTextBands(benchmark::State& state) {
    EnsureApplication();
    TComponent form;
    constexpr int records = 10000;
    auto* data = bench::MakeCustomerData(form, records);
    const char* const* names = bench::kCustomerFields;
    auto* source = new TDataSource(&form);
    source->SetDataSet(data);
    auto* report = new TListReport(&form);
    report->Data = data;
    Band(form, *report, btHeader, 6);
    auto* detail = new TVQBand(&form);
    detail->SetBandType(btDetail);
    detail->SetParent(report);
    detail->SetHeight(19);
    for (int c = 0; c < 6; ++c) {
        auto* text = new TVQDBText(&form);
        text->SetParent(detail);
        text->SetBounds(c * 120, 1, 118, 17);
        text->SetDataSource(source);
        text->SetDataField(names[c]);
        if (c == 0 || c == 4) text->SetAlignment(taRightJustify);
    }
    Band(form, *report, btFooter, 1);
    report->Records = records;
    RunList(state, *report);
}
BENCHMARK(BM_DataTextBands)->Unit(benchmark::kMillisecond);

} // namespace
