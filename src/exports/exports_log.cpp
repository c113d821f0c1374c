#include <string_view>

#include "base/logger.h"
#include "x12bridge.h"

extern "C" int32_t init_logger(const uint8_t* path, int32_t pathLength, int32_t level) {
    if (path == nullptr || pathLength < 1) return X12B_NULL_INPUT;
    try {
        x12::OpenLog(
            std::string_view(reinterpret_cast<const char*>(path), static_cast<size_t>(pathLength)),
            level);
        return X12B_OK;
    } catch (...) {
        // A log that cannot be opened is reported by its code alone.
        return X12B_LOGGER_FAILED;
    }
}

extern "C" int32_t shutdown_logger(void) {
    x12::CloseLog(true);
    return X12B_OK;
}
