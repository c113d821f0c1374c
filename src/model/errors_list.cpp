#include "model/errors_list.h"

#include <iterator>

#include "base/result_code.h"
#include "model/exceptions.h"

namespace x12 {

namespace {

struct Row {
    ResultCode code;
    // Must not be null, because a std::string is built from it without a check.
    const char* message;
    const char* ack;  // null: the code has no acknowledgment code
    // It is 0 in the rows whose ack is null and 2, 3 or 4 in the others, and is copied unchanged
    // into ErrorContext.
    int32_t level;
};

// clang-format off
constexpr Row kRows[] = {
        {ResultCode::AllGood, "All good, rejoice!", nullptr, 0},
        {ResultCode::BufferTooSmall, "The suggested output buffer size is too small", nullptr, 0},
        {ResultCode::InputBufferNull, "The input buffer is either null or its size is nill", nullptr, 0},
        {ResultCode::LoggerFailed, "The logger failed to log", nullptr, 0},
        {ResultCode::MapConfigurationFileInvalid, "The map configuration file is invalid", nullptr, 0},
        {ResultCode::OutputCapacityNotPositive, "The output capacity must be positive", nullptr, 0},
        {ResultCode::ModelsMapNotSet, "Models map must be set before parsing or splitting", nullptr, 0},
        {ResultCode::ModeInvalid, "Mode must be any of: 1 - Parse, 2 - Parse and Validate, 3 - Parse and Validate and Acknowledge", nullptr, 0},
        {ResultCode::ParserFailed, "Parser failed. Contact " X12B_SUPPORT_ADDRESS " and include a sample project/file to reproduce the issue", nullptr, 0},
        {ResultCode::ValidationFailed, "Validation failed. Contact " X12B_SUPPORT_ADDRESS " and include a sample project/file to reproduce the issue", nullptr, 0},
        {ResultCode::ValidationSerializerFailed, "Validation serializer failed. Contact " X12B_SUPPORT_ADDRESS " and include a sample project/file to reproduce the issue", nullptr, 0},
        {ResultCode::ConfigurationFileInvalid, "The configuration file is invalid", nullptr, 0},
        {ResultCode::SplitSegmentIdBlank, "The split segment ID must not be blank", nullptr, 0},
        {ResultCode::SplitNotStarted, "Call start_split before splitting", nullptr, 0},
        {ResultCode::ResultNotRetrievable, "The result can't be retrieved. Contact " X12B_SUPPORT_ADDRESS " and include a sample project/file to reproduce the issue", nullptr, 0},
        {ResultCode::ResultBufferSizeMismatched, "Result buffer size mismatched", nullptr, 0},
        {ResultCode::MergeNotStarted, "Call start_merge before merging", nullptr, 0},
        {ResultCode::OutputBufferNull, "The output buffer is either null or its size is nill", nullptr, 0},
        {ResultCode::InvalidJson, "Invalid JSON. Enable logging for additional details", nullptr, 0},
        {ResultCode::UnexpectedError, "Unexpected error! Contact " X12B_SUPPORT_ADDRESS " and include a sample project/file to reproduce the issue", nullptr, 0},
        {ResultCode::NoConnection, "No connection to Quillmere API", nullptr, 0},
        {ResultCode::ModelMapConfigurationInvalid, "The model map configuration is invalid. Check the paths and the model file names are correct. Contact " X12B_SUPPORT_ADDRESS " for assistance", nullptr, 0},
        {ResultCode::MandatoryElementMissing, "Mandatory data element is missing", "1", 2},
        {ResultCode::ConditionalRequiredElementMissing, "Conditional required data element missing", "2", 4},
        {ResultCode::TooManyElements, "Too many data elements", "3", 2},
        {ResultCode::ElementTooShort, "The length of data element is shorter than the minimum", "4", 2},
        {ResultCode::ElementTooLong, "The length of data element is longer than the maximum", "5", 2},
        {ResultCode::InvalidBySyntaxSet, "Invalid value according to the syntax set", "6", 2},
        {ResultCode::InvalidEdiCode, "Invalid EDI code", "7", 2},
        {ResultCode::InvalidDateLength, "Invalid date - the length must be either 6 or 8", "8", 2},
        {ResultCode::InvalidTimeLength, "Invalid time - the length must be 4, 6, 7 or 8", "9", 2},
        {ResultCode::ExclusionConditionViolated, "Exclusion condition violated", "10", 4},
        {ResultCode::ElementRepetitionsExceeded, "Data element exceeded the maximum allowed repetitions", "12", 2},
        {ResultCode::ComponentRepetitionsExceeded, "Component exceeded the maximum allowed repetitions", "13", 2},
        {ResultCode::ElementNeverSent, "This element must never be sent", "I10", 4},
        {ResultCode::TooFewRepetitions, "Too few repetitions", "I11", 2},
        {ResultCode::ImplementationDependentElementPresent, "Implementation Dependent Data Element Present", "I13", 4},
        {ResultCode::InvalidDateFormat, "Invalid date - the date format is incorrect", "8", 2},
        {ResultCode::InvalidTimeFormat, "Invalid time - the time format is incorrect", "9", 2},
        {ResultCode::InvalidAlphabeticValue, "Invalid alphabetic value", "6", 2},
        {ResultCode::InvalidNumericValue, "Invalid numeric value", "6", 2},
        {ResultCode::InvalidDecimalValue, "Invalid decimal value", "6", 2},
        {ResultCode::DateMustBeRange, "Invalid date - the date format must be range", "8", 2},
        {ResultCode::DateMustNotBeRange, "Invalid date - the date format must not be range", "8", 2},
        {ResultCode::ParentMustBeOnlyOne, "Parent must be only one", "6", 2},
        {ResultCode::ParentIdOnlyInChildren, "Parent ID must be populated only in children", "6", 2},
        {ResultCode::ParentIdMustBeOne, "The parent ID must be 1", "6", 2},
        {ResultCode::ParentHasNoChildren, "Parent has no children", "6", 2},
        {ResultCode::RootParentIdNotBlank, "Parent ID must be blank in the root HL", "6", 2},
        {ResultCode::NoParentFoundById, "No parent found by ID", "6", 2},
        {ResultCode::NoParentId, "No parent ID", "6", 2},
        {ResultCode::ParentAndChildIdsMismatch, "Parent and child IDs don't match", "6", 2},
        {ResultCode::ParentNotMarkedForChildren, "Parent must be marked with 1 for children", "6", 2},
        {ResultCode::IdNotNumeric, "ID must be numeric", "6", 2},
        {ResultCode::IdNotSequential, "ID must be sequential", "6", 2},
        {ResultCode::PairedElementMissing, "Paired data element missing", "2", 4},
        {ResultCode::ConditionalElementMissing, "Conditional data element missing", "2", 4},
        {ResultCode::ConditionalAnyElementMissing, "ConditionalAny data element missing", "2", 4},
        {ResultCode::SyntaxExclusionViolated, "Exclusion condition violated", "10", 4},
        {ResultCode::RequiredAnyElementMissing, "RequiredAny data element missing", "2", 4},
        {ResultCode::SituationalExclusionViolated, "Situational exclusion condition violated", "I9", 4},
        {ResultCode::SituationalRequiredElementMissing, "Situational required data element missing", "I9", 4},
        {ResultCode::BalancingFailed, "Balancing items to the total failed", "7", 3},
        {ResultCode::SegmentTagUnknown, "Can't determine segment tag", "1", 2},
        {ResultCode::SegmentNotExpected, "Segment not expected at this position", "2", 2},
        {ResultCode::MandatorySegmentMissing, "Mandatory segment missing", "3", 2},
        {ResultCode::LoopOverMaximum, "Loop occurs over maximum times", "4", 2},
        {ResultCode::SegmentOverMaximumUse, "Segment exceeds maximum use", "5", 2},
        {ResultCode::SegmentOutOfSequence, "Segment not in proper sequence", "7", 2},
        {ResultCode::SegmentHasElementErrors, "The segment has data element errors", "8", 2},
        {ResultCode::LoopUnderMinimum, "Loop occurs under minimum times", "I7", 2},
        {ResultCode::SegmentUnderMinimum, "Segment occurs under minimum times", "I8", 2},
        {ResultCode::SequenceValueNotNumeric, "The sequence value must be numeric", "7", 2},
        {ResultCode::TransactionSetNotSupported, "Transaction set not supported", "1", 2},
        {ResultCode::TransactionSetTrailerMissing, "Transaction set trailer missing", "2", 2},
        {ResultCode::TransactionSetControlNumberMismatch, "Transaction set control number in header and trailer do not match", "3", 2},
        {ResultCode::SegmentCountMismatch, "Number of included segments does not match actual count", "4", 2},
        {ResultCode::SegmentsInError, "One or more segments in error", "5", 2},
        {ResultCode::TransactionSetIdentifierInvalid, "Missing or invalid transaction set identifier", "6", 2},
        {ResultCode::TransactionSetControlNumberInvalid, "Missing or invalid transaction set control number", "7", 2},
        {ResultCode::TransactionSetControlNumberNotUnique, "Transaction set control number not unique", "23", 2},
        {ResultCode::MessageTypeUnknown, "Can't determine message type", "6", 2},
        {ResultCode::MessageVersionUnknown, "Can't determine message version", "6", 2},
        {ResultCode::MessageIdentityUnknown, "Can't determine message type, version and agency from ST and GS", "6", 2},
        {ResultCode::TransactionSetNotInGroup, "Transaction set not in functional group", "18", 2},
        {ResultCode::GroupNotSupported, "The functional group not supported", "1", 2},
        {ResultCode::GroupVersionNotSupported, "Functional group version not supported", "2", 2},
        {ResultCode::GroupTrailerMissing, "Functional group trailer missing", "3", 2},
        {ResultCode::GroupControlNumberMismatch, "Group control number in the functional group header and trailer do not agree", "4", 2},
        {ResultCode::TransactionSetCountMismatch, "The number of included transaction sets does not match the actual count", "5", 2},
        {ResultCode::GroupControlNumberInvalid, "Group control number violates syntax (a duplicate group control number may have occurred)", "6", 2},
        {ResultCode::InterchangeControlNumberMismatch, "The Interchange Control Numbers in the header ISA13 and trailer IEA02 do not match", "001", 2},
        {ResultCode::ControlStandardNotSupported, "Standard in ISA11 (Control Standards) is not supported", "002", 2},
        {ResultCode::ControlVersionNotSupported, "The version of the controls is not supported", "003", 2},
        {ResultCode::SegmentDelimiterUnknown, "Can't determine segment delimiter in ISA", "004", 2},
        {ResultCode::SenderQualifierInvalid, "Invalid Interchange ID Qualifier for Sender", "005", 2},
        {ResultCode::SenderIdInvalid, "Invalid Interchange Sender ID", "006", 2},
        {ResultCode::ReceiverQualifierInvalid, "Invalid Interchange ID Qualifier for Receiver", "007", 2},
        {ResultCode::ReceiverIdInvalid, "Invalid Interchange Receiver ID", "008", 2},
        {ResultCode::ReceiverIdUnknown, "Unknown Interchange Receiver ID", "009", 2},
        {ResultCode::AuthorizationQualifierInvalid, "Invalid Authorization Information Qualifier value", "010", 2},
        {ResultCode::AuthorizationInvalid, "Invalid Authorization Information value", "011", 2},
        {ResultCode::SecurityQualifierInvalid, "Invalid Security Information Qualifier value", "012", 2},
        {ResultCode::SecurityInvalid, "Invalid Security Information value", "013", 2},
        {ResultCode::InterchangeDateInvalid, "Invalid Interchange Date value", "014", 2},
        {ResultCode::InterchangeTimeInvalid, "Invalid Interchange Time value", "015", 2},
        {ResultCode::StandardsIdentifierInvalid, "Invalid Interchange Standards Identifier value", "016", 2},
        {ResultCode::InterchangeVersionInvalid, "Invalid Interchange Version ID value", "017", 2},
        {ResultCode::InterchangeControlNumberInvalid, "Invalid Interchange Control Number value", "018", 2},
        {ResultCode::AcknowledgmentRequestedInvalid, "Invalid Acknowledgment Requested value", "019", 2},
        {ResultCode::TestIndicatorInvalid, "Invalid Test Indicator value", "020", 2},
        {ResultCode::GroupCountInvalid, "Invalid Number of Included Groups value", "021", 2},
        {ResultCode::ControlStructureInvalid, "Invalid Control Structure", "022", 2},
        {ResultCode::PrematureEndOfFile, "Improper (Premature) End-of-File (Transmission)", "023", 2},
        {ResultCode::InterchangeContentInvalid, "Invalid Interchange Content (e.g., Invalid GS segment)", "024", 2},
        {ResultCode::InterchangeControlNumberDuplicate, "Duplicate Interchange Control Number", "025", 2},
        {ResultCode::ElementSeparatorInvalid, "Invalid Data Element Separator", "026", 2},
        {ResultCode::ComponentSeparatorInvalid, "Invalid Component Element Separator", "027", 2},
        {ResultCode::IsaSegmentInvalid, "Invalid ISA segment", "022", 2},
        {ResultCode::IsaSegmentNotFound, "Can't find ISA segment", "022", 2},
        {ResultCode::StSegmentMisplaced, "ST segment is misplaced", "024", 2},
        {ResultCode::SegmentUnrecognized, "Unrecognized segment", "024", 2},
};
// clang-format on

struct Tables {
    // Holds an entry for each row, with or without an acknowledgment code, so this map decides
    // whether a code is known.
    std::unordered_map<int32_t, ErrorContext> contexts;
    // Holds a subset of the codes above. Different codes may share a value, so it can't be
    // searched backwards: 18, 26 and 107 all map to "8".
    std::unordered_map<int32_t, std::string> ackCodes;

