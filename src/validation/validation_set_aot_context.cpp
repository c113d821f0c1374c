#include "validation/validation_set_aot_context.h"

#include "base/json_bytes.h"

namespace x12 {

namespace {

void Member(JsonWriter& writer, std::string_view name, int32_t value) {
    writer.WriteName(name);
    writer.WriteNumber(value);
}

}  // namespace

std::string ValidationSetAotContext::Serialize(ValidationSet& validationSet) {
    const std::vector<ErrorSet>& errors = validationSet.Errors();
    // Ten findings without an acknowledgment reserve 64 + 1280 = 1344 bytes.
    ByteBuffer buffer;
    // About 120 bytes per finding with its message.
    buffer.Reserve(64 + errors.size() * 128 + (validationSet.Ack ? validationSet.Ack->size() : 0));
    JsonWriter writer(&buffer);
    writer.StartObject();
    writer.WriteName("errors");
    writer.StartArray();
    for (const ErrorSet& error : errors) {
        writer.StartObject();
        Member(writer, "index", error.Index);
        Member(writer, "element_index", error.ElementIndex);
        Member(writer, "composite_index", error.CompositeIndex);
        Member(writer, "repetition_index", error.RepetitionIndex);
        Member(writer, "code", error.Code);
        if (error.Message) {
            writer.WriteName("message");
            writer.WriteString(*error.Message);
        }
        writer.EndObject();
    }
    writer.EndArray();
    Member(writer, "errors_count", validationSet.ErrorsCount());
    Member(writer, "data_count", validationSet.DataCount);
    if (validationSet.Ack) {
        writer.WriteName("ack");
        writer.WriteString(*validationSet.Ack);
    }
    writer.EndObject();
    // The text is copied out because the buffer ends with this call.
    return std::string(buffer.View());
}

}  // namespace x12
