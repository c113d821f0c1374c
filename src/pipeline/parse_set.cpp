#include "pipeline/parse_set.h"

#include "model/errors_list.h"
#include "model/exceptions.h"

namespace x12 {

ParseSet::ParseSet(int32_t maxErrors, std::shared_ptr<const IModelClient> modelClient,
                   std::shared_ptr<FSet> format)
    : Format(std::move(format)), _modelClient(std::move(modelClient)), _maxErrors(maxErrors) {}

void ParseSet::StartParsing(const MessageContext&) {
    if (!_modelClient) throw ArgumentNullException("_modelClient");
    throw X12Exception("Transaction sets cannot be read before the map loader is built");
}

ParseMatch ParseSet::Parse(int32_t position, std::string_view, std::string_view tag,
                           const Separators&) {
    // Segment recognition comes with the format model; until then nothing matches.
    if (static_cast<int64_t>(Errors.size()) <= _maxErrors) {
        ErrorSet& error = Errors.emplace_back();
        error.Index = position + 1;
        error.Tag = ErrorSet::PadTag(std::string(tag));
        error.Code = 102;
        error.Message = ErrorsList::GetMessage(102);
    }
    return {};
}

void ParseSet::AddError(int32_t position, int32_t code) {
    if (static_cast<int64_t>(Errors.size()) > _maxErrors) return;
    Errors.emplace_back(position + 1, code);
}

void ParseSet::AddError(int32_t position, std::string message, int32_t code) {
    if (static_cast<int64_t>(Errors.size()) > _maxErrors) return;
    Errors.emplace_back(position + 1, code, std::move(message));
}

void ParseSet::AddToMap(int32_t position, int32_t ordinal) {
    if (Data.empty()) Data.reserve(512);
    Data.emplace_back(position, ordinal);
}

}  // namespace x12
