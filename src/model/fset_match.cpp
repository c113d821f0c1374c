#include "model/exceptions.h"
#include "model/fset.h"
#include "model/segment_helper.h"

namespace x12 {

namespace {

// The first component of a piece: the text before the component separator, or all of it.
std::string_view FirstComponent(std::string_view piece, const SeparatorText& component) {
    size_t end = component.Find(piece);
    return end == std::string_view::npos ? piece : piece.substr(0, end);
}

bool HasTag(const Segment& definition, std::string_view tag) {
    return definition.Tag && *definition.Tag == tag;
}

}  // namespace

bool FSet::IsMatch(std::string_view segment, const Segment& definition,
                   const Separators* separators, int32_t) const {
    if (definition.FC == 0 && definition.SC == 0) return true;
    if (segment.size() == (definition.Tag ? definition.Tag->size() : 0)) return true;
    if (!separators || !separators->ComponentDataElement) {
        throw ArgumentNullException("separators");
    }
    SeparatorText element(separators->DataElement);
    SeparatorText component(*separators->ComponentDataElement);

    // The tag and up to three elements, as views into the text.
    std::string_view pieces[4];
    size_t count = 0;
    size_t start = 0;
    while (count < 4) {
        size_t end = element.Find(segment, start);
        pieces[count++] = segment.substr(start, end == std::string_view::npos ? end : end - start);
        if (end == std::string_view::npos) break;
        start = end + element.View().size();
    }
    std::string_view first = count > 1 ? FirstComponent(pieces[1], component) : std::string_view();
    std::string_view second = count > 2 ? FirstComponent(pieces[2], component) : std::string_view();
    if (count > 3 && HasTag(definition, "HL")) first = FirstComponent(pieces[3], component);

    if (!first.empty() && definition.FC != 0) {
        std::string_view codes = GetCodeSet(definition.FC);
        if (!codes.empty() && !SegmentHelper::ContainsCode(codes, first)) return false;
    }
    if (!second.empty() && definition.SC != 0) {
        std::string_view codes = GetCodeSet(definition.SC);
        if (!codes.empty() && !SegmentHelper::IsCodeMatch(second, codes, {})) return false;
    }
    return true;
}

bool FSet::IsSegmentMatch(std::string_view segment, std::string_view tag, const Term& segmentTerm,
                          const Separators* separators, int32_t index) const {
    const Segment& definition = GetSegment(segmentTerm.Id);
    return HasTag(definition, tag) && IsMatch(segment, definition, separators, index);
}

MatchResult FSet::TryMatch(std::string_view segment, std::string_view tag, int32_t expected,
                           const Separators* separators, int32_t index) const {
    MatchResult result;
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
                        return {true, childTerm.O, children, {}};
                    }
                } else if (childTerm.Kind() == TermKind::Loop) {
                    const Ordinals& loopChildren = *GetLoop(childTerm.Id).S;
                    const Term& trigger = GetTerm(loopChildren.front());
                    if (IsSegmentMatch(segment, tag, trigger, separators, index)) {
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
