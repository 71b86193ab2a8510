// The rich-text interpreter: a document LibreOffice wrote, recorded onto a surface (text objects
// per second); a document whose font table names a thousand different fonts, with the peak
// memory it leaves (hostile input must stay small); and a data rich text measured and printed
// for every record of a product list (records per second).
#include "kolvex/data/memorydataset.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/application.h"
#include "kolvex/report/richtext.h"
#include "kolvex/report/richtextcontrols.h"
#include "kolvex/report/site.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace vq;

// Copies the whole file through its stream buffer, bytes unchanged. A file that cannot be opened
// yields an empty string rather than an error.
std::string Fixture(const char* name) {
    std::ifstream in(std::string(KOLVEX_SOURCE_DIR) + "/tests/fixtures/rtf/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The process's high-water mark: it never falls, so it also covers whatever ran earlier in the
// same process. Linux reports ru_maxrss in KiB, so 51200 comes back as 50.0.
double PeakMiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

void BM_LibreOfficeDocument(benchmark::State& state) {
    EnsureApplication();
    const std::string document = Fixture("libreoffice_styles.rtf");
    int64_t objects = 0;
    for (auto _ : state) {
        // A fresh surface for each pass, so its object count is that pass's alone and can simply
        // be added to the total; making and destroying it is part of the measured time.
        TVQGraphicSurface surface;
        RenderRichText(document, surface, Rect(0, 0, 500, 2000), true);
        objects += surface.GetObjectCount();
    }
    state.SetItemsProcessed(objects);
}
BENCHMARK(BM_LibreOfficeDocument);

void BM_ThousandFontNames(benchmark::State& state) {
    EnsureApplication();
    std::string table, body;
    // Each font is both declared and used: for i = 7 the table gains {\f7 Font7;} and the body \f7
    // x, where the space only ends the control word, leaving one "x" per font.
    for (int i = 0; i < 1000; ++i) {
        table += "{\\f" + std::to_string(i) + " Font" + std::to_string(i) + ";}";
        body += "\\f" + std::to_string(i) + " x";
    }
    const std::string document = "{\\rtf1{\\fonttbl" + table + "}" + body + "}";
    int64_t objects = 0;
    for (auto _ : state) {
        TVQGraphicSurface surface;
        RenderRichText(document, surface, Rect(0, 0, 500, 2000), true);
        objects += surface.GetObjectCount();
    }
    state.SetItemsProcessed(objects);
    state.counters["peak_MiB"] = PeakMiB();
}
BENCHMARK(BM_ThousandFontNames)->Unit(benchmark::kMillisecond);

// Just enough of a report for its elements to be preparing.
class TWritingReport : public TVQCustomSite, public TVQReportFacts {
public:
    explicit TWritingReport(TComponent* owner = nullptr) : TVQCustomSite(owner) {
        SetKind(ekReport, true);
    }
    // The report is its own facts object; the cast is needed because this const accessor hands out
    // a non-const pointer.
    TVQReportFacts* GetReportFacts() const override { return const_cast<TWritingReport*>(this); }
    TVQReportState GetReportState() const override { return rsWriting; }
};

void BM_DataRichTextRecords(benchmark::State& state) {
    EnsureApplication();
    const int rows = static_cast<int>(state.range(0));
    TComponent form;
    auto* data = new TVQMemoryDataSet(&form);
    data->DefineField("description", ftMemo);
    // Every record holds two paragraphs, a centred bold heading at 12 pt (\fs24 counts
    // half-points) and a left-aligned text at 10 pt with italic and bold runs. The row number in
    // the heading makes each record's text different.
    for (int i = 0; i < rows; ++i)
        data->AppendRecord({Variant(
            "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
            "{\\colortbl;\\red0\\green64\\blue160;}\\pard\\qc\\f0\\fs24\\b\\cf1 Product " +
            std::to_string(i) +
            "\\par\\pard\\ql\\f1\\fs20\\b0\\cf0 Sold by the \\i box of 10\\i0  at \\b 4.90 "
            "EUR\\b0 , from stock, in every colour the catalogue lists.\\par}")});
    data->Open();
    auto* source = new TDataSource(&form);
    source->SetDataSet(data);
    auto* report = new TWritingReport(&form);
    report->SetBounds(0, 0, 800, 1000);
    auto* band = new TVQPanel(&form);
    band->SetParent(report);
    band->SetBounds(0, 0, 760, 20);
    auto* rich = new TVQDBRichText(&form);
    rich->SetParent(band);
    rich->SetBounds(0, 0, 300, 17);
    rich->SetDataSource(source);
    rich->SetDataField("description");
    int64_t printed = 0;
    for (auto _ : state) {
        // First() rewinds the data set, so every pass walks all the rows again.
        for (data->First(); !data->Eof(); data->Next()) {
            band->PrepareStatics();
            band->PrintStatics();
            // Drops what this record printed; otherwise the surface would keep growing over all
            // records and passes.
            band->GetSiteSurface()->Clear();
            ++printed;
        }
    }
    // Counts records, not passes: with 1000 rows, three passes give 3000 items.
    state.SetItemsProcessed(printed);
}
BENCHMARK(BM_DataRichTextRecords)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
