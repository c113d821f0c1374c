#include "x12bridge.h"

extern "C" int32_t parse(const uint8_t*, int32_t, int32_t, const uint8_t*, int32_t, uint8_t*,
                         int32_t, int32_t*, int32_t*) {
    return 501;
}
