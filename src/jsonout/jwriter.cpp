#include "jsonout/jwriter.h"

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

std::string TerminatorText(const x12::Separators& separators) {
    return separators.Segment ? ToUtf8(*separators.Segment) : std::string();
}

}  // namespace

JWriter::JWriter(const x12::Separators& separators, std::optional<Splitter> split)
    : _units(std::move(split)),
      _body(separators, _writer, _terms),
      _cursor(_writer, _output, _units),
      _envelope(TerminatorText(separators), _writer, _output, _units, _cursor, _body) {
    _output.Reserve(64 << 10);
}

void JWriter::Reserve(size_t inputSize) {
    // Member names make the JSON about twice the size of the X12.
    _output.Reserve(inputSize * 2 + 1024);
}

void JWriter::StartDocument() { _writer.StartArray(); }

bool JWriter::HoldsLastUnit() const { return _units.HoldsLastUnit(); }

void JWriter::ClearUnit() { _units.ClearChunk(); }

std::string_view JWriter::GetJson() const { return _units.SplitChunk(); }

JWriter::SegmentInfo& JWriter::MakeSegmentInfo(int32_t ordinal, const FSet& map) {
    SegmentInfo info;
    info.ParentLoopId = map.GetParentLoopId(ordinal);
    const TermInfo& term = _terms.Term(ordinal, map);
    info.Segment.Self = &term;
    if (term.Source->PId > 0) {
        info.Parent = &_terms.Term(term.Source->PId, map);
        if (info.Parent->Source->PId > 0) {
            info.GrandParent = &_terms.Term(info.Parent->Source->PId, map);
        }
    }
    const Segment& definition = map.GetSegment(term.Source->Id);
    if (definition.Tag) info.Segment.Tag = *definition.Tag;
    _terms.SetChildren(info.Segment, definition.S);
    const std::string_view tag = info.Segment.Tag;
    if (tag == "ISA" || tag == "GS" || tag == "GE" || tag == "IEA") {
        info.Kind = Role::Envelope;
    } else if (tag == "TA1" && !term.Named && term.Source->PId <= 0) {
        info.Kind = Role::Acknowledgment;
    } else if (tag == "ST") {
        info.Kind = Role::Start;
    } else if (tag == "SE") {
        info.Kind = Role::End;
    }
    return _segments.Add(ordinal, std::move(info));
}

bool JWriter::IsTrigger(SegmentInfo& info, const FSet& map) {
    if (!info.Trigger) info.Trigger = map.IsTrigger(*info.Segment.Self->Source);
    return *info.Trigger;
}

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
        _envelope.Segment(tag, text, info.Segment, map);
    } else if (info.Kind == Role::Acknowledgment) {
        _envelope.Acknowledgment(text, info.Segment, map);
    } else {
        if (info.Kind == Role::Start) {
            _envelope.StartTransaction(messageId ? &map.GetMessage(std::string(*messageId)).Model
                                                 : nullptr);
        }
        _envelope.EnsureTransaction();
        GeneralPath(text, info, map, masks);
    }
}

void JWriter::GeneralPath(std::string_view text, SegmentInfo& info, const FSet& map,
                          const SegmentMasks* masks) {
    const TermInfo& term = *info.Segment.Self;
    const TermInfo* parent = info.Parent;
    const TermInfo* grand = info.GrandParent;
    if (grand != nullptr && grand->Kind == 7 && grand->Ordinal > 0 && IsTrigger(info, map)) {
        _cursor.AddAll(*grand, parent->Ordinal);
    }
    if (parent != nullptr && parent->Ordinal > 0) {
        if (IsTrigger(info, map)) {
            _cursor.Add(*parent);
        } else if (parent->Kind == 7) {
            _cursor.AddAll(*parent, term.Ordinal);
        }
    }
    _cursor.Add(term);
    _body.Write(text, info.Segment, map, masks);
    if (info.Kind == Role::End) {
        _cursor.CloseTo(term);
        _envelope.EndTransaction();
    }
    _cursor.SetLastLevel(term.Level);
}

void JWriter::End() {
    if (_ended) return;
    // The end of input is the next segment: the unit of the last one has been handed out.
    _units.ClearChunk();
    _envelope.CloseAll();
    _writer.EndArray();
    _units.Finish(_output);
    _ended = true;
}

}  // namespace x12
