// kolvex render: loads a report definition, opens its data sets, prepares a report of it and
// writes the pages as a PDF (or any format a save filter writes) or as a prepared-report file.
#include "kolvex/cli/command.h"
#include "kolvex/cli/messageline.h"
#include "kolvex/cli/output.h"
#include "kolvex/cli/reportdefinition.h"
#include "kolvex/cli/storefile.h"
#include "kolvex/data/sqldataset.h"
#include "kolvex/definitions/definition.h"
#include "kolvex/filters/filter.h"
#include "kolvex/filters/saveformats.h"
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

using namespace vq::cli;

struct TRenderOptions : TDefinitionReport {
    std::string Output;
    std::optional<std::string> Pages;
};

bool EndsWithNoCase(std::string_view AText, std::string_view ASuffix) {
    return AText.size() >= ASuffix.size() &&
           vq::SameText(AText.substr(AText.size() - ASuffix.size()), ASuffix);
}

int Render(const TParsedArgs& AArgs) {
    TRenderOptions options;
    options.Definition = AArgs.Arguments[0];
    options.ReportName = AArgs.Value("report").value_or("");
    options.Database = AArgs.Value("db").value_or("");
    options.Params = AArgs.Assignments("param");
    options.Output = *AArgs.Value("output");
    options.Pages = AArgs.Value("pages");

    // The output's format is settled before anything is loaded or prepared.
    const bool rpf = EndsWithNoCase(options.Output, ".rpf");
    std::unique_ptr<vq::TVQCustomSaveFilter> filter =
        rpf ? nullptr : vq::CreateSaveFilter(options.Output);
    if (!rpf && filter == nullptr)
        return Fail(options.Output + ": no output format for this file extension (" +
                    vq::SaveFormatExtensions() + ", .rpf)");
    if (rpf && options.Pages)
        return Fail("--pages applies to an output written by a save filter, such as a PDF");
    if (options.Pages) CheckPageSelection(*options.Pages);

    vq::TComponent form;
    vq::TVQCustomReport* report = LoadDefinitionReport(options, form);

    // Errors while preparing reach the message service, which writes their one line.
    if (!report->Prepare()) return 1;
    vq::TVQGraphicStorage& pages = report->Master().GetPages();
    if (rpf) {
        pages.SaveToFile(options.Output);
    } else {
        if (options.Pages) RequireSelectedPages(pages, *options.Pages);
        filter->FilterPages(&pages, 1, -1, options.Pages.value_or(""), vq::FilterAllPages);
    }
    return 0;
}

int RunRender(const TParsedArgs& AArgs) {
    try {
        return Render(AArgs);
    } catch (const EOutputError&) {
        throw;
    } catch (const EUsageError&) {
        throw;
    } catch (const std::exception& e) {
        return Fail(vq::cli::MessageLine(e.what()));
    }
}

const CommandRegistration reg{
    {{"render",
      "REPORT.json",
      "prepare a report of a definition file into a file of an output format or a prepared "
      "report (OUT.rpf)",
      {{"report", "NAME", "the report to prepare (default: the first no other report chains to)"},
       {"db", "FILE.sqlite", "the database of every SQL data set"},
       {"param", "NAME=VALUE", "a parameter of every query that declares it", true},
       {"output", "OUT", "the file to write; its extension chooses the format", false, "o", true},
       {"pages", "TEXT", "the pages to write, such as \"1;3;5-12\""}},
      1,
      1},
     &RunRender,
     [] { return "output formats (and .rpf):\n" + SaveFormatsHelp(); }}};

} // namespace
