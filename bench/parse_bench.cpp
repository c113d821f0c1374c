// parse in mode 1 on a generated ~100 MB 837 input beside the baseline that only cuts and writes
// the same bytes (same run, same input), and one call on a ~2 KB 850 whose map is read from its
// file on every call.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/baseline.h"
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

// Parses input in mode 1 into output (grown to the size parse asks for); answers the code.
int32_t Parse(const std::string& input, std::vector<uint8_t>& output) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(input.data());
    const auto length = static_cast<int32_t>(input.size());
    int32_t total = 0;
    int32_t json = 0;
    int32_t code = parse(bytes, length, 1, nullptr, 0, output.data(),
                         static_cast<int32_t>(output.size()), &total, &json);
    if (code == X12B_BUFFER_TOO_SMALL) {
        output.resize(static_cast<size_t>(total));
        code = parse(bytes, length, 1, nullptr, 0, output.data(), total, &total, &json);
    }
    return code;
}

void BM_ParseMode1_837(benchmark::State& state) {
    if (!RegisterFixtureMaps()) return state.SkipWithError("set_map failed");
    const std::string& input = LargeClaims();
    std::vector<uint8_t> output;
    if (Parse(input, output) != 0) return state.SkipWithError("parse failed");
    for (auto _ : state) benchmark::DoNotOptimize(Parse(input, output));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
    state.counters["input_MB"] = static_cast<double>(input.size()) / 1e6;
}

void BM_Baseline_837(benchmark::State& state) {
    const std::string& input = LargeClaims();
    x12::ByteBuffer out;
    out.Reserve(input.size() * 2);
    for (auto _ : state) {
        x12::bench::BaselineJson(input, out);
        benchmark::DoNotOptimize(out.Data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}

void BM_ParseSmall850(benchmark::State& state) {
    if (!RegisterFixtureMaps()) return state.SkipWithError("set_map failed");
    const std::string input = ReadFile(X12B_TEST_DATA "/x12/850_purchase_order.x12");
    std::vector<uint8_t> output;
    if (Parse(input, output) != 0) return state.SkipWithError("parse failed");
    for (auto _ : state) benchmark::DoNotOptimize(Parse(input, output));
    state.SetItemsProcessed(state.iterations());
    state.counters["input_bytes"] = static_cast<double>(input.size());
}

}  // namespace

BENCHMARK(BM_ParseMode1_837)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_Baseline_837)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_ParseSmall850)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
