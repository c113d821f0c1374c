// Writes a generated X12 input for the fixture maps:
//   generate_x12 [--kind 850|837] [--size BYTES[K|M]] [--newline] [--seed N] [--out FILE]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/x12_generator.h"

namespace {

// strtod leaves end at the suffix, so fractions work: 1.5K gives 1536. An unknown suffix is
// ignored, and text without a number gives 0, for which GenerateX12 still writes one interchange.
size_t ParseSize(const char* text) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    double scale = 1;
    if (*end == 'K' || *end == 'k') scale = 1024;
    if (*end == 'M' || *end == 'm') scale = 1024 * 1024;
    return static_cast<size_t>(value * scale);
}

}  // namespace

int main(int argc, char** argv) {
    x12::bench::GeneratorOptions options;
    const char* out = nullptr;
    for (int i = 1; i < argc; ++i) {
        // An option that lacks its value matches no branch and ends in the usage message. Branches
        // that take a value advance i past it, so it is not read as an option.
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--kind") == 0 && hasValue) {
            options.Kind = argv[++i];
        } else if (std::strcmp(argv[i], "--size") == 0 && hasValue) {
            options.TargetBytes = ParseSize(argv[++i]);
        } else if (std::strcmp(argv[i], "--seed") == 0 && hasValue) {
            options.Seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (std::strcmp(argv[i], "--newline") == 0) {
            options.LineBreak = true;
        } else if (std::strcmp(argv[i], "--out") == 0 && hasValue) {
            out = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: %s [--kind 850|837] [--size BYTES[K|M]] [--newline] [--seed N] "
                         "[--out FILE]\n",
                         argv[0]);
            return 2;
        }
    }
    try {
        const std::string text = x12::bench::GenerateX12(options);
        // Binary mode keeps line feeds unchanged. Only fopen can give null here, so out is set
        // when perror uses it.
        FILE* file = out ? std::fopen(out, "wb") : stdout;
        if (file == nullptr) {
            std::perror(out);
            return 1;
        }
        const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
        // Closes only a file opened here, not stdout.
        if (out) std::fclose(file);
        return written ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        // An unknown kind makes GenerateX12 throw and exits with 2, like a usage error; failures
        // to open or write exit with 1.
        return 2;
    }
}
