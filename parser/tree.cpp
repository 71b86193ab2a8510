// Tree nodes of compiled expressions and the priority table.
#include "kolvex/parser/tree.h"

#include "kolvex/parser/parser.h"
#include "kolvex/platform/stringlist.h"

#include <algorithm>

namespace vq {

// Builds, links and frees the trees of compiled expressions, and passes evaluation on to the
// parser. AddChild and InsertBefore both work through SetParentNode, which keeps a parent's child
// list and the child's parent link in step. A node takes its starting priority from the table
// here, where comparisons rank below opOr and opAnd: "a = b or c" groups as "a = (b or c)", since
// 7 is above 1.
std::uint8_t OperationPriority(TVQParserOperation operation) {
    switch (operation) {
    case opSum:
        return 9;
    case opSubtract:
        return 10;
    case opMultiply:
        return 11;
    case opDivide:
        return 12;
    case opPower:
        return 13;
    case opRoot:
        return 14;
    case opPlus:
        return 15;
    case opMinus:
        return 16;
    case opNot:
        return 17;
    case opGreater:
        return 3;
    case opLess:
        return 4;
    case opEqual:
        return 1;
    case opInequal:
        return 2;
    case opNotLess:
        return 5;
    case opNotGreater:
        return 6;
    case opOr:
        return 7;
    case opAnd:
        return 8;
    case opSet:
        return 0;
    default:
        return 255;
    }
}

namespace {

TVQParserBuiltIn BuiltInOf(const Variant& name) {
    const std::string& s = name.StringRef();
    if (SameText(s, "if")) return TVQParserBuiltIn::If;
    if (SameText(s, "pi")) return TVQParserBuiltIn::Pi;
    if (SameText(s, "true")) return TVQParserBuiltIn::True;
    if (SameText(s, "false")) return TVQParserBuiltIn::False;
    if (SameText(s, "minor")) return TVQParserBuiltIn::Minor;
    if (SameText(s, "major")) return TVQParserBuiltIn::Major;
    return TVQParserBuiltIn::None;
}

} // namespace

TVQParserNode::TVQParserNode(TVQExpressionParser* AParser, TVQParserOperation AOperation,
                             Variant AValue)
    : FParser(AParser), FOperation(AOperation), FValue(std::move(AValue)),
      FPriority(OperationPriority(AOperation)) {
    // Reads FValue because AValue has already been moved from.
    if (AOperation == opIdentifier) FBuiltIn = BuiltInOf(FValue);
}

TVQParserNode::~TVQParserNode() {
    Detach();
    // Free the descendants from a work list: a recursive destructor would overflow the stack
    // on a tree thousands of levels deep.
    std::vector<TVQParserNode*> pending;
    pending.swap(FChildren);
    while (!pending.empty()) {
        TVQParserNode* node = pending.back();
        pending.pop_back();
        for (TVQParserNode* child : node->FChildren)
            pending.push_back(child);
        // Both links are cut before the delete, so the nested destructor finds no children to free
        // and its Detach does not reach into a parent that may already be gone.
        node->FChildren.clear();
        node->FParentNode = nullptr;
        delete node;
    }
}

void TVQParserNode::Detach() {
    if (!FParentNode) return;
    auto& siblings = FParentNode->FChildren;
    // Relies on a node with a parent being in that parent's list; erasing at the end iterator
    // would be undefined behaviour.
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    FParentNode = nullptr;
}

Variant TVQParserNode::Eval() {
    if (!FParser) throw EVQParserError("Node without a parser");
    return FParser->EvalNode(*this);
}

void TVQParserNode::AddChild(TVQParserNode* node) {
    node->SetParentNode(this);
}

// With parent's children [a, this], the first call gives [a, this, node] and the second moves this
// under node, leaving [a, node]. Without a parent, node ends up as the root.
void TVQParserNode::InsertBefore(TVQParserNode* node) {
    TVQParserNode* parent = FParentNode;
    node->SetParentNode(parent);
    SetParentNode(node);
}

void TVQParserNode::SetParentNode(TVQParserNode* node) {
    Detach();
    if (node) {
        // The list grows before the parent link is set, so if push_back throws, the node is left
        // detached rather than pointing at a parent that does not list it.
        node->FChildren.push_back(this);
        FParentNode = node;
    }
}

TVQParserNode* TVQParserNode::GetChildren(int index) const {
    if (index < 0 || index >= GetChildCount()) RaiseListIndexError(index);
    return FChildren[index];
}

} // namespace vq
