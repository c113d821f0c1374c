#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json_bytes.h"
#include "base/options.h"
#include "base/ordinal_cache.h"
#include "base/separators.h"
#include "jsonout/envelope_objects.h"
#include "jsonout/loop_cursor.h"
#include "jsonout/segment_body.h"
#include "jsonout/split_units.h"
#include "jsonout/term_cache.h"
#include "model/segment_masks.h"

namespace x12 {

class FSet;

// Writes the matched segments as parsed-data JSON as they arrive: one array for the input, an
// object per interchange, group and transaction set, and every segment, loop, composite and
// element named after the map. Nothing of a segment is kept once it is written. It tells each
// segment's part apart and hands it on: envelope segments to the envelope objects, the loops of
// a data segment to the loop cursor and its values to the segment body.
class JWriter {
  public:
    JWriter(const x12::Separators& separators, std::optional<Splitter> split);

    // The opening "[" of the document, written once by the reader.
    void StartDocument();
    // One matched segment; the message identifier comes only with ST. masks, when given,
    // classify the text with the element and component separators, and the text then has no
    // line break at either end.
    void WriteX12(std::string_view text, int32_t ordinal, const FSet& map,
                  std::optional<std::string_view> messageId, const SegmentMasks* masks = nullptr);
    // Closes everything still open and the document.
    void End();
    // Forgets the split unit finished by the last segment.
    void ClearUnit();
    // After an exception inside WriteX12: gives up room reserved for what it was writing.
    void Abandon() { _writer.Target()->Abandon(); }
    // The current piece of output: the unit finished by the last segment during a split; after
    // End, the whole remaining parsed-data JSON.
    std::string_view GetJson() const;
    // Room for the output of an input of this many bytes.
    void Reserve(size_t inputSize);
    // Writes the output into the caller's memory for as long as it fits; past it (and with no
    // memory) the output is only counted.
    void WriteInto(char* data, size_t capacity) { _output.Borrow(data, capacity); }
    // Without a split, after End: the size of the whole output, counted bytes included.
    size_t JsonSize() const { return _output.Total(); }
    // After End: a unit that the end of input finished is still to be handed out before the
    // final output.
    bool HoldsLastUnit() const;

  private:
    // What a segment does to the layout, told by its tag once.
    enum class Role { Envelope, Acknowledgment, Start, End, Body };
    struct SegmentInfo {
        ContainerInfo Segment;
        Role Kind = Role::Body;
        // FSet::GetParentLoopId of the segment's ordinal.
        std::optional<std::string_view> ParentLoopId;
        const TermInfo* Parent = nullptr;
        const TermInfo* GrandParent = nullptr;
        std::optional<bool> Trigger;
    };

    SegmentInfo& GetSegmentInfo(int32_t ordinal, const FSet& map) {
        if (SegmentInfo* known = _segments.Find(ordinal)) return *known;
        return MakeSegmentInfo(ordinal, map);
    }
    SegmentInfo& MakeSegmentInfo(int32_t ordinal, const FSet& map);
    bool IsTrigger(SegmentInfo& info, const FSet& map);
    // A segment of the transaction set: its loops, then its values.
    void GeneralPath(std::string_view text, SegmentInfo& info, const FSet& map,
                     const SegmentMasks* masks);

    ByteBuffer _output;
    JsonWriter _writer{&_output};
    SplitUnits _units;
    TermCache _terms;
    SegmentBody _body;
    LoopCursor _cursor;
    EnvelopeObjects _envelope;
    OrdinalCache<SegmentInfo> _segments;
    bool _ended = false;
};

}  // namespace x12
