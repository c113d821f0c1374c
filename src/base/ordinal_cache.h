#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace x12 {

// Values built once per term ordinal. The usual small ordinals are held in a dense table; others
// (a hostile map may use any 32-bit value) are hashed. Entries never move once made.
template <class T>
class OrdinalCache {
  public:
    T* Find(int32_t ordinal) {
        if (IsDense(ordinal)) {
            const auto slot = static_cast<size_t>(ordinal);
            return slot < _dense.size() ? _dense[slot].get() : nullptr;
        }
        auto it = _sparse.find(ordinal);
        return it == _sparse.end() ? nullptr : it->second.get();
    }
    T& Add(int32_t ordinal, T value) {
        auto made = std::make_unique<T>(std::move(value));
        T& added = *made;
        if (IsDense(ordinal)) {
            const auto slot = static_cast<size_t>(ordinal);
            if (slot >= _dense.size()) _dense.resize(slot + 1);
            _dense[slot] = std::move(made);
        } else {
            _sparse[ordinal] = std::move(made);
        }
        return added;
    }

    // Forgets every value, for when what they were built from has changed.
    void Clear() {
        _dense.clear();
        _sparse.clear();
    }

  private:
    static constexpr int32_t kDenseLimit = 1 << 16;
    static bool IsDense(int32_t ordinal) { return ordinal >= 0 && ordinal < kDenseLimit; }

    std::vector<std::unique_ptr<T>> _dense;
    std::unordered_map<int32_t, std::unique_ptr<T>> _sparse;
};

}  // namespace x12
