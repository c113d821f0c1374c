#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "pipeline/input_text.h"
#include "pipeline/parse_config.h"
#include "pipeline/separators.h"

namespace x12 {

// Cuts an input into segment texts at the segment terminator. Segments are views into the
// caller's bytes (or into the decoded text); only a segment with invalid bytes is copied, into
// a scratch buffer that is reused.
class BaseReader {
  public:
    BaseReader(const char* data, size_t size, TextEncoding encoding);
    virtual ~BaseReader() = default;
    BaseReader(const BaseReader&) = delete;
    BaseReader& operator=(const BaseReader&) = delete;

    // Obtains the separators from the start of the input.
    virtual x12::Separators ReadSeparators() = 0;

    // The next segment text, or nullopt at the end of the input. The view stays valid until the
    // next call. It may be empty.
    std::optional<std::string_view> ReadSegment();

    const x12::Separators& Separators() const { return _separators; }

  protected:
    void SetSeparators(const x12::Separators& separators);
    // The decoded text of the input (without any byte-order mark).
    std::string_view Text() const { return _input.Text(); }

  private:
    InputText _input;
    size_t _position = 0;
    x12::Separators _separators;
    std::string _terminator;
    std::string _scratch;
};

}  // namespace x12
