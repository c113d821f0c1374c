/* x12bridge: ASC X12 EDI translation library, C interface.
 *
 * Every function but get_error and free_error answers a result code (X12B_* below).
 * Buffers belong to the caller; lengths and capacities are 32-bit signed byte counts.
 * All text is UTF-8. */
#ifndef X12BRIDGE_H
#define X12BRIDGE_H

#include <stdint.h>

#if defined(_WIN32)
#define X12BRIDGE_API __declspec(dllexport)
#else
#define X12BRIDGE_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes of the interface itself. */
#define X12B_OK 0
#define X12B_BUFFER_TOO_SMALL 1
#define X12B_UNEXPECTED_ERROR 501
#define X12B_NO_CONNECTION 502
#define X12B_MAP_CONFIG_INVALID 503
#define X12B_NULL_INPUT 611
#define X12B_LOGGER_FAILED 612
#define X12B_MAP_CONFIG_NULL 613
#define X12B_NEGATIVE_CAPACITY 614
#define X12B_NO_MAP_CONFIG 615
#define X12B_BAD_MODE 616
#define X12B_EMPTY_JSON 617
#define X12B_NO_VALIDATION 618
#define X12B_EMPTY_VALIDATION 619
#define X12B_CONFIG_NULL 621
#define X12B_BLANK_SPLIT_SEGMENT 622
#define X12B_NO_SPLIT 623
#define X12B_NO_RESULT 624
#define X12B_RESULT_SIZE_MISMATCH 625
#define X12B_NO_MERGE 626
#define X12B_NULL_OUTPUT 627
#define X12B_INVALID_JSON 637

/* Data codes: the first parse error of the input. */
#define X12B_UNEXPECTED_SEGMENT 102
#define X12B_NO_MAP 201
#define X12B_MISSING_TRAILER 202
#define X12B_UNKNOWN_MESSAGE_TYPE 210
#define X12B_UNKNOWN_MESSAGE_VERSION 211
#define X12B_UNKNOWN_MESSAGE_IDENTITY 212
#define X12B_BAD_INTERCHANGE_END 430
#define X12B_BAD_SEGMENT_TAG 431

/* Modes of parse and start_split. */
#define X12B_MODE_PARSE 1
#define X12B_MODE_VALIDATE 2
#define X12B_MODE_ACKNOWLEDGE 3

/* Parse X12 into parsed-data JSON, followed in modes 2 and 3 by the validation-result JSON.
   The JSON is written into output as it is made, so after any answer but 0 its bytes are
   undefined. */
X12BRIDGE_API int32_t parse(const uint8_t* input, int32_t inputLength, int32_t mode,
                            const uint8_t* config, int32_t configLength, uint8_t* output,
                            int32_t outputCapacity, int32_t* totalSize, int32_t* jsonSize);

/* Register the map configuration JSON; a later call replaces it. */
X12BRIDGE_API int32_t set_map(const uint8_t* mapConfig, int32_t mapConfigLength);

/* The text of a result code: a new zero-terminated UTF-8 text, given back with free_error. */
X12BRIDGE_API char* get_error(int32_t code);
X12BRIDGE_API void free_error(char* text);

/* Drop the map configuration, split, merge, pending result and log. */
X12BRIDGE_API int32_t clear_cache(void);

X12BRIDGE_API int32_t get_app_version(int32_t* version);

/* Split: parse a large input one unit per call; fetch each unit with get_result. */
X12BRIDGE_API int32_t start_split(const uint8_t* input, int32_t inputLength, int32_t mode,
                                  const uint8_t* config, int32_t configLength);
X12BRIDGE_API int32_t split(int32_t* totalSize, int32_t* jsonSize, uint8_t* done);
X12BRIDGE_API int32_t get_result(uint8_t* buffer, int32_t length);

/* Build: parsed-data JSON back to X12 text; suffix (or null) follows every segment. */
X12BRIDGE_API int32_t build(const uint8_t* json, int32_t jsonLength, const char* suffix,
                            uint8_t* output, int32_t outputCapacity, int32_t* size);

/* Merge: parsed-data JSON back to X12 one segment per call; fetch each with get_result. */
X12BRIDGE_API int32_t start_merge(const uint8_t* json, int32_t jsonLength);
X12BRIDGE_API int32_t merge(int32_t* length);

/* Logging to one file; lines at or above level are written. */
X12BRIDGE_API int32_t init_logger(const uint8_t* path, int32_t pathLength, int32_t level);
X12BRIDGE_API int32_t shutdown_logger(void);

#ifdef __cplusplus
}
#endif

#endif
