#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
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

// The open counters of a transaction set by key, in key order. Few are open at once, so a
// sorted list searched in turn serves every segment faster than a tree.
class SeqCounters {
  public:
    void clear() { _counters.clear(); }
    // Ends the counter of key, if one is open, after checking it. Asked at every segment: the
    // search is inlined, the rare ending is not.
    void Close(int32_t key, ValidationSet& validationSet, const FSet& map) {
        for (size_t i = 0; i < _counters.size(); ++i) {
            if (_counters[i].first == key) return CloseAt(i, validationSet, map);
        }
    }
    // The counter of key, opened for the definition when none is.
    SeqContext& Open(int32_t key, const Segment& definition) {
        auto it =
            std::lower_bound(_counters.begin(), _counters.end(), key,
                             [](const auto& counter, int32_t k) { return counter.first < k; });
        if (it == _counters.end() || it->first != key) {
            it = _counters.emplace(it, key, SeqContext(definition));
        }
        return it->second;
    }
    auto begin() const { return _counters.begin(); }
    auto end() const { return _counters.end(); }

  private:
    [[gnu::noinline]] void CloseAt(size_t at, ValidationSet& validationSet, const FSet& map) {
        _counters[at].second.Validate(validationSet, map);
        _counters.erase(_counters.begin() + static_cast<ptrdiff_t>(at));
    }

    std::vector<std::pair<int32_t, SeqContext>> _counters;
};

}  // namespace x12
