#include "exports/parse_result.h"

#include <cstring>

#include "model/exceptions.h"
#include "reader/x12_reader.h"
#include "validation/validation_set_aot_context.h"
#include "validation/x12_ack.h"
#include "x12bridge.h"

namespace x12 {

OperationMode FromMode(int32_t mode) {
    switch (mode) {
        case 1:
            return OperationMode::Json;
        case 2:
            return OperationMode::Json | OperationMode::Validate;
        case 3:
            return OperationMode::Json | OperationMode::Validate | OperationMode::Ack;
        default:
            return OperationMode::Default;
    }
}

int32_t CopyResult(JsonOutput json, std::string_view validation, bool withValidation,
                   uint8_t* output, int32_t outputCapacity, int32_t* totalSize, int32_t* jsonSize) {
    const uint64_t total = uint64_t{json.Size} + validation.size();
    if (total > static_cast<uint64_t>(INT32_MAX)) {
        throw X12Exception("The result of " + std::to_string(total) +
                           " bytes is larger than a 32-bit size can hold");
    }
    *totalSize = static_cast<int32_t>(total);
    if (withValidation) *jsonSize = static_cast<int32_t>(json.Size);
    if (outputCapacity < *totalSize) return X12B_BUFFER_TOO_SMALL;
    if (output == nullptr) return X12B_NULL_OUTPUT;
    // Bytes are only counted past the caller's memory, so a result that fits is held whole.
    if (json.Held.size() != json.Size) throw X12Exception("The JSON was not held whole");
    // The JSON may already stand in the output, written there by the reader.
    if (!json.Held.empty() && json.Held.data() != reinterpret_cast<const char*>(output)) {
        std::memmove(output, json.Held.data(), json.Held.size());
    }
    if (!validation.empty()) std::memcpy(output + json.Size, validation.data(), validation.size());
    return X12B_OK;
}

int32_t ValidationJson(X12Reader& reader, const AckOptions& ackOptions, std::string& json) {
    ValidationSet* validationSet = reader.GetErrors();
    if (validationSet == nullptr) return X12B_NO_VALIDATION;
    if (HasFlag(reader.Mode(), OperationMode::Ack)) {
        validationSet->Ack = X12Ack().Generate(*validationSet, &reader.Separators(), ackOptions);
    }
    json = ValidationSetAotContext::Serialize(*validationSet);
    return json.empty() ? X12B_EMPTY_VALIDATION : X12B_OK;
}

}  // namespace x12
