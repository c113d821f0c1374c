#pragma once

// Calls of the build export and a reading of its output, shared by the writer and validation
// tests.
//
//   int32_t code = -1;
//   const std::string x12 = x12::test::Build(json, "\n", code);  // code: build's answer
//   x12::test::SegmentTags(x12)                                  // {"ISA", "GS", "ST", ...}

#include <cstdint>
#include <string>
#include <vector>

namespace x12::test {

// The X12 text that build makes of parsed-data JSON with suffix after each segment terminator,
// asked once for the size; code is the answer of the last call, and the text is empty when the
// size could not be had.
std::string Build(const std::string& json, const std::string& suffix, int32_t& code);

// The tags of the segments of an interchange text, in order, line breaks between them aside.
std::vector<std::string> SegmentTags(const std::string& x12);

}  // namespace x12::test
