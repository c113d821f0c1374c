#pragma once

#include <string>
#include <string_view>

namespace x12::bench {

// Parsed-data JSON for X12 text, in the layout that parse writes, without a map: every segment
// is named by its tag, elements by a name and their position, elements holding the component
// separator become composites and those holding the repetition separator arrays; each HL
// starts a loop object and segments of one tag in a row form an array. The text must be
// well-formed interchanges whose ISA fixes the separators.
std::string ParsedDataJson(std::string_view x12);

}  // namespace x12::bench
