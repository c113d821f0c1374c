// Parse with validation over generated interchanges, beside the same parse without it. The
// error limit is lifted so that every segment and every transaction set's structure is checked.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "support/parse_run.h"

namespace {

constexpr size_t kInputBytes = 32 << 20;
constexpr std::string_view kConfig = R"({"validate":{"max_errors":2147483647}})";

void Run(benchmark::State& state, const std::string& kind, int32_t mode) {
    const x12::bench::ParseSizes sizes = x12::bench::TimeParse(
        state, x12::bench::GeneratedInput(kind, kInputBytes), mode, std::string(kConfig));
    if (mode > 1) {
        state.counters["validation_KB"] = static_cast<double>(sizes.Total - sizes.Json) / 1e3;
    }
}

// Modes 1, 2 and 3 in turn within each iteration on the same input, so that a shared machine's
// load weighs on all alike; each ratio is taken of the fastest passes.
void BM_ModeRatio(benchmark::State& state, std::string kind) {
    x12::bench::UseFixtureMaps();
    const std::string& input = x12::bench::GeneratedInput(kind, kInputBytes);
    const auto* bytes = reinterpret_cast<const uint8_t*>(input.data());
    const auto length = static_cast<int32_t>(input.size());
    const auto* config = reinterpret_cast<const uint8_t*>(kConfig.data());
    const auto configLength = static_cast<int32_t>(kConfig.size());
    std::vector<uint8_t> output;
    auto parseInMode = [&](int32_t mode) {
        int32_t total = 0;
        int32_t json = 0;
        int32_t code = ::parse(bytes, length, mode, config, configLength, output.data(),
                               static_cast<int32_t>(output.size()), &total, &json);
        if (code == X12B_BUFFER_TOO_SMALL) {
            output.resize(static_cast<size_t>(total));
            code = ::parse(bytes, length, mode, config, configLength, output.data(), total, &total,
                           &json);
        }
        return code;
    };
    for (int32_t mode = 1; mode <= 3; ++mode) {
        if (parseInMode(mode) != 0) return state.SkipWithError("parse failed");
    }
    using Clock = std::chrono::steady_clock;
    std::array<Clock::duration, 3> fastest;
    fastest.fill(Clock::duration::max());
    for (auto _ : state) {
        for (int32_t mode = 1; mode <= 3; ++mode) {
            const auto start = Clock::now();
            benchmark::DoNotOptimize(parseInMode(mode));
            auto& best = fastest[static_cast<size_t>(mode - 1)];
            best = std::min(best, Clock::now() - start);
        }
    }
    auto seconds = [&](int32_t mode) {
        return std::chrono::duration<double>(fastest[static_cast<size_t>(mode - 1)]).count();
    };
    const double megabytes = static_cast<double>(input.size()) / 1e6;
    state.counters["mode2_per_mode1"] = seconds(1) / seconds(2);
    state.counters["mode3_per_mode2"] = seconds(2) / seconds(3);
    for (int32_t mode = 1; mode <= 3; ++mode) {
        state.counters["mode" + std::to_string(mode) + "_MBps"] = megabytes / seconds(mode);
    }
}

void BM_Json(benchmark::State& state, std::string kind) { Run(state, kind, 1); }
void BM_Validate(benchmark::State& state, std::string kind) { Run(state, kind, 2); }

BENCHMARK_CAPTURE(BM_ModeRatio, 837, "837")->Unit(benchmark::kMillisecond)->MinTime(6);
BENCHMARK_CAPTURE(BM_ModeRatio, 850, "850")->Unit(benchmark::kMillisecond)->MinTime(6);
BENCHMARK_CAPTURE(BM_Json, 837, "837")->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_Validate, 837, "837")->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_Json, 850, "850")->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_Validate, 850, "850")->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
