#pragma once

#include <string>

namespace x12::bench {

// The whole file as bytes; a file that cannot be opened throws std::runtime_error.
std::string ReadFile(const char* path);

}  // namespace x12::bench
