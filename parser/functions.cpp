// User functions with their parameters, named values, and function declarations.
#include "kolvex/parser/parser.h"
#include "kolvex/utils/scopeguard.h"

namespace vq {

// ---- Parameters -----------------------------------------------------------------------------

TVQParserParam::TVQParserParam(TVQParserParamList& AList, std::string AName)
    : FList(AList), FName(std::move(AName)) {
    // The order of creation is the order of the arguments: Assign fills the list by position.
    FList.FItems.push_back(this);
}

// Taking itself out of the list keeps the list free of dead pointers, whoever deletes the
// parameter.
TVQParserParam::~TVQParserParam() {
    auto& items = FList.FItems;
    for (auto it = items.begin(); it != items.end(); ++it)
        if (*it == this) {
            items.erase(it);
            break;
        }
}

TVQParserParamList::~TVQParserParamList() {
    // The loop ends because each deleted parameter erases itself from FItems; there must be no
    // erase here.
    while (!FItems.empty())
        delete FItems.back();
}

TVQParserParam* TVQParserParamList::ByIndex(int index) const {
    if (index < 0 || index >= Count()) RaiseListIndexError(index);
    return FItems[index];
}

// With a repeated name, as in f(x, x), the first parameter is found and the second is out of reach
// by name. The answer is null when nothing matches, which Resolve takes as a sign to search on.
TVQParserParam* TVQParserParamList::ByName(std::string_view name) const {
    for (TVQParserParam* param : FItems)
        if (SameText(param->GetName(), name)) return param;
    return nullptr;
}

void TVQParserParamList::Reset() {
    for (TVQParserParam* param : FItems)
        param->Clear();
}

// An array is spread over the parameters by position, and a single value goes to the first.
// Surplus arguments are dropped and missing ones stay empty: after f(x, y) is called with 1, x
// holds 1 and y holds nothing. The reset clears what an earlier call left behind.
void TVQParserParamList::Assign(const Variant& AParams) {
    Reset();
    if (AParams.IsArray()) {
        const std::size_t n = std::min<std::size_t>(AParams.ArrayCount(), FItems.size());
        for (std::size_t k = 0; k < n; ++k)
            FItems[k]->SetValue(AParams[k]);
    } else if (!AParams.IsEmpty() && !FItems.empty()) {
        FItems[0]->SetValue(AParams);
    }
}

void TVQParserParamList::Assign(const std::vector<Variant>& AValues) {
    Reset();
    const std::size_t n = std::min(AValues.size(), FItems.size());
    for (std::size_t k = 0; k < n; ++k)
        FItems[k]->SetValue(AValues[k]);
}

// ---- Functions ------------------------------------------------------------------------------

TVQParserFunction::TVQParserFunction(TVQExpressionParser& AParser) : FParser(AParser) {
    // The function enters itself in the parser's list and leaves it in its destructor, so it must
    // not outlive the parser.
    FParser.FFunctionList.Add(this);
}

TVQParserFunction::~TVQParserFunction() {
    FParser.FFunctionList.Remove(this);
}

void TVQParserFunction::SetExpression(const std::string& value) {
    if (value == FExpression) return;
    FExpression = value;
    FTree.reset();
}

template <typename Args> Variant TVQParserFunction::Call(const Args& args) {
    // The body is compiled at the first call and kept until its text changes. Its negative place
    // base keeps its numbers apart from those of formulas.
    if (!FTree) FTree = FParser.CompileTree(FExpression, FParser.FFunctionBase);
    // This second owner keeps the tree alive if something in the body changes the function's
    // expression while it runs.
    const std::shared_ptr<TVQParserNode> tree = FTree;
    // The callers' arguments come back after the call, also when it fails.
    std::vector<Variant> saved;
    // All running calls of a function share one parameter list, so the values must be saved before
    // Assign. With f(n - 1) * n and n = 3, the inner call sets n to 2, and without the restore the
    // outer product would then read 2.
    saved.reserve(FParams.Count());
    for (int i = 0; i < FParams.Count(); ++i)
        saved.push_back(FParams.ByIndex(i)->GetValue());
    // Both bounds are tested because parameters may be added or removed during the call. The
    // caller's active list comes back too, so its own names resolve again.
    const auto restore = OnScopeExit([this, &saved, active = FParser.FActiveParams] {
        for (int i = 0; i < FParams.Count() && i < static_cast<int>(saved.size()); ++i)
            FParams.ByIndex(i)->SetValue(saved[i]);
        FParser.FActiveParams = active;
    });
    FParams.Assign(args);
    // Only this list is searched while the body runs, so a function does not see the parameters of
    // the function that called it.
    FParser.FActiveParams = &FParams;
    return FParser.EvaluateTree(tree.get());
}

Variant TVQParserFunction::Evaluate() {
    // The empty value assigns nothing, so every parameter is empty during the call.
    return Call(Variant());
}
Variant TVQParserFunction::Evaluate(const Variant& AParams) {
    return Call(AParams);
}
Variant TVQParserFunction::Evaluate(const std::vector<Variant>& AValues) {
    return Call(AValues);
}

// ---- Named values ---------------------------------------------------------------------------

TVQParserValue::TVQParserValue(TVQExpressionParser& AParser) : FParser(AParser) {
    FParser.FValueList.Add(this);
}

TVQParserValue::~TVQParserValue() {
    FParser.FValueList.Remove(this);
}

// ---- Declarations ---------------------------------------------------------------------------

namespace {

bool IsBlank(char ch) {
    return ch == 9 || ch == 10 || ch == 13 || ch == ' ';
}
bool IsNameStart(char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '_';
}
// These are the characters the scanner accepts inside an identifier, so a declared name can be
// written in an expression and read back as one token.
bool IsNameChar(char ch) {
    return IsNameStart(ch) || (ch >= '0' && ch <= '9') || ch == '.';
}

// name [ "(" [ param { "," param } ] ")" ]; text after the closing bracket is ignored.
void ParseDeclaration(const std::string& text, std::string& name,
                      std::vector<std::string>& params) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto skip = [&] {
        while (i < n && IsBlank(text[i]))
            ++i;
    };
    auto readName = [&] {
        const std::size_t start = i;
        while (i < n && IsNameChar(text[i]))
            ++i;
        return text.substr(start, i - start);
    };
    skip();
    if (i == n) throw EVQParserError("Identifier name expected!");
    if (!IsNameStart(text[i])) throw EVQParserError("Identifier expected!");
    name = readName();
    skip();
    // A bare name declares a function without parameters.
    if (i == n) return;
    if (text[i] != '(') throw EVQParserError("Brackets expected!");
    ++i;
    // One parameter is read per round: "f(x, y)" adds x, passes the comma, adds y and returns at
    // the bracket. Empty brackets return in the first round.
    for (;;) {
        skip();
        if (i == n || text[i] == ')') return;
        if (!IsNameStart(text[i])) throw EVQParserError("Identifier expected!");
        params.push_back(readName());
        skip();
        if (i == n) throw EVQParserError("Unclosed brackets!");
        if (text[i] == ')') return;
        if (text[i] != ',') throw EVQParserError("Sintax error!");
        ++i;
        if (i == n) return;
    }
}

} // namespace

TVQParserFunction* TVQExpressionParser::CreateFunction(const std::string& ADeclaration,
                                                       const std::string& AExpression) {
    std::string name;
    std::vector<std::string> params;
    // The declaration is parsed before anything is deleted, so a bad one leaves an existing
    // function of that name in place.
    ParseDeclaration(ADeclaration, name, params);
    delete FFunctionList.ByName(name);
    auto* function = new TVQParserFunction(*this);
    function->SetName(name);
    // Only the text is stored here. A syntax error in the body shows at the first call, and the
    // body may name functions that are created later.
    function->SetExpression(AExpression);
    // Each parameter enters itself in the function's list, which deletes it later, so the pointer
    // from new need not be kept.
    for (const std::string& param : params)
        new TVQParserParam(function->GetParams(), param);
    return function;
}

} // namespace vq
