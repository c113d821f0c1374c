#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "model/records.h"
#include "model/segment_helper.h"

namespace x12 {

class FSet;
class HlContext;
class ValidationSet;

// What the checks ask of the whole list of a transaction set's HLs, gathered once so that
// checking every HL does not scan the list for each one.
class HlList {
  public:
    explicit HlList(const std::vector<HlContext>& list);

    const std::vector<HlContext>& Items() const { return _list; }
    // The first HL whose identifier is id, and how many have it.
    struct IdPlaces {
        size_t First = 0;
        size_t Count = 0;
    };
    const IdPlaces* WithId(std::string_view id) const {
        const Entry* entry = Find(id);
        return entry != nullptr && entry->Places.Count > 0 ? &entry->Places : nullptr;
    }
    bool NamesAsParent(std::string_view id) const {
        const Entry* entry = Find(id);
        return entry != nullptr && entry->Parent;
    }
    bool IsHipaa() const { return _hipaa; }

  private:
    // One identifier, as some HL's own or parent identifier, in an open table made once per
    // transaction set: the checks look up three identifiers per HL.
    struct Entry {
        std::string_view Id;
        IdPlaces Places;
        bool Parent = false;
        bool Used = false;
    };
    Entry& Add(std::string_view id);
    const Entry* Find(std::string_view id) const;

    const std::vector<HlContext>& _list;
    std::vector<Entry> _entries;
    size_t _mask = 0;
    bool _hipaa = false;
};

// One HL segment of the current transaction set, checked against all HLs of the set at its SE.
class HlContext {
  public:
    // mapParent is the list position of the map parent HL, position this HL's own. The segment
    // text must outlive the context.
    HlContext(std::string_view segment, const Segment& definition, const Term& term, int32_t index,
              const SeparatorText& separator, std::optional<size_t> mapParent, size_t position);

    // Whether some HL of the list names this one as its parent.
    bool HasChildHL(const HlList& list) const;
    // Whether the map nests the HL loops of the transaction set.
    static bool IsHipaa(const HlList& list) { return list.IsHipaa(); }
    std::optional<int32_t> GetIdInt() const;
    // Appends at most one finding; this context must be the entry of the list that was made
    // with it.
    void Validate(const HlList& list, bool skipHlSeq, ValidationSet& validationSet,
                  const FSet& map) const;

    // Position in the list of the last earlier HL whose term is the map parent of this one (see
    // HlTrail). A position rather than a pointer, since the list grows while the set is read.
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
    // A finding's code and the 1-based HL element it is at; code 0 for none.
    struct Fault {
        int32_t Code = 0;
        int32_t Position = 0;
    };
    // The first check that fails, in the order the checks are made.
    Fault FirstFault(const HlList& list, bool skipHlSeq) const;
    // Position of this HL in the transaction set's list.
    size_t _position = 0;
    std::optional<int32_t> _idNumber;
    // The HL element at a 1-based position (1, 2 or 4).
    void AddError(int32_t code, int32_t position, ValidationSet& validationSet,
                  const FSet& map) const;
};

// The HL segments of the current transaction set in input order, with the last HL of each term
// at hand, so that finding an HL's map parent does not scan the list.
class HlTrail {
  public:
    // mapParent is the term ordinal of the HL that the map nests this HL's loop in, -1 for none.
    void Add(std::string_view segment, const Segment& definition, const Term& term, int32_t index,
             const SeparatorText& separator, int32_t mapParent);
    // Checks every HL in list order.
    void Validate(bool skipHlSeq, ValidationSet& validationSet, const FSet& map) const;
    void Clear();
    const std::vector<HlContext>& Items() const { return _items; }

  private:
    std::vector<HlContext> _items;
    // The position of the last HL of each term, by term ordinal.
    std::vector<std::pair<int32_t, size_t>> _lastByTerm;
};

}  // namespace x12
