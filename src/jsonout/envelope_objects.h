#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/json_bytes.h"
#include "jsonout/loop_cursor.h"
#include "jsonout/segment_body.h"
#include "jsonout/split_units.h"
#include "jsonout/term_cache.h"

namespace x12 {

class FSet;

// The objects of the envelope: one per interchange with its "Groups" array (and a TA1 before
// them), one per group with its "Transactions" array, and one per transaction set. Segments in
// the wrong place get their missing containers opened without a header, so that the brackets
// always balance.
class EnvelopeObjects {
  public:
    EnvelopeObjects(std::string terminator, JsonWriter& writer, ByteBuffer& output,
                    SplitUnits& units, LoopCursor& cursor, SegmentBody& body)
        : _terminator(std::move(terminator)),
          _writer(writer),
          _output(output),
          _units(units),
          _cursor(cursor),
          _body(body) {}

    // An ISA, GS, GE or IEA segment.
    void Segment(std::string_view tag, std::string_view text, ContainerInfo& segment,
                 const FSet& map);
    // A TA1 of the envelope.
    void Acknowledgment(std::string_view text, ContainerInfo& segment, const FSet& map);
    // Ends the open transaction set, if any, before an ST; model is the new set's, when known.
    void StartTransaction(const std::optional<std::string>* model);
    // Opens the transaction object, with its group and interchange when they are missing.
    void EnsureTransaction();
    // Ends the transaction object after its SE.
    void EndTransaction();
    // Closes everything still open.
    void CloseAll();

  private:
    void Begin(std::string_view tag, std::string_view text, ContainerInfo& segment, const FSet& map,
               bool withSeparators);
    void CloseEnvelope(std::string_view tag, std::string_view text, ContainerInfo& segment,
                       const FSet& map);
    void ResetEnvelope();
    void ResetGroup();
    void ResetMessage();
    void OpenInterchange();
    void OpenGroups();
    void EnsureGroup();

    std::string _terminator;
    JsonWriter& _writer;
    ByteBuffer& _output;
    SplitUnits& _units;
    LoopCursor& _cursor;
    SegmentBody& _body;
    bool _inInterchange = false;
    bool _inGroup = false;
    bool _inTransaction = false;
    // The interchange object is open but its "Groups" array is not yet (a TA1 may come first).
    bool _groupsPending = false;
    bool _ta1Open = false;
    std::optional<std::string> _model;
};

}  // namespace x12
