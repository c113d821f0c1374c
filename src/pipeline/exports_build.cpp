#include "x12bridge.h"

extern "C" int32_t build(const uint8_t*, int32_t, const char*, uint8_t*, int32_t, int32_t*) {
    return 501;
}

extern "C" int32_t start_merge(const uint8_t*, int32_t) { return 501; }

extern "C" int32_t merge(int32_t*) { return 501; }
