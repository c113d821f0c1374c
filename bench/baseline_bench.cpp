// The baseline alone: segments and elements cut with memchr, written as JSON arrays of strings.
#include <benchmark/benchmark.h>

#include "support/baseline_run.h"
#include "support/x12_generator.h"

namespace {

void BM_Baseline(benchmark::State& state) {
    x12::bench::GeneratorOptions options;
    options.Kind = state.range(0) == 850 ? "850" : "837";
    options.TargetBytes = 16 << 20;
    options.LineBreak = state.range(1) != 0;
    x12::bench::RunBaseline(state, x12::bench::GenerateX12(options));
}

}  // namespace

BENCHMARK(BM_Baseline)
    ->Args({837, 0})
    ->Args({837, 1})
    ->Args({850, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
