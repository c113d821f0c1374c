#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/separators.h"
#include "model/records.h"
#include "model/rule.h"

namespace x12 {

class CodeList;

// What FSet.TryMatch found. On a match the terms expected next are Next followed by Then; both
// are views into the map's own arrays, so a match allocates nothing.
struct MatchResult {
    bool Matched = false;
    int32_t Ordinal = 0;
    std::span<const int32_t> Next;
    std::span<const int32_t> Then;

    std::vector<int32_t> NextExpected() const;
};

// One map in memory: definitions keyed by id, terms keyed by ordinal. Lookups hand out
// references that stay valid while the map grows, since the dictionaries are node-based and
// records already held are never changed.
class FSet {
  public:
    std::unordered_map<std::string, int32_t> ControlHeaders;
    std::unordered_map<std::string, int32_t> ControlTrailers;
    std::optional<IdMap<Code>> Codes;
    std::optional<IdMap<Element>> Elements;
    std::optional<IdMap<Composite>> Composites;
    std::optional<IdMap<Segment>> Segments;
    std::optional<IdMap<Group>> Groups;
    std::optional<MessageMap> Messages;
    std::optional<IdMap<Term>> Terms;
    std::optional<std::vector<Rule>> Rules;
    int32_t OrdinalIndex = 0;
    std::string Format;
    // Where a lookup goes when these tables lack the record: the control map, shared by every
    // call's running map rather than copied into it. Its records win over any merged in.
    std::shared_ptr<const FSet> Base;
    // Where the records' texts are held; a record moved into another map needs these kept too.
    TextArenas Arenas;

    FSet();

    // A copy of the control map, with its envelope tables; any format but "X12" fails.
    static std::unique_ptr<FSet> CreateInstance(std::string_view format);
    // The same map with empty tables of its own over the shared control map.
    static std::unique_ptr<FSet> CreateRunning(std::string_view format);
    // Every table but the messages, which cannot be copied.
    std::unique_ptr<FSet> CopyTables() const;
    void SetX12Headers();
    // Keeps the texts of another map alive as long as this one, before records move between them.
    void KeepTexts(const FSet& from);
    bool TryGetFromControls(std::string_view tag, int32_t& ordinal) const;

    const Term& GetTerm(int32_t ordinal) const;
    const Element& GetElement(int32_t id) const;
    const Composite& GetComposite(int32_t id) const;
    const Segment& GetSegment(int32_t id) const;
    // The group of a loop or All group; one without children fails.
    const Group& GetLoop(int32_t id) const;
    const Message& GetMessage(const std::string& id) const;
    // The code list text of an element, empty when there is none.
    std::string_view GetCodeSet(int32_t id) const;
    // The code list of a definition's qualifier element (FC or SC); empty for id 0.
    CodeList GetCodeList(int32_t id, bool packed) const;

    std::optional<std::string_view> GetParentLoopId(int32_t ordinal) const;
    bool IsTrigger(const Term& term) const;
    int32_t GetSeqOrdinal(int32_t ordinal) const;
    int32_t GetHLParent(const Term& term) const;
    std::vector<int32_t> GetSearchOrdinals(std::span<const int32_t> ordinals) const;

    // Whether the segment (text without terminator, tag from SegmentHelper::GetTag) is the
    // expected term; index is the segment's 0-based position, kept for the caller's errors.
    MatchResult TryMatch(std::string_view segment, std::string_view tag, int32_t expected,
                         const Separators* separators, int32_t index) const;
    // Whether the segment's qualifiers fit the definition's code lists.
    bool IsMatch(std::string_view segment, const Segment& definition, const Separators* separators,
                 int32_t index) const;

  private:
    // The trigger term of a loop group (its first child).
    const Term& GetTrigger(const Group& group) const;
    bool IsSegmentMatch(std::string_view segment, std::string_view tag, const Term& segmentTerm,
                        const Separators* separators, int32_t index) const;
};

}  // namespace x12
