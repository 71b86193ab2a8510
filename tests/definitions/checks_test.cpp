// The warning for formulas without a parser, and the default parser that removes its cause.
#include "kolvex/definitions/checks.h"
#include "kolvex/definitions/defaultparser.h"
#include "kolvex/definitions/definition.h"
#include "kolvex/parser/parser.h"
#include "kolvex/report/report.h"

#include <gtest/gtest.h>

namespace vq {
namespace {

// Loads a definition, collects the warnings for formulas that no parser can evaluate, links one
// default parser and checks that the warnings are gone. Of the three reports, First has a formula
// and no parser, Second names the parser Own, and Third has neither. The check object carries the
// file name, the paths the loader fills in and the loaded components, so the load has to come
// before the warnings are asked for.
constexpr const char* kFormulaReport = R"({"kolvex": 1, "components": [
  {"class": "TVQReport", "Name": "First", "children": [
    {"class": "TVQBand", "Name": "Detail", "BandType": "btDetail", "Height": 20, "children": [
      {"class": "TVQDBText", "Name": "Sum", "DataFormula": "1 + 2", "Width": 50, "Height": 16}]}]},
  {"class": "TVQExpressionParser", "Name": "Own"},
  {"class": "TVQReport", "Name": "Second", "ExpressionParser": "Own"},
  {"class": "TVQReport", "Name": "Third"}]})";

TEST(DefinitionChecks, AFormulaWithoutAParserWarnsUntilTheDefaultIsLinked) {
    TComponent form;
    TDefinitionCheck check;
    check.File = "formula.json";
    TDefinitionLoadOptions options;
    options.Paths = &check.Paths;
    check.Components = LoadReportDefinitionFromText(kFormulaReport, check.File, "", form, options);

    const auto warnings = DefinitionWarnings(check);
    // One warning for three reports: Third has no parser either, but no formula that would need
    // one.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(check.Line(warnings[0]),
              "formula.json: $.components[0].children[0].children[0] (Sum): DataFormula: the "
              "report First links no expression parser, so the formula prints nothing; add a "
              "TVQExpressionParser and name it in the report's \"ExpressionParser\"");

    // Every report without a parser gets the one default; a report's own stays.
    const auto linked = LinkDefaultParser(form, check.Components);
    // Third is linked as well although it has no formula: once one formula needs a parser, each
    // report without one gets it.
    ASSERT_EQ(linked.size(), 2u);
    EXPECT_EQ(linked[0]->GetName(), "First");
    EXPECT_EQ(linked[1]->GetName(), "Third");
    EXPECT_EQ(linked[0]->GetExpressionParser(), linked[1]->GetExpressionParser());
    EXPECT_EQ(dynamic_cast<TVQCustomReport*>(form.FindComponent("Second"))
                  ->GetExpressionParser()
                  ->GetName(),
              "Own");
    EXPECT_TRUE(DefinitionWarnings(check).empty());
    // A second call finds no report left without a parser and changes nothing.
    EXPECT_TRUE(LinkDefaultParser(form, check.Components).empty());
}

// A report that lacks a parser is not reason enough to create one; some formula has to need it.
TEST(DefinitionChecks, NoFormulaNoDefaultParser) {
    TComponent form;
    const auto components = LoadReportDefinitionFromText(
        R"({"kolvex": 1, "components": [{"class": "TVQReport", "Name": "Plain"}]})", "plain.json",
        "", form);
    EXPECT_TRUE(LinkDefaultParser(form, components).empty());
    EXPECT_EQ(dynamic_cast<TVQCustomReport*>(components[0])->GetExpressionParser(), nullptr);
}

} // namespace
} // namespace vq
