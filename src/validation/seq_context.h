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

// The numbered occurrences of a counted segment within one instance of its enclosing loop.
class SeqContext {
  public:
    // Reads the definition's sequence-count setting "pos,offset"; a malformed one raises.
    explicit SeqContext(const Segment& definition);

    // Records the counted element of one occurrence; an occurrence without it is not counted.
    void Add(std::string_view segment, const SeparatorText& separator, int32_t ordinal,
             int32_t index);
    // 110 for each value that is not a number, 106 for each number off its place in the count.
    void Validate(ValidationSet& validationSet, const FSet& map) const;

  private:
    struct Occurrence {
        std::optional<int32_t> Value;
        int32_t Index = 0;
        int32_t Ordinal = 0;
    };

    std::vector<Occurrence> _values;
    int32_t _offset = 0;
    int32_t _pos = 0;
    int32_t _elementOrdinal = 0;
};

}  // namespace x12
