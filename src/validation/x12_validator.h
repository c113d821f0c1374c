#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "pipeline/parse_config.h"
#include "pipeline/separators.h"
#include "validation/validation_set.h"

namespace x12 {

class FSet;
class ParseSet;

// Drives the validation of one reader.
class X12Validator {
  public:
    X12Validator(const x12::Separators& separators, std::optional<ValidateOptions> options);

    // One matched segment; true when the error list had already reached the maximum.
    bool ValidateSegments(std::string_view segment, int32_t ordinal, const FSet& map,
                          std::optional<std::string_view> messageId);
    // The end-of-input step, called once by the reader's flush.
    void Validate(ParseSet& payload);

    x12::Separators Separators;
    ValidateOptions Options;
    x12::ValidationSet ValidationSet;
    int32_t SegmentIndex = 0;
    bool Aborted = false;
};

}  // namespace x12
