// parse in mode 1 over a large multi-interchange input, and the reader's segment cutting alone.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "exports/library_state.h"
#include "reader/x12_reader.h"
#include "support/x12_generator.h"
#include "x12bridge.h"

namespace {

// Serves the fixture maps of tests/data/maps by transaction set and version.
class FixtureMaps : public x12::IModelClient {
  public:
    // Message 837 with version 005010X222A1 opens maps/837_005010X222A1.json. The file is read
    // again on each call, so whenever the library asks for a map inside the timed loop, that
    // reading is part of the figure.
    std::optional<std::string> GetFormat(std::string_view, std::string_view,
                                         std::string_view version, std::string_view message,
                                         std::string_view) const override {
        std::ifstream file(std::string(X12B_TEST_DATA) + "/maps/" + std::string(message) + "_" +
                           std::string(version) + ".json");
        if (!file) return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
};

// The first argument picks the kind, where anything but 850 means 837; the second switches
// LineBreak on when it is not zero. The text is generated on each call, so callers do it before
// timing.
std::string Input(const benchmark::State& state) {
    x12::bench::GeneratorOptions options;
    options.Kind = state.range(0) == 850 ? "850" : "837";
    options.TargetBytes = 64 << 20;
    options.LineBreak = state.range(1) != 0;
    return x12::bench::GenerateX12(options);
}

void BM_ParseMode1(benchmark::State& state) {
    // Must come before the first parse, which finds its maps through this client.
    x12::State().modelsMap.store(std::make_shared<FixtureMaps>());
    const std::string input = Input(state);
    const auto* bytes = reinterpret_cast<const uint8_t*>(input.data());
    const auto length = static_cast<int32_t>(input.size());
    int32_t total = 0;
    int32_t json = 0;
    // A sizing call: with no buffer and a capacity of 0, the expected answer is
    // X12B_BUFFER_TOO_SMALL with the needed size in total. Any other code, X12B_OK included, ends
    // the benchmark.
    int32_t code = parse(bytes, length, 1, nullptr, 0, nullptr, 0, &total, &json);
    if (code != X12B_BUFFER_TOO_SMALL) {
        state.SkipWithError(("parse answered " + std::to_string(code)).c_str());
        return;
    }
    std::vector<uint8_t> output(static_cast<size_t>(total));
    for (auto _ : state) {
        // total goes in as the capacity and comes back as the size. Input and mode are those of
        // the sizing call, so the one buffer serves every iteration.
        code = parse(bytes, length, 1, nullptr, 0, output.data(), total, &total, &json);
        benchmark::DoNotOptimize(code);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
    state.counters["json_bytes"] = total;
}

// Cuts segments without parse or a model client, so BM_ParseMode1 on the same arguments shows what
// the rest of the work adds.
void BM_ReadSegments(benchmark::State& state) {
    const std::string input = Input(state);
    for (auto _ : state) {
        // A reader moves through its input once, so each pass needs a new one.
        x12::X12Reader reader(input.data(), input.size(), nullptr, x12::OperationMode::Default,
                              std::nullopt);
        size_t segments = 0;
        while (reader.ReadSegment()) ++segments;
        benchmark::DoNotOptimize(segments);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}

}  // namespace

BENCHMARK(BM_ParseMode1)
    ->Args({837, 0})
    ->Args({837, 1})
    ->Args({850, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSegments)->Args({837, 0})->Args({837, 1})->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
