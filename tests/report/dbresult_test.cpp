// Data results: every aggregate over a field and over a formula, nulls counted or skipped, the
// veto of OnCompute, starting over, the built-in aggregate functions with one running state per
// place of call, captions, and the report's expression callbacks that serve them.
#include "elements_test_util.h"

#include "kolvex/data/memorydataset.h"
#include "kolvex/metafile/graphicobjects.h"
#include "kolvex/parser/parser.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/field.h"
#include "kolvex/report/dbresult.h"
#include "kolvex/report/expressions.h"

#include <gtest/gtest.h>

#include <memory>

namespace vq::test {
namespace {

// A stand-in report that evaluates through its own expression callbacks.
class TExprReport : public TTestReport {
public:
    explicit TExprReport(TComponent* owner = nullptr) : TTestReport(owner), Expressions(*this) {}
    Variant Parse(TPersistent* sender, const std::string& expression) override {
        return Expressions.Parse(sender, expression);
    }
    void Notification(TComponent* component, TOperation operation) override {
        TTestReport::Notification(component, operation);
        Expressions.Notification(component, operation);
    }
    TDataSource* GetBoundDataSource() const override { return Source; }
    TVQReportExpressions Expressions;
    TDataSource* Source = nullptr;
};

class DBResults : public ::testing::Test {
protected:
    void SetUp() override {
        parser = new TVQExpressionParser(&form);
        report = new TExprReport(&form);
        report->SetName("Report1");
        report->Expressions.SetParser(parser);
        band = new TTestBand(&form);
        band->SetParent(report);
        band->SetBounds(0, 0, 600, 100);
        data = new TVQMemoryDataSet(&form);
        data->SetName("Data1");
        data->DefineField("Qty", ftInteger);
        data->DefineField("Price", ftFloat);
        source = new TDataSource(&form);
        source->SetDataSet(data);
    }
    void Rows(const std::vector<Variant>& qty, const std::vector<Variant>& price = {}) {
        for (size_t i = 0; i < qty.size(); ++i)
            data->AppendRecord({qty[i], i < price.size() ? price[i] : Variant(1.0)});
        data->Open();
    }
    TVQDBResult* Result(const std::string& name = "Total1") {
        auto* r = new TVQDBResult(&form);
        r->SetName(name);
        r->SetParent(band);
        r->SetDataSource(source);
        return r;
    }
    // Starts the result at the first record and computes every record, as a pager does;
    // the value after each record.
    std::vector<Variant> Walk(TVQCustomDBResult& r) {
        std::vector<Variant> values;
        report->State = rsWriting;
        data->First();
        r.Initialize();
        for (; !data->Eof(); data->Next()) {
            r.ComputeDetail(band);
            values.push_back(r.GetValue());
        }
        report->State = rsReady;
        return values;
    }
    static std::vector<Variant> V(std::initializer_list<Variant> v) { return v; }

