#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/options.h"
#include "jsonout/jwriter.h"
#include "matcher/parse_set.h"
#include "model/model_client.h"
#include "model/segment_masks.h"
#include "reader/base_reader.h"
#include "validation/x12_validator.h"

namespace x12 {

// Reads an X12 input one segment at a time and drives the matcher, the JSON writer and the
// validator. The input bytes belong to the caller and must outlive the reader.
class X12Reader : public BaseReader {
  public:
    X12Reader(const char* data, size_t size, std::shared_ptr<const IModelClient> modelClient,
              OperationMode mode, const std::optional<ReadOptions>& options);

    x12::Separators ReadSeparators() override;

    // Reads and processes one segment: false at the end of the input or after a failure that
    // was recorded as a parse error.
    bool Read();
    // Ends the JSON and runs the end-of-input validation; once.
    void Flush();
    std::string_view GetJson() const;
    // Writes the JSON into the caller's memory for as long as it fits, so that a result that
    // fits is neither copied nor held twice; past it (and with no memory) the JSON is only
    // counted.
    void WriteJsonInto(char* data, size_t capacity);
    // After Flush, without a split: the size of the whole JSON, counted bytes included.
    size_t JsonSize() const;
    // The validation result after Flush, null before it.
    x12::ValidationSet* GetErrors();
    void Clear();
    // Cuts every segment byte by byte, as it does where a segment lies too near the end of the
    // input to be read in blocks.
    void StopBlockReads() { _scanner.reset(); }

    ParseSet& Payload() { return *_payload; }
    OperationMode Mode() const { return _mode; }
    X12Validator* Validator() { return _validator.get(); }
    JWriter* JsonWriter() { return _jsonWriter.get(); }

  private:
    void Init(OperationMode mode, const std::optional<ReadOptions>& options);
    void ReadOne(int32_t position, std::string_view text, const SegmentMasks* masks);
    std::string_view TagOf(std::string_view text, int32_t position,
                           const SegmentMasks* masks) const;

    std::unique_ptr<ParseSet> _payload;
    std::unique_ptr<JWriter> _jsonWriter;
    std::unique_ptr<X12Validator> _validator;
    OperationMode _mode = OperationMode::Default;
    std::optional<std::string> _model;
    std::optional<std::string> _lastGs;
    // The element separator when it is one byte and the separators are complete: tags are then
    // cut by a plain scan.
    char _tagEnd = 0;
    // With one-byte element, component and segment separators, a short segment is cut and
    // classified at once by bit masks that the matcher and the JSON writer share. The blocks it
    // reads may reach past the segment, never past the input.
    std::optional<SegmentScanner> _scanner;
    // The transaction-set key of the last ST.
    std::string _messageId;
    int32_t _segmentCounter = 0;
    bool _flushed = false;
};

}  // namespace x12
