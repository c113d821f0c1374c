#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/exceptions.h"
#include "support/corpus.h"
#include "support/export_calls.h"
#include "support/parse_harness.h"
#include "x12bridge.h"

namespace {

// The line break that follows each segment terminator of an input, taken after the ISA.
std::string LineBreak(const std::string& x12) {
    size_t at = x12.find("ISA") + 106;
    std::string brk;
    while (at < x12.size() && (x12[at] == '\r' || x12[at] == '\n')) brk += x12[at++];
    return brk;
}

std::string Merge(const std::string& json, const std::string& suffix, int32_t& code) {
    std::string text;
    code = start_merge(reinterpret_cast<const uint8_t*>(json.data()),
                       static_cast<int32_t>(json.size()));
    int32_t length = 0;
    while (code == X12B_OK && (code = merge(&length)) == X12B_OK && length > 0) {
        std::string segment(static_cast<size_t>(length), '\0');
        code = get_result(reinterpret_cast<uint8_t*>(segment.data()), length);
        text += segment + suffix;
    }
    return text;
}

std::string WithoutTrailingLineBreaks(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

std::string ReadInput(const std::filesystem::path& path) {
    std::string x12 = x12::test::ReadFile(path.string());
    if (x12.starts_with("\xEF\xBB\xBF")) x12.erase(0, 3);
    return x12;
}

struct Rebuilt {
    std::string Json;  // parse's JSON of the input
    std::string X12;   // build of that JSON
};

// Parses with the fixture maps and builds the JSON back, checking that merge gives the same
// text; nothing when the fixture maps do not cover the input.
std::optional<Rebuilt> RoundTrip(const std::string& x12) {
    x12::test::ParseRun run;
    try {
        run = x12::test::ParseX12(x12, x12::test::FixtureMaps());
    } catch (const std::exception&) {
        return std::nullopt;  // not an interchange at all
    }
    if (!run.Errors.empty()) return std::nullopt;
    const std::string suffix = LineBreak(x12);
    int32_t code = -1;
    Rebuilt rebuilt{run.Json, x12::test::Build(run.Json, suffix, code)};
    EXPECT_EQ(code, X12B_OK);
    // Every segment comes back, in its place.
    EXPECT_EQ(x12::test::SegmentTags(rebuilt.X12), x12::test::SegmentTags(x12));
    EXPECT_TRUE(Merge(run.Json, suffix, code) == rebuilt.X12) << "merge differs from build";
    EXPECT_EQ(code, X12B_OK);
    return rebuilt;
}

}  // namespace

// What is compared: the rebuilt text is the input byte for byte (up to the line breaks after
// the last segment), or else differs only in what parse itself does not keep (such as an empty
// repetition, or elements the map leaves out), so that parsing it again gives the same JSON.
// Answers whether the text came back byte for byte.
bool ComesBack(const std::string& x12, const Rebuilt& rebuilt) {
    if (WithoutTrailingLineBreaks(rebuilt.X12) == WithoutTrailingLineBreaks(x12)) return true;
    const x12::test::ParseRun again = x12::test::ParseX12(rebuilt.X12, x12::test::FixtureMaps());
    EXPECT_TRUE(again.Errors.empty());
    EXPECT_TRUE(again.Json == rebuilt.Json) << "the rebuilt text parses differently";
    return false;
}

TEST(WriterRoundTrip, FixtureInterchanges) {
    for (const char* file : {"/x12/837_professional_claim.x12", "/x12/850_purchase_order.x12"}) {
        SCOPED_TRACE(file);
        const std::string x12 = ReadInput(std::string(X12B_TEST_DATA) + file);
        std::optional<Rebuilt> rebuilt = RoundTrip(x12);
        ASSERT_TRUE(rebuilt) << "did not parse";
        ComesBack(x12, *rebuilt);
    }
}

TEST(WriterRoundTrip, CorpusFilesTheFixtureMapsCover) {
    const std::filesystem::path dir(X12B_CORPUS_DIR);
    X12B_SKIP_WITHOUT_CORPUS();
    size_t exact = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        SCOPED_TRACE(entry.path().filename().string());
        const std::string x12 = ReadInput(entry.path());
        std::optional<Rebuilt> rebuilt = RoundTrip(x12);
        if (rebuilt && ComesBack(x12, *rebuilt)) ++exact;
    }
    EXPECT_GT(exact, 0u) << "no corpus file came back byte for byte";
}

// Separators up to U+FFFF come back from build; parse refuses one beyond, so that it accepts no
// interchange that build could not write again.
TEST(WriterRoundTrip, SeparatorsAtTheTopOfTheRange) {
    const std::string x12 = ReadInput(std::string(X12B_TEST_DATA) + "/x12/850_purchase_order.x12");
    // Without the line breaks, which the helpers above find by byte offsets of one-byte
    // separators.
    auto withSeparators = [&](const std::string& element, const std::string& component,
                              const std::string& terminator) {
        std::string text;
        for (char c : x12) {
            if (c == '\n' || c == '\r') continue;
            text += c == '*'   ? element
                    : c == '>' ? component
                    : c == '~' ? terminator
                               : std::string(1, c);
        }
        return text;
    };
    const std::string top = withSeparators("\xEF\xBF\xBD", "\xEF\xBF\xBC", "\xEF\xBF\xBB");
    std::optional<Rebuilt> rebuilt = RoundTrip(top);
    ASSERT_TRUE(rebuilt) << "did not parse";
    EXPECT_TRUE(ComesBack(top, *rebuilt)) << "not byte for byte";

    const std::string beyond = "\xF0\x9F\x98\x80";  // U+1F600
    for (const std::string& text :
         {withSeparators(beyond, ">", "~"), withSeparators("*", beyond, "~"),
          withSeparators("*", ">", beyond)}) {
        EXPECT_THROW(x12::test::ParseX12(text, x12::test::FixtureMaps()), x12::ParserException);
    }
}
