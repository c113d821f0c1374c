#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json_bytes.h"
#include "base/options.h"
#include "base/ordinal_cache.h"
#include "base/separators.h"
#include "jsonout/split_units.h"
#include "model/segment_helper.h"
#include "model/segment_masks.h"

namespace x12 {

class FSet;
struct Term;
struct Segment;

// Writes the matched segments as parsed-data JSON as they arrive: one array for the input, an
// object per interchange, group and transaction set, and every segment, loop, composite and
// element named after the map. Nothing of a segment is kept once it is written.
class JWriter {
  public:
    JWriter(const x12::Separators& separators, std::optional<Splitter> split);

    // The opening "[" of the document, written once by the reader.
    void StartDocument();
    // One matched segment; the message identifier comes only with ST. masks, when given,
    // classify the text with the element and component separators, and the text then has no
    // line break at either end.
    void WriteX12(std::string_view text, int32_t ordinal, const FSet& map,
                  std::optional<std::string_view> messageId, const SegmentMasks* masks = nullptr);
    // Closes everything still open and the document.
    void End();
    // Forgets the split unit finished by the last segment.
    void ClearUnit();
    // After an exception inside WriteX12: gives up room reserved for what it was writing.
    void Abandon() { _writer.Target()->Abandon(); }
    // The current piece of output: the unit finished by the last segment during a split; after
    // End, the whole remaining parsed-data JSON.
    std::string_view GetJson() const;
    // Room for the output of an input of this many bytes.
    void Reserve(size_t inputSize);
    // Writes the output into the caller's memory for as long as it fits.
    void WriteInto(char* data, size_t capacity) { _output.Borrow(data, capacity); }

    // Split units (jwriter_split.cpp).
    void StartSplit(int32_t level);
    void EndSplit();
    // After End: a unit that the end of input finished is still to be handed out before the
    // final output.
    bool HoldsLastUnit() const;

    bool InInterchange = false;
    bool InGroup = false;
    bool InTransaction = false;

  private:
    // What the writer needs of a term, worked out once per ordinal.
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
    // What writing a child of a segment or composite needs, held in the container's own
    // contiguous list once the child is resolved.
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
    // A segment or composite term with its definition and its children, the children resolved
    // when first present in the data so that a missing one fails only when it is used.
    struct ContainerInfo {
        const TermInfo* Self = nullptr;
        std::string_view Tag;
        std::vector<int32_t> Children;
        std::vector<ChildSlot> Resolved;
        ChildSlot& Child(size_t index, JWriter& writer, const FSet& map) {
            ChildSlot& slot = Resolved[index];
            if (slot.Way == ChildSlot::Path::Unresolved) Resolve(slot, index, writer, map);
            return slot;
        }
        void Resolve(ChildSlot& slot, size_t index, JWriter& writer, const FSet& map);
    };
    // What a segment does to the layout, told by its tag once.
    enum class Role { Envelope, Acknowledgment, Start, End, Body };
    struct SegmentInfo {
        ContainerInfo Segment;
        Role Kind = Role::Body;
        // FSet::GetParentLoopId of the segment's ordinal.
        std::optional<std::string_view> ParentLoopId;
        const TermInfo* Parent = nullptr;
        const TermInfo* GrandParent = nullptr;
        std::optional<bool> Trigger;
    };
    // One open JSON object or array of a term, at the term's level.
    struct Frame {
        int32_t Level;
        int32_t Ordinal;
        bool Array;
    };
    struct SeenMembers {
        int32_t Level;
        std::vector<int32_t> Members;  // in the order first added
    };

    const TermInfo& GetTermInfo(int32_t ordinal, const FSet& map);
    SegmentInfo& GetSegmentInfo(int32_t ordinal, const FSet& map) {
        if (SegmentInfo* known = _segments.Find(ordinal)) return *known;
        return MakeSegmentInfo(ordinal, map);
    }
    SegmentInfo& MakeSegmentInfo(int32_t ordinal, const FSet& map);
    ContainerInfo& GetCompositeInfo(const TermInfo& term, const FSet& map);
    bool IsTrigger(SegmentInfo& info, const FSet& map);

    void Begin(std::string_view tag, std::string_view text, SegmentInfo& info, const FSet& map,
               bool withSeparators);
    void EnvelopeSegment(std::string_view tag, std::string_view text, SegmentInfo& info,
                         const FSet& map);
    void CloseEnvelope(std::string_view tag, std::string_view text, SegmentInfo& info,
                       const FSet& map);
    void InterchangeAcknowledgment(std::string_view text, SegmentInfo& info, const FSet& map);
    void GeneralPath(std::string_view text, SegmentInfo& info, const FSet& map,
                     const SegmentMasks* masks);

    void ResetAll();
    void ResetEnvelope();
    void ResetGroup();
    void ResetMessage();
    void OpenInterchange();
    void OpenGroups();
    void EnsureGroup();
    void EnsureTransaction();
    void EndTransaction();

    void AddTerm(const TermInfo& term);
    void HoldInstances(const TermInfo& term);
    bool StepDirectly(const TermInfo& term);
    bool StepOut(const TermInfo& term);
    void AddAll(const TermInfo& group, int32_t member);
    void Open(const TermInfo& term, bool withName);
    bool Close(const TermInfo& term, int32_t fromLevel);
    void PopFrame();
    void WriteName(const TermInfo& term);

    void AddSegmentElements(std::string_view text, ContainerInfo& segment, const FSet& map,
                            const SegmentMasks* masks = nullptr);
    void AddScannedElements(std::string_view text, ContainerInfo& segment, const FSet& map,
                            const SegmentMasks& masks);
    void AddScannedComposite(MemberRun& run, const char* base, unsigned first, unsigned last,
                             uint64_t cuts, ChildSlot& composite, const FSet& map);
    void AddElementAt(const char*& s, const char* end, const ChildSlot& element,
                      const ContainerInfo& segment, const FSet& map);
    template <class WriteOne>
    void AddRepetitions(std::string_view piece, const TermInfo& term, WriteOne writeOne);
    void AddRepeatedElement(std::string_view piece, const TermInfo& element);
    void AddRepeatedComposite(std::string_view piece, const TermInfo& composite, const FSet& map);
    void AddCompositeAt(const char*& s, const char* end, const TermInfo& composite,
                        const FSet& map);
    void AddCompositeObject(const char*& s, const char* end, const TermInfo& composite,
                            const FSet& map);

    SeenMembers* FindSeen(int32_t level);
    void ForgetSeen(int32_t fromLevel, int32_t downToAbove);

    x12::Separators _separators;
    EscapeStop _elementStop;
    // Ends a component at the component separator or the element separator.
    std::optional<EscapeStop> _componentStop;
    std::optional<SeparatorText> _repetition;
    std::string _terminatorText;

    ByteBuffer _output;
    JsonWriter _writer{&_output};
    SplitUnits _units;
    bool _ended = false;

    // The open objects and arrays of the transaction set, innermost last.
    std::vector<Frame> _open;
    std::vector<SeenMembers> _seen;
    int32_t _lastLevel = 0;
    std::optional<std::string> _model;
    // The interchange object is open but its "Groups" array is not yet (a TA1 may come first).
    bool _groupsPending = false;
    bool _ta1Open = false;

    OrdinalCache<TermInfo> _terms;
    OrdinalCache<SegmentInfo> _segments;
    OrdinalCache<ContainerInfo> _composites;
};

}  // namespace x12
