#pragma once

#include <string>

namespace x12::bench {

// A map shaped like a large transaction-set map, about 1 MB.
std::string GeneratedMap();

}  // namespace x12::bench
