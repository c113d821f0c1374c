#pragma once

#include <cstdint>
#include <span>
#include <utility>

#include "model/error_set.h"

namespace x12 {

class FSet;

// What validation reads of a finished parse, without owning it: every matched segment as its
// input position and term ordinal in match order, the parse errors and the running map.
struct ParsedInput {
    std::span<const std::pair<int32_t, int32_t>> Data;
    std::span<const ErrorSet> Errors;
    const FSet* Format = nullptr;
};

}  // namespace x12
