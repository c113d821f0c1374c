// The map reader against Boost.JSON parsing the same bytes with a handler that does nothing.

#include <benchmark/benchmark.h>

#include <boost/json/basic_parser_impl.hpp>
#include <fstream>
#include <sstream>
#include <string>

#include "base/json_event_handler.h"
#include "model/map_reader.h"
#include "support/generated_map.h"

namespace {

// Built on the first call and kept, so the reader and the bare parser get the same bytes. The
// callers fetch it before their timed loop.
const std::string& Map() {
    static const std::string map = x12::bench::GeneratedMap();
    return map;
}

// The largest fixture map, for a figure on a map as the library meets them.
const std::string& FixtureMap() {
    // A file that cannot be opened leaves the string empty, which ReadMap and ParseOnly report as
    // "no map" instead of timing nothing.
    static const std::string map = [] {
        std::ifstream file(X12B_TEST_DATA "/maps/837_005010X222A1.json", std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    }();
    return map;
}

using NullHandler = x12::JsonEventHandler;

// The set is destroyed at the end of each iteration, so the figure covers freeing the model as
// well as building it.
void ReadMap(benchmark::State& state, const std::string& map) {
    if (map.empty()) return state.SkipWithError("no map");
    for (auto _ : state) {
        auto set = x12::MapReader::Read(map);
        benchmark::DoNotOptimize(set.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * map.size()));
}

// The floor for ReadMap: the same bytes are tokenized and checked, but the handler keeps nothing.
// A new parser is made for each pass.
void ParseOnly(benchmark::State& state, const std::string& map) {
    if (map.empty()) return state.SkipWithError("no map");
    boost::json::parse_options options;
    // Boost.JSON stops at a depth of 32 by default; this allows deeper nesting.
    options.max_depth = 64;
    for (auto _ : state) {
        boost::json::basic_parser<NullHandler> parser(options);
        boost::json::error_code ec;
        // false says that no more input follows, so a document cut short is an error here and not
        // a wait for the next piece.
        auto used = parser.write_some(false, map.data(), map.size(), ec);
        benchmark::DoNotOptimize(used);
        if (ec) state.SkipWithError("parse failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * map.size()));
}

void BM_MapReader(benchmark::State& state) { ReadMap(state, Map()); }
void BM_BoostJsonNullHandler(benchmark::State& state) { ParseOnly(state, Map()); }
void BM_MapReaderFixture(benchmark::State& state) { ReadMap(state, FixtureMap()); }
void BM_BoostJsonNullHandlerFixture(benchmark::State& state) { ParseOnly(state, FixtureMap()); }

}  // namespace

BENCHMARK(BM_MapReader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoostJsonNullHandler)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapReaderFixture)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoostJsonNullHandlerFixture)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
