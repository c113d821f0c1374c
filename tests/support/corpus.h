#pragma once

#include <gtest/gtest.h>

#include <filesystem>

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

}  // namespace x12test

// Ends the test at once when the corpus is absent: skipped, or failed when the build requires it.
#define X12B_SKIP_WITHOUT_CORPUS() \
    if (!x12test::CorpusPresent()) GTEST_SKIP() << "no corpus at " X12B_CORPUS_DIR
