// parse as a host calls it: a sizing call with no output, a fresh buffer of the total size, and
// the filling call; beside one call into a buffer that is large enough and the baseline, on the
// generated ~100 MB 837. Peak resident memory is measured in child processes, so that each
// figure starts from the input alone.
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "support/baseline.h"
#include "support/baseline_run.h"
#include "support/fixture_maps.h"
#include "support/parse_run.h"
#include "x12bridge.h"

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

// A /proc/self/status figure in bytes.
size_t StatusBytes(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == key) {
            size_t kib = 0;
            status >> kib;
            return kib * 1024;
        }
    }
    return 0;
}

// The resident memory before the work and its peak during it, in a child process whose peak is
// reset first; zeros when a figure cannot be had.
struct Peak {
    size_t Before = 0;
    size_t Highest = 0;
    double AboveMiB() const { return static_cast<double>(Highest - Before) / kMiB; }
};

Peak PeakOf(const std::function<void()>& work) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        std::ofstream("/proc/self/clear_refs") << "5";
        Peak peak;
        peak.Before = StatusBytes("VmRSS:");
        work();
        peak.Highest = StatusBytes("VmHWM:");
        const ssize_t written = write(pipeEnds[1], &peak, sizeof peak);
        _exit(written == sizeof peak ? 0 : 1);
    }
    close(pipeEnds[1]);
    Peak peak;
    if (child < 0 || read(pipeEnds[0], &peak, sizeof peak) != sizeof peak) peak = {};
    close(pipeEnds[0]);
    if (child > 0) waitpid(child, nullptr, 0);
    return peak;
}

void* PageStart(void* data) {
    return reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(data) + 4095) & ~uintptr_t{4095});
}

int32_t Parse(const std::string& input, uint8_t* output, int32_t capacity, int32_t& total) {
    int32_t json = 0;
    return ::parse(reinterpret_cast<const uint8_t*>(input.data()),
                   static_cast<int32_t>(input.size()), 1, nullptr, 0, output, capacity, &total,
                   &json);
}

// The host's whole pattern; answers the code of the filling call.
int32_t HostPattern(const std::string& input) {
    int32_t total = 0;
    const int32_t code = Parse(input, nullptr, 0, total);
    if (code != X12B_BUFFER_TOO_SMALL) return code;
    // As a host allocates: fresh memory, not cleared.
    const std::unique_ptr<uint8_t[]> output(new uint8_t[static_cast<size_t>(total)]);
    const int32_t filled = Parse(input, output.get(), total, total);
    benchmark::DoNotOptimize(output[static_cast<size_t>(total) - 1]);
    return filled;
}

