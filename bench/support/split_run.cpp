#include "support/split_run.h"

#include "x12bridge.h"

namespace x12::bench {

SplitTotals SplitWhole(std::string_view input, std::string_view config,
                       std::vector<uint8_t>& buffer) {
    SplitTotals totals;
    totals.Code = start_split(
        reinterpret_cast<const uint8_t*>(input.data()), static_cast<int32_t>(input.size()), 1,
        reinterpret_cast<const uint8_t*>(config.data()), static_cast<int32_t>(config.size()));
    for (uint8_t done = 0; totals.Code == X12B_OK && done == 0;) {
        int32_t size = 0;
        int32_t json = 0;
        totals.Code = split(&size, &json, &done);
        if (totals.Code != X12B_OK) break;
        // The buffer only grows, so the length of the current piece is size, not buffer.size().
        if (buffer.size() < static_cast<size_t>(size)) buffer.resize(static_cast<size_t>(size));
        totals.Code = get_result(buffer.data(), size);
        // The piece that arrives with done set is counted apart from the units.
        if (done) {
            totals.FinalBytes = size;
        } else {
            ++totals.Units;
            totals.UnitBytes += size;
        }
    }
    return totals;
}

int32_t ParseInto(std::string_view input, std::vector<uint8_t>& output, int32_t mode,
                  std::string_view config) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(input.data());
    const auto length = static_cast<int32_t>(input.size());
    const auto* configBytes = reinterpret_cast<const uint8_t*>(config.data());
    const auto configLength = static_cast<int32_t>(config.size());
    int32_t total = 0;
    int32_t json = 0;
    int32_t code = parse(bytes, length, mode, configBytes, configLength, output.data(),
                         static_cast<int32_t>(output.size()), &total, &json);
    if (code != X12B_BUFFER_TOO_SMALL) return code;
    output.resize(static_cast<size_t>(total));
    return parse(bytes, length, mode, configBytes, configLength, output.data(), total, &total,
                 &json);
}

std::string SplitConfig(std::string_view segment, int depth) {
    // SplitConfig("CLM", 2) gives {"split":{"segment_id":"CLM","segment_depth":2}}.
    return "{\"split\":{\"segment_id\":\"" + std::string(segment) +
           "\",\"segment_depth\":" + std::to_string(depth) + "}}";
}

}  // namespace x12::bench
