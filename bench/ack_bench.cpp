// The acknowledgment's cost beside validation alone (parse in modes 2 and 3 of a generated 837
// input), and the HL checks of one transaction set holding many HL loops.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/parse_run.h"
#include "x12bridge.h"

namespace {

// The fixture 837 with its subscriber and patient HL pair repeated pairs times, renumbered so
// that the hierarchy stays valid.
std::string ManyHls(int pairs) {
    std::ifstream in(X12B_TEST_DATA "/x12/837_professional_claim.x12", std::ios::binary);
    std::ostringstream read;
    read << in.rdbuf();
    const std::string text = read.str();
    const size_t blockStart = text.find("HL*2*1*22*1~");
    const size_t blockEnd = text.find("SE*45*0021~");
    const std::string block = text.substr(blockStart, blockEnd - blockStart);
    const std::string pair = "HL*2*1*22*1~";
    const std::string patient = "HL*3*2*23*0~";
    std::string out = text.substr(0, blockStart);
    for (int i = 0; i < pairs; ++i) {
        const std::string subscriber = std::to_string(2 + 2 * i);
        const std::string dependent = std::to_string(3 + 2 * i);
        std::string copy = block;
        copy.replace(copy.find(patient), patient.size(),
                     "HL*" + dependent + "*" + subscriber + "*23*0~");
        copy.replace(0, pair.size(), "HL*" + subscriber + "*1*22*1~");
        out += copy;
    }
    out += "SE*" + std::to_string(45 + 30 * (pairs - 1)) + "*0021~";
    return out + text.substr(text.find("GE*", blockEnd));
}

// Without a limit on the findings, so that every transaction set is validated and answered.
constexpr const char* kUnlimited = R"({"validate":{"max_errors":1000000}})";

void BM_ParseMode_837(benchmark::State& state) {
    x12::bench::TimeParse(state, x12::bench::GeneratedInput("837", 32 << 20),
                          static_cast<int32_t>(state.range(0)), kUnlimited);
}

void BM_HlChecks_OneSet(benchmark::State& state) {
    const std::string input = ManyHls(static_cast<int>(state.range(0)));
    // The fixture's one finding per copied block must not stop validation early.
    x12::bench::TimeParse(state, input, 2, kUnlimited);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * state.range(0) * 2));
}

}  // namespace

BENCHMARK(BM_ParseMode_837)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_HlChecks_OneSet)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
