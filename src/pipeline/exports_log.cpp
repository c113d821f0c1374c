#include "x12bridge.h"

extern "C" int32_t init_logger(const uint8_t*, int32_t, int32_t) { return 501; }

extern "C" int32_t shutdown_logger(void) { return 501; }
