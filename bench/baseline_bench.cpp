// The baseline alone: segments and elements cut with memchr, written as JSON arrays of strings.
#include <benchmark/benchmark.h>

#include "support/baseline.h"
#include "support/x12_generator.h"

namespace {

void BM_Baseline(benchmark::State& state) {
    x12::bench::GeneratorOptions options;
    options.Kind = state.range(0) == 850 ? "850" : "837";
    options.TargetBytes = 16 << 20;
    options.LineBreak = state.range(1) != 0;
    const std::string input = x12::bench::GenerateX12(options);
    x12::ByteBuffer out;
    out.Reserve(input.size() * 2);
    for (auto _ : state) {
        x12::bench::BaselineJson(input, out);
        benchmark::DoNotOptimize(out.Data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}

}  // namespace

BENCHMARK(BM_Baseline)
    ->Args({837, 0})
    ->Args({837, 1})
    ->Args({850, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
