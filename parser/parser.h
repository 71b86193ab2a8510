// The expression parser component: compiles expression texts into trees (tree.h) and evaluates
// them over variants, resolving names through host events, parameters, user functions, named
// values, built-ins, the report's callbacks and the published properties of the owner's
// components.
#pragma once

#include "kolvex/parser/tree.h"
#include "kolvex/platform/component.h"
#include "kolvex/platform/persistent.h"
#include "kolvex/platform/stringlist.h"
#include "kolvex/platform/types.h"
#include "kolvex/platform/variant.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vq {

class TVQExpressionParser;
class TVQParserFunction;

enum TVQParserOption { poScanComponents };
using TVQParserOptions = TSet<TVQParserOption>;

// What a dotted path walks through: the owner's components and the objects their published
// properties hold.
using TVQParserObject = TPersistent;

using TVQParserOnTokenEvent =
    std::function<void(TVQExpressionParser& Sender, std::string& Token, TVQParserTokenKind& Kind)>;
// Params is empty, or an array of the argument values indexed from 0.
using TVQParserOnIdentifierEvent =
    std::function<void(TVQExpressionParser& Sender, const std::string& Identifier,
                       const Variant& Params, Variant& Result)>;
using TVQParserOnException =
    std::function<void(TVQExpressionParser& Sender, Exception& E, Variant& Result)>;
using TVQParserOnFindAgregateEvent =
    std::function<void(TVQExpressionParser& Sender, TVQParserObject* Owner, const std::string& Name,
                       TVQParserObject*& Agregate)>;
using TVQParserOnGetAttributeEvent = std::function<void(
    TVQExpressionParser& Sender, TVQParserObject* Owner, const std::string& Name, Variant& Value)>;
using TVQParserOnSetAttributeEvent =
    std::function<void(TVQExpressionParser& Sender, TVQParserObject* Owner, const std::string& Name,
                       const Variant& Value, bool& Handled)>;

class TVQParserParamList;

// A named parameter of a user function; it belongs to its function's parameter list.
class TVQParserParam {
public:
    TVQParserParam(TVQParserParamList& AList, std::string AName);
    ~TVQParserParam();
    TVQParserParam(const TVQParserParam&) = delete;
    TVQParserParam& operator=(const TVQParserParam&) = delete;

    const std::string& GetName() const { return FName; }
    void SetName(const std::string& value) { FName = value; }
    const Variant& GetValue() const { return FValue; }
    void SetValue(const Variant& value) { FValue = value; }
    void Clear() { FValue.Clear(); }

private:
    TVQParserParamList& FList;
    std::string FName;
    Variant FValue;
};

// The parameters of a user function, in declaration order; it owns them.
class TVQParserParamList {
public:
    TVQParserParamList() = default;
    ~TVQParserParamList();
    TVQParserParamList(const TVQParserParamList&) = delete;
    TVQParserParamList& operator=(const TVQParserParamList&) = delete;

    int Count() const { return static_cast<int>(FItems.size()); }
    TVQParserParam* ByIndex(int index) const; // EListError past the ends
    TVQParserParam* ByName(std::string_view name) const;
    // Every parameter becomes empty.
    void Reset();
    // Reset, then: an array gives element k (from its low bound) to parameter k; any other
    // non-empty value goes to the first parameter.
    void Assign(const Variant& AParams);
    void Assign(const std::vector<Variant>& AValues);

private:
    friend class TVQParserParam;
    std::vector<TVQParserParam*> FItems;
};

// A function declared for expressions, as name(param, ...) with a body expression. A host hook
// must not destroy a function (CreateFunction of its name, Clear) while that function runs.
class TVQParserFunction {
public:
    // Adds itself to the parser's function list, which owns it.
    explicit TVQParserFunction(TVQExpressionParser& AParser);
    ~TVQParserFunction();
    TVQParserFunction(const TVQParserFunction&) = delete;
    TVQParserFunction& operator=(const TVQParserFunction&) = delete;

    const std::string& GetName() const { return FName; }
    void SetName(const std::string& value) { FName = value; }
    const std::string& GetExpression() const { return FExpression; }
    // A different text discards the compiled tree.
    void SetExpression(const std::string& value);
    TVQExpressionParser& GetParser() const { return FParser; }
    TVQParserParamList& GetParams() { return FParams; }

