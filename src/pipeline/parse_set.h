#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/error_set.h"
#include "model/model_client.h"
#include "pipeline/separators.h"

namespace x12 {

class FSet;
class MessageContext;

// The answer of ParseSet::Parse: whether the segment matched a map item, and its term ordinal.
struct ParseMatch {
    bool Matched = false;
    int32_t Ordinal = 0;
};

// Per-reader state that tells what each segment is: the running map, the matched segments and
// the parse errors of the read.
class ParseSet {
  public:
    ParseSet(int32_t maxErrors, std::shared_ptr<const IModelClient> modelClient,
             std::shared_ptr<FSet> format);

    // Makes sure the running map holds the transaction set and sets the expected list.
    void StartParsing(const MessageContext& context);
    ParseMatch Parse(int32_t position, std::string_view segment, std::string_view tag,
                     const Separators& separators);

    // Both record Index = position + 1; the first takes the table message of the code.
    void AddError(int32_t position, int32_t code);
    void AddError(int32_t position, std::string message, int32_t code);
    void AddToMap(int32_t position, int32_t ordinal);

    // A transaction set is open: its expected list is not empty.
    bool HasExpected() const { return !_expected.empty(); }
    void DropExpected() { _expected.clear(); }

    // The running map: the control map plus every map merged so far.
    std::shared_ptr<FSet> Format;
    // Input position -> term ordinal of every matched segment, in insertion order.
    std::vector<std::pair<int32_t, int32_t>> Data;
    std::vector<ErrorSet> Errors;

  private:
    std::vector<int32_t> _expected;
    std::shared_ptr<const IModelClient> _modelClient;
    int32_t _maxErrors;
};

}  // namespace x12
