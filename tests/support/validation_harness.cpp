/*
 * Runs one X12 text through the reader and hands back what validation found as strings that tests
 * can compare. The constructor does the whole run, reading to the end and then flushing; the
 * accessors afterwards query the finding set the reader holds. Describe writes both the finding
 * lines and the parse errors in the message of a failed flush.
 */
#include "support/validation_harness.h"

#include <algorithm>
#include <stdexcept>

#include "validation/validation_set_aot_context.h"

namespace x12::test {

namespace {

// Ignores the five arguments of GetFormat, so whatever set is asked for gets a copy of the same
// JSON.
class SingleMap : public IModelClient {
  public:
    explicit SingleMap(std::string json) : _json(std::move(json)) {}
    std::optional<std::string> GetFormat(std::string_view, std::string_view, std::string_view,
                                         std::string_view, std::string_view) const override {
        return _json;
    }

  private:
    std::string _json;
};

}  // namespace

std::string Describe(const ErrorSet& error) {
    std::string text = std::to_string(error.Code) + "@" + std::to_string(error.Index) + " e" +
                       std::to_string(error.ElementIndex) + " c" +
                       std::to_string(error.CompositeIndex) + " r" +
                       std::to_string(error.RepetitionIndex);
    // Optional parts are printed when set, even if empty: empty data shows as " data=", absent
    // data as nothing.
    if (error.Tag) text += " tag=" + *error.Tag;
    if (error.ETag) text += " etag=" + *error.ETag;
    if (error.LoopId) text += " loop=" + *error.LoopId;
    if (error.Data) text += " data=" + *error.Data;
    return text;
}

ValidationRun::ValidationRun(std::string x12, std::shared_ptr<const IModelClient> maps,
                             std::optional<ValidateOptions> options)
    : _x12(std::move(x12)) {
    ReadOptions read;
    read.ValidateOptions = std::move(options);
    // The reader gets a pointer into _x12, not into the moved-from parameter; _x12 is declared
    // before _reader and so outlives it.
    _reader = std::make_unique<X12Reader>(_x12.data(), _x12.size(), std::move(maps),
                                          OperationMode::Json | OperationMode::Validate, read);
    while (_reader->Read()) {
    }
    // Just the flush is guarded; an exception from Read leaves the constructor unchanged.
    try {
        _reader->Flush();
    } catch (const std::exception& e) {
        // Keep the parse errors that led to the failure in its message.
        std::string message = e.what();
        for (const ErrorSet& error : _reader->Payload().Errors) {
            message += "; " + Describe(error) + " " + error.Message.value_or(std::string());
        }
        throw std::runtime_error(message);
    }
}

ValidationSet& ValidationRun::Set() { return *_reader->GetErrors(); }

std::vector<std::string> ValidationRun::Findings() { return Findings({}); }

std::vector<std::string> ValidationRun::Findings(const std::vector<int32_t>& codes) {
    std::vector<std::string> lines;
    for (const ErrorSet& error : Set().Errors()) {
        // An empty list means no filter, which the overload without arguments relies on.
        if (codes.empty() || std::find(codes.begin(), codes.end(), error.Code) != codes.end()) {
            lines.push_back(Describe(error));
        }
    }
    return lines;
}

std::string ValidationRun::Json() { return ValidationSetAotContext::Serialize(Set()); }

std::shared_ptr<const IModelClient> OneMap(std::string json) {
    return std::make_shared<SingleMap>(std::move(json));
}

}  // namespace x12::test
