#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace x12 {

struct ErrorContext {
    std::string Message;
    int32_t Level = 0;
};

// The fixed table from error code to message and to acknowledgment code, built once.
class ErrorsList {
public:
    static const std::unordered_map<int32_t, ErrorContext>& Contexts();
    static const std::unordered_map<int32_t, std::string>& AckCodes();
    // The table message of a code; a code the table lacks raises an error.
    static const std::string& GetMessage(int32_t code);
    // The acknowledgment code of a code; a code without one raises an error.
    static const std::string& GetAckCode(int32_t code);
    // The entry of a code, or null when the table lacks it.
    static const ErrorContext* Find(int32_t code) noexcept;
};

}  // namespace x12
