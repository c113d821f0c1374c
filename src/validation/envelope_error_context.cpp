#include "validation/envelope_error_context.h"

#include <algorithm>

#include "base/result_code.h"
#include "model/exceptions.h"
#include "model/segment_helper.h"
#include "model/text_units.h"
#include "validation/validation_set.h"

namespace x12 {

namespace {

constexpr std::string_view kAuthorizationQualifiers = ",00,01,02,03,04,05,06,07,08,";
constexpr std::string_view kSecurityQualifiers = ",00,01,03,";
constexpr std::string_view kIdQualifiers =
    ",01,02,03,04,07,08,09,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,"
    "32,33,34,35,36,37,38,AM,NR,SA,SN,ZZ,";
constexpr std::string_view kTestIndicators = ",I,P,T,";
constexpr std::string_view kControlVersions =
    ",00200,00201,00204,00300,00301,00302,00303,00304,00305,00306,00307,00400,00401,00402,00403,"
    "00404,00405,00406,00500,00501,00502,00503,00504,00505,00601,00602,00603,";

bool HasLength(std::string_view value, size_t units) { return TextUnits::Count(value) == units; }

bool IsInteger(std::string_view value) { return SegmentHelper::ParseInteger(value).has_value(); }

// The sign is tested before the cast, since a negative number would turn into a huge size_t. Text
// that is no integer counts as a mismatch.
bool CountMatches(std::string_view value, size_t count) {
    const std::optional<int32_t> number = SegmentHelper::ParseInteger(value);
    return number && *number >= 0 && static_cast<size_t>(*number) == count;
}

// ISA12 against the kept ISA11: an unknown version, then a version that is no number, then a
// standards identifier that does not fit the version.
void CheckControlVersion(std::string_view version, std::string_view standards,
                         std::vector<int32_t>& codes) {
    if (!SegmentHelper::ContainsCode(kControlVersions, version))
        codes.push_back(ResultCode::ControlVersionNotSupported);
    const std::optional<int32_t> number = SegmentHelper::ParseInteger(version);
    if (!number) {
        codes.push_back(ResultCode::InterchangeVersionInvalid);
        return;
    }
    const bool repetition = standards != "U";
    if ((*number <= 401 && repetition) || (*number >= 402 && !repetition))
        codes.push_back(ResultCode::StandardsIdentifierInvalid);
}

// The codes a level uses for its trailer findings, so that one routine can serve both levels.
struct TrailerCodes {
    // No trailer, or a trailer without control number.
    int32_t Missing;
    // A header without control number.
    int32_t NoControl;
    // The second trailer element differs from the control number of the header.
    int32_t Mismatch;
    // The first trailer element is not the number of children, or no number at all.
    int32_t Count;
};

// The trailer check shared by interchanges and groups: only the first of the missing cases is
// reported; a control number mismatch and a wrong count are both reported.
std::vector<ErrorSet> CheckTrailer(const ErrorItem& header, const std::optional<ErrorItem>& trailer,
                                   std::string_view controlNumber, size_t children,
                                   const TrailerCodes& codes) {
    std::vector<ErrorSet> errors;
    if (!trailer) {
        // The missing cases point at the header; the mismatches below point at the trailer.
        errors.emplace_back(header.Index + 1, codes.Missing);
    } else if (controlNumber.empty()) {
        // Tested before the trailer's own number, so when both are empty the header is blamed.
        errors.emplace_back(header.Index + 1, codes.NoControl);
    } else if (trailer->Element(2).empty()) {
        errors.emplace_back(header.Index + 1, codes.Missing);
    } else {
        if (trailer->Element(2) != controlNumber) {
            errors.emplace_back(trailer->Index + 1, codes.Mismatch);
        }
        if (!CountMatches(trailer->Element(1), children)) {
            errors.emplace_back(trailer->Index + 1, codes.Count);
        }
    }
    return errors;
}

}  // namespace

MessageErrorContext::MessageErrorContext(int32_t index, std::string_view segment,
                                         const Segment& definition, const Separators& separators,
                                         std::string messageKey)
    : ControlContext(index, segment, definition, separators),
      MessageId(Header.Element(1)),
      ControlNumber(Header.Element(2)),
      MessageKey(std::move(messageKey)) {
    // Count follows the definition and not the text, so Version can be present and empty when the
    // segment stops before ST03.
    if (Header.Count() >= 3) Version.emplace(Header.Element(3));
    // ST02 is tested before ST01, so its message wins when both are empty.
    if (ControlNumber.empty()) throw X12Exception("No control number found in ST.");
    if (MessageId.empty()) throw X12Exception("No message ID found in ST.");
}

void MessageErrorContext::ValidateTrailer(ValidationSet& validationSet) const {
    if (!Trailer) return;
    const std::string_view count = Trailer->Element(1);
    const std::string_view control = Trailer->Element(2);
    if (control.empty()) {
        validationSet.AddError(
            ErrorSet(Header.Index + 1, ResultCode::TransactionSetTrailerMissing));
    } else if (control != ControlNumber) {
        validationSet.AddError(
            ErrorSet(Trailer->Index + 1, ResultCode::TransactionSetControlNumberMismatch));
    } else if (!CountMatches(count, static_cast<size_t>(Trailer->Index - Header.Index) + 1)) {
        validationSet.AddError(ErrorSet(Trailer->Index + 1, ResultCode::SegmentCountMismatch));
    }
}

GroupErrorContext::GroupErrorContext(int32_t index, std::string_view segment,
                                     const Segment& definition, const Separators& separators)
    : ControlContext(index, segment, definition, separators),
      ControlNumber(Header.Element(6)),
      Version(Header.Element(8)) {
    // An empty GS06 does not throw. It shows up in ValidateTrailer, as 301 when there is a
    // trailer.
    if (Version.empty()) throw X12Exception("No version found in GS.");
}

std::vector<ErrorSet> GroupErrorContext::ValidateTrailer() const {
    return CheckTrailer(Header, Trailer, ControlNumber, Messages.size(),
                        {.Missing = ResultCode::GroupTrailerMissing,
                         .NoControl = ResultCode::GroupNotSupported,
                         .Mismatch = ResultCode::GroupControlNumberMismatch,
                         .Count = ResultCode::TransactionSetCountMismatch});
}

EnvelopeErrorContext::EnvelopeErrorContext(int32_t index, std::string_view segment,
                                           const Segment& definition, const Separators& separators)
    : ControlContext(index, segment, definition, separators), ControlNumber(Header.Element(13)) {}

void EnvelopeErrorContext::ValidateHeader(ValidationSet& validationSet) {
    std::vector<int32_t> codes;
    std::string_view standards;
    const int32_t count = std::min(Header.Count(), 16);
    for (int32_t position = 1; position <= count; ++position) {
        const std::string_view value = Header.Element(position);
        auto require = [&codes](bool passes, int32_t code) {
            if (!passes) codes.push_back(code);
        };
        switch (position) {
            case 1:
                require(SegmentHelper::ContainsCode(kAuthorizationQualifiers, value),
                        ResultCode::AuthorizationQualifierInvalid);
                break;
            case 2:
                require(HasLength(value, 10), ResultCode::AuthorizationInvalid);
                break;
            case 3:
                require(SegmentHelper::ContainsCode(kSecurityQualifiers, value),
                        ResultCode::SecurityQualifierInvalid);
                break;
            case 4:
                require(HasLength(value, 10), ResultCode::SecurityInvalid);
                break;
            case 5:
                require(SegmentHelper::ContainsCode(kIdQualifiers, value),
                        ResultCode::SenderQualifierInvalid);
                break;
            case 6:
                require(HasLength(value, 15), ResultCode::SenderIdInvalid);
                break;
            case 7:
                require(SegmentHelper::ContainsCode(kIdQualifiers, value),
                        ResultCode::ReceiverQualifierInvalid);
                break;
            case 8:
                require(HasLength(value, 15), ResultCode::ReceiverIdInvalid);
                break;
            case 9:
                require(HasLength(value, 6) && IsInteger(value),
                        ResultCode::InterchangeDateInvalid);
                break;
            case 10:
                require(HasLength(value, 4) && IsInteger(value),
                        ResultCode::InterchangeTimeInvalid);
                break;
            case 11:
                standards = value;
                require(HasLength(value, 1), ResultCode::StandardsIdentifierInvalid);
                break;
            case 12:
                CheckControlVersion(value, standards, codes);
                break;
            case 13:
                require(HasLength(value, 9) && value.front() != '-',
                        ResultCode::InterchangeControlNumberInvalid);
                break;
            case 14:
                AckRequested.emplace(value);
                require(HasLength(value, 1) && IsInteger(value),
                        ResultCode::AcknowledgmentRequestedInvalid);
                break;
            case 15:
                require(SegmentHelper::ContainsCode(kTestIndicators, value),
                        ResultCode::TestIndicatorInvalid);
                break;
            case 16:
                require(HasLength(value, 1), ResultCode::ComponentSeparatorInvalid);
                break;
        }
    }
    for (int32_t code : codes) validationSet.AddError(ErrorSet(Header.Index + 1, code));
}

void EnvelopeErrorContext::ValidateTrailer(ValidationSet& validationSet) const {
    for (ErrorSet& error : CheckTrailer(Header, Trailer, ControlNumber, Groups.size(),
                                        {.Missing = ResultCode::PrematureEndOfFile,
                                        .NoControl = ResultCode::ControlStructureInvalid,
                                        .Mismatch = ResultCode::InterchangeControlNumberMismatch,
                                        .Count = ResultCode::GroupCountInvalid})) {
        validationSet.AddError(std::move(error));
    }
}

}  // namespace x12
