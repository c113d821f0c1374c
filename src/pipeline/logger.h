#pragma once

#include <cstdint>
#include <string_view>

namespace x12 {

// Appends one line at the given level to the log file, when one is open and the level passes.
void Log(int32_t level, std::string_view message) noexcept;
// Echoes the bare message to standard error when the log level is 1 or lower.
void Trace(std::string_view message) noexcept;

}  // namespace x12
