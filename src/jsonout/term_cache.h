#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/json_bytes.h"
#include "base/ordinal_cache.h"
#include "model/map_text.h"
#include "model/records.h"

namespace x12 {

class FSet;

// How any term is written: its kind, whether it repeats, and its name.
struct TermShape {
    int32_t Kind = 0;
    bool Repeats = false;
    // Whether the term has a JSON name; Block then holds "name": with the name escaped.
    bool Named = false;
    NameBlock Block;
};

// What the JSON writer needs of a term, worked out once per ordinal.
struct TermInfo : TermShape {
    const Term* Source = nullptr;
    int32_t Ordinal = 0;
    int32_t Level = 0;
};

struct ContainerInfo;
class TermCache;

// What writing a child of a segment or composite needs, held in the container's own contiguous
// list once the child is resolved.
struct ChildSlot {
    // How a value of the child is written once its segment is classified: a plain element or
    // composite whose name fits its block goes straight to a MemberRun.
    enum class Path : uint8_t { Unresolved, Element, Composite, General };
    // None for an element that does not repeat: its slot is all that writing it needs.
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
    // The definition's own list, which the map keeps unchanged for the whole read.
    std::span<const int32_t> Children;
    std::span<ChildSlot> Resolved;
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
    // The shape of a container's child, and its info where it has one or needs one: a plain
    // element is written from its slot alone, so it is given none of its own.
    const TermInfo* Child(int32_t ordinal, const FSet& map, TermShape& shape);
    ContainerInfo& Composite(const TermInfo& term, const FSet& map);
    // Sets the children of a segment or composite, with an unresolved slot for each.
    void SetChildren(ContainerInfo& info, const std::optional<Ordinals>& children);

  private:
    TermShape Shape(const x12::Term& term);
    const TermInfo& Add(int32_t ordinal, const x12::Term& term, const TermShape& shape);
    NameBlock RenderName(std::string_view name);

    OrdinalCache<TermInfo> _terms;
    OrdinalCache<ContainerInfo> _composites;
    StablePool<ChildSlot> _slots;
    // Where names are rendered; the few that do not fit a block are kept in _longNames.
    ByteBuffer _scratch;
    TextArena _longNames;
};

}  // namespace x12
