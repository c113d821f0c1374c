#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/error_set.h"

namespace x12 {

// The result of validating one input: the findings and the acknowledgment text.
class ValidationSet {
  public:
    // The findings, sorted by segment index and then element index when read.
    const std::vector<ErrorSet>& Errors();
    int32_t ErrorsCount() const { return static_cast<int32_t>(_errors.size()); }
    void AddError(ErrorSet error);

    // Segments that the matcher mapped; set at the end of the input.
    int32_t DataCount = 0;
    std::optional<std::string> Ack;

  private:
    std::vector<ErrorSet> _errors;
    bool _sorted = false;
};

}  // namespace x12
