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
#include "validation/envelope_error_context.h"

namespace x12 {

class FSet;

// The result of validating one input: the findings, the acknowledgment text, the count of
// mapped segments and the envelope contexts that the control checks and the acknowledgment read.
class ValidationSet {
  public:
    // The findings, sorted by segment index and then element index when read (ties keep the
    // order they were added in).
    const std::vector<ErrorSet>& Errors();
    // Does not sort.
    int32_t ErrorsCount() const { return static_cast<int32_t>(_errors.size()); }

    // Appends a ready-made finding.
    void AddError(ErrorSet error);
    // A segment-level finding: index is the 0-based segment index.
    void AddError(int32_t segmentOrdinal, int32_t index, int32_t code, const FSet& map);
    // An element-level finding: element and composite indexes are 0-based, the repetition
    // index is stored as given.
    void AddError(int32_t segmentOrdinal, int32_t index, int32_t elementOrdinal,
                  int32_t elementIndex, int32_t compositeIndex, int32_t repetitionIndex,
                  int32_t code, std::optional<std::string_view> data, const FSet& map);

    // Opens an interchange; the caller has made sure none is open.
    void AddEnvelope(int32_t index, std::string_view segment, const Segment& definition,
                     const Separators& separators);
    // Opens a group, or records 424 when no interchange is open or a group still is.
    bool AddGroup(int32_t index, std::string_view segment, const Segment& definition,
                  const Separators& separators);
    // Opens a transaction set, or records 202 (one is still open) or 213 (no group is open).
    bool AddMessage(int32_t index, std::string_view segment, const Segment& definition,
                    const Separators& separators, std::string messageId);

    // The contexts now open, null when none is.
    EnvelopeErrorContext* Envelope() { return _envelope; }
    GroupErrorContext* Group() { return _group; }
    MessageErrorContext* Message() { return _message; }
    void CloseEnvelope() { _envelope = nullptr; }
    void CloseGroup() { _group = nullptr; }
    void CloseMessage() { _message = nullptr; }

    // One per accepted ISA, in input order.
    const std::deque<EnvelopeErrorContext>& Envelopes() const { return _envelopes; }
    std::deque<EnvelopeErrorContext>& Envelopes() { return _envelopes; }

    // The segment tag of a segment or loop term (a loop gives its identifier).
    static std::optional<std::string> GetSegmentTag(int32_t ordinal, const FSet& map);
    // A loop term's own identifier, else the identifier of the loop that holds the term.
    static std::optional<std::string> GetLoopId(int32_t ordinal, const FSet& map);
    // The element or composite reference of an element term; none for 0 or less.
    static std::optional<std::string> GetElementTag(int32_t ordinal, const FSet& map);
    // The tag of a loop term's first segment; none for any other term.
    static std::optional<std::string> GetFirstSegmentTag(int32_t ordinal, const FSet& map);
    // Whether the element term is a composite or one of its components; without a term, a
    // component position means a composite's surplus component.
    static bool IsComposite(int32_t elementOrdinal, int32_t compositeIndex, const FSet& map);

    // Segments that the matcher mapped; set by the validation driver at the end of the input.
    int32_t DataCount = 0;
    // The acknowledgment text; set by the library interface in acknowledgment mode.
    std::optional<std::string> Ack;

  private:
    std::vector<ErrorSet> _errors;
    std::deque<EnvelopeErrorContext> _envelopes;
    EnvelopeErrorContext* _envelope = nullptr;
    GroupErrorContext* _group = nullptr;
    MessageErrorContext* _message = nullptr;
    bool _sorted = false;
};

}  // namespace x12
