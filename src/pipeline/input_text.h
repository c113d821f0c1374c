#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "pipeline/parse_config.h"

namespace x12 {

// The input as UTF-8 text. UTF-8 input is used in place; input that announces UTF-16 or UTF-32
// by a byte-order mark (or is declared so) is decoded once. Invalid bytes stay in place and are
// replaced by U+FFFD only where a piece of text is handed out (Repair).
class InputText {
  public:
    InputText(const char* data, size_t size, TextEncoding encoding);

    std::string_view Text() const { return _text; }
    // False when the in-place text holds bytes that are not valid UTF-8.
    bool Valid() const { return _valid; }

    // Text with every invalid sequence replaced by U+FFFD (maximal subparts), written to out.
    static void Repair(std::string_view text, std::string& out);
    static bool IsValidUtf8(std::string_view text);

  private:
    std::string _decoded;
    std::string_view _text;
    bool _valid = true;
};

}  // namespace x12
