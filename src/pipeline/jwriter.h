#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pipeline/json_writer.h"
#include "pipeline/parse_config.h"
#include "pipeline/separators.h"
#include "pipeline/split_units.h"

namespace x12 {

class FSet;

// Writes the matched segments as parsed-data JSON as they arrive.
class JWriter {
  public:
    JWriter(const x12::Separators& separators, std::optional<Splitter> split);

    // The opening "[" of the document, written once by the reader.
    void StartDocument();
    // One matched segment; the message identifier comes only with ST.
    void WriteX12(std::string_view text, int32_t ordinal, const FSet& map,
                  std::optional<std::string_view> parentLoopId,
                  std::optional<std::string_view> messageId);
    // Closes everything still open and the document.
    void End();
    // Forgets the split unit finished by the last segment.
    void ClearUnit();
    // The current piece of output: the unit finished by the last segment during a split; after
    // End, the whole remaining parsed-data JSON.
    std::string_view GetJson() const;

    // Split units (jwriter_split.cpp).
    void StartSplit(int32_t level);
    void EndSplit();
    std::string_view JoinJson();
    // After End: a unit that the end of input finished is still to be handed out before the
    // final output.
    bool HoldsLastUnit() const;

  private:
    x12::Separators _separators;
    ByteBuffer _output;
    JsonWriter _writer{&_output};
    SplitUnits _units;
};

}  // namespace x12
