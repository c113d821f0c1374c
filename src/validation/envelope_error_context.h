#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/separators.h"
#include "model/error_set.h"
#include "model/records.h"
#include "validation/error_item.h"

namespace x12 {

class ValidationSet;

// Every context constructor and AddTrailer take the driver position, the segment text (line
// breaks already trimmed), the segment's map definition and the input's separators.

// The captured header and trailer segments of an envelope level.
class ControlContext {
  public:
    ControlContext(int32_t index, std::string_view segment, const Segment& definition,
                   const Separators& separators)
        : Header(index, segment, definition, separators) {}
    void AddTrailer(int32_t index, std::string_view segment, const Segment& definition,
                    const Separators& separators) {
        Trailer.emplace(index, segment, definition, separators);
    }

    ErrorItem Header;
    // Absent until the trailer segment arrives.
    std::optional<ErrorItem> Trailer;
};

// One transaction set (ST ... SE).
class MessageErrorContext : public ControlContext {
  public:
    // Fails when ST02 or ST01 is empty.
    MessageErrorContext(int32_t index, std::string_view segment, const Segment& definition,
                        const Separators& separators, std::string messageKey);
    // At most one finding: SE02 empty or unlike ST02, or SE01 not the segment count.
    void ValidateTrailer(ValidationSet& validationSet) const;

    std::string MessageId;
    std::string ControlNumber;
    // ST03; absent when the ST definition has fewer than three elements.
    std::optional<std::string> Version;
    // The key of the transaction set's map.
    std::string MessageKey;
    // Set by the structure check when a parse error lies inside the transaction set.
    bool HasParseErrors = false;
    // Set when the end-of-input checks reached the set; the error cap can leave it unchecked.
    bool Checked = false;
};

// One functional group (GS ... GE).
class GroupErrorContext : public ControlContext {
  public:
    // Fails when GS08 is empty.
    GroupErrorContext(int32_t index, std::string_view segment, const Segment& definition,
                      const Separators& separators);
    // The trailer findings as a new list; adds nothing itself, so it may be asked again.
    std::vector<ErrorSet> ValidateTrailer() const;

    // Kept in a deque so that the open transaction set stays put while more are added.
    std::deque<MessageErrorContext> Messages;
    std::string ControlNumber;
    std::string Version;
};

// One interchange (ISA ... IEA).
class EnvelopeErrorContext : public ControlContext {
  public:
    EnvelopeErrorContext(int32_t index, std::string_view segment, const Segment& definition,
                         const Separators& separators);
    // The element checks of the ISA; stores ISA14 in AckRequested.
    void ValidateHeader(ValidationSet& validationSet);
    void ValidateTrailer(ValidationSet& validationSet) const;

    std::deque<GroupErrorContext> Groups;
    std::string ControlNumber;
    // ISA14, present once the header check has run.
    std::optional<std::string> AckRequested;
};

}  // namespace x12
