#include <cstring>

#include "exports/export_guard.h"
#include "exports/library_state.h"
#include "x12bridge.h"

using namespace x12;

extern "C" int32_t get_result(uint8_t* buffer, int32_t length) {
    if (buffer == nullptr || length < 1) return X12B_NULL_INPUT;
    return Guarded([&]() -> int32_t {
        LibraryState& state = State();
        std::lock_guard guard(state.lock);
        if (!state.result) return X12B_NO_RESULT;
        if (state.result->size() != static_cast<size_t>(length)) return X12B_RESULT_SIZE_MISMATCH;
        std::memcpy(buffer, state.result->data(), state.result->size());
        state.result.reset();
        return X12B_OK;
    });
}
