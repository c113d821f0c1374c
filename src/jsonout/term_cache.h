#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_bytes.h"
#include "base/ordinal_cache.h"

namespace x12 {

class FSet;
struct Term;

// What the JSON writer needs of a term, worked out once per ordinal.
struct TermInfo {
    const Term* Source = nullptr;
    int32_t Ordinal = 0;
    int32_t Level = 0;
    int32_t Kind = 0;
    bool Repeats = false;
    // "name": with the name escaped; none when the term has no JSON name.
    std::optional<std::string> Name;
    NameBlock Block;
};

struct ContainerInfo;
class TermCache;

// What writing a child of a segment or composite needs, held in the container's own contiguous
// list once the child is resolved.
struct ChildSlot {
    // How a value of the child is written once its segment is classified: a plain element or
    // composite whose name fits its block goes straight to a MemberRun.
    enum class Path : uint8_t { Unresolved, Element, Composite, General };
    const TermInfo* Term = nullptr;
    // A composite's own children, once one of its values has been written.
    ContainerInfo* Members = nullptr;
    int32_t Kind = 0;
    bool Repeats = false;
    bool Named = false;
    Path Way = Path::Unresolved;
    NameBlock Name;
};

// A segment or composite term with its definition and its children, the children resolved when
// first present in the data so that a missing one fails only when it is used.
struct ContainerInfo {
    const TermInfo* Self = nullptr;
    std::string_view Tag;
    std::vector<int32_t> Children;
    std::vector<ChildSlot> Resolved;
    ChildSlot& Child(size_t index, TermCache& terms, const FSet& map) {
        ChildSlot& slot = Resolved[index];
        if (slot.Way == ChildSlot::Path::Unresolved) Resolve(slot, index, terms, map);
        return slot;
    }
    void Resolve(ChildSlot& slot, size_t index, TermCache& terms, const FSet& map);
};

// The terms and composites of the running map as the writer needs them, each looked up once.
// The map's records never change once added, so what is cached stays valid for the whole read.
class TermCache {
  public:
    const TermInfo& Term(int32_t ordinal, const FSet& map);
    ContainerInfo& Composite(const TermInfo& term, const FSet& map);

  private:
    OrdinalCache<TermInfo> _terms;
    OrdinalCache<ContainerInfo> _composites;
};

}  // namespace x12
