// The map JSON reader alone over fuzzed bytes: it either gives a map, gives none for "null", or
// raises one of the library's own failures; and its own reading of the plain form agrees with
// the JSON parser's on every input, in what it accepts and in the map it gives.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "model/exceptions.h"
#include "model/map_reader.h"
#include "same_map.h"
#include "support/fuzz_support.h"

namespace {

struct Outcome {
    bool Read = false;
    std::unique_ptr<x12::FSet> Map;
};

template <class Reader>
Outcome Try(Reader read) {
    try {
        return {true, read()};
    } catch (const x12::X12Exception&) {
        return {};
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view json(reinterpret_cast<const char*>(data), size);
    const Outcome fast = Try([&] { return x12::MapReader::Read(json); });
    const Outcome parsed = Try([&] { return x12::MapReader::ReadWithParser(json); });
    const char* differs = nullptr;
    if (fast.Read != parsed.Read || (fast.Map == nullptr) != (parsed.Map == nullptr)) {
        differs = "the outcome";
    } else if (fast.Map != nullptr) {
        differs = x12::test::FirstDifference(*fast.Map, *parsed.Map);
    }
    if (differs != nullptr) {
        std::fprintf(stderr, "the two readings differ in %s\n", differs);
        std::abort();
    }
    return 0;
}
