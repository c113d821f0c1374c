#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace x12 {

// Records keyed by a 32-bit id or ordinal, in insertion order. Entries live in fixed blocks,
// so references to them stay valid while the map grows, and are found through a flat
// open-addressing index: reading a map allocates per block of entries, not per entry.
// Entries are never removed; the interface is the part of std::unordered_map that maps use.
template <class T>
class IdMap {
  public:
    using key_type = int32_t;
    using mapped_type = T;
    using value_type = std::pair<const int32_t, T>;

    template <bool Const>
    class Iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using difference_type = std::ptrdiff_t;
        using value_type = IdMap::value_type;
        using pointer = std::conditional_t<Const, const value_type*, value_type*>;
        using reference = std::conditional_t<Const, const value_type&, value_type&>;
        using Map = std::conditional_t<Const, const IdMap, IdMap>;

        Iterator() = default;
        Iterator(Map* map, size_t index) : _map(map), _index(index) {}
        // A mutable iterator passes for a constant one.
        operator Iterator<true>() const requires(!Const) { return {_map, _index}; }

        reference operator*() const { return _map->At(_index); }
        pointer operator->() const { return &_map->At(_index); }
        Iterator& operator++() {
            ++_index;
            return *this;
        }
        Iterator operator++(int) { return {_map, _index++}; }
        bool operator==(const Iterator& other) const { return _index == other._index; }

      private:
        Map* _map = nullptr;
        size_t _index = 0;
    };
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    IdMap() = default;
    IdMap(const IdMap& other) {
        for (const value_type& entry : other) try_emplace(entry.first, entry.second);
    }
    IdMap(IdMap&& other) noexcept
        : _blocks(std::move(other._blocks)),
          _size(std::exchange(other._size, 0)),
          _slots(std::move(other._slots)),
          _shift(std::exchange(other._shift, 64)) {}
    IdMap& operator=(IdMap other) noexcept {
        std::swap(_blocks, other._blocks);
        std::swap(_size, other._size);
        std::swap(_slots, other._slots);
        std::swap(_shift, other._shift);
        return *this;
    }
    ~IdMap() {
        for (size_t i = 0; i < _size; ++i) At(i).~value_type();
    }

    iterator begin() { return {this, 0}; }
    iterator end() { return {this, _size}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, _size}; }
    size_t size() const { return _size; }
    bool empty() const { return _size == 0; }

    iterator find(int32_t key) { return {this, IndexOf(key)}; }
    const_iterator find(int32_t key) const { return {this, IndexOf(key)}; }
    bool contains(int32_t key) const { return IndexOf(key) != _size; }

    // Adds an entry made from args unless the key is there; answers the entry and whether it
    // was added.
    template <class... Args>
    std::pair<iterator, bool> try_emplace(int32_t key, Args&&... args) {
        if ((_size + 1) * 2 > _slots.size()) Grow();
        size_t slot = Probe(key);
        if (_slots[slot].Index != 0) return {{this, _slots[slot].Index - 1}, false};
        if (_size % kBlock == 0) _blocks.push_back(std::make_unique_for_overwrite<Block>());
        new (&Raw(_size)) value_type(std::piecewise_construct, std::forward_as_tuple(key),
                                     std::forward_as_tuple(std::forward<Args>(args)...));
        _slots[slot] = {key, static_cast<uint32_t>(++_size)};
        return {{this, _size - 1}, true};
    }
    template <class V>
    std::pair<iterator, bool> emplace(int32_t key, V&& value) {
        return try_emplace(key, std::forward<V>(value));
    }
    T& operator[](int32_t key) { return try_emplace(key).first->second; }

  private:
    struct Slot {
        int32_t Key = 0;
        uint32_t Index = 0;  // 1-based position of the entry; 0 marks a free slot
    };
    static constexpr size_t kNone = static_cast<size_t>(-1);
    static constexpr size_t kBlock = 64;
    // Storage for kBlock entries, constructed one by one as they are added.
    struct Block {
        alignas(value_type) unsigned char Bytes[kBlock * sizeof(value_type)];
    };

    std::vector<std::unique_ptr<Block>> _blocks;
    size_t _size = 0;
    std::vector<Slot> _slots;
    int _shift = 64;  // 64 - log2 of the slot count

    value_type& Raw(size_t index) const {
        return *reinterpret_cast<value_type*>(_blocks[index / kBlock]->Bytes +
                                              index % kBlock * sizeof(value_type));
    }
    value_type& At(size_t index) const { return *std::launder(&Raw(index)); }

    size_t IndexOf(int32_t key) const {
        size_t slot = Probe(key);
        return slot == kNone || _slots[slot].Index == 0 ? _size : _slots[slot].Index - 1;
    }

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
