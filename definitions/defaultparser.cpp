// The default expression parser of definitions that use formulas.
#include "kolvex/definitions/defaultparser.h"

#include "kolvex/barcode/barcode.h"
#include "kolvex/parser/parser.h"
#include "kolvex/report/pager.h"
#include "kolvex/report/report.h"
#include "kolvex/report/textcontrols.h"

namespace vq {

namespace {

// Gives reports that need formulas one shared expression parser: LinkDefaultParser scans the whole
// component list with UsesFormula and stops if nothing has a formula, then walks the list again
// and links the parser to each report without one, so the order of components does not matter.
bool UsesFormula(const TComponent& c) {
    if (const auto* text = dynamic_cast<const TVQDataBound<TVQCustomLabel>*>(&c))
        return !text->GetDataFormula().empty();
    if (const auto* memo = dynamic_cast<const TVQDataBound<TVQCustomMultiLine>*>(&c))
        return !memo->GetDataFormula().empty();
    if (const auto* barcode = dynamic_cast<const TVQDataBound<TVQCustomBarcode>*>(&c))
        return !barcode->GetDataFormula().empty();
    if (const auto* group = dynamic_cast<const TVQCustomGroup*>(&c))
        return !group->GetDataFormula().empty();
    return false;
}

} // namespace

std::vector<TVQCustomReport*> LinkDefaultParser(TComponent& owner,
                                                const std::vector<TComponent*>& components) {
    std::vector<TVQCustomReport*> linked;
    bool formulas = false;
    for (const TComponent* c : components)
        formulas = formulas || UsesFormula(*c);
    if (!formulas) return linked;
    TVQExpressionParser* parser = nullptr;
    for (TComponent* c : components) {
        auto* report = dynamic_cast<TVQCustomReport*>(c);
        if (!report || report->GetExpressionParser()) continue;
        // Created at the first report that lacks a parser, so when the reports already have theirs
        // nothing is added to owner. Later reports in the loop reuse the same object.
        if (!parser) parser = new TVQExpressionParser(&owner);
        report->SetExpressionParser(parser);
        linked.push_back(report);
    }
    return linked;
}

} // namespace vq