    // The parameters take the given values (none: all empty) for this call and get their
    // previous values back afterwards, so nested and recursive calls keep their callers'
    // arguments. Compiling errors reach the caller; evaluation errors go to OnException.
    Variant Evaluate();
    Variant Evaluate(const Variant& AParams);
    Variant Evaluate(const std::vector<Variant>& AValues);
    void Invalidate() { FTree.reset(); }

private:
    template <typename Args> Variant Call(const Args& args);

    TVQExpressionParser& FParser;
    std::string FName;
    std::string FExpression;
    TVQParserParamList FParams;
    std::shared_ptr<TVQParserNode> FTree;
};

// A value created by name, by ":=" or by CreateValue.
class TVQParserValue {
public:
    // Adds itself to the parser's value list, which owns it.
    explicit TVQParserValue(TVQExpressionParser& AParser);
    ~TVQParserValue();
    TVQParserValue(const TVQParserValue&) = delete;
    TVQParserValue& operator=(const TVQParserValue&) = delete;

    TVQExpressionParser& GetParser() const { return FParser; }
    const std::string& GetName() const { return FName; }
    void SetName(const std::string& value) { FName = value; }
    const Variant& GetValue() const { return FValue; }
    void SetValue(const Variant& value) { FValue = value; }

private:
    TVQExpressionParser& FParser;
    std::string FName;
    Variant FValue;
};

// Owning lists in creation order; ByName ignores letter case and returns the first match.
template <typename T> class TVQParserOwnedList {
public:
    TVQParserOwnedList() = default;
    ~TVQParserOwnedList() { Clear(); }
    TVQParserOwnedList(const TVQParserOwnedList&) = delete;
    TVQParserOwnedList& operator=(const TVQParserOwnedList&) = delete;

    int Count() const { return static_cast<int>(FItems.size()); }
    T* ByIndex(int index) const {
        if (index < 0 || index >= Count()) RaiseListIndexError(index);
        return FItems[index];
    }
    T* ByName(std::string_view name) const;
    // Destroys every item, last first.
    void Clear() {
        while (!FItems.empty())
            delete FItems.back();
    }

private:
    friend class TVQParserFunction;
    friend class TVQParserValue;
    void Add(T* item) { FItems.push_back(item); }
    void Remove(T* item);
    std::vector<T*> FItems;
};
using TVQParserFunctionList = TVQParserOwnedList<TVQParserFunction>;
using TVQParserValueList = TVQParserOwnedList<TVQParserValue>;

class TVQExpressionParser : public TComponent {
public:
    // Compiling and evaluating stop with EVQParserError past this many nested brackets, blocks
    // or tree levels, and past this many nested evaluation steps (recursive user functions) or
    // this much stack below the outermost evaluation (frames are several times larger in
    // sanitizer builds), well before the stack runs out.
    static constexpr int MaxNesting = 1000;
    static constexpr int MaxEvaluationDepth = 4000;
    static constexpr std::size_t MaxEvaluationStack = std::size_t(4) << 20;

    explicit TVQExpressionParser(TComponent* AOwner = nullptr);
    ~TVQExpressionParser() override;
    std::string ClassName() const override { return "TVQExpressionParser"; }

    // ---- Compiling ----
    // The tree of text (none for an empty or blank text). Statements separated by ";" at the
    // top level become one inline block. EVQParserError with the position for malformed text;
    // nothing built so far is kept. The scanner state of a compile in progress (a token hook
    // that compiles) is saved and restored.
    std::unique_ptr<TVQParserNode> Compile(const std::string& text);
    std::unique_ptr<TVQParserNode> CompileNode();
    bool NextToken(std::string& token, TVQParserTokenKind& kind);
    void ResolveToken(std::string& token, TVQParserTokenKind& kind);
    bool NextCh(char& ch);
    void RefuseCh(char ch);
    bool NextValidCh(char& ch);
    // Hands a token back (a token hook may split one token in two): NextToken returns it next.
    void RefuseToken(const std::string& token, TVQParserTokenKind kind);