    Tables() {
        // Room for all rows is set aside first, so filling this map causes no rehash.
        contexts.reserve(std::size(kRows));
        for (const Row& row : kRows) {
            contexts.emplace(row.code, ErrorContext{row.message, row.level});
            // Skipping null keeps a null pointer from reaching the std::string constructor, and it
            // is what makes GetAckCode fail for such a code. Row 611 ends up in contexts alone,
            // row 103 in both maps.
            if (row.ack != nullptr) ackCodes.emplace(row.code, row.ack);
        }
    }
};

// Both tables are built together on first use; a function-local static is thread-safe.
const Tables& Get() {
    // Being local to a function, the tables are also ready when a static initialiser in another
    // file asks for a message. If the build throws, the static counts as not initialised and the
    // next call tries again.
    static const Tables tables;
    return tables;
}

}  // namespace

// Hands out the shared map itself, not a copy. The first call to this method or to AckCodes builds
// both maps.
const std::unordered_map<int32_t, ErrorContext>& ErrorsList::Contexts() { return Get().contexts; }

const std::unordered_map<int32_t, std::string>& ErrorsList::AckCodes() { return Get().ackCodes; }

// The result refers to the string inside the table, so the text is copied just where a caller
// stores it. Code 103 gives "Mandatory segment missing", while 209 throws.
const std::string& ErrorsList::GetMessage(int32_t code) {
    const ErrorContext* context = Find(code);
    // The ErrorSet constructors that look up their text let this exception through, so a new code
    // needs its row in the table before it can be reported that way.
    if (context == nullptr) throw X12Exception("No such error code: " + std::to_string(code));
    return context->Message;
}

// Searches the acknowledgment map directly instead of going through Find, since a code can have a
// message and still no entry here. For 611 GetMessage succeeds while this call throws, with the
// same wording as for a code that is in neither map.
const std::string& ErrorsList::GetAckCode(int32_t code) {
    auto it = AckCodes().find(code);
    if (it == AckCodes().end()) throw X12Exception("No such error code: " + std::to_string(code));
    return it->second;
}

// Runs while the base of a ParserException is still being built, which works because it is static
// and touches no member. It uses Find and not GetMessage, so that an unlisted code does not raise
// an X12Exception in place of the ParserException being made: 209 gives "Parser error 209".
std::string ParserException::Describe(int32_t code) {
    const ErrorContext* context = ErrorsList::Find(code);
    return context != nullptr ? context->Message : "Parser error " + std::to_string(code);
}

// A miss is an ordinary result here, so callers must test for null. The pointer leads to the entry
// inside the map, which keeps ownership.
const ErrorContext* ErrorsList::Find(int32_t code) noexcept {
    auto it = Contexts().find(code);
    return it == Contexts().end() ? nullptr : &it->second;
}

}  // namespace x12
