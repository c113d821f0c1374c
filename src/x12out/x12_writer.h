#pragma once

#include <optional>
#include <string_view>

#include "x12out/base_writer.h"

namespace x12 {

// The writer of X12 text: its separators come from the head of the parsed-data JSON, the
// terminator and element separator from its first two members and the repetition and
// component separators from the 11th and 16th text values after them (ISA11 and ISA16).
class X12Writer : public BaseWriter {
  public:
    explicit X12Writer(std::string_view ediStream,
                       std::optional<Separators> separators = std::nullopt);

  protected:
    Separators ReadSeparators() const override;
};

}  // namespace x12
