#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/error_set.h"
#include "model/model_client.h"
#include "pipeline/ordinal_cache.h"
#include "pipeline/separators.h"

namespace x12 {

class FSet;
class MessageContext;
struct Segment;

// The answer of ParseSet::Parse: whether the segment matched a map item, and its term ordinal.
struct ParseMatch {
    bool Matched = false;
    int32_t Ordinal = 0;
};

// Per-reader state that tells what each segment is: the running map, the matched segments and
// the parse errors of the read.
class ParseSet {
  public:
    ParseSet(int32_t maxErrors, std::shared_ptr<const IModelClient> modelClient,
             std::shared_ptr<FSet> format);
    ~ParseSet();

    // Makes sure the running map holds the transaction set and sets the expected list.
    void StartParsing(const MessageContext& context);
    ParseMatch Parse(int32_t position, std::string_view segment, std::string_view tag,
                     const Separators& separators);

    // Both record Index = position + 1; the first takes the table message of the code.
    void AddError(int32_t position, int32_t code);
    void AddError(int32_t position, std::string message, int32_t code);
    void AddToMap(int32_t position, int32_t ordinal);
    // Merges a map read for one transaction set into the running map; every map after the first
    // has its term ordinals shifted past those already held.
    void MergeFormat(FSet& loaded, const std::string& identifier);
    static void OffsetSeq(std::vector<int32_t>& ordinals, int32_t offset);

    // FSet::GetParentLoopId of the running map, worked out once per ordinal.
    std::optional<std::string_view> ParentLoopId(int32_t ordinal);

    // A transaction set is open: its expected list is not empty.
    bool HasExpected() const { return !_expected.empty(); }
    void DropExpected() { _expected.clear(); }

    // The running map: the control map plus every map merged so far.
    std::shared_ptr<FSet> Format;
    // Input position -> term ordinal of every matched segment, in insertion order.
    std::vector<std::pair<int32_t, int32_t>> Data;
    std::vector<ErrorSet> Errors;

  private:
    // The tags of the segments that can start an expected term, packed into numbers: a cheap
    // test before TryMatch. Unfiltered when a lookup fails or a tag is long; TryMatch decides.
    struct StartTags {
        bool Filtered = false;
        std::vector<uint32_t> Keys;
        // A segment, or a loop, with its start segment's definition: the match is decided
        // here with FSet::IsMatch, and without it when that segment has no qualifier lists.
        const Segment* Start = nullptr;
        bool Plain = false;
        int32_t Ordinal = 0;
        std::span<const int32_t> Next;
        bool MayStart(uint32_t key) const;
    };
    // A tag of up to three bytes with its length as one number; 0 for longer tags.
    static uint32_t TagKey(std::string_view tag);

    std::optional<std::string> FetchFormat(const MessageContext& context) const;
    const StartTags& GetStartTags(int32_t ordinal);
    bool TryAddError(ErrorSet error);

    // Kept in reverse: the entry tried first is the last, so edits at the front are cheap.
    std::vector<int32_t> _expected;
    std::shared_ptr<const IModelClient> _modelClient;
    int32_t _maxErrors;
    OrdinalCache<StartTags> _startTags;
    OrdinalCache<std::optional<std::string_view>> _parentLoopIds;
};

}  // namespace x12
