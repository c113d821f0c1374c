#include "validation/x12_ack.h"

#include <algorithm>
#include <utility>

#include "base/result_code.h"
#include "model/errors_list.h"
#include "model/exceptions.h"
#include "model/segment_helper.h"
#include "model/text_units.h"
#include "validation/validation_set.h"

namespace x12 {

namespace {

constexpr size_t kDataUnits = 99;
// Element 447 holds a loop identifier of one to four characters.
constexpr size_t kLoopIdUnits = 4;

std::tm LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's structure, so no static buffer is shared between threads.
    localtime_r(&now, &local);
    return local;
}

std::string Format(const std::tm& moment, const char* pattern) {
    // The result with its terminating zero must fit in 16 bytes, or strftime returns 0 and the
    // text comes out empty. The patterns used here give six and four characters.
    char text[16];
    const size_t size = std::strftime(text, sizeof text, pattern, &moment);
    return std::string(text, size);
}

std::string TextOf(const std::optional<char32_t>& separator) {
    return separator ? ToUtf8(*separator) : std::string();
}

// A text that may be absent, read as empty then.
std::string_view ViewOf(const std::optional<std::string>& text) {
    return text ? std::string_view(*text) : std::string_view();
}

bool InRange(int32_t code, int32_t first, int32_t last) { return code >= first && code <= last; }

// Element, segment and transaction set findings reject the set; others only open its loop.
bool Rejects(std::span<const ErrorSet> findings) {
    return std::any_of(findings.begin(), findings.end(),
                       [](const ErrorSet& finding) { return InRange(finding.Code, 10, 299); });
}

bool IsDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsReferenceNumber(std::string_view text) {
    return !text.empty() && text.size() <= 4 && IsDigits(text);
}

// The value when it has as many digits as the fallback, else the fallback.
std::string DigitsOr(std::string_view value, std::string fallback) {
    return value.size() == fallback.size() && IsDigits(value) ? std::string(value) : fallback;
}

std::string InterchangeControl(int32_t number) {
    std::string digits = std::to_string(number);
    return std::string(9 - std::min<size_t>(digits.size(), 9), '0') + digits;
}

// A received count written without its padding, sign or surrounding space.
std::optional<int32_t> CountOf(std::string_view text) {
    const std::optional<int32_t> number = SegmentHelper::ParseInteger(text);
    if (!number || *number < 0) return std::nullopt;
    return number;
}

}  // namespace

X12Ack::X12Ack() : X12Ack(LocalNow) {}

X12Ack::X12Ack(Clock clock)
    : RejectNoteCodes{"004", "005", "007", "010", "011", "012", "013", "014", "015",
                      "016", "017", "018", "022", "023", "024", "025", "026", "027"},
      _clock(std::move(clock)) {}

std::string X12Ack::Generate(ValidationSet& validationSet, const Separators* separators,
                             std::optional<AckOptions> options) {
    _validationSet = &validationSet;
    _separators = separators;
    _settings = options.value_or(AckOptions());
    if (_separators != nullptr) {
        _elementSeparator = ToUtf8(_separators->DataElement);
        _terminator = TextOf(_separators->Segment);
        _componentSeparator = TextOf(_separators->ComponentDataElement);
        _repetitionSeparator = TextOf(_separators->RepetitionDataElement);
    }
    _moment = _clock();
    _interchanges = 0;
    _groups = 0;
    _errors = validationSet.Errors();
    _text.clear();

    const auto& envelopes = validationSet.Envelopes();
    for (size_t e = 0; e < envelopes.size(); ++e) {
        const EnvelopeErrorContext& envelope = envelopes[e];
        if (envelope.Groups.empty()) continue;
        GenerateISA(envelope);
        if (envelope.AckRequested == "1" && !_settings.SupressTa1) {
            GenerateTA1(envelope, Within(envelope.Header.Index + 1, GetEnvelopeEndIndex(e)));
        }
        int32_t groups = 0;
        for (size_t g = 0; g < envelope.Groups.size(); ++g) {
            const GroupErrorContext& group = envelope.Groups[g];
            if (group.Messages.empty()) continue;
            ++groups;
            GenerateGS(group);
            GenerateST();
            GenerateAK1(group);
            int32_t segments = 2;
            int32_t accepted = 0;
            for (size_t m = 0; m < group.Messages.size(); ++m) {
                const MessageErrorContext& message = group.Messages[m];
                const Findings findings =
                    Within(message.Header.Index + 1, GetMessageEndIndex(e, g, m));
                // A set the checks never reached is not known to be good.
                const bool accept =
                    message.Checked && !message.HasParseErrors && !Rejects(findings);
                if (accept) ++accepted;
                if (!findings.empty() || !accept || _settings.GenForValid) {
                    segments += GenerateAK2Loop(message, findings, accept);
                }
            }
            GenerateAK9(group, accepted);
            segments += 2;
            GenerateSE(segments);
            GenerateGE();
        }
        GenerateIEA(groups);
    }
    return std::move(_text);
}

