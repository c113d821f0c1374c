// The map reader against Boost.JSON parsing the same bytes with a handler that does nothing.

#include <benchmark/benchmark.h>

#include <boost/json/basic_parser_impl.hpp>
#include <fstream>
#include <sstream>
#include <string>

#include "model/map_reader.h"

namespace {

// A map shaped like a large transaction-set map: code lists, elements, composites, segments,
// loops and terms with JSON names, about 1 MB in all.
std::string GenerateMap() {
    std::string json = "{\"Codes\":{";
    for (int id = 1; id <= 1500; ++id) {
        json += "\"" + std::to_string(id * 7919) + "\":{\"C\":\",";
        for (int code = 0; code < 12; ++code) json += std::to_string(10 + code) + ",";
        json += "\",\"P\":null},";
    }
    json.back() = '}';
    json += ",\"Elements\":{";
    for (int id = 1; id <= 1500; ++id) {
        json += "\"" + std::to_string(id * 7919) + "\":{\"Tag\":\"" + std::to_string(id) +
                "\",\"Min\":1,\"Max\":35,\"T\":\"X12_AN\"},";
    }
    json.back() = '}';
    json += ",\"Composites\":{";
    for (int id = 1; id <= 200; ++id) {
        json += "\"" + std::to_string(-id) + "\":{\"Tag\":\"C0" + std::to_string(id) +
                "\",\"Rules\":[\"P0102\"],\"S\":[1,2,3,4]},";
    }
    json.back() = '}';
    json += ",\"Segments\":{";
    for (int id = 1; id <= 600; ++id) {
        json += "\"" + std::to_string(id) + "\":{\"Tag\":\"S" + std::to_string(id % 97) +
                "\",\"FC\":" + std::to_string(id * 7919) +
                ",\"SC\":0,\"Rules\":[\"P0203\",\"C0405\"],\"SeqC\":null,\"S\":[";
        for (int e = 1; e <= 8; ++e) json += std::to_string(id * 10 + e) + ",";
        json.back() = ']';
        json += "},";
    }
    json.back() = '}';
    json += ",\"Groups\":{";
    for (int id = 1; id <= 300; ++id) {
        json += "\"" + std::to_string(100000 + id) + "\":{\"Tag\":\"" + std::to_string(2000 + id) +
                "\",\"S\":[" + std::to_string(id * 3) + "," + std::to_string(id * 3 + 1) + "]},";
    }
    json.back() = '}';
    json +=
        ",\"Messages\":{\"837\":{\"Format\":\"X12\",\"Version\":\"005010X222A1\","
        "\"Model\":null,\"Type\":\"837\",\"S\":[1,2,3]}},\"Terms\":{";
    for (int o = 1; json.size() < 1000000; ++o) {
        json += "\"" + std::to_string(o) + "\":{\"Id\":" + std::to_string(o * 7919 % 100000) +
                ",\"L\":2,\"T\":2,\"O\":" + std::to_string(o) + ",\"P\":" + std::to_string(o % 9) +
                ",\"U\":\"M\",\"R\":\"1\",\"D\":\"SubscriberIdentificationCode_" +
                std::to_string(o % 9) + "\",\"PId\":" + std::to_string(o / 9) + "},";
    }
    json.back() = '}';
    json +=
        ",\"Rules\":[{\"Id\":1,\"SubRules\":[{\"Elements\":[10,2]},{\"Elements\":[20,1]}]}],"
        "\"OrdinalIndex\":200000}";
    return json;
}

const std::string& Map() {
    static const std::string map = GenerateMap();
    return map;
}

// The largest fixture map, for a figure on a map as the library meets them.
const std::string& FixtureMap() {
    static const std::string map = [] {
        std::ifstream file(X12B_TEST_DATA "/maps/837_005010X222A1.json", std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    }();
    return map;
}

struct NullHandler {
    static constexpr std::size_t max_array_size = -1;
    static constexpr std::size_t max_object_size = -1;
    static constexpr std::size_t max_string_size = -1;
    static constexpr std::size_t max_key_size = -1;
    using ec = boost::json::error_code;
    using sv = boost::json::string_view;
    bool on_document_begin(ec&) { return true; }
    bool on_document_end(ec&) { return true; }
    bool on_array_begin(ec&) { return true; }
    bool on_array_end(std::size_t, ec&) { return true; }
    bool on_object_begin(ec&) { return true; }
    bool on_object_end(std::size_t, ec&) { return true; }
    bool on_string_part(sv, std::size_t, ec&) { return true; }
    bool on_string(sv, std::size_t, ec&) { return true; }
    bool on_key_part(sv, std::size_t, ec&) { return true; }
    bool on_key(sv, std::size_t, ec&) { return true; }
    bool on_number_part(sv, ec&) { return true; }
    bool on_int64(int64_t, sv, ec&) { return true; }
    bool on_uint64(uint64_t, sv, ec&) { return true; }
    bool on_double(double, sv, ec&) { return true; }
    bool on_bool(bool, ec&) { return true; }
    bool on_null(ec&) { return true; }
    bool on_comment_part(sv, ec&) { return true; }
    bool on_comment(sv, ec&) { return true; }
};

void ReadMap(benchmark::State& state, const std::string& map) {
    if (map.empty()) return state.SkipWithError("no map");
    for (auto _ : state) {
        auto set = x12::MapReader::Read(map);
        benchmark::DoNotOptimize(set.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * map.size()));
}

void ParseOnly(benchmark::State& state, const std::string& map) {
    if (map.empty()) return state.SkipWithError("no map");
    boost::json::parse_options options;
    options.max_depth = 64;
    for (auto _ : state) {
        boost::json::basic_parser<NullHandler> parser(options);
        boost::json::error_code ec;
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
