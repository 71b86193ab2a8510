// Registration of the expression parser's published properties.
#include "kolvex/parser/parserclasses.h"

#include "kolvex/parser/parser.h"
#include "kolvex/platform/properties.h"

namespace vq {

namespace {

void Register() {
    using P = TVQExpressionParser;
    // Registered ahead of the class, because the Options property needs this description of its
    // elements.
    const TEnumInfo& option = RegisterEnum("TVQParserOption", {"poScanComponents"});
    // The default given for Options equals the parser's initial FOptions; change both together.
    // Events are described only by whether a handler is assigned.
    RegisterClass<P>("TVQExpressionParser", "TComponent")
        .Creatable()
        .String("Expression", &P::GetExpression, &P::SetExpression)
        .Set("Options", "TVQParserOptions", option, &P::GetOptions, &P::SetOptions,
             TVQParserOptions{poScanComponents})
        .Event("OnIdentifier", "TVQParserOnIdentifierEvent",
               [](const P& p) { return static_cast<bool>(p.OnIdentifier); })
        .Event("OnUnknown", "TVQParserOnIdentifierEvent",
               [](const P& p) { return static_cast<bool>(p.OnUnknown); })
        .Event("OnToken", "TVQParserOnTokenEvent",
               [](const P& p) { return static_cast<bool>(p.OnToken); })
        .Event("OnException", "TVQParserOnException",
               [](const P& p) { return static_cast<bool>(p.OnException); });
}

} // namespace

// Register is local to this unit, so registration goes through here, with the function passed to
// EnsureRegistered instead of called directly.
void RegisterParserClasses() {
    EnsureRegistered(&Register);
}

} // namespace vq
