#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "answer_codes.h"

namespace x12::fuzz {

// Separates the X12 bytes of a fuzz input from an optional parse configuration after them.
inline constexpr std::string_view kConfigMarker = "\n%%config%%\n";

struct FuzzCase {
    std::string_view x12;
    std::string_view config;
    bool hasConfig = false;
};

FuzzCase SplitCase(const uint8_t* data, size_t size);

const uint8_t* Bytes(std::string_view text);
int32_t Length(std::string_view text);

// Registers a map configuration that serves the fixture's transaction set from the given file.
void RegisterMaps(const std::string& location, const std::string& name);
// Registers the fixture maps that the fuzz targets parse with.
void RegisterFixtureMaps();

[[noreturn]] void Fail(const std::string& what);

template <std::size_t N>
void Expect(const int32_t (&codes)[N], int32_t code, const char* call) {
    if (!answers::Allows(codes, code))
        Fail(std::string(call) + " answered " + std::to_string(code));
}

struct ParseResult {
    int32_t code;
    std::string json;  // the parsed-data JSON part of a successful call
};

// parse as hosts call it, a sizing call and then one with exactly the reported room, checking
// every answer and that the JSON parts are well formed.
ParseResult ParseChecked(const FuzzCase& c, int32_t mode);

// Fails unless the text is one well-formed JSON value.
void ExpectJson(std::string_view text, const char* what);

}  // namespace x12::fuzz
