// parse in every mode over fuzzed X12, with the fuzz maps and an optional fuzzed configuration.
#include "support/fuzz_support.h"

using namespace x12::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    InstallFuzzMaps();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzCase c = SplitCase(data, size);
    // Every map is read again by every call, so each input gets few calls: the length picks the
    // mode and whether to size first, and mutations visit every choice.
    int32_t mode = static_cast<int32_t>(1 + size % 3);
    ParseResult checked = ParseChecked(c, mode, size / 3 % 4 == 0);
    if (mode == 1 || checked.code != X12B_OK || size / 12 % 2 != 0) return 0;
    // Validation adds to the result; it never changes the parsed data.
    ParseResult plain = ParseChecked(c, 1, false);
    if (plain.code == X12B_OK && checked.json != plain.json)
        Fail("parsed-data JSON of mode " + std::to_string(mode) + " differs from mode 1");
    return 0;
}
