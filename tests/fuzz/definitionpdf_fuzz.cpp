// Fuzz target from a definition to a PDF: any bytes that load are prepared over a small
// in-memory data set the host supplies (named "Host", fields id, name, amount, day) and the
// pages exported; every failure is one of the library's errors, reported, never a crash.
#include "kolvex/data/memorydataset.h"
#include "kolvex/definitions/definition.h"
#include "kolvex/filters/pdf/pdffilter.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/platform/application.h"
#include "kolvex/platform/component.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/stream.h"
#include "kolvex/report/report.h"
#include "kolvex/utils/consts.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vq;
    static const bool started = (EnsureApplication(), ReportServiceMode = true, true);
    (void)started;
    static const std::string target =
        SystemTempPath() + "/kolvex-definitionpdf-fuzz-" + std::to_string(::getpid()) + ".pdf";
    TComponent owner;
    auto* host = new TVQMemoryDataSet(&owner);
    host->SetName("Host");
    host->DefineField("id", ftInteger);
    host->DefineField("name", ftString, 40);
    host->DefineField("amount", ftFloat);
    host->DefineField("day", ftDate);
    for (int i = 1; i <= 30; ++i)
        host->AppendRecord({i, "Name " + std::to_string(i % 7), i * 12.5, 45000.0 + i});
    std::vector<TComponent*> loaded;
    try {
        // Relative file names lead into a folder that does not exist, so nothing is read.
        loaded = LoadReportDefinitionFromText(
            std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json",
            "/nonexistent-kolvex-fuzz", owner);
    } catch (const Exception&) {
        return 0;
    }
    TVQCustomReport* report = nullptr;
    for (TComponent* c : loaded)
        if (auto* r = dynamic_cast<TVQCustomReport*>(c); r && !r->GetPriorReport()) report = r;
    if (!report) return 0;
    try {
        if (!host->GetActive()) host->Open();
        if (!report->Prepare()) return 0;
        TVQPDFFilter pdf;
        pdf.SetShowProgress(false);
        pdf.SetThreads(1);
        pdf.SetFileName(target);
        pdf.FilterPages(&report->Master().GetPages());
    } catch (const Exception&) {
    }
    std::remove(target.c_str());
    return 0;
}
