// Peak resident memory and throughput of one split or one parse in mode 1, in its own process:
//   split_memory split SEGMENT DEPTH FILE
//   split_memory parse FILE
// Prints the peak resident size (VmHWM) once the input is loaded and at the end.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/fixture_maps.h"
#include "support/split_run.h"
#include "x12bridge.h"

namespace {

long PeakResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

std::string ReadInput(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

int Usage(const char* self) {
    std::fprintf(stderr, "usage: %s split SEGMENT DEPTH FILE | %s parse FILE\n", self, self);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const bool splitting = argc == 5 && std::strcmp(argv[1], "split") == 0;
    if (!splitting && !(argc == 3 && std::strcmp(argv[1], "parse") == 0)) return Usage(argv[0]);
    const std::string input = ReadInput(argv[argc - 1]);
    if (input.empty()) return Usage(argv[0]);
    x12::bench::UseFixtureMaps();
    const long loaded = PeakResidentKiB();

    std::vector<uint8_t> buffer;
    // parse is called as a host would, asking for the size first; only the call that fills the
    // buffer is timed.
    if (!splitting) x12::bench::ParseInto(input, buffer);
    const auto start = std::chrono::steady_clock::now();
    int32_t code = 0;
    x12::bench::SplitTotals totals;
    if (splitting) {
        totals = x12::bench::SplitWhole(input, x12::bench::SplitConfig(argv[2], std::atoi(argv[3])),
                                        buffer);
        code = totals.Code;
    } else {
        code = x12::bench::ParseInto(input, buffer);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long peak = PeakResidentKiB();

    const double megabytes = static_cast<double>(input.size()) / (1 << 20);
    std::printf("%s: code %d, input %.1f MiB, %.3f s, %.1f MB/s\n", argv[1], code, megabytes,
                seconds, megabytes / seconds);
    if (splitting) {
        std::printf("units %lld (%lld bytes), final output %lld bytes\n",
                    static_cast<long long>(totals.Units), static_cast<long long>(totals.UnitBytes),
                    static_cast<long long>(totals.FinalBytes));
    }
    std::printf("peak resident: %ld KiB with the input loaded, %ld KiB at the end (+%ld KiB)\n",
                loaded, peak, peak - loaded);
    return code == 0 ? 0 : 1;
}
