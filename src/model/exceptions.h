#pragma once

#include <cstdint>
#include <string>

#include "base/x12_exception.h"

namespace x12 {

// A data error met while reading: the 0-based segment position and a code of the error table.
class ParserException : public X12Exception {
  public:
    ParserException(int32_t index, int32_t code)
        : X12Exception(Describe(code)), Index(index), Code(code) {}
    int32_t Index;
    int32_t Code;

  private:
    // The table message of the code, so that a logged header failure reads as its error.
    static std::string Describe(int32_t code);
};

// A map-configuration entry that leads to no readable map file (recorded as 503).
class ModelException : public X12Exception {
  public:
    using X12Exception::X12Exception;
};

// No source supplies a map for a transaction set (recorded as 201).
class InvalidDataException : public X12Exception {
  public:
    using X12Exception::X12Exception;
};

// The online format service could not be reached or refused the request (recorded as 502).
class HttpRequestException : public X12Exception {
  public:
    using X12Exception::X12Exception;
};

// A required argument is missing (recorded as 501 with its own message).
class ArgumentNullException : public X12Exception {
  public:
    explicit ArgumentNullException(const std::string& name)
        : X12Exception("Value cannot be null. (Parameter '" + name + "')") {}
};

// JSON that cannot be read: build and merge answer 637 for it, other exports 501.
class JsonException : public X12Exception {
  public:
    using X12Exception::X12Exception;
};

}  // namespace x12
