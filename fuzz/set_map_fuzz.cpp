// set_map over a fuzzed map configuration. Nothing is parsed with it: a fuzzed subscription key
// would send requests to the online service.
#include "support/fuzz_support.h"

using namespace x12::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view config(reinterpret_cast<const char*>(data), size);
    Expect(x12::answers::SetMap, set_map(Bytes(config), Length(config)), "set_map");
    Expect(x12::answers::ClearCache, clear_cache(), "clear_cache");
    return 0;
}
