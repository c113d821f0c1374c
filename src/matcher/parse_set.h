#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ordinal_cache.h"
#include "base/separators.h"
#include "model/error_set.h"
#include "model/model_client.h"
#include "model/segment_helper.h"
#include "validation/parsed_input.h"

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
    // masks, when given, classify the segment with the separators.
    ParseMatch Parse(int32_t position, std::string_view segment, std::string_view tag,
                     const Separators& separators, const SegmentMasks* masks = nullptr);

    // Both record Index = position + 1; the first takes the table message of the code.
    void AddError(int32_t position, int32_t code);
    void AddError(int32_t position, std::string message, int32_t code);
    void AddToMap(int32_t position, int32_t ordinal) {
        if (!_keepsData) return;
        if (Data.empty()) Data.reserve(512);
        Data.emplace_back(position, ordinal);
    }
    // Only validation reads Data: without it the matched segments are not kept, which spares a
    // large input a list of the size of its segment count.
    void KeepData(bool keep) { _keepsData = keep; }
    // Room for the matched segments of a whole input, so that Data is not regrown on the way.
    void ReserveData(size_t count) { Data.reserve(count); }
    // Merges a map read for one transaction set into the running map; every map after the first
    // has its term ordinals shifted past those already held. The loaded map may be left holding
    // records of the running map that were handed out, so it must live as long as the running map.
    void MergeFormat(FSet& loaded, const std::string& identifier);
    static void OffsetSeq(std::vector<int32_t>& ordinals, int32_t offset);

    // A transaction set is open: its expected list is not empty.
    bool HasExpected() const { return !_expected.Empty(); }
    void DropExpected() { _expected.Clear(); }

    // The view that validation reads.
    ParsedInput View() const { return {Data, Errors, Format.get()}; }

    // The running map: the control map plus every map merged so far.
    std::shared_ptr<FSet> Format;
    // Input position -> term ordinal of every matched segment, in insertion order.
    std::vector<std::pair<int32_t, int32_t>> Data;
    std::vector<ErrorSet> Errors;

  private:
    struct Candidate;
    // An entry of the expected list with what the scan needs at hand: the packed tag of the
    // term's one start segment, so that a segment with another tag is passed over with one
    // compare (kCheckAll when there are several starts or TryMatch decides, kNever when nothing
    // can start the term), and its prepared matcher. Trivial, so that runs of entries are copied
    // as bytes.
    struct Expected {
        uint32_t Key;
        int32_t Ordinal;
        Candidate* Match;
    };
    // One way an expected term starts: a start segment's tag and code lists, the ordinal a match
    // answers, and the terms it puts in front of the list. Those of a segment or a loop are
    // resolved on its first match; those of an All group's child are resolved at every match, as
    // each child would keep its own copy of the whole group.
    struct Start {
        uint32_t Key = 0;
        bool Plain = false;  // no qualifier lists: the tag decides
        bool Kept = false;   // Pushed is kept once resolved
        const CodeList* First = nullptr;
        const CodeList* Second = nullptr;
        int32_t Ordinal = 0;
        std::span<const int32_t> Next;
        std::span<const int32_t> Then;
        std::optional<std::vector<Expected>> Pushed;
    };
    // An expected term's starts in the order FSet::TryMatch tries them. Not prepared when a
    // lookup fails or a start tag is long: TryMatch then decides (and raises its own error).
    struct Candidate {
        bool Prepared = false;
        uint32_t Key = 0;
        std::vector<Start> Starts;
    };
    static constexpr uint32_t kCheckAll = 0;
    static constexpr uint32_t kNever = 0xFFFFFFFF;
    // The expected list, kept in reverse: the entry tried first is the last, so the edits at its
    // front (drop a run, put a short run before what is left) touch only the end of the storage,
    // which only ever grows. The keys are also held apart, so that four are compared at once.
    class ExpectedList {
      public:
        size_t Size() const { return _size; }
        bool Empty() const { return _size == 0; }
        const Expected* Data() const { return _storage.data(); }
        void Clear() { _size = 0; }
        void Push(const Expected& entry) {
            if (_size == _storage.size()) Grow(_size + 1);
            _keys[kPad + _size] = entry.Key;
            _storage[_size++] = entry;
        }
        // Keeps the first count entries and puts the given ones after them.
        void Keep(size_t count, std::span<const Expected> front) {
            const size_t size = count + front.size();
            if (size > _storage.size()) Grow(size);
            for (size_t i = 0; i < front.size(); ++i) _keys[kPad + count + i] = front[i].Key;
            std::copy(front.begin(), front.end(), _storage.data() + count);
            _size = size;
        }
        // The last entry before index end whose key is key or kCheckAll; -1 when none is.
        ptrdiff_t FindBefore(size_t end, uint32_t key) const;

      private:
        // Keys that match nothing stand before the first, so that every block read is whole.
        static constexpr size_t kPad = 4;
        void Grow(size_t size);

        std::vector<Expected> _storage;
        std::vector<uint32_t> _keys = std::vector<uint32_t>(kPad, kNever);
        size_t _size = 0;
    };

    // A tag of up to three bytes with its length as one number; 0 for longer tags.
    static uint32_t TagKey(std::string_view tag) {
        auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(tag[i])); };
        switch (tag.size()) {
            case 1:
                return 1u << 24 | byte(0) << 16;
            case 2:
                return 2u << 24 | byte(0) << 16 | byte(1) << 8;
            case 3:
                return 3u << 24 | byte(0) << 16 | byte(1) << 8 | byte(2);
            default:
                return 0;
        }
    }

    std::optional<std::string> FetchFormat(const MessageContext& context) const;
    void Merge(FSet& loaded, const std::string& identifier);
    Candidate Prepare(int32_t ordinal);
    Expected Resolve(int32_t ordinal);
    // Puts the ordinals in front of the entries of into (kept in reverse), in their order.
    template <class List>
    void PushFront(List& into, std::span<const int32_t> ordinals);
    // The packed code list of an element, one for all the starts that use it.
    const CodeList* GetCodeList(int32_t id);
    // The entries a start's match puts in front of the list, resolved once.
    const std::vector<Expected>& PushedBy(Start& start);
    bool TryAddError(ErrorSet error);

    ExpectedList _expected;
    bool _keepsData = true;
    std::shared_ptr<const IModelClient> _modelClient;
    int32_t _maxErrors;
    OrdinalCache<Candidate> _candidates;
    OrdinalCache<CodeList> _codeLists;
    // The maps merged into Format, which may hold records of it that were handed out.
    std::vector<std::unique_ptr<FSet>> _merged;
};

}  // namespace x12
