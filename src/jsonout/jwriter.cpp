#include "jsonout/jwriter.h"

#include <algorithm>

#include "model/exceptions.h"
#include "model/fset.h"

namespace x12 {

namespace {

std::string_view TrimLineBreaks(std::string_view text) {
    auto lineBreak = [](char c) { return c == '\r' || c == '\n'; };
    while (!text.empty() && lineBreak(text.front())) text.remove_prefix(1);
    while (!text.empty() && lineBreak(text.back())) text.remove_suffix(1);
    return text;
}

[[noreturn]] void UnexpectedKind(int32_t kind, const char* where, std::string_view tag) {
    throw X12Exception("Unexpected term type " + std::to_string(kind) + " in " + where + " " +
                       std::string(tag));
}

// Where the JSON value that ends the text begins. No string written here holds a raw quote, so
// every quote opens or closes one.
size_t LastValueStart(std::string_view json) {
    int64_t depth = 0;
    bool inString = false;
    for (size_t i = json.size(); i-- > 0;) {
        const char c = json[i];
        if (c == '"') {
            inString = !inString;
        } else if (inString) {
            continue;
        } else if (c == '}' || c == ']') {
            ++depth;
        } else if ((c == '{' || c == '[') && --depth == 0) {
            return i;
        }
    }
    throw X12Exception("The repeated instance has no object in the output");
}

constexpr std::string_view kGroups = "Groups";
constexpr std::string_view kTransactions = "Transactions";
constexpr std::string_view kModel = "Model";

// What the members of a classified segment may touch: every member and composite object holds
// at least one byte of the segment's values, so there are fewer members than kWidth and at
// most kWidth / 2 composites, and the values together are shorter than kWidth.
constexpr size_t kScannedRoom = SegmentScanner::kWidth * MemberRun::kMemberRoom +
                                SegmentScanner::kWidth / 2 * MemberRun::kObjectRoom +
                                SegmentScanner::kWidth + MemberRun::kCopySlack;

}  // namespace

JWriter::JWriter(const x12::Separators& separators, std::optional<Splitter> split)
    : _separators(separators),
      _elementStop(ToUtf8(separators.DataElement)),
      _units(std::move(split)) {
    if (separators.ComponentDataElement) {
        _componentStop.emplace(ToUtf8(separators.DataElement),
                               ToUtf8(*separators.ComponentDataElement));
    }
    if (separators.RepetitionDataElement) _repetition.emplace(*separators.RepetitionDataElement);
    if (separators.Segment) _terminatorText = ToUtf8(*separators.Segment);
    _output.Reserve(64 << 10);
}

void JWriter::Reserve(size_t inputSize) {
    // Member names make the JSON about twice the size of the X12.
    _output.Reserve(inputSize * 2 + 1024);
}

void JWriter::StartDocument() { _writer.StartArray(); }

// Lookups -------------------------------------------------------------------------------------

const JWriter::TermInfo& JWriter::GetTermInfo(int32_t ordinal, const FSet& map) {
    if (const TermInfo* known = _terms.Find(ordinal)) return *known;
    const Term& term = map.GetTerm(ordinal);
    TermInfo info;
    info.Source = &term;
    info.Ordinal = ordinal;
    info.Level = term.L;
    info.Kind = term.T;
    info.Repeats =
        SegmentHelper::GetMax(term.R ? std::optional<std::string_view>(*term.R) : std::nullopt) > 1;
    if (term.D) info.Name = JsonWriter::NameBytes(*term.D);
    TermInfo& added = _terms.Add(ordinal, std::move(info));
    if (added.Name) added.Block = NameBlock(*added.Name);
    return added;
}

JWriter::SegmentInfo& JWriter::MakeSegmentInfo(int32_t ordinal, const FSet& map) {
    SegmentInfo info;
    info.ParentLoopId = map.GetParentLoopId(ordinal);
    const TermInfo& term = GetTermInfo(ordinal, map);
    info.Segment.Self = &term;
    if (term.Source->PId > 0) {
        info.Parent = &GetTermInfo(term.Source->PId, map);
        if (info.Parent->Source->PId > 0) {
            info.GrandParent = &GetTermInfo(info.Parent->Source->PId, map);
        }
    }
    const Segment& definition = map.GetSegment(term.Source->Id);
    if (definition.Tag) info.Segment.Tag = *definition.Tag;
    if (definition.S) info.Segment.Children = *definition.S;
    info.Segment.Resolved.resize(info.Segment.Children.size());
    const std::string_view tag = info.Segment.Tag;
    if (tag == "ISA" || tag == "GS" || tag == "GE" || tag == "IEA") {
        info.Kind = Role::Envelope;
    } else if (tag == "TA1" && !term.Name && term.Source->PId <= 0) {
        info.Kind = Role::Acknowledgment;
    } else if (tag == "ST") {
        info.Kind = Role::Start;
    } else if (tag == "SE") {
        info.Kind = Role::End;
    }
    return _segments.Add(ordinal, std::move(info));
}

JWriter::ContainerInfo& JWriter::GetCompositeInfo(const TermInfo& term, const FSet& map) {
    if (ContainerInfo* known = _composites.Find(term.Ordinal)) return *known;
    const Composite& definition = map.GetComposite(term.Source->Id);
    ContainerInfo info;
    info.Self = &term;
    if (definition.Tag) info.Tag = *definition.Tag;
    if (definition.S) info.Children = *definition.S;
    info.Resolved.resize(info.Children.size());
    return _composites.Add(term.Ordinal, std::move(info));
}

void JWriter::ContainerInfo::Resolve(ChildSlot& slot, size_t index, JWriter& writer,
                                     const FSet& map) {
    const TermInfo& term = writer.GetTermInfo(Children[index], map);
    slot.Kind = term.Kind;
    slot.Repeats = term.Repeats;
    slot.Named = term.Name.has_value();
    slot.Name = term.Block;
    slot.Term = &term;
    using Path = ChildSlot::Path;
    const bool plain = !term.Repeats && slot.Named && slot.Name.Long == nullptr;
    slot.Way = plain && term.Kind == 2   ? Path::Element
               : plain && term.Kind == 4 ? Path::Composite
                                         : Path::General;
}

bool JWriter::IsTrigger(SegmentInfo& info, const FSet& map) {
    if (!info.Trigger) info.Trigger = map.IsTrigger(*info.Segment.Self->Source);
    return *info.Trigger;
}

// Segments ------------------------------------------------------------------------------------

void JWriter::WriteX12(std::string_view text, int32_t ordinal, const FSet& map,
                       std::optional<std::string_view> messageId, const SegmentMasks* masks) {
    // A classified segment has no line break at either end.
    if (masks == nullptr) {
        text = TrimLineBreaks(text);
        if (text.empty()) return;
    }
    SegmentInfo& info = GetSegmentInfo(ordinal, map);
    const std::string_view tag = info.Segment.Tag;
    const TermInfo* parent = info.Parent;
    _units.BeginSegment(info.Segment.Self->Level, tag, info.ParentLoopId,
                        parent != nullptr && parent->Kind == 6 ? parent->Ordinal : 0);
    if (info.Kind == Role::Envelope) {
        EnvelopeSegment(tag, text, info, map);
    } else if (info.Kind == Role::Acknowledgment) {
        InterchangeAcknowledgment(text, info, map);
    } else {
        if (info.Kind == Role::Start) {
            ResetMessage();
            if (messageId) {
                const Message& message = map.GetMessage(std::string(*messageId));
                _model = message.Model;
            }
        }
        EnsureTransaction();
        GeneralPath(text, info, map, masks);
    }
}

void JWriter::EnvelopeSegment(std::string_view tag, std::string_view text, SegmentInfo& info,
                              const FSet& map) {
    if (tag == "ISA") {
        ResetAll();
        Begin(tag, text, info, map, true);
        InInterchange = true;
        _groupsPending = true;
    } else if (tag == "GS") {
        ResetMessage();
        ResetGroup();
        if (!InInterchange) OpenInterchange();
        OpenGroups();
        Begin(tag, text, info, map, false);
        InGroup = true;
    } else if (tag == "GE") {
        ResetMessage();
        EnsureGroup();
        CloseEnvelope(tag, text, info, map);
        InGroup = false;
    } else {
        ResetMessage();
        ResetGroup();
        if (!InInterchange) OpenInterchange();
        OpenGroups();
        CloseEnvelope(tag, text, info, map);
        InInterchange = false;
    }
}

// Ends the open array ("Transactions" or "Groups") and the object holding it with the trailer.
void JWriter::CloseEnvelope(std::string_view tag, std::string_view text, SegmentInfo& info,
                            const FSet& map) {
    _writer.EndArray();
    _writer.WriteName(tag);
    _writer.StartObject();
    AddSegmentElements(text, info.Segment, map);
    _writer.EndObject();
    _writer.EndObject();
}

// A TA1 of the envelope stands in the interchange object as the array "TA1" when it comes before
// the first group; after that it is an object {"TA1":{...}} in whatever array is open, so that
// the output stays well-formed and building gives the segment back in its place.
void JWriter::InterchangeAcknowledgment(std::string_view text, SegmentInfo& info, const FSet& map) {
    ResetMessage();
    if (!InInterchange) OpenInterchange();
    const bool member = _groupsPending && !InGroup;
    if (member && !_ta1Open) {
        _writer.WriteName("TA1");
        _writer.StartArray();
        _ta1Open = true;
    }
    if (!member) {
        _writer.StartObject();
        _writer.WriteName("TA1");
    }
    _writer.StartObject();
    AddSegmentElements(text, info.Segment, map);
    _writer.EndObject();
    if (!member) _writer.EndObject();
}

void JWriter::Begin(std::string_view tag, std::string_view text, SegmentInfo& info, const FSet& map,
                    bool withSeparators) {
    _writer.StartObject();
    if (withSeparators) {
        _writer.WriteName("SegmentDelimiter");
        _writer.WriteString(_terminatorText);
        _writer.WriteName("DataElementDelimiter");
        _writer.WriteString(_elementStop.Separator());
    }
    _writer.WriteName(tag);
    _writer.StartObject();
    AddSegmentElements(text, info.Segment, map);
    _writer.EndObject();
    if (!withSeparators) {
        _writer.WriteName(kTransactions);
        _writer.StartArray();
    }
}

void JWriter::GeneralPath(std::string_view text, SegmentInfo& info, const FSet& map,
                          const SegmentMasks* masks) {
    const TermInfo& term = *info.Segment.Self;
    const TermInfo* parent = info.Parent;
    const TermInfo* grand = info.GrandParent;
    if (grand != nullptr && grand->Kind == 7 && grand->Ordinal > 0 && IsTrigger(info, map)) {
        AddAll(*grand, parent->Ordinal);
    }
    if (parent != nullptr && parent->Ordinal > 0) {
        if (IsTrigger(info, map)) {
            AddTerm(*parent);
        } else if (parent->Kind == 7) {
            AddAll(*parent, term.Ordinal);
        }
    }
    AddTerm(term);
    AddSegmentElements(text, info.Segment, map, masks);
    if (info.Kind == Role::End) {
        Close(term, _lastLevel);
        EndTransaction();
    }
    _lastLevel = term.Level;
}

// Envelope ------------------------------------------------------------------------------------

void JWriter::OpenInterchange() {
    _writer.StartObject();
    InInterchange = true;
    _groupsPending = true;
}

void JWriter::OpenGroups() {
    if (!_groupsPending) return;
    if (_ta1Open) {
        _writer.EndArray();
        _ta1Open = false;
    }
    _writer.WriteName(kGroups);
    _writer.StartArray();
    _groupsPending = false;
}

// A GE or ST without an open group, or a GS without an interchange, gets its container opened
// without a header segment, so that the brackets stay balanced.
void JWriter::EnsureGroup() {
    if (InGroup) return;
    if (!InInterchange) OpenInterchange();
    OpenGroups();
    _writer.StartObject();
    _writer.WriteName(kTransactions);
    _writer.StartArray();
    InGroup = true;
}

void JWriter::EnsureTransaction() {
    if (InTransaction) return;
    EnsureGroup();
    if (_units.OnTransactions()) StartSplit(SplitUnits::kTransactionLevel);
    _writer.StartObject();
    InTransaction = true;
}

void JWriter::EndTransaction() {
    while (!_open.empty()) PopFrame();
    _seen.clear();
    _writer.WriteName(kModel);
    if (_model) {
        _writer.WriteString(*_model);
    } else {
        _writer.WriteNull();
    }
    _writer.EndObject();
    InTransaction = false;
    if (_units.OnTransactions()) EndSplit();
}

void JWriter::ResetMessage() {
    if (InTransaction) EndTransaction();
}

void JWriter::ResetGroup() {
    if (!InGroup) return;
    _writer.EndArray();
    _writer.EndObject();
    InGroup = false;
}

void JWriter::ResetEnvelope() {
    if (!InInterchange) return;
    OpenGroups();
    _writer.EndArray();
    _writer.EndObject();
    InInterchange = false;
}

void JWriter::ResetAll() {
    ResetMessage();
    ResetGroup();
    ResetEnvelope();
}

void JWriter::End() {
    if (_ended) return;
    // The end of input is the next segment: the unit of the last one has been handed out.
    _units.ClearChunk();
    ResetAll();
    _writer.EndArray();
    _units.Finish(_output);
    _ended = true;
}

// Terms ---------------------------------------------------------------------------------------

JWriter::SeenMembers* JWriter::FindSeen(int32_t level) {
    for (SeenMembers& seen : _seen) {
        if (seen.Level == level) return &seen;
    }
    return nullptr;
}

void JWriter::ForgetSeen(int32_t fromLevel, int32_t downToAbove) {
    if (_seen.empty()) return;
    std::erase_if(_seen, [&](const SeenMembers& seen) {
        return seen.Level <= fromLevel && seen.Level > downToAbove;
    });
}

void JWriter::PopFrame() {
    const Frame frame = _open.back();
    _open.pop_back();
    if (frame.Array) {
        _writer.EndArray();
    } else {
        _writer.EndObject();
        _units.ObjectClosed(_writer, _output, frame.Level);
    }
}

void JWriter::WriteName(const TermInfo& term) {
    if (!term.Name) throw ArgumentNullException("propertyName");
    _writer.WriteRawName(term.Block);
}

// The open containers are kept as a stack rather than by level alone, so that a map whose
// levels do not follow its tree still gives balanced brackets.
bool JWriter::Close(const TermInfo& term, int32_t fromLevel) {
    while (!_open.empty() && _open.back().Level > term.Level) PopFrame();
    ForgetSeen(fromLevel, term.Level);
    bool isNew = true;
    if (!_open.empty() && !_open.back().Array && _open.back().Level == term.Level) {
        isNew = _open.back().Ordinal != term.Ordinal;
        PopFrame();
    }
    if (!_open.empty() && _open.back().Array && _open.back().Level == term.Level &&
        _open.back().Ordinal != term.Ordinal) {
        PopFrame();
    }
    return isNew;
}

void JWriter::Open(const TermInfo& term, bool withName) {
    const bool inOwnArray =
        !_open.empty() && _open.back().Array && _open.back().Ordinal == term.Ordinal;
    if (withName || !inOwnArray) {
        // A member name needs an object around it.
        while (!_open.empty() && _open.back().Array) PopFrame();
        WriteName(term);
        if (term.Repeats) {
            _writer.StartArray();
            _open.push_back({term.Level, term.Ordinal, true});
        }
    }
    // A new instance of the repeating loop that the split segment triggers is one unit.
    if (term.Repeats && _units.StartsAt(term.Ordinal)) StartSplit(term.Level);
    _writer.StartObject();
    _open.push_back({term.Level, term.Ordinal, false});
}

void JWriter::AddTerm(const TermInfo& term) {
    if (StepDirectly(term)) return;
    if (Close(term, _lastLevel)) {
        Open(term, true);
        return;
    }
    // The same term again at its level: a new instance.
    if (!term.Repeats) HoldInstances(term);
    Open(term, false);
}

// A term that does not repeat but comes again: the object of its last instance, which ends the
// output, becomes the first element of an array that takes the instances to come, so that none
// is lost and building gives every segment back.
void JWriter::HoldInstances(const TermInfo& term) {
    if (!_open.empty() && _open.back().Array && _open.back().Ordinal == term.Ordinal) return;
    ByteBuffer& out = *_writer.Target();
    out.Insert(LastValueStart(out.View()), '[');
    _open.push_back({term.Level, term.Ordinal, true});
}

// The usual steps, as Close and Open would take them, written at once where neither would do
// anything more: into a child of the open object, or from the open object to a sibling of
// another term, with no array around it. Other steps out of open frames are left to StepOut.
bool JWriter::StepDirectly(const TermInfo& term) {
    if (_open.empty() || !_seen.empty() || !term.Name) return false;
    if (term.Repeats && _units.StartsAt(term.Ordinal)) return false;
    Frame& last = _open.back();
    if (last.Array) return false;
    const Frame opened{term.Level, term.Ordinal, term.Repeats};
    if (last.Level < term.Level) {
        _writer.Step(0, 0, &term.Block, term.Repeats);
        _open.push_back(opened);
    } else if (last.Level == term.Level && last.Ordinal != term.Ordinal &&
               (_open.size() < 2 || !_open[_open.size() - 2].Array) && !_units.EndsAt(last.Level)) {
        _writer.Step('}', 1, &term.Block, term.Repeats);
        last = opened;
    } else {
        return StepOut(term);
    }
    if (term.Repeats) _open.push_back({term.Level, term.Ordinal, false});
    return true;
}

// Out of every frame inside the term's level and of the object at it, then into the term: the
// next instance in its own array, or a member of the object left open.
bool JWriter::StepOut(const TermInfo& term) {
    size_t kept = _open.size();
    while (kept > 0 && _open[kept - 1].Level > term.Level) --kept;
    if (kept == 0 || _open[kept - 1].Array) return false;
    bool named = true;
    if (_open[kept - 1].Level == term.Level) {
        // For the next instance of the term, the array under its object is its own and stays;
        // a sibling also ends the array of an instance (an array only ever holds the objects of
        // its own term and stands in an object).
        const bool instance = _open[kept - 1].Ordinal == term.Ordinal;
        if (instance && !term.Repeats) return false;
        --kept;
        named = !instance;
        if (named && kept > 0 && _open[kept - 1].Array) --kept;
    }
    const size_t count = _open.size() - kept;
    if (count > JsonWriter::kMaxClosers) return false;
    uint64_t closers = 0;
    for (size_t i = 0; i < count; ++i) {
        const Frame& frame = _open[_open.size() - 1 - i];
        // Closing a split unit's own object hands the unit out: that is Close's work.
        if (!frame.Array && _units.EndsAt(frame.Level)) return false;
        closers |= uint64_t{frame.Array ? uint8_t{']'} : uint8_t{'}'}} << (8 * i);
    }
    const bool array = named && term.Repeats;
    _writer.Step(closers, count, named ? &term.Block : nullptr, array);
    _open.erase(_open.begin() + static_cast<ptrdiff_t>(kept), _open.end());
    if (array) _open.push_back({term.Level, term.Ordinal, true});
    _open.push_back({term.Level, term.Ordinal, false});
    return true;
}

void JWriter::AddAll(const TermInfo& group, int32_t member) {
    const auto otherObject = std::find_if(_open.rbegin(), _open.rend(), [&](const Frame& frame) {
        return !frame.Array && frame.Level == group.Level;
    });
    if (otherObject != _open.rend() && otherObject->Ordinal != group.Ordinal) {
        std::erase_if(_seen, [&](const SeenMembers& seen) { return seen.Level == group.Level; });
    }
    SeenMembers* seen = FindSeen(group.Level);
    if (seen != nullptr) {
        const auto& members = seen->Members;
        const bool known = std::find(members.begin(), members.end(), member) != members.end();
        if (known && members.back() != member) {
            Close(group, _lastLevel);
            if (!group.Repeats) HoldInstances(group);
            Open(group, false);
            seen = FindSeen(group.Level);
            if (seen == nullptr) seen = &_seen.emplace_back(SeenMembers{group.Level, {}});
            seen->Members.clear();
        }
    } else {
        Close(group, _lastLevel);
        Open(group, true);
        seen = &_seen.emplace_back(SeenMembers{group.Level, {}});
    }
    if (std::find(seen->Members.begin(), seen->Members.end(), member) == seen->Members.end()) {
        seen->Members.push_back(member);
    }
}

// Elements ------------------------------------------------------------------------------------

void JWriter::AddSegmentElements(std::string_view text, ContainerInfo& segment, const FSet& map,
                                 const SegmentMasks* masks) {
    if (masks != nullptr) {
        AddScannedElements(text, segment, map, *masks);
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
        AddElementAt(s, end, segment.Child(i, *this, map), segment, map);
    }
}

// A segment classified by its masks: every value is cut by its separator bits, and one with no
// byte to escape is copied as a block. The masks are only made where the 16 bytes past every
// value are readable.
void JWriter::AddScannedElements(std::string_view text, ContainerInfo& segment, const FSet& map,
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
            segment.Resolve(*other, index - 1, *this, map);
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
void JWriter::AddElementAt(const char*& s, const char* end, const ChildSlot& element,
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
void JWriter::AddScannedComposite(MemberRun& run, const char* base, unsigned first, unsigned last,
                                  uint64_t cuts, ChildSlot& composite, const FSet& map) {
    run.OpenObject(composite.Name);
    if (composite.Members == nullptr) composite.Members = &GetCompositeInfo(*composite.Term, map);
    ContainerInfo& info = *composite.Members;
    // The cuts from first on, ending at last.
    cuts = SegmentMasks::From(cuts, first) | uint64_t{1} << last;
    for (size_t i = 0; i < info.Children.size(); ++i) {
        const unsigned to = SegmentMasks::Lowest(cuts);
        cuts &= cuts - 1;
        if (to > first) {
            const ChildSlot& component = info.Child(i, *this, map);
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
void JWriter::AddRepetitions(std::string_view piece, const TermInfo& term, WriteOne writeOne) {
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
void JWriter::AddRepeatedElement(std::string_view piece, const TermInfo& element) {
    AddRepetitions(piece, element, [&](std::string_view part) { _writer.WriteString(part); });
}

// A repeating composite: one object for each repetition.
void JWriter::AddRepeatedComposite(std::string_view piece, const TermInfo& composite,
                                   const FSet& map) {
    AddRepetitions(piece, composite, [&](std::string_view part) {
        const char* s = part.data();
        AddCompositeObject(s, part.data() + part.size(), composite, map);
    });
}

// A composite that does not repeat, cut and written in one pass: s moves from its first byte to
// the element separator after it, or the end.
void JWriter::AddCompositeAt(const char*& s, const char* end, const TermInfo& composite,
                             const FSet& map) {
    WriteName(composite);
    AddCompositeObject(s, end, composite, map);
}

// The object of one composite value, its components cut as they are written.
void JWriter::AddCompositeObject(const char*& s, const char* end, const TermInfo& composite,
                                 const FSet& map) {
    _writer.StartObject();
    if (!_componentStop) throw ArgumentNullException("ComponentDataElement");
    const EscapeStop& stop = *_componentStop;
    ContainerInfo& info = GetCompositeInfo(composite, map);
    for (size_t i = 0;; ++i) {
        if (i == info.Children.size()) {
            s = stop.Find(s, end);
            break;
        }
        if (s != end && !stop.AtAny(s, end)) {
            const ChildSlot& component = info.Child(i, *this, map);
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
