#pragma once

// Helpers for the acknowledgment, HL and sequence-number tests over a ValidationRun.
//
//   x12::test::InRange(run.Set(), 33, 43)             // findings with codes 33 to 43, sorted
//   x12::test::FixedAck(run, options)                 // acknowledgment at 2026-12-21 09:05

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/options.h"
#include "model/error_set.h"
#include "support/validation_harness.h"

namespace x12::test {

std::vector<ErrorSet> InRange(ValidationSet& set, int32_t first, int32_t last);
std::string FixedAck(ValidationRun& run, std::optional<AckOptions> options = std::nullopt);

}  // namespace x12::test
