// Runs one side of the map reading comparison, for instruction counting under a profiler:
//   map_profile generate FILE   writes the generated benchmark map to FILE
//   map_profile boost FILE      parses FILE with a do-nothing handler
//   map_profile reader FILE     reads FILE into a map
// The work of the last two is in RunBoost and RunReader, to select with --toggle-collect.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

#include "model/map_reader.h"
#include "support/generated_map.h"
#include "support/parsed_json.h"
#include "support/read_file.h"

namespace {

[[gnu::noinline]] size_t RunBoost(const std::string& json) { return x12::bench::ParseOnly(json); }

[[gnu::noinline]] size_t RunReader(const std::string& json) {
    return x12::MapReader::Read(json)->Terms->size();
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc != 3) throw std::runtime_error("usage: map_profile generate|boost|reader FILE");
        if (std::strcmp(argv[1], "generate") == 0) {
            std::ofstream(argv[2], std::ios::binary) << x12::bench::GeneratedMap();
            return 0;
        }
        const std::string json = x12::bench::ReadFile(argv[2]);
        size_t result = 0;
        if (std::strcmp(argv[1], "boost") == 0) {
            result = RunBoost(json);
        } else if (std::strcmp(argv[1], "reader") == 0) {
            result = RunReader(json);
        } else {
            throw std::runtime_error("unknown mode");
        }
        std::printf("%zu\n", result);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "map_profile: %s\n", e.what());
        return 1;
    }
}
