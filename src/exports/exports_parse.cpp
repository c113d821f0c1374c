#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "config/parse_config.h"
#include "exports/export_guard.h"
#include "exports/library_state.h"
#include "exports/parse_result.h"
#include "reader/x12_reader.h"
#include "x12bridge.h"

using namespace x12;

extern "C" int32_t parse(const uint8_t* input, int32_t inputLength, int32_t mode,
                         const uint8_t* config, int32_t configLength, uint8_t* output,
                         int32_t outputCapacity, int32_t* totalSize, int32_t* jsonSize) {
    if (input == nullptr || inputLength < 1) return X12B_NULL_INPUT;
    if (outputCapacity < 0) return X12B_NEGATIVE_CAPACITY;
    // One reference for the whole call, whatever set_map or clear_cache do meanwhile.
    const std::shared_ptr<const IModelClient> modelClient = State().modelsMap.load();
    if (!modelClient) return X12B_NO_MAP_CONFIG;
    const OperationMode flags = FromMode(mode);
    if (flags == OperationMode::Default) return X12B_BAD_MODE;
    if (totalSize == nullptr || jsonSize == nullptr) return X12B_NULL_OUTPUT;

    return Guarded([&]() -> int32_t {
        *totalSize = 0;
        *jsonSize = 0;
        std::optional<ParseConfig> parseConfig;
        if (config != nullptr && configLength >= 1) {
            parseConfig = ParseConfig::Read(std::string_view(reinterpret_cast<const char*>(config),
                                                             static_cast<size_t>(configLength)));
            if (!parseConfig) return X12B_CONFIG_NULL;
        }
        std::optional<ReadOptions> options;
        if (parseConfig && parseConfig->Validate) options = parseConfig->Validate->ToReadOptions();

        X12Reader reader(reinterpret_cast<const char*>(input), static_cast<size_t>(inputLength),
                         modelClient, flags, options);
        // The input is read in place, so output memory that overlaps it is not written early.
        // With no memory the JSON is only counted.
        const auto in = reinterpret_cast<uintptr_t>(input);
        const auto out = reinterpret_cast<uintptr_t>(output);
        if (output == nullptr || out + static_cast<uintptr_t>(outputCapacity) <= in ||
            in + static_cast<uintptr_t>(inputLength) <= out) {
            reader.WriteJsonInto(reinterpret_cast<char*>(output),
                                 static_cast<size_t>(outputCapacity));
        }
        while (reader.Read()) {
        }
        reader.Flush();

        const std::vector<ErrorSet>& errors = reader.Payload().Errors;
        if (!errors.empty()) {
            LogFailure(errors.front().Message.value_or(std::string()));
            return errors.front().Code;
        }
        const JsonOutput json(reader.GetJson(), reader.JsonSize());
        if (json.Size == 0) return X12B_EMPTY_JSON;
        const bool validating = HasFlag(flags, OperationMode::Validate);
        std::string validation;
        if (validating) {
            const AckOptions ackOptions =
                parseConfig && parseConfig->Ack ? parseConfig->Ack->ToAckOptions() : AckOptions();
            const int32_t code = ValidationJson(reader, ackOptions, validation);
            if (code != X12B_OK) return code;
        }
        return CopyResult(json, validation, validating, output, outputCapacity, totalSize,
                          jsonSize);
    });
}
