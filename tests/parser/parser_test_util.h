// Trees written as operation(children) for comparing shapes, and error-text capture.
#pragma once

#include "kolvex/parser/parser.h"

#include <functional>
#include <string>

namespace vq::test {

inline const char* OperationText(TVQParserOperation op) {
    static const char* const names[] = {"null", "id", "val", "lit", "+", "-",  "*", "/",
                                        "^",    "\\", "+",   "-",   "!", ">",  "<", "=",
                                        "<>",   ">=", "<=",  "|",   "&", ":=", "{}"};
    return names[op];
}

// Operands as their text (names bare, numbers shortest, literals in single quotes); an
// identifier with arguments as name(args); an operator as symbol(children).
inline std::string Shape(const TVQParserNode* node) {
    if (!node) return "none";
    std::string s;
    switch (node->GetOperation()) {
    case opIdentifier:
    case opValue:
        s = VarToStr(node->GetValue());
        break;
    case opLiteral:
        s = "'" + VarToStr(node->GetValue()) + "'";
        break;
    default:
        s = OperationText(node->GetOperation());
        break;
    }
    if (node->GetChildCount() == 0) return s;
    s += '(';
    for (int i = 0; i < node->GetChildCount(); ++i) {
        if (i) s += ',';
        s += Shape(node->GetChildren(i));
    }
    return s + ')';
}

// The message of the EVQParserError that f raises, or "no error".
inline std::string ParserErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EVQParserError& e) {
        return e.Message();
    }
    return "no error";
}

} // namespace vq::test
