// Totals per record: a data result summing a field, and one whose formula calls built-in
// aggregate functions over two fields, over 100,000 records of a memory data set, as a pager
// computes them. The formula runs through the report's expression callbacks; "recompiled" gives
// the parser a token hook, which makes every evaluation compile its text again.
#include "kolvex/data/memorydataset.h"
#include "kolvex/parser/parser.h"
#include "kolvex/platform/field.h"
#include "kolvex/report/dbresult.h"
#include "kolvex/report/expressions.h"

#include <benchmark/benchmark.h>

namespace {

using namespace vq;

constexpr int Records = 100000;

class TBenchReport : public TVQCustomControl, public TVQReportFacts {
public:
    explicit TBenchReport(TComponent* owner) : TVQCustomControl(owner), Expressions(*this) {
        SetKind(ekReport, true);
    }
    TVQReportFacts* GetReportFacts() const override { return const_cast<TBenchReport*>(this); }
    TVQReportState GetReportState() const override { return rsWriting; }
    Variant Parse(TPersistent* sender, const std::string& expression) override {
        return Expressions.Parse(sender, expression);
    }
    TVQReportExpressions Expressions;
};

struct TTotals {
    TComponent Form;
    TVQMemoryDataSet* Data = new TVQMemoryDataSet(&Form);
    TDataSource* Source = new TDataSource(&Form);
    TVQExpressionParser* Parser = new TVQExpressionParser(&Form);
    TBenchReport* Report = new TBenchReport(&Form);
    TVQDBResult* Result = new TVQDBResult(&Form);

    TTotals() {
        Data->DefineField("Price", ftFloat);
        Data->DefineField("Qty", ftInteger);
        for (int i = 0; i < Records; ++i)
            Data->AppendRecord({Variant(0.25 * (i % 40)), Variant(i % 17)});
        Data->Open();
        Source->SetDataSet(Data);
        Parser->SetOptions({});
        Report->Expressions.SetParser(Parser);
        Result->SetParent(Report);
        Result->SetDataSource(Source);
    }
    void Walk() {
        Data->First();
        Result->Initialize();
        for (; !Data->Eof(); Data->Next())
            Result->ComputeDetail(Report);
        benchmark::DoNotOptimize(Result->GetValue());
    }
};

void Run(benchmark::State& state, TTotals& totals) {
    for (auto _ : state)
        totals.Walk();
    state.counters["records/s"] =
        benchmark::Counter(double(state.iterations()) * Records, benchmark::Counter::kIsRate);
}

void BM_FieldSum(benchmark::State& state) {
    TTotals totals;
    totals.Result->SetDataField("Qty");
    totals.Result->SetInfo(riSum);
    Run(state, totals);
}
BENCHMARK(BM_FieldSum)->Unit(benchmark::kMillisecond);

void BM_FormulaOfBuiltIns(benchmark::State& state) {
    TTotals totals;
    totals.Result->SetDataFormula("sum(Price * Qty) / count() + max(Qty)");
    if (state.range(0)) totals.Parser->OnToken = [](auto&, auto&, auto&) {};
    Run(state, totals);
}
BENCHMARK(BM_FormulaOfBuiltIns)
    ->ArgName("recompiled")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
