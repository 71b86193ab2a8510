// Compiled expressions: the token kinds of the scanner, the operations with their priorities and
// the tree nodes that evaluation walks, plus the error type every parser failure raises.
#pragma once

#include "kolvex/platform/exception.h"
#include "kolvex/platform/variant.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vq {

class TVQExpressionParser;

// Raised for every failure the parser itself detects (compiling, resolving, evaluating). It is
// a silent abort, so hosts that catch the abort still catch it, yet preparing a report can tell
// a broken formula from a cancel.
class EVQParserError : public EAbort {
public:
    explicit EVQParserError(const std::string& message) : EAbort(message) {}
};

enum TVQParserTokenKind : std::uint8_t {
    tkNull,          // end of the expression
    tkUnknown,       // any other character, and a lone ":"
    tkIdentifier,    // a name (letters, digits, "_" and ".")
    tkValue,         // a number
    tkLiteral,       // a quoted text
    tkOperator,      // an operator symbol, or a keyword mapped to one
    tkEnterBrackets, // "("
    tkExitBrackets,  // ")"
    tkBracketsBreak, // ","
    tkCodeEnter,     // "{" or begin
    tkCodeBreak,     // ";"
    tkCodeExit       // "}" or end
};

enum TVQParserOperation : std::uint8_t {
    opNull,
    opIdentifier,
    opValue,
    opLiteral,
    opSum,
    opSubtract,
    opMultiply,
    opDivide,
    opPower,
    opRoot,
    opPlus,
    opMinus,
    opNot,
    opGreater,
    opLess,
    opEqual,
    opInequal,
    opNotLess,
    opNotGreater,
    opOr,
    opAnd,
    opSet,
    opInline
};

// The priority a node of that operation gets when it is created; higher binds tighter and 255
// marks operands.
std::uint8_t OperationPriority(TVQParserOperation operation);

// Built-in names recognised once at compile time, so evaluation never compares their text.
enum class TVQParserBuiltIn : std::uint8_t { None, If, Pi, True, False, Minor, Major };

// One node of a compiled expression. A node owns its children; destroying a node destroys them
// (without recursion, so very deep trees are safe) and takes it out of its parent's list.
class TVQParserNode {
public:
    TVQParserNode(TVQExpressionParser* AParser, TVQParserOperation AOperation,
                  Variant AValue = Variant());
    virtual ~TVQParserNode();
    TVQParserNode(const TVQParserNode&) = delete;
    TVQParserNode& operator=(const TVQParserNode&) = delete;

    // Asks the owning parser to evaluate this node.
    Variant Eval();

    // The node becomes this node's last child.
    void AddChild(TVQParserNode* node);
    // node takes this node's place at the end of this node's parent's children, and this node
    // becomes node's last child.
    void InsertBefore(TVQParserNode* node);
    // Leaves the old parent's children and becomes the new parent's last child (none: detached).
    void SetParentNode(TVQParserNode* node);

    TVQParserNode* GetChildren(int index) const; // EListError past the ends
    int GetChildCount() const { return static_cast<int>(FChildren.size()); }
    const std::vector<TVQParserNode*>& Children() const { return FChildren; }

    // The number of this place in its tree: pre-order index plus the tree's base, the root of a
    // formula 0. Compiling the same text again gives the same numbers, and no two places of a
    // tree share one, so per-place running states never collide.
    int GetPlaceId() const { return FPlaceId; }
    void SetPlaceId(int id) { FPlaceId = id; }

    TVQExpressionParser* GetParser() const { return FParser; }
    TVQParserNode* GetParentNode() const { return FParentNode; }
    TVQParserOperation GetOperation() const { return FOperation; }
    const Variant& GetValue() const { return FValue; }
    std::uint8_t GetPriority() const { return FPriority; }
    void SetPriority(std::uint8_t value) { FPriority = value; }
    bool GetIsolated() const { return FIsolated; }
    void SetIsolated(bool value) { FIsolated = value; }
    TVQParserBuiltIn GetBuiltIn() const { return FBuiltIn; }

private:
    void Detach();

    TVQExpressionParser* FParser;
    TVQParserNode* FParentNode = nullptr;
    TVQParserOperation FOperation;
    Variant FValue;
    std::vector<TVQParserNode*> FChildren; // owned
    std::uint8_t FPriority;
    bool FIsolated = false;
    TVQParserBuiltIn FBuiltIn = TVQParserBuiltIn::None;
    int FPlaceId = 0;
};

// Declared for hosts that tell inline blocks apart by class; the compiler makes plain nodes.
class TVQParserInlineNode : public TVQParserNode {
public:
    using TVQParserNode::TVQParserNode;
};

} // namespace vq
