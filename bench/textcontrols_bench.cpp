// Six data texts in a band printing one record after the other, as the customer list prints
// its rows: the caption from the field, the auto-size measure, the recorded text. Items are
// texts printed.
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/application.h"
#include "kolvex/report/site.h"
#include "kolvex/report/textcontrols.h"

#include "customerdata.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace vq;

// Just enough of a report for its elements to be preparing.
class TWritingReport : public TVQCustomSite, public TVQReportFacts {
public:
    explicit TWritingReport(TComponent* owner = nullptr) : TVQCustomSite(owner) {
        SetKind(ekReport, true);
    }
    TVQReportFacts* GetReportFacts() const override { return const_cast<TWritingReport*>(this); }
    TVQReportState GetReportState() const override { return rsWriting; }
};

void BM_DataTextRows(benchmark::State& state) {
    EnsureApplication();
    const int rows = static_cast<int>(state.range(0));
    TComponent form;
    auto* data = bench::MakeCustomerData(form, rows);
    const char* const* names = bench::kCustomerFields;
    auto* source = new TDataSource(&form);
    source->SetDataSet(data);
    auto* report = new TWritingReport(&form);
    report->SetBounds(0, 0, 800, 1000);
    auto* band = new TVQPanel(&form);
    band->SetParent(report);
    band->SetBounds(0, 0, 760, 20);
    for (int i = 0; i < 6; ++i) {
        auto* text = new TVQDBText(&form);
        text->SetParent(band);
        text->SetBounds(i * 120, 0, 110, 17);
        text->SetDataSource(source);
        text->SetDataField(names[i]);
    }
    int64_t printed = 0;
    for (auto _ : state) {
        for (data->First(); !data->Eof(); data->Next()) {
            band->PrepareStatics();
            band->PrintStatics();
            band->GetSiteSurface()->Clear();
            printed += 6;
        }
    }
    state.SetItemsProcessed(printed);
}
BENCHMARK(BM_DataTextRows)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
