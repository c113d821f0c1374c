#pragma once

#include <benchmark/benchmark.h>

#include <string_view>

#include "support/baseline.h"

namespace x12::bench {

// Runs the baseline over the input for every iteration of the benchmark, into one reused buffer.
inline void RunBaseline(benchmark::State& state, std::string_view x12) {
    ByteBuffer out;
    out.Reserve(x12.size() * 2);
    for (auto _ : state) {
        BaselineJson(x12, out);
        benchmark::DoNotOptimize(out.Data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * x12.size()));
}

}  // namespace x12::bench
