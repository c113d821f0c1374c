/*
 * Turns a numeric error code into its message, its level and, where there is one, its
 * acknowledgment code. The rows of one constant array are loaded on first use into two hash maps,
 * one for all codes and one for those with an acknowledgment code. Message lookups go through
 * Find, which reports a miss as null; GetMessage turns that miss into an exception and
 * ParserException::Describe into a fallback text. Nothing changes the maps once they are built, so
 * the references and pointers handed out stay valid as long as the maps live.
 */
#include "model/errors_list.h"

#include <iterator>

#include "model/exceptions.h"

namespace x12 {

namespace {

// The text fields are plain pointers to string literals, which lets the whole array be constexpr;
// the strings are copied when the maps are built.
struct Row {
    // Serves as the key of both maps, so it must be unique in the array: of two rows with the same
    // code, just the first would be kept. The order of the rows is otherwise free, and gaps are
    // allowed, as with 209, which has no row.
    int32_t code;
    // Must not be null, because a std::string is built from it without a check.
    const char* message;
    const char* ack;  // null: the code has no acknowledgment code
    // It is 0 in the rows whose ack is null and 2, 3 or 4 in the others, and is copied unchanged
    // into ErrorContext.
    int32_t level;
};

// clang-format off
constexpr Row kRows[] = {
        {0, "All good, rejoice!", nullptr, 0},
        {1, "The suggested output buffer size is too small", nullptr, 0},
        {611, "The input buffer is either null or its size is nill", nullptr, 0},
        {612, "The logger failed to log", nullptr, 0},
        {613, "The map configuration file is invalid", nullptr, 0},
        {614, "The output capacity must be positive", nullptr, 0},
        {615, "Models map must be set before parsing or splitting", nullptr, 0},
        {616, "Mode must be any of: 1 - Parse, 2 - Parse and Validate, 3 - Parse and Validate and Acknowledge", nullptr, 0},
        {617, "Parser failed. Contact " X12B_SUPPORT_ADDRESS " and include a sample project/file to reproduce the issue", nullptr, 0},
        {618, "Validation failed. Contact " X12B_SUPPORT_ADDRESS " and include a sample project/file to reproduce the issue", nullptr, 0},
        {619, "Validation serializer failed. Contact " X12B_SUPPORT_ADDRESS " and include a sample project/file to reproduce the issue", nullptr, 0},
        {621, "The configuration file is invalid", nullptr, 0},
        {622, "The split segment ID must not be blank", nullptr, 0},
        {623, "Call start_split before splitting", nullptr, 0},
        {624, "The result can't be retrieved. Contact " X12B_SUPPORT_ADDRESS " and include a sample project/file to reproduce the issue", nullptr, 0},
        {625, "Result buffer size mismatched", nullptr, 0},
        {626, "Call start_merge before merging", nullptr, 0},
        {627, "The output buffer is either null or its size is nill", nullptr, 0},
        {637, "Invalid JSON. Enable logging for additional details", nullptr, 0},
        {501, "Unexpected error! Contact " X12B_SUPPORT_ADDRESS " and include a sample project/file to reproduce the issue", nullptr, 0},
        {502, "No connection to Quillmere API", nullptr, 0},
        {503, "The model map configuration is invalid. Check the paths and the model file names are correct. Contact " X12B_SUPPORT_ADDRESS " for assistance", nullptr, 0},
        {11, "Mandatory data element is missing", "1", 2},
        {12, "Conditional required data element missing", "2", 4},
        {13, "Too many data elements", "3", 2},
        {14, "The length of data element is shorter than the minimum", "4", 2},
        {15, "The length of data element is longer than the maximum", "5", 2},
        {16, "Invalid value according to the syntax set", "6", 2},
        {17, "Invalid EDI code", "7", 2},
        {18, "Invalid date - the length must be either 6 or 8", "8", 2},
        {19, "Invalid time - the length must be 4, 6, 7 or 8", "9", 2},
        {20, "Exclusion condition violated", "10", 4},
        {21, "Data element exceeded the maximum allowed repetitions", "12", 2},
        {22, "Component exceeded the maximum allowed repetitions", "13", 2},
        {23, "This element must never be sent", "I10", 4},
        {24, "Too few repetitions", "I11", 2},
        {25, "Implementation Dependent Data Element Present", "I13", 4},
        {26, "Invalid date - the date format is incorrect", "8", 2},
        {27, "Invalid time - the time format is incorrect", "9", 2},
        {28, "Invalid alphabetic value", "6", 2},
        {29, "Invalid numeric value", "6", 2},
        {30, "Invalid decimal value", "6", 2},
        {31, "Invalid date - the date format must be range", "8", 2},
        {32, "Invalid date - the date format must not be range", "8", 2},
        {33, "Parent must be only one", "6", 2},
        {34, "Parent ID must be populated only in children", "6", 2},
        {35, "The parent ID must be 1", "6", 2},
        {36, "Parent has no children", "", 2},
        {37, "Parent ID must be blank in the root HL", "6", 2},
        {38, "No parent found by ID", "6", 2},
        {39, "No parent ID", "6", 2},
        {40, "Parent and child IDs don't match", "6", 2},
        {41, "Parent must be marked with 1 for children", "6", 2},
        {42, "ID must be numeric", "6", 2},
        {43, "ID must be sequential", "6", 2},
        {44, "Paired data element missing", "2", 4},
        {45, "Conditional data element missing", "2", 4},
        {46, "ConditionalAny data element missing", "2", 4},
        {47, "Exclusion condition violated", "10", 4},
        {48, "RequiredAny data element missing", "2", 4},
        {49, "Situational exclusion condition violated", "I9", 4},
        {50, "Situational required data element missing", "I9", 4},
        {51, "Balancing items to the total failed", "7", 3},
        {101, "Can't determine segment tag", "1", 2},
        {102, "Segment not expected at this position", "2", 2},
        {103, "Mandatory segment missing", "3", 2},
        {104, "Loop occurs over maximum times", "4", 2},
        {105, "Segment exceeds maximum use", "5", 2},
        {106, "Segment not in proper sequence", "7", 2},
        {107, "The segment has data element errors", "8", 2},
        {108, "Loop occurs under minimum times", "I7", 2},
        {109, "Segment occurs under minimum times", "I8", 2},
        {110, "The sequence value must be numeric", "7", 2},
        {201, "Transaction set not supported", "1", 2},
        {202, "Transaction set trailer missing", "2", 2},
        {203, "Transaction set control number in header and trailer do not match", "3", 2},
        {204, "Number of included segments does not match actual count", "4", 2},
        {205, "One or more segments in error", "5", 2},
        {206, "Missing or invalid transaction set identifier", "6", 2},
        {207, "Missing or invalid transaction set control number", "23", 2},
        {208, "Transaction set control number not unique", "7", 2},
        {210, "Can't determine message type", "6", 2},
        {211, "Can't determine message version", "6", 2},
        {212, "Can't determine message type, version and agency from ST and GS", "6", 2},
        {213, "Transaction set not in functional group", "18", 2},
        {301, "The functional group not supported", "1", 2},
        {302, "Functional group version not supported", "2", 2},
        {303, "Functional group trailer missing", "3", 2},
        {304, "Group control number in the functional group header and trailer do not agree", "4", 2},
        {305, "The number of included transaction sets does not match the actual count", "5", 2},
        {306, "Group control number violates syntax (a duplicate group control number may have occurred)", "6", 2},
        {401, "The Interchange Control Numbers in the header ISA13 and trailer IEA02 do not match", "001", 2},
        {402, "Standard in ISA11 (Control Standards) is not supported", "002", 2},
        {403, "The version of the controls is not supported", "003", 2},
        {404, "Can't determine segment delimiter in ISA", "004", 2},
        {405, "Invalid Interchange ID Qualifier for Sender", "005", 2},
        {406, "Invalid Interchange Sender ID", "006", 2},
        {407, "Invalid Interchange ID Qualifier for Receiver", "007", 2},
        {408, "Invalid Interchange Receiver ID", "008", 2},
        {409, "Unknown Interchange Receiver ID", "009", 2},
        {410, "Invalid Authorization Information Qualifier value", "010", 2},
        {411, "Invalid Authorization Information value", "011", 2},
        {412, "Invalid Security Information Qualifier value", "012", 2},
        {413, "Invalid Security Information value", "013", 2},
        {414, "Invalid Interchange Date value", "014", 2},
        {415, "Invalid Interchange Time value", "015", 2},
        {416, "Invalid Interchange Standards Identifier value", "016", 2},
        {417, "Invalid Interchange Version ID value", "017", 2},
        {418, "Invalid Interchange Control Number value", "018", 2},
        {419, "Invalid Acknowledgment Requested value", "019", 2},
        {420, "Invalid Test Indicator value", "020", 2},
        {421, "Invalid Number of Included Groups value", "021", 2},
        {422, "Invalid Control Structure", "022", 2},
        {423, "Improper (Premature) End-of-File (Transmission)", "023", 2},
        {424, "Invalid Interchange Content (e.g., Invalid GS segment)", "024", 2},
        {425, "Duplicate Interchange Control Number", "025", 2},
        {426, "Invalid Data Element Separator", "026", 2},
        {427, "Invalid Component Element Separator", "027", 2},
        {428, "Invalid ISA segment", "022", 2},
        {429, "Can't find ISA segment", "022", 2},
        {430, "ST segment is misplaced", "024", 2},
        {431, "Unrecognized segment", "024", 2},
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
