#include "jsonout/envelope_objects.h"

#include "model/fset.h"

namespace x12 {

namespace {

constexpr std::string_view kGroups = "Groups";
constexpr std::string_view kTransactions = "Transactions";
constexpr std::string_view kModel = "Model";

}  // namespace

void EnvelopeObjects::StartTransaction(const std::optional<std::string>* model) {
    ResetMessage();
    if (model != nullptr) _model = *model;
}

void EnvelopeObjects::Segment(std::string_view tag, std::string_view text, ContainerInfo& segment,
                              const FSet& map) {
    if (tag == "ISA") {
        CloseAll();
        Begin(tag, text, segment, map, true);
        _inInterchange = true;
        _groupsPending = true;
    } else if (tag == "GS") {
        ResetMessage();
        ResetGroup();
        if (!_inInterchange) OpenInterchange();
        OpenGroups();
        Begin(tag, text, segment, map, false);
        _inGroup = true;
    } else if (tag == "GE") {
        ResetMessage();
        EnsureGroup();
        CloseEnvelope(tag, text, segment, map);
        _inGroup = false;
    } else {
        ResetMessage();
        ResetGroup();
        if (!_inInterchange) OpenInterchange();
        OpenGroups();
        CloseEnvelope(tag, text, segment, map);
        _inInterchange = false;
    }
}

// Ends the open array ("Transactions" or "Groups") and the object holding it with the trailer.
void EnvelopeObjects::CloseEnvelope(std::string_view tag, std::string_view text,
                                    ContainerInfo& segment, const FSet& map) {
    _writer.EndArray();
    _writer.WriteName(tag);
    _writer.StartObject();
    _body.Write(text, segment, map);
    _writer.EndObject();
    _writer.EndObject();
}

// A TA1 of the envelope stands in the interchange object as the array "TA1" when it comes before
// the first group; after that it is an object {"TA1":{...}} in whatever array is open, so that
// the output stays well-formed and building gives the segment back in its place.
void EnvelopeObjects::Acknowledgment(std::string_view text, ContainerInfo& segment,
                                     const FSet& map) {
    ResetMessage();
    if (!_inInterchange) OpenInterchange();
    const bool member = _groupsPending && !_inGroup;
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
    _body.Write(text, segment, map);
    _writer.EndObject();
    if (!member) _writer.EndObject();
}

void EnvelopeObjects::Begin(std::string_view tag, std::string_view text, ContainerInfo& segment,
                            const FSet& map, bool withSeparators) {
    _writer.StartObject();
    if (withSeparators) {
        _writer.WriteName("SegmentDelimiter");
        _writer.WriteString(_terminator);
        _writer.WriteName("DataElementDelimiter");
        _writer.WriteString(_body.ElementSeparator());
    }
    _writer.WriteName(tag);
    _writer.StartObject();
    _body.Write(text, segment, map);
    _writer.EndObject();
    if (!withSeparators) {
        _writer.WriteName(kTransactions);
        _writer.StartArray();
    }
}

void EnvelopeObjects::OpenInterchange() {
    _writer.StartObject();
    _inInterchange = true;
    _groupsPending = true;
}

void EnvelopeObjects::OpenGroups() {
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
void EnvelopeObjects::EnsureGroup() {
    if (_inGroup) return;
    if (!_inInterchange) OpenInterchange();
    OpenGroups();
    _writer.StartObject();
    _writer.WriteName(kTransactions);
    _writer.StartArray();
    _inGroup = true;
}

void EnvelopeObjects::EnsureTransaction() {
    if (_inTransaction) return;
    EnsureGroup();
    if (_units.OnTransactions()) _units.StartSplit(_writer, SplitUnits::kTransactionLevel);
    _writer.StartObject();
    _inTransaction = true;
}

void EnvelopeObjects::EndTransaction() {
    _cursor.CloseAll();
    _writer.WriteName(kModel);
    if (_model) {
        _writer.WriteString(*_model);
    } else {
        _writer.WriteNull();
    }
    _writer.EndObject();
    _inTransaction = false;
    if (_units.OnTransactions()) _units.EndSplit(_writer, _output);
}

void EnvelopeObjects::ResetMessage() {
    if (_inTransaction) EndTransaction();
}

void EnvelopeObjects::ResetGroup() {
    if (!_inGroup) return;
    _writer.EndArray();
    _writer.EndObject();
    _inGroup = false;
}

void EnvelopeObjects::ResetEnvelope() {
    if (!_inInterchange) return;
    OpenGroups();
    _writer.EndArray();
    _writer.EndObject();
    _inInterchange = false;
}

void EnvelopeObjects::CloseAll() {
    ResetMessage();
    ResetGroup();
    ResetEnvelope();
}

}  // namespace x12
