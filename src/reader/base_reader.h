#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/input_text.h"
#include "base/options.h"
#include "base/separators.h"
#include "model/segment_masks.h"

namespace x12 {

// Cuts an input into segment texts at the segment terminator. Segments are views into the
// caller's bytes, or into the decoded text when the input needed decoding.
class BaseReader {
  public:
    BaseReader(const char* data, size_t size, TextEncoding encoding);
    virtual ~BaseReader() = default;
    BaseReader(const BaseReader&) = delete;
    BaseReader& operator=(const BaseReader&) = delete;

    // Obtains the separators from the start of the input.
    virtual x12::Separators ReadSeparators() = 0;

    // The next segment text, or nullopt at the end of the input; it may be empty. The view stays
    // valid as long as the reader and the caller's bytes.
    std::optional<std::string_view> ReadSegment();
    // The next segment as ReadSegment gives it, cut from one block read when it is short, stands
    // at least SegmentScanner::kReach bytes before the end of the input, starts with no white
    // space and ends with no line break; masks then classify it. False, with nothing read,
    // otherwise. The scanner must know the one-byte segment terminator.
    bool ReadScannedSegment(const SegmentScanner& scanner, std::string_view& segment,
                            SegmentMasks& masks);

    const x12::Separators& Separators() const { return _separators; }

  protected:
    void SetSeparators(const x12::Separators& separators);
    // The decoded text of the input (without any byte-order mark).
    std::string_view Text() const { return _input.Text(); }

  private:
    // The block read at _blockStart, which also classifies the segments that end inside it.
    SegmentMasks BlockFrom(const SegmentScanner& scanner, size_t position);

    InputText _input;
    size_t _position = 0;
    SegmentMasks _block;
    size_t _blockStart = 0;
    const SegmentScanner* _blockScanner = nullptr;
    x12::Separators _separators;
    std::string _terminator;
};

}  // namespace x12
