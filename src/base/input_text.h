#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/options.h"

namespace x12 {

// The input as UTF-8 text. Valid UTF-8 input is used in place; input that announces UTF-16 or
// UTF-32 by a byte-order mark (or is declared so), and UTF-8 input with invalid bytes, is decoded
// once into text the object owns, with U+FFFD for every invalid sequence. Either way the text
// stays valid and unchanged for the object's lifetime.
class InputText {
  public:
    InputText(const char* data, size_t size, TextEncoding encoding);

    std::string_view Text() const { return _text; }

    // Text with every invalid sequence replaced by U+FFFD (maximal subparts), written to out.
    static void Repair(std::string_view text, std::string& out);
    static bool IsValidUtf8(std::string_view text);

  private:
    std::string _decoded;
    std::string_view _text;
};

}  // namespace x12
