/*
 * Decides whether a segment fits the term expected next and, if so, which terms may follow.
 * TryMatch picks the candidates by the kind of term; for each, IsSegmentMatch compares the tag
 * first and then lets IsMatch check the qualifiers against the code lists. The first candidate
 * that fits wins, so the order of children matters.
 */
#include "model/fset.h"
#include "model/segment_helper.h"

namespace x12 {

namespace {

bool HasTag(const Segment& definition, std::string_view tag) {
    return definition.Tag && *definition.Tag == tag;
}

}  // namespace

CodeList FSet::GetCodeList(int32_t id, bool packed) const {
    return id != 0 ? CodeList(GetCodeSet(id), packed) : CodeList();
}

bool FSet::IsMatch(std::string_view segment, const Segment& definition,
                   const Separators* separators, int32_t) const {
    if (definition.FC == 0 && definition.SC == 0) return true;
    // A segment as long as its tag has no elements to compare, so it passes without a qualifier
    // check.
    if (segment.size() == (definition.Tag ? definition.Tag->size() : 0)) return true;
    SegmentQualifiers values(segment, separators,
                             definition.Tag ? std::string_view(*definition.Tag) : "");
    return values.Fit(GetCodeList(definition.FC, false), GetCodeList(definition.SC, false));
}

bool FSet::IsSegmentMatch(std::string_view segment, std::string_view tag, const Term& segmentTerm,
                          const Separators* separators, int32_t index) const {
    const Segment& definition = GetSegment(segmentTerm.Id);
    return HasTag(definition, tag) && IsMatch(segment, definition, separators, index);
}

MatchResult FSet::TryMatch(std::string_view segment, std::string_view tag, int32_t expected,
                           const Separators* separators, int32_t index) const {
    MatchResult result;
    // Without a match the caller gets back the ordinal it asked about, with Matched false and both
    // lists empty.
    result.Ordinal = expected;
    const Term& term = GetTerm(expected);
    switch (term.Kind()) {
        case TermKind::Segment:
            result.Matched = IsSegmentMatch(segment, tag, term, separators, index);
            break;
        case TermKind::Loop: {
            const Ordinals& children = *GetLoop(term.Id).S;
            const Term& trigger = GetTerm(children.front());
            if (IsSegmentMatch(segment, tag, trigger, separators, index)) {
                // The trigger is used up, so just its siblings follow: children 5, 6, 9 give
                // Ordinal 5 and Next 6, 9.
                result = {true, trigger.O, std::span(children).subspan(1), {}};
            }
            break;
        }
        case TermKind::All: {
            const Ordinals& children = *GetLoop(term.Id).S;
            for (int32_t child : children) {
                const Term& childTerm = GetTerm(child);
                if (childTerm.Kind() == TermKind::Segment) {
                    if (IsSegmentMatch(segment, tag, childTerm, separators, index)) {
                        // All children stay expected, including the one just matched, because the
                        // group has no fixed order.
                        return {true, childTerm.O, children, {}};
                    }
                } else if (childTerm.Kind() == TermKind::Loop) {
                    const Ordinals& loopChildren = *GetLoop(childTerm.Id).S;
                    const Term& trigger = GetTerm(loopChildren.front());
                    if (IsSegmentMatch(segment, tag, trigger, separators, index)) {
                        // The rest of the inner loop comes first, then the whole group again. With
                        // group children 4 and 7, where 7 is a loop of 8 and 9, a match on 8 gives
                        // Next 9 and Then 4, 7.
                        return {true, trigger.O, std::span(loopChildren).subspan(1), children};
                    }
                }
            }
            break;
        }
        default:
            break;
    }
    return result;
}

}  // namespace x12