void X12Ack::GenerateISA(const EnvelopeErrorContext& envelope) {
    const ErrorItem& header = envelope.Header;
    // Sender and receiver change places; every element keeps its fixed width.
    constexpr std::pair<int32_t, size_t> kCopied[] = {{1, 2}, {2, 10}, {3, 2}, {4, 10},
                                                      {7, 2}, {8, 15}, {5, 2}, {6, 15}};
    Begin("ISA");
    for (const auto& [position, width] : kCopied) FixedElement(header.Element(position), width);
    Element(Format(_moment, "%y%m%d"));
    Element(Format(_moment, "%H%M"));
    // ISA11 and ISA12 must agree: a repetition separator from version 00402 on, "U" before;
    // a received version that disagrees with the separators gives way.
    const std::string_view version = header.Element(12);
    const bool repetition = !_repetitionSeparator.empty();
    const bool agrees =
        version.size() == 5 && IsDigits(version) && (version > "00401") == repetition;
    Element(repetition ? std::string_view(_repetitionSeparator) : "U");
    Element(agrees ? version : repetition ? "00501" : "00401");
    Element(InterchangeControl(++_interchanges));
    Element("0");
    FixedElement(header.Element(15), 1);
    Element(_componentSeparator);
    End();
}

void X12Ack::GenerateTA1(const EnvelopeErrorContext& envelope, Findings findings) {
    std::vector<const ErrorSet*> interchange;
    for (const ErrorSet& finding : findings) {
        if (InRange(finding.Code, 400, 499)) interchange.push_back(&finding);
    }
    std::string_view status = "A";
    std::string_view note = "000";
    if (!interchange.empty()) {
        status = "E";
        note = ErrorsList::GetAckCode(interchange.front()->Code);
        for (const std::string& reject : RejectNoteCodes) {
            const bool found =
                std::any_of(interchange.begin(), interchange.end(), [&](const ErrorSet* finding) {
                    return ErrorsList::GetAckCode(finding->Code) == reject;
                });
            if (found) {
                status = "R";
                note = reject;
                break;
            }
        }
    }
    // The received date and time identify the interchange with its control number; one that
    // is not a date or time at all cannot be copied, and the moment of writing stands in.
    Begin("TA1");
    Element(envelope.ControlNumber);
    Element(DigitsOr(envelope.Header.Element(9), Format(_moment, "%y%m%d")));
    Element(DigitsOr(envelope.Header.Element(10), Format(_moment, "%H%M")));
    Element(status);
    Element(note);
    End();
}

void X12Ack::GenerateGS(const GroupErrorContext& group) {
    Begin("GS");
    Element("FA");
    Element(group.Header.Element(3));
    Element(group.Header.Element(2));
    Element(Format(_moment, "%Y%m%d"));
    Element(Format(_moment, "%H%M"));
    Element(++_groups);
    Element("X");
    Element(_settings.Gen997 ? "004010" : "005010X231A1");
    End();
}

void X12Ack::GenerateST() {
    Begin("ST");
    Element(_settings.Gen997 ? "997" : "999");
    Element("0001");
    if (!_settings.Gen997) Element("005010X231A1");
    End();
}

void X12Ack::GenerateAK1(const GroupErrorContext& group) {
    Begin("AK1");
    Element(group.Header.Element(1));
    Element(group.ControlNumber);
    if (!_settings.Gen997) Element(group.Version);
    End();
}

