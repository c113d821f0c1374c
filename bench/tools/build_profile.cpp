// Runs one side of the build comparison over a JSON file, for instruction counting under a
// profiler on inputs too small for wall-clock figures:
//   build_profile json MEGABYTES FILE   writes parse's JSON of a generated 837 input to FILE
//   build_profile boost FILE            parses FILE with a do-nothing handler
//   build_profile writer FILE           builds FILE back to X12
// The work of the last two is in RunBoost and RunWriter, to select with --toggle-collect.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

#include "support/parsed_json.h"
#include "support/read_file.h"
#include "x12out/x12_writer.h"

namespace {

[[gnu::noinline]] size_t RunBoost(const std::string& json) { return x12::bench::ParseOnly(json); }

[[gnu::noinline]] size_t RunWriter(const std::string& json) {
    return x12::X12Writer(json).WriteToEnd("").size();
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 4 && std::strcmp(argv[1], "json") == 0) {
            const size_t megabytes = std::strtoul(argv[2], nullptr, 10);
            const std::string json = x12::bench::ParsedJson837(megabytes << 20);
            std::ofstream(argv[3], std::ios::binary)
                .write(json.data(), static_cast<std::streamsize>(json.size()));
            std::printf("%zu bytes of JSON\n", json.size());
            return 0;
        }
        if (argc == 3 && std::strcmp(argv[1], "boost") == 0) {
            const std::string json = x12::bench::ReadFile(argv[2]);
            std::printf("%zu of %zu bytes read\n", RunBoost(json), json.size());
            return 0;
        }
        if (argc == 3 && std::strcmp(argv[1], "writer") == 0) {
            const std::string json = x12::bench::ReadFile(argv[2]);
            std::printf("%zu bytes of X12 from %zu of JSON\n", RunWriter(json), json.size());
            return 0;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: %s json MEGABYTES FILE | boost FILE | writer FILE\n", argv[0]);
    return 2;
}
