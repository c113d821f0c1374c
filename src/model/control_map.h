#pragma once

#include <string_view>

namespace x12 {

// The built-in map of the envelope segments ISA, TA1, GS, GE and IEA.
class ControlMap {
  public:
    // The compact map JSON text, built once from the tables.
    static std::string_view Text();
};

}  // namespace x12