int32_t X12Ack::GenerateAK2Loop(const MessageErrorContext& message, Findings findings,
                                bool accepted) {
    GenerateAK2(message);
    int32_t segments = 1;
    bool segmentsInError = false;
    // Findings come sorted by index, so the element findings of one segment are adjacent.
    std::optional<int32_t> lastSynthetic;
    std::vector<const ErrorSet*> setFindings;
    for (const ErrorSet& finding : findings) {
        if (InRange(finding.Code, 100, 199)) {
            GenerateIK3(finding, message.Header.Index);
            ++segments;
            segmentsInError = true;
        } else if (InRange(finding.Code, 10, 99)) {
            if (lastSynthetic != finding.Index) {
                lastSynthetic = finding.Index;
                ErrorSet segment;
                segment.Index = finding.Index;
                segment.Tag = ErrorSet::PadTag(finding.Tag);
                segment.LoopId = finding.LoopId;
                segment.Code = ResultCode::SegmentHasElementErrors;
                GenerateIK3(segment, message.Header.Index);
                ++segments;
            }
            GenerateIK4(finding);
            ++segments;
            segmentsInError = true;
        } else if (InRange(finding.Code, 200, 299)) {
            setFindings.push_back(&finding);
        }
    }
    GenerateIK5(accepted, segmentsInError, setFindings);
    return segments + 1;
}

void X12Ack::GenerateAK2(const MessageErrorContext& message) {
    Begin("AK2");
    Element(message.MessageId);
    Element(message.ControlNumber);
    if (message.Version && !message.Version->empty()) Element(*message.Version);
    End();
}

void X12Ack::GenerateIK3(const ErrorSet& finding, int32_t start) {
    const std::string_view loopId = ViewOf(finding.LoopId);
    Begin(_settings.Gen997 ? "AK3" : "IK3");
    Element(finding.SegmentId ? ViewOf(finding.SegmentId) : ViewOf(finding.Tag));
    // Counted within the transaction set, its ST being 1.
    Element(finding.Index - start);
    Element(TextUnits::Count(loopId) <= kLoopIdUnits && Fits(loopId) ? loopId : std::string_view());
    Element(ErrorsList::GetAckCode(finding.Code));
    End();
}

void X12Ack::GenerateIK4(const ErrorSet& finding) {
    // Element, component, repetition: a composite always names its component, and a
    // repetition without one keeps the component place empty.
    std::string position = std::to_string(finding.ElementIndex);
    const bool component = finding.InComposite && finding.CompositeIndex > 0;
    if (component || finding.RepetitionIndex > 1) position += _componentSeparator;
    if (component) position += std::to_string(finding.CompositeIndex);
    if (finding.RepetitionIndex > 1) {
        position += _componentSeparator;
        position += std::to_string(finding.RepetitionIndex);
    }
    Begin(_settings.Gen997 ? "AK4" : "IK4");
    Element(position);
    // Element 725 is a reference number; a composite's name such as "C040" is none.
    const std::string_view reference = ViewOf(finding.ETag);
    Element(IsReferenceNumber(reference) ? reference : std::string_view());
    Element(ErrorsList::GetAckCode(finding.Code));
    if (finding.Data && !finding.Data->empty() && Fits(*finding.Data)) {
        const std::string_view data = *finding.Data;
        Element(data.substr(0, TextUnits::PrefixWithin(data, kDataUnits)));
    }
    End();
}

void X12Ack::GenerateIK5(bool accepted, bool segmentsInError,
                         const std::vector<const ErrorSet*>& setFindings) {
    Begin(_settings.Gen997 ? "AK5" : "IK5");
    Element(accepted ? "A" : "R");
    // IK502 to IK506, the last place kept for "5" when segments are in error.
    const size_t room = segmentsInError ? 4 : 5;
    for (size_t i = 0; i < setFindings.size() && i < room; ++i) {
        Element(ErrorsList::GetAckCode(setFindings[i]->Code));
    }
    if (segmentsInError) Element("5");
    End();
}

