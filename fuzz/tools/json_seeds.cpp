// Writes the parsed-data JSON of each X12 file given, parsed with the fuzz maps, into the
// output folder: seeds for the build target.  Usage: json_seeds OUTPUT_DIR X12_FILE...
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/fuzz_support.h"

using namespace x12::fuzz;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR X12_FILE...\n", argv[0]);
        return 2;
    }
    InstallFuzzMaps();
    int written = 0;
    for (int i = 2; i < argc; ++i) {
        std::string x12 = ReadFile(argv[i]);
        ParseResult result = ParseChecked({x12, {}, false}, 1, false);
        if (result.code != X12B_OK) {
            std::printf("%s: parse answered %d\n", argv[i], result.code);
            continue;
        }
        std::ofstream(std::string(argv[1]) + "/parsed-" + std::to_string(i - 1) + ".json",
                      std::ios::binary)
            << result.json;
        ++written;
    }
    std::printf("%d of %d inputs parsed into seeds\n", written, argc - 2);
    return 0;
}
