#pragma once

#include <stdexcept>

namespace x12 {

// The library's general failure; anything not caught by a more specific type answers 501.
class X12Exception : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace x12
