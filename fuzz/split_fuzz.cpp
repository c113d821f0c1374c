// start_split over fuzzed X12, then split and get_result until the end flag or an error.
#include <iterator>
#include <string>
#include <vector>

#include "support/fuzz_support.h"

using namespace x12::fuzz;

namespace {

// Used when the input brings no configuration of its own.
constexpr std::string_view kSplitConfigs[] = {
    R"({"split":{"segment_id":"ST"}})",
    R"({"split":{"segment_id":"PO1","segment_depth":1,"loop_id":"PO1"},"validate":{"snip_level":4}})",
    R"({"split":{"segment_id":"CLM","segment_depth":2,"loop_id":"2300"},"validate":{}})",
    R"({"split":{"segment_id":"CLM","segment_depth":3},"validate":{},"ack":{"gen997":true}})",
    R"({"split":{"segment_id":"HL","segment_depth":1}})",
};

void FetchResult(int32_t size) {
    if (size < 1) Fail("split answered 0 with an empty result");
    std::vector<uint8_t> buffer(static_cast<size_t>(size) + 1);
    Expect(x12::answers::GetResult, get_result(buffer.data(), size + 1), "get_result");
    int32_t code = get_result(buffer.data(), size);
    if (code != X12B_OK) Fail("get_result with the reported size answered " + std::to_string(code));
    if (get_result(buffer.data(), size) != X12B_NO_RESULT) Fail("a result was handed over twice");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    InstallFuzzMaps();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DropPendingWorkAtEnd dropAtEnd;
    FuzzCase c = SplitCase(data, size);
    std::string_view config =
        c.hasConfig ? c.config : kSplitConfigs[size % std::size(kSplitConfigs)];
    int32_t mode = static_cast<int32_t>(1 + size / std::size(kSplitConfigs) % 3);
    int32_t code = start_split(Bytes(c.x12), Length(c.x12), mode, Bytes(config), Length(config));
    Expect(x12::answers::StartSplit, code, "start_split");
    if (code != X12B_OK) return 0;

    // Every call reads at least one segment, so a split that outlasts the input never ends.
    for (size_t calls = 0; calls <= c.x12.size() + 1; ++calls) {
        int32_t total = -1;
        int32_t json = -1;
        uint8_t done = 2;
        code = split(&total, &json, &done);
        Expect(x12::answers::Split, code, "split");
        if (code != X12B_OK) {
            // After a parse error, or an empty result, the split answers the same code again.
            bool sticky = code == X12B_EMPTY_JSON || (code >= 100 && code < 500);
            int32_t again = split(&total, &json, &done);
            if (sticky && again != code)
                Fail("split answered " + std::to_string(again) + " after " + std::to_string(code));
            return 0;
        }
        if (done > 1) Fail("split left the end flag unset");
        if (json < 0 || json > total || (done == 0 && json != 0) || (mode == 1 && json != 0))
            Fail("split reported inconsistent sizes");
        FetchResult(total);
        if (done == 1) {
            if (split(&total, &json, &done) != X12B_NO_SPLIT) Fail("split went on after the end");
            return 0;
        }
    }
    Fail("split never ended");
}
