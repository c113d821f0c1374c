#include "jsonout/segment_body.h"

#include "model/exceptions.h"
#include "model/fset.h"

namespace x12 {

namespace {

[[noreturn]] void UnexpectedKind(int32_t kind, const char* where, std::string_view tag) {
    throw X12Exception("Unexpected term type " + std::to_string(kind) + " in " + where + " " +
                       std::string(tag));
}

// What the members of a classified segment may touch: every member and composite object holds
// at least one byte of the segment's values, so there are fewer members than kWidth and at
// most kWidth / 2 composites, and the values together are shorter than kWidth.
constexpr size_t kScannedRoom = SegmentScanner::kWidth * MemberRun::kMemberRoom +
                                SegmentScanner::kWidth / 2 * MemberRun::kObjectRoom +
                                SegmentScanner::kWidth + MemberRun::kCopySlack;

}  // namespace

SegmentBody::SegmentBody(const x12::Separators& separators, JsonWriter& writer, TermCache& terms)
    : _writer(writer), _terms(terms), _elementStop(ToUtf8(separators.DataElement)) {
    if (separators.ComponentDataElement) {
        _componentStop.emplace(ToUtf8(separators.DataElement),
                               ToUtf8(*separators.ComponentDataElement));
    }
    if (separators.RepetitionDataElement) _repetition.emplace(*separators.RepetitionDataElement);
}

void SegmentBody::WriteName(const TermInfo& term) {
    if (!term.Named) throw ArgumentNullException("propertyName");
    _writer.WriteRawName(term.Block);
}

void SegmentBody::Write(std::string_view text, ContainerInfo& segment, const FSet& map,
                        const SegmentMasks* masks) {
    if (masks != nullptr) {
        WriteScanned(text, segment, map, *masks);
        return;
    }
    const size_t separator = _elementStop.Separator().size();
    const char* const end = text.data() + text.size();
    // s stands at the separator before the next element, past the tag.
    const char* s = _elementStop.Find(text.data(), end);
    // Held apart: the output's byte stores could otherwise alias the vector.
    const size_t count = segment.Children.size();
    for (size_t i = 0; i < count && s != end; ++i) {
        s += separator;
        if (s == end || _elementStop.At(s, end)) continue;
        AddElementAt(s, end, segment.Child(i, _terms, map), segment, map);
    }
}

// A segment classified by its masks: every value is cut by its separator bits, and one with no
// byte to escape is copied as a block. The masks are only made where the 16 bytes past every
// value are readable.
void SegmentBody::WriteScanned(std::string_view text, ContainerInfo& segment, const FSet& map,
                               const SegmentMasks& masks) {
    const char* const base = text.data();
    const char* const end = base + text.size();
    const auto size = static_cast<unsigned>(text.size());
    // Held in locals: the output's byte stores could otherwise alias them and force reloads.
    const uint64_t cuts = masks.Elements;
    const uint64_t escapes = masks.Escapes;
    const uint64_t components = masks.Components;
    ChildSlot* const slots = segment.Resolved.data();
    const size_t count = segment.Children.size();
    // The separators that a value follows: empty elements are never visited.
    uint64_t starts = cuts & ~(cuts >> 1) & ~(uint64_t{1} << size);
    // at: the separator that ends the last value written, or the one after the tag; index: the
    // element after it. Between at and the next start there are only separators, one per
    // empty element.
    unsigned at = SegmentMasks::Lowest(cuts);
    size_t index = 0;
    // The first byte to escape past at, or size: a value before it needs no escape.
    auto nextEscape = [&] {
        return SegmentMasks::Lowest(SegmentMasks::From(escapes, at) | uint64_t{1} << size);
    };
    unsigned escape = nextEscape();
    MemberRun run(_writer, kScannedRoom);
    for (;;) {
        // Plain elements are written in a loop of their own with no call in it, so that its
        // state stays in registers; any other value leaves it.
        ChildSlot* other = nullptr;
        unsigned first = 0;
        while (starts != 0) {
            const unsigned start = SegmentMasks::Lowest(starts);
            starts &= starts - 1;
            index += start - at;
            if (index >= count) {
                starts = 0;
                break;
            }
            first = start + 1;
            at = SegmentMasks::Lowest(SegmentMasks::From(cuts, first));
            ChildSlot& element = slots[index++];
            if (escape < at || element.Way != ChildSlot::Path::Element) {
                other = &element;
                break;
            }
            run.Plain(element.Name, base + first, at - first);
        }
        if (other == nullptr) break;
        if (other->Way == ChildSlot::Path::Unresolved) {
            segment.Resolve(*other, index - 1, _terms, map);
        }
        const bool plain = escape >= at;
        if (plain && other->Way == ChildSlot::Path::Element) {
            run.Plain(other->Name, base + first, at - first);
        } else if (plain && other->Way == ChildSlot::Path::Composite) {
            AddScannedComposite(run, base, first, at, components, *other, map);
        } else {
            run.Pause();
            const char* s = base + first;
            AddElementAt(s, end, *other, segment, map);
            run.Resume();
            escape = nextEscape();
        }
    }
    run.Pause();
}

// One element that is not empty, from s; s moves to the separator after it, or the end.
void SegmentBody::AddElementAt(const char*& s, const char* end, const ChildSlot& element,
                               const ContainerInfo& segment, const FSet& map) {
    if (element.Kind == 2 && !element.Repeats) {
        // The common case, cut and escaped in one pass.
        if (!element.Named) throw ArgumentNullException("propertyName");
        _writer.WriteMemberUntil(element.Name, s, end, _elementStop);
        return;
    }
    if (element.Kind == 4 && !element.Repeats) {
        AddCompositeAt(s, end, *element.Term, map);
        return;
    }
    const char* const stop = _elementStop.Find(s, end);
    const std::string_view piece(s, static_cast<size_t>(stop - s));
    s = stop;
    if (element.Kind == 2) {
        AddRepeatedElement(piece, *element.Term);
    } else if (element.Kind == 4) {
        AddRepeatedComposite(piece, *element.Term, map);
    } else {
        UnexpectedKind(element.Kind, "segment", segment.Tag);
    }
}

// A composite from first to last with no byte to escape, cut at the component separator bits.
void SegmentBody::AddScannedComposite(MemberRun& run, const char* base, unsigned first,
                                      unsigned last, uint64_t cuts, ChildSlot& composite,
                                      const FSet& map) {
    run.OpenObject(composite.Name);
    if (composite.Members == nullptr) composite.Members = &_terms.Composite(*composite.Term, map);
    ContainerInfo& info = *composite.Members;
    // The cuts from first on, ending at last.
    cuts = SegmentMasks::From(cuts, first) | uint64_t{1} << last;
    for (size_t i = 0; i < info.Children.size(); ++i) {
        const unsigned to = SegmentMasks::Lowest(cuts);
        cuts &= cuts - 1;
        if (to > first) {
            const ChildSlot& component = info.Child(i, _terms, map);
            if (component.Way == ChildSlot::Path::Element) {
                run.Plain(component.Name, base + first, to - first);
            } else {
                if (component.Kind != 2) UnexpectedKind(component.Kind, "composite", info.Tag);
                run.Pause();
                if (component.Repeats) {
                    AddRepeatedElement(std::string_view(base + first, to - first), *component.Term);
                } else {
                    if (!component.Named) throw ArgumentNullException("propertyName");
                    const char* s = base + first;
                    _writer.WriteMemberUntil(component.Name, s, base + to, *_componentStop);
                }
                run.Resume();
            }
        }
        if (to == last) break;
        first = to + 1;
    }
    run.CloseObject();
}

// A repeating term: its name and an array of the non-empty repetitions, each written by one.
// Without a repetition separator the whole piece is the one repetition.
template <class WriteOne>
void SegmentBody::AddRepetitions(std::string_view piece, const TermInfo& term, WriteOne writeOne) {
    WriteName(term);
    _writer.StartArray();
    if (_repetition) {
        PieceCursor parts(piece, *_repetition);
        std::string_view part;
        while (parts.Next(part)) {
            if (!part.empty()) writeOne(part);
        }
    } else {
        writeOne(piece);
    }
    _writer.EndArray();
}

// A repeating element: its non-empty repetitions as an array of strings.
void SegmentBody::AddRepeatedElement(std::string_view piece, const TermInfo& element) {
    AddRepetitions(piece, element, [&](std::string_view part) { _writer.WriteString(part); });
}

// A repeating composite: one object for each repetition.
void SegmentBody::AddRepeatedComposite(std::string_view piece, const TermInfo& composite,
                                       const FSet& map) {
    AddRepetitions(piece, composite, [&](std::string_view part) {
        const char* s = part.data();
        AddCompositeObject(s, part.data() + part.size(), composite, map);
    });
}

// A composite that does not repeat, cut and written in one pass: s moves from its first byte to
// the element separator after it, or the end.
void SegmentBody::AddCompositeAt(const char*& s, const char* end, const TermInfo& composite,
                                 const FSet& map) {
    WriteName(composite);
    AddCompositeObject(s, end, composite, map);
}

// The object of one composite value, its components cut as they are written.
void SegmentBody::AddCompositeObject(const char*& s, const char* end, const TermInfo& composite,
                                     const FSet& map) {
    _writer.StartObject();
    if (!_componentStop) throw ArgumentNullException("ComponentDataElement");
    const EscapeStop& stop = *_componentStop;
    ContainerInfo& info = _terms.Composite(composite, map);
    for (size_t i = 0;; ++i) {
        if (i == info.Children.size()) {
            s = stop.Find(s, end);
            break;
        }
        if (s != end && !stop.AtAny(s, end)) {
            const ChildSlot& component = info.Child(i, _terms, map);
            if (component.Kind != 2) UnexpectedKind(component.Kind, "composite", info.Tag);
            if (component.Repeats) {
                const char* const cut = stop.FindAny(s, end);
                AddRepeatedElement(std::string_view(s, static_cast<size_t>(cut - s)),
                                   *component.Term);
                s = cut;
            } else {
                if (!component.Named) throw ArgumentNullException("propertyName");
                _writer.WriteMemberUntil(component.Name, s, end, stop);
            }
        }
        if (s == end || stop.At(s, end)) break;
        s += stop.Inner().size();
    }
    _writer.EndObject();
}

}  // namespace x12
