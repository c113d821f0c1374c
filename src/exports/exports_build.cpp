#include <cstring>

#include "exports/export_guard.h"
#include "exports/library_state.h"
#include "x12bridge.h"
#include "x12out/x12_writer.h"

using namespace x12;

namespace {

std::string_view JsonBytes(const uint8_t* json, int32_t jsonLength) {
    return {reinterpret_cast<const char*>(json), static_cast<size_t>(jsonLength)};
}

}  // namespace

extern "C" int32_t build(const uint8_t* json, int32_t jsonLength, const char* suffix,
                         uint8_t* output, int32_t outputCapacity, int32_t* size) {
    if (json == nullptr || jsonLength < 1) return X12B_NULL_INPUT;
    if (outputCapacity < 0) return X12B_NEGATIVE_CAPACITY;
    if (size == nullptr) return X12B_NULL_OUTPUT;
    return Guarded(
        [&]() -> int32_t {
            X12Writer writer(JsonBytes(json, jsonLength));
            std::string text = writer.WriteToEnd(suffix == nullptr ? "" : suffix);
            if (text.empty()) return X12B_NO_RESULT;
            *size = static_cast<int32_t>(text.size());
            if (outputCapacity < *size) return X12B_BUFFER_TOO_SMALL;
            if (output == nullptr) return X12B_NULL_OUTPUT;
            std::memcpy(output, text.data(), text.size());
            return X12B_OK;
        },
        X12B_INVALID_JSON);
}

extern "C" int32_t start_merge(const uint8_t* json, int32_t jsonLength) {
    if (json == nullptr || jsonLength < 1) return X12B_NULL_INPUT;
    return Guarded(
        [&]() -> int32_t {
            LibraryState& state = State();
            std::lock_guard guard(state.lock);
            state.x12Writer = std::make_shared<X12Writer>(JsonBytes(json, jsonLength));
            return X12B_OK;
        },
        X12B_INVALID_JSON);
}

extern "C" int32_t merge(int32_t* length) {
    LibraryState& state = State();
    if (!state.x12Writer) return X12B_NO_MERGE;
    if (length == nullptr) return X12B_NULL_OUTPUT;
    return Guarded(
        [&]() -> int32_t {
            *length = 0;
            std::shared_ptr<X12Writer> writer = state.x12Writer;
            if (!writer->Write()) {
                state.x12Writer.reset();
                return X12B_OK;
            }
            std::string_view text = TrimStart(writer->SegmentText());
            if (text.empty()) {
                state.result.reset();
                return X12B_NO_RESULT;
            }
            state.result.emplace(text);
            *length = static_cast<int32_t>(text.size());
            return X12B_OK;
        },
        X12B_INVALID_JSON);
}
