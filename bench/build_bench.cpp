// build over the parsed-data JSON of a generated 837 input of about 100 MB, beside Boost.JSON
// merely parsing the same JSON, and merge over it one segment per call with its peak resident
// memory.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>

#include "support/parsed_json.h"
#include "x12bridge.h"
#include "x12out/x12_writer.h"

namespace {

const std::string& Json() {
    static const std::string json = x12::bench::ParsedJson837(100 << 20);
    return json;
}

using x12::bench::ParseOnly;

void BM_BoostParseOnly(benchmark::State& state) {
    const std::string& json = Json();
    for (auto _ : state) ParseOnly(json);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * json.size()));
}

// Both in turn within each iteration, so that a shared machine's load weighs on both alike.
void BM_RatioToBoost(benchmark::State& state) {
    const std::string& json = Json();
    using Clock = std::chrono::steady_clock;
    Clock::duration boost{}, writer{};
    for (auto _ : state) {
        auto start = Clock::now();
        ParseOnly(json);
        auto middle = Clock::now();
        std::string text = x12::X12Writer(json).WriteToEnd("");
        benchmark::DoNotOptimize(text.data());
        boost += middle - start;
        writer += Clock::now() - middle;
    }
    state.counters["build_per_boost"] =
        std::chrono::duration<double>(boost) / std::chrono::duration<double>(writer);
}

void BM_WriteToEnd(benchmark::State& state) {
    const std::string& json = Json();
    size_t x12 = 0;
    for (auto _ : state) {
        x12::X12Writer writer(json);
        std::string text = writer.WriteToEnd("");
        x12 = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * json.size()));
    state.counters["json_MB"] = static_cast<double>(json.size()) / 1e6;
    state.counters["x12_MB"] = static_cast<double>(x12) / 1e6;
}

// The whole build export: the sizing call and the call that copies the text.
void BM_BuildExport(benchmark::State& state) {
    const std::string& json = Json();
    const auto* bytes = reinterpret_cast<const uint8_t*>(json.data());
    const auto length = static_cast<int32_t>(json.size());
    int32_t size = 0;
    if (build(bytes, length, nullptr, nullptr, 0, &size) != X12B_BUFFER_TOO_SMALL) {
        state.SkipWithError("build did not report a size");
        return;
    }
    std::string out(static_cast<size_t>(size), '\0');
    for (auto _ : state) {
        int32_t code =
            build(bytes, length, nullptr, reinterpret_cast<uint8_t*>(out.data()), size, &size);
        if (code != X12B_OK) state.SkipWithError("build failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * json.size()));
}

// Resident memory in kB from /proc/self/status ("VmRSS" now, "VmHWM" the peak).
double StatusKb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1));
    }
    return 0;
}

void BM_MergeExport(benchmark::State& state) {
    const std::string& json = Json();
    const auto* bytes = reinterpret_cast<const uint8_t*>(json.data());
    const auto length = static_cast<int32_t>(json.size());
    std::string segment(1 << 16, '\0');
    // Start the peak over so that it shows the merge alone beside the JSON it reads.
    std::ofstream("/proc/self/clear_refs") << "5";
    const double before = StatusKb("VmRSS");
    int64_t segments = 0;
    for (auto _ : state) {
        if (start_merge(bytes, length) != X12B_OK) state.SkipWithError("start_merge failed");
        int32_t size = 0;
        while (merge(&size) == X12B_OK && size > 0) {
            get_result(reinterpret_cast<uint8_t*>(segment.data()), size);
            ++segments;
        }
    }
    const double peak = StatusKb("VmHWM");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * json.size()));
    state.counters["segments"] =
        benchmark::Counter(static_cast<double>(segments), benchmark::Counter::kAvgIterations);
    state.counters["rss_before_MB"] = before / 1024;
    state.counters["peak_rss_MB"] = peak / 1024;
    state.counters["growth_MB"] = (peak - before) / 1024;
}

}  // namespace

BENCHMARK(BM_BoostParseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RatioToBoost)->Unit(benchmark::kMillisecond)->MinTime(5);
BENCHMARK(BM_WriteToEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeExport)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
