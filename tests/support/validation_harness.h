#pragma once

// Runs the reader over an X12 text in validation mode and keeps it, so that a test sees the
// findings, the envelope contexts and the validation-result JSON of one read.
//
//   ValidationRun run(text, maps);                    // default options: level 2, 100 errors
//   run.Findings()                                    // sorted, one line per finding
//   run.Set().Envelopes()                             // the contexts
//
// Each finding is described as "code@index e<element> c<composite> r<repetition>", followed by
// " tag=..", " etag=..", " loop=.." and " data=.." where the finding has them.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/options.h"
#include "model/error_set.h"
#include "model/model_client.h"
#include "reader/x12_reader.h"
#include "validation/validation_set.h"

namespace x12::test {

std::string Describe(const ErrorSet& error);

class ValidationRun {
  public:
    // Reads the whole text and flushes; a failure of the flush is raised again as a
    // std::runtime_error whose message also lists the parse errors.
    ValidationRun(std::string x12, std::shared_ptr<const IModelClient> maps,
                  std::optional<ValidateOptions> options = std::nullopt);

    ValidationSet& Set();
    std::vector<std::string> Findings();
    // Only the findings with these codes.
    std::vector<std::string> Findings(const std::vector<int32_t>& codes);
    std::string Json();
    // The separators the reader took from the ISA header.
    const x12::Separators& Separators() const { return _reader->Separators(); }

  private:
    std::string _x12;
    std::unique_ptr<X12Reader> _reader;
};

// Maps that serve one map JSON for every transaction set.
std::shared_ptr<const IModelClient> OneMap(std::string json);

}  // namespace x12::test
