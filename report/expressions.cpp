// The report's side of expression evaluation: the callbacks its parser calls back into.
#include "kolvex/report/expressions.h"

#include "kolvex/parser/parser.h"
#include "kolvex/platform/dataset.h"
#include "kolvex/platform/field.h"
#include "kolvex/platform/graphics.h"
#include "kolvex/platform/stringlist.h"
#include "kolvex/report/control.h"
#include "kolvex/report/dbresult.h"
#include "kolvex/report/pager.h"
#include "kolvex/utils/scopeguard.h"

#include <utility>

namespace vq {

namespace {

// Compiled texts kept per report; past this many the cache starts again.
constexpr std::size_t MaxCachedTrees = 256;

// The resource callback carries its report, so that a parser's callbacks can be told apart.
struct TResourceCall {
    // Owns compares this pointer to tell one report's callbacks from another's.
    TVQReportExpressions* Self;
    void operator()(TVQExpressionParser& sender, const std::string& identifier,
                    const Variant& params, Variant& result) const {
        Self->ParserResource(sender, identifier, params, result);
    }
};

// The five parser hooks, saved, installed and cleared as one set, so that a parser is not left
// with some hooks of one report and some of another.
struct TCallbacks {
    TVQParserOnIdentifierEvent Resource;
    TVQParserOnTokenEvent Token;
    TVQParserOnFindAgregateEvent FindAgregate;
    TVQParserOnGetAttributeEvent GetAttribute;
    TVQParserOnSetAttributeEvent SetAttribute;

