#include "model/map_text.h"

#include <algorithm>
#include <string>

namespace x12 {

void TextArena::Grow(size_t needed) {
    // Doubling blocks up to a size the allocator still serves from its heap; a longer text
    // gets a block of its own.
    constexpr size_t kFirstBlock = 4096;
    constexpr size_t kLargestBlock = 64 * 1024;
    _blockSize = std::clamp(_blockSize * 2, kFirstBlock, kLargestBlock);
    const size_t size = std::max(needed, _blockSize);
    _blocks.push_back(std::make_unique_for_overwrite<char[]>(size));
    _next = _blocks.back().get();
    _left = size;
}

}  // namespace x12
