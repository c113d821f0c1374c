#include "model/map_text.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <unordered_set>

namespace x12 {

std::string_view MapText::Kept(const std::string& text) {
    static std::mutex guard;
    static std::unordered_set<std::string> kept;
    const std::lock_guard<std::mutex> lock(guard);
    return *kept.insert(text).first;
}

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
