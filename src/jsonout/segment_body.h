#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/json_bytes.h"
#include "base/separators.h"
#include "jsonout/term_cache.h"
#include "model/segment_helper.h"
#include "model/segment_masks.h"

namespace x12 {

class FSet;

// Writes the members of one segment object: its elements, composites and repetitions under
// their map names. A segment classified by its masks takes the block path, any other the byte
// path; both give the same JSON.
class SegmentBody {
  public:
    SegmentBody(const x12::Separators& separators, JsonWriter& writer, TermCache& terms);

    // The members of the segment's text, after its tag. masks, when given, classify the text.
    void Write(std::string_view text, ContainerInfo& segment, const FSet& map,
               const SegmentMasks* masks = nullptr);
    // The element separator as UTF-8.
    std::string_view ElementSeparator() const { return _elementStop.Separator(); }

  private:
    void WriteScanned(std::string_view text, ContainerInfo& segment, const FSet& map,
                      const SegmentMasks& masks);
    void AddScannedComposite(MemberRun& run, const char* base, unsigned first, unsigned last,
                             uint64_t cuts, ChildSlot& composite, const FSet& map);
    void AddElementAt(const char*& s, const char* end, const ChildSlot& element,
                      const ContainerInfo& segment, const FSet& map);
    template <class WriteOne>
    void AddRepetitions(std::string_view piece, const TermInfo& term, WriteOne writeOne);
    void AddRepeatedElement(std::string_view piece, const TermInfo& element);
    void AddRepeatedComposite(std::string_view piece, const TermInfo& composite, const FSet& map);
    void AddCompositeAt(const char*& s, const char* end, const TermInfo& composite,
                        const FSet& map);
    void AddCompositeObject(const char*& s, const char* end, const TermInfo& composite,
                            const FSet& map);
    void WriteName(const TermInfo& term);

    JsonWriter& _writer;
    TermCache& _terms;
    EscapeStop _elementStop;
    // Ends a component at the component separator or the element separator.
    std::optional<EscapeStop> _componentStop;
    std::optional<SeparatorText> _repetition;
};

}  // namespace x12
