#include "x12bridge.h"

extern "C" int32_t start_split(const uint8_t*, int32_t, int32_t, const uint8_t*, int32_t) {
    return 501;
}

extern "C" int32_t split(int32_t*, int32_t*, uint8_t*) { return 501; }
