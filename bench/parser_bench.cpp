// Expression evaluation speed: a total's formula (arithmetic, a comparison, function calls and
// two field look-ups on the current record) compiled once and evaluated 1,000,000 times, as a
// report evaluates it per record; beside it the same formula compiled for every evaluation.
#include "kolvex/data/memorydataset.h"
#include "kolvex/parser/parser.h"
#include "kolvex/platform/field.h"

#include <benchmark/benchmark.h>

#include <map>

namespace {

using namespace vq;

const char* const Formula = "sum(Price * Qty) * 0.9 + if(Qty > 10, 1, 0)";

// A parser wired as a report wires it: fields of the current record and a running sum per call
// place, both through the resource callback.
struct TTotals {
    TVQMemoryDataSet Data;
    TVQExpressionParser Parser;
    std::map<int, double> Sums;

    TTotals() {
        Data.DefineField("Price", ftFloat);
        Data.DefineField("Qty", ftInteger);
        Data.AppendRecord({Variant(2.5), Variant(12)});
        Data.Open();
        Parser.SetOptions({});
        Parser.ResourceProc = [this](TVQExpressionParser& sender, const std::string& name,
                                     const Variant& params, Variant& result) {
            if (params.IsArray() && SameText(name, "sum")) {
                result = Sums[sender.GetIdentifierId()] += params[0].AsDouble();
            } else if (TField* field = Data.FindField(name)) {
                result = field->GetValue();
            }
        };
        Parser.SetExpression(Formula);
    }
};

void BM_EvaluateCompiled(benchmark::State& state) {
    TTotals totals;
    totals.Parser.Evaluate(); // compiles
    for (auto _ : state) {
        for (int i = 0; i < 1000000; ++i)
            benchmark::DoNotOptimize(totals.Parser.Evaluate());
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
    state.counters["evaluations/s"] =
        benchmark::Counter(state.iterations() * 1000000.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EvaluateCompiled)->Unit(benchmark::kMillisecond);

void BM_CompileEveryTime(benchmark::State& state) {
    TTotals totals;
    for (auto _ : state) {
        for (int i = 0; i < 100000; ++i)
            benchmark::DoNotOptimize(totals.Parser.Evaluate(Formula));
    }
    state.SetItemsProcessed(state.iterations() * 100000);
    state.counters["evaluations/s"] =
        benchmark::Counter(state.iterations() * 100000.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CompileEveryTime)->Unit(benchmark::kMillisecond);

} // namespace
