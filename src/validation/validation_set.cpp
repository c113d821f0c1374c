#include "validation/validation_set.h"

#include <algorithm>

namespace x12 {

const std::vector<ErrorSet>& ValidationSet::Errors() {
    if (!_sorted) {
        std::stable_sort(_errors.begin(), _errors.end(), [](const ErrorSet& a, const ErrorSet& b) {
            if (a.Index != b.Index) return a.Index < b.Index;
            return a.ElementIndex < b.ElementIndex;
        });
        _sorted = true;
    }
    return _errors;
}

void ValidationSet::AddError(ErrorSet error) {
    _errors.push_back(std::move(error));
    _sorted = false;
}

}  // namespace x12
