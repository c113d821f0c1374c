#pragma once

#include <string>

#include "validation/validation_set.h"

namespace x12 {

// Writes the validation-result JSON: "errors" (sorted), "errors_count", "data_count" and, when
// an acknowledgment was made, "ack".
class ValidationSetAotContext {
  public:
    static std::string Serialize(ValidationSet& validationSet);
};

}  // namespace x12
