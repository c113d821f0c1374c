#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "x12bridge.h"

// The result codes each export may answer; any other answer is a fault of the library.
namespace x12::answers {

#define X12B_DATA_CODES                                                                        \
    X12B_UNEXPECTED_SEGMENT, X12B_NO_MAP, X12B_MISSING_TRAILER, X12B_UNKNOWN_MESSAGE_TYPE,     \
        X12B_UNKNOWN_MESSAGE_VERSION, X12B_UNKNOWN_MESSAGE_IDENTITY, X12B_BAD_INTERCHANGE_END, \
        X12B_BAD_SEGMENT_TAG

inline constexpr int32_t Parse[] = {X12B_OK,
                                    X12B_BUFFER_TOO_SMALL,
                                    X12B_UNEXPECTED_ERROR,
                                    X12B_NO_CONNECTION,
                                    X12B_MAP_CONFIG_INVALID,
                                    X12B_NULL_INPUT,
                                    X12B_NEGATIVE_CAPACITY,
                                    X12B_NO_MAP_CONFIG,
                                    X12B_BAD_MODE,
                                    X12B_EMPTY_JSON,
                                    X12B_NO_VALIDATION,
                                    X12B_EMPTY_VALIDATION,
                                    X12B_CONFIG_NULL,
                                    X12B_NULL_OUTPUT,
                                    X12B_DATA_CODES};
inline constexpr int32_t StartSplit[] = {
    X12B_OK,          X12B_NULL_INPUT,          X12B_NO_MAP_CONFIG,   X12B_BAD_MODE,
    X12B_CONFIG_NULL, X12B_BLANK_SPLIT_SEGMENT, X12B_UNEXPECTED_ERROR};
// The connection and map configuration codes are accepted here but not in StartSplit, so the same
// answer can be valid for one call and a fault for the other.
inline constexpr int32_t Split[] = {X12B_OK,
                                    X12B_NO_SPLIT,
                                    X12B_EMPTY_JSON,
                                    X12B_NO_VALIDATION,
                                    X12B_EMPTY_VALIDATION,
                                    X12B_UNEXPECTED_ERROR,
                                    X12B_NO_CONNECTION,
                                    X12B_MAP_CONFIG_INVALID,
                                    X12B_DATA_CODES};
// A wrong size has its own code here; X12B_BUFFER_TOO_SMALL is not accepted, unlike in Parse and
// Build.
inline constexpr int32_t GetResult[] = {X12B_OK, X12B_NULL_INPUT, X12B_NO_RESULT,
                                        X12B_RESULT_SIZE_MISMATCH, X12B_UNEXPECTED_ERROR};
inline constexpr int32_t Build[] = {
    X12B_OK,        X12B_BUFFER_TOO_SMALL, X12B_NULL_INPUT,   X12B_NEGATIVE_CAPACITY,
    X12B_NO_RESULT, X12B_NULL_OUTPUT,      X12B_INVALID_JSON, X12B_UNEXPECTED_ERROR};
inline constexpr int32_t StartMerge[] = {X12B_OK, X12B_NULL_INPUT, X12B_INVALID_JSON,
                                         X12B_UNEXPECTED_ERROR};
inline constexpr int32_t Merge[] = {X12B_OK, X12B_NO_RESULT, X12B_NO_MERGE, X12B_INVALID_JSON,
                                    X12B_UNEXPECTED_ERROR};
inline constexpr int32_t SetMap[] = {X12B_OK, X12B_NULL_INPUT, X12B_MAP_CONFIG_NULL,
                                     X12B_UNEXPECTED_ERROR};
inline constexpr int32_t ClearCache[] = {X12B_OK, X12B_UNEXPECTED_ERROR};
inline constexpr int32_t InitLogger[] = {X12B_OK, X12B_NULL_INPUT, X12B_LOGGER_FAILED};
inline constexpr int32_t ShutdownLogger[] = {X12B_OK};

#undef X12B_DATA_CODES

// N is deduced from the array, so a list can grow without a count to update. The scan is linear,
// so order and duplicates in a list do not matter.
template <std::size_t N>
constexpr bool Allows(const int32_t (&codes)[N], int32_t code) {
    return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

}  // namespace x12::answers
