// Totals: a data text that accumulates a field or an expression over the detail records of its
// group, pager or report and prints an aggregate, and the built-in aggregate functions that
// expressions evaluated for it may call, each with its own running state per place of call.
#pragma once

#include "kolvex/report/textcontrols.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vq {

class TVQExpressionParser;

enum TVQResultInfo {
    riAverage,
    riCount,
    riFirst,
    riLast,
    riMax,
    riMin,
    riSum,
    riFirstText,
    riLastText,
    riSimple
};

// The running state of one built-in aggregate function at one place of an expression.
struct TVQDBResultBuiltIn {
    int32_t Id = 0;
    int32_t Count = 0;
    Variant Max = Variant::Null();
    Variant Min = Variant::Null();
    double Sum = 0;
    Variant First = Variant::Null();
    Variant Last = Variant::Null();
};

// The value a null of this field counts as: 0 for numbers, dates and variants, false for
// Booleans, "" for strings, binary data and interfaces; null for no field or any other kind.
Variant NeutralFieldValue(const TField* field);

class TVQCustomDBResult : public TVQCustomDBText {
public:
    explicit TVQCustomDBResult(TComponent* owner = nullptr);
    ~TVQCustomDBResult() override;
    std::string ClassName() const override { return "TVQCustomDBResult"; }

    // Starts over: every aggregate and built-in state is cleared, then seeded from the
    // current record.
    void Initialize() override;
    // Counts the current record (unless OnCompute vetoes it, or it is null and nulls are not
    // computed).
    void ComputeDetail(TPersistent* caller) override;
    void InternalPrint() override;
    // The aggregate, whatever the name.
    Variant GetAttribute(const std::string& name) override;

    // A built-in aggregate function called at the parser's current place; empty when the name
    // is none of them (or, but for count, it has no argument), so resolution goes on.
    void Resolve(TVQExpressionParser& sender, const std::string& identifier, const Variant& params,
                 Variant& result);
    // The neutral value of the field DataField names (null without one).
    Variant NeutralValue();

    // The aggregate Info selects.
    Variant GetValue() const;
    TVQResultInfo GetInfo() const { return FInfo; }
    void SetInfo(TVQResultInfo value);
    bool GetResetAfterPrint() const { return FResetAfterPrint; }
    void SetResetAfterPrint(bool value) { FResetAfterPrint = value; }
    bool GetComputeNulls() const { return FComputeNulls; }
    void SetComputeNulls(bool value) { FComputeNulls = value; }
    int32_t GetCount() const { return FCount; }
    const std::vector<TVQDBResultBuiltIn>& GetBuiltInRegs() const { return FBuiltInRegs; }

    TVQOnComputeEvent OnCompute;

protected:
    std::string MakeDataText() override;
    // The value of the formula or field for the current record, and its text when asked for.
    void Evaluate(Variant& value, std::string* text);
    // Whether records' display texts are kept: for the text kinds and for OnCompute.
    bool KeepsTexts() const;

    int32_t FCount = 0;
    Variant FMax;
    Variant FMin;
    double FSum = 0;
    TVQResultInfo FInfo = riSimple;
    Variant FFirst;
    Variant FLast;
    std::string FFirstText;
    std::string FLastText;
    Variant FSimple;
    Variant FNullValue;
    bool FResetAfterPrint = false;
    bool FMustResetValue = false;
    std::vector<TVQDBResultBuiltIn> FBuiltInRegs;
    bool FComputeNulls = true;

private:
    TVQDBResultBuiltIn& BuiltInAt(int32_t id);
    // The states before an evaluation, put back when its record is not counted.
    std::vector<TVQDBResultBuiltIn> FSavedRegs;
};

class TVQDBResult : public TVQCustomDBResult {
public:
    using TVQCustomDBResult::TVQCustomDBResult;
    std::string ClassName() const override { return "TVQDBResult"; }
};

// Registers the published data result (called by RegisterReportClasses).
void RegisterDBResult();

} // namespace vq
