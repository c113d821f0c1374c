// build, and start_merge with merge and get_result, over fuzzed parsed-data JSON; both must agree.
#include <optional>
#include <string>
#include <vector>

#include "support/fuzz_support.h"

using namespace x12::fuzz;

namespace {

// The X12 text of build, or nothing when it answers anything but success.
std::optional<std::string> Build(std::string_view json, const char* suffix) {
    int32_t size = -1;
    // Null output with capacity 0 only asks for the size, so X12B_BUFFER_TOO_SMALL is the one
    // answer that leads on; another allowed code means there is no text.
    int32_t code = build(Bytes(json), Length(json), suffix, nullptr, 0, &size);
    Expect(x12::answers::Build, code, "build");
    if (code == X12B_OK) Fail("build answered 0 without room for a result");
    if (code != X12B_BUFFER_TOO_SMALL) return std::nullopt;
    if (size < 1) Fail("build reported an empty text");
    std::vector<char> output(static_cast<size_t>(size));
    int32_t size2 = -1;
    // The room is now exactly the reported size: build must accept it and report the same size
    // again for the same JSON.
    code = build(Bytes(json), Length(json), suffix, reinterpret_cast<uint8_t*>(output.data()), size,
                 &size2);
    if (code != X12B_OK || size2 != size) Fail("second build differs: " + std::to_string(code));
    return std::string(output.data(), output.size());
}

// The segments of a merge, or nothing when a merge call fails.
std::optional<std::vector<std::string>> Merge(std::string_view json) {
    int32_t code = start_merge(Bytes(json), Length(json));
    Expect(x12::answers::StartMerge, code, "start_merge");
    if (code != X12B_OK) return std::nullopt;
    std::vector<std::string> segments;
    // Each call takes at least one closing brace, so a merge that outlasts the input never ends.
    for (size_t calls = 0; calls <= json.size() + 1; ++calls) {
        // Set back to -1 before each call, so an X12B_OK that leaves the length unwritten is
        // caught as negative below.
        int32_t length = -1;
        code = merge(&length);
        Expect(x12::answers::Merge, code, "merge");
        // A call without a segment still counts towards the limit, so a merge that keeps answering
        // this cannot loop forever.
        if (code == X12B_NO_RESULT) continue;
        if (code != X12B_OK) return std::nullopt;
        // X12B_OK with length 0 marks the end, and one more call must then answer X12B_NO_MERGE.
        if (length == 0) {
            if (merge(&length) != X12B_NO_MERGE) Fail("merge went on after the end");
            return segments;
        }
        if (length < 0) Fail("merge reported a negative length");
        std::string segment(static_cast<size_t>(length), '\0');
        code = get_result(reinterpret_cast<uint8_t*>(segment.data()), length);
        if (code != X12B_OK) Fail("get_result after merge answered " + std::to_string(code));
        segments.push_back(std::move(segment));
    }
    Fail("merge never ended");
}

// The suffix follows the last segment too: segments A and B with suffix "-" give "A-B-".
std::string Join(const std::vector<std::string>& segments, std::string_view suffix) {
    std::string text;
    for (const auto& segment : segments) text.append(segment).append(suffix);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DropPendingWorkAtEnd dropAtEnd;
    std::string_view json(reinterpret_cast<const char*>(data), size);
    auto built = Build(json, nullptr);
    auto merged = Merge(json);
    if (built && !merged) Fail("merge failed on JSON that build takes");
    if (merged && !built && !Join(*merged, "").empty())
        Fail("build failed on JSON that merge takes");
    if (!built || !merged) return 0;
    if (Join(*merged, "") != *built) Fail("merge and build give different X12");
    auto withSuffix = Build(json, "\r\n");
    if (!withSuffix || *withSuffix != Join(*merged, "\r\n"))
        Fail("build with a suffix does not follow each segment with it");
    return 0;
}
