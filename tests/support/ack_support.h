#pragma once

// Helpers for the acknowledgment, HL and sequence-number tests over a ValidationRun.
//
//   x12::test::InRange(run.Set(), 33, 43)             // findings with codes 33 to 43, sorted
//   x12::test::FixedAck(run, options)                 // acknowledgment at 2026-12-21 09:05
//   x12::test::ReadBack(ack)                          // "[]" when it validates cleanly
//
// FixedAck reads every acknowledgment it makes back and fails the test on any finding.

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
// The validation-result JSON of a parse export call in a validation mode, or "<code N>" when
// the export fails.
std::string ValidationOf(const std::string& input, int32_t mode, const std::string& config);
// Parses an acknowledgment through the parse export in validation mode with the 999 and 997
// maps of tests/data/maps and answers the "errors" array of the result, or "<code N>" when the
// export fails.
std::string ReadBack(const std::string& ack);

}  // namespace x12::test
