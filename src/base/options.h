#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/separators.h"

namespace x12 {

// Flags of one read.
enum class OperationMode : int32_t { Default = 0, Json = 1, Validate = 2, Ack = 4 };

constexpr OperationMode operator|(OperationMode a, OperationMode b) {
    return static_cast<OperationMode>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr bool HasFlag(OperationMode mode, OperationMode flag) {
    return (static_cast<int32_t>(mode) & static_cast<int32_t>(flag)) != 0;
}

// Encoding of an input that carries no byte-order mark.
enum class TextEncoding { Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE };

// The split setting: the segment at which the parsed-data JSON is cut into units.
struct Splitter {
    std::optional<std::string> LoopId;
    std::optional<std::string> SegmentId;
    int32_t SegmentDepth = 0;

    Splitter() = default;
    Splitter(std::optional<std::string> segmentId, int32_t segmentDepth,
             std::optional<std::string> loopId)
        : LoopId(std::move(loopId)), SegmentId(std::move(segmentId)), SegmentDepth(segmentDepth) {}
    Splitter(std::optional<std::string> segmentId, int32_t segmentDepth)
        : SegmentId(std::move(segmentId)), SegmentDepth(segmentDepth) {}
};

// The check of alphanumeric element values.
class SyntaxSet {
  public:
    virtual ~SyntaxSet() = default;
    virtual bool IsValid(std::string_view value) const = 0;
};

struct AckOptions {
    bool Gen997 = false;
    bool Ak901P = false;
    bool GenForValid = false;
    bool SupressTa1 = false;
};

struct ValidateOptions {
    std::shared_ptr<const SyntaxSet> Regex;
    std::optional<std::string> DateFormat;
    std::optional<std::string> TimeFormat;
    x12::AckOptions AckOptions;
    int32_t SnipLevel = 2;
    int32_t MaxErrors = 100;
    char32_t DecimalMark = U'.';
    bool SkipSeqCount = false;
    bool SkipHlSeq = false;
    // The year of a date read without one; the validator reads the clock once per call, and
    // 0 reads it for each date.
    int32_t CurrentYear = 0;
};

struct ReadOptions {
    TextEncoding Encoding = TextEncoding::Utf8;
    std::optional<std::string> Model;
    std::optional<x12::ValidateOptions> ValidateOptions;
    std::optional<x12::Separators> Separators;
    int32_t BufferSize = 1024;
    std::optional<Splitter> Split;
};

}  // namespace x12
