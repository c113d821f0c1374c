#include "validation/x12_validator.h"

#include "model/exceptions.h"
#include "pipeline/parse_set.h"

namespace x12 {

X12Validator::X12Validator(const x12::Separators& separators,
                           std::optional<ValidateOptions> options)
    : Separators(separators), Options(options ? std::move(*options) : ValidateOptions()) {}

bool X12Validator::ValidateSegments(std::string_view, int32_t, const FSet&,
                                    std::optional<std::string_view>) {
    if (ValidationSet.ErrorsCount() >= Options.MaxErrors) return true;
    ++SegmentIndex;
    return false;
}

void X12Validator::Validate(ParseSet&) {
    // Reporting a validation that did not run would be a false success.
    throw X12Exception("Validation is not available in this build");
}

}  // namespace x12
