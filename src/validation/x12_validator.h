#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/options.h"
#include "base/ordinal_cache.h"
#include "base/separators.h"
#include "model/records.h"
#include "model/segment_helper.h"
#include "validation/balancing_rules.h"
#include "validation/element_finding.h"
#include "validation/hl_context.h"
#include "validation/length_rule.h"
#include "validation/parsed_input.h"
#include "validation/seq_context.h"
#include "validation/validation_set.h"

namespace x12 {

class FSet;
class RuleContext;
class StructurePlan;

// Drives the validation of one reader: the envelope bookkeeping and element checks of every
// matched segment, then the control checks and structure walks at the end of the input.
class X12Validator {
  public:
    X12Validator(const x12::Separators& separators, std::optional<ValidateOptions> options);

    // One matched segment; true when the error list had already reached the maximum, so that
    // only the envelope bookkeeping was done. messageId is the transaction-set key of an ST;
    // masks, when the reader has them, are those of the segment text as given, which then
    // neither begins nor ends with a line break.
    bool ValidateSegments(std::string_view segment, int32_t ordinal, const FSet& map,
                          std::optional<std::string_view> messageId,
                          const SegmentMasks* masks = nullptr);
    // The end-of-input step, called once by the reader's flush.
    void Validate(const ParsedInput& payload);

    const ValidateOptions& GetOptions() const { return Options; }
    // The findings so far; the whole result after Validate.
    x12::ValidationSet& Result() { return ValidationSet; }
    // Segments handed to ValidateSegments so far: the driver position of the next one.
    int32_t Position() const { return SegmentIndex; }

    // The envelope segment a map segment is, by its tag.
    enum class EnvelopeTag { None, Isa, Gs, St, Se, Ge, Iea };

  private:
    x12::Separators Separators;
    ValidateOptions Options;
    // The HL segments of the current transaction set, in input order.
    HlTrail HlContexts;
    // Sequence counters of the current transaction set, keyed by the term ordinal of the
    // segment whose next occurrence closes the count.
    SeqCounters SeqContexts;
    x12::ValidationSet ValidationSet;
    int32_t SegmentIndex = 0;

