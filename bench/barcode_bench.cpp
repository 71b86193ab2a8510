// Barcodes: the encoders alone (items are symbols encoded), and a data barcode in a band printed
// one record after the other, as a label run prints them, recorded as a bitmap or as vector
// bars (items are barcodes printed).
#include "kolvex/barcode/barcode.h"
#include "kolvex/data/memorydataset.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/application.h"
#include "kolvex/report/site.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace vq;

// Serves as the band's parent site and answers the report's questions itself. Its state is fixed
// at writing, so the benchmark can print a band without running a report.
class TWritingReport : public TVQCustomSite, public TVQReportFacts {
public:
    explicit TWritingReport(TComponent* owner = nullptr) : TVQCustomSite(owner) {
        SetKind(ekReport, true);
    }
    // The object is its own facts. The cast is needed because this const method has to hand out a
    // non-const pointer.
    TVQReportFacts* GetReportFacts() const override { return const_cast<TWritingReport*>(this); }
    TVQReportState GetReportState() const override { return rsWriting; }
};

// The registered argument is the barcode type, and each type gets the same four digit strings, so
// the rates compare like with like.
void BM_Encode(benchmark::State& state) {
    const auto type = static_cast<TVQBarcodeType>(state.range(0));
    const std::string texts[] = {"590123412345", "400638000013", "00000017", "12345678"};
    int64_t encoded = 0;
    for (auto _ : state) {
        for (const std::string& t : texts)
            benchmark::DoNotOptimize(EncodeBarcode(type, t, {true, cmModule10}));
        // Four is the number of texts above and must change with them, or the item rate is wrong.
        encoded += 4;
    }
    state.SetItemsProcessed(encoded);
    state.SetLabel(BarcodeTypeText(type));
}
BENCHMARK(BM_Encode)->Arg(bcEAN13)->Arg(bcCode128B)->Arg(bcCode39)->Arg(bcCode93);

void BM_PrintDataBarcodes(benchmark::State& state) {
    EnsureApplication();
    const int rows = 2000;
    TComponent form;
    auto* data = new TVQMemoryDataSet(&form);
    data->DefineField("ean", ftString, 13);
    for (int i = 0; i < rows; ++i) {
        // Twelve digits, 400638000000 to 400638001999, which is an EAN-13 without its check digit.
        // The value exceeds 32 bits, hence the LL.
        std::string ean = std::to_string(400638000000LL + i);
        data->AppendRecord({Variant(ean)});
    }
    data->Open();
    auto* source = new TDataSource(&form);
    source->SetDataSet(data);
    auto* report = new TWritingReport(&form);
    report->SetBounds(0, 0, 800, 1000);
    auto* band = new TVQPanel(&form);
    band->SetParent(report);
    band->SetBounds(0, 0, 760, 80);
    auto* barcode = new TVQDBBarcode(&form);
    barcode->SetParent(band);
    barcode->SetBarcodeType(bcEAN13);
    barcode->SetCheckSum(true);
    barcode->SetModule(2);
    barcode->SetShowText(boCode);
    // Argument 0 records a bitmap and 1 records vector bars, matching the label set at the end.
    barcode->SetVectorBars(state.range(0) != 0);
    barcode->SetBounds(10, 5, 240, 60);
    barcode->SetDataSource(source);
    barcode->SetDataField("ean");
    int64_t printed = 0;
    for (auto _ : state) {
        // One iteration prints the whole data set, so the reported time covers 2000 barcodes,
        // while the item rate counts single ones.
        for (data->First(); !data->Eof(); data->Next()) {
            band->PrepareStatics();
            band->PrintStatics();
            // Drops what this record printed, so the surface does not grow from record to record
            // and slow the later ones.
            band->GetSiteSurface()->Clear();
            ++printed;
        }
    }
    state.SetItemsProcessed(printed);
    state.SetLabel(state.range(0) ? "vector bars" : "bitmap");
}
BENCHMARK(BM_PrintDataBarcodes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
