#pragma once

#include <memory>
#include <string_view>

#include "model/fset.h"

namespace x12 {

// Reads map JSON in one forward pass straight into a new FSet. The document "null" gives no
// map; any fault raises X12Exception naming its line and byte, never quoting the input.
class MapReader {
  public:
    static std::unique_ptr<FSet> Read(std::string_view json);
    // The same through the JSON parser alone, which Read falls back to for any map outside the
    // plain form it reads itself; kept apart so that checks can hold the two ways to one answer.
    static std::unique_ptr<FSet> ReadWithParser(std::string_view json);
};

}  // namespace x12
