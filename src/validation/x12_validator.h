#pragma once

#include <cstdint>
#include <map>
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
#include "validation/parsed_input.h"
#include "validation/seq_context.h"
#include "validation/validation_set.h"

namespace x12 {

class FSet;

// Drives the validation of one reader: the envelope bookkeeping and element checks of every
// matched segment, then the control checks and structure walks at the end of the input.
class X12Validator {
  public:
    X12Validator(const x12::Separators& separators, std::optional<ValidateOptions> options);

    // One matched segment; true when the error list had already reached the maximum, so that
    // only the envelope bookkeeping was done. messageId is the transaction-set key of an ST.
    bool ValidateSegments(std::string_view segment, int32_t ordinal, const FSet& map,
                          std::optional<std::string_view> messageId);
    // The end-of-input step, called once by the reader's flush.
    void Validate(const ParsedInput& payload);

    x12::Separators Separators;
    ValidateOptions Options;
    // The HL segments of the current transaction set, in input order.
    HlTrail HlContexts;
    // Sequence counters of the current transaction set, keyed by the term ordinal of the
    // segment whose next occurrence closes the count.
    std::map<int32_t, SeqContext> SeqContexts;
    x12::ValidationSet ValidationSet;
    // Segments handed to ValidateSegments so far: the driver position of the next one.
    int32_t SegmentIndex = 0;

    // The envelope segment a map segment is, by its tag.
    enum class EnvelopeTag { None, Isa, Gs, St, Se, Ge, Iea };

  private:
    // What every occurrence of a segment term needs, looked up once per reader: the map's
    // records never change once added, so the pointers stay valid.
    struct SegmentPlan {
        const Term* SegmentTerm = nullptr;
        const Segment* Definition = nullptr;
        EnvelopeTag Envelope = EnvelopeTag::None;
        // The element and composite terms of a data segment.
        std::vector<const Term*> Elements;
    };
    // The definition of a simple element term, looked up when a value is first checked.
    struct ElementPlan {
        const Element* Definition = nullptr;
        std::string_view Codes;
        bool DatePeriod = false;
    };
    // A composite term's definition and component terms, looked up at its first value.
    struct CompositePlan {
        const Composite* Definition = nullptr;
        std::vector<const Term*> Components;
    };
    const SegmentPlan& PlanSegment(int32_t ordinal, const FSet& map);
    const CompositePlan& PlanComposite(const Term& term, const FSet& map);
    const ElementPlan& PlanElement(const Term& term, const FSet& map);
    // The bookkeeping of an envelope segment: opens or closes its context, or records the
    // refusal. Capped leaves out the checks that an SE starts.
    void ValidateEnvelope(std::string_view segment, const SegmentPlan& plan, const FSet& map,
                          std::optional<std::string_view> messageId, bool capped);
    // Feeds the sequence counters and the HL list with one data segment.
    void CollectSegment(std::string_view segment, const Term& term, const Segment& definition,
                        const FSet& map);
    // The HL and sequence checks of the transaction set that an SE has closed.
    void CheckTransactionSet(const FSet& map);
    // Hands the trailer to the open context, or records the refusal code when none is open.
    bool CloseContext(ControlContext* context, int32_t refusal, std::string_view segment,
                      const Segment& definition);
    void ValidateStructure(const ParsedInput& payload);
    void ValidateMessage(std::span<const int32_t> ordinals, std::span<const int32_t> positions,
                         const Message& definition, const ParsedInput& payload);
    void ValidateSegment(std::string_view segment, const SegmentPlan& plan, int32_t index,
                         const FSet& map);
    // previous is the value of the element (or component) just before, none for the first.
    void ValidateElement(std::string_view value, std::optional<std::string_view> previous,
                         const Term& term, int32_t segmentOrdinal, int32_t index,
                         int32_t elementIndex, int32_t componentIndex, int32_t repetition,
                         const FSet& map);
    void ValidateComposite(std::string_view value, const Term& term, int32_t segmentOrdinal,
                           int32_t index, int32_t elementIndex, const FSet& map);
    void ValidateSingleComposite(std::string_view value, const Term& term, int32_t segmentOrdinal,
                                 int32_t index, int32_t elementIndex, int32_t repetition,
                                 const FSet& map);
    void ValidateSingleElement(std::string_view value, std::optional<std::string_view> previous,
                               const Term& term, int32_t segmentOrdinal, int32_t index,
                               int32_t elementIndex, int32_t componentIndex, int32_t repetition,
                               const FSet& map);
    // A finding whose indexes are given 1-based as they are recorded.
    void AddFinding(int32_t segmentOrdinal, int32_t index, int32_t code, int32_t elementIndex,
                    int32_t elementOrdinal, int32_t compositeIndex, int32_t repetitionIndex,
                    std::optional<std::string_view> data, const FSet& map);
    // Records the findings of the syntax and balancing rules and empties the list.
    void AddFindings(const FSet& map);
    bool CutsIntoRepetitions(std::string_view value, const Term& term);
    // Calls checkOne (repetition, 1-based number) for every repetition of a repeating value.
    template <class CheckOne>
    int32_t ForEachRepetition(std::string_view value, CheckOne checkOne);
    // A term's maximum use: the number when it reads as one, and whether the term repeats.
    struct UseLimit {
        std::optional<int32_t> Maximum;
        bool Repeats = false;
    };
    const UseLimit& UseOf(const Term& term);
    // Whether the term's maximum use is a number below the repetitions written.
    bool OverMaximumUse(const Term& term, int32_t repetitions);

    OrdinalCache<SegmentPlan> _segments;
    OrdinalCache<ElementPlan> _elements;
    OrdinalCache<CompositePlan> _composites;
    OrdinalCache<UseLimit> _useLimits;
    BalancingRules _balancingRules;
    // Findings of the syntax and balancing rules not yet recorded.
    std::vector<ElementFinding> _findings;
    SeparatorText _elementSeparator;
    std::optional<SeparatorText> _componentSeparator;
    std::optional<SeparatorText> _repetitionSeparator;
};

}  // namespace x12
