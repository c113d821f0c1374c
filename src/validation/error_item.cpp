/*
 * Splits an envelope segment into views, one for each element of the definition, so that lookup by
 * position also works on short segments.
 */
#include "validation/error_item.h"

#include "model/segment_helper.h"

namespace x12 {

ErrorItem::ErrorItem(int32_t index, std::string_view segment, const Segment& definition,
                     const Separators& separators)
    : Index(index) {
    const size_t count = definition.S ? definition.S->size() : 0;
    Elements.reserve(count);
    const SeparatorText separator(separators.DataElement);
    PieceCursor pieces(segment, separator);
    std::string_view piece;
    pieces.Next(piece);  // the tag
    // Pieces beyond the definition's count are ignored.
    while (Elements.size() < count) {
        Elements.push_back(pieces.Next(piece) ? piece : std::string_view());
    }
}

}  // namespace x12
