#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "model/records.h"
#include "model/segment_helper.h"

namespace x12 {

class FSet;
class ValidationSet;

// One HL segment of the current transaction set, checked against all HLs of the set at its SE.
class HlContext {
  public:
    // mapParent is the term ordinal of the HL that the map nests this HL's loop in, -1 for none;
    // list holds the earlier HLs of the transaction set. The segment text must outlive the
    // context.
    HlContext(std::string_view segment, const Segment& definition, const Term& term, int32_t index,
              const SeparatorText& separator, int32_t mapParent,
              const std::vector<HlContext>& list);

    // Whether some HL of the list names this one as its parent.
    bool HasChildHL(const std::vector<HlContext>& list) const;
    // The HLs of the list whose identifier is this HL's parent identifier, in list order.
    std::vector<const HlContext*> GetParents(const std::vector<HlContext>& list) const;
    // Whether the map nests the HL loops of the transaction set.
    static bool IsHipaa(const std::vector<HlContext>& list);
    std::optional<int32_t> GetIdInt() const;
    // Appends at most one finding; this context must be an entry of list.
    void Validate(const std::vector<HlContext>& list, bool skipHlSeq, ValidationSet& validationSet,
                  const FSet& map) const;

    // Position in the list of the last earlier HL whose term is the map parent of this one. A
    // position rather than a pointer, since the list grows while the transaction set is read.
    std::optional<size_t> MapParent;
    int32_t Index = 0;
    int32_t TermOrdinal = 0;
    int32_t IdOrdinal = 0;
    int32_t ParentIdOrdinal = 0;
    int32_t ChildCodeOrdinal = 0;
    std::string_view Id;
    std::string_view ParentId;
    std::string_view ChildCode;

  private:
    // The HL element at a 1-based position (1, 2 or 4).
    void AddError(int32_t code, int32_t position, ValidationSet& validationSet,
                  const FSet& map) const;
};

}  // namespace x12
