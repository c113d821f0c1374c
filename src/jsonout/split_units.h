#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json_bytes.h"
#include "base/options.h"

namespace x12 {

// Cuts the parsed-data JSON of a split into units. While a unit is open the output writer
// writes into the unit buffer, so the main buffer never holds a unit's bytes. A unit ends right
// after the closing brace of its own object, whichever segment closes it, so every unit is one
// JSON object and nothing after it is swallowed.
class SplitUnits {
  public:
    // The level of a transaction object, which is not tracked by term level.
    static constexpr int32_t kTransactionLevel = -1;

    explicit SplitUnits(std::optional<Splitter> splitter);

    // A split on "ST": one unit per transaction object.
    bool OnTransactions() const { return _onTransactions; }

    // Works out whether the segment starts a unit and empties the finished unit. parentLoop is
    // the ordinal of the loop that directly holds the segment, 0 for none.
    void BeginSegment(int32_t level, std::string_view tag,
                      const std::optional<std::string_view>& parentLoopId, int32_t parentLoop);
    // Whether opening a new instance of this term starts the unit of the current segment.
    bool StartsAt(int32_t ordinal) const { return ordinal != 0 && ordinal == _startLoop; }

    // Opens a unit whose object sits at the level, handing over the one that is open.
    void StartSplit(JsonWriter& writer, int32_t level);
    // Ends the open unit, if any; the writer goes on in the main buffer.
    void EndSplit(JsonWriter& writer, ByteBuffer& main);
    // The object at the level was closed: the open unit ends when it was the unit's own.
    void ObjectClosed(JsonWriter& writer, ByteBuffer& main, int32_t level) {
        if (EndsAt(level)) EndSplit(writer, main);
    }
    // Whether closing the object at the level ends the open unit.
    bool EndsAt(int32_t level) const { return _unitOpen && level == _unitLevel; }

    // At the end of the document. A unit that the end itself finished comes first; the final
    // output follows once it has been cleared.
    void Finish(const ByteBuffer& main);

    std::string_view SplitChunk() const { return _chunk; }
    // Forgets the finished unit; after the end it makes the held final output current.
    void ClearChunk();
    bool HoldsLastUnit() const { return _finalHeld; }

  private:
    // The main buffer followed by the open unit's bytes.
    std::string_view JoinJson(const ByteBuffer& main);

    std::optional<Splitter> _splitter;
    bool _onTransactions = false;
    int32_t _startLoop = 0;
    ByteBuffer _unit;
    bool _unitOpen = false;
    int32_t _unitLevel = 0;
    // The bytes of the last finished unit, and the final output when it needs joining.
    std::string _finished;
    std::string _joined;
    std::string_view _chunk;
    std::string_view _final;
    bool _finalHeld = false;
};

}  // namespace x12