    static TCallbacks Of(TVQExpressionParser& p) {
        // The values fill the fields by position, so this list has to follow the order in which
        // they are declared.
        return {p.ResourceProc, p.TokenProc, p.FindAgregateProc, p.GetAttributeProc,
                p.SetAttributeProc};
    }
    // Moves the hooks out, so a set serves for one installation. A default-made set holds empty
    // hooks, and installing it clears the parser.
    void InstallIn(TVQExpressionParser& p) && {
        p.ResourceProc = std::move(Resource);
        p.TokenProc = std::move(Token);
        p.FindAgregateProc = std::move(FindAgregate);
        p.GetAttributeProc = std::move(GetAttribute);
        p.SetAttributeProc = std::move(SetAttribute);
    }
};

// The hooks refer to self without owning it, so they must be off the parser before self is
// destroyed; the destructor sees to that through Detach.
TCallbacks CallbacksOf(TVQReportExpressions& self) {
    TCallbacks c;
    c.Resource = TResourceCall{&self};
    // Leaves each token as it is. It still has to be set, since it replaces the token hook of
    // whichever report was attached before.
    c.Token = [](TVQExpressionParser&, std::string&, TVQParserTokenKind&) {};
    c.FindAgregate = [&self](TVQExpressionParser&, TPersistent* owner, const std::string& name,
                             TPersistent*& agregate) {
        self.ParserFindAgregate(owner, name, agregate);
    };
    c.GetAttribute = [&self](TVQExpressionParser&, TPersistent* owner, const std::string& name,
                             Variant& value) { self.ParserGetAttribute(owner, name, value); };
    c.SetAttribute = [&self](TVQExpressionParser&, TPersistent* owner, const std::string& name,
                             const Variant& value, bool& handled) {
        self.ParserSetAttribute(owner, name, value, handled);
    };
    return c;
}

} // namespace

TVQReportExpressions::TVQReportExpressions(TVQCustomControl& report) : FReport(report) {}

TVQReportExpressions::~TVQReportExpressions() {
    if (FParser) Detach(*FParser);
}

// Judges all five hooks by the resource one, which works because they are installed together.
// target gives a pointer only when the stored callable is exactly a TResourceCall, which is why
// that hook is a named struct and the others can be lambdas.
bool TVQReportExpressions::Owns(const TVQExpressionParser& parser) const {
    const TResourceCall* call = parser.ResourceProc.target<TResourceCall>();
    return call && call->Self == this;
}

void TVQReportExpressions::Attach(TVQExpressionParser& parser) {
    CallbacksOf(*this).InstallIn(parser);
}

void TVQReportExpressions::Detach(TVQExpressionParser& parser) {
    // When another report has attached itself since, its hooks stay in place.
    if (Owns(parser)) TCallbacks{}.InstallIn(parser);
}

// Setting the same parser again keeps the hooks and the compiled trees. Otherwise the old parser
// is released before FParser is overwritten, and the trees are dropped because the old parser
// compiled them.
void TVQReportExpressions::SetParser(TVQExpressionParser* value) {
    if (value == FParser) return;
    if (FParser) {
        Detach(*FParser);
        FReport.RemoveFreeNotification(FParser);
    }
    FParser = value;
    FTrees.clear();
    if (FParser) {
        Attach(*FParser);
        FReport.FreeNotification(FParser);
    }
}

void TVQReportExpressions::Notification(TComponent* component, TOperation operation) {
    // The null test keeps a null component from matching an FParser that is null too. The parser
    // is going away, so its hooks are not touched; only the pointer and the trees made by it are
    // dropped.
    if (operation == opRemove && component && component == FParser) {
        FParser = nullptr;
        FTrees.clear();
    }
}

// Calls can nest: while an expression runs for element A, a hook may call Parse for element B. The
// previous invoker and hooks are therefore copied before anything is changed and put back on
// leaving, so A is the invoker again once B's call ends.
Variant TVQReportExpressions::Parse(TPersistent* sender, const std::string& expression) {
    if (!FParser) return Variant();
    TVQExpressionParser& parser = *FParser;
    // Another report of a chain may share the parser: answer with this report's callbacks for
    // the call only.
    auto restore = OnScopeExit([this, invoker = FInvoker, element = FInvokerElement,
                                result = FInvokerResult, saved = TCallbacks::Of(parser)]() mutable {
        FInvoker = invoker;
        FInvokerElement = element;
        FInvokerResult = result;
        std::move(saved).InstallIn(*FParser);
    });
    if (!Owns(parser)) Attach(parser);
    FInvoker = sender;
    // Both casts give null for a null sender or one of another class, and ParserResource then
    // skips the step that depends on them.
    FInvokerElement = dynamic_cast<TVQCustomControl*>(sender);
    FInvokerResult = dynamic_cast<TVQCustomDBResult*>(sender);
    // With a token hook the same text may compile differently from one call to the next, so the
    // cache is neither read nor filled.
    if (parser.OnToken) return parser.Evaluate(expression);
    auto found = FTrees.find(expression);
    if (found == FTrees.end()) {
        std::shared_ptr<const TVQParserNode> tree = parser.Compile(expression);
        // With 256 texts held, the next new one empties the map and becomes its only entry.
        // Compiling comes first, so a text that fails to compile neither clears the cache nor
        // enters it.
        if (FTrees.size() >= MaxCachedTrees) FTrees.clear();
        found = FTrees.emplace(expression, std::move(tree)).first;
    }
    // Held for the call: a hook may evaluate other texts meanwhile.
    const std::shared_ptr<const TVQParserNode> tree = found->second;
    return parser.EvaluateTree(tree.get());
}

// Resolves a name in two steps: first the data result being evaluated, if there is one, then the
// data fields found while climbing from the invoker through its parents. When neither knows the
// name, result stays as it came.
void TVQReportExpressions::ParserResource(TVQExpressionParser& sender,
                                          const std::string& identifier, const Variant& params,
                                          Variant& result) {
    if (FInvokerResult) {
        FInvokerResult->Resolve(sender, identifier, params, result);
        // An answer that is still empty counts as not resolved, and the search goes on with the
        // fields.
        if (!result.IsEmpty()) return;
    }
    // The nearest data source from the invoker up, that has the field; an invoker that is no
    // element of the tree reads the report's records.
    TVQCustomControl* start = FInvokerElement ? FInvokerElement : &FReport;
    // A level without a source, with a closed data set or without the field passes the search to
    // its parent. For example, a text inside a detail whose data set lacks the field gets it from
    // the nearest enclosing element that has it. The climb ends at the first parent that is not a
    // TVQCustomControl.
    for (TVQCustomControl* element = start; element;
         element = dynamic_cast<TVQCustomControl*>(element->GetParent())) {
        TDataSource* source = element->GetBoundDataSource();
        // A skipper (the report, a sub-detail) reads its records from its own source.
        if (!source && element->IsPager())
            if (auto* pager = dynamic_cast<TVQCustomPager*>(element))
                source = pager->GetDataSource();
        TDataSet* dataSet = source ? source->GetDataSet() : nullptr;
        // A closed data set has no current record to read.
        TField* field = dataSet && dataSet->GetActive() ? dataSet->FindField(identifier) : nullptr;
        if (!field) continue;
        // A field that is found ends the search even when it is null; a field of the same name
        // further up is not tried. The neutral value stands in only for a data result that asks to
        // compute nulls.
        if (field->IsNull() && FInvokerResult && FInvokerResult->GetComputeNulls())
            result = NeutralFieldValue(field);
        else
            result = field->GetValue();
        return;
    }
}

// Looks at the owner's direct components only, in their order, and the first match wins. Without a
// match agregate is left unchanged.
void TVQReportExpressions::ParserFindAgregate(TPersistent* owner, const std::string& name,
                                              TPersistent*& agregate) {
    auto* component = dynamic_cast<TComponent*>(owner);
    if (!component) return;
    for (int i = 0; i < component->ComponentCount(); ++i) {
        TComponent* child = component->GetComponent(i);
        auto* element = dynamic_cast<TVQCustomControl*>(child);
        // An empty friendly name is ruled out first, or an empty search name would match elements
        // that have none.
        if (SameText(child->GetName(), name) || (element && !element->GetFriendlyName().empty() &&
                                                 SameText(element->GetFriendlyName(), name))) {
            agregate = child;
            return;
        }
    }
}

// Chooses by the class of the owner: data, then element, then font. An owner of another class, a
// closed data set or an unknown field leaves value as it came.
void TVQReportExpressions::ParserGetAttribute(TPersistent* owner, const std::string& name,
                                              Variant& value) {
    // A data source stands for its data set, so naming either one reads the same field.
    if (auto* source = dynamic_cast<TDataSource*>(owner); source && source->GetDataSet())
        owner = source->GetDataSet();
    if (auto* dataSet = dynamic_cast<TDataSet*>(owner)) {
        if (!dataSet->GetActive()) return;
        if (TField* field = dataSet->FindField(name)) value = field->GetValue();
    } else if (auto* element = dynamic_cast<TVQCustomControl*>(owner)) {
        value = element->GetAttribute(name);
    } else if (auto* font = dynamic_cast<TFont*>(owner); font && name.empty()) {
        // Only the font as a whole: Font.Size and the like read the published property.
        value = font->GetName() + " " + std::to_string(font->GetSize());
    }
}

// Only report elements can be written to. For other owners, data sets included, handled keeps the
// value the caller gave it.
void TVQReportExpressions::ParserSetAttribute(TPersistent* owner, const std::string& name,
                                              const Variant& value, bool& handled) {
    if (auto* element = dynamic_cast<TVQCustomControl*>(owner))
        handled = element->SetAttribute(name, value);
}

} // namespace vq
