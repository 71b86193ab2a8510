// Totals: accumulating a field or formula over detail records, and the built-in aggregate
// functions of its formula.
#include "kolvex/report/dbresult.h"

#include "kolvex/parser/parser.h"
#include "kolvex/platform/field.h"
#include "kolvex/platform/stringlist.h"
#include "kolvex/utils/assign.h"
#include "kolvex/utils/fieldtext.h"

namespace vq {

namespace {

// MakeDataText indexes this array with FInfo, so the entries must keep the order of TVQResultInfo:
// riAverage (0) reads "Average" and riSimple (9) reads "Simple". A new kind needs its caption at
// the same position.
const char* const InfoCaptions[] = {"Average", "Count", "First",     "Last",     "Max",
                                    "Min",     "Sum",   "FirstText", "LastText", "Simple"};

// The data type is tried first; a field with some other type still counts as a string when its
// class derives from TStringField.
bool IsStringField(const TField& field) {
    switch (field.GetDataType()) {
    case ftString:
    case ftWideString:
    case ftGuid:
        return true;
    default:
        return dynamic_cast<const TStringField*>(&field) != nullptr;
    }
}

bool IsBinaryField(const TField& field) {
    switch (field.GetDataType()) {
    case ftBytes:
    case ftVarBytes:
        return true;
    default:
        return field.IsBlob();
    }
}

} // namespace

// The order of the tests matters: a field that reports itself numeric gets 0 whatever its class.
// Class tests come before the type switch, which then catches dates known just by their data type.
Variant NeutralFieldValue(const TField* field) {
    if (!field) return Variant::Null();
    if (field->IsNumeric()) return 0;
    if (dynamic_cast<const TBooleanField*>(field) || field->GetDataType() == ftBoolean)
        return false;
    if (IsStringField(*field)) return std::string();
    if (dynamic_cast<const TDateTimeField*>(field)) return 0;
    switch (field->GetDataType()) {
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
    case ftVariant:
        return 0;
    case ftInterface:
        return std::string();
    default:
        break;
    }
    if (IsBinaryField(*field)) return std::string();
    return Variant::Null();
}

// A virtual call in a constructor stops at the class being built, so an Initialize overridden
// further down does not run here.
TVQCustomDBResult::TVQCustomDBResult(TComponent* owner) : TVQCustomDBText(owner) {
    Initialize();
    InitCaption();
}

TVQCustomDBResult::~TVQCustomDBResult() = default;

// The running state covers all kinds at once, so changing the kind needs no recount. Display texts
// are the exception: ComputeDetail collects them just while KeepsTexts holds, so a text kind must
// be chosen before counting starts.
void TVQCustomDBResult::SetInfo(TVQResultInfo value) {
    if (!AssignIfChanged(FInfo, value)) return;
    MakeCaption();
}

// A formula clears FDataField, so a formula total has Null as its neutral value and its nulls stay
// null.
Variant TVQCustomDBResult::NeutralValue() {
    TDataSet* dataSet = GetDataSet();
    if (!dataSet || FDataField.empty()) return Variant::Null();
    return NeutralFieldValue(FindDataField(*dataSet));
}

bool TVQCustomDBResult::KeepsTexts() const {
    return OnCompute || FInfo == riFirstText || FInfo == riLastText;
}

// A formula takes precedence over the field. Its nulls are replaced here, while a null from the
// field is passed on as it is and left to ComputeDetail.
void TVQCustomDBResult::Evaluate(Variant& value, std::string* text) {
    value.SetNull();
    if (text) text->clear();
    if (!FDataFormula.empty()) {
        value = RequestReportFacts().Parse(this, FDataFormula);
        if (value.IsEmptyOrNull() && FComputeNulls) value = FNullValue;
        if (text) *text = VarToStr(value);
        return;
    }
    TDataSet* dataSet = GetDataSet();
    // Without an open data set standing on a record, value stays Null and the text empty, as set
    // above.
    if (!dataSet || !dataSet->GetActive() || dataSet->Eof()) return;
    if (TField* field = FindDataField(*dataSet)) {
        value = field->GetValue();
        if (text) *text = SmartGetFieldDisplayText(*field);
    }
}

void TVQCustomDBResult::Initialize() {
    TVQCustomDBText::Initialize();
    // This must come first: the resets below copy FNullValue, and Evaluate substitutes it for a
    // null formula.
    FNullValue = NeutralValue();
    FCount = 0;
    FSum = 0;
    FMax = FMin = FLast = FFirst = FSimple = FNullValue;
    FFirstText.clear();
    FLastText.clear();
    FBuiltInRegs.clear();
    // The seed lets first, last, minimum and maximum show the current record before anything is
    // counted. FCount stays 0, so the first counted record replaces the seed.
    Evaluate(FFirst, &FFirstText);
    FMin = FMax = FLast = FSimple = FFirst;
    FLastText = FFirstText;
    // The seeding evaluation ran the formula's functions once: their extremes stay, their
    // counts and sums start from nothing.
    for (TVQDBResultBuiltIn& reg : FBuiltInRegs) {
        // If the seeding run fed 5 to a sum, the first counted record would otherwise bring it to
        // 10. A zero Count also lets "first" take its value afresh.
        reg.Count = 0;
        reg.Sum = 0;
    }
}

void TVQCustomDBResult::ComputeDetail(TPersistent* caller) {
    TVQCustomDBText::ComputeDetail(caller);
    // A reset requested by printing is carried out here, before the new record is evaluated, so
    // that record becomes the first of the next total.
    if (FMustResetValue) {
        Initialize();
        FMustResetValue = false;
    }
    // Only a veto or a skipped null leaves a record uncounted.
    const bool mayRestore = OnCompute || !FComputeNulls;
    // The copy must precede Evaluate, because evaluating the formula already advances the built-in
    // states.
    if (mayRestore) FSavedRegs = FBuiltInRegs;
    // Display texts cost a formatting per record; only the text kinds and the event see them.
    const bool keepsTexts = KeepsTexts();
    Variant v;
    std::string t;
    Evaluate(v, keepsTexts ? &t : nullptr);
    bool computeIt = true;
    if (OnCompute) OnCompute(this, v, t, computeIt);
    // With field values 4, null, 8, computing nulls counts 0 for the second: count 3, sum 12,
    // average 4. Skipping nulls gives count 2 and average 6.
    if (computeIt && v.IsEmptyOrNull()) {
        if (FComputeNulls)
            v = FNullValue;
        else
            computeIt = false;
    }
    if (!computeIt) {
        // A record that is not counted feeds no running state either.
        FBuiltInRegs.swap(FSavedRegs);
        return;
    }
    FSimple = v;
    // Counting comes before the comparisons below, where FCount == 1 marks the record that
    // overrides the seeded values.
    ++FCount;
    if (FCount == 1) {
        FFirst = v;
        if (keepsTexts) FFirstText = t;
    }
    FLast = v;
    if (keepsTexts) FLastText.swap(t);
    // A null (a formula with no neutral value) is counted but has no size.
    if (v.IsNull()) return;
    if (v.IsNumeric()) FSum = (Variant(FSum) + v).AsDouble();
    // The null test matters when earlier counted values were null: they raised FCount but left no
    // extreme, so a following 7 must be taken without a comparison.
    if (FCount == 1 || FMax.IsNull() || v > FMax) FMax = v;
    if (FCount == 1 || FMin.IsNull() || v < FMin) FMin = v;
}

void TVQCustomDBResult::InternalPrint() {
    TVQCustomDBText::InternalPrint();
    // Just a flag is set, so GetValue still returns the printed total until the next detail record
    // arrives.
    if (FResetAfterPrint) FMustResetValue = true;
}

Variant TVQCustomDBResult::GetValue() const {
    switch (FInfo) {
    case riAverage:
        // The divisor is every counted record, including those whose value added nothing to FSum;
        // with none counted the result is 0 instead of a division by zero.
        return FCount == 0 ? Variant(0) : Variant(FSum / FCount);
    case riCount:
        return FCount;
    case riFirst:
        return FFirst;
    case riLast:
        return FLast;
    case riMax:
        return FMax;
    case riMin:
        return FMin;
    case riSum:
        return FSum;
    case riFirstText:
        return FFirstText;
    case riLastText:
        return FLastText;
    case riSimple:
        return FSimple;
    }
    return Variant();
}

Variant TVQCustomDBResult::GetAttribute(const std::string&) {
    return GetValue();
}

std::string TVQCustomDBResult::MakeDataText() {
    if (IsPreparing()) {
        const Variant value = GetValue();
        if (value.IsEmptyOrNull()) return std::string();
        // Counts and stored texts bypass the display format, which is meant for the values
        // themselves.
        if (FInfo == riCount || FInfo == riFirstText || FInfo == riLastText) return VarToStr(value);
        return FormatDisplayValue(value);
    }
    std::string base = GetFriendlyName();
    if (base.empty() && !FDataField.empty()) {
        TDataSet* dataSet = GetDataSet();
        TField* field = dataSet ? dataSet->FindField(FDataField) : nullptr;
        base = field ? field->GetDisplayLabel() : FDataField;
    }
    if (base.empty() && !FDataFormula.empty()) base = "(" + FDataFormula + ")";
    if (FInfo == riCount) return "(Count)";
    // A sum over a field labelled Amount is shown as "(Sum Amount)" in the designer.
    return std::string("(") + InfoCaptions[FInfo] + " " + base + ")";
}

// Adding a state may move the vector's storage, so the returned reference holds only until the
// next state is added.
TVQDBResultBuiltIn& TVQCustomDBResult::BuiltInAt(int32_t id) {
    for (TVQDBResultBuiltIn& reg : FBuiltInRegs)
        if (reg.Id == id) return reg;
    TVQDBResultBuiltIn& reg = FBuiltInRegs.emplace_back();
    reg.Id = id;
    return reg;
}

void TVQCustomDBResult::Resolve(TVQExpressionParser& sender, const std::string& identifier,
                                const Variant& params, Variant& result) {
    enum { fnNone, fnCount, fnSum, fnMin, fnMax, fnAvg, fnFirst, fnLast } fn = fnNone;
    if (SameText(identifier, "count"))
        fn = fnCount;
    else if (SameText(identifier, "sum"))
        fn = fnSum;
    else if (SameText(identifier, "min"))
        fn = fnMin;
    else if (SameText(identifier, "max"))
        fn = fnMax;
    else if (SameText(identifier, "avg"))
        fn = fnAvg;
    else if (SameText(identifier, "first"))
        fn = fnFirst;
    else if (SameText(identifier, "last"))
        fn = fnLast;
    // Leaving result untouched tells the caller that the name was not resolved here.
    if (fn == fnNone) return;
    // Without an argument these names are left to data fields of the same name.
    const bool hasArgument = params.IsArray() && params.ArrayCount() > 0;
    if (fn != fnCount && !hasArgument) return;
    TVQDBResultBuiltIn& reg = BuiltInAt(sender.GetIdentifierId());
    if (fn == fnCount) {
        // Count advances on each evaluation and does not look at its argument, so a null argument
        // is counted too.
        result = ++reg.Count;
        return;
    }
    const Variant& x = params[0];
    // A null or missing value leaves the state as it was.
    const bool feed = !x.IsEmptyOrNull();
    switch (fn) {
    case fnSum:
        if (feed) reg.Sum = (Variant(reg.Sum) + x).AsDouble();
        result = reg.Sum;
        break;
    case fnMin:
        if (feed && (reg.Min.IsEmptyOrNull() || x < reg.Min)) reg.Min = x;
        result = reg.Min;
        break;
    case fnMax:
        if (feed && (reg.Max.IsEmptyOrNull() || x > reg.Max)) reg.Max = x;
        result = reg.Max;
        break;
    case fnAvg:
        if (feed) {
            reg.Sum = (Variant(reg.Sum) + x).AsDouble();
            ++reg.Count;
        }
        // Arguments 4, null, 8 return 4, 4 and 6 in turn; before any usable value the average is
        // null.
        result = reg.Count == 0 ? Variant::Null() : Variant(reg.Sum / reg.Count);
        break;
    case fnFirst:
        // Count serves here as the mark that a value has been taken, so leading nulls are passed
        // over.
        if (feed && reg.Count == 0) {
            reg.First = x;
            ++reg.Count;
        }
        result = reg.First;
        break;
    case fnLast:
        if (feed) reg.Last = x;
        result = reg.Last;
        break;
    default:
        break;
    }
}

} // namespace vq
