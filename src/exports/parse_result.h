#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/options.h"

namespace x12 {

class X12Reader;

// The host's mode number as flags: 1 Json, 2 Json and Validate, 3 all three; else Default.
OperationMode FromMode(int32_t mode);

// The parsed-data JSON of a call: the bytes held and the size of the whole, which is larger when
// the bytes past the caller's memory were only counted.
struct JsonOutput {
    explicit JsonOutput(std::string_view held) : Held(held), Size(held.size()) {}
    JsonOutput(std::string_view held, size_t size) : Held(held), Size(size) {}
    std::string_view Held;
    size_t Size;
};

// Reports the sizes of the parsed-data JSON followed by the validation JSON and copies both
// when the capacity suffices: 0, 1 (too small, sizes filled in) or 627 (no buffer). A total
// that a 32-bit size cannot hold raises a failure.
int32_t CopyResult(JsonOutput json, std::string_view validation, bool withValidation,
                   uint8_t* output, int32_t outputCapacity, int32_t* totalSize, int32_t* jsonSize);

// The validation-result JSON of a flushed reader in validation mode, with the acknowledgment
// written into it first in acknowledgment mode: 0, 618 (no result) or 619 (it serialised to
// nothing).
int32_t ValidationJson(X12Reader& reader, const AckOptions& ackOptions, std::string& json);

}  // namespace x12
