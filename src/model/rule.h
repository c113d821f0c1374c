#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace x12 {

// One part of a balancing rule: a segment ordinal followed by element positions.
struct SubRule {
    std::optional<std::vector<int32_t>> Elements;
};

// A balancing rule as the map states it (kind 1 to 10 and its parts).
struct Rule {
    int32_t Id = 0;
    std::optional<std::vector<SubRule>> SubRules;
};

}  // namespace x12
