// Fuzz target for the expression parser: any text either compiles or fails with the parser's
// error, compiles again to the same tree, and evaluates (with functions, values, callbacks and
// components to resolve against) to a value or an error of the platform, never a crash.
#include "kolvex/parser/parser.h"
#include "kolvex/platform/dataset.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using namespace vq;

// Operations, values, place numbers and shape, in pre-order.
void Describe(const TVQParserNode* node, std::string& out) {
    std::vector<const TVQParserNode*> stack{node};
    while (!stack.empty()) {
        const TVQParserNode* n = stack.back();
        stack.pop_back();
        out += std::to_string(n->GetOperation()) + ':' + VarToStr(n->GetValue()) + ':' +
               std::to_string(n->GetPlaceId()) + ':' + std::to_string(n->GetChildCount()) + ';';
        for (auto it = n->Children().rbegin(); it != n->Children().rend(); ++it)
            stack.push_back(*it);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    TComponent form;
    form.SetName("Form1");
    auto* parser = new TVQExpressionParser(&form);
    parser->SetName("Parser1");
    (new TDataSource(&form))->SetName("Source1");
    parser->CreateFunction("f(n)", "if(n < 1, 0, f(n - 1) + n)");
    parser->CreateFunction("g(a, b)", "{a := a + b; a * 2}");
    parser->CreateValue("v", 3);
    parser->ResourceProc = [](TVQExpressionParser& sender, const std::string& name,
                              const Variant& params, Variant& result) {
        if (SameText(name, "sum") && params.IsArray()) result = sender.GetIdentifierId();
        if (SameText(name, "field")) result = Variant::Null();
    };

    std::string first, second;
    try {
        const auto tree = parser->Compile(text);
        if (tree) Describe(tree.get(), first);
        const auto again = parser->Compile(text);
        if (again) Describe(again.get(), second);
    } catch (const EVQParserError&) {
        return 0;
    }
    if (first != second) std::abort();

    try {
        parser->Evaluate(text);
    } catch (const Exception&) {
        // Any failure of the parser, the variant rules or the property registry.
    }
    // With a handler no evaluation error escapes.
    parser->OnException = [](TVQExpressionParser&, Exception&, Variant& result) { result = 0; };
    parser->SetExpression(text);
    try {
        parser->Evaluate();
    } catch (const EVQParserError&) {
        std::abort(); // it compiled above, so nothing may reach the caller now
    }
    return 0;
}
