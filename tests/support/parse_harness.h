#pragma once

// Runs the reader over an X12 text in JSON mode with maps served from memory, so a test sees the
// parsed-data JSON, the parse errors and the matched segments of one read.
//
//   auto maps = std::make_shared<x12::test::MemoryMaps>();
//   maps->Add("850", mapJson);                  // served for every ST01 850
//   x12::test::ParseRun run = x12::test::ParseX12(text, maps);
//   run.Json, run.Errors, run.Data
//
// FixtureMaps() serves the maps of tests/data/maps (850 of 004010, 837 of 005010X222A1).

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/error_set.h"
#include "model/model_client.h"

namespace x12::test {

class MemoryMaps : public IModelClient {
  public:
    // Map bytes by transaction set identifier (ST01); nullopt serves "no map".
    void Add(std::string message, std::optional<std::string> json) {
        _maps[std::move(message)] = std::move(json);
    }
    std::optional<std::string> GetFormat(std::string_view format, std::string_view agency,
                                         std::string_view version, std::string_view message,
                                         std::string_view model) const override;
    int Fetches() const { return _fetches; }

  private:
    std::map<std::string, std::optional<std::string>, std::less<>> _maps;
    mutable std::atomic<int> _fetches{0};
};

struct ParseRun {
    std::string Json;
    std::vector<ErrorSet> Errors;
    std::vector<std::pair<int32_t, int32_t>> Data;
};

// blockReads false makes the writer cut every segment byte by byte, as it does where a segment
// lies too near the end of the input to be read in blocks.
ParseRun ParseX12(std::string_view x12, std::shared_ptr<const IModelClient> maps,
                  bool blockReads = true);

// An interchange around the given segments (without terminators): ISA of version isaVersion
// with "*", "~", ":" and ISA11 repetition, one GS of version gsVersion, GE and IEA.
std::string Interchange(const std::vector<std::string>& segments,
                        const std::string& gsVersion = "004010",
                        const std::string& isaVersion = "00501",
                        const std::string& repetition = "^");

// text with its first from replaced by to; throws std::invalid_argument where from is missing, so
// that a case cannot pass on an input it did not change.
std::string Replace(std::string text, const std::string& from, const std::string& to);

std::string ReadFile(const std::string& path);
std::shared_ptr<MemoryMaps> FixtureMaps();
// Whether text is exactly one well-formed JSON value.
bool IsWellFormedJson(std::string_view text);

}  // namespace x12::test
