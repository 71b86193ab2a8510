// The checks a definition passes before preparing, and the warnings for what would print
// otherwise than meant.
#include "kolvex/definitions/checks.h"

#include "kolvex/barcode/barcode.h"
#include "kolvex/data/memorydataset.h"
#include "kolvex/parser/parser.h"
#include "kolvex/parser/tree.h"
#include "kolvex/platform/dataset.h"
#include "kolvex/platform/field.h"
#include "kolvex/platform/properties.h"
#include "kolvex/platform/stringlist.h"
#include "kolvex/report/band.h"
#include "kolvex/report/chart.h"
#include "kolvex/report/dbresult.h"
#include "kolvex/report/pager.h"
#include "kolvex/report/report.h"
#include "kolvex/report/skipper.h"
#include "kolvex/report/textcontrols.h"

#include <algorithm>

namespace vq {

namespace {

using TBoundText = TVQDataBound<TVQCustomLabel>;
using TBoundMemo = TVQDataBound<TVQCustomMultiLine>;

// The data binding of a data text, total or data memo: field, formula and source.
struct TBinding {
    // Both strings are pointed at rather than copied, so a binding is only good while its
    // component lives and keeps these properties unchanged. They stay null until BindingOf returns
    // true, and Source may be null even then.
    const std::string* Field = nullptr;
    const std::string* Formula = nullptr;
    TDataSource* Source = nullptr;
};

// On a type mismatch the cast gives null and the binding is left untouched, so the next type can
// be tried with the same object.
template <class TBound> bool BindingAs(const TComponent& c, TBinding& binding) {
    const auto* bound = dynamic_cast<const TBound*>(&c);
    if (bound) binding = {&bound->GetDataField(), &bound->GetDataFormula(), bound->GetDataSource()};
    return bound != nullptr;
}

// Data texts and totals, data memos and data barcodes.
bool BindingOf(const TComponent& c, TBinding& binding) {
    // The chain stops at the first type that matches, so the binding is filled at most once.
    return BindingAs<TBoundText>(c, binding) || BindingAs<TBoundMemo>(c, binding) ||
           BindingAs<TVQDataBound<TVQCustomBarcode>>(c, binding);
}

// An open data set with its fields, or none (a closed one cannot be checked).
const TDataSet* OpenDataSet(const TDataSource* source) {
    // No source, no data set, a closed one and one without fields all end as null. Callers take
    // null as "skip the check", so no field is reported missing merely because the data is not
    // open.
    const TDataSet* data = source ? source->GetDataSet() : nullptr;
    return data && data->GetActive() && data->GetFieldCount() > 0 ? data : nullptr;
}

// Splits a ";" list, trimming blanks around each name and dropping empty entries: "Region; City;;"
// gives "Region" and "City", and an empty text gives an empty list.
std::vector<std::string> SplitNames(const std::string& text) {
    std::vector<std::string> names;
    std::string name;
    // The added ";" makes the loop store the last name too, which would otherwise be left in the
    // buffer.
    for (char ch : text + ";") {
        if (ch == ';') {
            const std::string trimmed(TrimBlanks(name));
            if (!trimmed.empty()) names.push_back(trimmed);
            name.clear();
        } else {
            name += ch;
        }
    }
    return names;
}

// The data source a group's key is read from: its skipper's.
const TDataSource* GroupSource(const TVQCustomGroup& group) {
    // A group without a skipper, or with one that is not a pager, has no source here; its key
    // fields then go unchecked.
    const auto* skipper = dynamic_cast<const TVQCustomPager*>(group.FindParentSkipper());
    return skipper ? skipper->GetDataSource() : nullptr;
}

// Null for a component that is not a report control or that stands in no report; callers then give
// no warning.
TVQCustomReport* ReportOf(const TComponent& c) {
    const auto* element = dynamic_cast<const TVQCustomControl*>(&c);
    return element ? dynamic_cast<TVQCustomReport*>(element->FindParentReport()) : nullptr;
}

bool IsInside(const TComponent& c, const TComponent& ancestor) {
    const auto* control = dynamic_cast<const TControl*>(&c);
    // The walk starts at the parent, so a control does not count as inside itself, and a component
    // that is not a control is inside nothing.
    for (const TControl* p = control ? control->GetParent() : nullptr; p; p = p->GetParent())
        if (p == &ancestor) return true;
    return false;
}

bool IsTextField(const TField& field) {
    switch (field.GetDataType()) {
    case ftString:
    case ftMemo:
    case ftFmtMemo:
    case ftWideString:
    case ftWideMemo:
    case ftGuid:
        return true;
    default:
        return false;
    }
}

// The compile error of a formula, without the parser's closing "!", or empty.
std::string FormulaError(const std::string& formula) {
    // Each formula gets a parser of its own, so nothing carries over from one check to the next.
    // Only parser errors become text; any other exception passes through to the caller.
    TVQExpressionParser parser;
    try {
        parser.Compile(formula);
    } catch (const EVQParserError& e) {
        std::string message = e.what();
        // The message is built into a longer line, so one closing "!" is cut. The test for empty
        // must come first, since back() on an empty string is undefined.
        if (!message.empty() && message.back() == '!') message.pop_back();
        return message;
    }
    return {};
}

// Gathers warnings without stopping at the first, unlike CheckBeforePreparing. It keeps a
// reference to the check, which must outlive it.
class TWarnings {
public:
    explicit TWarnings(const TDefinitionCheck& check) : FCheck(check) {}

