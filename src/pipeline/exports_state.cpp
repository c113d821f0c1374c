#include <cstdlib>
#include <cstring>

#include "x12bridge.h"

extern "C" int32_t set_map(const uint8_t*, int32_t) { return 501; }

extern "C" char* get_error(int32_t) {
    static const char text[] = "Contact " X12B_SUPPORT_ADDRESS;
    char* copy = static_cast<char*>(std::malloc(sizeof text));
    if (copy) std::memcpy(copy, text, sizeof text);
    return copy;
}

extern "C" void free_error(char* text) { std::free(text); }

extern "C" int32_t clear_cache(void) { return 501; }

extern "C" int32_t get_app_version(int32_t* version) {
    if (version != nullptr) *version = X12B_VERSION_NUMBER;
    return X12B_OK;
}
