// parse in mode 1 on a generated ~100 MB 837 input beside the baseline that only cuts and writes
// the same bytes (same run, same input), and one call on a ~2 KB 850 whose map is read from its
// file on every call; and both on 8 threads beside one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/baseline.h"
#include "support/baseline_run.h"
#include "support/split_run.h"
#include "support/x12_generator.h"
#include "x12bridge.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The fixture map configuration, pointing at tests/data/maps.
bool RegisterFixtureMaps() {
    std::string config = ReadFile(X12B_TEST_DATA "/config/map_config.json");
    const std::string placeholder = "@MAPS_DIR@";
    for (size_t at = config.find(placeholder); at != std::string::npos;
         at = config.find(placeholder)) {
        config.replace(at, placeholder.size(), X12B_TEST_DATA "/maps");
    }
    return set_map(reinterpret_cast<const uint8_t*>(config.data()),
                   static_cast<int32_t>(config.size())) == 0;
}

const std::string& LargeClaims() {
    static const std::string input = [] {
        x12::bench::GeneratorOptions options;
        options.Kind = "837";
        options.TargetBytes = 100u << 20;
        return x12::bench::GenerateX12(options);
    }();
    return input;
}

void BM_ParseMode1_837(benchmark::State& state) {
    if (!RegisterFixtureMaps()) return state.SkipWithError("set_map failed");
    const std::string& input = LargeClaims();
    std::vector<uint8_t> output;
    if (x12::bench::ParseInto(input, output) != 0) return state.SkipWithError("parse failed");
    for (auto _ : state) benchmark::DoNotOptimize(x12::bench::ParseInto(input, output));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
    state.counters["input_MB"] = static_cast<double>(input.size()) / 1e6;
}

void BM_Baseline_837(benchmark::State& state) { x12::bench::RunBaseline(state, LargeClaims()); }

// Both in turn within each iteration, so that a shared machine's load weighs on both alike. The
// ratio is taken of each side's fastest pass: on a shared machine a pass is only ever slowed.
void BM_RatioToBaseline_837(benchmark::State& state) {
    if (!RegisterFixtureMaps()) return state.SkipWithError("set_map failed");
    const std::string& input = LargeClaims();
    std::vector<uint8_t> output;
    if (x12::bench::ParseInto(input, output) != 0) return state.SkipWithError("parse failed");
    x12::ByteBuffer baseline;
    baseline.Reserve(input.size() * 2);
    using Clock = std::chrono::steady_clock;
    Clock::duration cut = Clock::duration::max();
    Clock::duration parsed = Clock::duration::max();
    for (auto _ : state) {
        const auto start = Clock::now();
        x12::bench::BaselineJson(input, baseline);
        benchmark::DoNotOptimize(baseline.Data());
        const auto middle = Clock::now();
        benchmark::DoNotOptimize(x12::bench::ParseInto(input, output));
        cut = std::min(cut, middle - start);
        parsed = std::min(parsed, Clock::now() - middle);
    }
    const double megabytes = static_cast<double>(input.size()) / 1e6;
    state.counters["parse_per_baseline"] =
        std::chrono::duration<double>(cut) / std::chrono::duration<double>(parsed);
    state.counters["parse_MBps"] = megabytes / std::chrono::duration<double>(parsed).count();
    state.counters["baseline_MBps"] = megabytes / std::chrono::duration<double>(cut).count();
}

void BM_ParseSmall850(benchmark::State& state) {
    if (!RegisterFixtureMaps()) return state.SkipWithError("set_map failed");
    const std::string input = ReadFile(X12B_TEST_DATA "/x12/850_purchase_order.x12");
    std::vector<uint8_t> output;
    if (x12::bench::ParseInto(input, output) != 0) return state.SkipWithError("parse failed");
    for (auto _ : state) benchmark::DoNotOptimize(x12::bench::ParseInto(input, output));
    state.SetItemsProcessed(state.iterations());
    state.counters["input_bytes"] = static_cast<double>(input.size());
}

// The same calls on several threads at once, each into its own buffer: the bytes per second of
// 8 threads against those of one tell how far calls scale.
void BM_ParseThreads_837(benchmark::State& state) {
    static const bool registered = RegisterFixtureMaps();
    if (!registered) return state.SkipWithError("set_map failed");
    static const std::string input = [] {
        x12::bench::GeneratorOptions options;
        options.Kind = "837";
        options.TargetBytes = 8u << 20;
        return x12::bench::GenerateX12(options);
    }();
    std::vector<uint8_t> output;
    if (x12::bench::ParseInto(input, output) != 0) return state.SkipWithError("parse failed");
    for (auto _ : state) benchmark::DoNotOptimize(x12::bench::ParseInto(input, output));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}

void BM_ParseThreadsSmall850(benchmark::State& state) {
    static const bool registered = RegisterFixtureMaps();
    if (!registered) return state.SkipWithError("set_map failed");
    static const std::string input = ReadFile(X12B_TEST_DATA "/x12/850_purchase_order.x12");
    std::vector<uint8_t> output;
    if (x12::bench::ParseInto(input, output) != 0) return state.SkipWithError("parse failed");
    for (auto _ : state) benchmark::DoNotOptimize(x12::bench::ParseInto(input, output));
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_ParseMode1_837)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_Baseline_837)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_RatioToBaseline_837)->Unit(benchmark::kMillisecond)->MinTime(10);
BENCHMARK(BM_ParseSmall850)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseThreads_837)
    ->Threads(1)
    ->Threads(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseThreadsSmall850)
    ->Threads(1)
    ->Threads(8)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
