// What a report lends its expression parser: names resolved against the data fields of the
// element an expression is evaluated for, named elements found under their owner, and element
// attributes read and written. The report holds one of these and forwards Parse to it.
#pragma once

#include "kolvex/platform/component.h"
#include "kolvex/platform/variant.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace vq {

class TVQCustomControl;
class TVQCustomDBResult;
class TVQExpressionParser;
class TVQParserNode;

class TVQReportExpressions {
public:
    explicit TVQReportExpressions(TVQCustomControl& report);
    ~TVQReportExpressions();
    TVQReportExpressions(const TVQReportExpressions&) = delete;
    TVQReportExpressions& operator=(const TVQReportExpressions&) = delete;

    TVQExpressionParser* GetParser() const { return FParser; }
    // Lets go of the old parser (clearing its callbacks when they are still this report's)
    // and takes the new one, with a removal notification.
    void SetParser(TVQExpressionParser* value);
    // The expression evaluated on behalf of sender; the unassigned variant without a parser.
    // A parser shared by several reports answers with this report's callbacks for the call
    // and gets the previous ones back afterwards. Each text is compiled once (the same text
    // gives the same tree and call places), unless the parser's token hook may change it.
    Variant Parse(TPersistent* sender, const std::string& expression);
    // The element Parse is evaluating for, or none.
    TPersistent* GetInvoker() const { return FInvoker; }
    // The report forwards its notifications: a removed parser is forgotten.
    void Notification(TComponent* component, TOperation operation);

    void ParserResource(TVQExpressionParser& sender, const std::string& identifier,
                        const Variant& params, Variant& result);
    void ParserFindAgregate(TPersistent* owner, const std::string& name, TPersistent*& agregate);
    void ParserGetAttribute(TPersistent* owner, const std::string& name, Variant& value);
    void ParserSetAttribute(TPersistent* owner, const std::string& name, const Variant& value,
                            bool& handled);

private:
    void Attach(TVQExpressionParser& parser);
    // Clears the parser's callbacks when they are still this report's.
    void Detach(TVQExpressionParser& parser);
    bool Owns(const TVQExpressionParser& parser) const;

    TVQCustomControl& FReport;
    TVQExpressionParser* FParser = nullptr;
    TPersistent* FInvoker = nullptr;
    // The invoker as an element and as a data result, found once per Parse.
    TVQCustomControl* FInvokerElement = nullptr;
    TVQCustomDBResult* FInvokerResult = nullptr;
    std::unordered_map<std::string, std::shared_ptr<const TVQParserNode>> FTrees;
};

} // namespace vq
