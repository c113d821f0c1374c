#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/id_map.h"
#include "model/map_text.h"

namespace x12 {

// The kinds a term may have; a hostile map may hold any other value in Term.T.
enum class TermKind : int32_t {
    Element = 2,
    Composite = 4,
    Segment = 5,
    Loop = 6,
    All = 7,
};

// Ordinals of child terms, in map order.
using Ordinals = std::vector<int32_t>;

// Syntax rule texts: each text once, in the order of its first appearance.
using TextSet = std::vector<std::string>;

// One node of a transaction set's tree, keyed by its ordinal.
struct Term {
    int32_t Id = 0;
    int32_t L = 0;
    int32_t T = 0;
    int32_t O = 0;
    int32_t P = 0;
    char16_t U = 0;
    MapText R;
    MapText D;
    int32_t PId = 0;

    TermKind Kind() const { return static_cast<TermKind>(T); }
};

struct Code {
    MapText C;
    MapText P;
};

// The value check an element's type name selects.
enum class ValueCheck : uint8_t { Untyped, Numeric, Code, Text, Decimal, Date, Time, None };

// How an element's length is counted: every unit, or the digits after any leading minus signs
// (and, for a decimal, without its decimal mark).
enum class LengthCount : uint8_t { Units, Digits, DecimalDigits };

struct Element {
    MapText Tag;
    int32_t Min = 0;
    int32_t Max = 0;
    MapText T;
    // Told from T once when the map is read, so that checking a value compares no names.
    ValueCheck Check = ValueCheck::Untyped;
    LengthCount Length = LengthCount::Units;

    void ResolveType() {
        Check = CheckOf(T);
        Length = LengthOf(T);
    }
    // Both read the name once past its "X12_" prefix: maps hold thousands of elements.
    static ValueCheck CheckOf(const MapText& type) {
        if (!type) return ValueCheck::Untyped;
        const std::string_view name = *type;
        if (name.size() < 5 || name.compare(0, 4, "X12_") != 0) return ValueCheck::None;
        const std::string_view rest = name.substr(4);
        switch (rest[0]) {
            case 'N':
                return ValueCheck::Numeric;
            case 'I':
                return rest.size() >= 2 && rest[1] == 'D' ? ValueCheck::Code : ValueCheck::None;
            case 'A':
                return rest == "AN" ? ValueCheck::Text : ValueCheck::None;
            case 'R':
                return rest.size() == 1 ? ValueCheck::Decimal : ValueCheck::None;
            case 'D':
                return rest == "DT" ? ValueCheck::Date : ValueCheck::None;
            case 'T':
                return rest == "TM" ? ValueCheck::Time : ValueCheck::None;
            default:
                return ValueCheck::None;
        }
    }
    static LengthCount LengthOf(const MapText& type) {
        if (!type || type->size() < 5 || type->compare(0, 4, "X12_") != 0) {
            return LengthCount::Units;
        }
        if ((*type)[4] == 'N') return LengthCount::Digits;
        if ((*type)[4] == 'R') return LengthCount::DecimalDigits;
        return LengthCount::Units;
    }
};

struct Composite {
    MapText Tag;
    std::optional<TextSet> Rules;
    std::optional<Ordinals> S;
};

struct Segment {
    MapText Tag;
    int32_t FC = 0;
    int32_t SC = 0;
    std::optional<TextSet> Rules;
    MapText SeqC;
    std::optional<Ordinals> S;
};

// A loop (its first child is the trigger segment) or an All group.
struct Group {
    MapText Tag;
    std::optional<Ordinals> S;
};

struct Message {
    std::optional<std::string> Format;
    std::optional<std::string> Version;
    std::optional<std::string> Model;
    std::optional<std::string> Type;
    std::optional<Ordinals> S;
};

// Messages keyed by identifier text. Keeps insertion order (only the first message of a map is
// merged) and stable references; replacing an entry keeps its place.
class MessageMap {
  public:
    using Entry = std::pair<const std::string, Message>;

    MessageMap() = default;
    // The order list points into the nodes, so a copy would point into the original.
    MessageMap(const MessageMap&) = delete;
    MessageMap& operator=(const MessageMap&) = delete;
    MessageMap(MessageMap&&) = default;
    MessageMap& operator=(MessageMap&&) = default;

    const Message* Find(const std::string& key) const {
        auto it = _items.find(key);
        return it == _items.end() ? nullptr : &it->second;
    }
    // Replaces an existing entry in place or appends a new one.
    Message& Set(const std::string& key, Message value) {
        auto [it, added] = _items.try_emplace(key, std::move(value));
        if (added) {
            _order.push_back(&*it);
        } else {
            it->second = std::move(value);
        }
        return it->second;
    }
    // Adds the entry unless the key is there; answers whether it was added.
    bool TryAdd(const std::string& key, Message value) {
        auto [it, added] = _items.try_emplace(key, std::move(value));
        if (added) _order.push_back(&*it);
        return added;
    }
    size_t size() const { return _order.size(); }
    bool empty() const { return _order.empty(); }
    auto begin() const { return _order.begin(); }
    auto end() const { return _order.end(); }

  private:
    std::unordered_map<std::string, Message> _items;
    std::vector<Entry*> _order;
};

}  // namespace x12
