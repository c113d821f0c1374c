// Fuzzed map JSON served for the fixture's transaction set, then a full parse of that fixture:
// the map reader, the merge into the running map, the matcher, the JSON writer and validation
// all run on what the map says.
#include <sys/mman.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "support/fuzz_support.h"

using namespace x12::fuzz;

namespace {

// The map lives in an in-memory file, reached by its /proc path: rewriting it costs no disk.
int g_map = -1;
std::string g_x12;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_map = memfd_create("x12b-fuzz-map", 0);
    if (g_map < 0) Fail("cannot make an in-memory file for the fuzzed map");
    std::ifstream in(X12B_FUZZ_DATA "/850.x12", std::ios::binary);
    g_x12.assign(std::istreambuf_iterator<char>(in), {});
    if (g_x12.empty()) Fail("missing fixture " X12B_FUZZ_DATA "/850.x12");
    RegisterMaps("/proc/self/fd", std::to_string(g_map));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (ftruncate(g_map, 0) != 0 || pwrite(g_map, data, size, 0) != static_cast<ssize_t>(size))
        Fail("cannot write the fuzzed map");
    FuzzCase c{g_x12, R"({"validate":{"snip_level":4}})", true};
    ParseChecked(c, 3);
    return 0;
}
