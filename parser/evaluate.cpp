// Evaluation of compiled trees over variants and the resolution of names.
#include "kolvex/parser/parser.h"
#include "kolvex/utils/scopeguard.h"

#include <cmath>

namespace vq {

namespace {

// A value that holds a non-finite real (a data field may), so results from it are not checked.
bool NonFinite(const Variant& v) {
    // The type is tested first, so AsDouble is not called on a text or another kind of value.
    return (v.Type() == varDouble || v.Type() == varDate) && !std::isfinite(v.AsDouble());
}

// Real results that are not finite although the operands were become evaluation errors rather
// than INF or NAN in a printed report.
void CheckFinite(double result, const Variant& a, const Variant& b, bool pole) {
    // An infinite or NAN operand is passed on without an error, since the fault lies in the data
    // and not in this operation.
    if (std::isfinite(result) || NonFinite(a) || NonFinite(b)) return;
    if (std::isnan(result)) throw EVQParserError("Invalid floating point operation");
    // pole is set by the caller when the infinity comes from a zero base with a negative exponent,
    // as in 0 ^ -1. Any other infinity from finite operands is an overflow.
    throw EVQParserError(pole ? "Division by zero" : "Floating point overflow");
}

// Results that are neither reals nor dates, such as texts, pass unchanged. The pole flag is false
// because a division by zero is reported in opDivide.
Variant Checked(Variant result, const Variant& a, const Variant& b) {
    if (result.Type() == varDouble || result.Type() == varDate)
        CheckFinite(result.AsDouble(), a, b, false);
    return result;
}

} // namespace

TVQExpressionParser::TVQExpressionParser(TComponent* AOwner) : TComponent(AOwner) {}

// The lists are emptied while they still exist, because the destructors of functions and values
// reach back into them to remove themselves.
TVQExpressionParser::~TVQExpressionParser() {
    Clear();
}

void TVQExpressionParser::SetExpression(const std::string& value) {
    // The same text keeps the compiled tree. Any other text drops it, and the next Evaluate
    // compiles anew.
    if (value == FExpression) return;
    FExpression = value;
    FTree.reset();
}

void TVQExpressionParser::Clear() {
    FFunctionList.Clear();
    FValueList.Clear();
}

Variant TVQExpressionParser::Evaluate() {
    // Compiling happens outside EvaluateTree, so a syntax error here goes straight to the caller
    // and not to OnException. FTree then stays empty and the next call tries again.
    if (!FTree) FTree = Compile(FExpression);
    // Held for the call: a hook may change Expression while the tree runs.
    const std::shared_ptr<TVQParserNode> tree = FTree;
    return EvaluateTree(tree.get());
}

// Compiles its text on each call and leaves Expression and its stored tree alone.
Variant TVQExpressionParser::Evaluate(const std::string& AExpression) {
    const std::unique_ptr<TVQParserNode> tree = Compile(AExpression);
    return EvaluateTree(tree.get());
}

// An empty expression has no tree and gives an empty value. Function bodies run through here as
// well, so an error inside a function is offered to OnException there, and the calling formula
// goes on with whatever result holds afterwards.
Variant TVQExpressionParser::EvaluateTree(const TVQParserNode* root) {
    Variant result;
    if (!root) return result;
    try {
        result = EvalNode(*root);
    } catch (Exception& e) {
        // With no handler the bare throw keeps the exception's own type.
        if (!OnException) throw;
        result.Clear();
        OnException(*this, e, result);
    } catch (std::exception& e) {
        if (!OnException) throw;
        // The handler is given an Exception, so errors from the standard library are wrapped,
        // keeping their text.
        Exception error(e.what());
        result.Clear();
        OnException(*this, error, result);
    }
    return result;
}

Variant TVQExpressionParser::EvalNode(const TVQParserNode& node) {
    ++FEvalDepth;
    const auto guard = OnScopeExit([this] { --FEvalDepth; });
    // The address of the current frame shows how much stack the evaluation has used since depth 1.
    // A count alone would miss the frames of hooks and function calls lying between two levels.
    // FEvalDepth is shared by nested evaluations, so a function that calls itself runs into these
    // limits.
    const auto frame = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    if (FEvalDepth == 1) FStackBase = frame;
    if (FEvalDepth > MaxEvaluationDepth ||
        (frame < FStackBase && FStackBase - frame > MaxEvaluationStack))
        throw EVQParserError("Evaluation nested too deeply");
    // Operands through the checked accessor: a tree edited through the node interface may lack
    // one, and that is the children list's error, not a read past its end.
    auto operand = [&node](int index) -> const TVQParserNode& { return *node.GetChildren(index); };
    switch (node.GetOperation()) {
    case opNull:
        return {};
    case opIdentifier:
        return EvalIdentifier(node);
    case opValue:
    case opLiteral:
        return node.GetValue();
    case opSum: {
        // The left operand is evaluated completely before the right one, here and in the other
        // binary operations. This matters when an operand assigns: (a := 2) + a reads the new
        // value and gives 4.
        const Variant a = EvalNode(operand(0)), b = EvalNode(operand(1));
        return Checked(a + b, a, b);
    }
    case opSubtract: {
        const Variant a = EvalNode(operand(0)), b = EvalNode(operand(1));
        return Checked(a - b, a, b);
    }
    case opMultiply: {
        const Variant a = EvalNode(operand(0)), b = EvalNode(operand(1));
        return Checked(a * b, a, b);
    }
    case opDivide: {
        const Variant a = EvalNode(operand(0)), b = EvalNode(operand(1));
        Variant r;
        try {
            r = a / b;
        } catch (const EVariantError& e) {
            // The variant layer's zero-divisor error is the parser's evaluation error here.
            if (e.Message() == "Division by zero") throw EVQParserError(e.Message());
            throw;
        }
        return Checked(std::move(r), a, b);
    }
    case opPower: {
        const Variant a = EvalNode(operand(0)), b = EvalNode(operand(1));
        const double x = a.AsDouble(), y = b.AsDouble();
        const double r = std::pow(x, y);
        // A negative base with a fractional exponent, such as -8 and 0.5, gives NAN and is
        // reported as an invalid operation.
        CheckFinite(r, a, b, x == 0 && y < 0);
        return r;
    }
    case opRoot: {
        const Variant a = EvalNode(operand(0)), b = EvalNode(operand(1));
        const double x = a.AsDouble(), y = b.AsDouble();
        if (y == 0) throw EVQParserError("Division by zero");
        const double e = 1 / y;
        const double r = std::pow(x, e);
        CheckFinite(r, a, b, x == 0 && e < 0);
        return r;
    }
    case opPlus:
        return EvalNode(operand(0));
    case opMinus:
        return -EvalNode(operand(0));
    case opNot:
        return VarNot(EvalNode(operand(0)));
    case opGreater:
    case opLess:
    case opEqual:
    case opInequal:
    case opNotLess:
    case opNotGreater: {
        const Variant a = EvalNode(operand(0)), b = EvalNode(operand(1));
        // One comparison serves all six operators; the inner switch only reads its result, and its
        // default stands for opNotGreater.
        const auto order = VarCompare(a, b);
        switch (node.GetOperation()) {
        case opGreater:
            return order > 0;
        case opLess:
            return order < 0;
        case opEqual:
            return order == 0;
        case opInequal:
            return order != 0;
        case opNotLess:
            return order >= 0;
        default:
            return order <= 0;
        }
    }
    case opOr: {
        // Both sides are evaluated before they are combined, here and in opAnd. There is no short
        // cut: with x = 0 a right side of 1 / x fails whatever the left side says. Only EvalIf
        // leaves an operand unevaluated.
        const Variant a = EvalNode(operand(0)), b = EvalNode(operand(1));
        return VarOr(a, b);
    }
    case opAnd: {
        const Variant a = EvalNode(operand(0)), b = EvalNode(operand(1));
        return VarAnd(a, b);
    }
    case opSet:
        return EvalSet(node);
    case opInline: {
        // A block yields the value of its last statement, so {a := 1; a + 2} gives 3; an empty
        // block gives an empty value.
        Variant result;
        for (const TVQParserNode* statement : node.Children())
            result = EvalNode(*statement);
        return result;
    }
    }
    return {};
}

Variant TVQExpressionParser::EvalSet(const TVQParserNode& node) {
    const TVQParserNode& left = *node.GetChildren(0);
    if (left.GetOperation() != opIdentifier) throw EVQParserError("Left side cannot be Assigned");
    // The right side is evaluated before the name is touched, so a := a + 1 still reads the old
    // value.
    Variant result = EvalNode(*node.GetChildren(1));
    const std::string& name = left.GetValue().StringRef();
    // With poScanComponents a component property of that name takes the assignment first. Only
    // when none accepts it is a named value created.
    if (FOptions.Contains(poScanComponents) && SetGlobalProperty(name, result)) return result;
    CreateValue(name, result);
    // The assigned value is also the result, which lets a := b := 3 set both names.
    return result;
}

Variant TVQExpressionParser::EvalIf(const TVQParserNode& node) {
    if (node.GetChildCount() != 3) throw EVQParserError("Wrong number of arguments");
    const bool condition = EvalNode(*node.GetChildren(0)).AsBoolean();
    // Only the chosen branch is evaluated, so the other one may divide by zero or call its own
    // function again. This is what lets a recursive function end.
    return EvalNode(*node.GetChildren(condition ? 1 : 2));
}

Variant TVQExpressionParser::EvalIdentifier(const TVQParserNode& node) {
    // This comes before the arguments are evaluated and before Resolve, so no hook, function or
    // value can take the place of the conditional.
    if (node.GetBuiltIn() == TVQParserBuiltIn::If) return EvalIf(node);
    // Without arguments params stays empty; with one or more it is an array, even for a single
    // argument.
    Variant params;
    if (node.GetChildCount() > 0) {
        std::vector<Variant> values;
        values.reserve(node.GetChildCount());
        for (const TVQParserNode* child : node.Children())
            values.push_back(EvalNode(*child));
        params = Variant::Array(std::move(values));
    }
    const auto guard = OnScopeExit([this, saved = FIdentifierId] { FIdentifierId = saved; });
    // Hooks can tell by this number which place in the tree is being resolved. The old number
    // returns afterwards, also on an error, since a hook may evaluate other expressions.
    FIdentifierId = node.GetPlaceId();
    return Resolve(node.GetValue().StringRef(), params, node.GetBuiltIn());
}

Variant TVQExpressionParser::Resolve(const std::string& name, const Variant& params,
                                     TVQParserBuiltIn builtIn) {
    Variant result;
    // The search runs from here down: this hook, the parameters of the running function,
    // functions, named values, built-ins, ResourceProc. So a user function named like one of the
    // built-ins handled below hides it.
    if (OnIdentifier) {
        OnIdentifier(*this, name, params, result);
        if (!result.IsEmpty()) return result;
    }
    if (TVQParserParam* param = FActiveParams ? FActiveParams->ByName(name) : nullptr) {
        // A parameter ends the search even when it holds nothing: f(x, y) = x + y, f(1).
        return param->GetValue();
    }
    if (TVQParserFunction* function = FFunctionList.ByName(name)) {
        result = function->Evaluate(params);
    } else if (TVQParserValue* value = FValueList.ByName(name)) {
        result = value->GetValue();
    } else if (builtIn != TVQParserBuiltIn::None) {
        switch (builtIn) {
        case TVQParserBuiltIn::Pi:
            result = 3.1415926535897932385;
            break;
        case TVQParserBuiltIn::True:
            result = true;
            break;
        case TVQParserBuiltIn::False:
            result = false;
            break;
        case TVQParserBuiltIn::Minor:
        case TVQParserBuiltIn::Major: {
            // The first of equal elements wins; without arguments the array access fails.
            const bool minor = builtIn == TVQParserBuiltIn::Minor;
            // For the arguments 3, 1, 2 with Minor, result starts at 3, becomes 1, and stays 1
            // because 2 is not less.
            result = params[0];
            for (std::size_t i = 1; i < params.ArrayCount(); ++i) {
                const auto order = VarCompare(params[i], result);
                if (minor ? order < 0 : order > 0) result = params[i];
            }
            break;
        }
        default:
            break;
        }
    } else if (ResourceProc) {
        ResourceProc(*this, name, params, result);
    }
    // The last steps depend on an empty result, not on a name that was not found. A function or
    // value that yields nothing comes here too and ends as an undefined identifier unless a
    // property or OnUnknown supplies something.
    if (result.IsEmpty() && FOptions.Contains(poScanComponents)) result = GetGlobalProperty(name);
    if (result.IsEmpty() && OnUnknown) OnUnknown(*this, name, params, result);
    if (result.IsEmpty()) throw EVQParserError("Undefined identifier \"" + name + "\"");
    return result;
}

TVQParserValue* TVQExpressionParser::CreateValue(const std::string& AName, const Variant& AValue) {
    const Variant copy = AValue; // AValue may be the value about to be destroyed
    // Names stay unique because the old value is destroyed first. EvalSet comes through here, so a
    // pointer to a named value does not outlive the next assignment to that name.
    delete FValueList.ByName(AName);
    // The constructor enters the object in FValueList, so the returned pointer is not the caller's
    // to delete.
    auto* value = new TVQParserValue(*this);
    value->SetName(AName);
    value->SetValue(copy);
    return value;
}

} // namespace vq
