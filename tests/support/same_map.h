#pragma once

#include <optional>
#include <string_view>
#include <tuple>

#include "model/fset.h"

namespace x12::test {

namespace same_map_detail {

inline std::optional<std::string_view> View(const MapText& text) { return text; }

inline auto Fields(const Term& t) {
    return std::tuple(t.Id, t.L, t.T, t.O, t.P, t.U, View(t.R), View(t.D), t.PId);
}
inline auto Fields(const Element& e) {
    return std::tuple(View(e.Tag), e.Min, e.Max, View(e.T), e.Check, e.Length);
}
inline auto Fields(const Code& c) { return std::tuple(View(c.C), View(c.P)); }
inline auto Fields(const Composite& c) { return std::tuple(View(c.Tag), c.Rules, c.S); }
inline auto Fields(const Segment& s) {
    return std::tuple(View(s.Tag), s.FC, s.SC, s.Rules, View(s.SeqC), s.S);
}
inline auto Fields(const Group& g) { return std::tuple(View(g.Tag), g.S); }
inline auto Fields(const Message& m) {
    return std::tie(m.Format, m.Version, m.Model, m.Type, m.S);
}

template <class T>
bool SameTable(const std::optional<IdMap<T>>& a, const std::optional<IdMap<T>>& b) {
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    if (a->size() != b->size()) return false;
    for (auto x = a->begin(), y = b->begin(); x != a->end(); ++x, ++y) {
        if (x->first != y->first || Fields(x->second) != Fields(y->second)) return false;
    }
    return true;
}

inline bool SameMessages(const std::optional<MessageMap>& a, const std::optional<MessageMap>& b) {
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    if (a->size() != b->size()) return false;
    for (auto x = a->begin(), y = b->begin(); x != a->end(); ++x, ++y) {
        if ((*x)->first != (*y)->first || Fields((*x)->second) != Fields((*y)->second)) {
            return false;
        }
    }
    return true;
}

inline bool SameRules(const std::optional<std::vector<Rule>>& a,
                      const std::optional<std::vector<Rule>>& b) {
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    if (a->size() != b->size()) return false;
    for (size_t i = 0; i < a->size(); ++i) {
        const Rule& x = (*a)[i];
        const Rule& y = (*b)[i];
        if (x.Id != y.Id || x.SubRules.has_value() != y.SubRules.has_value()) return false;
        if (!x.SubRules) continue;
        if (x.SubRules->size() != y.SubRules->size()) return false;
        for (size_t j = 0; j < x.SubRules->size(); ++j) {
            if ((*x.SubRules)[j].Elements != (*y.SubRules)[j].Elements) return false;
        }
    }
    return true;
}

}  // namespace same_map_detail

// Whether two maps hold the same tables, entry by entry in order: the name of the first table
// that differs, or null.
inline const char* FirstDifference(const FSet& a, const FSet& b) {
    using namespace same_map_detail;
    if (!SameTable(a.Codes, b.Codes)) return "Codes";
    if (!SameTable(a.Elements, b.Elements)) return "Elements";
    if (!SameTable(a.Composites, b.Composites)) return "Composites";
    if (!SameTable(a.Segments, b.Segments)) return "Segments";
    if (!SameTable(a.Groups, b.Groups)) return "Groups";
    if (!SameTable(a.Terms, b.Terms)) return "Terms";
    if (!SameMessages(a.Messages, b.Messages)) return "Messages";
    if (!SameRules(a.Rules, b.Rules)) return "Rules";
    if (a.OrdinalIndex != b.OrdinalIndex) return "OrdinalIndex";
    return nullptr;
}

}  // namespace x12::test
