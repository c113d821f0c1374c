/*
 * Builds error records of two kinds. The two constructors without a tag refuse codes 10 to 199
 * before they set any field, while the two that take a tag accept such codes and normalise the tag
 * through PadTag. Three of the four copy their text from the error table, so a code the table
 * lacks makes them throw; the one that is handed a message does no lookup.
 */
#include "model/error_set.h"

#include "model/errors_list.h"
#include "model/exceptions.h"

namespace x12 {

namespace {

// Both ends are included: 10 and 199 throw, 9 and 200 pass.
void RefuseSegmentCode(int32_t code) {
    if (code >= 10 && code <= 199) throw X12Exception("Can't be error code for segment or element");
}

}  // namespace

ErrorSet::ErrorSet(int32_t index, int32_t code) {
    RefuseSegmentCode(code);
    Index = index;
    Code = code;
    Message = ErrorsList::GetMessage(code);
}

ErrorSet::ErrorSet(int32_t index, int32_t code, std::string message) {
    RefuseSegmentCode(code);
    Index = index;
    Code = code;
    Message = std::move(message);
}

ErrorSet::ErrorSet(int32_t index, std::optional<std::string> tag, int32_t code,
                   std::optional<std::string> loopId)
    : Index(index),
      Tag(PadTag(tag)),
      Code(code),
      Message(ErrorsList::GetMessage(code)),
      LoopId(std::move(loopId)) {}

ErrorSet::ErrorSet(int32_t index, std::optional<std::string> tag, std::optional<std::string> loopId,
                   int32_t code, int32_t elementIndex, std::optional<std::string> elementTag,
                   int32_t repetitionInd, int32_t compositeIndex, std::optional<std::string> data)
    : Index(index),
      Tag(PadTag(tag)),
      ElementIndex(elementIndex),
      ETag(std::move(elementTag)),
      CompositeIndex(compositeIndex),
      RepetitionIndex(repetitionInd),
      Code(code),
      Message(ErrorsList::GetMessage(code)),
      LoopId(std::move(loopId)),
      Data(std::move(data)) {}

std::string ErrorSet::PadTag(const std::optional<std::string>& tag) {
    if (!tag || tag->empty()) return "  ";
    // Tags are measured in UTF-16 units, so one non-ASCII letter is one character too.
    size_t units = 0;
    for (unsigned char c : *tag) {
        // Continuation bytes add nothing, so a character counts once, at its lead byte. A lead
        // byte of F0 or more starts a character beyond U+FFFF, which takes two UTF-16 units. The
        // bytes C3 89 give 1 unit, so that tag still gets its space.
        if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
    }
    if (units == 1) return *tag + ' ';
    return *tag;
}

}  // namespace x12
