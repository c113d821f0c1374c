// parse in every mode over fuzzed X12, with the fixture maps and an optional fuzzed configuration.
#include "support/fuzz_support.h"

using namespace x12::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    InstallFixtureMaps();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzCase c = SplitCase(data, size);
    ParseResult plain = ParseChecked(c, 1);
    for (int32_t mode = 2; mode <= 3; ++mode) {
        ParseResult checked = ParseChecked(c, mode);
        // Validation adds to the result; it never changes the parsed data.
        if (plain.code == X12B_OK && checked.code == X12B_OK && checked.json != plain.json)
            Fail("parsed-data JSON of mode " + std::to_string(mode) + " differs from mode 1");
    }
    return 0;
}
