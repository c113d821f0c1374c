// The public header names each code it documents; these tie those names to the library's own.
#include "base/result_code.h"
#include "x12bridge.h"

namespace x12 {

static_assert(X12B_OK == ResultCode::AllGood);
static_assert(X12B_BUFFER_TOO_SMALL == ResultCode::BufferTooSmall);
static_assert(X12B_UNEXPECTED_ERROR == ResultCode::UnexpectedError);
static_assert(X12B_NO_CONNECTION == ResultCode::NoConnection);
static_assert(X12B_MAP_CONFIG_INVALID == ResultCode::ModelMapConfigurationInvalid);
static_assert(X12B_NULL_INPUT == ResultCode::InputBufferNull);
static_assert(X12B_LOGGER_FAILED == ResultCode::LoggerFailed);
static_assert(X12B_MAP_CONFIG_NULL == ResultCode::MapConfigurationFileInvalid);
static_assert(X12B_NEGATIVE_CAPACITY == ResultCode::OutputCapacityNotPositive);
static_assert(X12B_NO_MAP_CONFIG == ResultCode::ModelsMapNotSet);
static_assert(X12B_BAD_MODE == ResultCode::ModeInvalid);
static_assert(X12B_EMPTY_JSON == ResultCode::ParserFailed);
static_assert(X12B_NO_VALIDATION == ResultCode::ValidationFailed);
static_assert(X12B_EMPTY_VALIDATION == ResultCode::ValidationSerializerFailed);
static_assert(X12B_CONFIG_NULL == ResultCode::ConfigurationFileInvalid);
static_assert(X12B_BLANK_SPLIT_SEGMENT == ResultCode::SplitSegmentIdBlank);
static_assert(X12B_NO_SPLIT == ResultCode::SplitNotStarted);
static_assert(X12B_NO_RESULT == ResultCode::ResultNotRetrievable);
static_assert(X12B_RESULT_SIZE_MISMATCH == ResultCode::ResultBufferSizeMismatched);
static_assert(X12B_NO_MERGE == ResultCode::MergeNotStarted);
static_assert(X12B_NULL_OUTPUT == ResultCode::OutputBufferNull);
static_assert(X12B_INVALID_JSON == ResultCode::InvalidJson);
static_assert(X12B_UNEXPECTED_SEGMENT == ResultCode::SegmentNotExpected);
static_assert(X12B_NO_MAP == ResultCode::TransactionSetNotSupported);
static_assert(X12B_MISSING_TRAILER == ResultCode::TransactionSetTrailerMissing);
static_assert(X12B_UNKNOWN_MESSAGE_TYPE == ResultCode::MessageTypeUnknown);
static_assert(X12B_UNKNOWN_MESSAGE_VERSION == ResultCode::MessageVersionUnknown);
static_assert(X12B_UNKNOWN_MESSAGE_IDENTITY == ResultCode::MessageIdentityUnknown);
static_assert(X12B_BAD_INTERCHANGE_END == ResultCode::StSegmentMisplaced);
static_assert(X12B_BAD_SEGMENT_TAG == ResultCode::SegmentUnrecognized);

}  // namespace x12