    // ---- Evaluating ----
    Variant Evaluate();
    Variant Evaluate(const std::string& AExpression);
    void Invalidate() { FTree.reset(); }
    // Destroys every user function and named value.
    void Clear();
    TVQParserFunction* CreateFunction(const std::string& ADeclaration,
                                      const std::string& AExpression);
    TVQParserValue* CreateValue(const std::string& AName, const Variant& AValue);
    // Evaluates one node (errors propagate; no OnException).
    Variant EvalNode(const TVQParserNode& node);
    // Evaluates a tree with the error handling: errors go to OnException when it is set.
    Variant EvaluateTree(const TVQParserNode* root);

    // ---- Published properties along dotted paths, from the owner ----
    // The object reached by every part but the last, and the last part when it names no object
    // (empty when every part does). False for an empty part or a missing middle part.
    bool FindPropertyPair(TVQParserObject* object, const std::string& path, TVQParserObject*& found,
                          std::string& property);
    TVQParserObject* FindAgregate(TVQParserObject* object, const std::string& name);
    Variant GetPropValue(TVQParserObject* object, const std::string& name);
    bool SetPropValue(TVQParserObject* object, const std::string& name, const Variant& value);
    Variant GetGlobalProperty(const std::string& path);
    bool SetGlobalProperty(const std::string& path, const Variant& value);

    const std::string& GetExpression() const { return FExpression; }
    // A different text discards the cached tree.
    void SetExpression(const std::string& value);
    TVQParserOptions GetOptions() const { return FOptions; }
    void SetOptions(TVQParserOptions value) { FOptions = value; }
    TVQParserFunctionList& GetFunctionList() { return FFunctionList; }
    TVQParserValueList& GetValueList() { return FValueList; }
    // While a name is resolved, the place number of its node; otherwise the value from before.
    int GetIdentifierId() const { return FIdentifierId; }

    TVQParserOnIdentifierEvent OnIdentifier;
    TVQParserOnIdentifierEvent OnUnknown;
    TVQParserOnTokenEvent OnToken;
    TVQParserOnException OnException;

    // Filled by a report that links this parser, cleared when it lets go.
    TVQParserOnIdentifierEvent ResourceProc;
    TVQParserOnTokenEvent TokenProc;
    TVQParserOnFindAgregateEvent FindAgregateProc;
    TVQParserOnGetAttributeEvent GetAttributeProc;
    TVQParserOnSetAttributeEvent SetAttributeProc;

private:
    friend class TVQParserFunction;
    friend class TVQParserValue;

    struct TScanState {
        std::string Text;
        std::size_t Pos = 0; // characters read so far
        char PushedCh = 0;
        bool HasPushedToken = false;
        std::string PushedToken;
        TVQParserTokenKind PushedKind = tkNull;
        std::string LastToken;
        TVQParserTokenKind LastKind = tkNull;
    };

    std::unique_ptr<TVQParserNode> CompileTree(const std::string& text, int placeBase);
    [[noreturn]] void CompileError(const char* what) const;
    void ReadNumber(char first, std::string& token);
    void ReadLiteral(char quote, std::string& token);
    TVQParserOperation OperatorOperation(const std::string& token, const TVQParserNode* current);
    void PlaceOperator(std::unique_ptr<TVQParserNode> node, TVQParserNode*& root,
                       TVQParserNode*& current);
    int FinishTree(TVQParserNode& root, int placeBase);

    Variant EvalIdentifier(const TVQParserNode& node);
    Variant EvalIf(const TVQParserNode& node);
    Variant EvalSet(const TVQParserNode& node);
    Variant Resolve(const std::string& name, const Variant& params, TVQParserBuiltIn builtIn);

    std::string FExpression;
    TVQParserOptions FOptions{poScanComponents};
    std::shared_ptr<TVQParserNode> FTree;
    TVQParserFunctionList FFunctionList;
    TVQParserValueList FValueList;
    TVQParserParamList* FActiveParams = nullptr;
    int FIdentifierId = 0;
    int FEvalDepth = 0;
    std::uintptr_t FStackBase = 0;
    int FFunctionBase = -1;
    int FNesting = 0;
    TScanState FScan;
};

template <typename T> T* TVQParserOwnedList<T>::ByName(std::string_view name) const {
    for (T* item : FItems)
        if (SameText(item->GetName(), name)) return item;
    return nullptr;
}

template <typename T> void TVQParserOwnedList<T>::Remove(T* item) {
    for (auto it = FItems.begin(); it != FItems.end(); ++it)
        if (*it == item) {
            FItems.erase(it);
            return;
        }
}

} // namespace vq