    // Warnings come out in component order and, for one component, in the order of the calls
    // below. The list is moved out at the end, so an object is good for one call.
    std::vector<TDefinitionWarning> Collect() {
        for (TComponent* c : FCheck.Components) {
            DisplayMaskOnField(*c);
            FormulaWithoutParser(*c);
            TotalOverText(*c);
            BandTallerThanPage(*c);
            TotalOutsideSubDetail(*c);
            CsvReadAsWindows1252(*c);
        }
        return std::move(FOut);
    }

private:
    void Add(const TComponent& c, std::string message) {
        FOut.push_back({FCheck.Where(c), std::move(message)});
    }

    void DisplayMaskOnField(const TComponent& c) {
        const auto* text = dynamic_cast<const TVQCustomDBText*>(&c);
        // Totals are left out here, even where they also pass as data texts.
        if (!text || dynamic_cast<const TVQCustomDBResult*>(&c)) return;
        if (text->GetDataField().empty() || text->GetDisplayMask().empty()) return;
        const std::string dataSet =
            text->GetDataSet() ? text->GetDataSet()->GetName() : "its data set";
        // The hint can be pasted as it stands: field "Price" with mask "0.00" gives {"Price":
        // {"DisplayFormat": "0.00"}}.
        Add(c, "DisplayMask applies to formulas only and is ignored for the field \"" +
                   text->GetDataField() +
                   "\"; set the field's display format in the \"Fields\" of " + dataSet + ": {\"" +
                   text->GetDataField() + "\": {\"DisplayFormat\": \"" + text->GetDisplayMask() +
                   "\"}}");
    }

    void FormulaWithoutParser(const TComponent& c) {
        TBinding b;
        // BindingOf has to come first: the Formula pointer is null until it succeeds.
        if (!BindingOf(c, b) || b.Formula->empty()) return;
        const TVQCustomReport* report = ReportOf(c);
        if (!report || report->GetExpressionParser()) return;
        Add(c, "DataFormula: the report " + report->GetName() +
                   " links no expression parser, so the formula prints nothing; add a "
                   "TVQExpressionParser and name it in the report's \"ExpressionParser\"");
    }

    void TotalOverText(const TComponent& c) {
        const auto* total = dynamic_cast<const TVQCustomDBResult*>(&c);
        if (!total || (total->GetInfo() != riSum && total->GetInfo() != riAverage)) return;
        // The field's type is only known from an open data set, so a total over a closed one gets
        // no warning.
        const TDataSet* data = OpenDataSet(total->GetDataSource());
        if (!data || total->GetDataField().empty()) return;
        const TField* field = data->FindField(total->GetDataField());
        if (!field || !IsTextField(*field)) return;
        Add(c, std::string(total->GetInfo() == riSum ? "a sum" : "an average") +
                   " over the text field \"" + total->GetDataField() + "\" of " + data->GetName() +
                   "; return a number from the query (CAST(... AS REAL)) or count instead");
    }

    void BandTallerThanPage(const TComponent& c) {
        const auto* band = dynamic_cast<const TVQCustomBand*>(&c);
        const TVQCustomReport* report = band ? ReportOf(c) : nullptr;
        if (!report) return;
        const int32_t printable = report->GetClientRect().Height();
        // A page height of 0 or less would flag nearly every band, so it is skipped. A band
        // exactly as tall as the page passes: with 1000 printable pixels, 1000 is fine and 1001
        // warns.
        if (printable <= 0 || band->GetHeight() <= printable) return;
        Add(c, "the band is " + std::to_string(band->GetHeight()) +
                   " pixels tall, taller than the printable page of " + report->GetName() + " (" +
                   std::to_string(printable) + ")");
    }