void X12Ack::GenerateAK9(const GroupErrorContext& group, int32_t accepted) {
    const std::vector<ErrorSet> trailer = group.ValidateTrailer();
    const int32_t total = static_cast<int32_t>(group.Messages.size());
    std::string_view status;
    if (accepted == 0) {
        status = "R";
    } else if (!trailer.empty()) {
        status = _settings.Ak901P && accepted != total ? "P" : "E";
    } else {
        status = accepted == total ? "A" : "P";
    }
    Begin("AK9");
    Element(status);
    const std::optional<int32_t> count =
        group.Trailer ? CountOf(group.Trailer->Element(1)) : std::nullopt;
    Element(count.value_or(total));
    Element(total);
    Element(accepted);
    for (size_t i = 0; i < trailer.size() && i < 5; ++i) {
        Element(ErrorsList::GetAckCode(trailer[i].Code));
    }
    End();
}

void X12Ack::GenerateSE(int32_t segments) {
    Begin("SE");
    Element(segments);
    Element("0001");
    End();
}

void X12Ack::GenerateGE() {
    Begin("GE");
    Element("1");
    Element(_groups);
    End();
}

void X12Ack::GenerateIEA(int32_t groups) {
    Begin("IEA");
    Element(groups);
    Element(InterchangeControl(_interchanges));
    End();
}

int32_t X12Ack::GetEnvelopeEndIndex(size_t envelope) const {
    const auto& envelopes = _validationSet->Envelopes();
    const EnvelopeErrorContext& context = envelopes[envelope];
    // The IEA's findings belong to the interchange it closes. The other ends are the index
    // just before a segment, which is that segment's driver position.
    if (context.Trailer) return context.Trailer->Index + 1;
    if (envelope + 1 < envelopes.size()) return envelopes[envelope + 1].Header.Index;
    return _validationSet->DataCount;
}

int32_t X12Ack::GetMessageEndIndex(size_t envelope, size_t group, size_t message) const {
    const auto& envelopes = _validationSet->Envelopes();
    const EnvelopeErrorContext& interchange = envelopes[envelope];
    const GroupErrorContext& functional = interchange.Groups[group];
    const MessageErrorContext& context = functional.Messages[message];
    // Unlike the fallbacks below, this includes the closing segment itself: an ST at 2 and an SE
    // at 9 cover the 1-based indexes 3 to 10. Without an SE the set ends before whatever starts or
    // closes next, searched from the innermost level outwards, and last at the end of the data.
    if (context.Trailer) return context.Trailer->Index + 1;
    if (message + 1 < functional.Messages.size()) {
        return functional.Messages[message + 1].Header.Index;
    }
    if (functional.Trailer) return functional.Trailer->Index;
    if (group + 1 < interchange.Groups.size()) return interchange.Groups[group + 1].Header.Index;
    if (interchange.Trailer) return interchange.Trailer->Index;
    if (envelope + 1 < envelopes.size()) return envelopes[envelope + 1].Header.Index;
    return _validationSet->DataCount;
}

X12Ack::Findings X12Ack::Within(int32_t first, int32_t last) const {
    // Two binary searches on the index, which need the sorted list. If nothing falls in the range,
    // both ends meet and the span is empty.
    const auto begin =
        std::lower_bound(_errors.begin(), _errors.end(), first,
                         [](const ErrorSet& error, int32_t index) { return error.Index < index; });
    const auto end =
        std::upper_bound(begin, _errors.end(), last,
                         [](int32_t index, const ErrorSet& error) { return index < error.Index; });
    return Findings(begin, end);
}

void X12Ack::Begin(std::string_view tag) {
    // Missing separators raise here, so a result that needs no segment still yields an empty text
    // without them.
    if (_separators == nullptr) throw ArgumentNullException("_separators");
    _text += tag;
}

void X12Ack::Element(std::string_view value) {
    _text += _elementSeparator;
    _text += value;
}

void X12Ack::Element(int32_t value) { Element(std::to_string(value)); }

void X12Ack::FixedElement(std::string_view value, size_t width) {
    value = value.substr(0, TextUnits::PrefixWithin(value, width));
    Element(value);
    _text.append(width - TextUnits::Count(value), ' ');
}

void X12Ack::End() { _text += _terminator; }

bool X12Ack::Fits(std::string_view value) const {
    for (const std::string* separator :
         {&_elementSeparator, &_terminator, &_componentSeparator, &_repetitionSeparator}) {
        if (!separator->empty() && value.find(*separator) != std::string_view::npos) return false;
    }
    return true;
}

}  // namespace x12