void BM_HostPattern_837(benchmark::State& state) {
    x12::bench::UseFixtureMaps();
    const std::string& input = x12::bench::GeneratedInput("837", 100u << 20);
    int32_t total = 0;
    if (Parse(input, nullptr, 0, total) != X12B_BUFFER_TOO_SMALL) {
        return state.SkipWithError("the sizing call failed");
    }
    const Peak sizing = PeakOf([&] {
        int32_t size = 0;
        Parse(input, nullptr, 0, size);
    });
    const Peak pattern = PeakOf([&] { HostPattern(input); });

    std::vector<uint8_t> output(static_cast<size_t>(total));
    x12::ByteBuffer baseline;
    baseline.Reserve(input.size() * 2);
    using Clock = std::chrono::steady_clock;
    Clock::duration cut = Clock::duration::max();
    Clock::duration once = Clock::duration::max();
    Clock::duration hosted = Clock::duration::max();
    Clock::duration sized = Clock::duration::max();
    Clock::duration reused = Clock::duration::max();
    Clock::duration touched = Clock::duration::max();
    for (auto _ : state) {
        const auto start = Clock::now();
        x12::bench::BaselineJson(input, baseline);
        benchmark::DoNotOptimize(baseline.Data());
        const auto afterBaseline = Clock::now();
        int32_t size = 0;
        if (Parse(input, output.data(), total, size) != X12B_OK) {
            return state.SkipWithError("the one call failed");
        }
        const auto afterOnce = Clock::now();
        if (HostPattern(input) != X12B_OK) return state.SkipWithError("the pattern failed");
        const auto end = Clock::now();
        Parse(input, nullptr, 0, size);
        const auto afterSizing = Clock::now();
        sized = std::min(sized, afterSizing - end);
        // The same two calls when the host keeps its buffer from call to call: what is left of
        // the pattern's cost once the kernel's first touch of fresh memory is taken out.
        if (Parse(input, output.data(), size, size) != X12B_OK) {
            return state.SkipWithError("the reused filling call failed");
        }
        const auto afterReused = Clock::now();
        reused = std::min(reused, afterReused - end);
        // The least the kernel takes to hand out the host's fresh buffer: every page at once.
        {
            const std::unique_ptr<uint8_t[]> fresh(new uint8_t[static_cast<size_t>(total)]);
            madvise(PageStart(fresh.get()), static_cast<size_t>(total) / 4096 * 4096 - 4096,
                    MADV_POPULATE_WRITE);
            benchmark::DoNotOptimize(fresh[0]);
        }
        touched = std::min(touched, Clock::now() - afterReused);
        cut = std::min(cut, afterBaseline - start);
        once = std::min(once, afterOnce - afterBaseline);
        hosted = std::min(hosted, end - afterOnce);
    }
    const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    const double megabytes = static_cast<double>(input.size()) / 1e6;
    state.counters["pattern_per_one_call"] = seconds(once) / seconds(hosted);
    state.counters["reused_pattern_per_one_call"] = seconds(once) / seconds(reused);
    state.counters["first_touch_per_one_call"] = seconds(touched) / seconds(once);
    state.counters["one_call_per_baseline"] = seconds(cut) / seconds(once);
    state.counters["sizing_MBps"] = megabytes / seconds(sized);
    state.counters["pattern_MBps"] = megabytes / seconds(hosted);
    state.counters["one_call_MBps"] = megabytes / seconds(once);
    state.counters["baseline_MBps"] = megabytes / seconds(cut);
    state.counters["input_MiB"] = static_cast<double>(input.size()) / kMiB;
    state.counters["output_MiB"] = static_cast<double>(total) / kMiB;
    // The bound is input + output + 64 MiB; the peak counts the process's whole resident memory.
    state.counters["pattern_peak_MiB"] = static_cast<double>(pattern.Highest) / kMiB;
    state.counters["pattern_bound_MiB"] =
        static_cast<double>(input.size() + static_cast<size_t>(total)) / kMiB + 64;
    state.counters["pattern_above_start_MiB"] = pattern.AboveMiB();
    state.counters["sizing_above_start_MiB"] = sizing.AboveMiB();
}

// One huge segment: the filling call needs no more than the sizing call plus the caller's buffer.
void BM_HugeSegmentPeak(benchmark::State& state) {
    x12::bench::UseFixtureMaps();
    std::ifstream file(X12B_TEST_DATA "/x12/850_purchase_order.x12", std::ios::binary);
    std::string input(std::istreambuf_iterator<char>(file), {});
    const std::string message = "Deliver to dock 4 between 8am & 4pm";
    const size_t at = input.find(message);
    if (at == std::string::npos) return state.SkipWithError("no message segment");
    std::string text;
    while (text.size() < (48u << 20)) text += "Deliver to dock 4 & call <ahead> if \"late\" ";
    input.replace(at, message.size(), text);
    int32_t total = 0;
    if (Parse(input, nullptr, 0, total) != X12B_BUFFER_TOO_SMALL) {
        return state.SkipWithError("the sizing call failed");
    }
    Peak sizing;
    Peak filling;
    for (auto _ : state) {
        sizing = PeakOf([&] {
            int32_t size = 0;
            Parse(input, nullptr, 0, size);
        });
        filling = PeakOf([&] {
            const std::unique_ptr<uint8_t[]> output(new uint8_t[static_cast<size_t>(total)]);
            int32_t size = 0;
            Parse(input, output.get(), total, size);
        });
    }
    const double buffer = static_cast<double>(total) / kMiB;
    state.counters["segment_MiB"] = static_cast<double>(text.size()) / kMiB;
    state.counters["output_MiB"] = buffer;
    state.counters["sizing_above_start_MiB"] = sizing.AboveMiB();
    state.counters["filling_above_start_MiB"] = filling.AboveMiB();
    state.counters["filling_less_buffer_MiB"] = filling.AboveMiB() - buffer;
}

}  // namespace

BENCHMARK(BM_HostPattern_837)->Unit(benchmark::kMillisecond)->Iterations(12);
BENCHMARK(BM_HugeSegmentPeak)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
