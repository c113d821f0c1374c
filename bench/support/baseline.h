#pragma once

#include <string_view>

#include "base/json_bytes.h"

namespace x12::bench {

// The cost of reading and writing alone: cuts the input into segments and elements with memchr
// and writes every segment as a JSON array of its element strings, escaped as parse escapes,
// into one growing buffer. No map, no matching.
void BaselineJson(std::string_view x12, ByteBuffer& out);

}  // namespace x12::bench