    struct ElementPlan;
    struct CompositePlan;
    // What the checks of every value of a simple element read.
    struct ValueChecks {
        const Element* Definition = nullptr;
        ValueCheck Check = ValueCheck::Untyped;
        LengthRule Length;
        bool DatePeriod = false;
        // False where the type check passes every value: text with no syntax set, a code
        // element without codes, a type with no check.
        bool Typed = true;
        // A code element with codes: its type check is a lookup in the element plan's list.
        bool Listed = false;
    };
    // An element or component term with what its checks read of it at hand, beside the other
    // elements of its segment, so that checking a value touches no map record.
    struct ElementSlot {
        explicit ElementSlot(const Term& term);
        const Term* Definition;
        int32_t Ordinal;
        TermKind Kind;
        bool Mandatory;
        // Whether the term repeats, and its maximum use when that reads as a number.
        bool Repeats;
        std::optional<int32_t> MaximumUse;
        // Made at the first value, where a broken map fails as before.
        const ElementPlan* Element = nullptr;
        CompositePlan* Composite = nullptr;
        // A copy of the element plan's, once it is made.
        ValueChecks Checks;
    };
    // What every occurrence of a segment term needs, looked up once per reader: the map's
    // records never change once added, so the pointers stay valid.
    struct SegmentPlan {
        const Term* SegmentTerm = nullptr;
        // The term's own ordinal, at hand for every finding's place.
        int32_t Ordinal = 0;
        const Segment* Definition = nullptr;
        EnvelopeTag Envelope = EnvelopeTag::None;
        // The element and composite terms of a data segment.
        std::vector<ElementSlot> Elements;
        // How many leading element terms an absent value still needs a look at: the last one
        // that is mandatory, or a composite where the component separator is missing.
        size_t Needed = 0;
        bool Counted = false;
        bool Hl = false;
        // Looked up at the first occurrence that needs them, where a broken map fails as before.
        std::optional<int32_t> SeqOrdinal;
        std::optional<int32_t> HlParent;
    };
    // The definition of a simple element term, looked up when a value is first checked.
    struct ElementPlan {
        ValueChecks Checks;
        std::string_view Codes;
        CodeList Packed;
    };
    // A composite term's definition and component terms, looked up at its first value.
    struct CompositePlan {
        const Composite* Definition = nullptr;
        std::vector<ElementSlot> Components;
        // How many leading components an absent value still needs a look at.
        size_t Needed = 0;
    };
    SegmentPlan& PlanSegment(int32_t ordinal, const FSet& map);
    CompositePlan& PlanComposite(const Term& term, const FSet& map);
    const ElementPlan& PlanElement(const Term& term, const FSet& map);
    // The bookkeeping of an envelope segment: opens or closes its context, or records the
    // refusal. Capped leaves out the checks that an SE starts.
    void ValidateEnvelope(std::string_view segment, const SegmentPlan& plan, const FSet& map,
                          std::optional<std::string_view> messageId, bool capped);
    // Feeds the sequence counters and the HL list with one data segment. Inlined into the
    // checks of every data segment, most of which it leaves alone; the rest is out of line.
    [[gnu::always_inline]] inline void CollectSegment(std::string_view segment, SegmentPlan& plan,
                                                      const FSet& map);
    [[gnu::noinline]] void CountSegment(std::string_view segment, SegmentPlan& plan,
                                        const FSet& map);
    [[gnu::noinline]] void AddHl(std::string_view segment, SegmentPlan& plan, const FSet& map);
    // The HL and sequence checks of the transaction set that an SE has closed.
    void CheckTransactionSet(const FSet& map);
    // Hands the trailer to the open context, or records the refusal code when none is open.
    bool CloseContext(ControlContext* context, int32_t refusal, std::string_view segment,
                      const Segment& definition);
    void ValidateStructure(const ParsedInput& payload);
    // segments: the input positions and term ordinals from the ST to the SE.
    void ValidateMessage(std::span<const std::pair<int32_t, int32_t>> segments,
                         const Message& definition, const ParsedInput& payload,
                         StructurePlan& plan);
    // Kept out of the reader's loop, which it would crowd out of registers.
    [[gnu::noinline]] void ValidateSegment(std::string_view segment, const SegmentMasks* masks,
                                           SegmentPlan& plan, int32_t index, const FSet& map);
    // The values of a segment with syntax rules or balancing to feed.
    [[gnu::noinline]] void CheckCollecting(std::string_view segment, SegmentPlan& plan,
                                           int32_t index, bool rules, bool balancing,
                                           const FSet& map);
    // The loop over a segment's values; Collecting: with rules or balancing to feed.
    template <bool Collecting, class Cut>
    void CheckValues(Cut pieces, SegmentPlan& plan, int32_t index, RuleContext* rules,
                     bool balancing, const FSet& map);
    // Where a value stands: its segment term and 0-based position, its element and component
    // indexes, and the repetition of the composite it is a component of.
    struct ValuePlace {
        int32_t SegmentOrdinal = 0;
        int32_t Index = 0;
        int32_t ElementIndex = 0;
        int32_t ComponentIndex = 0;
        int32_t Repetition = 0;
    };
    // The loop over a segment's values cut by the reader's mask of its element separators,
    // with no rules or balancing to feed.
    void CheckMaskedValues(uint64_t separators, SegmentPlan& plan, int32_t index, const FSet& map);
    // The checks of one element or composite value.
    [[gnu::always_inline]] inline void CheckValue(std::string_view value, std::string_view previous,
                                                  ElementSlot& slot, const ValuePlace& place,
                                                  const FSet& map);
    // previous is the value of the element (or component) just before, empty for the first: a
    // date-time-period qualifier that is empty or absent reads alike.
    // Inlined, with the check of one value, into the loops over a segment's or composite's
    // values, where they run for nearly every value of the input.
    [[gnu::always_inline]] inline void ValidateElement(std::string_view value,
                                                       std::string_view previous, ElementSlot& slot,
                                                       const ValuePlace& place, const FSet& map);
    // A value of a repeating term that holds the repetition separator: kept out of the loops,
    // since few values repeat.
    [[gnu::noinline]] void ValidateRepetitions(std::string_view value, std::string_view previous,
                                               ElementSlot& slot, const ValuePlace& place,
                                               const FSet& map);
    void ValidateComposite(std::string_view value, ElementSlot& slot, const ValuePlace& place,
                           const FSet& map);
    void ValidateSingleComposite(std::string_view value, CompositePlan& plan,
                                 const ValuePlace& place, int32_t repetition, const FSet& map);
    // The loop over one repetition's components, cut by pieces.
    template <class Cut>
    void CheckComponents(Cut pieces, CompositePlan& plan, const ValuePlace& place,
                         int32_t repetition, RuleContext* rules, const FSet& map);
    [[gnu::always_inline]] inline void ValidateSingleElement(std::string_view value,
                                                             std::string_view previous,
                                                             ElementSlot& slot,
                                                             const ValuePlace& place,
                                                             int32_t repetition, const FSet& map);
    bool CutsIntoRepetitions(std::string_view value, const ElementSlot& slot) const;
    // Calls checkOne (repetition, 1-based number) for every repetition of a repeating value.
    template <class CheckOne>
    int32_t ForEachRepetition(std::string_view value, CheckOne checkOne);
    // Kept out of the checks' way: few values have a finding.
    [[gnu::noinline]] void RecordValue(int32_t ordinal, const ValuePlace& place, int32_t repetition,
                                       int32_t code, std::optional<std::string_view> data,
                                       const FSet& map);
    // A finding whose indexes are given 1-based as they are recorded.
    void AddFinding(int32_t segmentOrdinal, int32_t index, int32_t code, int32_t elementIndex,
                    int32_t elementOrdinal, int32_t compositeIndex, int32_t repetitionIndex,
                    std::optional<std::string_view> data, const FSet& map);
    // Records the findings of the syntax and balancing rules and empties the list.
    void AddFindings(const FSet& map);

    OrdinalCache<SegmentPlan> _segments;
    OrdinalCache<ElementPlan> _elements;
    OrdinalCache<CompositePlan> _composites;
    BalancingRules _balancingRules;
    // Findings of the syntax and balancing rules not yet recorded.
    std::vector<ElementFinding> _findings;
    SeparatorText _elementSeparator;
    std::optional<SeparatorText> _componentSeparator;
    std::optional<SeparatorText> _repetitionSeparator;
    // The reader's masks of the segment being checked, null without them, and its first byte.
    const SegmentMasks* _masks = nullptr;
    const char* _segment = nullptr;
};

}  // namespace x12
