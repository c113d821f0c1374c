#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace x12::bench {

// What one whole split gave.
struct SplitTotals {
    int32_t Code = 0;
    int64_t Units = 0;
    int64_t UnitBytes = 0;
    int64_t FinalBytes = 0;
};

// Splits the input to its end in mode 1, fetching every unit into one reused buffer, as a host
// that streams the units on would.
SplitTotals SplitWhole(std::string_view input, std::string_view config,
                       std::vector<uint8_t>& buffer);

// parse into the buffer, which grows when parse asks for more room.
int32_t ParseInto(std::string_view input, std::vector<uint8_t>& output, int32_t mode = 1,
                  std::string_view config = {});

// The split configuration of a segment at a depth.
std::string SplitConfig(std::string_view segment, int depth);

}  // namespace x12::bench