    TComponent form;
    TVQExpressionParser* parser = nullptr;
    TExprReport* report = nullptr;
    TTestBand* band = nullptr;
    TVQMemoryDataSet* data = nullptr;
    TDataSource* source = nullptr;
};

TEST_F(DBResults, EveryKindOverAFieldWithNullsCountedOrSkipped) {
    Rows({Variant(5), Variant::Null(), Variant(7)});
    struct Row {
        TVQResultInfo info;
        Variant nullsOn, nullsOff;
    } rows[] = {
        {riCount, 3, 2},         {riSum, 12.0, 12.0},    {riAverage, 4.0, 6.0}, {riMin, 0, 5},
        {riMax, 7, 7},           {riFirst, 5, 5},        {riLast, 7, 7},        {riSimple, 7, 7},
        {riFirstText, "5", "5"}, {riLastText, "7", "7"},
    };
    for (const Row& row : rows) {
        for (bool nulls : {true, false}) {
            SCOPED_TRACE(std::to_string(row.info) + (nulls ? " nulls on" : " nulls off"));
            TVQDBResult* r = Result();
            r->SetDataField("Qty");
            r->SetComputeNulls(nulls);
            r->SetInfo(row.info);
            const Variant got = Walk(*r).back();
            const Variant& want = nulls ? row.nullsOn : row.nullsOff;
            EXPECT_EQ(got.Type(), want.Type());
            EXPECT_EQ(VarToStr(got), VarToStr(want));
            delete r;
        }
    }
}

TEST_F(DBResults, FormulasOverFieldsAndNulls) {
    Rows({Variant(5), Variant::Null(), Variant(7)}, {Variant(2.0), Variant(3.0), Variant(4.0)});
    TVQDBResult* r = Result();
    r->SetInfo(riSum);
    r->SetDataFormula("Qty * Price");
    Walk(*r);
    EXPECT_DOUBLE_EQ(r->GetValue().AsDouble(), 38.0); // a null Qty counts as 0
    EXPECT_EQ(r->GetCount(), 3);
    r->SetComputeNulls(false);
    Walk(*r);
    EXPECT_EQ(r->GetCount(), 2); // the null product is skipped
    EXPECT_DOUBLE_EQ(r->GetValue().AsDouble(), 38.0);

    // A formula without a neutral value: a null (the path reads the field as it is) counts
    // and is the latest value, but has no size for sum, minimum and maximum.
    r->SetComputeNulls(true);
    r->SetDataFormula("if(Qty > 6, Qty, Data1.Qty)");
    r->SetInfo(riSimple);
    EXPECT_TRUE(Walk(*r)[1].IsNull());
    EXPECT_EQ(r->GetCount(), 3);
    r->SetInfo(riMin);
    EXPECT_EQ(VarToStr(r->GetValue()), "5");
    r->SetInfo(riSum);
    EXPECT_EQ(VarToStr(r->GetValue()), "12");

    // A text and a number cannot be compared.
    r->SetDataFormula("if(Qty > 6, 'a', Qty)");
    EXPECT_THROW(Walk(*r), EVariantError);
}

TEST_F(DBResults, OnComputeVetoesRecordsAndTheirBuiltInStates) {
    Rows({Variant(1), Variant(2), Variant(3), Variant(4)});
    TVQDBResult* r = Result();
    r->SetDataFormula("sum(Qty)");
    int seen = 0;
    r->OnCompute = [&](TVQCustomControl*, Variant& value, std::string& text, bool& computeIt) {
        EXPECT_EQ(text, VarToStr(value));
        computeIt = ++seen % 2 == 1;
    };
    const auto values = Walk(*r);
    EXPECT_EQ(r->GetCount(), 2);
    // The vetoed records 2 and 4 do not reach the running sum either: 1, then 1 + 3.
    EXPECT_EQ(VarToStr(values[2]), "4");
    EXPECT_EQ(VarToStr(values[3]), "4");
}

TEST_F(DBResults, BuiltInFunctionsKeepOneStatePerPlaceOfCall) {
    Rows({Variant(3), Variant(9), Variant(4)}, {Variant(10.0), Variant(20.0), Variant(30.0)});
    TVQDBResult* r = Result();
    struct Row {
        const char* formula;
        std::vector<std::string> values;
    } rows[] = {
        {"sum(Qty) * 2", {"6", "24", "32"}},
        {"sum(Qty) + sum(Price)", {"13", "42", "76"}},
        {"max(Qty)", {"3", "9", "9"}},
        {"min(Qty)", {"3", "3", "3"}},
        {"avg(Qty)", {"3", "6", "5.33333333333333"}},
        {"first(Qty)", {"3", "3", "3"}},
        {"last(Qty)", {"3", "9", "4"}},
        {"count()", {"1", "2", "3"}},
        {"COUNT + Count()", {"2", "4", "6"}},
        {"sum(Qty) / sum(Qty)", {"1", "1", "1"}},
        {"if(count() > 1, sum(Qty), 0)", {"0", "9", "13"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.formula);
        r->SetDataFormula(row.formula);
        std::vector<std::string> got;
        for (const Variant& v : Walk(*r))
            got.push_back(VarToStr(v).substr(0, 16));
        EXPECT_EQ(got, row.values);
    }
    // A user function's body has its own places too.
    parser->CreateFunction("twice(x)", "sum(x) * 2");
    r->SetDataFormula("twice(Qty) + sum(Qty)");
    EXPECT_EQ(VarToStr(Walk(*r).back()), "48");
}

TEST_F(DBResults, BuiltInsSkipNullArguments) {
    Rows({Variant(5), Variant::Null(), Variant(7)});
    TVQDBResult* r = Result();
    // Nulls not replaced: the field's null reaches the functions, directly or by a path.
    r->SetComputeNulls(false);
    struct Row {
        const char* formula;
        std::vector<std::string> values;
    } rows[] = {
        {"sum(Qty)", {"5", "5", "12"}}, {"avg(Qty)", {"5", "5", "6"}},
        {"min(Qty)", {"5", "5", "5"}},  {"max(Qty)", {"5", "5", "7"}},
        {"last(Qty)", {"5", "5", "7"}}, {"sum(Data1.Qty)", {"5", "5", "12"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.formula);
        r->SetDataFormula(row.formula);
        std::vector<std::string> got;
        for (const Variant& v : Walk(*r))
            got.push_back(VarToStr(v));
        EXPECT_EQ(got, row.values);
    }
    // Before any value, a function holds null: avg of nothing is not a division by zero.
    data->Close();
    data->ClearRecords();
    Rows({Variant::Null(), Variant(4)});
    r->SetComputeNulls(true);
    r->SetDataFormula("avg(Data1.Qty)");
    std::vector<std::string> got;
    for (const Variant& v : Walk(*r))
        got.push_back(VarToStr(v));
    EXPECT_EQ(got, (std::vector<std::string>{"", "4"}));
}

TEST_F(DBResults, FunctionNamesWithoutArgumentsAreLeftToFields) {
    data->DefineField("Sum", ftInteger);
    data->DefineField("First", ftString, 10);
    data->AppendRecord({Variant(2), Variant(1.0), Variant(40), Variant("x")});
    data->Open();
    TVQDBResult* r = Result();
    r->SetDataFormula("Sum + 1");
    EXPECT_EQ(VarToStr(Walk(*r).back()), "41");
    r->SetDataFormula("First + sum(Qty)");
    EXPECT_THROW(Walk(*r), EVariantError); // "x" + 2: the field, not the function
    r->SetDataFormula("max + 1");
    try {
        Walk(*r);
        ADD_FAILURE() << "max without arguments resolved";
    } catch (const EAbort& e) {
        EXPECT_STREQ(e.what(), "Undefined identifier \"max\"");
    }
    // Outside a data result the names are not functions at all.
    auto* text = new TVQDBText(&form);
    text->SetParent(band);
    EXPECT_THROW(report->Parse(text, "sum(Qty)"), EAbort);
}

TEST_F(DBResults, InitializeStartsOverAndSeedsFromTheCurrentRecord) {
    Rows({Variant(3), Variant(9), Variant(4)});
    TVQDBResult* r = Result();
    r->SetDataFormula("count()");
    EXPECT_EQ(VarToStr(Walk(*r).back()), "3");
    // Walk starts over: the seeding call does not count.
    EXPECT_EQ(VarToStr(Walk(*r).front()), "1");

    // Extremes keep the seed, counts and sums do not.
    r->SetDataFormula("max(Qty) * 100 + sum(Qty)");
    report->State = rsWriting;
    data->First();
    data->Next(); // the group starts at 9
    r->Initialize();
    EXPECT_EQ(r->GetBuiltInRegs().size(), 2u);
    for (const TVQDBResultBuiltIn& reg : r->GetBuiltInRegs())
        EXPECT_EQ(reg.Count, 0);
    data->Next();
    r->ComputeDetail(band);
    EXPECT_EQ(VarToStr(r->GetValue()), "904");
    report->State = rsReady;

    // The seed of a field result: the current value, uncounted.
    r->SetDataField("Qty");
    r->SetInfo(riMax);
    data->First();
    r->Initialize();
    EXPECT_EQ(VarToStr(r->GetValue()), "3");
    EXPECT_EQ(r->GetCount(), 0);
}

TEST_F(DBResults, ResetAfterPrintStartsAgainWithTheNextRecord) {
    Rows({Variant(1), Variant(2), Variant(3), Variant(4), Variant(5)});
    TVQDBResult* r = Result();
    r->SetDataField("Qty");
    r->SetInfo(riSum);
    r->SetResetAfterPrint(true);
    r->SetBoundsRect(Rect(0, 0, 100, 17));
    report->State = rsWriting;
    data->First();
    r->Initialize();
    std::vector<std::string> printed;
    for (int i = 1; !data->Eof(); data->Next(), ++i) {
        r->ComputeDetail(band);
        if (i == 3 || i == 5) {
            band->Surface.Clear();
            band->PrepareStatics();
            band->PrintStatics();
            for (int k = 0; k < band->Surface.GetObjectCount(); ++k)
                if (auto* t = dynamic_cast<const TVQTextObject*>(band->Surface.GetObjects(k)))
                    printed.push_back(t->GetText());
        }
    }
    report->State = rsReady;
    EXPECT_EQ(printed, (std::vector<std::string>{"6", "9"}));
}

TEST_F(DBResults, CaptionsWhileDesigningAndPreparing) {
    data->DefineField("Total", ftFloat).SetDisplayLabel("Grand total");
    TVQDBResult* r = Result();
    r->SetDesigning(true);
    r->SetDataField("Total");
    r->SetInfo(riSum);
    EXPECT_EQ(r->GetCaption(), "(Sum Grand total)");
    r->SetDataField("Nope");
    EXPECT_EQ(r->GetCaption(), "(Sum Nope)");
    data->Open();
    r->SetInfo(riCount);
    EXPECT_EQ(r->GetCaption(), "(Count)");
    r->SetDataFormula("Qty * 2");
    r->SetInfo(riLastText);
    EXPECT_EQ(r->GetCaption(), "(LastText (Qty * 2))");
    r->SetText("Last: #.");
    EXPECT_EQ(r->GetCaption(), "Last: (LastText (Qty * 2)).");
    r->SetDesigning(false);

    // Preparing: average before any record is 0 through the mask; counts are plain numbers.
    r->SetText("");
    r->SetDataField("Qty");
    r->SetDisplayMask("0.00");
    r->SetInfo(riAverage);
    report->State = rsWriting;
    r->MakeCaption();
    EXPECT_EQ(r->GetCaption(), "0.00");
    r->SetInfo(riCount);
    EXPECT_EQ(r->GetCaption(), "0");
    r->SetInfo(riMax);
    EXPECT_EQ(r->GetCaption(), ""); // null: nothing
    report->State = rsReady;
}

TEST_F(DBResults, ExpressionsReadAggregatesAsAttributes) {
    Rows({Variant(1), Variant(3), Variant(4)});
    TVQDBResult* total = Result("Total1");
    total->SetDataField("Qty");
    total->SetInfo(riSum);
    total->SetFriendlyName("GrandTotal");
    Walk(*total);
    // A share of the total, on behalf of a data text on the current record.
    auto* share = new TVQDBText(&form);
    share->SetParent(band);
    share->SetDataSource(source);
    data->First();
    EXPECT_DOUBLE_EQ(report->Parse(share, "Qty / Total1.Value * 100").AsDouble(), 12.5);
    EXPECT_DOUBLE_EQ(report->Parse(share, "grandtotal.anything").AsDouble(), 8.0);
}

TEST_F(DBResults, ReportCallbacksForFieldsComponentsAndFonts) {
    Rows({Variant(2)});
    auto* text = new TVQDBText(&form);
    text->SetParent(band);
    // No data source of its own: the report's is found up the parents.
    report->Source = source;
    EXPECT_EQ(VarToStr(report->Parse(text, "Qty + 1")), "3");
    EXPECT_EQ(VarToStr(report->Parse(text, "Data1.Qty")), "2");
    source->SetName("Source1"); // a data source stands for its data set
    EXPECT_EQ(VarToStr(report->Parse(text, "Source1.Qty")), "2");
    EXPECT_THROW(report->Parse(text, "Data1.Nope"), EAbort);
    text->SetName("Text1");
    text->GetFont().SetName("Arial");
    text->GetFont().SetSize(10);
    EXPECT_EQ(VarToStr(report->Parse(text, "Text1.Font")), "Arial 10");
    EXPECT_TRUE(report->Expressions.GetInvoker() == nullptr);

    // Without a parser nothing is evaluated; a removed parser is let go.
    report->Expressions.SetParser(nullptr);
    EXPECT_TRUE(report->Parse(text, "Qty").IsEmpty());
    EXPECT_FALSE(parser->ResourceProc);
    report->Expressions.SetParser(parser);
    delete parser;
    EXPECT_EQ(report->Expressions.GetParser(), nullptr);
    EXPECT_TRUE(report->Parse(text, "Qty").IsEmpty());
}

TEST_F(DBResults, ReportsSharingAParserEachReadTheirOwnFields) {
    Rows({Variant(2)});
    auto* other = new TVQMemoryDataSet(&form);
    other->DefineField("Qty", ftInteger);
    other->AppendRecord({Variant(50)});
    other->Open();
    auto otherSource = std::make_unique<TDataSource>();
    otherSource->SetDataSet(other);
    auto second = std::make_unique<TExprReport>();
    second->Source = otherSource.get();
    second->Expressions.SetParser(parser); // the parser now calls the second report back
    report->Source = source;
    EXPECT_EQ(VarToStr(report->Parse(report, "Qty")), "2");
    EXPECT_EQ(VarToStr(second->Parse(second.get(), "Qty")), "50");
    EXPECT_EQ(VarToStr(report->Parse(report, "Qty")), "2");
    // Destroying the second clears the callbacks it installed and leaves the first working.
    second.reset();
    EXPECT_FALSE(parser->ResourceProc);
    EXPECT_EQ(VarToStr(report->Parse(report, "Qty")), "2");
}

} // namespace
} // namespace vq::test
