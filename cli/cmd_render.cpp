// kolvex render: loads a report definition, opens its data sets, prepares a report of it and
// writes the pages as a PDF (or any format a save filter writes) or as a prepared-report file.
#include "kolvex/cli/command.h"
#include "kolvex/cli/definitionrun.h"
#include "kolvex/cli/messageline.h"
#include "kolvex/cli/output.h"
#include "kolvex/data/sqldataset.h"
#include "kolvex/definitions/definition.h"
#include "kolvex/filters/filter.h"
#include "kolvex/filters/pdf/pdffilter.h"
#include "kolvex/platform/ansi.h"
#include "kolvex/platform/dataset.h"
#include "kolvex/report/report.h"
#include "kolvex/report/textcontrols.h"
#include "kolvex/utils/consts.h"

#include <algorithm>
#include <exception>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using vq::cli::Args;
using vq::cli::Fail;

constexpr const char* kUsage =
    "usage: kolvex render REPORT.json [--report NAME] [--db FILE.sqlite] "
    "[--param NAME=VALUE ...] -o OUT.pdf|OUT.rpf [--pages TEXT]";

struct TRenderOptions : vq::cli::TDefinitionOptions {
    std::string Output;
    std::optional<std::string> Pages;
};

bool ParseRenderArgs(const Args& AArgs, TRenderOptions& AOptions, std::string& AError) {
    vq::cli::TExtraOptions output{{"-o", "--output", "--pages"},
                                  [&](const std::string& option, const std::string& value) {
                                      if (option == "--pages")
                                          AOptions.Pages = value;
                                      else
                                          AOptions.Output = value;
                                  }};
    if (!vq::cli::ParseDefinitionArgs(AArgs, kUsage, AOptions, AError, output)) return false;
    if (AOptions.Output.empty()) {
        AError = kUsage;
        return false;
    }
    return true;
}

bool EndsWithNoCase(std::string_view AText, std::string_view ASuffix) {
    return AText.size() >= ASuffix.size() &&
           vq::SameText(AText.substr(AText.size() - ASuffix.size()), ASuffix);
}

// The save filters the command offers, alive while one is looked up by extension.
struct TRenderFilters {
    vq::TVQPDFFilter Pdf;
};

int Render(const Args& AArgs) {
    TRenderOptions options;
    std::string error;
    if (!ParseRenderArgs(AArgs, options, error)) return Fail(error);

    // The output's format is settled before anything is loaded or prepared.
    TRenderFilters filters;
    const bool rpf = EndsWithNoCase(options.Output, ".rpf");
    vq::TVQCustomSaveFilter* filter = rpf ? nullptr : vq::SaveFilterByFileName(options.Output);
    if (!rpf && filter == nullptr)
        return Fail(options.Output + ": no output format for this file extension (.pdf, .rpf)");
    if (rpf && options.Pages)
        return Fail("--pages applies to an output written by a save filter, such as a PDF");

    const vq::cli::TLoadedDefinition definition(options);
    vq::TVQCustomReport* report = &definition.ChooseReport();
    definition.OpenDataSets(*report);
    vq::CheckBeforePreparing(definition.Check());
    // Warnings never change the outcome: the report is prepared as written.
    definition.PrintWarnings();

    // Errors while preparing reach the message service, which writes their one line.
    if (!report->Prepare()) return 1;
    vq::TVQGraphicStorage& pages = report->Master().GetPages();
    if (rpf) {
        pages.SaveToFile(options.Output);
    } else {
        filter->SetFileName(options.Output);
        filter->FilterPages(&pages, 1, -1, options.Pages.value_or(""), vq::FilterAllPages);
    }
    return 0;
}

int RunRender(const Args& AArgs) {
    try {
        return Render(AArgs);
    } catch (const vq::cli::EOutputError&) {
        throw;
    } catch (const std::exception& e) {
        return Fail(vq::cli::MessageLine(e.what()));
    }
}

vq::cli::CommandRegistration reg{
    {"render",
     "render REPORT.json [--report NAME] [--db FILE.sqlite] [--param NAME=VALUE ...] "
     "-o OUT.pdf|OUT.rpf [--pages TEXT]   prepare a report of a definition file into a file",
     &RunRender}};

} // namespace
