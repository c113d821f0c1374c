#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace x12 {

// One error: a parse error recorded while reading, or a validation finding.
struct ErrorSet {
    // 1-based position of the segment the error is reported at.
    int32_t Index = 0;
    std::optional<std::string> Tag;
    int32_t ElementIndex = 0;
    std::optional<std::string> ETag;
    int32_t CompositeIndex = 0;
    int32_t RepetitionIndex = 0;
    int32_t Code = 0;
    std::optional<std::string> Message;
    std::optional<std::string> LoopId;
    std::optional<std::string> Data;
    // Not written to the validation JSON; the acknowledgment needs them where a 999 names
    // things otherwise than the finding does.
    // For a finding on a loop, the tag of the loop's first segment.
    std::optional<std::string> SegmentId;
    // The element in error is a composite, so its component position is always named.
    bool InComposite = false;

    ErrorSet() = default;
    // Record-level errors take the table message; segment and element codes (10 to 199) are
    // refused, since those findings carry a tag.
    ErrorSet(int32_t index, int32_t code);
    ErrorSet(int32_t index, int32_t code, std::string message);
    ErrorSet(int32_t index, std::optional<std::string> tag, int32_t code,
             std::optional<std::string> loopId);
    ErrorSet(int32_t index, std::optional<std::string> tag, std::optional<std::string> loopId,
             int32_t code, int32_t elementIndex, std::optional<std::string> elementTag,
             int32_t repetitionInd, int32_t compositeIndex, std::optional<std::string> data);

    // An absent or empty tag becomes two spaces, a one-character tag gets one space appended.
    static std::string PadTag(const std::optional<std::string>& tag);
};

}  // namespace x12
