// The map JSON reader alone over fuzzed bytes: it either gives a map, gives none for "null", or
// raises one of the library's own failures.
#include "model/exceptions.h"
#include "model/map_reader.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        x12::MapReader::Read(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const x12::X12Exception&) {
    }
    return 0;
}
