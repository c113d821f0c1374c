#pragma once

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

namespace x12 {

// Records keyed by a 32-bit id or ordinal, in insertion order. Entries live in a deque, so
// references to them stay valid while the map grows, and are found through a flat
// open-addressing index: reading a map allocates per block of entries, not per entry.
// Entries are never removed; the interface is the part of std::unordered_map that maps use.
template <class T>
class IdMap {
  public:
    using key_type = int32_t;
    using mapped_type = T;
    using value_type = std::pair<const int32_t, T>;
    using iterator = typename std::deque<value_type>::iterator;
    using const_iterator = typename std::deque<value_type>::const_iterator;

    iterator begin() { return _items.begin(); }
    iterator end() { return _items.end(); }
    const_iterator begin() const { return _items.begin(); }
    const_iterator end() const { return _items.end(); }
    size_t size() const { return _items.size(); }
    bool empty() const { return _items.empty(); }

    iterator find(int32_t key) {
        size_t slot = Probe(key);
        return slot == kNone || _slots[slot].Index == 0 ? end()
                                                        : begin() + (_slots[slot].Index - 1);
    }
    const_iterator find(int32_t key) const {
        size_t slot = Probe(key);
        return slot == kNone || _slots[slot].Index == 0 ? end()
                                                        : begin() + (_slots[slot].Index - 1);
    }
    bool contains(int32_t key) const { return find(key) != end(); }

    // Adds an entry made from args unless the key is there; answers the entry and whether it
    // was added.
    template <class... Args>
    std::pair<iterator, bool> try_emplace(int32_t key, Args&&... args) {
        if ((_items.size() + 1) * 2 > _slots.size()) Grow();
        size_t slot = Probe(key);
        if (_slots[slot].Index != 0) return {begin() + (_slots[slot].Index - 1), false};
        _items.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                            std::forward_as_tuple(std::forward<Args>(args)...));
        _slots[slot] = {key, static_cast<uint32_t>(_items.size())};
        return {std::prev(end()), true};
    }
    template <class V>
    std::pair<iterator, bool> emplace(int32_t key, V&& value) {
        return try_emplace(key, std::forward<V>(value));
    }
    T& operator[](int32_t key) { return try_emplace(key).first->second; }

  private:
    struct Slot {
        int32_t Key = 0;
        uint32_t Index = 0;  // 1-based position in _items; 0 marks a free slot
    };
    static constexpr size_t kNone = static_cast<size_t>(-1);

    std::deque<value_type> _items;
    std::vector<Slot> _slots;
    int _shift = 64;  // 64 - log2 of the slot count

    size_t Home(int32_t key) const {
        // Fibonacci hashing: the top bits of the product depend on every bit of the key, so
        // patterned ids and ordinals spread over the slots.
        uint64_t hash = static_cast<uint32_t>(key) * uint64_t{0x9E3779B97F4A7C15};
        return static_cast<size_t>(hash >> _shift);
    }

    // The slot holding key, or the free slot where it would go; kNone while there are no slots.
    size_t Probe(int32_t key) const {
        if (_slots.empty()) return kNone;
        size_t mask = _slots.size() - 1;
        for (size_t slot = Home(key);; slot = (slot + 1) & mask) {
            if (_slots[slot].Index == 0 || _slots[slot].Key == key) return slot;
        }
    }

    void Grow() {
        std::vector<Slot> old = std::move(_slots);
        _slots.assign(old.empty() ? 16 : old.size() * 2, Slot{});
        _shift = old.empty() ? 60 : _shift - 1;
        for (const Slot& entry : old) {
            if (entry.Index != 0) _slots[Probe(entry.Key)] = entry;
        }
    }
};

}  // namespace x12
