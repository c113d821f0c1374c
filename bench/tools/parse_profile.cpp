// Runs parse in mode 1 or the baseline once over a generated 837 input, for instruction counting
// under a profiler on inputs too small for wall-clock figures:
//   parse_profile parse MEGABYTES [RUNS]
//   parse_profile validate MEGABYTES [RUNS]
//   parse_profile baseline MEGABYTES
// validate parses in mode 2 with no cap on errors, as the validation benchmark does.
// The work is in RunParse and RunBaseline, to select with --toggle-collect.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/baseline.h"
#include "support/fixture_maps.h"
#include "support/split_run.h"
#include "support/x12_generator.h"

namespace {

[[gnu::noinline]] int32_t RunParse(const std::string& input, std::vector<uint8_t>& output,
                                   bool validate) {
    if (!validate) return x12::bench::ParseInto(input, output);
    return x12::bench::ParseInto(input, output, 2, R"({"validate":{"max_errors":2147483647}})");
}

[[gnu::noinline]] size_t RunBaseline(const std::string& input) {
    x12::ByteBuffer out;
    x12::bench::BaselineJson(input, out);
    return out.Size();
}

}  // namespace

int main(int argc, char** argv) {
    if ((argc == 3 || argc == 4) &&
        (std::strcmp(argv[1], "parse") == 0 || std::strcmp(argv[1], "validate") == 0 ||
         std::strcmp(argv[1], "baseline") == 0)) {
        x12::bench::GeneratorOptions options;
        options.Kind = "837";
        options.TargetBytes = std::strtoul(argv[2], nullptr, 10) << 20;
        const std::string input = x12::bench::GenerateX12(options);
        if (std::strcmp(argv[1], "baseline") == 0) {
            std::printf("%zu bytes of JSON from %zu\n", RunBaseline(input), input.size());
            return 0;
        }
        x12::bench::UseFixtureMaps();
        std::vector<uint8_t> output(input.size() * 8);
        // Every run after the first shows the steady state of a host that parses again and again.
        const int runs = argc == 4 ? std::atoi(argv[3]) : 1;
        int32_t code = 0;
        for (int run = 0; run < runs && code == 0; ++run) {
            const auto start = std::chrono::steady_clock::now();
            code = RunParse(input, output, std::strcmp(argv[1], "validate") == 0);
            const std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - start;
            std::printf("code %d for %zu bytes in %.0f ms\n", code, input.size(), took.count());
        }
        return code == 0 ? 0 : 1;
    }
    std::fprintf(stderr, "usage: %s parse|validate|baseline MEGABYTES [RUNS]\n", argv[0]);
    return 2;
}
