// Fuzzed map JSON served for the fixture's transaction set, then a full parse of that fixture:
// the map reader, the merge into the running map, the matcher, the JSON writer and validation
// all run on what the map says.
#include "support/fuzz_support.h"

using namespace x12::fuzz;

namespace {

std::string g_map;
std::string g_x12;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_x12 = ReadFile(X12B_TEST_DATA "/x12/850_purchase_order.x12");
    auto client = std::make_shared<MemoryModelClient>();
    client->Serve("850:004010", &g_map);
    Install(client);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_map.assign(reinterpret_cast<const char*>(data), size);
    FuzzCase c{g_x12, R"({"validate":{"snip_level":4}})", true};
    ParseChecked(c, 3, false);
    return 0;
}
