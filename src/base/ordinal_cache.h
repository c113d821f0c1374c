#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

namespace x12 {

// Values that never move once made. They live in blocks that are filled and never regrown,
// each as large as all before it, so a read's few hundred values cost a few allocations rather
// than one each.
template <class T>
class StablePool {
  public:
    T& Add(T value) {
        Room(1);
        ++_count;
        return _blocks.back().emplace_back(std::move(value));
    }
    // count default values side by side.
    std::span<T> AddRun(size_t count) {
        if (count == 0) return {};
        Room(count);
        std::vector<T>& block = _blocks.back();
        const size_t first = block.size();
        block.resize(first + count);
        _count += count;
        return std::span<T>(block).subspan(first);
    }
    void Clear() {
        _blocks.clear();
        _count = 0;
    }

  private:
    static constexpr size_t kFirstBlock = 16;

    void Room(size_t count) {
        if (!_blocks.empty() && _blocks.back().capacity() - _blocks.back().size() >= count) return;
        _blocks.emplace_back().reserve(std::max({kFirstBlock, _count, count}));
    }

    // Moving a block keeps its values where they are.
    std::vector<std::vector<T>> _blocks;
    size_t _count = 0;
};

// Values built once per term ordinal. The usual small ordinals are held in a dense table; others
// (a hostile map may use any 32-bit value) are hashed. Entries never move once made.
template <class T>
class OrdinalCache {
  public:
    T* Find(int32_t ordinal) {
        if (IsDense(ordinal)) {
            const auto slot = static_cast<size_t>(ordinal);
            return slot < _dense.size() ? _dense[slot] : nullptr;
        }
        auto it = _sparse.find(ordinal);
        return it == _sparse.end() ? nullptr : it->second;
    }
    T& Add(int32_t ordinal, T value) {
        T& added = _values.Add(std::move(value));
        if (IsDense(ordinal)) {
            const auto slot = static_cast<size_t>(ordinal);
            if (slot >= _dense.size()) _dense.resize(slot + 1);
            _dense[slot] = &added;
        } else {
            _sparse[ordinal] = &added;
        }
        return added;
    }

    // Forgets every value, for when what they were built from has changed.
    void Clear() {
        _dense.clear();
        _sparse.clear();
        _values.Clear();
    }

  private:
    static constexpr int32_t kDenseLimit = 1 << 16;
    static bool IsDense(int32_t ordinal) { return ordinal >= 0 && ordinal < kDenseLimit; }

    std::vector<T*> _dense;
    std::unordered_map<int32_t, T*> _sparse;
    StablePool<T> _values;
};

}  // namespace x12
