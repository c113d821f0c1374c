#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "config/parse_config.h"
#include "exports/export_guard.h"
#include "exports/library_state.h"
#include "exports/parse_result.h"
#include "jsonout/jwriter.h"
#include "model/exceptions.h"
#include "reader/x12_reader.h"
#include "validation/x12_validator.h"
#include "x12bridge.h"

using namespace x12;

namespace {

int32_t CheckedSize(size_t size) {
    if (size > static_cast<size_t>(INT32_MAX)) {
        throw X12Exception("The result of " + std::to_string(size) +
                           " bytes is larger than a 32-bit size can hold");
    }
    return static_cast<int32_t>(size);
}

// The first recorded parse error ends the call with its code, however far parse would read on.
std::optional<int32_t> FirstParseError(X12Reader& reader) {
    const std::vector<ErrorSet>& errors = reader.Payload().Errors;
    if (errors.empty()) return std::nullopt;
    LogFailure(errors.front().Message.value_or(std::string()));
    return errors.front().Code;
}

// Stores one unit as the pending result.
int32_t HandOutUnit(std::string_view unit, int32_t* totalSize) {
    const int32_t size = CheckedSize(unit.size());
    State().result.emplace(unit);
    *totalSize = size;
    return X12B_OK;
}

// The last call: flush once, hand out a unit the end of input finished, then the final output.
int32_t FinishSplit(LibraryState& state, X12Reader& reader, int32_t* totalSize, int32_t* jsonSize,
                    uint8_t* done) {
    // A flush that fails is not retried: the writer has already closed the document.
    state.splitFlushFailed = true;
    reader.Flush();
    state.splitFlushFailed = false;
    JWriter& writer = *reader.JsonWriter();
    if (writer.HoldsLastUnit()) {
        // Cleared only once stored, so a failure to store it hands it out on the next call.
        const int32_t code = HandOutUnit(reader.GetJson(), totalSize);
        writer.ClearUnit();
        return code;
    }
    const std::string_view json = reader.GetJson();
    if (json.empty()) return X12B_EMPTY_JSON;
    const int32_t size = CheckedSize(json.size());
    std::string result(json);
    if (HasFlag(reader.Mode(), OperationMode::Validate)) {
        std::string validation;
        // The acknowledgment options are those that the split's validator was given.
        const X12Validator* validator = reader.Validator();
        const int32_t code = ValidationJson(
            reader, validator ? validator->GetOptions().AckOptions : AckOptions(), validation);
        if (code != X12B_OK) return code;
        result += validation;
        *jsonSize = size;
    }
    *totalSize = CheckedSize(result.size());
    state.result.emplace(std::move(result));
    state.x12Reader.reset();
    *done = 1;
    return X12B_OK;
}

}  // namespace

extern "C" int32_t start_split(const uint8_t* input, int32_t inputLength, int32_t mode,
                               const uint8_t* config, int32_t configLength) {
    if (input == nullptr || inputLength < 1) return X12B_NULL_INPUT;
    // The split keeps this reference to its end, whatever set_map or clear_cache do meanwhile.
    const std::shared_ptr<const IModelClient> modelClient = State().modelsMap.load();
    if (!modelClient) return X12B_NO_MAP_CONFIG;
    if (config == nullptr || configLength < 1) return X12B_NULL_INPUT;

    return Guarded([&]() -> int32_t {
        const std::optional<ParseConfig> parseConfig = ParseConfig::Read(std::string_view(
            reinterpret_cast<const char*>(config), static_cast<size_t>(configLength)));
        if (!parseConfig || !parseConfig->Split) return X12B_CONFIG_NULL;
        const Splitter& splitter = *parseConfig->Split;
        if (!splitter.SegmentId || splitter.SegmentId->empty()) return X12B_BLANK_SPLIT_SEGMENT;

        ReadOptions options =
            parseConfig->Validate ? parseConfig->Validate->ToReadOptions() : ReadOptions();
        options.Split = splitter;
        const OperationMode flags = FromMode(mode);
        if (flags == OperationMode::Default) return X12B_BAD_MODE;
        if (HasFlag(flags, OperationMode::Ack) && options.ValidateOptions) {
            options.ValidateOptions->AckOptions =
                parseConfig->Ack ? parseConfig->Ack->ToAckOptions() : AckOptions();
        }

        LibraryState& state = State();
        std::lock_guard guard(state.lock);
        // Built before it is stored, so a header failure keeps the split in progress.
        auto reader = std::make_shared<X12Reader>(reinterpret_cast<const char*>(input),
                                                  static_cast<size_t>(inputLength), modelClient,
                                                  flags, options);
        state.x12Reader = std::move(reader);
        state.splitFlushFailed = false;
        return X12B_OK;
    });
}

extern "C" int32_t split(int32_t* totalSize, int32_t* jsonSize, uint8_t* done) {
    LibraryState& state = State();
    if (!state.x12Reader) return X12B_NO_SPLIT;
    if (totalSize == nullptr || jsonSize == nullptr || done == nullptr) return X12B_NULL_OUTPUT;
    *done = 0;
    *totalSize = 0;
    *jsonSize = 0;

    return Guarded([&]() -> int32_t {
        if (state.splitFlushFailed) throw X12Exception("The split failed at the end of its input");
        // Held for the call: a failure below must not drop the reader under its own feet.
        const std::shared_ptr<X12Reader> reader = state.x12Reader;
        while (true) {
            const bool more = reader->Read();
            if (const std::optional<int32_t> code = FirstParseError(*reader)) return *code;
            if (!more) return FinishSplit(state, *reader, totalSize, jsonSize, done);
            const std::string_view unit = reader->GetJson();
            if (!unit.empty()) return HandOutUnit(unit, totalSize);
        }
    });
}
