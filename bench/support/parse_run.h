#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/fixture_maps.h"
#include "support/x12_generator.h"
#include "x12bridge.h"

namespace x12::bench {

// A generated input of the fixture kind ("837" or "850"), made once per kind and size.
inline const std::string& GeneratedInput(const std::string& kind, size_t bytes) {
    static std::map<std::pair<std::string, size_t>, std::string> inputs;
    std::string& input = inputs[{kind, bytes}];
    if (input.empty()) {
        GeneratorOptions options;
        options.Kind = kind;
        options.TargetBytes = bytes;
        input = GenerateX12(options);
    }
    return input;
}

struct ParseSizes {
    int32_t Total = 0;
    int32_t Json = 0;
};

// Times parse of the input in the given mode with the fixture maps, into one buffer sized by a
// first call outside the timing.
inline ParseSizes TimeParse(benchmark::State& state, const std::string& input, int32_t mode,
                            const std::string& config = "") {
    UseFixtureMaps();
    const auto* bytes = reinterpret_cast<const uint8_t*>(input.data());
    const auto length = static_cast<int32_t>(input.size());
    const auto* configBytes = reinterpret_cast<const uint8_t*>(config.data());
    const auto configLength = static_cast<int32_t>(config.size());
    ParseSizes sizes;
    int32_t code = ::parse(bytes, length, mode, configBytes, configLength, nullptr, 0, &sizes.Total,
                           &sizes.Json);
    if (code != X12B_BUFFER_TOO_SMALL) {
        state.SkipWithError(("parse answered " + std::to_string(code)).c_str());
        return sizes;
    }
    std::vector<uint8_t> output(static_cast<size_t>(sizes.Total));
    for (auto _ : state) {
        code = ::parse(bytes, length, mode, configBytes, configLength, output.data(), sizes.Total,
                       &sizes.Total, &sizes.Json);
        benchmark::DoNotOptimize(code);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
    return sizes;
}

}  // namespace x12::bench