    void TotalOutsideSubDetail(const TComponent& c) {
        const auto* total = dynamic_cast<const TVQCustomDBResult*>(&c);
        // A total without a source must leave here: it would compare equal to a sub-detail that
        // also has none, and the message would then ask a null source for its name.
        if (!total || !total->GetDataSource()) return;
        for (const TComponent* other : FCheck.Components) {
            const auto* sub = dynamic_cast<const TVQCustomSubDetail*>(other);
            if (!sub || sub->GetDataSource() != total->GetDataSource() || IsInside(c, *sub))
                continue;
            Add(c, "the total is over " + total->GetDataSource()->GetName() +
                       ", which the sub-detail " + sub->GetName() +
                       " walks: outside it the total sees only the last record of each walk; "
                       "put it into a band of " +
                       sub->GetName());
            // One warning per total is enough, so the search ends at the first sub-detail that
            // matches.
            return;
        }
    }

    // A CSV file that is not valid UTF-8 is read as Windows-1252, which may not be what it is.
    void CsvReadAsWindows1252(const TComponent& c) {
        const auto* data = dynamic_cast<const TVQMemoryDataSet*>(&c);
        if (data && !data->GetEncodingWarning().empty()) Add(c, data->GetEncodingWarning());
    }

    const TDefinitionCheck& FCheck;
    std::vector<TDefinitionWarning> FOut;
};

} // namespace

// Gives "path (name)", or whichever of the two exists: path "Bands[0]" and name "Title" make
// "Bands[0] (Title)". Paths are looked up by the component's address, not its name.
std::string TDefinitionCheck::Where(const TComponent& component) const {
    const auto it = Paths.find(&component);
    const std::string name = component.GetName().empty() ? std::string() : component.GetName();
    if (it == Paths.end()) return name;
    return name.empty() ? it->second : it->second + " (" + name + ")";
}

std::string TDefinitionCheck::Line(const TDefinitionWarning& warning) const {
    return File + ": " + warning.Path + ": " + warning.Message;
}

// Throws EDefinitionError at the first problem, so later components are not looked at until that
// one is corrected.
void CheckBeforePreparing(const TDefinitionCheck& check) {
    auto fail = [&](const TComponent& c, const std::string& message) {
        // The "." joins the place to a message that starts with a property name, as in "Bands[0]
        // (Title).Height: ...".
        throw EDefinitionError(check.File + ": " + check.Where(c) + "." + message);
    };
    for (const TComponent* c : check.Components) {
        // A band without height prints nothing of what it holds (growing with stretched
        // controls, AutoExpand, does not give it one); one that sizes itself may start at 0.
        if (const auto* band = dynamic_cast<const TVQCustomBand*>(c)) {
            const int32_t height = band->GetHeight();
            // A negative height is refused even for a band that sizes itself; only exactly 0 is
            // let through there.
            if (height < 0 || (height == 0 && !band->GetAutoSize()))
                fail(*c, "Height: a band needs a height above 0, not " + std::to_string(height));
        }
        TBinding b;
        if (BindingOf(*c, b)) {
            if (const TDataSet* data = OpenDataSet(b.Source);
                data && !b.Field->empty() && !data->FindField(*b.Field))
                fail(*c, "DataField: \"" + *b.Field + "\" is not a field of " + data->GetName());
            // The formula is compiled whether or not the data set is open, since a syntax error
            // shows without any data.
            if (!b.Formula->empty())
                if (const std::string e = FormulaError(*b.Formula); !e.empty())
                    fail(*c, "DataFormula: " + e);
        }
        if (const auto* chart = dynamic_cast<const TVQCustomChart*>(c))
            if (const std::string problem = chart->SeriesProblem(); !problem.empty())
                fail(*c, problem);
        if (const auto* group = dynamic_cast<const TVQCustomGroup*>(c)) {
            // Key fields are looked up in the data set of the group's skipper, and each name of
            // the list must exist there.
            if (const TDataSet* data = OpenDataSet(GroupSource(*group)))
                for (const std::string& name : SplitNames(group->GetDataFields()))
                    if (!data->FindField(name))
                        fail(*c,
                             "DataFields: \"" + name + "\" is not a field of " + data->GetName());
            // BindingOf covers only texts, memos and barcodes, so a group's formula is checked
            // here.
            if (!group->GetDataFormula().empty())
                if (const std::string e = FormulaError(group->GetDataFormula()); !e.empty())
                    fail(*c, "DataFormula: " + e);
        }
    }
}

std::vector<TDefinitionWarning> DefinitionWarnings(const TDefinitionCheck& check) {
    return TWarnings(check).Collect();
}

} // namespace vq
