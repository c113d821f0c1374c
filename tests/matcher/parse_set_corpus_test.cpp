#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <vector>

#include "support/answer_codes.h"
#include "support/corpus.h"
#include "support/parse_harness.h"
#include "x12bridge.h"

namespace x12::test {
namespace {

// The fixture map configuration with its location filled in.
std::string FixtureConfig() {
    std::string config = ReadFile(X12B_TEST_DATA "/config/map_config.json");
    const std::string placeholder = "@MAPS_DIR@";
    const std::string location = X12B_TEST_DATA "/maps";
    for (size_t at = config.find(placeholder); at != std::string::npos;
         at = config.find(placeholder)) {
        config.replace(at, placeholder.size(), location);
    }
    return config;
}

// File name -> whether the fixture maps cover every transaction set of the file, from the
// corpus manifest.
std::map<std::string, bool> CoveredFiles() {
    std::map<std::string, bool> covered;
    for (const x12test::ManifestRow& row : x12test::ManifestRows()) {
        covered[row.File] =
            row.Set == "TA1" || (row.Set == "850" && row.Version == "004010") ||
            (row.Set.rfind("837 (professional)", 0) == 0 && row.Version == "005010X222A1");
    }
    return covered;
}

// parse in a mode with the sizing protocol; on 0, json and validation hold the two parts.
int32_t ParseInMode(const std::string& input, int32_t mode, std::string& json,
                    std::string& validation) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(input.data());
    const auto length = static_cast<int32_t>(input.size());
    int32_t total = 0;
    int32_t jsonSize = 0;
    int32_t code = parse(bytes, length, mode, nullptr, 0, nullptr, 0, &total, &jsonSize);
    if (code != 1) return code;
    std::string out(static_cast<size_t>(total), '\0');
    code = parse(bytes, length, mode, nullptr, 0, reinterpret_cast<uint8_t*>(out.data()), total,
                 &total, &jsonSize);
    if (code != 0) return code;
    const size_t split = mode == 1 ? out.size() : static_cast<size_t>(jsonSize);
    json = out.substr(0, split);
    validation = out.substr(split);
    return code;
}

// Every public sample parses in every mode to a defined code without a crash; 0 always brings
// well-formed JSON, and a transaction set that no fixture map covers answers 201.
TEST(MatcherCorpus, EveryFileAnswersADefinedCode) {
    namespace fs = std::filesystem;
    X12B_SKIP_WITHOUT_CORPUS();
    const std::string config = FixtureConfig();
    ASSERT_EQ(set_map(reinterpret_cast<const uint8_t*>(config.data()),
                      static_cast<int32_t>(config.size())),
              0);
    const std::map<std::string, bool> covered = CoveredFiles();
    int parsed = 0;
    for (const auto& entry : fs::directory_iterator(X12B_CORPUS_DIR)) {
        if (!entry.is_regular_file() || entry.path().extension() == ".tsv") continue;
        SCOPED_TRACE(entry.path().filename().string());
        const std::string input = ReadFile(entry.path().string());
        const auto known = covered.find(entry.path().filename().string());
        for (int32_t mode : {1, 2, 3}) {
            SCOPED_TRACE(mode);
            std::string json;
            std::string validation;
            const int32_t code = ParseInMode(input, mode, json, validation);
            EXPECT_TRUE(answers::Allows(answers::Parse, code)) << code;
            if (known != covered.end()) {
                EXPECT_EQ(code == 201, !known->second) << code;
            }
            if (code != 0) continue;
            EXPECT_TRUE(IsWellFormedJson(json));
            if (mode > 1) {
                EXPECT_TRUE(IsWellFormedJson(validation));
            }
            ++parsed;
        }
    }
    EXPECT_GT(parsed, 0);
    clear_cache();
}

}  // namespace
}  // namespace x12::test
