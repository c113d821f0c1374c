#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace x12::bench {

// parse's JSON of a generated 837 input of about targetBytes, read with the fixture map.
std::string ParsedJson837(size_t targetBytes);

// Boost.JSON's basic_parser over the JSON with a handler that does nothing: what build is
// measured against. Answers the bytes read.
size_t ParseOnly(std::string_view json);

}  // namespace x12::bench
