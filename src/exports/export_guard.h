#pragma once

#include <cstdint>
#include <exception>
#include <string_view>

#include "base/logger.h"
#include "base/result_code.h"
#include "model/exceptions.h"

namespace x12 {

inline void LogFailure(std::string_view message) noexcept {
    Log(4, message);
    Trace(message);
}

// Runs the guarded region of an export: a failure becomes a logged result code and never
// crosses the C boundary. With jsonCode set, JSON reading failures answer that code.
template <class Body>
int32_t Guarded(Body&& body, int32_t jsonCode = ResultCode::UnexpectedError) noexcept {
    try {
        return body();
    } catch (const JsonException& e) {
        LogFailure(e.what());
        return jsonCode;
    } catch (const std::exception& e) {
        LogFailure(e.what());
        return ResultCode::UnexpectedError;
    } catch (...) {
        LogFailure("Unknown failure");
        return ResultCode::UnexpectedError;
    }
}

}  // namespace x12
