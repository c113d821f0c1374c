#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef X12B_REQUIRE_CORPUS
#define X12B_REQUIRE_CORPUS 0
#endif

namespace x12test {

// The shared corpus of real interchanges lies beside the clone, not in it, so its tests skip where
// it is absent; a build that requires it (CI) fails them instead, so that no run passes without it.
inline bool CorpusPresent() {
    if (std::filesystem::is_directory(X12B_CORPUS_DIR)) return true;
    if (X12B_REQUIRE_CORPUS) ADD_FAILURE() << "the corpus folder " X12B_CORPUS_DIR " is missing";
    return false;
}

// One row of the corpus manifest: the file name and its transaction set and version.
struct ManifestRow {
    std::string File;
    std::string Set;
    std::string Version;
};

// The rows of the corpus manifest (columns: file, ..., transaction set, version, ...), after its
// heading; rows too short to hold a version are left out.
inline std::vector<ManifestRow> ManifestRows() {
    std::ifstream manifest(X12B_CORPUS_DIR "/MANIFEST.tsv", std::ios::binary);
    // No rows would let the corpus tests pass without checking a file.
    if (!manifest) throw std::runtime_error("cannot read " X12B_CORPUS_DIR "/MANIFEST.tsv");
    std::vector<ManifestRow> rows;
    std::string line;
    std::getline(manifest, line);
    while (std::getline(manifest, line)) {
        std::vector<std::string> columns;
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, '\t');) columns.push_back(field);
        if (columns.size() < 7) continue;
        rows.push_back({columns[0], columns[5], columns[6]});
    }
    return rows;
}

}  // namespace x12test

// Ends the test at once when the corpus is absent: skipped, or failed when the build requires it.
#define X12B_SKIP_WITHOUT_CORPUS() \
    if (!x12test::CorpusPresent()) GTEST_SKIP() << "no corpus at " X12B_CORPUS_DIR
