// Parse with validation over generated interchanges, beside the same parse without it. The
// error limit is lifted so that every segment and every transaction set's structure is checked.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "support/fixture_maps.h"
#include "support/x12_generator.h"
#include "x12bridge.h"

namespace {

const std::string& Input(const std::string& kind) {
    static std::string inputs[2];
    std::string& input = inputs[kind == "837" ? 1 : 0];
    if (input.empty()) {
        x12::bench::GeneratorOptions options;
        options.Kind = kind;
        options.TargetBytes = 32 << 20;
        input = x12::bench::GenerateX12(options);
    }
    return input;
}

void Run(benchmark::State& state, const std::string& kind, int32_t mode) {
    x12::bench::UseFixtureMaps();
    const std::string& input = Input(kind);
    const std::string config = R"({"validate":{"max_errors":2147483647}})";
    const auto* bytes = reinterpret_cast<const uint8_t*>(input.data());
    const auto length = static_cast<int32_t>(input.size());
    const auto* configBytes = reinterpret_cast<const uint8_t*>(config.data());
    const auto configLength = static_cast<int32_t>(config.size());
    int32_t total = 0;
    int32_t json = 0;
    int32_t code = parse(bytes, length, mode, configBytes, configLength, nullptr, 0, &total, &json);
    if (code != X12B_BUFFER_TOO_SMALL) {
        state.SkipWithError(("parse answered " + std::to_string(code)).c_str());
        return;
    }
    std::vector<uint8_t> output(static_cast<size_t>(total));
    for (auto _ : state) {
        code = parse(bytes, length, mode, configBytes, configLength, output.data(), total, &total,
                     &json);
        benchmark::DoNotOptimize(code);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
    if (mode > 1) state.counters["validation_KB"] = static_cast<double>(total - json) / 1e3;
}

void BM_Json(benchmark::State& state, std::string kind) { Run(state, kind, 1); }
void BM_Validate(benchmark::State& state, std::string kind) { Run(state, kind, 2); }

BENCHMARK_CAPTURE(BM_Json, 837, "837")->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_Validate, 837, "837")->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_Json, 850, "850")->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_Validate, 850, "850")->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
