// split in mode 1 over a generated ~100 MB 837 input, one unit per subscriber claim (CLM at depth
// 3), per subscriber (HL at depth 2) or per transaction set, beside parse in mode 1 over the same
// input. Peak memory is measured by the split_memory tool, one process per run.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "support/fixture_maps.h"
#include "support/split_run.h"
#include "support/x12_generator.h"
#include "x12bridge.h"

namespace {

const std::string& Input() {
    static const std::string input = [] {
        x12::bench::GeneratorOptions options;
        options.Kind = "837";
        options.TargetBytes = 100 << 20;
        return x12::bench::GenerateX12(options);
    }();
    return input;
}

void BM_Split(benchmark::State& state, const char* segment, int depth) {
    x12::bench::UseFixtureMaps();
    const std::string& input = Input();
    const std::string config = x12::bench::SplitConfig(segment, depth);
    std::vector<uint8_t> buffer;
    x12::bench::SplitTotals totals;
    for (auto _ : state) {
        totals = x12::bench::SplitWhole(input, config, buffer);
        if (totals.Code != X12B_OK) {
            state.SkipWithError(("split answered " + std::to_string(totals.Code)).c_str());
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
    state.counters["units"] = static_cast<double>(totals.Units);
    state.counters["unit_bytes"] = static_cast<double>(totals.UnitBytes);
    state.counters["final_bytes"] = static_cast<double>(totals.FinalBytes);
}

void BM_ParseMode1(benchmark::State& state) {
    x12::bench::UseFixtureMaps();
    const std::string& input = Input();
    std::vector<uint8_t> output;
    // The first call sizes the buffer; the timed ones reuse it.
    x12::bench::ParseInto(input, output);
    for (auto _ : state) {
        const int32_t code = x12::bench::ParseInto(input, output);
        if (code != X12B_OK) {
            state.SkipWithError(("parse answered " + std::to_string(code)).c_str());
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
    state.counters["json_bytes"] = static_cast<double>(output.size());
}

}  // namespace

BENCHMARK_CAPTURE(BM_Split, ClaimAtDepth3, "CLM", 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Split, SubscriberAtDepth2, "HL", 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Split, TransactionSet, "ST", 0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseMode1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
