// Parse with validation over generated interchanges, beside the same parse without it. The
// error limit is lifted so that every segment and every transaction set's structure is checked.
#include <benchmark/benchmark.h>

#include <string>

#include "support/parse_run.h"

namespace {

constexpr size_t kInputBytes = 32 << 20;

void Run(benchmark::State& state, const std::string& kind, int32_t mode) {
    const x12::bench::ParseSizes sizes =
        x12::bench::TimeParse(state, x12::bench::GeneratedInput(kind, kInputBytes), mode,
                              R"({"validate":{"max_errors":2147483647}})");
    if (mode > 1) {
        state.counters["validation_KB"] = static_cast<double>(sizes.Total - sizes.Json) / 1e3;
    }
}

void BM_Json(benchmark::State& state, std::string kind) { Run(state, kind, 1); }
void BM_Validate(benchmark::State& state, std::string kind) { Run(state, kind, 2); }

BENCHMARK_CAPTURE(BM_Json, 837, "837")->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_Validate, 837, "837")->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_Json, 850, "850")->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_Validate, 850, "850")->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
